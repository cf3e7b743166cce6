/*
 * Requests a series of bars from the feed, builds a chart from it and passes later ticks and
 * finished bars to the chart window under the request's number. Bars go from the builder handlers
 * through Deliver to the window; while the list is being refreshed or has no request number they
 * wait in a queue, which is emptied in order before newer bars go out. Chart and list share that
 * number and the busy flag. The free functions find the next bar time across session breaks and
 * weekends.
 */
#include "feeds/esignal/chartliveesignal.h"

#include <cmath>

#include "chart/box/chartbox.h"
#include "chart/box/chartwindowhost.h"
#include "chart/box/livechartfactory.h"
#include "core/log/log.h"
#include "core/settings/qvinifile.h"
#include "core/store/chartrec.h"
#include "core/time/dateutils.h"
#include "feeds/esignal/esignal.h"
#include "feeds/esignal/symbolsettingsform.h"

namespace {
// In days, under a tenth of a second: rounding must not push a bar that ends exactly on a session
// limit past it.
constexpr double kEpsilon = 0.000001;

TDateTime NextWeekday(TDateTime date)
{
  // Days count from 1 for Sunday to 7 for Saturday, so Friday, Saturday and Sunday all lead to
  // Monday.
  TDateTime d = DateOf(date) + 1.0;
  while (DayOfTheWeek(d) == 1 || DayOfTheWeek(d) == 7)
    d += 1.0;
  return d;
}

int32_t IntervalMinutes(const QString& text)
{
  bool ok = false;
  const int32_t n = text.trimmed().toInt(&ok);
  return ok ? n : 0;
}
}  // namespace

bool IsForexSymbol(const QString& symbol)
{
  return symbol.right(3).toUpper() == QLatin1String("-FX");
}

bool IsWeekendForSymbol(const QString& symbol, TDateTime t)
{
  // The weekend lasts from Friday 20:00 to Sunday 16:00 for forex and from Friday 15:15 to Sunday
  // 17:00 otherwise. The limits themselves still count as trading time.
  const bool fx = IsForexSymbol(symbol);
  const double fridayClose = fx ? 20.0 / 24.0 : EncodeTime(15, 15);
  const double sundayOpen = fx ? 16.0 / 24.0 : 17.0 / 24.0;
  const int d = DayOfTheWeek(t);
  const double f = TimeOf(t);
  return d == 7 || (d == 6 && f > fridayClose + kEpsilon) || (d == 1 && f + kEpsilon < sundayOpen);
}

TDateTime ESignalNextBarTime(const QString& symbol, const QString& interval, TDateTime sessionStart,
                             TDateTime sessionEnd, TDateTime t)
{
  int32_t minutes = IntervalMinutes(interval);
  if (minutes <= 0)
    minutes = 1;
  const double step = minutes / kMinutesPerDay;
  const TDateTime next = t + step;
  if (sessionEnd != 0) {
    const double start = TimeOf(sessionStart), end = TimeOf(sessionEnd), f = TimeOf(next);
    // Over midnight (start after end) the session pauses only between end and start.
    const bool out = start > end ? (f > end + kEpsilon && f <= start + kEpsilon) : f > end + kEpsilon;
    if (!out)
      return next;
    // Bars carry their end time, so the first one ends a step after the start. For 30 minutes and
    // 9:30 to 16:00, Friday 16:00 gives Monday 10:00. A session over midnight opens the evening
    // before its weekday, hence the day taken off: for 17:00 to 16:00, Friday 16:00 gives Sunday
    // 17:30.
    return NextWeekday(start > end ? DateOf(next) : DateOf(t)) - (start > end ? 1.0 : 0.0) + start + step;
  }
  // Without a session end only the weekend is skipped, and the result is the opening time itself,
  // with no step added.
  if (IsWeekendForSymbol(symbol, next)) {
    TDateTime d = DateOf(next);
    while (DayOfTheWeek(d) != 1)
      d += 1.0;
    return d + (IsForexSymbol(symbol) ? 16.0 / 24.0 : 17.0 / 24.0);
  }
  return next;
}

// ---- bar list

TDateTime TBarListLiveESignal::NextIntradayTime(TDateTime t)
{
  barStep = std::max(1, IntervalMinutes(interval)) / kMinutesPerDay;
  return ESignalNextBarTime(symbol, interval, requestSessionStart, requestSessionEnd, t);
}

bool TBarListLiveESignal::ReloadStored()
{
  return ReloadCount(RealCount());
}

void TBarListLiveESignal::TakeBars(const std::vector<TBar>& bars)
{
  ClearBars();
  int32_t n = 0;
  for (const TBar& b : bars) {
    TBar c = b;
    c.Number = ++n;
    AddBar(c);
  }
}

bool TBarListLiveESignal::ReloadCount(int32_t n)
{
  if (requestId <= 0)
    return false;
  TESignal* facade = ESignal();
  if (!facade)
    return false;
  // Makes Deliver park bars that arrive during the refresh, until the new list is in place.
  busy = true;
  bool ok = false;
  try {
    std::vector<TBar> fresh;
    const int32_t id = facade->RefreshSeries(requestId, fresh, n);
    if (id > 0 && !fresh.empty()) {
      TakeBars(fresh);
      requestId = id;
      Finish();
      ok = true;
    } else {
      // An answer without bars is cancelled; the old bars and request number stay in use.
      if (id > 0)
        facade->CancelRequest(id);
      LogError(QStringLiteral("exception while updating bars : the series of %1 could not be refreshed").arg(symbol));
    }
  } catch (const std::exception& e) {
    LogDebug(QStringLiteral("exception while updating bars : ") + QString::fromUtf8(e.what()));
  }
  // Must be cleared before the callback, after a failure too, because DeliverParked does nothing
  // while it is set.
  busy = false;
  if (afterRefresh)
    afterRefresh();
  return ok;
}

// ---- chart

TChartLiveESignal::TChartLiveESignal(const QString& symbol, int& status, TLiveChartWindow* owner,
                                     QChar intervalLetter, int32_t barCount, int32_t numberOfDays,
                                     bool requestByDays, bool allSessions, const QString& interval)
    : TChartLive(symbol, interval, allSessions, 2), owner_(owner), requestByDays_(requestByDays),
      intervalLetter_(intervalLetter)
{
  status = -1;
  if (barCount <= 0)
    barCount = QvGlobals.BarCount;
  SetBars(std::make_unique<TBarListLiveESignal>());
  TBarListLiveESignal* list = LiveBars();
  list->afterRefresh = [this] { DeliverParked(); };
  std::vector<TBar> bars;
  TDateTime start = 0, end = 0;
  int32_t format = 0;
  // A bar that reaches the handlers before requestId is set below is parked, and goes out once the
  // history is loaded.
  const int32_t id = esignal::RequestESignalSeries(
      symbol, interval, barCount, start, end, format, nullptr, [this](TBuildBar& b) { OnTick(b); },
      [this](TBuildBar& b) { OnBarClose(b); }, bars, intervalLetter, numberOfDays, requestByDays);
  list->interval = interval;
  list->symbol = symbol;
  list->allSessions = allSessions;
  list->requestId = id;
  list->requestSessionStart = start;
  list->requestSessionEnd = end;
  status = id > 0 && !bars.empty() ? 0 : -1;
  if (status != 0) {
    if (id > 0 && ESignal())
      ESignal()->CancelRequest(id);
    // Keeps the destructor from cancelling the same request again.
    list->requestId = -1;
    return;
  }
  list->TakeBars(bars);
  SetRecord(TChartRec::CreateLive(MakeChartName(symbol, intervalLetter, interval), QStringLiteral("ESIGNAL"),
                                  allSessions, interval, symbol, intervalLetter));
  list->SetIntervalAndFormat(char(intervalLetter.unicode()), format);
  list->Finish();
  DeliverParked();
}

TChartLiveESignal::~TChartLiveESignal()
{
  if (TBarListLiveESignal* list = LiveBars(); list && list->requestId > 0 && ESignal())
    ESignal()->CancelRequest(list->requestId);
}

bool TChartLiveESignal::Reload()
{
  const bool ok = TChartLive::Reload();
  DeliverParked();
  return ok;
}

bool TChartLiveESignal::MatchesText(const QString& text) const
{
  bool ok = false;
  const int32_t id = text.trimmed().toInt(&ok);
  return ok && LiveBars() && id == LiveBars()->requestId;
}

void TChartLiveESignal::UpdateLastBar(const TBar& tick)
{
  TChartLive::UpdateLastBar(tick);
  // The tick's volume replaces the bar's and is not added: 500 and then 700 leave 700.
  if (BarCount() > 0)
    Bars()->BarRef(BarCount()).Volume = tick.Volume;
}

void TChartLiveESignal::ExtendHistory(int32_t n)
{
  int32_t count = n + (Bars() ? Bars()->RealCount() : 0);
  // A request by days needs the age of the oldest bar, not a number of bars: a first bar 10 days
  // old gives 15, and n counts only while the chart is empty.
  if (requestByDays_)
    count = BarCount() > 0 ? int32_t(std::floor(TodayDate() - DateOf(Bar(1).Date))) + 5 : n;
  if (Bars())
    Bars()->ReloadCount(count);
  DeliverParked();
}

TDateTime TChartLiveESignal::TickDate(const TBar& tick) const
{
  // Goes back from the bar's end to its start: 10:05 with interval 5 gives 10:00.
  return tick.Date - IntervalMinutes(LiveInterval()) / kMinutesPerDay;
}

void TChartLiveESignal::Deliver(const TBar& bar, bool tick)
{
  TBarListLiveESignal* list = LiveBars();
  // Bars wait in arrival order while the list is replaced.
  if (!list || list->busy || list->requestId <= 0 || !owner_ || !parked_.empty()) {
    // Even when the list is free again a bar joins the end of the queue, so it cannot overtake
    // those still waiting.
    parked_.push_back({bar, tick});
    if (list && !list->busy && list->requestId > 0 && owner_)
      DeliverParked();
    return;
  }
  owner_->TakeLiveBar(QString::number(list->requestId), bar, tick, true);
}

void TChartLiveESignal::DeliverParked()
{
  TBarListLiveESignal* list = LiveBars();
  while (!parked_.empty() && list && !list->busy && list->requestId > 0 && owner_) {
    // Copied and removed before the call, so that a call back into Deliver finds the queue in
    // order. The loop tests its conditions again for each bar.
    const TParked p = parked_.front();
    parked_.pop_front();
    owner_->TakeLiveBar(QString::number(list->requestId), p.bar, p.tick, true);
  }
}

namespace {
TBar BarOf(const TBuildBar& b, TDateTime time)
{
  TBar bar;
  bar.Date = time;
  bar.Open = float(b.Bar.Open);
  bar.High = float(b.Bar.High);
  bar.Low = float(b.Bar.Low);
  bar.Close = float(b.Bar.Close);
  bar.Volume = float(b.Bar.Volume);
  return bar;
}
}  // namespace

void TChartLiveESignal::OnTick(TBuildBar& builder)
{
  Deliver(BarOf(builder, builder.BarTime()), true);
}

void TChartLiveESignal::OnBarClose(TBuildBar& builder)
{
  Deliver(BarOf(builder, builder.Bar.Time), false);
}

void RegisterESignalLiveCharts()
{
  InstallSymbolSettingsForm();
  RegisterLiveChartFactory(2, [](TQvChartBox& box, const TLiveChartArgs& a, int& status) -> std::unique_ptr<TChart> {
    auto* owner = dynamic_cast<TLiveChartWindow*>(box.WindowHost());
    auto chart = std::make_unique<TChartLiveESignal>(a.Symbol, status, owner, a.IntervalLetter, a.Count,
                                                     a.NumberOfDays, a.RequestByDays, a.AllSessions, a.Interval);
    // A chart whose series failed is destroyed here; the caller learns the reason from status.
    if (status != 0)
      return nullptr;
    return chart;
  });
}
