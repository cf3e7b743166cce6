#pragma once
// The live Interactive Brokers chart: one day of history bars under one request
// id, then last-price ticks merged into the last bar or opening the next one.

#include <QString>
#include <deque>
#include <functional>

#include "feeds/chartlive.h"
#include "feeds/ib/barspan.h"

class TQvChartBox;

class TBarListLiveIB : public TBarListLive {
public:
  // Status -1 without a connection or for an interval whose unit is unknown
  // (nothing is requested then); 0 once the request is sent.
  TBarListLiveIB(const QString& symbol, int& status, std::function<void()> firstDisplay, TLiveChartWindow* owner,
                 const QString& interval);
  ~TBarListLiveIB() override;

  bool ReloadStored() override { return true; }
  bool ReloadCount(int32_t) override { return true; }

  // The request's handlers.
  void OnBar(double open, double high, double low, double close, int32_t volume, TDateTime date);
  void OnDone();
  void OnTick(double price, TDateTime now);
  // A history bar is appended or merged; after the history a tick inside the
  // last bar's span merges into it, any later one opens the bar of its slot.
  void AddOrMerge(const TBar& bar);
  // The window has shown the history: held ticks apply in order, later ones at once.
  void HistoryShown();

  int32_t RequestId() const { return requestId_; }
  const TIBBarSpan& Span() const { return span_; }
  bool HistoryDone() const { return historyDone_; }
  bool HistoryWasShown() const { return shown_; }
  size_t HeldTicks() const { return held_.size(); }

private:
  void ApplyTick(const TBar& tick);

  int32_t requestId_ = 0;
  TIBBarSpan span_;
  std::function<void()> firstDisplay_;
  TLiveChartWindow* owner_ = nullptr;
  int32_t nextBar_ = 0;
  bool historyDone_ = false;
  bool shown_ = false;
  std::deque<TBar> held_;
};

class TChartLiveIB : public TChartLive {
public:
  TChartLiveIB(const QString& symbol, int& status, std::function<void()> firstDisplay, TQvChartBox* box,
               TLiveChartWindow* owner, QChar intervalLetter, int32_t barCount, bool allSessions,
               const QString& interval);

  bool MatchesText(const QString& text) const override;
  void HistoryShown() override;

  TBarListLiveIB* LiveBars() const { return static_cast<TBarListLiveIB*>(Bars()); }
  static QString MakeChartName(const QString& symbol, QChar letter, const QString& interval);
};

// Registers the Interactive Brokers live chart (feed 3) with the chart box.
void RegisterIBLiveCharts();
