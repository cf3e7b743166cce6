/*
 * Polls a record set for the bars of one live chart and computes when its future bars fall. The
 * chart's constructor makes the bar list, the list makes the record set, and a status other than 0
 * travels back up until the registered factory hands out no chart. After that, reloads and history
 * requests go through the record set the list owns. The market day lookups share one remembered
 * day with its session start and end, and a flag that switches future bars to the base class once
 * the hours cannot be found.
 */
#include "feeds/quotecom/chartlivequotecom.h"

#include <QThread>
#include <cmath>

#include "chart/box/chartbox.h"
#include "chart/box/chartwindowhost.h"
#include "chart/box/livechartfactory.h"
#include "core/log/log.h"
#include "core/log/messages.h"
#include "core/settings/qvinifile.h"
#include "core/store/chartrec.h"
#include "core/time/holidays.h"
#include "feeds/hours/markethours.h"
#include "feeds/quotecom/connectionstatusform.h"
#include "feeds/quotecom/retrysettings.h"
#include "platform/quotecomclient.h"

namespace {
// Times count in days, so this is one second as a fraction of a day. NextIntradayTime uses it to
// absorb rounding near the close.
constexpr double kOneSecond = 1.0 / 86400.0;
// Days a market day is looked for before the file counts as unusable for the symbol.
constexpr int kMaxClosedDays = 400;

// Any text but the three names counts as intraday, so the letter alone decides whether a bar step
// is computed and whether records are read with a time of day.
QChar LetterOf(const QString& interval)
{
  if (interval == QLatin1String("Daily"))
    return 'D';
  if (interval == QLatin1String("Weekly"))
    return 'W';
  if (interval == QLatin1String("Monthly"))
    return 'M';
  return 'I';
}

// Accepts comma or point as the decimal sign: "2,5" gives 2.5. Text that is no number, zero or
// negative gives 0, which NextIntradayTime takes as having no step.
double MinutesOf(QString text)
{
  bool ok = false;
  const double v = text.trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
  return ok && v > 0 ? v : 0;
}
}  // namespace

TBarListLiveQuoteCom::TBarListLiveQuoteCom(int& status, QObject* owner, int32_t barCount, bool allSessions,
                                           const QString& interval, const QString& symbol)
{
  const TQuoteComRetrySettings retry = TQuoteComRetrySettings::Read();
  status = -1;
  letter_ = LetterOf(interval);
  const int32_t count = barCount > 0 ? barCount : QvGlobals.BarCount;
  // With 50 percent, 300 requested bars give 150 and 5 give 3, as 2.5 rounds up. The loop below
  // goes on while the count is at or under this number.
  const int32_t minBars = int32_t(std::lround(retry.MinBarsPercent * double(count) / 100.0));
  TConnectionStatusForm* form = QuoteComStatusForm();
  crs_ = std::make_unique<TCRS>(owner, this, count, allSessions, letter_ == 'I', interval, symbol,
                                form ? form->Client() : nullptr);
  // Without a status window there is no client and the set stays closed. status is still -1 here,
  // and the empty crs_ makes the reload methods return false.
  if (!crs_->Opened()) {
    crs_.reset();
    return;
  }
  this->interval = interval;
  this->symbol = symbol;
  this->allSessions = allSessions;
  exchange = crs_->ExchangeText();
  hoursKind = 1;
  if (letter_ == 'I')
    barStep = MinutesOf(interval) / kMinutesPerDay;
  int32_t i = 1;
  for (;; ++i) {
    crs_->Load();
    const int32_t bars = RealCount();
    // The pause applies only while nothing has come. With limits of 20 and 50 attempts, an empty
    // set that has stopped loading is given up at attempt 21, one still loading at attempt 50.
    if (bars == 0)
      QThread::msleep(unsigned(retry.DelayBetweenAttempts));
    // At most MaxAttempts attempts; the server is asked while too few bars came.
    const bool goOn = bars <= minBars && (crs_->StillLoading() || bars > 0 || i <= retry.MaxAttemptsForRequest) &&
                      i < retry.MaxAttempts;
    if (!goOn)
      break;
  }
  const int32_t bars = RealCount();
  if (bars == 0) {
    // The second text appears only when MaxAttempts is not above MaxAttemptsForRequest: with 10
    // and 20 the loop ends at attempt 10.
    if (i > retry.MaxAttemptsForRequest)
      LogError(QStringLiteral("Timeout waiting for server. %1 attempts to load %2 (interval: %3)")
                   .arg(i)
                   .arg(symbol, interval));
    else
      LogError(QStringLiteral("Timeout. %1 attempts to load %2 (interval: %3)").arg(i).arg(symbol, interval));
    return;
  }
  // Too few bars is still a success; only an empty list leaves status at -1.
  if (bars < count)
    LogInfo(QStringLiteral("%1 (interval: %2) %3 bars requested. %4 bars loaded after %5 attempts")
                .arg(symbol, interval)
                .arg(count)
                .arg(bars)
                .arg(i));
  status = 0;
  SetIntervalAndFormat(char(letter_.unicode()), crs_->PriceFormat());
  Finish();
}

TBarListLiveQuoteCom::~TBarListLiveQuoteCom() = default;

// Session times are written only when an open day is found, so after a failure they keep their
// former values. Once hoursUnknown_ is set, every later call fails at once.
bool TBarListLiveQuoteCom::LoadMarketDay(TDateTime& t)
{
  if (hoursUnknown_)
    return false;
  if (loadedDay_ >= 0 && DateOf(t) == loadedDay_)
    return true;
  hoursKind = 1;
  QString sym = crs_ ? crs_->SymbolText() : QString();
  if (sym.isEmpty())
    sym = symbol;
  for (int i = 0; i < kMaxClosedDays; ++i) {
    bool closed = true;
    const int dow = DayOfTheWeek(t);
    if (!Holidays().IsHoliday(t) && dow != 1 && dow != 7) {
      TDateTime start = 0, end = 0;
      // A missing block ends the search immediately, while a closed day only moves t on by one
      // day.
      if (!GetMarketHours(exchange, sym, hoursKind, start, end, closed, t)) {
        // Once a chart: its future bars then follow the intraday template.
        hoursUnknown_ = true;
        LogWarning(QStringLiteral("Cannot find trading times for %1:%2").arg(exchange, sym));
        ShowMessageBox(QStringLiteral("Cannot find trading times"));
        return false;
      }
      if (!closed) {
        sessionStart = start;
        sessionEnd = end;
        loadedDay_ = DateOf(t);
        return true;
      }
    }
    t += 1.0;
  }
  hoursUnknown_ = true;
  LogWarning(QStringLiteral("No trading day for %1:%2 within %3 days").arg(exchange, sym).arg(kMaxClosedDays));
  return false;
}

// With a close at 16:00, Friday 16:30 looks again from Saturday and ends at the close of the next
// open day; 16:00 itself still belongs to Friday. The result counts only while HoursUnknown is
// false.
TDateTime TBarListLiveQuoteCom::SessionEndFor(TDateTime t)
{
  TDateTime day = t;
  if (!LoadMarketDay(day))
    return sessionEnd;
  if (TimeOf(t) > TimeOf(sessionEnd)) {
    day = t + 1.0;
    LoadMarketDay(day);
  }
  return sessionEnd;
}

TDateTime TBarListLiveQuoteCom::NextSessionStart(TDateTime t)
{
  TDateTime day = t + 1.0;
  LoadMarketDay(day);
  return sessionStart;
}

// With 5-minute bars and a close at 16:00, 15:50 gives 15:55. From 15:55 the step reaches 16:00,
// which is not before 15:59:59, so the next session's open is returned. The flag is tested after
// each lookup because either one can set it.
TDateTime TBarListLiveQuoteCom::NextIntradayTime(TDateTime t)
{
  if (!hoursUnknown_ && barStep > 0) {
    const TDateTime end = SessionEndFor(t);
    const TDateTime next = t + barStep;
    if (!hoursUnknown_) {
      if (end - kOneSecond > next)
        return next;
      const TDateTime start = NextSessionStart(next);
      if (!hoursUnknown_)
        return start;
    }
  }
  return TBarList::NextIntradayTime(t);
}

// Forgetting the day makes the first lookup read the hours afresh. hoursUnknown_ survives, so the
// message box appears at most once per list.
void TBarListLiveQuoteCom::AddFutureBars()
{
  ClearMarketDay();
  TBarList::AddFutureBars();
}

bool TBarListLiveQuoteCom::ReloadStored()
{
  if (!crs_)
    return false;
  crs_->Load();
  Finish();
  return true;
}

bool TBarListLiveQuoteCom::ReloadCount(int32_t n)
{
  if (!crs_)
    return false;
  crs_->ReadLast(n);
  // The last bars may have new highs and lows, so the range has to follow them.
  ComputeRange();
  return true;
}

// ---- chart

TChartLiveQuoteCom::TChartLiveQuoteCom(const QString& symbol, int& status, QObject* owner, QChar intervalLetter,
                                       int32_t barCount, bool allSessions, const QString& interval)
    : TChartLive(symbol, interval, allSessions, 1)
{
  SetBars(std::make_unique<TBarListLiveQuoteCom>(status, owner, barCount, allSessions, interval, symbol));
  // On failure the list is already set but the chart has no record; the caller must drop it.
  if (status != 0)
    return;
  const QChar letter = LiveBars()->IntervalLetter();
  (void)intervalLetter;
  SetRecord(TChartRec::CreateLive(MakeChartName(symbol, letter, interval), QStringLiteral("QCOM"),
                                  allSessions, interval, symbol, letter));
}

void TChartLiveQuoteCom::ExtendHistory(int32_t n)
{
  TBarListLiveQuoteCom* list = LiveBars();
  if (!list || !list->Crs())
    return;
  // The request is for the total, not the increase: 300 bars and n = 100 ask for 400. The reload
  // must follow the request to pick up the older records.
  list->Crs()->RequestMore(n + list->RealCount());
  list->ReloadStored();
}

void RegisterQuoteComLiveCharts()
{
  RegisterLiveChartFactory(1, [](TQvChartBox& box, const TLiveChartArgs& a, int& status) -> std::unique_ptr<TChart> {
    QObject* owner = box.WindowHost() ? box.WindowHost()->PostTarget() : nullptr;
    auto chart = std::make_unique<TChartLiveQuoteCom>(a.Symbol, status, owner, a.IntervalLetter, a.Count,
                                                      a.AllSessions, a.Interval);
    if (status != 0)
      return nullptr;
    return chart;
  });
}
