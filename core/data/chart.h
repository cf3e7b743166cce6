#pragma once
// One open data series: the chart's record fields, its bars (with future bars)
// and, while shown, its swing manager.

#include <QChar>
#include <QString>
#include <cstdint>
#include <memory>

#include "core/data/bar.h"
#include "core/data/barlist.h"
#include "core/time/dateformat.h"

class TChartRec;
class TPivotSource;

class TChart {
public:
  // A bare chart without bars, record or swing manager.
  TChart();
  // Loads the chart's record and its bars by the request. ok is false when the
  // record is missing (the chart then has neither record nor bars) or the bars
  // failed to load (they must then not be used).
  static std::unique_ptr<TChart> CreateFromRecord(int32_t chartNo, bool& ok, const TLoadRequest& request);
  // The same from a record read beforehand (the chart number is the record's key).
  static std::unique_ptr<TChart> CreateFromRecord(std::unique_ptr<TChartRec> record, bool& ok,
                                                  const TLoadRequest& request);
  // The chart as CreateFromRecord opens it compressed 'W' or 'M', made from
  // this chart's bars without reading the file again.
  std::unique_ptr<TChart> CompressedCopy(char compression, bool& ok) const;
  // A chart without record whose two bars carry these values.
  static std::unique_ptr<TChart> CreateSynthetic(TDateTime date, float open, float high, float low,
                                                 float close, float volume, float openInterest);
  // A chart of the same number, record and real bars, sharing nothing with the
  // source (no swing manager); a scan takes it to another thread.
  static std::unique_ptr<TChart> CreateCopy(const TChart& source);
  virtual ~TChart();
  TChart(const TChart&) = delete;
  TChart& operator=(const TChart&) = delete;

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
  TChartRec* Record() const { return record_.get(); }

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
  // The chart's record is an intraday one (its dates show times).
  bool IsIntradayRecord() const;
  int32_t PriceFormat() const;
  int32_t PriceDenominator() const;
  bool IsFineFraction() const;
  float TickSize() const;
  TDateTime StartDate() const;
  TDateTime LastSlotDate() const { return Bar(TotalBarCount()).Date; }

  QString GetName() const;
  QString GetVendor() const;
  QString DataDir() const;
  QString DataFile() const;

  // The swings shown on the chart (not owned); nullptr when none are.
  bool HasSwingsManager() const { return swings_ != nullptr; }
  void SetSwingsManager(TPivotSource* manager) { swings_ = manager; }
  TPivotSource* SwingsManager() const { return swings_; }
  bool PivotsAround(int32_t series, int32_t bar, int32_t& next, int32_t& prev) const;

  // Price texts (at most 20 characters) in the list's price format.
  QString FormatPrice(bool keepBlanks, bool fractionOnly, float price) const;
  QString OpenText(int32_t n) const;
  QString HighText(int32_t n) const;
  QString LowText(int32_t n) const;
  QString CloseText(int32_t n) const;
  QString RangeText(int32_t n) const;
  QString ChangeText(int32_t n) const;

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
  void SetBars(std::unique_ptr<TBarList> bars);
  void SetRecord(std::unique_ptr<TChartRec> record);

private:
  bool provisionalPending_ = false;
  int32_t chartNo_ = 0;
  std::unique_ptr<TBarList> bars_;
  std::unique_ptr<TChartRec> record_;
  TPivotSource* swings_ = nullptr;   // not owned
};

// Two-letter month text ("Ja" ... "Dc"); empty for any other month number.
QString TwoLetterMonth(int month);
