// Interactive Brokers live charts on the simulated workstation: one day of
// history, the closing event that finishes the window, ticks that merge into
// the last bar or open the next one, ticks during the history, unknown
// symbols and units, a link that drops, and the request ids of a run.

#include <gtest/gtest.h>

#include <QMdiArea>
#include <algorithm>
#include <cmath>

#include "core/data/chart.h"
#include "core/log/messagebox.h"
#include "core/settings/qvinifile.h"
#include "core/time/dateutils.h"
#include "feeds/esignal/dbc.h"
#include "feeds/feedconnect.h"
#include "feeds/ib/chartliveib.h"
#include "feeds/ib/ibconnection.h"
#include "platform/feedsimdata.h"
#include "support/testsupport.h"
#include "tests/feeds/ib/twssim.h"
#include "window/chartchildwindow.h"

namespace {

// A Wednesday, ten seconds into the 10:00 bar.
const TDateTime kStart = EncodeDateTime(2024, 3, 6, 10, 0, 10);

// The last trade price of the simulator's prices (seed 1) up to a time.
double LastPriceUpTo(const char* symbol, TDateTime from, TDateTime to)
{
  // Whole seconds, as the clock goes to the workstation.
  const auto wall = [](TDateTime t) { return double(std::llround((t - kUnixEpochDate) * kSecondsPerDay)); };
  std::vector<TSimTrade> trades;
  TGeneratedFeed(1).Trades(symbol, wall(from), wall(to), trades);
  return trades.empty() ? 0 : trades.back().price;
}

class LiveIB : public ::testing::Test {
protected:
  void SetUp() override
  {
    if (!sim_.Start(Arguments()))
      GTEST_SKIP() << "the simulated workstation does not start";
    root_.WriteFile("QV.INI", "[IB]\r\nPort=" + QByteArray::number(sim_.port) +
                                  "\r\nBase Request ID=40\r\n[Livedata]\r\nFeedKind=3\r\n");
    LoadQvGlobals();
    LoadIBRequestBase();
    previous_ = SetMessageBoxResponder([this](const TMessageRequest& r) {
      asked_.push_back(r.text);
      return mrYes;
    });
    SetManualClock(kStart);
  }
  void TearDown() override
  {
    area_.reset();
    FreeIBConnection();
    SetManualClock(0);
    if (previous_)
      SetMessageBoxResponder(previous_);
  }
  virtual QStringList Arguments() const { return {"--unknown", "ZZZ"}; }

  TChartChildWindow* OpenLive(const QString& symbol, const QString& interval = "5 mins")
  {
    if (!area_) {
      area_ = std::make_unique<QMdiArea>();
      area_->resize(1000, 640);
      area_->show();
    }
    auto* w = new TChartChildWindow;
    area_->addSubWindow(w);
    w->resize(960, 600);
    w->show();
    TOpenChartRequest r;
    r.Live = true;
    r.Symbol = symbol;
    r.Interval = interval;
    r.FeedKind = 3;
    r.ChartType = QChar('I');
    opened_ = w->OpenChart(r);
    return w;
  }
  static TBarListLiveIB* ListOf(TChartChildWindow* w)
  {
    auto* chart = dynamic_cast<TChartLiveIB*>(w->Chart());
    return chart ? chart->LiveBars() : nullptr;
  }

  TTwsSimulator sim_;
  TTempRoot root_;
  std::unique_ptr<QMdiArea> area_;
  std::vector<QString> asked_;
  TMessageBoxResponder previous_;
  bool opened_ = false;
};

}  // namespace

TEST_F(LiveIB, FiveMinuteChartGetsItsDayThenMergesAndOpensBarsFromTicks)
{
  ASSERT_TRUE(ConnectInteractiveBrokers());
  ASSERT_EQ(asked_.size(), 1u);
  EXPECT_EQ(asked_[0], "Connect to Interactive Brokers?\n(Trader Workstation must be running)");
  EXPECT_TRUE(ConnectInteractiveBrokers()) << "connected: asks nothing";
  EXPECT_EQ(asked_.size(), 1u);

  TChartChildWindow* w = OpenLive("IBM");
  ASSERT_TRUE(opened_);
  TChart* chart = w->Chart();
  ASSERT_NE(chart, nullptr);
  EXPECT_EQ(chart->FeedKind(), 3);
  EXPECT_EQ(chart->GetVendor(), "IB");
  EXPECT_EQ(chart->GetName(), "IBM-5 mins");
  EXPECT_EQ(chart->Interval(), 'I');
  EXPECT_FALSE(w->Ready()) << "the history has not arrived yet";
  TBarListLiveIB* list = ListOf(w);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->RequestId(), 46) << "base 40 + 5, then + 1";
  EXPECT_TRUE(chart->MatchesText("46"));
  EXPECT_FALSE(chart->MatchesText("47"));
  EXPECT_FALSE(chart->MatchesText("IBM"));

  // The closing event of the answer posts the message that finishes the window.
  ASSERT_TRUE(WaitLocally(8000, [w] { return w->Ready(); }));
  EXPECT_TRUE(list->HistoryDone());
  // One day of 5-minute bars: Tuesday 10:00 to the bar in progress, Wednesday 10:00.
  ASSERT_EQ(chart->BarCount(), 289);
  EXPECT_NEAR(chart->Bar(1).Date, EncodeDateTime(2024, 3, 5, 10, 0), 1e-9);
  EXPECT_NEAR(chart->LastBar().Date, EncodeDateTime(2024, 3, 6, 10, 0), 1e-9);
  for (int i = 2; i <= chart->BarCount(); ++i)
    ASSERT_NEAR(chart->Bar(i).Date - chart->Bar(i - 1).Date, 5.0 / kMinutesPerDay, 1e-9) << i;
  EXPECT_GT(chart->TotalBarCount(), chart->BarCount()) << "future bars follow the history";
  EXPECT_FLOAT_EQ(chart->LastBar().Close, float(LastPriceUpTo("IBM", kStart - 1, kStart)));
  EXPECT_EQ(w->windowTitle(), "IBM-5 mins");

  // 30 seconds into the bar: the ticks merge into it.
  const TDateTime at30 = EncodeDateTime(2024, 3, 6, 10, 0, 30);
  const double merged = LastPriceUpTo("IBM", kStart, at30);
  AdvanceIBFeedClock(at30);
  ASSERT_TRUE(WaitLocally(5000, [&] { return chart->LastBar().Close == float(merged); }));
  EXPECT_EQ(chart->BarCount(), 289);
  EXPECT_NEAR(chart->LastBar().Date, EncodeDateTime(2024, 3, 6, 10, 0), 1e-9);
  EXPECT_GE(chart->LastBar().High, float(merged));

  // 5 min 20 s in: a new bar at its slot start, 10:05.
  const TDateTime at520 = EncodeDateTime(2024, 3, 6, 10, 5, 20);
  const double latest = LastPriceUpTo("IBM", at30, at520);
  AdvanceIBFeedClock(at520);
  WaitLocally(5000, [&] { return chart->BarCount() == 290 && chart->LastBar().Close == float(latest); });
  ASSERT_EQ(chart->BarCount(), 290) << chart->LastBar().Close << " " << latest;
  ASSERT_FLOAT_EQ(chart->LastBar().Close, float(latest));
  EXPECT_NEAR(chart->LastBar().Date, EncodeDateTime(2024, 3, 6, 10, 5), 1e-9);
  EXPECT_NEAR(chart->Bar(289).Date, EncodeDateTime(2024, 3, 6, 10, 0), 1e-9);
  w->grab().save(QDir::tempPath() + "/ib-livechart.png");

  // Closing the chart cancels its request.
  TInteractiveBrokerConnection* c = IBConnection();
  ASSERT_NE(c, nullptr);
  EXPECT_TRUE(c->HasRequest(46));
  w->SetModified(false);
  area_.reset();
  EXPECT_FALSE(c->HasRequest(46));
}

TEST_F(LiveIB, UnknownSymbolsAndUnitsOpenNoChart)
{
  ASSERT_TRUE(ConnectIBConnection());
  TLogCapture log;
  TChartChildWindow* w = OpenLive("IBM", "2 fortnights");
  EXPECT_FALSE(opened_);
  EXPECT_TRUE(log.Contains("unknown bar size \"2 fortnights\""));
  EXPECT_EQ(w->Chart(), nullptr);

  // The workstation answers an unknown symbol with an error, logged as a warning.
  log.Clear();
  TChartChildWindow* z = OpenLive("ZZZ");
  ASSERT_TRUE(opened_);
  ASSERT_TRUE(WaitLocally(5000, [&] { return log.Contains("No security definition"); }));
  EXPECT_TRUE(log.ContainsLevel(llWarning));
  EXPECT_EQ(z->BarCount(), 0);
  EXPECT_FALSE(z->Ready());
}

namespace {
class LiveIBSlowHistory : public LiveIB {
  QStringList Arguments() const override { return {"--close-delay", "1.5"}; }
};
}  // namespace

// Ticks that come while the history is still open wait for it and then merge
// into the last bar in their order; none lands between history bars.
TEST_F(LiveIBSlowHistory, TicksDuringTheHistoryWaitThenApplyInOrder)
{
  ASSERT_TRUE(ConnectIBConnection());
  TChartChildWindow* w = OpenLive("MSFT");
  ASSERT_TRUE(opened_);
  TBarListLiveIB* list = ListOf(w);
  ASSERT_NE(list, nullptr);
  ASSERT_TRUE(WaitLocally(5000, [&] { return list->RealCount() == 289; }));
  EXPECT_FALSE(list->HistoryDone());
  const TDateTime at40 = EncodeDateTime(2024, 3, 6, 10, 0, 40);
  AdvanceIBFeedClock(at40);
  ASSERT_TRUE(WaitLocally(3000, [&] { return list->HeldTicks() > 0; }));
  EXPECT_EQ(list->RealCount(), 289) << "held, not appended";
  EXPECT_FALSE(w->Ready());
  ASSERT_TRUE(WaitLocally(5000, [w] { return w->Ready(); }));
  EXPECT_EQ(list->HeldTicks(), 0u);
  TChart* chart = w->Chart();
  ASSERT_EQ(chart->BarCount(), 289);
  EXPECT_NEAR(chart->LastBar().Date, EncodeDateTime(2024, 3, 6, 10, 0), 1e-9);
  EXPECT_FLOAT_EQ(chart->LastBar().Close, float(LastPriceUpTo("MSFT", kStart, at40)));
  for (int i = 2; i <= chart->BarCount(); ++i)
    ASSERT_GT(chart->Bar(i).Date, chart->Bar(i - 1).Date) << i;
}

namespace {
class LiveIBDroppingLink : public LiveIB {
  QStringList Arguments() const override { return {"--drop-after", "20"}; }
};
}  // namespace

TEST_F(LiveIBDroppingLink, ADroppedLinkIsLoggedAndTheChartKeepsItsBars)
{
  ASSERT_TRUE(ConnectIBConnection());
  TLogCapture log;
  TChartChildWindow* w = OpenLive("IBM");
  ASSERT_TRUE(opened_);
  ASSERT_TRUE(WaitLocally(5000, [&] { return log.Contains("Connection Closed"); }));
  EXPECT_TRUE(log.ContainsLevel(llWarning));
  ASSERT_NE(IBConnection(), nullptr);
  EXPECT_FALSE(IBConnection()->Connected());
  EXPECT_FALSE(w->Ready());
  EXPECT_EQ(ListOf(w)->RealCount(), 19) << "the bars before the drop (the welcome was the first event)";
}

TEST(IBRequestIds, BaseAdvancesByFiveAndWrapsToZero)
{
  struct Case { const char* stored; int32_t written; int32_t first; };
  const Case cases[] = {{nullptr, 5, 6},
                        {"40", 45, 46},
                        {"2147473642", 2147473647, 2147473648},   // the sum at the limit stays
                        {"2147473643", 0, 1},                     // above it: base 0, first chart 1
                        {"2147483000", 0, 1},
                        {"nonsense", 5, 6}};
  for (const Case& c : cases) {
    TTempRoot root;
    root.WriteFile("QV.INI", c.stored ? "[IB]\r\nBase Request ID=" + QByteArray(c.stored) + "\r\n" : QByteArray());
    LoadIBRequestBase();
    const char* what = c.stored ? c.stored : "none";
    EXPECT_EQ(ReadGlobalInt("IB", "Base Request ID", -1), c.written) << what;
    EXPECT_EQ(NextIBRequestId(), c.first) << what;
    EXPECT_EQ(NextIBRequestId(), c.first + 1) << what;
  }
  // The client id is read at the start.
  TTempRoot root;
  root.WriteFile("QV.INI", "[IB]\r\nClient ID=17\r\n");
  LoadIBRequestBase();
  EXPECT_EQ(IBClientId(), 17);
}

TEST(IBConnect, NoLeavesItUnconnectedAndNobodyListeningFails)
{
  TTempRoot root;
  root.WriteFile("QV.INI", "[IB]\r\nPort=1\r\n");
  int answer = mrNo;
  std::vector<QString> asked;
  const auto previous = SetMessageBoxResponder([&](const TMessageRequest& r) {
    asked.push_back(r.text);
    return answer;
  });
  TLogCapture log;
  EXPECT_FALSE(ConnectInteractiveBrokers());
  EXPECT_EQ(IBConnection(), nullptr);
  answer = mrYes;
  EXPECT_FALSE(ConnectInteractiveBrokers()) << "nothing listens on port 1";
  EXPECT_EQ(IBConnection(), nullptr);
  EXPECT_TRUE(log.Contains("Cannot connect to Trader Workstation on port 1"));
  SetMessageBoxResponder(previous);
  EXPECT_EQ(asked.size(), 2u);
}
