// The demo installation with Interactive Brokers as its feed, on the simulated
// workstation: the question at the start, a "5 mins" chart that gets its day
// and takes ticks, and the chart reopened from a workspace with its display state.

#include <QDir>
#include <gtest/gtest.h>

#include <cmath>

#include "chart/view/qvstate.h"
#include "core/data/chart.h"
#include "core/settings/qvinifile.h"
#include "core/time/dateutils.h"
#include "feeds/esignal/dbc.h"
#include "feeds/ib/chartliveib.h"
#include "feeds/ib/ibconnection.h"
#include "platform/feedsimdata.h"
#include "tests/feeds/ib/twssim.h"
#include "tests/shell/demofixture.h"

#if defined(TESS_FEEDSIM) && defined(TESS_PRICEGEN)
namespace {

// Runs one IB chart through its life against a simulated workstation: connecting, loading a day of
// history, taking ticks, being saved and coming back from a workspace. Time is a manual clock that
// starts at kStart and moves only when the test advances it. Expected prices are not written down;
// they are worked out from the generated trades for the same span. The steps depend on each other,
// since the reopened chart is checked against the clock that the tick steps left at 10:05:20.
const TDateTime kStart = EncodeDateTime(2024, 3, 6, 10, 0, 10);

double LastPrice(TDateTime from, TDateTime to)
{
  // Days since the epoch become whole seconds, with no time zone applied. Rounding is needed
  // because a time of day is an inexact fraction in a double: 10:00:30 on 6 March 2024 is 19788
  // days and 36030 seconds, so 1709719230.
  const auto wall = [](TDateTime t) { return double(std::llround((t - kUnixEpochDate) * kSecondsPerDay)); };
  std::vector<TSimTrade> trades;
  TGeneratedFeed(1).Trades("IBM", wall(from), wall(to), trades);
  return trades.empty() ? 0 : trades.back().price;
}

// Gives null for a null window and for a chart that is no TChartLiveIB, so it also serves to pick
// the IB chart out of a list of windows.
TBarListLiveIB* ListOf(TChartChildWindow* w)
{
  auto* chart = w ? dynamic_cast<TChartLiveIB*>(w->Chart()) : nullptr;
  return chart ? chart->LiveBars() : nullptr;
}

class IBWalk : public ::testing::Test, public TDemoFixture {
protected:
  void SetUp() override
  {
    QString why;
    if (!MakeDemo(why))
      GTEST_SKIP() << why.toStdString();
    if (!sim.Start())
      GTEST_SKIP() << "the simulated workstation does not start";
    // The simulator must have started by now, because its port goes into the settings that the
    // main window will connect with.
    WriteIniString(QvIniName(), "Livedata", "FeedKind", "3");
    WriteIniString(QvIniName(), "IB", "Port", QString::number(sim.port));
    SetManualClock(kStart);
  }
  void TearDown() override
  {
    // The manual clock is not part of the fixture and would otherwise stay set for later tests in
    // the same process.
    SetManualClock(0);
  }
  TTwsSimulator sim;
};

}  // namespace

TEST_F(IBWalk, FiveMinuteChartGetsItsDayMergesTicksAndReopensWithItsState)
{
  // Set before Start, because the question comes up while the program starts.
  yesTo = kConnectIBQuestion;
  TTessalineMainForm& main = Start();
  ASSERT_TRUE(messages.contains(kConnectIBQuestion));
  ASSERT_NE(IBConnection(), nullptr);
  EXPECT_TRUE(IBConnection()->Connected());

  ASSERT_TRUE(main.ScreenManager()->OpenLiveChart("IBM", false, 3, false, "5 mins", 0));
  TChartChildWindow* w = main.ActiveChartWindow();
  ASSERT_NE(w, nullptr);
  TBarListLiveIB* list = ListOf(w);
  ASSERT_NE(list, nullptr);
  ASSERT_TRUE(WaitLocally(8000, [list] { return list->HistoryWasShown(); }));
  TChart* chart = w->Chart();
  // Both ends count: Tuesday 10:00 to Wednesday 10:00 is 24 * 12 = 288 intervals, so 289 bars.
  ASSERT_EQ(chart->BarCount(), 289);
  EXPECT_NEAR(chart->LastBar().Date, EncodeDateTime(2024, 3, 6, 10, 0), 1e-9);
  EXPECT_TRUE(w->Ready());

  const TDateTime at30 = EncodeDateTime(2024, 3, 6, 10, 0, 30);
  AdvanceIBFeedClock(at30);
  // Narrowed to float because the wait compares with ==, which a double's extra digits could
  // defeat.
  const float merged = float(LastPrice(kStart, at30));
  ASSERT_TRUE(WaitLocally(5000, [&] { return chart->LastBar().Close == merged; }));
  // 10:00:30 still lies in the bar that began at 10:00, so the trades change its close and add no
  // bar.
  EXPECT_EQ(chart->BarCount(), 289);
  const TDateTime at520 = EncodeDateTime(2024, 3, 6, 10, 5, 20);
  AdvanceIBFeedClock(at520);
  const float latest = float(LastPrice(at30, at520));
  ASSERT_TRUE(WaitLocally(5000, [&] { return chart->BarCount() == 290 && chart->LastBar().Close == latest; }));
  EXPECT_NEAR(chart->LastBar().Date, EncodeDateTime(2024, 3, 6, 10, 5), 1e-9);
  main.ScreenManager()->TileVertical();
  Settle();
  main.grab().save(QDir::tempPath() + "/ib-walk.png");

  // The user's display state goes into a workspace and comes back with the
  // chart's history, which arrives after the workspace is loaded.
  w->ChartBox()->State().SetBarType(qsCandles);
  w->ChartBox()->State().SetDayAxis(qsCalendarDays);
  ASSERT_FALSE(w->ChartBox()->State().Has(qsColorByPeriod));
  const QString file = root.FilePath("Groups/Demo/Live.qvw");
  ASSERT_TRUE(main.ScreenManager()->WriteWorkspaceFile(file));
  for (TChartChildWindow* c : main.ScreenManager()->ChartWindows())
    c->SetModified(false);
  ASSERT_TRUE(main.ScreenManager()->CloseWorkspace());
  Settle();
  ASSERT_TRUE(main.ScreenManager()->ChartWindows().empty());
  ASSERT_TRUE(main.ScreenManager()->OpenWorkspaceFile(file, true));
  TChartChildWindow* back = nullptr;
  for (TChartChildWindow* c : main.ScreenManager()->ChartWindows())
    if (ListOf(c))
      back = c;
  ASSERT_NE(back, nullptr);
  EXPECT_TRUE(back->Restored());
  TBarListLiveIB* again = ListOf(back);
  ASSERT_TRUE(WaitLocally(8000, [again] { return again->HistoryWasShown(); }));
  EXPECT_EQ(back->Chart()->BarCount(), 289) << "one day, Tuesday 10:05 to Wednesday 10:05";
  EXPECT_NEAR(back->Chart()->LastBar().Date, EncodeDateTime(2024, 3, 6, 10, 5), 1e-9);
  EXPECT_TRUE(back->ChartBox()->State().IsCandles());
  EXPECT_TRUE(back->ChartBox()->State().CalendarDays());
  EXPECT_FALSE(back->IsModified()) << "the history's arrival is no change of the user's";
  main.ScreenManager()->TileVertical();
  Settle();
  main.grab().save(QDir::tempPath() + "/ib-walk-reopened.png");
}
#endif
