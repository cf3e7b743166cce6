/*
 * Declares the parameter records and the analysis classes that hold them, with fixed-size arrays
 * giving one instance several lines or bands. The six indicators share one shape: the constructor
 * takes the records, static ReadParams and CreateForXML start from an XML element, and the
 * computed series stay owned by the instance while accessors lend them out. Callers drive them
 * through TQvAnalysis: Recalculate refreshes the bar count before it calls Recompute,
 * DrawDataWindowValues checks the bar before DisplayValues, and SaveToXML creates the element that
 * WriteElementAttributes fills. Series start null and computed flags false, so readers must test
 * before they dereference.
 */
#pragma once
// The six indicators drawn over the price bars: moving-average lines, Keltner
// bands, VMA bands, moving-average percent or point bands, Bollinger bands and
// the trailing ATR stop that carries an indicator alert. The chart box keeps at
// most one of each in a slot of its own.

#include <array>
#include <cstdint>
#include <memory>
#include <pugixml.hpp>

#include "analysis/tianalysis.h"
#include "core/time/datetime.h"

// drawLine starts true in each of the four entries an analysis holds, so a caller who wants fewer
// lines must clear it in the rest.
struct TMALineParams {
  bool drawLine = true;
  int32_t length = 1, offset = 1;
  uint8_t priceCode = 0, maType = 0;
  TColor color = 16711935;
  uint8_t style = 0;
};

// The band and its middle line have separate flags, colours and styles, matching the separate
// arguments of PaintBand, so one can be shown without the other.
struct TKeltnerBandParams {
  bool drawBand = true, drawMiddle = true;
  int32_t atrLength = 1, maLength = 1;
  float upperFactor = 1, lowerFactor = 1;
  uint8_t maType = 0;
  TColor bandColor = 8421376;
  uint8_t bandStyle = 1;
  TColor middleColor = 8421376;
  uint8_t middleStyle = 1;
};

struct TVMABandParams {
  bool drawBand = true, drawMiddle = true;
  int32_t length = 1;
  float scaler = 1, upperPercent = 1, lowerPercent = 1;
  TColor bandColor = 8421376;
  uint8_t bandStyle = 1;
  TColor middleColor = 8421376;
  uint8_t middleStyle = 1;
};

struct TMAPercentBandParams {
  bool drawBand = true, drawMiddle = true;
  int32_t length = 1, offset = 1;
  float upperFactor = 1, lowerFactor = 1;
  uint8_t priceCode = 0, maType = 0, bandType = 0;
  TColor bandColor = 8421376;
  uint8_t bandStyle = 1;
  TColor middleColor = 8421376;
  uint8_t middleStyle = 1;
};

// Both draw flags start false here, while the other band records start with them true. A default
// set of eight is therefore switched off, and a caller turns on the bands it wants.
struct TBollingerBandParams {
  bool drawBand = false, drawMiddle = false;
  int32_t length = 3;
  float deviations = 2;
  uint8_t priceType = 0, maType = 0;
  TColor bandColor = 8421376;
  uint8_t bandStyle = 1;
  TColor middleColor = 8421376;
  uint8_t middleStyle = 1;
};

struct TTrailingATRParams {
  int32_t length = 10;
  double factor = 1;
  TDateTime startDate = 0;
  bool bull = true;
  // This is the record's own copy of the flag. IsAlertTriggered reads the one in TQvAnalysis, so
  // changing this field alone does not arm the alert; the value has to go through SetParameters.
  bool alertActive = false;
};

// A band's three computed series.
struct TBandSeries {
  // False until a computation sets it, and the three pointers below are null in a fresh band, so
  // test this before following them.
  bool computed = false;
  // The band owns its series. This also makes the struct movable but not copyable, so pass it by
  // reference as PaintBand and InBand do.
  std::unique_ptr<TPriceArray> middle, upper, lower;
  void Reset();
  // Three new series of n items.
  void Make(int32_t n);
};

// Common element handling of the five band and line analyses.
class TTIPriceWindowAnalysis : public TTIMainWindowAnalysis {
public:
  // The kind is handed in by the derived class and has no setter, so it stays the same for the
  // life of the analysis.
  TTIPriceWindowAnalysis(TChartView* view, int kind);
  int Kind() const { return kind_; }

protected:
  // The middle, then the upper and lower line of a band.
  void PaintBand(QPainter& painter, const TBandSeries& band, bool drawMiddle, bool drawBand,
                 TColor middleColor, int middleStyle, TColor bandColor, int bandStyle,
                 int32_t offset);
  // Takes the band itself and not an index, so one helper serves the classes that hold two bands
  // and the one that holds eight.
  bool InBand(const TBandSeries& band, int32_t bar) const;

private:
  int kind_;
};

class TTIMovingAverageLineAnalysis : public TTIPriceWindowAnalysis {
public:
  using TParams = std::array<TMALineParams, 4>;
  // Takes all four records at once; a caller who wants to set just one line fills the others with
  // defaults.
  TTIMovingAverageLineAnalysis(TChartView* view, const TParams& params);
  static std::unique_ptr<TQvAnalysis> CreateForXML(TChartView* view, const pugi::xml_node& e);
  // ElementName returns this same string and SaveToXML uses it to name the child element, so
  // changing it changes the name under which new workspaces and templates store the indicator.
  static QString ClassElementName() { return QStringLiteral("ma"); }
  QString ElementName() const override { return ClassElementName(); }
  // Static, so the records can be read from an element before an instance exists and then handed
  // to the constructor.
  static void ReadParams(const pugi::xml_node& e, TParams& p);
  void WriteElementAttributes(pugi::xml_node& e) const override;
  void ReadElementAttributes(const pugi::xml_node& e) override;
  void Recompute() override;
  void Paint(QPainter& painter) override;
  void DisplayValues(int32_t bar, QPainter& painter, int& y) override;
  bool HasVisibleLines() const override;
  const TParams& Params() const { return p_; }
  // n must be 0 to 3. The index is not checked, and the cast would turn -1 into a huge one.
  bool Computed(int n) const { return computed_[size_t(n)]; }
  // The pointer is borrowed and may be null. It dies with the analysis or as soon as this slot is
  // given another series, so fetch it again after a Recompute instead of keeping it.
  TPriceArray* Series(int n) const { return series_[size_t(n)].get(); }

private:
  TParams p_;
  // The braces start all four flags at false; each line has its own, so one can be ready while
  // another is not.
  std::array<bool, 4> computed_{};
  std::array<std::unique_ptr<TPriceArray>, 4> series_;
};

class TTITrueRangeMovingAverageAnalysis : public TTIPriceWindowAnalysis {
public:
  using TParams = std::array<TKeltnerBandParams, 2>;
  TTITrueRangeMovingAverageAnalysis(TChartView* view, const TParams& params);
  static std::unique_ptr<TQvAnalysis> CreateForXML(TChartView* view, const pugi::xml_node& e);
  static QString ClassElementName() { return QStringLiteral("trma"); }
  QString ElementName() const override { return ClassElementName(); }
  static void ReadParams(const pugi::xml_node& e, TParams& p);
  void WriteElementAttributes(pugi::xml_node& e) const override;
  void ReadElementAttributes(const pugi::xml_node& e) override;
  void Recompute() override;
  void Paint(QPainter& painter) override;
  void DisplayValues(int32_t bar, QPainter& painter, int& y) override;
  bool HasVisibleLines() const override;
  // n is 0 or 1. The reference shows the live band, so its contents can change with the next
  // Recompute.
  const TBandSeries& Band(int n) const { return bands_[size_t(n)]; }

private:
  TParams p_;
  std::array<TBandSeries, 2> bands_;
};

class TTIVanticMovingAverageAnalysis : public TTIPriceWindowAnalysis {
public:
  using TParams = std::array<TVMABandParams, 2>;
  TTIVanticMovingAverageAnalysis(TChartView* view, const TParams& params);
  static std::unique_ptr<TQvAnalysis> CreateForXML(TChartView* view, const pugi::xml_node& e);
  static QString ClassElementName() { return QStringLiteral("vma"); }
  QString ElementName() const override { return ClassElementName(); }
  static void ReadParams(const pugi::xml_node& e, TParams& p);
  void WriteElementAttributes(pugi::xml_node& e) const override;
  void ReadElementAttributes(const pugi::xml_node& e) override;
  void Recompute() override;
  void Paint(QPainter& painter) override;
  void DisplayValues(int32_t bar, QPainter& painter, int& y) override;
  bool HasVisibleLines() const override;
  const TBandSeries& Band(int n) const { return bands_[size_t(n)]; }
  // This flag belongs to the analysis as a whole, and each band carries a computed flag of its own
  // besides. Check the band's flag before using the series of that band.
  bool Computed() const { return computed_; }

private:
  TParams p_;
  bool computed_ = false;
  std::array<TBandSeries, 2> bands_;
};

class TTIMovingAveragePercentAnalysis : public TTIPriceWindowAnalysis {
public:
  using TParams = std::array<TMAPercentBandParams, 2>;
  TTIMovingAveragePercentAnalysis(TChartView* view, const TParams& params);
  static std::unique_ptr<TQvAnalysis> CreateForXML(TChartView* view, const pugi::xml_node& e);
  static QString ClassElementName() { return QStringLiteral("maPercent"); }
  QString ElementName() const override { return ClassElementName(); }
  static void ReadParams(const pugi::xml_node& e, TParams& p);
  void WriteElementAttributes(pugi::xml_node& e) const override;
  void ReadElementAttributes(const pugi::xml_node& e) override;
  void Recompute() override;
  void Paint(QPainter& painter) override;
  void DisplayValues(int32_t bar, QPainter& painter, int& y) override;
  bool HasVisibleLines() const override;
  const TBandSeries& Band(int n) const { return bands_[size_t(n)]; }
  // As in the VMA class, this stands beside the flags inside the two bands and does not replace
  // them.
  bool Computed() const { return computed_; }

private:
  TParams p_;
  bool computed_ = false;
  std::array<TBandSeries, 2> bands_;
};

class TTIBollingerAnalysis : public TTIPriceWindowAnalysis {
public:
  using TParams = std::array<TBollingerBandParams, 8>;
  TTIBollingerAnalysis(TChartView* view, const TParams& params);
  static std::unique_ptr<TQvAnalysis> CreateForXML(TChartView* view, const pugi::xml_node& e);
  static QString ClassElementName() { return QStringLiteral("bollinger"); }
  QString ElementName() const override { return ClassElementName(); }
  static void ReadParams(const pugi::xml_node& e, TParams& p);
  void WriteElementAttributes(pugi::xml_node& e) const override;
  void ReadElementAttributes(const pugi::xml_node& e) override;
  void Recompute() override;
  void Paint(QPainter& painter) override;
  void DisplayValues(int32_t bar, QPainter& painter, int& y) override;
  bool HasVisibleLines() const override;
  // n runs from 0 to 7 here, not 0 to 1 as in the other band classes, so a loop must take its
  // limit from the size of TParams.
  const TBandSeries& Band(int n) const { return bands_[size_t(n)]; }

private:
  TParams p_;
  std::array<TBandSeries, 8> bands_;
};

// Unlike its siblings it holds a single record and a single series, so its accessors take no
// index. It is also the one class here that overrides the alert operations of TQvAnalysis.
class TTIMonotonicATRAnalysis : public TTIPriceWindowAnalysis {
public:
  TTIMonotonicATRAnalysis(TChartView* view, const TTrailingATRParams& params);
  ~TTIMonotonicATRAnalysis() override;
  static std::unique_ptr<TQvAnalysis> CreateForXML(TChartView* view, const pugi::xml_node& e);
  static QString ClassElementName() { return QStringLiteral("monotonicATR"); }
  QString ElementName() const override { return ClassElementName(); }
  static void ReadParams(const pugi::xml_node& e, TTrailingATRParams& p);
  void WriteElementAttributes(pugi::xml_node& e) const override;
  void ReadElementAttributes(const pugi::xml_node& e) override;
  void Recompute() override;
  void Paint(QPainter& painter) override;
  // Leaves y as it is, so this indicator takes up no row among the value tags.
  void DisplayValues(int32_t, QPainter&, int&) override {}
  // The record has no draw flag that could hide the line, so the answer is fixed.
  bool HasVisibleLines() const override { return true; }

  // The base answers false, which stops IsAlertTriggered at its first test; without this override
  // AlertConditionMet would not be reached from there.
  bool CanAlert() const override { return true; }
  // Bull: the last low (close when live) at or below the stop of the bar
  // before; bear: the last high (close when live) at or above it.
  bool AlertConditionMet() const override;
  QString GetAlertGroupName() const override { return QStringLiteral("Trailing ATR "); }
  QString GetAlertName() const override;
  QString GetAlertDescription() const override;
  // The "ATR Alert" dialog bound to this line's chart box.
  QWidget* CreateAlertSetupForm() override;

  // Stores the record, takes its alert-active flag, recomputes and refreshes
  // the alert's description.
  void SetParameters(const TTrailingATRParams& params);
  // Read-only on purpose of the interface: to change a value, copy the record, edit the copy and
  // pass it to SetParameters, which also recomputes.
  const TTrailingATRParams& Params() const { return p_; }
  bool Computed() const { return computed_; }
  // Null until a series has been made; ownership stays with the analysis.
  TPriceArray* Series() const { return series_.get(); }

private:
  TTrailingATRParams p_;
  bool computed_ = false;
  std::unique_ptr<TPriceArray> series_;
};
