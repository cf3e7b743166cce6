/*
 * Runs the live eSignal chart from connection to refresh against a feed simulator, and compiles to
 * no tests unless TESS_FEEDSIM is defined. The fixture writes the settings and a symbol group into
 * a temporary root, pins the clock and answers message boxes with yes. A test first arms the
 * answer to the modal settings dialog, because opening the chart blocks until that dialog closes.
 * It then moves the clock forward and waits for the resulting trades to reach the chart.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileInfo>
#include <QMdiArea>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QDir>
#include <QTimer>

#include "core/data/chart.h"
#include "core/files/directories.h"
#include "core/log/messagebox.h"
#include "core/settings/qvinifile.h"
#include "core/time/dateutils.h"
#include "feeds/esignal/chartliveesignal.h"
#include "feeds/esignal/dbc.h"
#include "feeds/esignal/esignal.h"
#include "feeds/esignal/symbolsettings.h"
#include "feeds/esignal/symbolsettingsform.h"
#include "platform/dbcapi.h"
#include "support/testsupport.h"
#include "window/chartchildwindow.h"

#ifdef TESS_FEEDSIM
namespace {

// 10:02:30 in Chicago on a Wednesday.
const TDateTime kStartUtc = EncodeDateTime(2024, 3, 6, 16, 2, 30);

class LiveESignal : public ::testing::Test {
protected:
  void SetUp() override
  {
    const QString bin = QFileInfo(QStringLiteral(TESS_FEEDSIM)).absolutePath();
    root_.WriteFile("WinRos.Ini", ("[WinRos]\r\nStartPath=" + bin.toLocal8Bit() +
                                   "\r\nInternetAddress=Dsim.invalid\r\nInternetUserName=trial\r\n"
                                   "InternetPassword=not-a-secret\r\n"));
    // The process id separates test runs going on at the same time, and the counter separates
    // tests within one process, so no two fixtures share a simulator socket.
    static int serial = 0;
    socket_ = QStringLiteral("tess-feedsim-test-%1-%2").arg(QCoreApplication::applicationPid()).arg(++serial);
    // Arguments is virtual and is called here, not in a constructor, so a derived fixture's
    // switches do reach the simulator.
    root_.WriteFile("QV.INI", "[Simulator]\r\nSeed=5\r\nSocket=" + socket_.toLocal8Bit() + "\r\nArguments=" +
                                  Arguments() + " --time-limit 120\r\n[eSignal]\r\nWaitSeconds=3\r\n"
                                  "[Livedata]\r\nFeedKind=2\r\nBarCount=40\r\n");
    LoadQvGlobals();
    TDataSet groups(GetDbDir(), SymbolGroupsTableDef());
    groups.Open();
    groups.Append();
    groups.SetFieldValue("Exchange_Code", 1);
    groups.SetFieldValue("Name", "CME Day");
    groups.SetFieldValue("Base_Code", "G");
    // The pinned start of 10:02:30 lies inside this 8:30 to 15:15 session.
    groups.SetFieldValue("OpenTime", EncodeTime(8, 30));
    groups.SetFieldValue("CloseTime", EncodeTime(15, 15));
    groups.SetFieldValue("TimeZoneOffset", -6);
    groups.SetFieldValue("ObserveDST", false);
    groups.SetFieldValue("ALL_DAY", false);
    groups.Post();
    previous_ = SetMessageBoxResponder([this](const TMessageRequest& r) {
      asked_.push_back(r.text);
      return mrYes;
    });
    SetClockUtc(kStartUtc);
  }
  void TearDown() override
  {
    // The area owns the chart window, so resetting it destroys the chart while the feed facade
    // still exists.
    area_.reset();
    FreeESignalFacade();
    SetManualClock(0);
    SetMessageBoxResponder(previous_);
    SetGlobalOffsetMinutes(0);
  }
  virtual QByteArray Arguments() const { return {}; }

  // The clock holds local time, but the offset depends on the date, so the UTC value is set first
  // and the offset is then read at that moment. With an offset of 360 minutes, 16:02:30 becomes
  // 10:02:30. Once the facade exists, the time goes through AdvanceFeedClock so that the feed
  // moves along with it.
  void SetClockUtc(TDateTime utc)
  {
    SetManualClock(utc);   // first guess for the local offset at that time
    const TDateTime local = utc - LocalFeedOffsetMinutes() / kMinutesPerDay;
    if (ESignal())
      AdvanceFeedClock(local);
    else
      SetManualClock(local);
  }
  // Lets the simulator's trades arrive and be drained.
  static void Settle(int ms = 600)
  {
    // The condition never becomes true, so the wait lasts the full time.
    WaitLocally(ms, [] { return false; });
  }

  // Runs the answer on the "Symbol Settings" dialog once it is up, then closes it.
  void AnswerSymbolSettings(std::function<void(TSymbolSettingsForm*)> answer)
  {
    // The dialog blocks the code that opens it, so a timer has to find and answer it from inside
    // the dialog's own event loop. The timer stops before the answer runs, as events handled
    // during the answer could otherwise trigger it again.
    auto* poll = new QTimer;
    poll->setInterval(20);
    QObject::connect(poll, &QTimer::timeout, [poll, answer] {
      if (auto* f = dynamic_cast<TSymbolSettingsForm*>(QApplication::activeModalWidget())) {
        poll->stop();
        poll->deleteLater();
        answer(f);
        f->accept();
      }
    });
    poll->start();
  }

  // The returned window belongs to area_ and stays valid until the area is reset or replaced. The
  // result of opening is left in opened_ for the test to check.
  TChartChildWindow* OpenLive(const QString& symbol)
  {
    area_ = std::make_unique<QMdiArea>();
    area_->resize(1000, 640);
    area_->show();
    auto* w = new TChartChildWindow;
    area_->addSubWindow(w);
    w->resize(960, 600);
    w->show();
    TOpenChartRequest r;
    r.Live = true;
    r.Symbol = symbol;
    r.Interval = "5";
    r.FeedKind = 2;
    r.ChartType = QChar('I');
    r.Count = 40;
    opened_ = w->OpenChart(r);
    return w;
  }

  TTempRoot root_;
  QString socket_;
  std::unique_ptr<QMdiArea> area_;
  std::vector<QString> asked_;
  TMessageBoxResponder previous_;
  bool opened_ = false;
};

}  // namespace

// An unknown symbol opens "Symbol Settings"; once assigned, its 5-minute chart
// gets its history and then the bars the simulator trades as the clock moves.
TEST_F(LiveESignal, UnknownSymbolIsAssignedThenTheChartGrowsWithTheClock)
{
  int dialogs = 0;
  AnswerSymbolSettings([&](TSymbolSettingsForm* f) {
    ++dialogs;
    EXPECT_EQ(f->windowTitle(), "Symbol Settings");
    EXPECT_EQ(f->ToAdd()->toPlainText(), "ES");
    f->AddSymbols();
    EXPECT_EQ(f->Symbols()->count(), 1);
    f->grab().save(QDir::tempPath() + "/esignal-symbolsettings.png");
  });
  // Capture starts before the chart opens so that the connection messages are included.
  TLogCapture log;
  TChartChildWindow* w = OpenLive("ES");
  std::string lines;
  for (const auto& l : log.Lines())
    lines += l.text.toStdString() + "\n";
  ASSERT_TRUE(opened_) << lines;
  EXPECT_EQ(dialogs, 1);
  ASSERT_FALSE(asked_.empty());
  EXPECT_EQ(asked_.front(), "Connect to eSignal?");
  ASSERT_NE(ESignal(), nullptr);
  EXPECT_EQ(ESignal()->GetStatusText(), "OK");
  // This is the password SetUp wrote to WinRos.Ini; it must not leak into the log.
  EXPECT_FALSE(log.Contains("not-a-secret"));

  TChart* chart = w->Chart();
  ASSERT_NE(chart, nullptr);
  EXPECT_TRUE(chart->IsLive());
  EXPECT_EQ(chart->FeedKind(), 2);
  EXPECT_EQ(chart->GetName(), "ES-5 min");
  ASSERT_EQ(chart->BarCount(), 40);
  // The last history bar is the one that closed at 10:00 Chicago time.
  EXPECT_NEAR(chart->LastBar().Date, EncodeDateTime(2024, 3, 6, 10, 0), 1e-6);
  // Bars are numbered from 1, and strictly rising dates rule out duplicates as well as disorder.
  for (int i = 2; i <= chart->BarCount(); ++i)
    ASSERT_GT(chart->Bar(i).Date, chart->Bar(i - 1).Date) << i;

  // Twenty minutes later four more bars have closed.
  for (int m = 1; m <= 20; ++m) {
    // Single-minute steps take the clock from 10:02:30 to 10:22:30, past the closes at 10:05,
    // 10:10, 10:15 and 10:20. That makes 40 + 4 = 44 bars, the last of these stamped 10:20.
    SetClockUtc(kStartUtc + m / 1440.0);
    Settle(60);
  }
  Settle();
  EXPECT_GE(chart->BarCount(), 44);
  EXPECT_NEAR(chart->Bar(44).Date, EncodeDateTime(2024, 3, 6, 10, 20), 1e-6);
  for (int i = 2; i <= chart->BarCount(); ++i)
    ASSERT_GT(chart->Bar(i).Date, chart->Bar(i - 1).Date) << i;
  w->grab().save(QDir::tempPath() + "/esignal-livechart.png");

  // History and live trades agree: a refresh rebuilds the same closed bars.
  const TBar before = chart->Bar(43);
  // Asking for 50 bars instead of 40 can shift the numbering, so the saved bar is looked up again
  // by its date.
  ASSERT_TRUE(chart->Bars()->ReloadCount(50));
  const int32_t at = chart->BarOfDate(before.Date);
  EXPECT_NEAR(chart->Bar(at).Date, before.Date, 1e-9);
  EXPECT_FLOAT_EQ(chart->Bar(at).Open, before.Open);
  EXPECT_FLOAT_EQ(chart->Bar(at).High, before.High);
  EXPECT_FLOAT_EQ(chart->Bar(at).Low, before.Low);
  EXPECT_FLOAT_EQ(chart->Bar(at).Close, before.Close);
  EXPECT_FLOAT_EQ(chart->Bar(at).Volume, before.Volume);
}

namespace {
// The one permitted answer is used up by the chart's first history load, which leaves the later
// refresh without any.
class LiveESignalFailingRefresh : public LiveESignal {
  QByteArray Arguments() const override { return "--answer-limit 1"; }
};
}  // namespace

// The refresh is never answered: the chart keeps its bars and series, and the
// two bars that closed meanwhile arrive afterwards in order.
TEST_F(LiveESignalFailingRefresh, ChartKeepsBarsAndTakesTheBarsParkedMeanwhile)
{
  AnswerSymbolSettings([](TSymbolSettingsForm* f) { f->AddSymbols(); });
  TChartChildWindow* w = OpenLive("ES");
  ASSERT_TRUE(opened_);
  TChart* chart = w->Chart();
  auto* live = static_cast<TChartLiveESignal*>(chart);
  // The request id ties the chart to its series in the manager, so it is kept to show that a
  // failed refresh leaves both in place.
  const int32_t id = live->LiveBars()->requestId;
  const int32_t count = chart->BarCount();
  const TDateTime last = chart->LastBar().Date;
  // Ten minutes pass while the refresh waits.
  SetClockUtc(kStartUtc + 10.0 / 1440.0);
  TLogCapture log;
  // The clock now stands at 10:12:30, so the bars ending 10:05 and 10:10 close while this call
  // waits in vain.
  EXPECT_FALSE(chart->Bars()->ReloadCount(60));
  EXPECT_TRUE(log.Contains("Not All Bars Received"));
  EXPECT_TRUE(log.Contains("could not be refreshed"));
  EXPECT_EQ(live->LiveBars()->requestId, id);
  EXPECT_NE(ESignal()->Manager().Find(id), nullptr);
  EXPECT_GE(chart->BarCount(), count);
  // The old last bar keeps its number, so bars were neither dropped nor inserted before it.
  EXPECT_NEAR(chart->Bar(count).Date, last, 1e-9);
  SetClockUtc(kStartUtc + 11.0 / 1440.0);
  Settle();
  // Nothing may stay parked: the held bars must now follow the old last bar, five and ten minutes
  // after it.
  EXPECT_EQ(live->ParkedCount(), 0u);
  ASSERT_GE(chart->BarCount(), count + 2);
  EXPECT_NEAR(chart->Bar(count + 1).Date, last + 5.0 / 1440.0, 1e-6);
  EXPECT_NEAR(chart->Bar(count + 2).Date, last + 10.0 / 1440.0, 1e-6);
}
#endif
