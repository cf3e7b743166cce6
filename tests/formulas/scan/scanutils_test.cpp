/*
 * Checks which weekly or monthly bar belongs to a date, and when a bar's week or month counts as
 * complete. The table runs the two lookup functions on short charts from ClosesChart; the lines
 * after it test the completeness rules alone.
 */
#include <gtest/gtest.h>

#include "formulas/scan/scanutils.h"
#include "scanfixture.h"

namespace {

TDateTime D(int y, int m, int d) { return EncodeDate(y, m, d); }

TEST(ScanUtilsTest, PeriodBarForADate)
{
  // Weekly bars dated Fridays, the last one an unfinished week ending Wednesday.
  const auto weekly = ClosesChart({D(2024, 5, 3), D(2024, 5, 10), D(2024, 5, 15)}, {}, 'W');
  const auto fullWeeks = ClosesChart({D(2024, 5, 3), D(2024, 5, 10)}, {}, 'W');
  const auto single = ClosesChart({D(2024, 5, 15)}, {}, 'W');
  // Monthly bars dated month ends, the last on the 30th of a 31-day month.
  const auto monthly = ClosesChart({D(2024, 3, 29), D(2024, 4, 30), D(2024, 5, 30)}, {}, 'M');
  const auto fullMonths = ClosesChart({D(2024, 3, 31), D(2024, 4, 30)}, {}, 'M');
  // Two rules meet here. A date takes the last bar on or before it, so Wednesday May 8 gives the
  // bar of May 3, and a date after the last bar gives -1. If the bar found is the last one and its
  // period is unfinished, the bar before it is taken unless assume is set: May 15 gives bar 2, or
  // 3 when assumed complete. An unfinished bar further back still counts, as March 29 does for
  // April 15.
  const struct {
    const char* name;
    const TChart* chart;
    bool monthly;
    bool assume;
    TDateTime date;
    int32_t bar;
  } cases[] = {
      {"after the last weekly bar", weekly.get(), false, true, D(2024, 5, 16), -1},
      {"in the unfinished last week", weekly.get(), false, false, D(2024, 5, 15), 2},
      {"assumed complete", weekly.get(), false, true, D(2024, 5, 15), 3},
      {"an earlier week", weekly.get(), false, false, D(2024, 5, 10), 2},
      {"mid-week takes the week before", weekly.get(), false, false, D(2024, 5, 8), 1},
      {"before the first bar", weekly.get(), false, true, D(2024, 4, 30), -1},
      {"a complete last week", fullWeeks.get(), false, false, D(2024, 5, 10), 2},
      {"a single unfinished week", single.get(), false, false, D(2024, 5, 15), -1},
      {"a single week assumed complete", single.get(), false, true, D(2024, 5, 15), 1},
      {"the 30th of a 31-day month", monthly.get(), true, false, D(2024, 5, 30), 2},
      {"the 30th assumed complete", monthly.get(), true, true, D(2024, 5, 30), 3},
      {"after the last month", monthly.get(), true, true, D(2024, 5, 31), -1},
      {"a complete last month", fullMonths.get(), true, false, D(2024, 4, 30), 2},
      {"a 29th of March short of the end", monthly.get(), true, false, D(2024, 4, 15), 1},
  };
  for (const auto& c : cases) {
    const int32_t got = c.monthly ? FindMonthlyBarForDate(*c.chart, c.assume, c.date)
                                  : FindBarForDate(*c.chart, c.assume, c.date);
    EXPECT_EQ(got, c.bar) << c.name;
  }
  EXPECT_TRUE(IsWeekComplete(weekly->Bar(2)));
  EXPECT_FALSE(IsWeekComplete(weekly->Bar(3)));
  EXPECT_TRUE(IsMonthComplete(fullMonths->Bar(1)));
  // The calendar decides, not the last weekday: March 29, 2024 is a Friday, yet the month runs to
  // the 31st.
  EXPECT_FALSE(IsMonthComplete(monthly->Bar(1)));   // March 29th
  // Each bar is judged by its own year, 29 days in February 2024 and 28 in 2023; the order of the
  // dates does not matter.
  const auto leap = ClosesChart({D(2024, 2, 29), D(2023, 2, 28)}, {}, 'M');
  EXPECT_TRUE(IsMonthComplete(leap->Bar(1)));
  EXPECT_TRUE(IsMonthComplete(leap->Bar(2)));
}

}  // namespace
