#pragma once
// Base of the charts fed by a live feed: keeps what it was created for.

#include <QString>
#include <cstdint>

#include "core/data/chart.h"

class TChartLive : public TChart {
public:
  // feedKind: 1 QuoteCom, 2 eSignal, 3 Interactive Brokers.
  TChartLive(const QString& symbol, const QString& interval, bool allSessions, int32_t feedKind);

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
