/*
 * Draws price levels at multiples of the selected counts, measured from a clicked price or from
 * zero. The first click puts a provisional base line in the scratch set, and the second click
 * supplies the direction and replaces that line with the finished set. The first point is kept
 * between the two clicks because the levels are built from it.
 */
#include "drawing/tools/counts/pricecountstool.h"

#include "chart/view/chartview.h"
#include "core/data/chart.h"
#include "drawing/objects/trend.h"

TPriceCountsTool::TPriceCountsTool(TChartView* view)
  : TPriceLineTool(view), counts_(TCountsList::CreatePriceCounts())
{
  SetCursorId(28);
  SetCursor();
}

uint8_t TPriceCountsTool::FirstPoint(const TChartPoint& point)
{
  const TChartPoint p = SnapToBar(point);
  if (AfterLastBar(p))
    return State();
  first_ = p;
  auto set = std::make_unique<TPriceLineSet>(View());
  auto base = std::make_unique<TPrice>(View(), p);
  base->SetColor(counts_.LineColor);
  base->SetLabelType(counts_.ShowLabels ? 1 : 0);
  set->Add(std::move(base));
  SetScratchSet(std::move(set));
  return tsSecondPoint;
}

void TPriceCountsTool::TrackAfterFirst(const TChartPoint& point)
{
  const TChart* chart = Chart();
  SetLabelTexts(chart ? chart->FormatPrice(false, false, point.Price) : QString::number(double(point.Price)),
                QString());
}

std::unique_ptr<TLineSet> TPriceCountsTool::BuildLevels(const TChartPoint& base, const TChartPoint& second) const
{
  auto set = std::make_unique<TPriceLineSet>(View());
  const TChart* chart = Chart();
  // Equal prices count as down; starting at zero always counts up.
  const bool up = counts_.StartAtZero || second.Price > base.Price;
  TChartPoint at = base;
  if (counts_.StartAtZero)
    at.Price = 0;
  auto level = std::make_unique<TPrice>(View(), at);
  level->SetColor(counts_.LineColor);
  level->SetLabelType(counts_.ShowLabels ? 1 : 0);
  set->Add(std::move(level));
  if (!chart)
    return set;
  const double high = chart->MaxHigh(), low = chart->MinLow();
  const double m = high - low;
  // Levels may overshoot the chart's range by a quarter. With a high of 120 and a low of 80 the
  // limit is 130 going up, so a count of 10 from 100 gives 110 and 120, and 130 itself is left
  // out.
  const double limit = up ? high + m / 4 : low - m / 4;
  const double tick = chart->TickSize();
  for (const TCount& row : counts_.Rows) {
    if (!row.Selected || row.Count <= 0)
      continue;
    const double step = counts_.UseTics ? row.Count * tick : double(row.Count);
    if (!(step > 0))
      continue;  // a chart without a tick size has no tick steps
    for (int k = 1;; ++k) {
      // Multiplying from the base each time keeps rounding errors from adding up over many levels.
      const double price = double(at.Price) + (up ? k : -k) * step;
      if (up ? price >= limit : price <= limit)
        break;
      TChartPoint p = at;
      p.Price = float(price);
      auto l = std::make_unique<TPrice>(View(), p);
      // The level carries its count, not its price.
      l->SetValue(float(row.Count));
      l->SetLabelType(counts_.ShowLabels ? 14 : 0);
      l->SetColor(row.Color);
      l->SetWidth(row.Width);
      set->Add(std::move(l));
      if (!counts_.RepeatEnabled)
        break;
    }
  }
  return set;
}

uint8_t TPriceCountsTool::SecondPoint(const TChartPoint& point)
{
  if (!ScratchSet())
    return State();
  // The provisional line goes first, since the built set brings its own base line.
  SetScratchSet(nullptr);
  AddToTarget(BuildLevels(first_, point));
  RefreshChart();
  return tsFinished;
}
