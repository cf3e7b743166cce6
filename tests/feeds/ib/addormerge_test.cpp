// What the Interactive Brokers bar list hands its window: history bars stay in
// the list, the closing event asks the window to finish, ticks inside the last
// bar's span merge and later ones open the bar of their slot, for every unit.

#include <gtest/gtest.h>

#include "core/settings/qvinifile.h"
#include "core/time/dateutils.h"
#include "feeds/ib/chartliveib.h"
#include "feeds/ib/ibconnection.h"
#include "support/testsupport.h"
#include "tests/feeds/ib/twssim.h"

namespace {

// One call of TakeLiveBar with its arguments as they were passed.
struct TTaken {
  QString key;
  TBar bar;
  bool inProgress;
  bool newBarMode;
};

// Stands in for the chart window: it records the bars and counts the completion posts but acts on
// neither. The tests therefore call HistoryShown themselves, and the list's own bars stay as the
// history left them.
class TRecordingWindow : public TLiveChartWindow {
public:
  bool TakeLiveBar(const QString& key, const TBar& bar, bool inProgress, bool newBarMode) override
  {
    taken.push_back({key, bar, inProgress, newBarMode});
    return true;
  }
  void PostHistoryComplete() override { ++posted; }
  std::vector<TTaken> taken;
  int posted = 0;
};

class IBBarList : public ::testing::Test {
protected:
  void SetUp() override
  {
    // The list needs a connection; its requests go to a symbol the
    // workstation does not know, and this test feeds the handlers itself.
    if (!sim_.Start({"--unknown", "ZZZ"}))
      GTEST_SKIP() << "the simulated workstation does not start";
    // The simulator's port is known only once it runs, and the settings must hold it before the
    // connection is made.
    root_.WriteFile("QV.INI", "[IB]\r\nPort=" + QByteArray::number(sim_.port) + "\r\n");
    LoadIBRequestBase();
    ASSERT_TRUE(ConnectIBConnection());
  }
  // Runs before the members are destroyed, so the connection is closed while the simulator is
  // still there. It also runs after a skipped SetUp.
  void TearDown() override { FreeIBConnection(); }

  // Builds a list for the unknown symbol and gives it the letter of its interval. The window is
  // kept as a pointer, so it must be declared before the list and outlive it.
  std::unique_ptr<TBarListLiveIB> List(const QString& interval, TRecordingWindow& window)
  {
    // Starts at -1 so that the expected 0 can only come from the constructor.
    int status = -1;
    auto list = std::make_unique<TBarListLiveIB>("ZZZ", status, [this] { ++firstDisplays_; }, &window, interval);
    EXPECT_EQ(status, 0) << interval.toStdString();
    list->SetIntervalAndFormat(char(IBIntervalLetter(interval).unicode()), 3);
    return list;
  }

  TTwsSimulator sim_;
  TTempRoot root_;
  int firstDisplays_ = 0;
};

}  // namespace

// Each unit gets two history bars and then one tick, either inside the last bar's span or past it.
// After a 10:00 bar of 5 minutes, 10:00:30 merges and 10:05:20 opens the 10:05 bar. After the week
// of Monday 4 March, the 8th merges and the 11th opens a new week. After the March bar, 2 April
// opens one dated 1 April.
TEST_F(IBBarList, TicksMergeInsideTheLastBarsSpanAndOpenTheirSlotAfterIt)
{
  struct Case {
    const char* interval;
    TDateTime first, last;   // two history bars
    TDateTime tick;
    bool merges;
    TDateTime slot;          // the new bar's date
  };
  const TDateTime day = EncodeDate(2024, 3, 6);
  const Case cases[] = {
      {"5 mins", day + EncodeTime(9, 55), day + EncodeTime(10, 0), day + EncodeTime(10, 0, 30), true, 0},
      {"5 mins", day + EncodeTime(9, 55), day + EncodeTime(10, 0), day + EncodeTime(10, 5, 20), false,
       day + EncodeTime(10, 5)},
      {"2 hours", day + EncodeTime(8, 0), day + EncodeTime(10, 0), day + EncodeTime(11, 59), true, 0},
      {"2 hours", day + EncodeTime(8, 0), day + EncodeTime(10, 0), day + EncodeTime(12, 1), false,
       day + EncodeTime(12, 0)},
      {"30 secs", day + EncodeTime(9, 59, 30), day + EncodeTime(10, 0), day + EncodeTime(10, 0, 20), true, 0},
      {"30 secs", day + EncodeTime(9, 59, 30), day + EncodeTime(10, 0), day + EncodeTime(10, 0, 45), false,
       day + EncodeTime(10, 0, 30)},
      {"1 day", day - 1, day, day + EncodeTime(15, 0), true, 0},
      {"1 day", day - 1, day, day + 1 + EncodeTime(9, 31), false, day + 1},
      {"1 week", EncodeDate(2024, 2, 26), EncodeDate(2024, 3, 4), EncodeDate(2024, 3, 8) + 0.5, true, 0},
      {"1 week", EncodeDate(2024, 2, 26), EncodeDate(2024, 3, 4), EncodeDate(2024, 3, 11) + 0.4, false,
       EncodeDate(2024, 3, 11)},
      {"1 month", EncodeDate(2024, 2, 1), EncodeDate(2024, 3, 1), EncodeDate(2024, 3, 29) + 0.5, true, 0},
      {"1 month", EncodeDate(2024, 2, 1), EncodeDate(2024, 3, 1), EncodeDate(2024, 4, 2) + 0.5, false,
       EncodeDate(2024, 4, 1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.interval) + (c.merges ? " merge" : " new bar"));
    TRecordingWindow window;
    auto list = List(c.interval, window);
    list->OnBar(10, 11, 9, 10.5, 100, c.first);
    list->OnBar(10.5, 12, 10, 11.5, 120, c.last);
    list->OnDone();
    EXPECT_EQ(window.posted, 1) << "the closing event asks the window to finish";
    EXPECT_EQ(list->RealCount(), 2);
    // RealCount leaves out the empty future bars that Count includes.
    EXPECT_GT(list->Count(), 2) << "future bars after the history";
    // Ticks are held until this call, so it has to come before OnTick for the tick to reach the
    // window at once.
    list->HistoryShown();
    list->OnTick(11.75, c.tick);
    ASSERT_EQ(window.taken.size(), 1u);
    const TTaken& t = window.taken[0];
    // The request id, written as text, is the key by which a bar is addressed to its chart.
    EXPECT_EQ(t.key, QString::number(list->RequestId()));
    EXPECT_TRUE(t.inProgress);
    EXPECT_EQ(t.newBarMode, !c.merges);
    EXPECT_FLOAT_EQ(t.bar.Close, 11.75f);
    // A merging tick carries its own time, whereas a new bar carries the start of its slot:
    // 10:05:20 becomes 10:05.
    EXPECT_NEAR(t.bar.Date, c.merges ? c.tick : c.slot, 1e-9);
    EXPECT_EQ(list->RealCount(), 2) << "ticks reach the chart through its window";
  }
}

// Sends ticks before the first bar, between two bars and after the closing event. All three must
// wait for HistoryShown and then arrive in the order in which they came.
TEST_F(IBBarList, TicksBeforeTheWindowShowedTheHistoryWaitAndKeepTheirOrder)
{
  TRecordingWindow window;
  auto list = List("5 mins", window);
  const TDateTime day = EncodeDate(2024, 3, 6);
  list->OnTick(50, day + EncodeTime(9, 59));   // before any bar
  list->OnBar(10, 11, 9, 10.5, 100, day + EncodeTime(9, 55));
  list->OnTick(51, day + EncodeTime(10, 0, 5));
  list->OnBar(10.5, 12, 10, 11.5, 120, day + EncodeTime(10, 0));
  list->OnDone();
  list->OnTick(52, day + EncodeTime(10, 5, 1));
  EXPECT_EQ(list->RealCount(), 2) << "no tick lands between history bars";
  EXPECT_TRUE(window.taken.empty());
  // The third tick came after OnDone and is held as well: the end of the history does not release
  // ticks, only its display does.
  EXPECT_EQ(list->HeldTicks(), 3u);
  // The first display callback ran once, although two bars came in.
  EXPECT_EQ(firstDisplays_, 1);
  list->HistoryShown();
  EXPECT_EQ(list->HeldTicks(), 0u);
  ASSERT_EQ(window.taken.size(), 3u);
  const float prices[] = {50, 51, 52};
  // The 9:59 tick is older than the last bar, which starts at 10:00, and still merges into it.
  // Only 10:05:01 lies past that bar's end and opens a new one.
  const bool newBars[] = {false, false, true};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_FLOAT_EQ(window.taken[i].bar.Close, prices[i]) << i;
    EXPECT_EQ(window.taken[i].newBarMode, newBars[i]) << i;
  }
  EXPECT_NEAR(window.taken[2].bar.Date, day + EncodeTime(10, 5), 1e-9);
  // After the history, ticks go on at once.
  list->OnTick(53, day + EncodeTime(10, 6));
  EXPECT_EQ(window.taken.size(), 4u);
}
