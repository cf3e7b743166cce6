#pragma once
// The live eSignal chart: its bars come from a series of the feed; finished and
// changing bars go to the chart window, parked while the list is refreshed.

#include <QString>
#include <deque>

#include "core/data/barlist.h"
#include "feeds/chartlive.h"

class TBuildBar;

bool IsForexSymbol(const QString& symbol);
bool IsWeekendForSymbol(const QString& symbol, TDateTime t);
// Next bar time of an eSignal list: interval text, session times of day (0 end:
// 24 hours) and the last bar's time.
TDateTime ESignalNextBarTime(const QString& symbol, const QString& interval, TDateTime sessionStart,
                             TDateTime sessionEnd, TDateTime t);

class TBarListLiveESignal : public TBarListLive {
public:
  ~TBarListLiveESignal() override = default;
  TDateTime NextIntradayTime(TDateTime t) override;
  bool ReloadStored() override;
  bool ReloadCount(int32_t n) override;
  // Replaces the bars by these, numbered from 1.
  void TakeBars(const std::vector<TBar>& bars);

  int32_t requestId = 0;
  double requestSessionStart = 0;
  double requestSessionEnd = 0;
  bool busy = false;
  std::function<void()> afterRefresh;   // the chart delivers its parked bars
};

class TChartLiveESignal : public TChartLive {
public:
  TChartLiveESignal(const QString& symbol, int& status, TLiveChartWindow* owner, QChar intervalLetter,
                    int32_t barCount, int32_t numberOfDays, bool requestByDays, bool allSessions,
                    const QString& interval);
  ~TChartLiveESignal() override;

  bool Reload() override;
  bool MatchesText(const QString& text) const override;
  void UpdateLastBar(const TBar& tick) override;
  void ExtendHistory(int32_t n) override;
  TDateTime TickDate(const TBar& tick) const override;

  TBarListLiveESignal* LiveBars() const { return static_cast<TBarListLiveESignal*>(Bars()); }
  void DeliverParked();
  size_t ParkedCount() const { return parked_.size(); }
  // The handlers the bar builder calls.
  void OnTick(TBuildBar& builder);
  void OnBarClose(TBuildBar& builder);


private:
  void Deliver(const TBar& bar, bool tick);
  TLiveChartWindow* owner_;
  bool requestByDays_;
  QChar intervalLetter_;
  struct TParked {
    TBar bar;
    bool tick;
  };
  std::deque<TParked> parked_;
};

// Registers the eSignal live chart with the chart box.
void RegisterESignalLiveCharts();
