/*
 * Finds the weekly or monthly bar to pair with a daily date; both public finders share
 * FindPeriodBar and differ only in the test for a completed period.
 */
#include "formulas/scan/scanutils.h"

#include "core/data/chart.h"

bool IsWeekComplete(const TBar& bar) { return DayOfTheWeek(bar.Date) == 6; }

bool IsMonthComplete(const TBar& bar)
{
  int y = 0, m = 0, d = 0;
  DecodeDate(bar.Date, y, m, d);
  return d == DaysInMonth(y, m);
}

namespace {

int32_t FindPeriodBar(const TChart& chart, bool assumeComplete, TDateTime date,
                      bool (*complete)(const TBar&))
{
  const int32_t last = chart.BarCount();
  if (last < 1 || date > chart.Bar(last).Date)
    return -1;
  // A date between two bars resolves to the earlier one.
  const TBar* bar = chart.BarAtOrBefore(date);
  if (!bar || bar->Number < 1 || bar->Date > date)
    return -1;
  // With 50 bars, the last dated midweek, that last date gives 49, or 50 when completeness is
  // assumed.
  if (bar->Number == last && !assumeComplete && !complete(*bar))
    return last > 1 ? last - 1 : -1;
  return bar->Number;
}

}  // namespace

int32_t FindBarForDate(const TChart& weekly, bool assumeComplete, TDateTime date)
{
  return FindPeriodBar(weekly, assumeComplete, date, IsWeekComplete);
}

int32_t FindMonthlyBarForDate(const TChart& monthly, bool assumeComplete, TDateTime date)
{
  return FindPeriodBar(monthly, assumeComplete, date, IsMonthComplete);
}
