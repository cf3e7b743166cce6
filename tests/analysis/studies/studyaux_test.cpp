/*
 * Checks helpers that classify a single bar, search a run of bars for an extreme, or turn
 * averages, ADX and volatility into a trend answer. Charts are built from a few literal bars or a
 * seeded walk, and bars are addressed by number from 1. The extreme searches return the value and
 * report its bar through a reference argument, so one variable is reused and must be read right
 * after the call it belongs to.
 */
#include <gtest/gtest.h>

#include "analysis/studies/studyaux.h"
#include "core/data/pricearray.h"
#include "studyfixtures.h"
#include "support/testsupport.h"

namespace {

TEST(BarPatternTest, InsideAndOutsideBars)
{
  // bar 2 equals bar 1; bar 3 lies inside bar 2; bar 4 engulfs bar 3.
  TStudyChart chart({{10, 11, 9, 10}, {10, 11, 9, 10}, {10, 10.5f, 9.5f, 10}, {10, 12, 8, 10}});
  // Equal highs and lows satisfy both tests, which is why bar 2 is inside and outside at once. Bar
  // 1 has no predecessor and is neither.
  struct {
    int32_t n;
    bool inside, outside;
  } cases[] = {{1, false, false}, {2, true, true}, {3, true, false}, {4, false, true}};
  for (const auto& c : cases) {
    EXPECT_EQ(IsInsideBar(chart, c.n), c.inside) << "bar " << c.n;
    EXPECT_EQ(IsOutsideBar(chart, c.n), c.outside) << "bar " << c.n;
  }
}

TEST(BarPatternTest, NarrowAndWideRangeCompareWithTheBarsBefore)
{
  // Ranges: 4, 3, 2.5, 2.2, 1, 5, 0
  TStudyChart chart({{10, 12, 8, 10},
                     {10, 11.5f, 8.5f, 10},
                     {10, 11.25f, 8.75f, 10},
                     {10, 11.1f, 8.9f, 10},
                     {10, 10.5f, 9.5f, 10},
                     {10, 12.5f, 7.5f, 10},
                     {10, 10, 10, 10}});
  // N includes bar n itself, so N - 1 earlier bars are compared. For n = 6, N = 5 the range 5
  // meets bars 2 to 5 with 3, 2.5, 2.2 and 1, and is the widest.
  struct {
    int32_t n, N;
    bool narrow, wide;
  } cases[] = {
      {4, 4, false, false},  // needs n > N
      {5, 4, true, false},   // bars 2 .. 4 all wider
      {6, 4, false, true},
      {6, 5, false, true},   // the four before it
      {6, 6, false, false},  // N >= n
      {7, 3, false, false},  // zero range is neither
      {4, 1, true, true},    // no bars to compare
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsNarrowestRange(chart, c.n, c.N), c.narrow) << c.n << "/" << c.N;
    EXPECT_EQ(IsWidestRange(chart, c.n, c.N), c.wide) << c.n << "/" << c.N;
  }
}

TEST(BarPatternTest, ExtremesTakeTheEarliestBarOfATie)
{
  TStudyChart chart({{10, 12, 9, 10}, {10, 13, 8, 11}, {10, 13, 8, 12}, {10, 14, 9, 11}});
  int32_t bar = 0;
  EXPECT_EQ(MaxHigh(chart, 1, 3, bar), 13.0f);
  EXPECT_EQ(bar, 2);
  EXPECT_EQ(MinLow(chart, 1, 4, bar), 8.0f);
  EXPECT_EQ(bar, 2);
  EXPECT_EQ(MaxClose(chart, 1, 4, bar), 12.0f);  // bar 4 has the higher high
  EXPECT_EQ(bar, 3);
  // The arguments are start bar and count: bars 2 to 4 close at 11, 12 and 11, and the first 11
  // wins.
  EXPECT_EQ(MinClose(chart, 2, 3, bar), 11.0f);
  EXPECT_EQ(bar, 2);
  EXPECT_EQ(MaxRange(chart, 2, 1, bar), 5.0f);
  EXPECT_EQ(bar, 2);
  EXPECT_EQ(MaxHigh(chart, 3, 0, bar), 13.0f);  // count <= 1: the start bar
  EXPECT_EQ(bar, 3);

  // A start bar of 0 must throw. The texts are compared literally, and those for the high and low
  // searches say MaxPrice and MinPrice, not the function names.
  const struct {
    float (*search)(const TChart&, int32_t, int32_t, int32_t&);
    const char* message;
  } searches[] = {{MaxHigh, "Index > 1 called from MaxPrice"},
                  {MinLow, "Index > 1 called from MinPrice"},
                  {MaxClose, "Index > 1 called from MaxClose"},
                  {MinClose, "Index > 1 called from MinClose"}};
  for (const auto& s : searches) {
    try {
      s.search(chart, 0, 3, bar);
      // Without this line a search that returned normally would let the test pass.
      ADD_FAILURE() << "no exception for " << s.message;
    } catch (const TIndexLT1& e) {
      EXPECT_STREQ(e.what(), s.message);
    }
  }
}

TEST(BarPatternTest, NewHighsAndLowsNameTheBarThatStopsThem)
{
  TStudyChart chart({{10, 12, 9, 10}, {10, 11, 8, 10}, {10, 11.5f, 9.5f, 10}, {10, 12, 8.5f, 10}});
  int32_t bar = 0;
  EXPECT_FALSE(IsNewHigh(chart, 4, 4, bar));  // bar 1's equal high
  EXPECT_EQ(bar, 1);
  // A length of 3 counts bar 4 itself, so only bars 2 and 3 are compared and the equal high of bar
  // 1 no longer matters.
  EXPECT_TRUE(IsNewHigh(chart, 4, 3, bar));
  EXPECT_FALSE(IsNewLow(chart, 4, 3, bar));
  EXPECT_EQ(bar, 2);
  // Length 1 leaves no earlier bar to beat, so the answer is true although bar 2 has a lower low.
  EXPECT_TRUE(IsNewLow(chart, 3, 1));
}

TEST(BarPatternTest, ClosePositions)
{
  // The arguments are low, range and close: (13 - 10) / 4 = 0.75. With a zero range the distance 3
  // comes back undivided.
  EXPECT_FLOAT_EQ(ClosePosition(10, 4, 13), 0.75f);
  EXPECT_FLOAT_EQ(ClosePosition(10, 0, 13), 3.0f);
  // The limits are inclusive: the top 25 % starts at exactly 0.75, while the top 20 % would need
  // 0.8.
  EXPECT_TRUE(ClosesInTop(25, 10, 4, 13));
  EXPECT_FALSE(ClosesInTop(20, 10, 4, 13));
  EXPECT_TRUE(ClosesInBottom(25, 10, 4, 11));
  // A bar without range closes in neither part, even when the share is 100 %.
  for (float pct : {0.0f, 50.0f, 100.0f}) {
    EXPECT_FALSE(ClosesInTop(pct, 10, 0, 10));
    EXPECT_FALSE(ClosesInBottom(pct, 10, 0, 10));
  }
}

TEST(TrendCodeTest, ADXTrendIsFlatBeforeItsFirstValidBarAndFollowsTheDirectionalLines)
{
  std::vector<TOHLC> bars;
  for (int i = 0; i < 60; ++i) {
    const float c = 100 + 2.0f * i;
    bars.push_back({c - 1, c + 1, c - 1.5f, c});
  }
  TStudyChart chart(bars);
  const int32_t length = 5;
  EXPECT_EQ(ADXTrend(chart, 2 * length, length, 20), tcFlat);
  EXPECT_EQ(ADXTrend(chart, 60, length, 20), tcUp);
  EXPECT_EQ(ADXTrend(chart, 60, length, 101), tcFlat);  // ADX never above 101
  TTrendArray codes(60);
  ASSERT_TRUE(ADXTrendArray(chart, codes, 60, length, 20));
  EXPECT_EQ(codes.FirstValid(), 2 * length + 1);
}

TEST(TrendCodeTest, SeriesFromTheScanCacheEqualThoseOfOneBar)
{
  TStudyChart chart(WalkBars(400));
  for (int32_t n : {1, 20, 21, 150, 399}) {
    const uint8_t adx = ADXTrend(chart, n, 7, 20);
    const uint8_t filter = FilterTrend(chart, n, 21, 2, 0.2f);
    float a1 = 0, a2 = 0;
    const bool two = TwoCloseAverages(chart, n, 13, a1, a2, 10, 50);
    // The expected values are computed before this object exists. It lives until the end of the
    // loop pass, so the repeated calls run inside it and the next bar's baseline runs outside it.
    const TStudyScanScope scope;
    EXPECT_EQ(ADXTrend(chart, n, 7, 20), adx) << n;
    EXPECT_EQ(FilterTrend(chart, n, 21, 2, 0.2f), filter) << n;
    float b1 = 0, b2 = 0;
    EXPECT_EQ(TwoCloseAverages(chart, n, 13, b1, b2, 10, 50), two) << n;
    EXPECT_EQ(b1, a1) << n;
    EXPECT_EQ(b2, a2) << n;
  }
}

TEST(TrendCodeTest, TwoCloseAveragesAreSimpleAveragesAtTheBar)
{
  std::vector<TOHLC> bars;
  for (int i = 1; i <= 6; ++i)
    bars.push_back({float(i), float(i), float(i), float(i)});
  TStudyChart chart(bars);
  float a1 = 0, a2 = 0;
  ASSERT_TRUE(TwoCloseAverages(chart, 6, 13, a1, a2, 2, 4));
  EXPECT_FLOAT_EQ(a1, 5.5f);
  EXPECT_FLOAT_EQ(a2, 4.5f);
  // Average 2 longer than the bars: both outputs are the close.
  EXPECT_FALSE(TwoCloseAverages(chart, 3, 13, a1, a2, 2, 4));
  EXPECT_EQ(a1, 3.0f);
  EXPECT_EQ(a2, 3.0f);
}

TEST(TrendCodeTest, HVRBelowComparesTheShortVolatilityWithAShareOfTheLong)
{
  // Wild swings, then a quiet stretch of steady 1 % rises.
  std::vector<TOHLC> bars;
  float c = 100;
  for (int i = 0; i < 40; ++i) {
    c *= i % 2 == 0 ? 1.08f : 0.93f;
    bars.push_back({c, c, c, c});
  }
  for (int i = 0; i < 8; ++i) {
    // Equal percentage steps keep the short volatility tiny, while the 30-bar window at bar 48
    // still holds many of the wild swings.
    c *= 1.01f;
    bars.push_back({c, c, c, c});
  }
  TStudyChart chart(bars);
  EXPECT_TRUE(HVRBelow(chart, 48, 6, 50, 30));
  EXPECT_FALSE(HVRBelow(chart, 40, 6, 50, 30));   // still wild
  EXPECT_FALSE(HVRBelow(chart, 30, 6, 50, 30));   // long >= n
  // Only the closes of the windows are read: the same answer on a chart whose
  // earlier bars differ.
  std::vector<TOHLC> other = bars;
  for (int i = 0; i < 10; ++i)
    other[size_t(i)] = {1, 1, 1, 1};
  TStudyChart changed(other);
  EXPECT_TRUE(HVRBelow(changed, 48, 6, 50, 30));
}

}  // namespace
