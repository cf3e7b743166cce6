#pragma once
// Bases of the charts fed by a live feed and of their bar lists.

#include <QString>
#include <cstdint>

#include "core/data/barlist.h"
#include "core/data/chart.h"

// What a live chart needs of its window.
class TLiveChartWindow {
public:
  virtual ~TLiveChartWindow() = default;
  // key: the request id as text; inProgress: a tick of the bar being built.
  virtual bool TakeLiveBar(const QString& key, const TBar& bar, bool inProgress, bool newBarMode) = 0;
  // The history of a chart opened empty has arrived: the window finishes opening.
  virtual void PostHistoryComplete() {}
};

// Fields the three feeds' lists share.
class TBarListLive : public TBarList {
public:
  QString symbol;
  QString exchange;
  bool allSessions = false;
  int32_t hoursKind = 1;
  double barStep = 0;
  double sessionEnd = 0;
  double sessionStart = 0;
  QString interval;
};

class TChartLive : public TChart {
public:
  // feedKind: 1 QuoteCom, 2 eSignal, 3 Interactive Brokers.
  TChartLive(const QString& symbol, const QString& interval, bool allSessions, int32_t feedKind);

  // "ES-5 min" for an intraday interval of 5, "ES-D" for "Daily".
  static QString MakeChartName(const QString& symbol, QChar letter, const QString& interval);

  bool IsLive() const override;
  QString SymbolText() const override;
  QString IntervalText() const override;
  bool AllSessions() const override;
  int32_t FeedKind() const override;
  // The window has finished opening on the history that arrived after the open.
  virtual void HistoryShown() {}

  QString Symbol() const { return symbol_; }
  QString LiveInterval() const { return interval_; }

private:
  QString symbol_;
  QString interval_;
  bool allSessions_ = false;
  int32_t feedKind_ = 0;
};
