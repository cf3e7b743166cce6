/*
 * Turns mouse positions into dated, priced chart points, and measures or applies the offset
 * between two such points. Horizontal distance is counted in bar numbers rather than calendar
 * time, so dates are converted to bars, shifted and converted back. An offset from CreateBetween
 * can be scaled before Displace applies it.
 */
#include "drawing/objects/pointtool.h"

#include <algorithm>
#include <cmath>

#include "chart/box/chartbox.h"
#include "chart/view/chartview.h"
#include "core/data/chart.h"
#include "timing/swings/swingsmanager.h"

TSPointTool TSPointTool::CreateFromMouse(const TChartView* view, int x, int y, bool snap)
{
  TChartPoint point;
  point.X = x;
  point.Y = y;
  // Without a view the point keeps its pixel position but has no chart, so a later Displace
  // changes just its price.
  if (!view)
    return TSPointTool(nullptr, point);
  TChart* chart = view->Chart();
  point.Price = view->PixelToPrice(y);
  const int32_t bar = view->DateToBar(view->PixelToDate(x));
  point.Date = view->BarDate(bar);
  if (snap && chart) {
    const TSwingsManager* swings = view->Box()->SwingsManager();
    if (!swings)
      swings = SwingsManagerOf(*chart);
    if (swings && swings->HasPrimary() && bar >= 1 && bar <= chart->BarCount()) {
      const TSwingPoint pivot = swings->PrimarySwingNearBar(chart->Bar(bar));
      if (pivot.Exists())
        point.Date = pivot.Bar->Date;
    }
  }
  return TSPointTool(chart, point);
}

void TSPointTool::Displace(const TDisplacement& displacement)
{
  if (chart_) {
    const int32_t last = std::max<int32_t>(1, chart_->TotalBarCount());
    // Clamped to the chart's slots: with 100 slots, bar 98 moved by 5 lands on 100, while the
    // price still moves in full.
    const int32_t bar = std::clamp(chart_->BarOfDate(point_.Date) + displacement.BarDelta(), 1, last);
    point_.Date = chart_->Bar(bar).Date;
  }
  point_.Price += displacement.PriceDelta();
}

TDisplacement TDisplacement::CreateBetween(TChart* chart, const TChartPoint& a, const TChartPoint& b)
{
  const int32_t bars = chart ? chart->BarOfDate(b.Date) - chart->BarOfDate(a.Date) : 0;
  return TDisplacement(chart, b.Price - a.Price, bars);
}

int32_t TDisplacement::Scale(double factor)
{
  priceDelta_ = float(priceDelta_ * factor);
  // Halves round away from zero: 5 bars times 0.5 give 3, and -5 give -3.
  barDelta_ = int32_t(std::lround(barDelta_ * factor));
  return barDelta_;
}
