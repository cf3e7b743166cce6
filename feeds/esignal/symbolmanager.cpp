/*
 * Turns price records into bars and reports them through handlers. Drain reads the connections and
 * passes trades to ApplyTrade, which finds the symbol's chain of builders: a live trade goes to
 * the whole chain, a history answer only to the builder whose series id it carries. A builder
 * folds trades into Bar until its slot ends; CloseBar then reports the bar, because a later trade
 * came in or because OnTimer's countdown ran out. Builders belong to their chain, so a pointer
 * from AddBuilder or FindBuilder lasts only until RemoveBuilder drops that series.
 */
#include "feeds/esignal/symbolmanager.h"

#include <algorithm>
#include <cmath>

#include "core/log/log.h"
#include "core/settings/qvinifile.h"
#include "core/time/dateutils.h"
#include "feeds/esignal/dbc.h"

namespace {
// A hundredth of a second, in days. Times are doubles counting days, so one meant to lie exactly
// on a slot's edge can fall a hair short; adding this moves it into the slot that begins there.
constexpr double kTolerance = 0.01 / kSecondsPerDay;
constexpr double kOneSecond = 1.0 / kSecondsPerDay;

bool IsWeekday(TDateTime d)
{
  const int w = DayOfTheWeek(d);
  return w != 1 && w != 7;
}

// Checks the days from the 1st up to d for an earlier weekday. In a month that begins on a
// Saturday, the 1st and 2nd are passed over and Monday the 3rd qualifies.
bool IsFirstWeekdayOfMonth(TDateTime d)
{
  if (!IsWeekday(d))
    return false;
  for (TDateTime k = d - DayOfDate(d) + 1; k < d; k += 1.0)
    if (IsWeekday(k))
      return false;
  return true;
}
}  // namespace

std::recursive_mutex& FeedLock()
{
  static std::recursive_mutex lock;
  return lock;
}

TBuildBar::TBuildBar(int32_t offsetMinutes, bool allDay, TDateTime sessionEnd, TDateTime sessionStart,
                     TDateTime sessionStartDateTime, int32_t interval)
    : offsetMinutes_(offsetMinutes), allDay_(allDay), sessionStart_(sessionStart), sessionEnd_(sessionEnd),
      sessionStartDateTime_(sessionStartDateTime), interval_(std::max<int32_t>(interval, 1))
{
}

// Kind must be set before this runs, since it decides on earliest_. With a 5-minute interval and a
// slot starting at 09:30, closeTime_ becomes 09:35, earliest_ 09:30 and Countdown 310 seconds: the
// whole interval, counted from this call, plus ten seconds for late trades.
void TBuildBar::SetNextClose(TDateTime t, bool tradeAndQuote)
{
  if (!Intraday() && tradeAndQuote && TimeOf(t) == 0)
    t += 1.0;
  const TDateTime slot = SlotStart(interval_, t + kTolerance, sessionStartDateTime_);
  closeTime_ = TruncToMinute(slot + interval_ / kMinutesPerDay + kTolerance);
  Countdown = interval_ * 60 + 10;
  // The bar in progress owns every trade from its slot's start on.
  earliest_ = Intraday() ? closeTime_ - interval_ / kMinutesPerDay : 0.0;
}

// A zero Open marks the bar as empty, and the huge Low lets the first real low win. closeTime_
// stays, but earliest_ is cleared, so the check for late trades rests until SetNextClose runs
// again.
void TBuildBar::Reset()
{
  Bar.Open = Bar.High = Bar.Close = Bar.Volume = 0;
  Bar.Low = 2147483647.0;
  Bar.Time = 0;
  earliest_ = 0;
  Busy = false;
}

// Moves an intraday builder back to the start of its history, at most once: after that Reseeded
// blocks it, or each further old record would wipe the bar again.
void TBuildBar::Reseed(const TPriceRecord& rec)
{
  if (!Intraday() || Reseeded)
    return;
  const bool older = (rec.Kind == 7 || rec.Kind == 8) && rec.Time + kTolerance < earliest_;
  if (rec.Flag != 0 || older) {
    Reset();
    // A kind 8 time is taken as the end of its slot: 09:35:00 less one second falls in the slot
    // from 09:30 to 09:35, not in the next one.
    SetNextClose(rec.Kind == 8 ? rec.Time - kOneSecond : rec.Time);
    Reseeded = true;
  }
}

void TBuildBar::AddToThis(double dayLow, double dayHigh, double dayOpen, double size, double netChange,
                          double price, TDateTime time)
{
  if (!allDay_ && !TimeInSession(time, sessionStart_, sessionEnd_))
    return;
  // A trade from before the current slot belongs to a bar already reported, so it is dropped.
  // While Collecting, older trades are let through.
  if (Intraday() && !Collecting && earliest_ != 0 && time + kTolerance < earliest_)
    return;
  // OnTimer passes over a busy builder, so a timer tick during a handler cannot close the bar
  // being changed. The guard object clears the flag on every way out, exceptions included.
  Busy = true;
  struct TClearBusy {
    bool& busy;
    ~TClearBusy() { busy = false; }
  } clearBusy{Busy};
  try {
    if (Bar.Time == 0 && closeTime_ == 0)
      SetNextClose(time);
    // Only intraday bars roll over on a trade. If a 5-minute bar ends at 09:35 and the next trade
    // comes at 09:47, the old bar is reported and the new slot runs from 09:45 to 09:50, with no
    // bars for the gap. SetNextClose must follow Reset, which clears earliest_.
    if (Intraday() && time + kTolerance >= closeTime_) {
      CloseBar();
      Reset();
      Busy = true;
      SetNextClose(time);
    }
    const double oldClose = Bar.Close;
    if (Bar.Open == 0) {
      Bar.Open = Bar.High = Bar.Low = price;
      Bar.Close = 0;
    }
    Bar.High = std::max(Bar.High, price);
    Bar.Low = std::min(Bar.Low, price);
    Bar.Volume += size;
    Bar.Close = price;
    Bar.Time = time;
    Bar.NetChange = netChange;
    // The feed's day values cover trades this builder never saw. Zero means the value is absent; a
    // day open replaces the bar's, while high and low can only widen it.
    if (Kind == 2 || NoHistory) {
      if (dayOpen > 0) Bar.Open = dayOpen;
      if (dayHigh > 0) Bar.High = std::max(Bar.High, dayHigh);
      if (dayLow > 0) Bar.Low = std::min(Bar.Low, dayLow);
    }
    const TBuilderHandler& handler = Collecting ? TempOnTick : OnTick;
    // A trade at an unchanged price adds its volume but calls no handler. After a Reset oldClose
    // is 0, so a new bar's first priced trade is reported.
    if ((Bar.Close != oldClose || FirstTick) && handler) {
      if (!Collecting)
        FirstTick = false;
      // An exception from a handler stops here, so the builders further along the chain still get
      // the trade.
      try {
        handler(*this);
      } catch (const std::exception& e) {
        LogDebug((Collecting ? QStringLiteral("Exception calling FTempOnTick: ")
                             : QStringLiteral("Exception calling FSendTickTo: ")) +
                 QString::fromUtf8(e.what()));
      }
    }
  } catch (const std::exception& e) {
    LogDebug(QStringLiteral("Exception in AddToBar: ") + QString::fromUtf8(e.what()));
  }
}

void AddToBar(TBuildBar& builder, double dayLow, double dayHigh, double dayOpen, double size, double netChange,
              double price, TDateTime time)
{
  std::lock_guard<std::recursive_mutex> lock(FeedLock());
  for (TBuildBar* b = &builder; b; b = b->Next.get())
    b->AddToThis(dayLow, dayHigh, dayOpen, size, netChange, price, time);
}

// Merges a history record into the bar. Kinds 7 and 8 also go through AddToThis, which applies the
// session check, the rollover and the tick handler; other kinds only update the bar silently.
void TBuildBar::AddBar(int kind, double volume, double close, double low, double high, double open, TDateTime time)
{
  if (close == 0)
    return;
  if (closeTime_ == 0)
    SetNextClose(time);
  // Must be read before Bar.Time is overwritten below. The open is taken from the earliest record,
  // or from a kind 8 record on the day that begins the period: any day for daily bars, Monday for
  // weekly, the first weekday for monthly.
  const TDateTime barDate = DateOf(Bar.Time != 0 ? Bar.Time : time);
  const bool takeOpen = Bar.Open == 0 || (Bar.Time != 0 && time < Bar.Time) || (Kind == 2 && kind == 8) ||
                        (Kind == 3 && kind == 8 && DayOfTheWeek(barDate) == 2) ||
                        (Kind == 4 && kind == 8 && IsFirstWeekdayOfMonth(barDate));
  if (takeOpen && open != 0)
    Bar.Open = open;
  if (Bar.Low >= 2147483647.0 && low != 0)
    Bar.Low = low;
  Bar.Time = time;
  Bar.High = std::max(Bar.High, high);
  if (low != 0)
    Bar.Low = std::min(Bar.Low, low);
  if (kind != 7 && kind != 8) {
    Bar.Close = close;
    Bar.Volume += volume;
    return;
  }
  // Only this builder: the record belongs to its series.
  std::lock_guard<std::recursive_mutex> lock(FeedLock());
  std::unique_ptr<TBuildBar> next = std::move(Next);
  AddToThis(0, 0, 0, volume, Bar.NetChange, close, time);
  Next = std::move(next);
}

void TBuildBar::CloseBar()
{
  if (closeTime_ != 0 && Bar.Close != 0) {
    const TDateTime barTime = Bar.Time;
    // The handler sees the slot's end in exchange time: 14:35 with an offset of 300 minutes
    // becomes 09:35. The last trade's feed time is put back afterwards.
    Bar.Time = ToExchange(closeTime_);
    const TBuilderHandler& handler = Collecting ? TempOnBar : OnBarClose;
    if (handler) {
      try {
        handler(*this);
      } catch (const std::exception& e) {
        LogDebug(QStringLiteral("Exception calling bar close: ") + QString::fromUtf8(e.what()));
      }
    }
    if (!Collecting)
      FirstTick = false;
    Bar.Time = barTime;
  }
  // A slot without trades is not reported but still moves on: its own end time falls in the
  // following slot, so the close advances by one interval.
  if (closeTime_ != 0)
    SetNextClose(closeTime_);
}

TDateTime TBuildBar::BarTime() const
{
  if (Intraday())
    return ToExchange(closeTime_);
  // A daily or longer bar closes on the day after the one it is named for, hence the day taken
  // off. The session end is feed time: 21:00 with an offset of 300 minutes gives 16:00.
  return DateOf(ToExchange(closeTime_) - 1.0) + TimeOf(sessionEnd_ - offsetMinutes_ / kMinutesPerDay);
}

// ---- symbol manager

TSymbolManager::TSymbolManager()
{
  closeTimer_.setInterval(1000);
  closeTimer_.callOnTimeout([this] { OnTimer(); });
  drainTimer_.callOnTimeout([this] {
    const int rounds = std::max(1, QvGlobals.CPUSharing);
    try {
      for (int i = 0; i < rounds; ++i)
        Drain(dbc_);
    } catch (const std::exception& e) {
      LogError(QStringLiteral("eSignal Capture ") + QString::fromUtf8(e.what()));
    }
  });
}

TSymbolManager::~TSymbolManager()
{
  Stop();
}

void TSymbolManager::Start(TDBC* dbc)
{
  // The pointer is borrowed, so the TDBC must stay alive until Stop, which still uses it to end
  // the inputs.
  dbc_ = dbc;
  drainTimer_.setInterval(std::max(1, QvGlobals.CPUSleep));
  drainTimer_.start();
  closeTimer_.start();
}

void TSymbolManager::Stop()
{
  drainTimer_.stop();
  closeTimer_.stop();
  if (dbc_)
    for (TConnection* c : {dbc_->DataManager(), dbc_->TickServer(), dbc_->IntlTickServer(), dbc_->HistoryServer()})
      if (c)
        c->StopInput();
  dbc_ = nullptr;
}

// NextTick, NextBarClose and NextQuote must be set before the call, as the builder gets copies of
// them here.
TBuildBar* TSymbolManager::AddBuilder(const QString& symbol, int32_t interval, int32_t seriesId, int32_t kind,
                                      int32_t offsetMinutes, bool allDay, TDateTime sessionStartDateTime,
                                      TDateTime sessionEnd, TDateTime sessionStart, TDateTime now)
{
  auto b = std::make_unique<TBuildBar>(offsetMinutes, allDay, sessionEnd, sessionStart, sessionStartDateTime,
                                       interval);
  b->Symbol = symbol;
  b->SeriesId = seriesId;
  b->Kind = kind;
  b->SetNextClose(now);
  b->OnTick = NextTick;
  b->OnBarClose = NextBarClose;
  b->OnQuote = NextQuote;
  TBuildBar* raw = b.get();
  std::lock_guard<std::recursive_mutex> lock(FeedLock());
  std::unique_ptr<TBuildBar>& head = symbols_[symbol];
  std::unique_ptr<TBuildBar>* slot = &head;
  while (*slot)
    slot = &(*slot)->Next;
  *slot = std::move(b);
  return raw;
}

bool TSymbolManager::RemoveBuilder(const QString& symbol, int32_t id)
{
  std::lock_guard<std::recursive_mutex> lock(FeedLock());
  auto it = symbols_.find(symbol);
  if (it == symbols_.end()) {
    LogError(symbol + QStringLiteral(" is not an active symbol"));
    return false;
  }
  // Walking the owning pointers rather than the builders lets the head and a middle link be cut
  // out in the same way.
  std::unique_ptr<TBuildBar>* slot = &it->second;
  while (*slot && (*slot)->SeriesId != id)
    slot = &(*slot)->Next;
  if (*slot) {
    std::unique_ptr<TBuildBar> gone = std::move(*slot);
    *slot = std::move(gone->Next);
  }
  if (it->second)
    return false;
  symbols_.erase(it);
  if (dbc_ && dbc_->DataManager())
    DbcDeleteDMSymbol(dbc_->DataManager()->Handle(), symbol.toUpper());
  return true;
}

TBuildBar* TSymbolManager::FindBuilder(const QString& symbol, int32_t id) const
{
  auto it = symbols_.find(symbol);
  for (TBuildBar* b = it == symbols_.end() ? nullptr : it->second.get(); b; b = b->Next.get())
    if (b->SeriesId == id)
      return b;
  return nullptr;
}

// Each round takes at most one record from each connection, so a busy one cannot hold up the
// others. The loop ends with a round in which no record had a kind above 0.
void TSymbolManager::Drain(TDBC* dbc)
{
  if (!dbc || !dbc->DataManager() || !dbc->DataManager()->Messages())
    return;
  TPriceRecord rec;
  for (;;) {
    uint8_t last = 0;
    GetNextPriceRecord(*dbc->DataManager(), rec);
    last = rec.Kind;
    if (rec.Kind == 3 || rec.Kind == 5)
      ApplyTrade(rec);
    if (rec.Kind == 4 || rec.Kind == 5)
      ApplyQuote(rec);
    for (TConnection* tick : {dbc->TickServer(), dbc->IntlTickServer()}) {
      if (!tick || !tick->Messages())
        continue;
      GetNextPriceRecord(*tick, rec);
      last = std::max(last, rec.Kind);
      if (rec.Kind == 7)
        AccumulateTicks(rec);
    }
    if (TConnection* h = dbc->HistoryServer(); h && h->Messages()) {
      GetNextPriceRecord(*h, rec);
      last = std::max(last, rec.Kind);
      if (rec.Kind == 7)
        ApplyTrade(rec);
    }
    if (last == 0)
      break;
  }
}

// Folds ticks into one kind 7 record until More is unset. Symbol, time and open come from the
// first tick, the close from the last. A record with time 0 adds no prices but can still end the
// run.
void TSymbolManager::AccumulateTicks(const TPriceRecord& rec)
{
  TPriceRecord& p = pending_;
  if (p.Time == 0 && rec.Time != 0) {
    std::memcpy(p.Symbol, rec.Symbol, sizeof p.Symbol);
    p.Kind = 7;
    p.Time = rec.Time;
    p.RequestId = rec.RequestId;
    p.Open = rec.Open;
    p.High = rec.High;
    p.Low = rec.Low;
  } else if (rec.Time != 0) {
    p.High = std::max(p.High, rec.High);
    p.Low = std::min(p.Low, rec.Low);
  }
  if (rec.Time != 0) {
    p.Close = rec.Close;
    p.Volume += rec.Volume;
  }
  if (rec.More)
    return;
  if (p.Time != 0)
    ApplyTrade(p);
  pending_ = TPriceRecord();
}

void TSymbolManager::ApplyTrade(const TPriceRecord& in)
{
  TPriceRecord rec = in;
  if (rec.Last == 0)
    rec.Last = rec.Close;
  if (rec.Close == 0)
    rec.Close = rec.Last;
  auto it = symbols_.find(rec.SymbolText());
  if (it == symbols_.end() || !it->second)
    return;
  TBuildBar& first = *it->second;
  first.Reseed(rec);
  first.BothRecord = rec.Kind == 5;
  if (rec.Kind != 7 && rec.Kind != 8) {
    AddToBar(first, rec.DayLow, rec.DayHigh, rec.DayOpen, rec.Volume, rec.NetChange, rec.Last, rec.Time);
    return;
  }
  // A history answer carries the id of its series as RequestId; if that series is gone, the record
  // is dropped.
  if (TBuildBar* b = FindBuilder(rec.SymbolText(), rec.RequestId))
    b->AddBar(rec.Kind, rec.Volume, rec.Close, rec.Low, rec.High, rec.Open, rec.Time);
}

void TSymbolManager::ApplyQuote(const TPriceRecord& rec)
{
  // Bid and ask are switched off in this system: quotes change no bar.
  (void)rec;
}

void TSymbolManager::OnTimer()
{
  // Closes bars in a quiet market, where no later trade would do it. CloseBar also restarts the
  // countdown through SetNextClose.
  for (auto& [symbol, head] : symbols_)
    for (TBuildBar* b = head.get(); b; b = b->Next.get()) {
      if (b->Busy)
        continue;
      if (--b->Countdown < 0) {
        b->CloseBar();
        b->Reset();
      }
    }
}
