/*
 * Checks the rows that weekly and monthly high/low scans make from a chart's bars. A row holds
 * four pairs of date and price: first, high, low and last. One test compares the prices over
 * several calendars, the other the dates.
 */
#include <gtest/gtest.h>

#include "formulas/scan/intervalhighlow.h"
#include "scanfixture.h"

namespace {

TDateTime D(int y, int m, int d) { return EncodeDate(y, m, d); }

// First/last price and high/low of each row, as numbers.
std::vector<std::vector<double>> Prices(const std::vector<QStringList>& rows)
{
  // Prices stand in the odd columns and dates in the even ones.
  std::vector<std::vector<double>> out;
  for (const QStringList& r : rows)
    out.push_back({r[1].toDouble(), r[3].toDouble(), r[5].toDouble(), r[7].toDouble()});
  return out;
}

TEST(IntervalHighLowTest, IntervalsAndTheirPrices)
{
  using P = std::vector<std::vector<double>>;
  // Bars read date, open, high, low, close. In the first case the second week takes open 3, high
  // 6, low 2 and last 4. Two Fridays or two Januaries must not merge just because weekday or month
  // agree. With negative prices the high is -2.5, so the maximum cannot start from a fixed value.
  // On closes, the 9 and 0 are ignored.
  const struct {
    const char* name;
    std::vector<TScanBar> bars;
    bool monthly, closes;
    P rows;
  } cases[] = {
      {"a week starting Wednesday after a holiday Monday and Tuesday",
       {{D(2024, 5, 10), 1, 5, 1, 2}, {D(2024, 5, 15), 3, 4, 2, 3}, {D(2024, 5, 16), 3, 6, 3, 4}},
       false, false, {{1, 5, 1, 2}, {3, 6, 2, 4}}},
      {"a missing week between two Fridays",
       {{D(2024, 5, 3), 1, 2, 1, 2}, {D(2024, 5, 17), 2, 3, 2, 3}}, false, false, {{1, 2, 1, 2}, {2, 3, 2, 3}}},
      {"the same month a year later",
       {{D(2020, 1, 6), 1, 2, 1, 2}, {D(2021, 1, 6), 5, 6, 5, 6}}, true, false, {{1, 2, 1, 2}, {5, 6, 5, 6}}},
      {"a spread below -1 keeps its true high",
       {{D(2024, 5, 6), -5, -3, -6, -4}, {D(2024, 5, 7), -4, -2.5, -5, -3}}, false, false,
       {{-5, -2.5, -6, -3}}},
      {"monthly on closes", {{D(2024, 5, 6), 1, 9, 0, 4}, {D(2024, 5, 7), 4, 9, 0, 6}, {D(2024, 5, 8), 6, 9, 0, 6}},
       true, true, {{4, 6, 4, 6}}},
      {"one bar", {{D(2024, 5, 6), 2, 3, 1, 2.5}}, false, false, {{2, 3, 1, 2.5}}},
  };
  for (const auto& c : cases) {
    const TScanChart chart(c.bars, 'D');
    EXPECT_EQ(Prices(IntervalHighLowRows(chart, 1, chart.BarCount(), c.monthly, c.closes)), c.rows) << c.name;
  }
}

TEST(IntervalHighLowTest, DatesOfFirstOccurrenceAndTheRealBarsOnly)
{
  const TScanChart chart({{D(2024, 5, 6), 1, 9, 0, 4}, {D(2024, 5, 7), 4, 9, 0, 6}, {D(2024, 5, 8), 6, 9, 0, 6}},
                         'D');
  // The range asked for runs 20 bars past the end; the extra ones must add no row and not move the
  // last date.
  const auto rows = IntervalHighLowRows(chart, 1, chart.BarCount() + 20, true, true);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0][0], chart.BarLongDateText(1));
  EXPECT_EQ(rows[0][2], chart.BarLongDateText(2));   // the high close, first made on the 7th
  EXPECT_EQ(rows[0][4], chart.BarLongDateText(1));
  EXPECT_EQ(rows[0][6], chart.BarLongDateText(3));
  EXPECT_EQ(IntervalHighLowHeader(false)[0], QStringLiteral("Open Date"));
  EXPECT_EQ(IntervalHighLowHeader(true)[7], QStringLiteral("Last"));
}

}  // namespace
