#pragma once
// The previous trading day's lines of an intraday chart: its open, close, low
// and high, and the daily pivot levels from its high, low and close.

#include <cstdint>

class TChart;
class TLineSet;
class TChartView;

// Bars of the day before the last real bar's day (that day itself when every
// bar lies on it); the latest of equal highs or lows wins.
struct TPreviousDay {
  int32_t First = 0, Last = 0;
  int32_t HighBar = 0, LowBar = 0;
};
// False without real bars.
bool FindPreviousDay(const TChart& chart, TPreviousDay& day);

struct TPivotLevels {
  float P = 0, R1 = 0, S1 = 0, R2 = 0, S2 = 0;
};
TPivotLevels PivotLevels(float high, float low, float close);

// Replace the set's previous-day projection (pivot) lines by new ones from the
// chart and the options in VuZezo.Ini; without real bars only the old ones go.
void BuildDayProjection(TLineSet& set, const TChart& chart, TChartView* view);
void BuildDailyPivots(TLineSet& set, const TChart& chart, TChartView* view);
