/*
 * Feeds a live chart from one workstation request. The bar list sends the request in its
 * constructor, and the connection calls back OnBar for history, OnDone at its end and OnTick for
 * prices. History goes straight into the list; ticks are held until HistoryShown and are then
 * handed to the owning window, which receives them as merges or new bars. The chart class wraps
 * the list and the factory at the end creates it.
 */
#include "feeds/ib/chartliveib.h"

#include <cmath>

#include "chart/box/chartbox.h"
#include "chart/box/chartwindowhost.h"
#include "chart/box/livechartfactory.h"
#include "core/log/log.h"
#include "core/store/chartrec.h"
#include "core/time/dateutils.h"
#include "feeds/ib/ibconnection.h"

// ---- bar list

TBarListLiveIB::TBarListLiveIB(const QString& symbol, int& status, std::function<void()> firstDisplay,
                               TLiveChartWindow* owner, const QString& interval)
    : firstDisplay_(std::move(firstDisplay)), owner_(owner)
{
  // Failure is assumed first, so each early return below reports it.
  status = -1;
  this->symbol = symbol;
  this->interval = interval;
  TInteractiveBrokerConnection* connection = IBConnection();
  if (!connection)
    return;
  if (!ParseIBInterval(interval, span_)) {
    LogError(QStringLiteral("Interactive Brokers chart %1 not opened: unknown bar size \"%2\"").arg(symbol, interval));
    return;
  }
  requestId_ = NextIBRequestId();
  barStep = span_.Minutes() / kMinutesPerDay;
  LogDebug(QStringLiteral("FBarSizeInMinutes %1").arg(span_.Minutes()));
  // The handlers capture this, so the list must cancel the request before it dies; the destructor
  // does that.
  connection->Request(
      requestId_, symbol, [this](double price, TDateTime now) { OnTick(price, now); }, [this] { OnDone(); },
      [this](double o, double h, double l, double c, int32_t v, TDateTime d) { OnBar(o, h, l, c, v, d); }, interval);
  status = 0;
}

TBarListLiveIB::~TBarListLiveIB()
{
  // The id stays 0 when nothing was requested, and the connection may have been freed before the
  // chart.
  if (requestId_ > 0 && IBConnection())
    IBConnection()->Cancel(requestId_);
}

void TBarListLiveIB::OnBar(double open, double high, double low, double close, int32_t volume, TDateTime date)
{
  TBar bar;
  // Counts the bars received: one that AddOrMerge merges or drops uses up a number too.
  bar.Number = ++nextBar_;
  bar.Date = date;
  bar.Open = float(open);
  bar.High = float(high);
  bar.Low = float(low);
  bar.Close = float(close);
  bar.Volume = float(volume);
  bar.OpenInterest = 0;
  AddOrMerge(bar);
}

void TBarListLiveIB::OnDone()
{
  // The connection reports the end for every history event without a readable date, so a second
  // call must do nothing.
  if (historyDone_)
    return;
  // From here on AddOrMerge treats what it gets as live ticks, no longer as history.
  historyDone_ = true;
  Finish();
  if (firstDisplay_)
    firstDisplay_();
  if (owner_)
    owner_->PostHistoryComplete();
  else
    HistoryShown();   // nobody shows it: ticks need not wait
}

void TBarListLiveIB::OnTick(double price, TDateTime now)
{
  LogDebug(QStringLiteral("TIck Recived %1").arg(price, 0, 'f', 5));
  TBar tick;
  tick.Date = now;
  tick.Open = tick.High = tick.Low = tick.Close = float(price);
  tick.Volume = 0;
  // Ticks of the history's time wait for it, in their order.
  if (!shown_) {
    held_.push_back(tick);
    return;
  }
  ApplyTick(tick);
}

void TBarListLiveIB::HistoryShown()
{
  // Ignores a call that comes before the history is complete, and any repeat.
  if (!historyDone_ || shown_)
    return;
  shown_ = true;
  // Oldest first: a tick may open a new bar, and the ticks after it are measured against the last
  // bar.
  while (!held_.empty()) {
    const TBar tick = held_.front();
    held_.pop_front();
    ApplyTick(tick);
  }
}

void TBarListLiveIB::ApplyTick(const TBar& tick)
{
  // After an empty history there is no last bar whose span could be tested, so the tick is
  // dropped.
  if (RealCount() == 0)
    return;
  AddOrMerge(tick);
}

void TBarListLiveIB::AddOrMerge(const TBar& bar)
{
  constexpr double kSecond = 1.0 / kSecondsPerDay;
  if (!historyDone_) {
    // A history answer: the workstation repeats no bar, but a repeated time
    // replaces the bar it repeats.
    if (RealCount() > 0 && std::abs(Bar(RealCount()).Date - bar.Date) < kSecond / 2) {
      // The first bar's number is kept so that a replacement does not disturb the numbering.
      TBar& last = BarRef(RealCount());
      const int32_t number = last.Number;
      last = bar;
      last.Number = number;
      return;
    }
    // Keeps the dates ascending, since the last bar is taken as the newest.
    if (RealCount() > 0 && bar.Date < Bar(RealCount()).Date) {
      LogDebug(QStringLiteral("history bar out of order dropped"));
      return;
    }
    AddBar(bar);
    return;
  }
  const TBar& last = Bar(RealCount());
  // The request id identifies the chart to the window; MatchesText compares against the same
  // number.
  const QString key = QString::number(requestId_);
  // For a 5 minute bar from 9:30, a tick at 9:33 merges. There is no lower bound, so a tick dated
  // before the last bar merges too.
  if (bar.Date + kSecond < span_.SpanEnd(last.Date)) {
    LogDebug(QStringLiteral("MERGING !!!!!!!!!!!!!"));
    if (owner_)
      owner_->TakeLiveBar(key, bar, true, false);
    return;
  }
  TBar next = bar;
  // Dated by its slot and not by the tick: 9:47:10 opens the 9:45 bar, and slots skipped since the
  // last bar are not filled.
  next.Date = span_.SlotStart(bar.Date, last.Date);
  if (owner_)
    owner_->TakeLiveBar(key, next, true, true);
}

// ---- chart

QString TChartLiveIB::MakeChartName(const QString& symbol, QChar letter, const QString& interval)
{
  // The interval text names its unit already ("IBM-5 mins").
  if (letter == 'I')
    return symbol + QStringLiteral("-") + interval.trimmed();
  return symbol + QStringLiteral("-") + interval.left(1);
}

TChartLiveIB::TChartLiveIB(const QString& symbol, int& status, std::function<void()> firstDisplay,
                           TQvChartBox* box, TLiveChartWindow* owner, QChar intervalLetter, int32_t barCount,
                           bool allSessions, const QString& interval)
    : TChartLive(symbol, interval, allSessions, 3)
{
  status = -1;
  // The request is already sent inside this call, before the chart owns the list.
  auto list = std::make_unique<TBarListLiveIB>(symbol, status, std::move(firstDisplay), owner, interval);
  if (status != 0)
    return;
  list->allSessions = allSessions;
  const QChar letter = IBIntervalLetter(interval);
  list->SetIntervalAndFormat(char(letter.unicode()), 3);
  list->Finish();
  SetBars(std::move(list));
  SetRecord(TChartRec::CreateLive(MakeChartName(symbol, letter, interval), QStringLiteral("IB"), allSessions,
                                  interval, symbol, letter));
}

bool TChartLiveIB::MatchesText(const QString& text) const
{
  bool ok = false;
  const int32_t id = text.trimmed().toInt(&ok);
  // The bars are missing when construction failed, hence the test before the id is read.
  return ok && LiveBars() && id == LiveBars()->RequestId();
}

void TChartLiveIB::HistoryShown()
{
  if (LiveBars())
    LiveBars()->HistoryShown();
}

void RegisterIBLiveCharts()
{
  RegisterLiveChartFactory(3, [](TQvChartBox& box, const TLiveChartArgs& a, int& status) -> std::unique_ptr<TChart> {
    // Null when the host is not a live chart window; the list then runs without an owner.
    auto* owner = dynamic_cast<TLiveChartWindow*>(box.WindowHost());
    TQvChartBox* where = &box;
    auto chart = std::make_unique<TChartLiveIB>(
        a.Symbol, status, [where] { where->AttachChart(); }, &box, owner, a.IntervalLetter, a.Count, a.AllSessions,
        a.Interval);
    if (status != 0)
      return nullptr;
    return chart;
  });
}
