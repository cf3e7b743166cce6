/*
 * Checks CalcATR on five bars with hand-computed true ranges: the averages, the first valid item,
 * and the failures that leave the array empty or untouched. Items count from 1, and the first
 * valid one is length + 1, so the first bar's own range enters no average.
 */
#include <gtest/gtest.h>

#include "analysis/calc/calcatr.h"
#include "core/data/pricearray.h"
#include "support/testchart.h"
#include "support/testsupport.h"

namespace {

// True ranges: 2 (first bar: high - low), 2, 4 (gap up: from the previous
// close 10), 1, 2.5 (gap down: from the previous close 12.5).
const std::vector<THLCBar> kBars = {
    {9, 10, 8, 9, 0, 0},     {9, 11, 9, 10, 0, 0},  {12, 14, 11, 13, 0, 0},
    {13, 13, 12, 12.5, 0, 0}, {11, 12, 10, 11, 0, 0},
};

TEST(CalcATRTest, AveragesTheTrueRangesOfTheLastLengthBars)
{
  const TMemChart chart(kBars);
  TPriceArray atr(5);
  ASSERT_TRUE(CalcATR(chart, atr, 5, 2));
  EXPECT_EQ(atr.FirstValid(), 3);
  EXPECT_FLOAT_EQ(atr.Item(3), 3.0f);    // (2 + 4) / 2
  EXPECT_FLOAT_EQ(atr.Item(4), 2.5f);    // (4 + 1) / 2
  EXPECT_FLOAT_EQ(atr.Item(5), 1.75f);   // (1 + 2.5) / 2

  TPriceArray atr3(5);
  ASSERT_TRUE(CalcATR(chart, atr3, 5, 3));
  EXPECT_EQ(atr3.FirstValid(), 4);
  EXPECT_FLOAT_EQ(atr3.Item(4), 7.0f / 3);     // (2 + 4 + 1) / 3
  EXPECT_FLOAT_EQ(atr3.Item(5), 7.5f / 3);     // (4 + 1 + 2.5) / 3
}

TEST(CalcATRTest, UsesOnlyTheFirstCountBars)
{
  const TMemChart chart(kBars);
  TPriceArray atr(5);
  // Marks the item after the count; it must come through unchanged.
  atr.SetItem(5, -1);
  ASSERT_TRUE(CalcATR(chart, atr, 4, 2));
  EXPECT_FLOAT_EQ(atr.Item(4), 2.5f);
  EXPECT_EQ(atr.Item(5), -1.0f);
}

TEST(CalcATRTest, FailsWhenNothingIsValidOrTheCallFails)
{
  const TMemChart chart(kBars);
  {
    TLogCapture log;
    TPriceArray atr(5);
    EXPECT_FALSE(CalcATR(chart, atr, 5, 5));   // first valid 6: empty
    EXPECT_TRUE(atr.Empty());
    EXPECT_TRUE(log.Lines().empty());
  }
  {
    TLogCapture log;
    TPriceArray atr(5);
    // A zero length is an error and logs one line, unlike the quiet failure above.
    EXPECT_FALSE(CalcATR(chart, atr, 5, 0));
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].text, "Invalid Param called from Indicator C");
  }
  {
    TPriceArray small(3);
    // The mark shows that the refused call wrote nothing to the last item.
    small.SetItem(3, -1);
    EXPECT_FALSE(CalcATR(chart, small, 5, 2));   // too small for the count
    EXPECT_EQ(small.Item(3), -1.0f);
  }
}

} // namespace

namespace {

// The valid items are counted within count, not the array's size.
TEST(CalcATRTest, ArrayLongerThanCountCountsFromCount)
{
  const TMemChart chart(kBars);
  TPriceArray longer(10);
  // Length 8 would make item 9 the first valid one: inside the array of 10 but past the count of
  // 5, so the call must fail.
  EXPECT_FALSE(CalcATR(chart, longer, 5, 8));
  EXPECT_TRUE(longer.Empty());
  TPriceArray fits(10);
  ASSERT_TRUE(CalcATR(chart, fits, 5, 3));
  EXPECT_EQ(fits.FirstValid(), 4);
  EXPECT_FLOAT_EQ(fits.Item(5), 7.5f / 3);
}

}  // namespace
