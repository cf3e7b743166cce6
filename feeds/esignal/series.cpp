/*
 * Fills a chart's bar list from server history and leaves the bar still forming to a live builder.
 * TSeriesManager::Request numbers a TSeries and runs Load, which registers a builder, fetches the
 * history and shapes it into interval or daily bars, while live bars closing meanwhile gather in a
 * temporary list. Session times are kept in exchange time and moved to feed time for requests and
 * comparisons. Connect has to come before Request for history to arrive, and a failed Load is
 * undone through Cancel.
 */
#include "feeds/esignal/series.h"

#include <QCoreApplication>
#include <algorithm>
#include <cmath>

#include "core/log/log.h"
#include "core/log/messages.h"
#include "core/time/dateutils.h"
#include "feeds/esignal/dbc.h"
#include "feeds/esignal/messages.h"

namespace esignal {

namespace {
constexpr double kOneSecond = 1.0 / kSecondsPerDay;
constexpr double kOneMinute = 1.0 / kMinutesPerDay;
}  // namespace

// Numbers start at 1 and differ between calls, which keeps the stream keys of successive requests
// for one symbol apart.
int32_t NextRequestNumber()
{
  static int32_t n = 0;
  return ++n;
}

// S, T, U and V count only as capitals, so they are tested before the case is folded: 'S' gives 44
// but 's' falls through to 4, while 'a' and 'A' both give 10000.
int32_t PriceTypeOfFormatLetter(QChar letter)
{
  switch (letter.unicode()) {
  case 'S': return 44;
  case 'T': return 45;
  case 'U': return 33;
  case 'V': return 46;
  default: break;
  }
  switch (letter.toUpper().unicode()) {
  case 'A': return 10000;
  case 'B': return 1000;
  case 'C': return 100;
  case 'D': return 10;
  case 'E': return 0;
  case 'F': return -1;
  case 'G': return -2;
  case 'H': return -3;
  case 'I': return 1;
  case 'J': return -4;
  case 'K': return -5;
  case 'L': return -6;
  case 'M': return 2;
  case 'N': return 3;
  case 'P': return 5;
  case 'Q': return -7;
  case 'R': return -8;
  default: return 4;
  }
}

// Estimates how many calendar days back to ask for. By days, trading days are stretched by 7/5
// with a minimum of five: 3 gives 7 and 10 gives 14.
double HistoryDays(const TSeriesRequest& r)
{
  if (r.ByDays)
    return std::trunc(std::max(r.NumberOfDays, 5) * 7.0 / 5.0);
  double c = 0;
  switch (r.Kind) {
  case 1: {
    // A session over midnight lasts end - start + 24 h, a zero-length one 24 h.
    double span = TimeOf(r.SessionEnd) - TimeOf(r.SessionStart);
    if (span <= 0)
      span += 1.0;
    const int32_t minutes = std::max<int32_t>(1, int32_t(std::lround(span * kMinutesPerDay)));
    // The added day covers a session that is only partly over: 78 bars of 5 minutes fill one
    // 390-minute session, so c is 2.
    c = double(int64_t(r.BarCount) * r.Interval / minutes + 1);
    break;
  }
  case 2: c = r.BarCount; break;
  // A week holds up to five trading days and a month up to 23.
  case 3: c = r.BarCount * 5.0; break;
  default: c = r.BarCount * 23.0; break;
  }
  // Adds two weekend days for each five trading days, at least one weekend, then ten days a year
  // as a margin. For 100 daily bars that is 100 + 20 * 2 = 140, then about 143.8.
  const double d = c + std::max(1.0, std::floor(c / 5.0)) * 2.0;
  return d + d / 365.0 * 10.0;
}

// Tells whether the last history bar is still forming. Intraday bars give false here, since
// BuildIntraday decides that by the request's end.
bool IsPeriodOpen(const TSeriesRequest& r, TDateTime lastBar, TDateTime nowFeed, bool marketOpen)
{
  if (!marketOpen)
    return false;
  const TDateTime today = DateOf(nowFeed);
  const TDateTime b = DateOf(lastBar);
  switch (r.Kind) {
  case 2: return today == b;
  case 3: return WeekNumber(today) == WeekNumber(b);
  case 4: return MonthOfDate(today) == MonthOfDate(b) && YearOfDate(today) == YearOfDate(b);
  default: return false;
  }
}

// ---- series

TSeries::TSeries(TSeriesManager& owner, const TSeriesRequest& request, int32_t id)
    : owner_(owner), request_(request), id_(id)
{
}

// The offset comes first and the daylight shift second; ToExchange undoes them in reverse order.
// With an offset of 5 hours, 22:00 becomes 03:00 of the next day before any daylight shift, which
// is why callers that need only a time of day apply TimeOf.
TDateTime TSeries::ToFeed(TDateTime exchangeTimeOfDay, TDateTime day) const
{
  const TDateTime t = DateOf(day) + TimeOf(exchangeTimeOfDay) + request_.Daylight.HourOffset / 24.0;
  return ApplyDaylightShift(false, request_.Daylight, t);
}

TDateTime TSeries::ToExchange(TDateTime feed) const
{
  return ApplyDaylightShift(true, request_.Daylight, feed) - request_.Daylight.HourOffset / 24.0;
}

TDateTime TSeries::SessionStartFor(TDateTime t) const
{
  if (request_.AllDay)
    return 0;
  TDateTime start = request_.SessionStart;
  // Without StartExact the start drops to the full hour: 09:30 is 9.5 hours and becomes 09:00. The
  // 1e-9 keeps an exact hour stored slightly too low from falling to the hour before.
  if (!request_.StartExact)
    start = std::floor(TimeOf(start) * 24.0 + 1e-9) / 24.0;
  return ToFeed(start, t);
}

void TSeries::Register(TDateTime now)
{
  TSymbolManager& sm = owner_.Symbols();
  // Has to be asked before AddBuilder below, which brings the symbol in; Load subscribes only when
  // the symbol was new.
  newSymbol_ = !sm.HasSymbol(request_.Symbol);
  // In minutes: an offset of 5 hours gives 300, and 60 daylight minutes raise it to 360 while now
  // lies in the daylight range.
  int32_t offset = request_.Daylight.HourOffset * 60;
  if (InDateRange(request_.Daylight, now))
    offset += request_.Daylight.DaylightMinutes;
  const TDateTime start = request_.AllDay ? 0.0 : TimeOf(ToFeed(request_.SessionStart, now));
  const TDateTime end = request_.AllDay ? 1.0 - kOneSecond : TimeOf(ToFeed(request_.SessionEnd, now));
  sm.AddBuilder(request_.Symbol, request_.Interval, id_, request_.Kind, offset, request_.AllDay,
                SessionStartFor(now), end, start, now);
}

// Returns true with numbered bars, or with no history when none was asked for. On false the
// builder is still registered, and Request removes it.
bool TSeries::Load(TTemporaryBars& list)
{
  const TDateTime now = NowOffsetTime();
  TDBC* dbc = owner_.Client();
  TSymbolManager& sm = owner_.Symbols();
  const auto subscribe = [&] {
    if (newSymbol_ && dbc && dbc->DataManager())
      DbcAddDMSymbol(dbc->DataManager()->Handle(), request_.Symbol.toUpper(), 1);
  };
  // A request for zero bars is live only: the builder is marked as having no history, and nothing
  // is fetched.
  if (request_.BarCount == 0 && !request_.ByDays) {
    Register(now);
    if (TBuildBar* b = sm.FindBuilder(request_.Symbol, id_))
      b->NoHistory = true;
    subscribe();
    return true;
  }
  TTemporaryBars temporary;
  Register(now);
  TBuildBar* builder = sm.FindBuilder(request_.Symbol, id_);
  // TempOnBar refers to the local list, so every way out after it is set has to pass through here;
  // a callback left behind would write to a destroyed list. The builder is looked up again because
  // it may have been removed during the wait.
  const auto unhook = [&] {
    std::lock_guard<std::recursive_mutex> lock(FeedLock());
    if (TBuildBar* b = sm.FindBuilder(request_.Symbol, id_)) {
      b->Collecting = false;
      b->TempOnBar = nullptr;
      b->TempOnTick = nullptr;
    }
  };
  try {
    // Collecting starts before the subscription and the fetch, so bars that close during the wait
    // are not lost.
    builder->Collecting = true;
    builder->TempOnBar = [&temporary](TBuildBar& b) {
      TBar bar;
      bar.Date = b.Bar.Time;
      bar.Open = float(b.Bar.Open);
      bar.High = float(b.Bar.High);
      bar.Low = float(b.Bar.Low);
      bar.Close = float(b.Bar.Close);
      bar.Volume = float(b.Bar.Volume);
      temporary.push_back(bar);
    };
    builder->TempOnTick = [](TBuildBar&) {};
    subscribe();
    std::vector<THistoryRecord> recs;
    bool noData = false;
    if (!FetchHistory(now, recs, noData) || recs.empty()) {
      unhook();
      LogError(request_.Symbol.trimmed() + QStringLiteral(" : Invalid Symbol or No Data Available"));
      return false;
    }
    TDateTime result = 0;
    if (request_.Kind == 1)
      result = BuildIntraday(recs, list, dbc ? dbc->requestEnd : now);
    else
      result = BuildDaily(recs, list, now);
    if (list.empty())
      throw std::runtime_error("No historical Data");
    if (result == 0) {
      unhook();
      LogError(request_.Symbol.trimmed() + QStringLiteral(" : Invalid Symbol or No Data Available"));
      return false;
    }
    if (request_.Kind == 1) {
      // Collected bars can overlap the history, so only those later than its last bar are added.
      for (TBar& b : temporary)
        if (b.Date > list.back().Date)
          list.push_back(b);
    } else {
      // Collected minutes do not belong in a daily, weekly or monthly list; today's trading goes
      // into the builder instead.
      FillToday(now, result);
    }
    unhook();
    // Repeats the tick once the list is ready, so that the listener sees the bar the history has
    // already filled in part.
    if (TBuildBar* b = sm.FindBuilder(request_.Symbol, id_); b && b->Bar.Volume > 0 && b->OnTick)
      b->OnTick(*b);
  } catch (const std::exception& e) {
    unhook();
    LogError(QString::fromUtf8(e.what()));
    return false;
  }
  // Numbered last, once all bars are in place, counting from 1.
  for (size_t i = 0; i < list.size(); ++i)
    list[i].Number = int32_t(i + 1);
  return true;
}

bool TSeries::FetchHistory(TDateTime now, std::vector<THistoryRecord>& recs, bool& noData)
{
  TDBC* dbc = owner_.Client();
  if (!dbc)
    return false;
  const double days = HistoryDays(request_);
  // Starts on a whole day at the session's start, so the oldest day is not cut at the current time
  // of day.
  dbc->requestStart = DateOf(now - std::round(days)) + TimeOf(request_.AllDay ? 0.0 : SessionStartFor(now));
  dbc->requestEnd = std::min(ToFeed(request_.SessionEnd, now), now);
  // An end before the start comes from a session over midnight or one that has not begun today;
  // such requests, and all-day ones, run up to now.
  if (request_.AllDay || request_.SessionEnd < request_.SessionStart || dbc->requestEnd < dbc->requestStart)
    dbc->requestEnd = now;
  const int32_t number = NextRequestNumber();
  const THistoryWait wait = WaitForHistory(*dbc, request_.Symbol, request_.Kind, request_.Adjust, number);
  if (wait == THistoryWait::NoData) {
    noData = true;
    return false;
  }
  // A timeout is not fatal here: the parts that did arrive are used.
  if (wait == THistoryWait::TimedOut)
    LogWarning(QStringLiteral("Not All Bars Received"));
  const QString key = StreamKey(request_.Symbol.toUpper(), number);
  if (StreamManager().StreamCount(key) == 0) {
    if (FeedEvents().LastServerMessage != QLatin1String("NO DATA"))
      LogError(QStringLiteral("Data Transfer Failed. ") + FeedEvents().LastServerMessage);
    StreamManager().Remove(key);
    return false;
  }
  recs = StreamManager().Records(key);
  StreamManager().Remove(key);
  // Streams are joined by their first record only and may overlap, while the bar builders need
  // ascending times. The stable sort keeps records of equal time in arrival order within a stream.
  std::stable_sort(recs.begin(), recs.end(), [](const THistoryRecord& a, const THistoryRecord& b) {
    return a.Time < b.Time;
  });
  return true;
}

// Folds minute records, in ascending time, into bars identified by the end of their slot; a close
// of 0 means no bar is begun. The bars go out in exchange time, but the result is the feed time of
// the last one written, or 0 without one.
TDateTime TSeries::BuildIntraday(const std::vector<THistoryRecord>& recs, TTemporaryBars& list,
                                 TDateTime requestEnd)
{
  const double step = request_.Interval / kMinutesPerDay;
  struct TSlotBar {
    TDateTime close = 0;
    double open = 0, high = 0, low = 0, closePrice = 0, volume = 0;
  } bar;
  TTemporaryBars built;
  TDateTime result = 0;
  const auto emitBar = [&] {
    if (bar.close == 0 || bar.closePrice == 0)
      return;
    TBar b;
    b.Date = ToExchange(bar.close);
    b.Open = float(bar.open);
    b.High = float(bar.high);
    b.Low = float(bar.low);
    b.Close = float(bar.closePrice);
    b.Volume = float(bar.volume);
    built.push_back(b);
    result = bar.close;
  };
  for (const THistoryRecord& r : recs) {
    const TDateTime t = r.Time;   // the minute's end
    TDateTime close = 0;
    if (request_.AllDay) {
      // A record carries its minute's end, so one second is taken off to find its slot. With
      // 5-minute bars, 10:05 becomes 10:04:59 and closes at 10:05, while 10:06 closes at 10:10.
      close = std::floor((t - kOneSecond) / step + 1e-9) * step + step;
    } else {
      const TDateTime start = TimeOf(ToFeed(request_.SessionStart, t));
      const TDateTime end = TimeOf(ToFeed(request_.SessionEnd, t));
      // By the same second, the minute ending at the session's start is left out and the one
      // ending at its close is kept.
      if (!TimeInSession(t - kOneSecond, start, end))
        continue;
      const TDateTime origin = ToFeed(request_.SessionStart, t);
      close = SlotStart(request_.Interval, t - kOneSecond, origin) + step;
      // The session's last bar is cut at its close.
      TDateTime sessionClose = DateOf(close - kOneSecond) + end;
      // Hourly bars counted from 09:30 would end the last slot at 16:30; with a session end of
      // 16:00 the bar closes at 16:00.
      if (sessionClose < close - 1e-9 && sessionClose > close - step)
        close = sessionClose;
    }
    // The small addition, about a hundredth of a second, stops a close stored just under the
    // minute from being cut to the minute before.
    close = TruncToMinute(close + 1e-7);
    if (bar.close != 0 && std::fabs(close - bar.close) > 1e-7) {
      emitBar();
      bar = TSlotBar();
    }
    if (bar.close == 0) {
      bar.close = close;
      bar.open = r.Open;
      // The low needs a real first price; starting from 0 it would stay there under min.
      bar.low = r.Low;
    }
    bar.high = std::max(bar.high, r.High);
    bar.low = std::min(bar.low, r.Low);
    bar.closePrice = r.Close;
    bar.volume += r.Volume;
  }
  // A bar that ends after the request's end is the live builder's.
  if (bar.close != 0) {
    if (bar.close > requestEnd + kOneSecond) {
      if (request_.Interval > 1 && bar.volume > 0) {
        TPriceRecord rec;
        rec.Kind = 8;
        rec.SetSymbol(request_.Symbol);
        rec.RequestId = id_;
        // Kept at least a minute before the close so that the builder puts it in the same slot:
        // with a request end of 10:07 and a close of 10:10 it is 10:07.
        rec.Time = std::min(requestEnd, bar.close - kOneMinute);
        rec.Open = float(bar.open);
        rec.High = float(bar.high);
        rec.Low = float(bar.low);
        rec.Close = float(bar.closePrice);
        rec.Volume = float(bar.volume);
        owner_.Symbols().ApplyTrade(rec);
      }
    } else {
      emitBar();
    }
  }
  // Keep the last bar count bars (or the last number of days).
  size_t first = 0;
  if (request_.ByDays) {
    int days = 0;
    TDateTime day = -1;
    // Walks back from the newest bar and stops at the first day too many. With two days wanted and
    // bars on Monday, Tuesday and Wednesday, the list starts at Tuesday's first bar.
    for (size_t i = built.size(); i-- > 0;) {
      if (DateOf(built[i].Date) != day) {
        day = DateOf(built[i].Date);
        if (++days > request_.NumberOfDays)
          break;
      }
      first = i;
    }
  } else if (built.size() > size_t(request_.BarCount)) {
    // With 500 bars built and 300 wanted, the first 200 are skipped.
    first = built.size() - size_t(request_.BarCount);
  }
  list.insert(list.end(), built.begin() + std::ptrdiff_t(first), built.end());
  counter_ = int32_t(list.size());
  return result;
}

TDateTime TSeries::BuildDaily(const std::vector<THistoryRecord>& recs, TTemporaryBars& list, TDateTime now)
{
  const size_t first = recs.size() > size_t(request_.BarCount) ? recs.size() - size_t(request_.BarCount) : 0;
  for (size_t i = first; i < recs.size(); ++i) {
    const THistoryRecord& r = recs[i];
    TBar b;
    b.Date = DateOf(r.Time);
    b.Open = float(r.Open);
    b.High = float(r.High);
    b.Low = float(r.Low);
    b.Close = float(r.Close);
    b.Volume = float(r.Volume);
    list.push_back(b);
  }
  if (list.empty())
    return 0;
  const bool marketOpen =
      request_.AllDay ? DayOfTheWeek(now) != 1 && DayOfTheWeek(now) != 7
                      : TimeInSession(now, TimeOf(ToFeed(request_.SessionStart, now)),
                                      TimeOf(ToFeed(request_.SessionEnd, now)));
  // The bar still forming moves from the list into the builder, where live trades go on with it. A
  // lone bar stays, so that the list does not end up empty.
  if (list.size() > 1 && IsPeriodOpen(request_, list.back().Date, now, marketOpen)) {
    const TBar last = list.back();
    if (TBuildBar* b = owner_.Symbols().FindBuilder(request_.Symbol, id_))
      b->AddBar(8, last.Volume, last.Close, last.Low, last.High, last.Open, now);
    list.pop_back();
  }
  // The end of the last bar left in the list; FillToday asks for the minutes after it.
  return list.back().Date + TimeOf(request_.SessionEnd);
}

void TSeries::FillToday(TDateTime now, TDateTime lastBarTime)
{
  TDBC* dbc = owner_.Client();
  if (!dbc)
    return;
  const TDateTime end = now - kOneSecond;
  TDateTime start = lastBarTime + kOneSecond;
  // Limits the request to the current day, which for all-day symbols begins at 22:00 of the day
  // before. On Monday at 11:00 with a last bar from Friday, it starts on Sunday at 22:00.
  if (request_.AllDay)
    start = std::max(start, DateOf(now) - 1.0 + 22.0 / 24.0);
  else
    start = std::max(start, DateOf(now));
  if (end - start < kOneMinute)
    return;
  try {
    dbc->requestStart = start;
    dbc->requestEnd = end;
    const int32_t number = NextRequestNumber();
    // Only a complete answer is merged, since a partial one would give the builder too small a
    // volume and perhaps a wrong high or low.
    if (WaitForHistory(*dbc, request_.Symbol, 1, request_.Adjust, number) != THistoryWait::Complete)
      return;
    const QString key = StreamKey(request_.Symbol.toUpper(), number);
    const std::vector<THistoryRecord> recs = StreamManager().Records(key);
    StreamManager().Remove(key);
    TPriceRecord rec;
    for (const THistoryRecord& r : recs) {
      if (!request_.AllDay && !TimeInSession(r.Time - kOneSecond, TimeOf(ToFeed(request_.SessionStart, r.Time)),
                                             TimeOf(ToFeed(request_.SessionEnd, r.Time))))
        continue;
      // Time 0 means that no minute has been accepted yet, so the first one supplies the open and
      // the starting low.
      if (rec.Time == 0) {
        rec.Open = float(r.Open);
        rec.Low = float(r.Low);
      }
      rec.High = std::max(rec.High, float(r.High));
      rec.Low = std::min(rec.Low, float(r.Low));
      rec.Close = float(r.Close);
      rec.Volume += float(r.Volume);
      rec.Time = r.Time - kOneMinute;
    }
    if (rec.Time != 0) {
      rec.Kind = 8;
      rec.SetSymbol(request_.Symbol);
      rec.RequestId = id_;
      owner_.Symbols().ApplyTrade(rec);
    }
  } catch (const std::exception& e) {
    // A failure here costs only today's fill; Load carries on with the history it has.
    LogError(QString::fromUtf8(e.what()));
  }
}

// ---- manager

TSeriesManager::TSeriesManager() : dbc_(std::make_unique<TDBC>()) {}

TSeriesManager::~TSeriesManager()
{
  Stop();
}

void TSeriesManager::Stop()
{
  // The symbol manager works with the client it was started on, so it stops before the client
  // disconnects.
  symbols_.Stop();
  if (dbc_)
    dbc_->Disconnect();
}

bool TSeriesManager::Connect(int32_t offsetMinutes)
{
  try {
    if (!dbc_->Connect(offsetMinutes))
      return false;
    symbols_.Start(dbc_.get());
    const int64_t nowUnix = std::llround((NowOffsetTime() - kUnixEpochDate) * kSecondsPerDay);
    for (TConnection* c : {dbc_->TickServer(), dbc_->IntlTickServer()})
      if (c && c->Connected())
        DbcRequestTicDataEx(c->Handle(), QStringLiteral("$TSDAYS"), 0, nowUnix, QStringLiteral("SEGMENT=T"), 99);
    return true;
  } catch (const std::exception& e) {
    ShowMessageBox(QString::fromUtf8(e.what()));
    return false;
  }
}

int32_t TSeriesManager::Request(const TSeriesRequest& request, TTemporaryBars& list)
{
  const int32_t id = nextId_++;
  // The series is stored before loading so that Cancel can find it, and remove its builder, when
  // Load fails.
  series_.push_back(std::make_unique<TSeries>(*this, request, id));
  if (series_.back()->Load(list))
    return id;
  Cancel(id);
  return -1;
}

void TSeriesManager::Cancel(int32_t id)
{
  std::lock_guard<std::recursive_mutex> lock(FeedLock());
  auto it = std::find_if(series_.begin(), series_.end(), [id](const auto& s) { return s->Id() == id; });
  if (it == series_.end()) {
    ShowMessageBox(QStringLiteral("Invalid Handle (%1). Can't delete symbol").arg(id));
    return;
  }
  // The builder goes first, because its symbol is read from the series that the next line
  // destroys.
  symbols_.RemoveBuilder((*it)->Request().Symbol, id);
  series_.erase(it);
}

int32_t TSeriesManager::Refresh(int32_t id, TTemporaryBars& list, int32_t count)
{
  TSeries* old = Find(id);
  if (!old)
    return -1;
  TSeriesRequest request = old->Request();
  if (TBuildBar* b = symbols_.FindBuilder(request.Symbol, id)) {
    // The old builder's handlers are handed over before Request registers the new builder.
    symbols_.NextTick = b->OnTick;
    symbols_.NextBarClose = b->OnBarClose;
    symbols_.NextQuote = b->OnQuote;
  }
  if (request.ByDays)
    request.NumberOfDays = count;
  else
    request.BarCount = count;
  const int32_t fresh = Request(request, list);
  // The old series goes only after the new one has loaded, so a failed refresh leaves it running.
  // Until then the symbol remains known and is not subscribed a second time.
  if (fresh > 0)
    Cancel(id);
  return fresh;
}

// The pointer is valid until Cancel erases the series; an unknown id gives null.
TSeries* TSeriesManager::Find(int32_t id) const
{
  for (const auto& s : series_)
    if (s->Id() == id)
      return s.get();
  return nullptr;
}

}  // namespace esignal
