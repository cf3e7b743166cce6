#pragma once
// Trades into bars: one bar builder per series, kept by symbol, fed from the
// price records of the connections; a one-second timer closes bars whose end
// passed. Times are feed time (UTC); bars leave in exchange time.

#include <QString>
#include <QTimer>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

#include "core/time/datetime.h"
#include "feeds/esignal/messages.h"

class TDBC;
class TBuildBar;

// Guards the builder chains; the same thread may take it again.
std::recursive_mutex& FeedLock();

using TBuilderHandler = std::function<void(TBuildBar&)>;

struct TBuilderBar {
  double Time = 0, Open = 0, High = 0, Low = 2147483647.0, Close = 0, Volume = 0;
  double NetChange = 0, Bid = 0, Ask = 0, BidSize = 0, AskSize = 0;
};

class TBuildBar {
public:
  // offsetMinutes: feed time minus exchange time.
  TBuildBar(int32_t offsetMinutes, bool allDay, TDateTime sessionEnd, TDateTime sessionStart,
            TDateTime sessionStartDateTime, int32_t interval);

  void SetNextClose(TDateTime t, bool tradeAndQuote = false);
  void Reset();
  void AddBar(int kind, double volume, double close, double low, double high, double open, TDateTime time);
  void CloseBar();
  // The time a tick handler gives its bar (exchange time).
  TDateTime BarTime() const;
  void Reseed(const TPriceRecord& rec);
  TDateTime ToExchange(TDateTime t) const { return t - offsetMinutes_ / kMinutesPerDay; }

  QString Symbol;
  int32_t SeriesId = 0;
  int32_t Kind = 1;   // 1 intraday, 2 daily, 3 weekly, 4 monthly
  bool Intraday() const { return Kind == 1; }
  bool AllDay() const { return allDay_; }
  int32_t Interval() const { return interval_; }
  TDateTime CloseTime() const { return closeTime_; }
  TDateTime Earliest() const { return earliest_; }
  int32_t Countdown = 0;
  TBuilderBar Bar;
  bool FirstTick = true;
  bool Reseeded = false;
  bool NoHistory = false;
  bool BothRecord = false;
  bool Busy = false;
  bool Collecting = false;
  TBuilderHandler OnTick, OnBarClose, OnQuote;
  TBuilderHandler TempOnTick, TempOnBar;
  std::unique_ptr<TBuildBar> Next;

  // Folds a trade into this builder and every one behind it.
  friend void AddToBar(TBuildBar& builder, double dayLow, double dayHigh, double dayOpen, double size,
                       double netChange, double price, TDateTime time);

private:
  void AddToThis(double dayLow, double dayHigh, double dayOpen, double size, double netChange, double price,
                 TDateTime time);
  int32_t offsetMinutes_;
  bool allDay_;
  TDateTime sessionStart_, sessionEnd_, sessionStartDateTime_;
  int32_t interval_;
  TDateTime closeTime_ = 0;
  TDateTime earliest_ = 0;
};

void AddToBar(TBuildBar& builder, double dayLow, double dayHigh, double dayOpen, double size, double netChange,
              double price, TDateTime time);

class TSymbolManager {
public:
  TSymbolManager();
  ~TSymbolManager();

  // The receivers the next AddBuilder hands its builder.
  TBuilderHandler NextTick, NextBarClose, NextQuote;

  TBuildBar* AddBuilder(const QString& symbol, int32_t interval, int32_t seriesId, int32_t kind,
                        int32_t offsetMinutes, bool allDay, TDateTime sessionStartDateTime, TDateTime sessionEnd,
                        TDateTime sessionStart, TDateTime now);
  // True when the symbol's last builder went (its subscription ends).
  bool RemoveBuilder(const QString& symbol, int32_t id);
  TBuildBar* FindBuilder(const QString& symbol, int32_t id) const;
  bool HasSymbol(const QString& symbol) const { return symbols_.count(symbol) != 0; }
  int SymbolCount() const { return int(symbols_.size()); }

  void Drain(TDBC* dbc);
  void ApplyTrade(const TPriceRecord& rec);
  void ApplyQuote(const TPriceRecord& rec);
  void AccumulateTicks(const TPriceRecord& rec);
  // One second of the close timer.
  void OnTimer();
  // Starts the drain and close timers (main thread).
  void Start(TDBC* dbc);
  void Stop();

private:
  std::map<QString, std::unique_ptr<TBuildBar>> symbols_;
  TPriceRecord pending_;
  QTimer closeTimer_;
  QTimer drainTimer_;
  TDBC* dbc_ = nullptr;
};
