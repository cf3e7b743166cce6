/*
 * Feeds hand-made price records to a symbol manager and checks the bars it builds from them. The
 * fixture's Add hooks the manager's callbacks and registers a series; Trade then sends trade
 * records, and the callbacks file copies of the bars under the series id. Add has to come first,
 * since it sets up both the recording and the builder.
 */
#include <gtest/gtest.h>

#include "feeds/esignal/symbolmanager.h"

namespace {
constexpr double kSec = 1.0 / 86400.0;
const TDateTime kDay = EncodeDate(2024, 3, 4);   // a Monday
const TDateTime kOpen = EncodeTime(13, 30), kClose = EncodeTime(20, 15);

struct TBuilt {
  std::vector<TBuilderBar> closed;
  std::vector<TBuilderBar> ticks;
};

class BarBuilder : public ::testing::Test {
protected:
  TBuildBar* Add(int32_t interval, int32_t id = 1, TDateTime now = kDay + kOpen)
  {
    sm.NextTick = [this](TBuildBar& b) { built[b.SeriesId].ticks.push_back(b.Bar); };
    sm.NextBarClose = [this](TBuildBar& b) { built[b.SeriesId].closed.push_back(b.Bar); };
    return sm.AddBuilder("ES", interval, id, 1, 300, false, kDay + kOpen, kClose, kOpen, now);
  }
  void Trade(TDateTime t, float price, float size = 1, const char* symbol = "ES")
  {
    TPriceRecord r;
    r.Kind = 3;
    r.SetSymbol(symbol);
    r.Time = t;
    r.Last = price;
    r.Volume = size;
    sm.ApplyTrade(r);
  }
  TSymbolManager sm;
  std::map<int32_t, TBuilt> built;
};
}  // namespace

TEST_F(BarBuilder, EveryTradeOfABarsFirstSecondCounts)
{
  Add(5);
  const TDateTime t = kDay + EncodeTime(13, 35);
  Trade(t, 10, 1);
  // These two trades fall in the same second as the first and alone supply the high of 12 and the
  // low of 9. The volumes 1, 2, 4 and 8 add up to 15 only if no trade is dropped.
  Trade(t + 0.2 * kSec, 12, 2);
  Trade(t + 0.6 * kSec, 9, 4);
  Trade(t + 3 * kSec, 11, 8);
  TBuildBar* b = sm.FindBuilder("ES", 1);
  EXPECT_DOUBLE_EQ(b->Bar.Volume, 15);
  EXPECT_DOUBLE_EQ(b->Bar.Open, 10);
  EXPECT_DOUBLE_EQ(b->Bar.High, 12);
  EXPECT_DOUBLE_EQ(b->Bar.Low, 9);
  EXPECT_DOUBLE_EQ(b->Bar.Close, 11);
  EXPECT_FALSE(b->Busy);
}

TEST_F(BarBuilder, TradeAtTheCloseTimeClosesAndStartsTheNextBar)
{
  Add(5);
  Trade(kDay + EncodeTime(13, 36), 10, 1);
  Trade(kDay + EncodeTime(13, 38), 11, 1);
  Trade(kDay + EncodeTime(13, 40), 13, 5);   // the bar's close time
  // Trading starts at 13:36, in the second five-minute slot, so the empty bar ending 13:35 must
  // not be reported as closed.
  ASSERT_EQ(built[1].closed.size(), 1u);
  const TBuilderBar& c = built[1].closed[0];
  EXPECT_DOUBLE_EQ(c.Close, 11);
  EXPECT_DOUBLE_EQ(c.Volume, 2);
  // Stamped with its end, in exchange time (5 hours behind).
  EXPECT_NEAR(c.Time, kDay + EncodeTime(8, 40), 1e-9);
  TBuildBar* b = sm.FindBuilder("ES", 1);
  EXPECT_DOUBLE_EQ(b->Bar.Open, 13);
  EXPECT_DOUBLE_EQ(b->Bar.Volume, 5);
  EXPECT_NEAR(b->CloseTime(), kDay + EncodeTime(13, 45), 1e-9);
  EXPECT_NEAR(b->BarTime(), kDay + EncodeTime(8, 45), 1e-9);
}

TEST_F(BarBuilder, OutOfSessionTradesChangeNothing)
{
  Add(5);
  // Noon is before the 13:30 open and 21:00 is after the 20:15 close.
  Trade(kDay + EncodeTime(12, 0), 10);
  Trade(kDay + EncodeTime(21, 0), 10);
  EXPECT_EQ(sm.FindBuilder("ES", 1)->Bar.Volume, 0);
  EXPECT_TRUE(built[1].ticks.empty());
}

TEST_F(BarBuilder, TimerClosesAQuietBarAfterIntervalAndTenSeconds)
{
  Add(1);
  Trade(kDay + EncodeTime(13, 30, 10), 10);
  // A one-minute bar gets 60 timer calls plus 10 of grace, so it survives 70 calls and closes on
  // the 71st.
  for (int i = 0; i < 70; ++i)
    sm.OnTimer();
  EXPECT_TRUE(built[1].closed.empty());
  sm.OnTimer();
  ASSERT_EQ(built[1].closed.size(), 1u);
  EXPECT_EQ(sm.FindBuilder("ES", 1)->Bar.Volume, 0);
}

TEST_F(BarBuilder, TwoSeriesOfASymbolShareItsTradesUntilBothGo)
{
  Add(5, 1);
  Add(15, 2);
  Trade(kDay + EncodeTime(13, 31), 10, 2);
  Trade(kDay + EncodeTime(13, 35), 11, 3);   // closes the 5-minute bar only
  EXPECT_EQ(built[1].closed.size(), 1u);
  EXPECT_TRUE(built[2].closed.empty());
  // 13:35 lies inside the 13:30 to 13:45 bar, so both trades count: 2 + 3 = 5.
  EXPECT_DOUBLE_EQ(sm.FindBuilder("ES", 2)->Bar.Volume, 5);
  EXPECT_FALSE(sm.RemoveBuilder("ES", 1));   // the other keeps the subscription
  EXPECT_TRUE(sm.HasSymbol("ES"));
  EXPECT_NE(sm.FindBuilder("ES", 2), nullptr);
  EXPECT_TRUE(sm.RemoveBuilder("ES", 2));
  EXPECT_FALSE(sm.HasSymbol("ES"));
}

TEST_F(BarBuilder, HistoryRecordOlderThanTheBarReseedsOnce)
{
  // Starting at 13:50 puts the builder in the bar that closes at 13:55. The 13:41 record belongs
  // to the bar ending 13:45, so the builder has to step back and take over the record's prices and
  // volume.
  TBuildBar* b = Add(5, 1, kDay + EncodeTime(13, 50));
  TPriceRecord r;
  r.Kind = 8;
  r.SetSymbol("ES");
  r.RequestId = 1;
  r.Time = kDay + EncodeTime(13, 41);   // before the bar that "now" started
  r.Open = 5;
  r.High = 7;
  r.Low = 4;
  r.Close = 6;
  r.Volume = 9;
  sm.ApplyTrade(r);
  EXPECT_TRUE(b->Reseeded);
  EXPECT_NEAR(b->CloseTime(), kDay + EncodeTime(13, 45), 1e-9);
  EXPECT_DOUBLE_EQ(b->Bar.Open, 5);
  EXPECT_DOUBLE_EQ(b->Bar.Close, 6);
  EXPECT_DOUBLE_EQ(b->Bar.Volume, 9);
}
