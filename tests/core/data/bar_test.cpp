/*
 * Checks the price bar and the list that holds bars. A bar is filled by hand, rounded by SetNumber
 * or copied by Assign, then read back through its getters. List tests add numbered bars and fetch
 * them by one-based position. They tell the shared dummy bar from a stored one by comparing
 * addresses, and read the captured log to see whether a bad request was reported.
 */
#include <gtest/gtest.h>

#include "core/data/bar.h"
#include "core/data/barlist.h"
#include "support/testsupport.h"

namespace {

// One time of day going in, and the day offset, hour and minute expected after rounding.
struct TRoundCase {
  int h, m, s, ms;
  int day;   // 0 same day, 1 next day
  int eh, em;
};

// The half minute is the border: 10:14:30 goes up to 10:15, while 10:14:29.999 stays at 10:14.
// From 23:59:30 on, the carry reaches the date, so 29 February becomes 1 March at 0:00.
TEST(BarTest, SetNumberRoundsToTheMinute)
{
  const TRoundCase cases[] = {
      {10, 14, 30, 0, 0, 10, 15}, {10, 59, 45, 0, 0, 11, 0}, {10, 14, 29, 0, 0, 10, 14},
      {10, 14, 29, 999, 0, 10, 14}, {23, 59, 29, 0, 0, 23, 59}, {23, 59, 30, 0, 1, 0, 0},
      {23, 59, 59, 999, 1, 0, 0},  {0, 0, 0, 0, 0, 0, 0},     {9, 30, 0, 0, 0, 9, 30},
  };
  for (const TRoundCase& c : cases) {
    TBar bar;
    bar.Date = EncodeDateTime(2024, 2, 29, c.h, c.m, c.s, c.ms);
    bar.SetNumber(17);
    EXPECT_EQ(bar.Number, 17);
    // The comparison is exact, so the rounded date must equal one built from whole hours and
    // minutes, with no leftover fraction.
    const TDateTime want = EncodeDate(2024, 2, 29) + c.day + EncodeTime(c.eh, c.em);
    EXPECT_EQ(bar.Date, want) << c.h << ":" << c.m << ":" << c.s << "." << c.ms;
  }
}

TEST(BarTest, RoundingAtYearEndMovesToNextYear)
{
  TBar bar;
  bar.Date = EncodeDateTime(2023, 12, 31, 23, 59, 40);
  bar.SetNumber(1);
  EXPECT_EQ(bar.Year(), 2024);
  EXPECT_EQ(bar.Month(), 1);
  EXPECT_EQ(bar.Day(), 1);
}

TEST(BarTest, CalendarFieldsRangeAndAssign)
{
  TBar src;
  src.Number = 4;
  src.Date = EncodeDateTime(2024, 3, 15, 14, 5);   // a Friday
  src.Open = 10.25f;
  src.High = 12.5f;
  src.Low = 9.75f;
  src.Close = 11.0f;
  src.Volume = 1234.0f;
  src.OpenInterest = 56.0f;
  EXPECT_EQ(src.Day(), 15);
  EXPECT_EQ(src.Month(), 3);
  EXPECT_EQ(src.Year(), 2024);
  // Days count from Sunday as 1, which makes Friday 6.
  EXPECT_EQ(src.DayOfWeek(), 6);
  EXPECT_FLOAT_EQ(src.Range(), 2.75f);

  TBar dst;
  dst.Assign(src);
  EXPECT_EQ(dst.Number, 4);
  EXPECT_EQ(dst.Date, src.Date);
  // These prices are exact binary fractions, so plain equality works for floats.
  EXPECT_EQ(dst.GetOpen(), 10.25f);
  EXPECT_EQ(dst.GetHigh(), 12.5f);
  EXPECT_EQ(dst.GetLow(), 9.75f);
  EXPECT_EQ(dst.GetClose(), 11.0f);
  EXPECT_EQ(dst.Volume, 1234.0f);
  EXPECT_EQ(dst.OpenInterest, 56.0f);
}

TEST(BarTest, DummyBarIsOneBarDatedAtStart)
{
  const TBar& a = DummyBar();
  EXPECT_EQ(&a, &DummyBar());
  EXPECT_EQ(a.Number, 0);
  EXPECT_EQ(a.Close, 0.0f);
  EXPECT_EQ(a.Volume, 0.0f);
  EXPECT_LE(a.Date, NowDateTime());
  // The date may lie up to a day back, since the dummy can be made well before this test runs.
  EXPECT_GT(a.Date, NowDateTime() - 1.0);
}

TEST(BarListTest, BarsAreOneBasedAndMissingOnesGiveTheDummy)
{
  TLogCapture log;
  TBarList list;
  EXPECT_EQ(&list.Bar(1), &DummyBar());
  EXPECT_FALSE(log.Contains("Invalid bar request"));   // empty list: no line

  for (int i = 1; i <= 3; ++i) {
    TBar b;
    b.Number = i;
    b.Close = static_cast<float>(i * 10);
    list.AddBar(b);
  }
  EXPECT_EQ(list.Count(), 3);
  EXPECT_EQ(list.RealCount(), 3);
  EXPECT_EQ(list.Bar(1).Close, 10.0f);
  EXPECT_EQ(list.Bar(3).Close, 30.0f);
  EXPECT_FALSE(log.Contains("Invalid bar request"));

  // Positions just outside 1..3, and a negative one. The log is cleared each turn so that an
  // earlier line can't satisfy the check.
  for (int n : {0, -1, 4}) {
    log.Clear();
    EXPECT_EQ(&list.Bar(n), &DummyBar()) << n;
    EXPECT_TRUE(log.Contains("Invalid bar request")) << n;
    EXPECT_TRUE(log.ContainsLevel(llError));
  }

  list.ClearBars();
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.RealCount(), 0);
  log.Clear();
  EXPECT_EQ(&list.Bar(1), &DummyBar());
  EXPECT_FALSE(log.Contains("Invalid bar request"));
}

TEST(BarListTest, CapacityHoldsAMillionBarsCompactly)
{
  TBarList list;
  list.SetCapacity(1000000);
  EXPECT_GE(list.Capacity(), 1000000);
  // The capacity may exceed the request, so the value actually granted is what must stay
  // unchanged.
  const int32_t cap = list.Capacity();
  TBar b;
  for (int i = 1; i <= 1000000; ++i) {
    b.Number = i;
    list.AddBar(b);
  }
  EXPECT_EQ(list.Capacity(), cap);   // no regrowth after reserving
  EXPECT_EQ(list.Bar(1000000).Number, 1000000);
  EXPECT_EQ(&list.Bar(2) - &list.Bar(1), 1);   // contiguous
  EXPECT_LE(sizeof(TBar), 40u);
}

}  // namespace
