/*
 * Draws the bars of a chart box through its view. The order matters: old margin requests are
 * dropped first, the scales are computed next, and the bars then convert to pixels with those
 * scales. Growth is checked last, when painters can no longer ask for room.
 */
#include "chart/chartboxpaint.h"

#include <QPainter>
#include <algorithm>

#include "chart/chartbox.h"
#include "chart/chartview.h"
#include "chart/paintcontext.h"
#include "core/chart.h"

void PaintChartBox(TQvChartBox& box, TPaintContext& canvas)
{
  TChartView* view = box.View();
  view->ClearMarginRequests();
  if (!box.Chart() || view->XSpan() == 0)
    return;
  view->Recalculate();
  if (box.State().BarsShown())
    DrawChartBars(box, canvas);
  view->InvalidateIfMarginsGrew();
}

void DrawChartBars(TQvChartBox& box, TPaintContext& canvas)
{
  const TChart* chart = box.Chart();
  const TChartView* view = box.View();
  QPainter& p = canvas.Painter();
  const QPen old = p.pen();
  p.setPen(QPen(ColorToQColor(box.ForegroundColor()), canvas.ScaleToCanvas(1), Qt::SolidLine));
  const int32_t tick = canvas.ScaleToCanvas(3);
  const int32_t last = std::min(view->LastVisibleBar(), chart->BarCount());
  for (int32_t i = std::max(1, view->FirstVisibleBar()); i <= last; ++i) {
    const TBar& b = chart->Bar(i);
    const double x = view->BarToPixelF(i);
    // Tested on the unrounded column, so a far-off bar is skipped before its position becomes an
    // integer pixel.
    if (x < -32000 || x > 32000)
      continue;
    const int32_t px = view->BarToPixel(i);
    p.drawLine(px, view->PriceToPixel(b.High), px, view->PriceToPixel(b.Low));
    const int32_t open = view->PriceToPixel(b.Open);
    const int32_t close = view->PriceToPixel(b.Close);
    p.drawLine(px - tick, open, px, open);
    p.drawLine(px, close, px + tick, close);
  }
  p.setPen(old);
}
