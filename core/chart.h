#pragma once
// One open data series: the chart's record fields, its bars (with future bars)
// and, while shown, its swing manager.

#include <QChar>
#include <QString>
#include <cstdint>
#include <memory>

#include "core/bar.h"
#include "core/barlist.h"
#include "core/dateformat.h"

class TSwingsManager;

// The fields of the chart's record that loading and the texts use.
struct TChartSource {
  QString name;     // at most 60
  QString vendor;   // at most 16
  QString dir;      // at most 254
  QString file;     // at most 60
  QChar type;       // interval letter of the record
};

class TChart {
public:
  // A bare chart without bars, record or swing manager.
  TChart() = default;
  // A chart without record whose two bars carry these values.
  static std::unique_ptr<TChart> CreateSynthetic(TDateTime date, float open, float high, float low,
                                                 float close, float volume, float openInterest);
  virtual ~TChart();
  TChart(const TChart&) = delete;
  TChart& operator=(const TChart&) = delete;

  // Takes the record fields and loads the bars by the request; false when the
  // load failed (the bars must then not be used).
  bool LoadFromSource(int32_t chartNo, const TChartSource& source, const TLoadRequest& request);

  // Overridden by the live charts.
  virtual bool Reload();
  virtual bool IsLive() const;
  virtual QString SymbolText() const;
  virtual QString IntervalText() const;
  virtual QString IntervalDescription() const;
  virtual bool AllSessions() const;
  virtual int32_t FeedKind() const;
  virtual bool MatchesText(const QString& text) const;
  virtual void UpdateLastBar(const TBar& tick);
  virtual void ExtendHistory(int32_t n);
  virtual TDateTime TickDate(const TBar& tick) const;

  int32_t ChartNo() const { return chartNo_; }
  TBarList* Bars() const { return bars_.get(); }
  bool HasSource() const { return hasSource_; }

  // Bar access: bar numbers are clamped to the list; an empty list gives the
  // dummy bar.
  const TBar& Bar(int32_t n) const;
  const TBar& LastBar() const { return Bar(BarCount()); }
  int32_t BarCount() const;
  int32_t TotalBarCount() const;
  float Open(int32_t n) const { return Bar(n).Open; }
  float High(int32_t n) const { return Bar(n).High; }
  float Low(int32_t n) const { return Bar(n).Low; }
  float Close(int32_t n) const { return Bar(n).Close; }
  float Range(int32_t n) const { return Bar(n).Range(); }
  float Change(int32_t n) const;
  float MaxHigh() const;
  float MinLow() const;
  // Highest high and lowest low of bars first..last (-1e8 and 1e8 when last < first).
  void HighLowBetween(int32_t first, int32_t last, float& high, float& low) const;
  int32_t BarOfDate(TDateTime date) const;
  const TBar& BarNearDate(TDateTime date) const { return Bar(BarOfDate(date)); }
  // The last real bar dated at or before date; nullptr without bars.
  const TBar* BarAtOrBefore(TDateTime date) const;
  // Whether some bar from the earlier date to the later one (the last real bar
  // included) traded within the two prices.
  bool PriceTradedBetween(float price1, TDateTime date1, float price2, TDateTime date2) const;
  char Interval() const;
  int32_t PriceFormat() const;
  TDateTime StartDate() const;
  TDateTime LastSlotDate() const { return Bar(TotalBarCount()).Date; }

  QString GetName() const;
  QString GetVendor() const;
  QString DataDir() const;
  QString DataFile() const;

  bool HasSwingsManager() const { return swings_ != nullptr; }
  void SetSwingsManager(TSwingsManager* manager) { swings_ = manager; }
  TSwingsManager* SwingsManager() const { return swings_; }
  bool PivotsAround(int32_t series, int32_t bar, int32_t& next, int32_t& prev) const;

  // Date texts (at most 20 characters) in the given format settings.
  QString BarDateText(int32_t n, const TFormatSettings& fs = DefaultFormatSettings()) const;
  QString DateText(TDateTime date, const TFormatSettings& fs = DefaultFormatSettings()) const;
  QString ShortDateTimeText(int32_t n, const TFormatSettings& fs = DefaultFormatSettings()) const;
  QString LongDateText(TDateTime date, const TFormatSettings& fs = DefaultFormatSettings()) const;
  QString BarLongDateText(int32_t n, const TFormatSettings& fs = DefaultFormatSettings()) const;
  QString MediumDateText(TDateTime date, const TFormatSettings& fs = DefaultFormatSettings()) const;

  // Live bars.
  void AddLiveBar(TDateTime date, float openInterest, float volume, float close, float low, float high,
                  float open);
  bool BeginProvisionalBar();
  void EndProvisionalBar();
  bool ProvisionalPending() const { return provisionalPending_; }
  void ReplaceLastBar(const TBar& bar);

protected:
  void SetBars(std::unique_ptr<TBarList> bars) { bars_ = std::move(bars); }

private:
  bool IsIntradayRecord() const { return hasSource_ && source_.type == QChar('I'); }

  bool provisionalPending_ = false;
  int32_t chartNo_ = 0;
  std::unique_ptr<TBarList> bars_;
  bool hasSource_ = false;
  TChartSource source_;
  TSwingsManager* swings_ = nullptr;   // not owned
};

// Two-letter month text ("Ja" ... "Dc"); empty for any other month number.
QString TwoLetterMonth(int month);
