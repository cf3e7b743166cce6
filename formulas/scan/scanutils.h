#pragma once
// Helpers of the scanners that combine a daily chart with its weekly and
// monthly charts: whether a period bar is complete, and the period bar that
// holds a daily date.

#include <cstdint>

#include "core/data/bar.h"
#include "core/time/datetime.h"

class TChart;

// The bar is dated on a Friday.
bool IsWeekComplete(const TBar& bar);
// The bar is dated on the last calendar day of its month.
bool IsMonthComplete(const TBar& bar);
// The weekly bar holding the date: -1 after the last real bar or before the
// first; the last bar only when its week is complete or assumed so (else the
// bar before it, -1 when there is none).
int32_t FindBarForDate(const TChart& weekly, bool assumeComplete, TDateTime date);
// The same over a monthly chart.
int32_t FindMonthlyBarForDate(const TChart& monthly, bool assumeComplete, TDateTime date);
