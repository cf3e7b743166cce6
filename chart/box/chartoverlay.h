#pragma once
// Chart overlays: the bars of another chart record drawn over a chart on a
// price scale of their own, shifted in price and time by the user.

#include <QChar>
#include <QString>
#include <cstdint>
#include <memory>
#include <pugixml.hpp>
#include <vector>

#include "chart/view/chartscalecontext.h"
#include "core/time/datetime.h"

class TChart;

// Bar types: 0 candlesticks, 1 close line, 2 OHLC, 3 colour bars, 4 colour by period.
QString OverlayBarTypeName(int barType);

class TChartOverlay {
public:
  static constexpr int32_t kMaxBars = 11000;

  TChartOverlay(TChart* mainChart, std::unique_ptr<TChart> overlayChart);
  ~TChartOverlay();
  TChartOverlay(const TChartOverlay&) = delete;
  TChartOverlay& operator=(const TChartOverlay&) = delete;

  // Loads the record's bars from a year before the main chart's first bar
  // (at most kMaxBars from that date); nullptr, logged, when it cannot load.
  static std::unique_ptr<TChartOverlay> CreateForChart(TChart* mainChart, QChar period,
                                                       int32_t chartNumber);
  // The same load from a "chartOverlay" element, then its shifts and switches.
  static std::unique_ptr<TChartOverlay> CreateFromXml(TChart* mainChart,
                                                      const pugi::xml_node& element);

  TChart* MainChart() const { return mainChart_; }
  void SetMainChart(TChart* chart) { mainChart_ = chart; }
  TChart* OverlayChart() const { return overlay_.get(); }

  float PriceShift() const { return priceShift_; }
  int32_t TimeShift() const { return timeShift_; }
  int BarType() const { return barType_; }
  void SetBarType(int type) { barType_ = type >= 0 && type <= 4 ? type : 2; }
  bool Visible() const { return visible_; }
  void SetVisible(bool on) { visible_ = on; }

  // Price shift by steps of one pixel row of the overlay's own price range.
  void ShiftPrice(int steps);
  void ShiftTime(int bars) { timeShift_ += bars; }
  void ResetShift();
  bool IsShifted() const { return priceShift_ != 0 || timeShift_ != 0; }

  // Overlay bars at the dates of main bars first..last.
  void SetVisibleRange(int32_t first, int32_t last);
  int32_t FirstVisibleBar() const { return firstVisible_; }
  int32_t LastVisibleBar() const { return lastVisible_; }
  void GetHighLow(float& high, float& low) const;

  TChartScaleContext& ScaleContext() { return scale_; }
  const TChartScaleContext& ScaleContext() const { return scale_; }
  // Fills the scale context for an area of the given rows with the overlay's
  // own high and low: log mapping when asked and the low is above 0.
  void SetScale(const TChartScaleContext& mainScale, float high, float low, bool logScale);

  void SaveToXml(pugi::xml_node& parent) const;

private:
  static std::unique_ptr<TChartOverlay> Load(TChart* mainChart, QChar period, int32_t chartNumber,
                                             TDateTime startDate);

  TChart* mainChart_;  // not owned
  std::unique_ptr<TChart> overlay_;
  float priceShift_ = 0;
  int32_t timeShift_ = 0;
  int barType_ = 2;
  bool visible_ = true;
  int32_t firstVisible_ = 1;
  int32_t lastVisible_ = 0;
  TChartScaleContext scale_;
};

class TChartOverlayList {
public:
  explicit TChartOverlayList(TChart* mainChart = nullptr) : mainChart_(mainChart) {}
  ~TChartOverlayList();

  TChart* MainChart() const { return mainChart_; }
  // Points the list and every overlay at the chart now shown.
  void SetMainChart(TChart* chart);
  // Appends an overlay of the record; false (nothing added) when it does not load.
  bool AddChart(int32_t chartNumber, QChar period);
  void Add(std::unique_ptr<TChartOverlay> overlay);
  void Remove(TChartOverlay* overlay);
  void Clear() { items_.clear(); }
  int Count() const { return int(items_.size()); }
  TChartOverlay* Items(int index) const;
  void SaveToXml(pugi::xml_node& parent) const;
  // Appends an overlay from every child element; those that do not load are
  // logged and left out.
  void LoadFromXml(const pugi::xml_node& element);

private:
  TChart* mainChart_;  // not owned
  std::vector<std::unique_ptr<TChartOverlay>> items_;
};
