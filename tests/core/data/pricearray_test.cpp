/*
 * Float series are filled from the bars of a small chart and read back by item or by bar number,
 * then the calls into the numeric routines are checked with known inputs. Items count from 1, and
 * a field code picks which bar value a series takes; the regression call uses the same codes.
 * Items before the first valid one are left out of range queries but remain stored. Routine
 * results below zero become a false return and one logged error line, which a log capture collects
 * for the length of its scope.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "core/log/log.h"
#include "core/data/mktcalls.h"
#include "core/data/pricearray.h"
#include "support/testsupport.h"
#include "support/testchart.h"

namespace {

// Distinct values in every field, so that a wrong field or bar shows.
const std::vector<THLCBar> kBars = {
    {10, 12, 8, 11, 1000, 50},  {11, 14, 9, 13, 1500, 52},  {13, 15, 11, 12, 900, 55},
    {12, 13, 10, 10, 2000, 51}, {10, 16, 10, 15, 1200, 58},
};

TEST(PriceArrayTest, EmptyAndFirstValidClamping)
{
  // The first valid index runs from 1 to Count() + 1, and the value one past the end means that no
  // item is valid. That is why 150 is cut to 101 for 100 items. Floats take four bytes each, hence
  // 400.
  TPriceArray a(100);
  EXPECT_EQ(a.Count(), 100);
  EXPECT_EQ(a.Capacity(), 100);
  EXPECT_EQ(a.ByteSize(), 400);
  EXPECT_EQ(a.FirstValid(), 1);
  EXPECT_FALSE(a.Empty());

  a.SetFirstValid(100);
  EXPECT_FALSE(a.Empty());
  a.SetFirstValid(101);
  EXPECT_TRUE(a.Empty());
  a.SetFirstValid(150);
  EXPECT_EQ(a.FirstValid(), 101);
  EXPECT_TRUE(a.Empty());

  EXPECT_TRUE(TPriceArray(0).Empty());
  // A trend item takes a single byte, but the first valid index is clamped in the same way.
  TTrendArray t(100);
  EXPECT_EQ(t.ByteSize(), 100);
  t.SetFirstValid(150);
  EXPECT_EQ(t.FirstValid(), 101);
  EXPECT_TRUE(t.Empty());
}

TEST(PriceArrayTest, FillTakesEachCodesValueFromTheBars)
{
  // Expected values are computed from the source bar, so a code that reads the wrong field is
  // caught. Codes above 7 fall back to the open instead of failing.
  struct TCodeCase {
    uint8_t code;
    std::function<float(const THLCBar&)> value;
  };
  const TCodeCase cases[] = {
      {0, [](const THLCBar& b) { return b.open; }},
      {1, [](const THLCBar& b) { return b.high; }},
      {2, [](const THLCBar& b) { return b.low; }},
      {3, [](const THLCBar& b) { return b.close; }},
      {4, [](const THLCBar& b) { return b.openInterest; }},
      {5, [](const THLCBar& b) { return b.volume; }},
      {6, [](const THLCBar& b) { return (b.high + b.low) / 2; }},
      {7, [](const THLCBar& b) { return float((double(b.high) + b.low + b.close) / 3); }},
      {8, [](const THLCBar& b) { return b.open; }},
      {255, [](const THLCBar& b) { return b.open; }},
  };
  const TMemChart chart(kBars);
  for (const TCodeCase& c : cases) {
    // Bars 2 .. 4 into items 1 .. 3.
    const TPriceArray a = TPriceArray::CreateFromChart(chart, c.code, 2, 3);
    ASSERT_EQ(a.Count(), 3);
    EXPECT_EQ(a.FirstValid(), 1) << int(c.code);
    EXPECT_EQ(a.FirstBarNumber(), 2);
    // Item i holds bar i + 1 because the array starts at bar 2, and kBars counts from 0, so that
    // bar is kBars[i]. ItemAtBar(4) is therefore item 3.
    for (int32_t i = 1; i <= 3; ++i)
      EXPECT_FLOAT_EQ(a.Item(i), c.value(kBars[size_t(i)])) << int(c.code) << " item " << i;
    EXPECT_FLOAT_EQ(a.ItemAtBar(4), c.value(kBars[3])) << int(c.code);
  }
  // Spot values written out: median of bar 1 is 10, volume of bar 4 is 2000.
  EXPECT_EQ(TPriceArray::CreateFromChart(chart, 6, 1, 5).Item(1), 10.0f);
  EXPECT_EQ(TPriceArray::CreateFromChart(chart, 5, 1, 5).Item(4), 2000.0f);
}

TEST(PriceArrayTest, RefillMovesTheFirstBarAndReplacesItems)
{
  const TMemChart chart(kBars);
  TPriceArray a = TPriceArray::CreateFromChart(chart, 3, 1, 2);
  // Fill takes the first bar before the code, the other way round from CreateFromChart. Here it
  // reads the highs of bars 4 and 5, and the count of 2 stays as it was.
  a.Fill(chart, 4, 1);
  EXPECT_EQ(a.FirstBarNumber(), 4);
  EXPECT_EQ(a.Item(1), 13.0f);
  EXPECT_EQ(a.Item(2), 16.0f);
  EXPECT_EQ(a.ItemAtBar(5), 16.0f);
}

TEST(PriceArrayTest, FillPastEitherEndOfTheBarsReadsThroughTheChartsBarAccess)
{
  // The expected values come from the chart's own Bar(), so what a number outside the bars yields
  // is left to the chart. Starts of -1 and 6 run off the two ends, and the array must neither
  // shift nor shorten its items.
  const TMemChart chart(kBars);
  for (const int32_t first : {-1, 0, 4, 5, 6}) {
    const TPriceArray a = TPriceArray::CreateFromChart(chart, 3, first, 3);
    for (int32_t i = 1; i <= 3; ++i)
      EXPECT_EQ(a.Item(i), chart.Bar(first + i - 1).Close) << first << " item " << i;
  }
}

TEST(PriceArrayTest, ItemsOutsideTheArrayAreNeitherReadNorWritten)
{
  TPriceArray a(3);
  // Writes outside 1 to Count() are dropped and reads there give 0, while addresses there are
  // null. Code using the address must test it, and code using Item() cannot tell a missing item
  // from a stored 0.
  a.SetItem(0, 7);
  a.SetItem(4, 7);
  a.SetItem(2, 5);
  EXPECT_EQ(a.Item(0), 0.0f);
  EXPECT_EQ(a.Item(4), 0.0f);
  EXPECT_EQ(a.Item(2), 5.0f);
  EXPECT_EQ(a.ItemAddress(0), nullptr);
  EXPECT_EQ(a.ItemAddress(4), nullptr);
  ASSERT_NE(a.ItemAddress(2), nullptr);
  EXPECT_EQ(*a.ItemAddress(2), 5.0f);
  // Items lie next to each other in memory, so a pointer to one can be used as the start of a
  // plain float array.
  EXPECT_EQ(a.ItemAddress(3), a.ItemAddress(1) + 2);
  EXPECT_EQ(TPriceArray(0).ItemAddress(1), nullptr);

  TTrendArray t(3);
  t.SetItem(3, 2);
  t.SetItem(4, 9);
  EXPECT_EQ(t.Item(3), 2);
  EXPECT_EQ(t.Item(1), 0);
  EXPECT_EQ(t.Item(4), 0);
}

TEST(PriceArrayTest, MaxOfAndMinOfClampToTheValidItems)
{
  // The pattern i % 7 stays between 0 and 6, so the special values set below decide every extreme
  // that is checked.
  TPriceArray a(100);
  for (int32_t i = 1; i <= 100; ++i)
    a.SetItem(i, float(i % 7));
  a.SetItem(5, 999);    // before the first valid item
  a.SetItem(10, -999);
  a.SetItem(20, -5);    // first valid item holds the minimum
  a.SetItem(100, 77);   // last item holds the maximum
  a.SetItem(50, 40);
  a.SetItem(51, -3);
  a.SetFirstValid(20);

  // The range is first cut to the valid items, here 20 to 100. The 999 and -999 before item 20
  // must not show, and both ends of the range count.
  EXPECT_EQ(a.MaxOf(1, 500), 77.0f);
  EXPECT_EQ(a.MinOf(1, 500), -5.0f);
  EXPECT_EQ(a.MaxOf(21, 99), 40.0f);
  EXPECT_EQ(a.MinOf(21, 99), -3.0f);
  EXPECT_EQ(a.MaxOf(50, 50), 40.0f);
  // A reversed range and one left empty by the clamping both answer 0, which can also be a real
  // extreme.
  EXPECT_EQ(a.MaxOf(10, 5), 0.0f);
  EXPECT_EQ(a.MinOf(10, 5), 0.0f);
  EXPECT_EQ(a.MaxOf(1, 19), 0.0f);    // clamped span is empty
  EXPECT_EQ(a.MinOf(101, 200), 0.0f);

  a.SetFirstValid(0);   // a first valid index below 1 never reads before item 1
  // The range is cut to items 1 to 6, and 999 at item 5 shows up again: moving the first valid
  // index hides values without erasing them.
  EXPECT_EQ(a.MaxOf(-5, 6), 999.0f);
}

// The member index of a group equals the field code: 0 open, 1 high, 2 low, 3 close. A group
// without one of these members returns null for that index rather than shifting the others.
TEST(PriceArrayTest, GroupArraysFillEachMemberWithItsCode)
{
  const TMemChart chart(kBars);
  TOHLCArray ohlc = TOHLCArray::CreateFromChart(chart, 2, 4);
  // The group begins at bar 2, so item 1 is bar 2 with an open of 11, and item 4 of the closes is
  // bar 5 with 15.
  EXPECT_EQ(*ohlc.ItemAddress(0, 1), 11.0f);
  EXPECT_EQ(*ohlc.ItemAddress(1, 1), 14.0f);
  EXPECT_EQ(*ohlc.ItemAddress(2, 2), 11.0f);
  EXPECT_EQ(*ohlc.ItemAddress(3, 4), 15.0f);
  EXPECT_EQ(ohlc.Array(3)->FirstBarNumber(), 2);
  EXPECT_EQ(ohlc.Array(4), nullptr);
  EXPECT_EQ(ohlc.ItemAddress(4, 1), nullptr);
  EXPECT_EQ(ohlc.ItemAddress(0, 5), nullptr);

  THLCArray hlc = THLCArray::CreateFromChart(chart, 1, 5);
  // This group has no opens, so index 0 is null although item 1 exists, and the high is still at
  // index 1.
  EXPECT_EQ(hlc.ItemAddress(0, 1), nullptr);
  EXPECT_EQ(*hlc.ItemAddress(1, 5), 16.0f);
  EXPECT_EQ(*hlc.ItemAddress(2, 3), 11.0f);
  EXPECT_EQ(*hlc.ItemAddress(3, 4), 10.0f);

  THLArray hl(3);
  // A new group is all zeros until Fill, which keeps its size of three and reads bars 3 to 5.
  EXPECT_EQ(hl.High(1), 0.0f);
  hl.Fill(chart, 3);
  EXPECT_EQ(hl.High(1), 15.0f);
  EXPECT_EQ(hl.Low(3), 10.0f);
  const THLArray hl2 = THLArray::CreateFromChart(chart, 1, 2);
  EXPECT_EQ(hl2.High(2), 14.0f);
  EXPECT_EQ(hl2.Low(1), 8.0f);
}

// The value is the standard deviation of the logarithmic returns inside the window, divided by the
// number of returns. A bar number not above the length, or a length of 1, gives the neutral value
// 1 instead of an error.
TEST(PriceArrayTest, IndicatorAValueTakesTheWindowEndingAtTheBar)
{
  TPriceArray a(10);
  const float items[] = {50, 40, 70, 20, 90, 100, 110, 121, 100, 130};
  for (int32_t i = 1; i <= 10; ++i)
    a.SetItem(i, items[i - 1]);

  EXPECT_EQ(a.IndicatorAValue(5, 5), 1.0f);   // the bar is not past the length
  EXPECT_EQ(a.IndicatorAValue(8, 1), 1.0f);
  EXPECT_EQ(a.IndicatorAValue(2, 2), 1.0f);

  // Items 6 .. 8 grow by 10 % each: no spread of the returns.
  EXPECT_NEAR(a.IndicatorAValue(8, 3), 0.0, 1e-6);
  // Items 7 .. 9: two returns r1, r2 spread by |r1 - r2| / 2.
  const double r1 = std::log(121.0 / 110.0), r2 = std::log(100.0 / 121.0);
  EXPECT_NEAR(a.IndicatorAValue(9, 3), std::fabs(r1 - r2) / 2, 1e-6);
  const double r3 = std::log(130.0 / 100.0);
  EXPECT_NEAR(a.IndicatorAValue(10, 3), std::fabs(r2 - r3) / 2, 1e-6);

  // A window past the last item is refused.
  TLogCapture log;
  // Bar 11 is one past the ten items. The call gives 0 and logs, in contrast to the silent 1 for a
  // short history.
  EXPECT_EQ(a.IndicatorAValue(11, 3), 0.0f);
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_EQ(log.Lines()[0].text, "Invalid Param called from Indicator A");
}

TEST(MktCallsTest, NegativeResultLogsOneErrorLineNamingTheCaller)
{
  TLogCapture log;
  // Zero and positive results both count as success and write nothing.
  EXPECT_TRUE(CheckMktResult(0, "Indicator B"));
  EXPECT_TRUE(CheckMktResult(3, "Indicator B"));
  EXPECT_TRUE(log.Lines().empty());

  EXPECT_FALSE(CheckMktResult(-10, "Indicator B"));
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_EQ(log.Lines()[0].level, llError);
  EXPECT_EQ(log.Lines()[0].text, "File Not Found called from Indicator B");
}

TEST(MktCallsTest, EachWrapperNamesItselfOnFailure)
{
  // The lambdas capture these arrays by reference and pass 4 as the count, so none of them may be
  // shorter than four floats.
  float a[4] = {1, 2, 3, 4}, b[4] = {}, c[4] = {}, d[4] = {}, e[4] = {};
  const int32_t len = 2;
  struct TWrapperCase {
    const char* name;
    std::function<bool()> call;
  };
  // Kind 99 is no kind of any routine; HVR fails on a missing output series.
  const TWrapperCase cases[] = {
      {"Indicator A", [&] { return CallMktIndicatorA(a, b, 4, 99, 2, &len, &len, 1); }},
      {"Indicator B", [&] { return CallMktIndicatorB(a, b, c, 4, 99, &len, 0, 0, 0, 1); }},
      {"Indicator C", [&] { return CallMktIndicatorC(a, b, c, d, 4, 99, 2, 2, &len, 1); }},
      {"Indicator D", [&] { return CallMktIndicatorD(a, b, c, d, e, 4, 99, 2, 2, 2, 0, 1); }},
      {"OperatorA", [&] { return CallMktOperatorA(a, b, c, 4, 99, 1); }},
      {"HVR", [&] { return CallMktHVR(a, nullptr, 4, &len, &len, 1); }},
  };
  for (const TWrapperCase& w : cases) {
    // A fresh capture for each wrapper makes the count of one line hold for that call alone.
    TLogCapture log;
    EXPECT_FALSE(w.call()) << w.name;
    ASSERT_EQ(log.Lines().size(), 1u) << w.name;
    EXPECT_EQ(log.Lines()[0].level, llError);
    EXPECT_EQ(log.Lines()[0].text, QString("Invalid Param called from ") + w.name);
  }
}

TEST(MktCallsTest, WrappersPassTheOneBasedFirstItemAsZeroBasedStart)
{
  TLogCapture log;
  const float x[5] = {1, 2, 3, 4, 5}, y[5] = {10, 20, 30, 40, 50};
  // The value -1 marks untouched elements. With first item 3 the routine starts at index 2, adds 3
  // + 30 = 33 there, and must leave the two elements before it as they are.
  float out[5] = {-1, -1, -1, -1, -1};
  EXPECT_TRUE(CallMktOperatorA(x, y, out, 5, 0, 3));
  const float want[5] = {-1, -1, 33, 44, 55};
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(out[i], want[i]) << i;

  // Simple average over 2 from item 2: first value at item 3.
  float avg[5] = {-1, -1, -1, -1, -1};
  const int32_t len = 2;
  EXPECT_TRUE(CallMktIndicatorA(y, avg, 5, 8, 2, &len, nullptr, 2));
  // Item 1 lies before the start and takes no part: the first average is (20 + 30) / 2 = 25. This
  // kind also accepts null for the second length pointer.
  const float wantAvg[5] = {-1, -1, 25, 35, 45};
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(avg[i], wantAvg[i]) << i;
  EXPECT_TRUE(log.Lines().empty());
}

TEST(MktCallsTest, RegressionRunsOverBothEndBarsInEitherOrder)
{
  // Closes 5, 7, 9, 11 on bars 2 .. 5 (bar 1 off the line).
  const TMemChart chart({{1, 2, 0, 40, 0, 0},
                         {1, 6, 4, 5, 0, 0},
                         {1, 8, 6, 7, 0, 0},
                         {1, 10, 8, 9, 0, 0},
                         {1, 12, 10, 11, 0, 0}});
  // The end bars are put in order inside the call. The slope is per bar and the intercept is the
  // line's value at the earlier bar, so both orders give 5 at bar 2. Including bar 1, with its
  // close of 40, would spoil the fit.
  for (const auto& [b1, b2] : {std::pair{2, 5}, std::pair{5, 2}}) {
    float slope = -1, intercept = -1, deviation = -1;
    EXPECT_TRUE(CallMktRegression(chart, b1, b2, 3, &slope, &intercept, &deviation));
    EXPECT_NEAR(slope, 2.0, 1e-5);
    EXPECT_NEAR(intercept, 5.0, 1e-5);
    EXPECT_NEAR(deviation, 0.0, 1e-5);
  }
  // Highs 6, 8, 10 on bars 2 .. 4.
  float slope = 0, intercept = 0, deviation = 0;
  // Code 1 selects the highs, and the intercept is again the value at the lower bar number, 6 at
  // bar 2.
  EXPECT_TRUE(CallMktRegression(chart, 4, 2, 1, &slope, &intercept, &deviation));
  EXPECT_NEAR(slope, 2.0, 1e-5);
  EXPECT_NEAR(intercept, 6.0, 1e-5);

  TLogCapture log;
  // A single bar does not define a slope, so the call is refused and logged.
  EXPECT_FALSE(CallMktRegression(chart, 3, 3, 3, &slope, &intercept, &deviation));
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_EQ(log.Lines()[0].text, "Invalid Param called from Regression");
}

} // namespace
