/*
 * Locates the previous trading day among a chart's bars and turns its prices into level lines in a
 * line set. Both builders work alike: they remove their earlier lines, find the day, read the
 * options afresh and add a line for each level switched on. Calling one again therefore replaces
 * its lines instead of piling them up.
 */
#include "drawing/objects/daylines.h"

#include <memory>

#include "core/data/chart.h"
#include "core/settings/vuzezoini.h"
#include "core/time/datetime.h"
#include "drawing/lineset.h"
#include "drawing/objects/trend.h"

bool FindPreviousDay(const TChart& chart, TPreviousDay& day)
{
  const int32_t lastReal = chart.BarCount();
  if (lastReal < 1)
    return false;
  const TDateTime today = DateOf(chart.Bar(lastReal).Date);
  // Fallback for a chart whose bars share one day; the loop replaces it at the first bar with
  // another date. With bars 1 to 3 on Friday and 4 to 6 on Monday, Last becomes 3 and First ends
  // at 1: the dates of the bars decide, not the calendar.
  day.Last = lastReal;
  for (int32_t n = lastReal - 1; n >= 1; --n)
    if (DateOf(chart.Bar(n).Date) != today) {
      day.Last = n;
      break;
    }
  const TDateTime previous = DateOf(chart.Bar(day.Last).Date);
  day.First = day.HighBar = day.LowBar = day.Last;
  for (int32_t n = day.Last; n >= 1 && DateOf(chart.Bar(n).Date) == previous; --n) {
    day.First = n;
    // The walk goes backwards and compares strictly, so an equal high on an earlier bar does not
    // displace the later one.
    if (chart.High(n) > chart.High(day.HighBar))
      day.HighBar = n;
    if (chart.Low(n) < chart.Low(day.LowBar))
      day.LowBar = n;
  }
  return true;
}

// For high 110, low 100 and close 108, P is 106, R1 112, S1 102, R2 116 and S2 96.
TPivotLevels PivotLevels(float high, float low, float close)
{
  TPivotLevels p;
  p.P = (high + low + close) / 3.0f;
  p.R1 = 2.0f * p.P - low;
  p.S1 = 2.0f * p.P - high;
  p.R2 = p.P + (high - low);
  p.S2 = p.P - (high - low);
  return p;
}

namespace {

// T is the concrete line class, constructible from a view and a point; the set takes ownership of
// the line.
template <class T>
void AddLevel(TLineSet& set, TChartView* view, TDateTime date, float price, TColor colour, uint8_t label,
              int32_t width)
{
  TChartPoint point;
  point.Date = date;
  point.Price = price;
  auto line = std::make_unique<T>(view, point);
  line->SetColor(colour);
  line->SetLabelType(label);
  line->SetWidth(width);
  set.Add(std::move(line));
}

}  // namespace

void BuildDayProjection(TLineSet& set, const TChart& chart, TChartView* view)
{
  set.RemoveLastDayProjections();
  TPreviousDay day;
  if (!FindPreviousDay(chart, day))
    return;
  const TLastDayProjectionOptions o = TLastDayProjectionOptions::Create();
  // Each line starts at the bar where its price occurred, so the high and low lines may begin in
  // mid-day. Label type 0 is passed when labels are switched off.
  auto add = [&](bool on, int32_t bar, float price, uint8_t label) {
    if (on)
      AddLevel<TLastDayProjectionPrice>(set, view, chart.Bar(bar).Date, price, o.LineColor,
                                        o.PrintLabels ? label : 0, 1);
  };
  add(o.Open, day.First, chart.Open(day.First), 28);
  add(o.Close, day.Last, chart.Close(day.Last), 29);
  add(o.Low, day.LowBar, chart.Low(day.LowBar), 27);
  add(o.High, day.HighBar, chart.High(day.HighBar), 26);
}

void BuildDailyPivots(TLineSet& set, const TChart& chart, TChartView* view)
{
  set.RemovePreviousDayLevels();
  TPreviousDay day;
  if (!FindPreviousDay(chart, day))
    return;
  const TDailyPivotLevelsOptions o = TDailyPivotLevelsOptions::Create();
  const TPivotLevels p = PivotLevels(chart.High(day.HighBar), chart.Low(day.LowBar), chart.Close(day.Last));
  // The bar after the day's last one, a future bar when it is the last real bar.
  const TDateTime date = chart.Bar(day.Last + 1).Date;
  const int32_t width = o.Thick ? 3 : 1;
  // Unlike the projection lines, these all start at the same date. P itself only serves to derive
  // the four levels.
  auto add = [&](bool on, float price, uint8_t label) {
    if (on)
      AddLevel<TPreviousDayLevelsPrice>(set, view, date, price, o.LineColor, o.PrintLabels ? label : 0,
                                        width);
  };
  add(o.R1, p.R1, 40);
  add(o.S1, p.S1, 39);
  add(o.R2, p.R2, 42);
  add(o.S2, p.S2, 41);
}
