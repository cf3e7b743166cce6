#pragma once
// The live QuoteCom chart: its bars are the records of a record set, loaded
// with retries; its future bars follow the market hours file, skipping
// weekends, holidays and closed days.

#include <QString>
#include <memory>

#include "feeds/chartlive.h"
#include "feeds/quotecom/crs.h"

class QObject;

class TBarListLiveQuoteCom : public TBarListLive {
public:
  TBarListLiveQuoteCom(int& status, QObject* owner, int32_t barCount, bool allSessions, const QString& interval,
                       const QString& symbol);
  ~TBarListLiveQuoteCom() override;

  void AddFutureBars() override;
  TDateTime NextIntradayTime(TDateTime t) override;
  bool ReloadStored() override;
  bool ReloadCount(int32_t n) override;

  // The session end that t belongs to (the next day's when t lies after the close).
  TDateTime SessionEndFor(TDateTime t);
  // The open of the first trading day after t's day.
  TDateTime NextSessionStart(TDateTime t);
  // Loads the first open day from t on (t moves to it); false when the market
  // hours file has no block for the symbol.
  bool LoadMarketDay(TDateTime& t);
  void ClearMarketDay() { loadedDay_ = -1; }
  // The file knows no block for the symbol: future bars follow the template.
  bool HoursUnknown() const { return hoursUnknown_; }
  TCRS* Crs() const { return crs_.get(); }
  QChar IntervalLetter() const { return letter_; }

private:
  std::unique_ptr<TCRS> crs_;
  QChar letter_ = QChar('I');
  TDateTime loadedDay_ = -1;
  bool hoursUnknown_ = false;
};

class TChartLiveQuoteCom : public TChartLive {
public:
  TChartLiveQuoteCom(const QString& symbol, int& status, QObject* owner, QChar intervalLetter, int32_t barCount,
                     bool allSessions, const QString& interval);
  void ExtendHistory(int32_t n) override;
  TBarListLiveQuoteCom* LiveBars() const { return static_cast<TBarListLiveQuoteCom*>(Bars()); }
};

// Registers the QuoteCom live chart (feed kind 1) with the chart box.
void RegisterQuoteComLiveCharts();
