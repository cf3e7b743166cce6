// The demo installation with QuoteCom as its feed: the connection at the start,
// the status button and window, and a live 5-minute chart that grows with the clock.

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include "core/data/chart.h"
#include "core/settings/qvinifile.h"
#include "feeds/esignal/dbc.h"
#include "feeds/quotecom/connectionstatusform.h"
#include "feeds/quotecom/retrysettings.h"
#include "shell/main/commandstates.h"
#include "tests/shell/demofixture.h"

#if defined(TESS_FEEDSIM) && defined(TESS_PRICEGEN)
namespace {

// Friday 2024-03-08 15:30:30 on the feed's clock.
const TDateTime kStart = EncodeDateTime(2024, 3, 8, 15, 30, 30);

// Runs the demo against a feed simulator and a clock set by hand, so the bars the live chart
// should have can be worked out exactly. SetUp writes the feed settings and sets the clock before
// the test calls Start, because the connection is made during the start. The single test then
// stays in one session: it checks the status button and window, changes the settings, opens a live
// chart and moves the clock on to make it grow.
class QuoteComWalk : public ::testing::Test, public TDemoFixture {
protected:
  void SetUp() override
  {
    QString why;
    if (!MakeDemo(why))
      GTEST_SKIP() << why.toStdString();
    ASSERT_TRUE(InstallFeedSimulator());
    WriteIniString(QvIniName(), "QuoteCom", "Socket", PrivateSocketName("qcom-walk"));
    WriteIniString(QvIniName(), "QuoteCom", "Arguments", "--time-limit 120");
    WriteIniString(QvIniName(), "Livedata", "FeedKind", "1");
    WriteIniString(QvIniName(), "Livedata", "BarCount", "40");
    SetManualClock(kStart);
  }
  // The manual clock is not part of the fixture object, so it is reset here. TearDown also runs
  // when SetUp skipped or failed.
  void TearDown() override { SetManualClock(0); }
};

}  // namespace

TEST_F(QuoteComWalk, StartConnectsTheStatusShowsConnectedAndALiveChartGrows)
{
  TTessalineMainForm& main = Start();
  ASSERT_NE(QuoteComStatusForm(), nullptr);
  // Waits for a counted status as well as the connection, since the button and window checked next
  // show the status.
  ASSERT_TRUE(WaitLocally(5000, [&] { return QuoteComConnected() && main.QuoteComStatusCount() > 0; }));
  Settle();
  QToolButton* button = main.QuoteComStatusButton();
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->toolTip(), "Connection status: Connected\nClick for status window");
  EXPECT_EQ(button->palette().color(QPalette::Button), QColor(0, 255, 0));

  // Tools > QuoteCom > Status... opens the window, which shows the connection.
  QMenu* feedMenu = main.Command(cmd::ToolsMenu)->menu()->findChild<QMenu*>("QuoteComMenu");
  ASSERT_NE(feedMenu, nullptr);
  EXPECT_TRUE(feedMenu->menuAction()->isVisible());
  for (QAction* a : feedMenu->actions())
    if (a->text() == "Status...")
      a->trigger();
  TConnectionStatusForm* form = QuoteComStatusForm();
  ASSERT_TRUE(form->isVisible());
  EXPECT_EQ(form->Value("Status")->text(), "Connected");
  const int before = main.QuoteComStatusCount();
  // With a refresh each second, 2.5 seconds leaves room for two, so one late refresh does not fail
  // the test.
  ASSERT_TRUE(WaitLocally(2500, [&] { return main.QuoteComStatusCount() > before; }));   // the 1-second refresh
  form->grab().save(QDir::tempPath() + "/quotecom-walk-status.png");
  form->hide();
  // The status button opens it too.
  button->click();
  EXPECT_TRUE(form->isVisible());
  form->hide();

  // Tools > QuoteCom > Settings...: the dial-up preset, then OK, is written.
  auto* poll = new QTimer;
  poll->setInterval(20);
  bool answered = false;
  QObject::connect(poll, &QTimer::timeout, [poll, &answered] {
    auto* f = dynamic_cast<TQuoteComSettingsForm*>(QApplication::activeModalWidget());
    if (!f)
      return;
    poll->stop();
    // The timer is still inside its own timeout signal here, so it is deleted later from the event
    // loop.
    poll->deleteLater();
    for (QPushButton* b : f->findChildren<QPushButton*>())
      if (b->text() == "Set defaults for dial-up connection")
        b->click();
    answered = true;
    f->accept();
  });
  poll->start();
  for (QAction* a : feedMenu->actions())
    if (a->text() == "Settings...")
      a->trigger();
  EXPECT_TRUE(answered);
  // The default of 0 is returned if nothing was written, so 60 and 200 show that the preset was
  // stored by OK.
  EXPECT_EQ(ReadGlobalInt("QuoteCom", "MaxAttempts", 0), 60);
  EXPECT_EQ(ReadGlobalInt("QuoteCom", "DelayBetweenAttempts", 0), 200);
  WriteGlobalInt("QuoteCom", "DelayBetweenAttempts", 100);

  ASSERT_TRUE(main.ScreenManager()->OpenLiveChart("ES", false, 1, false, "5", 40));
  TChartChildWindow* w = main.ActiveChartWindow();
  ASSERT_NE(w, nullptr);
  TChart* chart = w->Chart();
  ASSERT_NE(chart, nullptr);
  EXPECT_EQ(chart->GetName(), "ES-5 min");
  ASSERT_EQ(chart->BarCount(), 40);
  EXPECT_NEAR(chart->LastBar().Date, EncodeDateTime(2024, 3, 8, 15, 30), 1e-7);
  // The demo's hours: 16:15 close, the week's evening session from Sunday 17:00.
  const auto checkFuture = [&] {
    ASSERT_GT(chart->Bars()->Count(), chart->BarCount());
    for (int32_t i = chart->BarCount() + 1; i <= chart->Bars()->Count(); ++i) {
      const TDateTime t = chart->Bar(i).Date;
      const int dow = DayOfTheWeek(t);
      ASSERT_NE(dow, 7) << i;                                     // no Saturday
      ASSERT_FALSE(dow == 1 && TimeOf(t) < 17.0 / 24 - 1e-7) << i;   // Sunday only in the evening session
      ASSERT_FALSE(TimeOf(t) > EncodeTime(16, 15) - 1e-7 && TimeOf(t) < 17.0 / 24 - 1e-7) << i;
      ASSERT_GT(t, chart->Bar(i - 1).Date) << i;
    }
  };
  checkFuture();
  // Bar 40 is 15:30, so bar 48 is eight steps of 5 minutes on, at 16:10. The next step would be
  // 16:15, the close, so bar 49 moves to Sunday 17:00.
  EXPECT_NEAR(chart->Bar(48).Date, EncodeDateTime(2024, 3, 8, 16, 10), 1e-7);
  EXPECT_NEAR(chart->Bar(49).Date, EncodeDateTime(2024, 3, 10, 17, 0), 1e-7);

  for (int m = 1; m <= 12; ++m) {
    AdvanceQuoteComClock(kStart + m / kMinutesPerDay);
    // The condition is never true, so this waits its full 60 milliseconds and gives the feed time
    // to answer each one-minute step.
    WaitLocally(60, [] { return false; });
  }
  WaitLocally(400, [] { return false; });
  // The clock now stands at 15:42:30, so the bars of 15:35 and 15:40 have joined the first 40.
  ASSERT_EQ(chart->BarCount(), 42);
  EXPECT_NEAR(chart->LastBar().Date, EncodeDateTime(2024, 3, 8, 15, 40), 1e-7);
  checkFuture();
  main.ScreenManager()->TileVertical();
  Settle();
  main.grab().save(QDir::tempPath() + "/quotecom-walk.png");
}
#endif
