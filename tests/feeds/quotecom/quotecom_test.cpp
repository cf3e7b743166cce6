/*
 * Tests the QuoteCom feed in two layers. The first needs no connection: state texts, price
 * formats, retry settings and the rule that finds the next bar from the market hours and holidays.
 * The second, built with TESS_FEEDSIM, starts simulated servers through the status window, opens
 * charts on them and moves a manual clock, so that bars change or complete at known times. Posted
 * messages, message boxes and log lines serve as evidence. Fixtures derived from the live one
 * change server arguments, trades or retry limits before the connection is made.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMdiArea>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>

#include <cmath>
#include <functional>
#include <memory>

#include "core/data/barlist.h"
#include "core/data/chart.h"
#include "core/log/messages.h"
#include "core/settings/qvinifile.h"
#include "core/time/holidays.h"
#include "core/widgets/postedmessage.h"
#include "feeds/esignal/dbc.h"
#include "feeds/feedconnect.h"
#include "feeds/hours/markethours.h"
#include "feeds/quotecom/chartlivequotecom.h"
#include "feeds/quotecom/connectionstatusform.h"
#include "feeds/quotecom/retrysettings.h"
#include "feeds/quotes/listeners.h"
#include "feeds/quotes/qcomlistener.h"
#include "platform/quotecomclient.h"
#include "support/testsupport.h"
#include "window/chartchildwindow.h"

namespace {

// Futures with an evening session that opens the day before, Christmas closed,
// Christmas Eve short; stocks on day sessions.
const char kHours[] =
    "=  {62[-17:00,16:15,1]}\r\n20251225H\r\n20251224P {62[08:30,12:15,1]}\r\n:CME:ES*\r\n"
    "=  {62[09:30,16:00,1]}\r\n20251225H\r\n20251224P {62[09:30,13:00,1]}\r\n:NYSE:*\r\n";

TDateTime At(int y, int mo, int d, int h, int mi)
{
  return EncodeDateTime(y, mo, d, h, mi);
}

// Used in failure messages, where a bare day number would tell a reader nothing.
QString Text(TDateTime t)
{
  return DateTimeToQDateTime(t).toString("ddd yyyy-MM-dd hh:mm");
}

// Counts the message boxes shown while it lives.
class TBoxCounter {
public:
  // The responder captures this object, so a counter must stay where it was built. The destructor
  // puts the previous responder back, which lets counters nest as long as they end in reverse
  // order.
  TBoxCounter()
  {
    previous_ = SetMessageBoxResponder([this](const TMessageRequest& r) {
      texts.push_back(r.text);
      return mrOk;
    });
  }
  ~TBoxCounter() { SetMessageBoxResponder(previous_); }
  // Compares whole texts, so a message with a changed word counts as none.
  int Count(const QString& text) const { return int(std::count(texts.begin(), texts.end(), text)); }
  std::vector<QString> texts;

private:
  TMessageBoxResponder previous_;
};

// Counts the posted messages a window takes.
class TPostedCounter : public QObject {
public:
  // Returning false lets the event go on to the window: the counter watches and the window still
  // does its work.
  bool eventFilter(QObject*, QEvent* e) override
  {
    if (const int n = PostedMessageNumber(e))
      ++counts[n];
    return false;
  }
  std::map<int, int> counts;
};

// Puts an hours file and a holiday list into a temporary root, for rules that work without
// servers.
class QuoteComRules : public ::testing::Test {
protected:
  void SetUp() override
  {
    root_.WriteFile("bin/mkthours.inf", kHours);
    root_.WriteFile("Holidays.Qv", "20260119\r\n");
    // Both files are in place before the cached hours and holidays are dropped and read again; in
    // the other order a test could run on the data of an earlier one.
    ResetMarketHours();
    Holidays().Reload();
  }
  void TearDown() override { ResetMarketHours(); }

  // A list without record set (nothing is connected): the market-day rules alone.
  static std::unique_ptr<TBarListLiveQuoteCom> ListFor(const QString& exchange, const QString& symbol,
                                                       double minutes)
  {
    int status = 0;
    // There is no client behind the list (nullptr), so the constructor reports -1 and the
    // exchange, symbol and bar step it would otherwise work with are set by hand.
    auto list = std::make_unique<TBarListLiveQuoteCom>(status, nullptr, 40, false, QString::number(minutes), symbol);
    EXPECT_EQ(status, -1);
    list->exchange = exchange;
    list->symbol = symbol;
    // Times are counted in days, so five minutes become 5/1440.
    list->barStep = minutes / kMinutesPerDay;
    return list;
  }

  TTempRoot root_;
};

// Colour and "up" are separate answers: code 11 is green without counting as up, code 12 is white
// and does. Codes outside the table, here 15 and -1, give the text of code 0 in red instead of
// yellow.
TEST(QuoteComStates, TextsColoursAndWhatCountsAsUp)
{
  const struct {
    int32_t code;
    const char* text;
    QColor color;
    bool up;
  } cases[] = {
      {0, "Unknown", Qt::yellow, false},          {1, "Connection timed out", Qt::red, false},
      {2, "Connecting", Qt::yellow, false},       {3, "Connected", QColor(0, 255, 0), true},
      {4, "Connection failed", Qt::red, false},   {5, "Disconnected", Qt::red, false},
      {6, "Logged on", QColor(128, 0, 0), false}, {7, "Log on Failed", Qt::red, false},
      {8, "Logging on", Qt::yellow, false},       {9, "Shutting down", Qt::red, false},
      {10, "Connection shut down", Qt::red, false}, {11, "OK", QColor(0, 255, 0), false},
      {12, "Questionable", Qt::white, true},      {13, "Better server is available", QColor(0, 255, 0), false},
      {14, "User disconected", Qt::red, false},   {15, "Unknown", Qt::red, false},
      {-1, "Unknown", Qt::red, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(QuoteComStateText(c.code), c.text) << c.code;
    EXPECT_EQ(QuoteComStateColor(c.code), c.color) << c.code;
    EXPECT_EQ(QuoteComStateIsUp(c.code), c.up) << c.code;
  }
}

// Types 1 to 6 give that many decimals as a negative number, 11 to 17 give the type less 10, and
// 31 to 33 stay as they are. 36, 37 and 38 act like 6, 5 and 3, and 35 gives -8. The unlisted 99
// and -4 fall back to 2.
TEST(QuoteComStates, PriceFormatOfEachPriceType)
{
  const std::pair<int32_t, int32_t> cases[] = {{0, 0},   {1, -1},  {2, -2},  {3, -3},  {38, -3}, {4, -4},
                                               {5, -5},  {37, -5}, {6, -6},  {36, -6}, {11, 1},  {13, 3},
                                               {14, 4},  {15, 5},  {16, 6},  {17, 7},  {31, 31}, {32, 32},
                                               {33, 33}, {35, -8}, {12, 2},  {99, 2},  {-4, 2}};
  for (auto [type, format] : cases)
    EXPECT_EQ(QuoteComPriceFormat(type), format) << type;
}

TEST_F(QuoteComRules, RetrySettingsAreRaisedToTheirMinimumsAndTheDialogWritesOnlyOnOk)
{
  EXPECT_EQ(TQuoteComRetrySettings::Read().DelayBetweenAttempts, 100);   // missing keys: defaults
  root_.WriteFile("QV.INI", "[QuoteCom]\r\nMinBarsPercent=-5\r\nDelayBetweenAttempts=10\r\nMaxAttempts=1\r\n"
                            "MaxAttemptsForRequest=0\r\n");
  // Reading lifts values that are too small without touching the file: -5 becomes 0, 10 becomes
  // 50, and the attempts 1 and 0 both become 2.
  const TQuoteComRetrySettings s = TQuoteComRetrySettings::Read();
  EXPECT_EQ(s.MinBarsPercent, 0);
  EXPECT_EQ(s.DelayBetweenAttempts, 50);
  EXPECT_EQ(s.MaxAttempts, 2);
  EXPECT_EQ(s.MaxAttemptsForRequest, 2);

  const struct {
    const char* button;
    int minBars, delay, attempts, forRequest;
  } presets[] = {{"Set defaults for dial-up connection", 50, 200, 60, 30},
                 {"Set defaults for broadband connection", 50, 100, 50, 20}};
  for (const auto& p : presets) {
    TQuoteComSettingsForm form;
    // A preset button fills the fields and stores nothing, so the values are read from the form
    // before it is rejected.
    for (QPushButton* b : form.findChildren<QPushButton*>())
      if (b->text() == p.button)
        b->click();
    EXPECT_EQ(form.Field("MinBarsPercent")->value(), p.minBars) << p.button;
    EXPECT_EQ(form.Field("DelayBetweenAttempts")->value(), p.delay) << p.button;
    EXPECT_EQ(form.Field("MaxAttempts")->value(), p.attempts) << p.button;
    EXPECT_EQ(form.Field("MaxAttemptsForRequest")->value(), p.forRequest) << p.button;
    form.reject();
    // Reads the raw key: the file still holds 1, where TQuoteComRetrySettings::Read() would report
    // the raised 2.
    EXPECT_EQ(ReadGlobalInt("QuoteCom", "MaxAttempts", 0), 1) << "Cancel writes nothing";
  }
  TQuoteComSettingsForm form;
  form.Field("MaxAttempts")->setValue(77);
  // Accepting writes all fields, including those the user left alone, so the raised minimums
  // replace the small numbers in the file.
  form.accept();
  const TQuoteComRetrySettings written = TQuoteComRetrySettings::Read();
  EXPECT_EQ(written.MaxAttempts, 77);
  EXPECT_EQ(written.DelayBetweenAttempts, 50);   // shown raised, written as shown
  EXPECT_EQ(ReadGlobalInt("QuoteCom", "MinBarsPercent", -1), 0);
}

// Each time is the start of a bar. A 5 minute bar of 15:55 ends at the 16:00 close, so the next
// one opens at 9:30 on the following trading day; an hourly bar of 15:00 reaches the same close.
// For the futures 16:10 leads to 17:00 the same evening, unless the next day is a short one
// without an evening session.
TEST_F(QuoteComRules, NextBarTimeFollowsTheMarketHours)
{
  const struct {
    const char* name;
    const char* exchange;
    const char* symbol;
    double minutes;
    TDateTime last, next;
  } cases[] = {
      {"inside the session", "NYSE", "IBM", 5, At(2025, 12, 17, 10, 0), At(2025, 12, 17, 10, 5)},
      {"last bar of the day", "NYSE", "IBM", 5, At(2025, 12, 17, 15, 55), At(2025, 12, 18, 9, 30)},
      {"Friday close over the weekend", "NYSE", "IBM", 5, At(2025, 12, 19, 15, 55), At(2025, 12, 22, 9, 30)},
      {"hourly bars at the close", "NYSE", "IBM", 60, At(2025, 12, 17, 15, 0), At(2025, 12, 18, 9, 30)},
      {"before the short day's close", "NYSE", "IBM", 5, At(2025, 12, 24, 12, 50), At(2025, 12, 24, 12, 55)},
      {"short day over the file's holiday", "NYSE", "IBM", 5, At(2025, 12, 24, 12, 55), At(2025, 12, 26, 9, 30)},
      {"over the holiday list's Monday", "NYSE", "IBM", 5, At(2026, 1, 16, 15, 55), At(2026, 1, 20, 9, 30)},
      {"Friday close to the Sunday evening", "CME", "ESH6", 5, At(2025, 12, 19, 16, 10), At(2025, 12, 21, 17, 0)},
      {"daily close to the evening session", "CME", "ESH6", 5, At(2025, 12, 22, 16, 10), At(2025, 12, 22, 17, 0)},
      {"evening session goes on", "CME", "ESH6", 5, At(2025, 12, 21, 17, 0), At(2025, 12, 21, 17, 5)},
      {"over midnight in the evening session", "CME", "ESH6", 5, At(2025, 12, 22, 23, 55), At(2025, 12, 23, 0, 0)},
      {"short day opens without an evening", "CME", "ESH6", 5, At(2025, 12, 23, 16, 10), At(2025, 12, 24, 8, 30)},
      {"after the short day: the evening before the next day", "CME", "ESH6", 5, At(2025, 12, 24, 12, 10),
       At(2025, 12, 25, 17, 0)},
  };
  for (const auto& c : cases) {
    auto list = ListFor(c.exchange, c.symbol, c.minutes);
    const TDateTime got = list->NextIntradayTime(c.last);
    // The tolerance of 1e-7 days is about 9 milliseconds, enough for rounding in the date
    // arithmetic and far below one bar.
    EXPECT_NEAR(got, c.next, 1e-7) << c.name << ": " << Text(got).toStdString();
    EXPECT_FALSE(list->HoursUnknown()) << c.name;
  }
}

// A symbol the file does not know: one message for the chart, and the future
// bars of a plain list of the same bars (the intraday template), never time 0.
TEST_F(QuoteComRules, UnknownSymbolWarnsOnceAndItsFutureBarsFollowTheTemplate)
{
  TBoxCounter boxes;
  auto list = ListFor("NOWHERE", "XYZ", 5);
  // Holds the same bars but knows nothing of market hours, so its future bars are the yardstick
  // for the fallback.
  auto plain = TBarList::CreateEmpty();
  int32_t n = 0;
  // Three days of 78 bars each, from 9:30 to 15:55. The small amount taken off the end keeps
  // rounding in the repeated addition from letting in a bar at 16:00.
  for (int day = 15; day <= 17; ++day)
    for (TDateTime t = At(2025, 12, day, 9, 30); t < At(2025, 12, day, 16, 0) - 1e-7; t += 5 / kMinutesPerDay) {
      TBar b;
      b.Number = ++n;
      b.Date = t;
      b.Open = b.High = b.Low = b.Close = 100;
      list->AddBar(b);
      plain->AddBar(b);
    }
  list->SetIntervalAndFormat('I', 2);
  plain->SetIntervalAndFormat('I', 2);
  list->Finish();
  // The second call stands for a reload of the chart: the list has to remember that it has already
  // warned.
  list->Finish();
  plain->Finish();
  EXPECT_EQ(boxes.Count("Cannot find trading times"), 1);
  EXPECT_TRUE(list->HoursUnknown());
  ASSERT_EQ(list->Count(), plain->Count());
  ASSERT_GT(list->Count(), list->RealCount());
  // Bars are numbered from 1 and the future ones follow the real ones, so the first comparison is
  // between the last real bar and the first future one.
  for (int32_t i = list->RealCount() + 1; i <= list->Count(); ++i) {
    ASSERT_GT(list->Bar(i).Date, list->Bar(i - 1).Date) << i;
    ASSERT_NEAR(list->Bar(i).Date, plain->Bar(i).Date, 1e-9) << i;
  }
}

TEST_F(QuoteComRules, ClientThatCannotBeMadeIsShownAndTheProgramGoesOn)
{
  TBoxCounter boxes;
  TLogCapture log;
  // Names a folder without a client program, so the connection fails before any server is started.
  root_.WriteFile("QV.INI", "[QuoteCom]\r\nStartPath=nowhere\r\n");
  EXPECT_FALSE(ConnectQuoteCom());
  EXPECT_EQ(QuoteComStatusForm(), nullptr);
  EXPECT_TRUE(log.Contains(kQuoteComClientError));
  EXPECT_EQ(boxes.Count(kQuoteComClientError), 1);
  QString why;
  // Here the reason comes back through the argument, more exact than the general text in the
  // message box.
  EXPECT_EQ(EnsureQuoteComStatusForm(&why), nullptr);
  EXPECT_EQ(why, "Cannot find ContinuumClient");
}

#ifdef TESS_FEEDSIM

// 2024-03-06 16:02:30, a Wednesday, on the feed's clock.
const TDateTime kStart = EncodeDateTime(2024, 3, 6, 16, 2, 30);

// The simulated servers on a private socket, started by the status window as
// the program starts them; a time limit ends them.
class QuoteComLive : public ::testing::Test {
protected:
  void SetUp() override
  {
    static int serial = 0;
    const QString bin = QFileInfo(QStringLiteral(TESS_FEEDSIM)).absolutePath();
    // Process number and counter make the socket name unique, so tests running side by side, or a
    // server still shutting down, cannot meet on one socket.
    const QByteArray socket =
        QStringLiteral("tess-qcom-%1-%2").arg(QCoreApplication::applicationPid()).arg(++serial).toLocal8Bit();
    // ES belongs to an exchange the hours file knows, ZZ to one it does not, and NOPE is refused.
    // Retry() lands inside the [QuoteCom] section, so its text must be whole lines ending in a
    // line break, or the next section header would be spoilt.
    QByteArray ini = "[QuoteCom]\r\nStartPath=" + bin.toLocal8Bit() + "\r\nSocket=" + socket +
                     "\r\nArguments=--time-limit 60 --exchange ES=CME --exchange ZZ=NOWHERE --refuse-open NOPE " +
                     Arguments() +
                     "\r\nDelayBetweenAttempts=50\r\n" + Retry() + "[Livedata]\r\nFeedKind=1\r\nBarCount=40\r\n";
    // With trades given, the servers replay them; otherwise a fixed seed makes the prices the same
    // on each run.
    if (!Ticks().isEmpty()) {
      root_.WriteFile("ticks.csv", Ticks());
      ini += "[Simulator]\r\nTickFile=ticks.csv\r\n";
    } else {
      ini += "[Simulator]\r\nSeed=5\r\n";
    }
    root_.WriteFile("QV.INI", ini);
    root_.WriteFile("bin/mkthours.inf", kHours);
    root_.WriteFile("Holidays.Qv", "20260119\r\n");
    LoadQvGlobals();
    ResetMarketHours();
    Holidays().Reload();
    SetManualClock(kStart);
    // The first call creates the status window, the second starts the servers and asks for the
    // connection, which then comes up while events are processed; hence the wait of up to five
    // seconds.
    ASSERT_TRUE(ConnectQuoteCom());
    ASSERT_TRUE(QuoteComStatusForm()->Connect());
    ASSERT_TRUE(WaitLocally(5000, [] { return QuoteComConnected(); }));
  }
  void TearDown() override
  {
    // The charts go first, while the connection they read from still exists.
    area_.reset();
    FreeQuoteComStatusForm();
    SetManualClock(0);
    ResetMarketHours();
  }
  virtual QByteArray Arguments() const { return {}; }
  virtual QByteArray Retry() const { return {}; }
  virtual QByteArray Ticks() const { return {}; }

  TChartChildWindow* Open(const QString& symbol, const QString& interval, QChar type = 'I', int count = 40)
  {
    // Replacing the area destroys the chart window of an earlier call, so pointers from that call
    // must not be used any more.
    area_ = std::make_unique<QMdiArea>();
    area_->resize(1000, 640);
    area_->show();
    auto* w = new TChartChildWindow;
    // Installed before the chart is opened, so messages posted during loading are counted too. The
    // counts add up over several calls within one test.
    w->installEventFilter(&posted_);
    area_->addSubWindow(w);
    w->resize(960, 600);
    w->show();
    TOpenChartRequest r;
    r.Live = true;
    r.Symbol = symbol;
    r.Interval = interval;
    r.FeedKind = 1;
    r.ChartType = type;
    r.Count = count;
    // The result is kept apart because the window is returned even when no chart could be opened
    // in it.
    opened_ = w->OpenChart(r);
    return w;
  }
  // Takes an absolute time, not a step. The wait has a condition that stays false, so it runs the
  // event loop for its full 250 ms and lets the posted messages arrive.
  static void Advance(TDateTime t)
  {
    AdvanceQuoteComClock(t);
    WaitLocally(250, [] { return false; });
  }

  TTempRoot root_;
  std::unique_ptr<QMdiArea> area_;
  TPostedCounter posted_;
  bool opened_ = false;
};

TEST_F(QuoteComLive, StatusWindowShowsConnectedAndTellsTheMainWindow)
{
  TPostedCounter receiver;
  QObject target;
  target.installEventFilter(&receiver);
  SetQuoteComStatusReceiver(&target);
  TConnectionStatusForm* form = QuoteComStatusForm();
  form->show();
  // Waits for two messages, so a single one sent at the start is not enough: the window has to
  // keep reporting.
  ASSERT_TRUE(WaitLocally(1500, [&] { return receiver.counts[kQuoteComStatusMessage] >= 2; }));
  EXPECT_TRUE(form->RefreshTimer()->isActive());
  EXPECT_EQ(form->Value("Status")->text(), "Connected");
  EXPECT_EQ(form->GetStatusText(), "Connected");
  EXPECT_EQ(form->StatusColor(), QColor(0, 255, 0));
  EXPECT_TRUE(form->Value("Status Message")->text().startsWith("Connected to"));
  EXPECT_EQ(form->Value("Ready")->text(), "ready");
  EXPECT_TRUE(form->Value("Server Response Time")->text().endsWith(" sec."));
  const QString server = form->Value("Server")->text();
  EXPECT_FALSE(server.isEmpty());
  form->findChild<QPushButton*>("NextServerButton")->click();
  ASSERT_TRUE(WaitLocally(1500, [&] { return form->Value("Server")->text() != server; }));
  form->grab().save(QDir::tempPath() + "/quotecom-status.png");
  form->findChild<QPushButton*>("CloseButton")->click();
  EXPECT_FALSE(form->isVisible());
  // Closing the window stops its refresh timer, but the form itself lives on until
  // FreeQuoteComStatusForm().
  EXPECT_FALSE(form->RefreshTimer()->isActive());
  // The receiver is a local object, so it has to be taken back before the test ends.
  SetQuoteComStatusReceiver(nullptr);
}

TEST_F(QuoteComLive, FiveMinuteChartLoadsThenTakesChangedAndNewRecords)
{
  TChartChildWindow* w = Open("ES", "5");
  ASSERT_TRUE(opened_);
  TChart* chart = w->Chart();
  ASSERT_NE(chart, nullptr);
  EXPECT_EQ(chart->GetName(), "ES-5 min");
  EXPECT_EQ(chart->FeedKind(), 1);
  ASSERT_EQ(chart->BarCount(), 40);
  // The clock stands at 16:02:30, inside the bar that began at 16:00.
  EXPECT_NEAR(chart->LastBar().Date, At(2024, 3, 6, 16, 0), 1e-7);
  auto* list = static_cast<TChartLiveQuoteCom*>(chart)->LiveBars();
  EXPECT_EQ(list->exchange, "CME");
  // Future bars: to the 16:15 close, then the evening session from 17:00.
  EXPECT_NEAR(chart->Bar(41).Date, At(2024, 3, 6, 16, 5), 1e-7);
  // Bar 42 would be 16:10, the last before the close, so bar 43 jumps to the evening session.
  EXPECT_NEAR(chart->Bar(43).Date, At(2024, 3, 6, 17, 0), 1e-7);

  // Within the bar: the last record changes (1030), no record is added.
  const float closeBefore = chart->LastBar().Close;
  // 16:04:30 still lies in the 16:00 bar, so the last bar may change but no new one may appear.
  Advance(kStart + 2 / kMinutesPerDay);
  EXPECT_GE(posted_.counts[kQuoteComLastChanged], 1);
  EXPECT_EQ(posted_.counts[kQuoteComRecordsAdded], 0);
  EXPECT_EQ(chart->BarCount(), 40);
  EXPECT_NE(chart->LastBar().Close, closeBefore);
  // Past the bar's end: a new record (1029) and the chart reloaded.
  Advance(kStart + 4 / kMinutesPerDay);
  // The clock is now at 16:06:30, past the bar's end at 16:05.
  EXPECT_GE(posted_.counts[kQuoteComRecordsAdded], 1);
  EXPECT_EQ(chart->BarCount(), 41);
  EXPECT_NEAR(chart->LastBar().Date, At(2024, 3, 6, 16, 5), 1e-7);
  EXPECT_NEAR(chart->Bar(42).Date, At(2024, 3, 6, 16, 10), 1e-7);

  // More history: the record set is asked for 50 more.
  w->AddBars(50);
  // 41 bars and 50 more make 91; the last bar keeps its time because the new ones go in front.
  EXPECT_EQ(chart->BarCount(), 91);
  EXPECT_NEAR(chart->LastBar().Date, At(2024, 3, 6, 16, 5), 1e-7);
}

TEST_F(QuoteComLive, IntervalTextsGiveTheirLetterAndName)
{
  const struct {
    const char* interval;
    QChar letter;
    const char* name;
  } cases[] = {{"Daily", 'D', "ES-D"}, {"daily", 'I', "ES-daily min"}, {"Weekly", 'W', "ES-W"}, {"15", 'I', "ES-15 min"}};
  for (const auto& c : cases) {
    TChartChildWindow* w = Open("ES", c.interval, c.letter);
    ASSERT_TRUE(opened_) << c.interval;
    auto* chart = static_cast<TChartLiveQuoteCom*>(w->Chart());
    EXPECT_EQ(chart->LiveBars()->IntervalLetter(), c.letter) << c.interval;
    EXPECT_EQ(chart->Bars()->Interval(), char(c.letter.unicode())) << c.interval;
    EXPECT_EQ(chart->GetName(), c.name);
    EXPECT_EQ(chart->BarCount(), 40) << c.interval;   // [Livedata] BarCount
  }
}

TEST_F(QuoteComLive, UnknownSymbolWarnsOncePerChartThroughItsReloads)
{
  TBoxCounter boxes;
  TChartChildWindow* w = Open("ZZ", "5");
  ASSERT_TRUE(opened_);
  TChart* chart = w->Chart();
  EXPECT_EQ(static_cast<TChartLiveQuoteCom*>(chart)->LiveBars()->exchange, "NOWHERE");
  Advance(kStart + 4 / kMinutesPerDay);
  // The two steps go to 16:06:30 and 16:11:30 and each passes the end of a bar, so the chart
  // reloads at least twice while the warning stays at one.
  Advance(kStart + 9 / kMinutesPerDay);
  EXPECT_GE(posted_.counts[kQuoteComRecordsAdded], 2);
  EXPECT_EQ(boxes.Count("Cannot find trading times"), 1);
  ASSERT_GT(chart->Bars()->Count(), chart->Bars()->RealCount());
  for (int32_t i = chart->Bars()->RealCount() + 1; i <= chart->Bars()->Count(); ++i)
    ASSERT_GT(chart->Bar(i).Date, chart->Bar(i - 1).Date) << i;
}

// A symbol the servers refuse makes no chart and no message; daily bars of a
// symbol the hours file does not know never ask it.
TEST_F(QuoteComLive, RefusedSymbolOpensNothingAndDailyBarsNeverAskTheHours)
{
  TBoxCounter boxes;
  // Runs before the daily chart on purpose: the box counter must still be empty after the refusal.
  Open("NOPE", "5");
  EXPECT_FALSE(opened_);
  EXPECT_TRUE(boxes.texts.empty());
  TChartChildWindow* w = Open("ZZ", "Daily", 'D');
  ASSERT_TRUE(opened_);
  EXPECT_EQ(w->Chart()->GetName(), "ZZ-D");
  // More bars than the loaded ones means that future daily bars were made, without a question to
  // the hours file and so without its warning.
  EXPECT_GT(w->Chart()->Bars()->Count(), w->Chart()->BarCount());
  EXPECT_EQ(boxes.Count("Cannot find trading times"), 0);
}

TEST_F(QuoteComLive, QuoteListenerIsToldOfChangesAndReadsTheSnapshot)
{
  class TRecorder : public TResponder {
  public:
    void Notify() override { ++notified; }
    void GetSymbol(QString& s) const override { s = QStringLiteral("ES"); }
    int notified = 0;
  } first, second;
  TListenerList listeners;
  TListener* l = listeners.GetOrCreate(&first, false);
  // FeedKind=1 in the settings makes the list create this kind of listener.
  ASSERT_NE(dynamic_cast<TQComListener*>(l), nullptr);
  EXPECT_TRUE(l->IsConnected());
  // Both responders ask for ES, so the second joins the listener made for the first, and one
  // change in price has to reach both.
  EXPECT_EQ(listeners.GetOrCreate(&second, false), l);
  EXPECT_EQ(l->Description(), "ES simulated");
  Advance(kStart + 1 / kMinutesPerDay);
  EXPECT_GT(first.notified, 0);
  EXPECT_GT(second.notified, 0);
  TBar quote;
  ASSERT_TRUE(l->GetQuote(quote));
  EXPECT_GT(quote.Close, 0);
  EXPECT_NEAR(DateOf(quote.Date), EncodeDate(2024, 3, 6), 1e-9);
  EXPECT_EQ(l->FieldText(3), QString::number(double(quote.Close), 'f', 2));
  // The responders are local objects and must be taken out before they go. The listener itself
  // leaves the list with its last responder.
  listeners.Remove(&first);
  listeners.Remove(&second);
  EXPECT_EQ(listeners.Count(), 0);
}

class QuoteComDroppingServer : public QuoteComLive {
protected:
  QByteArray Arguments() const override { return "--drop-after 0.4"; }
};

TEST_F(QuoteComDroppingServer, DroppedLinkShowsDisconnectedAndTellsTheMainWindow)
{
  // The state the main window would show at each message it takes.
  class TStatusReceiver : public QObject {
  public:
    // Notes the text at the moment of each message, because a later message could already stand
    // for another state.
    bool event(QEvent* e) override
    {
      if (PostedMessageNumber(e) == kQuoteComStatusMessage)
        shown.push_back(QuoteComStatusForm()->GetStatusText());
      return QObject::event(e);
    }
    QStringList shown;
  } receiver;
  SetQuoteComStatusReceiver(&receiver);
  TConnectionStatusForm* form = QuoteComStatusForm();
  // Searches all noted texts, as other states may be reported before and after the drop.
  ASSERT_TRUE(WaitLocally(3000, [&] { return receiver.shown.contains("Disconnected"); }));
  EXPECT_EQ(form->Value("Status")->text(), "Disconnected");
  EXPECT_EQ(form->StatusColor(), QColor(255, 0, 0));
  // "Connect" starts the servers again (they left once idle) and connects.
  form->findChild<QPushButton*>("ConnectButton")->click();
  EXPECT_TRUE(WaitLocally(5000, [] { return QuoteComConnected(); }));
  SetQuoteComStatusReceiver(nullptr);
}

// A short replay of trades 1/100 apart: few records, and prices off the 1/64 grid.
QByteArray FewTrades()
{
  QByteArray text = "Time,Symbol,Price,Size\n";
  // 150 trades 50 seconds apart run from 14:00:00 to 16:04:10. By the start clock of 16:02:30 they
  // fill the 5 minute bars from 14:00 to 16:00, which makes 25.
  for (int i = 0; i < 150; ++i) {
    const QDateTime t = QDateTime(QDate(2024, 3, 6), QTime(14, 0), Qt::UTC).addSecs(i * 50);
    text += t.toString("yyyy-MM-dd hh:mm:ss").toLatin1() + ",ES," + QByteArray::number(100.01 + i * 0.01, 'f', 2) +
            ",1\n";
  }
  return text;
}

class QuoteComSixtyFourths : public QuoteComLive {
protected:
  QByteArray Arguments() const override { return "--price-type 32"; }
  QByteArray Ticks() const override { return FewTrades(); }
};

TEST_F(QuoteComSixtyFourths, PriceTypeThirtyTwoRoundsToSixtyFourths)
{
  TChartChildWindow* w = Open("ES", "5");
  ASSERT_TRUE(opened_);
  TChart* chart = w->Chart();
  EXPECT_EQ(chart->Bars()->PriceFormat(), 32);
  ASSERT_GT(chart->BarCount(), 5);
  // The first trade, 100.01, opens the first bar: 6400.64 / 64 rounds to 6401 / 64.
  EXPECT_DOUBLE_EQ(chart->Bar(1).Open, 6401.0 / 64.0);
  // Multiples of 1/64 of this size are exact in a float, so the remainder can be compared with
  // zero without a tolerance.
  for (int32_t i = 1; i <= chart->BarCount(); ++i)
    for (float v : {chart->Bar(i).Open, chart->Bar(i).High, chart->Bar(i).Low, chart->Bar(i).Close})
      ASSERT_EQ(std::fmod(double(v) * 64.0, 1.0), 0.0) << i;
}

// The server says "still loading" for two polls; the replay has fewer bars than asked.
class QuoteComSlowServer : public QuoteComLive {
protected:
  QByteArray Arguments() const override { return "--loading-polls 2"; }
  QByteArray Ticks() const override { return FewTrades(); }
  QByteArray Retry() const override { return "MaxAttempts=8\r\n"; }
};

TEST_F(QuoteComSlowServer, LoadingStopsAtTheFirstBarsWithMinimumZeroElseGoesOn)
{
  // The replay gives 25 of the 40 bars asked for, 62.5 percent. A minimum of 0 accepts them as
  // soon as they come, at attempt 4; a minimum of 100 cannot be met, so loading goes on to the
  // limit of 8 and keeps what it has.
  const struct {
    int minBarsPercent;
    int attempts;
  } cases[] = {{0, 4}, {100, 8}};
  for (const auto& c : cases) {
    // Written between two charts on the same connection, so the setting has to be read again for
    // each load.
    WriteGlobalInt("QuoteCom", "MinBarsPercent", c.minBarsPercent);
    TLogCapture log;
    TChartChildWindow* w = Open("ES", "5");
    ASSERT_TRUE(opened_) << c.minBarsPercent;
    EXPECT_EQ(w->Chart()->BarCount(), 25);
    EXPECT_TRUE(log.Contains(QStringLiteral("ES (interval: 5) 40 bars requested. 25 bars loaded after %1 attempts")
                                 .arg(c.attempts)))
        << c.minBarsPercent;
  }
}

class QuoteComSilentServer : public QuoteComLive {
protected:
  QByteArray Arguments() const override { return "--never-ack"; }
  QByteArray Retry() const override { return "MaxAttemptsForRequest=5\r\n"; }
};

TEST_F(QuoteComSilentServer, ServerThatNeverAcknowledgesTimesOutAfterTheRequestAttempts)
{
  TLogCapture log;
  TChartChildWindow* w = Open("ES", "5");
  EXPECT_FALSE(opened_);
  EXPECT_EQ(w->Chart(), nullptr);
  // The attempt that passes the limit is counted too, so a setting of 5 is reported as 6.
  EXPECT_TRUE(log.Contains("Timeout waiting for server. 6 attempts to load ES (interval: 5)"));
}

class QuoteComRefusingServer : public QuoteComLive {
protected:
  // Refuses the request with the number -7 and also withholds the acknowledgement, so that the
  // refusal is shown and loading then runs into the timeout.
  QByteArray Arguments() const override { return "--refuse-request -7 --never-ack"; }
  QByteArray Retry() const override { return "MaxAttemptsForRequest=2\r\n"; }
};

TEST_F(QuoteComRefusingServer, RefusedRequestIsShownWithItsNumberAndEndsInTheTimeout)
{
  TBoxCounter boxes;
  TLogCapture log;
  Open("ES", "5");
  EXPECT_FALSE(opened_);
  // One box in spite of three attempts: the refusal is not shown again while the wait goes on.
  EXPECT_EQ(boxes.Count("Error initializing Client Recors Set. #-7"), 1);
  EXPECT_TRUE(log.Contains("Timeout waiting for server. 3 attempts to load ES (interval: 5)"));
}

#endif

}  // namespace
