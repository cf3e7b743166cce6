/*
 * Paints a price chart box: bars in five styles, overlay charts, grid, value tags, hit markers and
 * crosshair. PaintChartBox runs a full paint from back to front and recalculates the view first,
 * because the later steps map prices and bars through it. DrawBars turns the visible bars into
 * draw records, one per bar or reduced to pixel columns, and draws them in pieces cut at the hit
 * markers. The hot bar and the crosshair are built as overlay items instead of being drawn into
 * the picture, so they have their own draw and erase calls.
 */
#include "chart/box/chartboxpaint.h"
#include "chart/box/hits.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>

#include "chart/box/chartbox.h"
#include "chart/box/chartoverlay.h"
#include "chart/view/chartview.h"
#include "chart/box/columnreduce.h"
#include "chart/box/hotbar.h"
#include "chart/box/paintcontext.h"
#include "chart/box/pricebox.h"
#include "chart/box/pricelabelbox.h"
#include "chart/box/pricestudybox.h"
#include "chart/view/scalemath.h"
#include "chart/box/timebox.h"
#include "core/data/chart.h"
#include "core/log/log.h"
#include "core/settings/qvinifile.h"

namespace {

// One bar, or one pixel column of bars, ready to draw.
struct TDrawBar {
  int32_t x;
  // When a record stands for several bars, open is that of the first bar and close that of the
  // last, while high and low span them all.
  float open, high, low, close;
  int colour;  // index into the pass's colours
};

// Pixel columns of bar numbers without the virtual calls of the view: the
// same arithmetic as the box's XToPixel.
class TColumnMap {
public:
  // Copies the box's scale once, so a map serves one paint only and must be rebuilt after a
  // scroll, zoom or resize. It takes the address of bar 1 and indexes from there, so the chart
  // must hold at least one bar and keep its bars in one contiguous array.
  TColumnMap(const TQvChartBox& box, const TChart& chart)
      : bars_(&chart.Bar(1)),
        calendar_(box.State().CalendarDays()),
        origin_(box.XOrigin()),
        span_(box.XSpan()),
        left_(box.PaintLeft()),
        width_(box.PaintWidth())
  {
  }
  // Bar numbers start at 1 and are not range checked here; callers clamp them to 1..TotalBarCount
  // first.
  const TBar& Bar(int32_t n) const { return bars_[n - 1]; }
  // XColumn and RoundToInt, inline: this runs once for every visible bar.
  int32_t Column(int32_t n) const
  {
    // On a calendar axis the horizontal unit is the bar's date, otherwise its number.
    const float x = calendar_ ? float(bars_[n - 1].Date) : float(n);
    if (x < 0.1f)
      return 0;
    if (span_ == 0)
      return left_;
    // With origin 100, span 50, width 500 and left edge 10, bar 120 gives 20 * 500 / 50 = 200, and
    // so column 210.
    const double v = (double(x) - origin_) * double(width_) / span_;
    if (!std::isfinite(v))
      return left_;
    // Rounded before the whole-pixel left edge is added; kept inside int32.
    const double r = std::nearbyint(v) + double(left_);
    // Converting a double outside the int32 range is undefined in C++, so far-off columns saturate
    // at the limits. Callers drop them with their 32000 test.
    if (r >= 2147483647.0)
      return std::numeric_limits<int32_t>::max();
    if (r <= -2147483648.0)
      return std::numeric_limits<int32_t>::min();
    return int32_t(r);
  }

  // The last bar from i to last on column c, the column of bar i. Bar numbers
  // map to columns in order, so the end of a run is found near its estimate.
  int32_t LastBarOnColumn(int32_t i, int32_t c, int32_t last) const
  {
    // Dates are not evenly spaced, so no estimate is possible on a calendar axis and the run is
    // reported as bar i alone. Callers still work, they just look up every bar.
    if (calendar_ || span_ == 0 || width_ <= 0)
      return i;
    // Inverts Column at half a pixel past c. With origin 0, span 1000, width 500 and left edge 10,
    // column 210 gives 200.5 * 1000 / 500 = 401. In the default rounding mode bars 399 to 401
    // share that column, as 200.5 rounds to even, so the estimate is already the end of the run.
    const double estimate = origin_ + (double(c - left_) + 0.5) * span_ / double(width_);
    int32_t j = std::isfinite(estimate) && estimate < double(last) ? int32_t(estimate) : last;
    // Keeps the estimate between the starting bar and the last allowed one, so the two walks below
    // cannot leave that range.
    j = std::clamp(j, i, last);
    // Rounding can put the estimate a little off: first step back until the bar is on column c,
    // which bar i is at the latest, then forward to the end of the run.
    while (j > i && Column(j) != c)
      --j;
    while (j < last && Column(j + 1) == c)
      ++j;
    return j;
  }

private:
  // Borrowed from the chart; the map must not outlive the chart or a change to its bar array.
  const TBar* bars_;
  bool calendar_;
  double origin_;
  double span_;
  int32_t left_;
  int32_t width_;
};

// Column of bar i for bars met in rising order, worked out once per column.
class TRunColumns {
public:
  // Holds the map by reference, so the map must outlive this object. Runs stop at last, even if
  // more bars share the column.
  TRunColumns(const TColumnMap& map, int32_t last) : map_(map), last_(last) {}
  int32_t operator()(int32_t i)
  {
    // A bar inside the known run is answered from the cache. Stepping back before the run also
    // works, but costs a new lookup.
    if (i > runEnd_ || i < runStart_) {
      column_ = map_.Column(i);
      runStart_ = i;
      runEnd_ = map_.LastBarOnColumn(i, column_, last_);
    }
    return column_;
  }

private:
  const TColumnMap& map_;
  int32_t last_;
  // The run starts out empty, 1..0, so the first call looks its column up.
  int32_t runStart_ = 1;
  int32_t runEnd_ = 0;
  int32_t column_ = 0;
};

enum TBarKind { bkCandles, bkCloseLine, bkOHLC, bkColorBars, bkColorByPeriod };

// Several style flags may be set at once; the first match decides, so the order of the tests is
// part of the result.
TBarKind KindOf(const TQvState& s)
{
  // Tested in the order colour bars, colour by period, OHLC, candles, close line.
  if (s.IsColorBars())
    return bkColorBars;
  if (s.IsColorByPeriod())
    return bkColorByPeriod;
  if (s.IsOHLC())
    return bkOHLC;
  if (s.IsCandles())
    return bkCandles;
  if (s.IsCloseLine())
    return bkCloseLine;
  // A state with none of the flags set draws as OHLC.
  return bkOHLC;
}

// Colour index of a bar drawn by period: 0 period 1, 1 period 2, 2 black.
class TPeriodOf {
public:
  explicit TPeriodOf(char interval) : interval_(interval) {}
  int operator()(TDateTime date)
  {
    // Only the intervals 'I' and 'D' alternate colours; bars of other intervals all take index 2.
    if (interval_ != 'I' && interval_ != 'D')
      return 2;
    // Bars come in date order: most share the day (intraday) or the week
    // (daily) of the bar before, whose answer is kept with its date span.
    if (date >= spanStart_ && date < spanEnd_)
      return last_;
    const int64_t day = int64_t(std::floor(date));
    if (interval_ == 'I') {
      // A bar is built only to get Day() from the date; an odd result takes period 1, an even one
      // period 2.
      TBar b;
      b.Date = date;
      last_ = b.Day() % 2 == 1 ? 0 : 1;
      spanStart_ = double(day);
      spanEnd_ = spanStart_ + 1.0;
    } else {
      // Weeks are counted in blocks of seven from day zero of the date scale. Day 45000 gives week
      // 6428, which is even and so period 2, and the answer is kept for days 44996 up to but not
      // including 45003.
      const int64_t week = day / 7;
      last_ = week % 2 != 0 ? 0 : 1;
      spanStart_ = double(week * 7);
      spanEnd_ = spanStart_ + 7.0;
    }
    return last_;
  }

private:
  char interval_;
  // The span starts empty, with its end before its start, so no date matches until a first answer
  // is worked out.
  double spanStart_ = 1.0;
  double spanEnd_ = 0.0;
  int last_ = 0;
};

QPen SolidPen(TColor colour, int width)
{
  return QPen(ColorToQColor(colour), width, Qt::SolidLine);
}

// Values shared by the draw helpers during one DrawBars call. It holds references, so it must not
// be kept after that call.
struct TPass {
  TQvChartBox& box;
  TPaintContext& canvas;
  const TChartView& view;
  // Lengths of 1, 2 and 3 units converted once by the canvas, used for pen widths and for half the
  // width of ticks and bodies.
  int32_t s1, s2, s3;
  bool thick;

  int32_t Row(float price) const { return view.PriceToPixel(price); }
};

// High-low line, open tick left, close tick right; colour per entry of pens.
void DrawTicked(const TPass& pass, const std::vector<TDrawBar>& bars, const std::vector<QPen>& pens)
{
  QPainter& p = pass.canvas.Painter();
  // One batch per pen lets the pen be set once per colour rather than once per bar. A record's
  // colour is used as an index here, so it must be smaller than the number of pens.
  std::vector<TLineBatch> batches(pens.size());
  for (const TDrawBar& b : bars) {
    TLineBatch& batch = batches[size_t(b.colour)];
    const int32_t open = pass.Row(b.open);
    const int32_t close = pass.Row(b.close);
    batch.Add(b.x, pass.Row(b.high), b.x, pass.Row(b.low));
    batch.Add(b.x - pass.s3, open, b.x, open);
    batch.Add(b.x, close, b.x + pass.s3, close);
  }
  for (size_t i = 0; i < pens.size(); ++i) {
    if (batches[i].Size() == 0)
      continue;
    p.setPen(pens[i]);
    batches[i].Flush(p);
  }
}

// Colour bars: the high-low line in the background colour, then ticks and the
// open-close line in the rising or falling colour.
void DrawColorBars(const TPass& pass, const std::vector<TDrawBar>& bars, const QPen& back,
                   const QPen& up, const QPen& down)
{
  QPainter& p = pass.canvas.Painter();
  TLineBatch ranges, ups, downs;
  for (const TDrawBar& b : bars) {
    ranges.Add(b.x, pass.Row(b.high), b.x, pass.Row(b.low));
    // A bar that closes at its open counts as falling here, whereas candles treat it as rising.
    TLineBatch& batch = b.close > b.open ? ups : downs;
    const int32_t open = pass.Row(b.open);
    const int32_t close = pass.Row(b.close);
    batch.Add(b.x - pass.s3, open, b.x, open);
    batch.Add(b.x, close, b.x + pass.s3, close);
    batch.Add(b.x, open, b.x, close);
  }
  // The background lines must be flushed first, or they would cover the coloured ticks and
  // open-close lines.
  p.setPen(back);
  ranges.Flush(p);
  p.setPen(up);
  ups.Flush(p);
  p.setPen(down);
  downs.Flush(p);
}

// Candles, one at a time, as the bodies may overlap.
void DrawCandles(const TPass& pass, const std::vector<TDrawBar>& bars, TColor outline)
{
  QPainter& p = pass.canvas.Painter();
  const TChartColors& c = pass.box.Colors();
  p.setPen(SolidPen(outline, pass.s1));
  for (const TDrawBar& b : bars) {
    const int32_t open = pass.Row(b.open);
    const int32_t close = pass.Row(b.close);
    p.setBrush(ColorToQColor(b.close >= b.open ? c.CandleUp : c.CandleDown));
    p.drawLine(b.x, pass.Row(b.high), b.x, pass.Row(b.low));
    // When open and close fall on the same row the body has no height, so a single line of the
    // body's width stands in for the rectangle.
    if (open == close)
      p.drawLine(b.x - pass.s3, open, b.x + pass.s3, open);
    else
      p.drawRect(QRect(QPoint(b.x - pass.s3, std::min(open, close)),
                       QPoint(b.x + pass.s3, std::max(open, close))));
  }
  // Leaves no fill behind for shapes drawn later in the same pass.
  p.setBrush(Qt::NoBrush);
}

// Candles of whole pixel columns: the wick, then a body one column wide.
void DrawColumnCandles(const TPass& pass, const std::vector<TDrawBar>& bars)
{
  QPainter& p = pass.canvas.Painter();
  const TChartColors& c = pass.box.Colors();
  TLineBatch wicks, ups, downs;
  for (const TDrawBar& b : bars) {
    wicks.Add(b.x, pass.Row(b.high), b.x, pass.Row(b.low));
    (b.close >= b.open ? ups : downs).Add(b.x, pass.Row(b.open), b.x, pass.Row(b.close));
  }
  // Wicks go down first so the coloured bodies, drawn in the same pixel column, cover their middle
  // part.
  p.setPen(SolidPen(clBlack, pass.s1));
  wicks.Flush(p);
  p.setPen(SolidPen(c.CandleUp, pass.s1));
  ups.Flush(p);
  p.setPen(SolidPen(c.CandleDown, pass.s1));
  downs.Flush(p);
}

// Per bar or per column records of bars first..last.
void Collect(const TColumnMap& map, int32_t first, int32_t last, bool columns, bool byPeriod,
             char interval, std::vector<TDrawBar>& out, std::vector<TColumnBar>& scratch)
{
  // Cleared before the range test because the caller reuses this buffer: an empty range must yield
  // no records instead of those of the previous piece. That happens when a piece consists only of
  // the pending provisional bar.
  out.clear();
  if (last < first)
    return;
  TPeriodOf periodOf(interval);
  if (!columns) {
    for (int32_t i = first; i <= last; ++i) {
      const TBar& b = map.Bar(i);
      const int32_t x = map.Column(i);
      // Skips bars far outside the canvas. Column may return the int32 limits, and adding the tick
      // width to those would overflow.
      if (x < -32000 || x > 32000)
        continue;
      out.push_back(TDrawBar{x, b.Open, b.High, b.Low, b.Close, byPeriod ? periodOf(b.Date) : 0});
    }
    return;
  }
  if (byPeriod) {
    // At most one record per column and period colour, however often the
    // colours alternate within the column: the cost follows the pixels.
    TDrawBar open[3];
    // One open record per period colour for the current column; have tells which of them are
    // filled.
    bool have[3] = {false, false, false};
    int32_t column = 0;
    const auto flush = [&] {
      for (int k = 0; k < 3; ++k) {
        if (have[k] && open[k].x >= -32000 && open[k].x <= 32000)
          out.push_back(open[k]);
        have[k] = false;
      }
    };
    TRunColumns columnOf(map, last);
    for (int32_t i = first; i <= last; ++i) {
      const TBar& b = map.Bar(i);
      const int32_t x = columnOf(i);
      // The starting value 0 needs no special case: nothing is held before the first bar, so a
      // flush at that point writes nothing.
      if (x != column) {
        flush();
        column = x;
      }
      const int k = periodOf(b.Date);
      TDrawBar& r = open[k];
      if (have[k]) {
        // Merging keeps the first open. Bars with open, high, low, close of 10, 12, 9, 11 and 11,
        // 15, 10, 14 become 10, 15, 9, 14.
        r.high = std::max(r.high, b.High);
        r.low = std::min(r.low, b.Low);
        r.close = b.Close;
        continue;
      }
      r = TDrawBar{x, b.Open, b.High, b.Low, b.Close, k};
      have[k] = true;
    }
    // The last column has no following column to trigger its flush.
    flush();
    return;
  }
  ReduceColumns(
      first, last, TRunColumns(map, last),
      [&](int32_t i) {
        const TBar& b = map.Bar(i);
        return TBarValues{b.Open, b.High, b.Low, b.Close};
      },
      scratch);
  out.reserve(scratch.size());
  for (const TColumnBar& c : scratch) {
    if (c.column < -32000 || c.column > 32000)
      continue;
    // The first value of the column serves as the open and the last as the close; the colour is 0
    // because this path is not split by period.
    out.push_back(TDrawBar{c.column, c.first, c.high, c.low, c.last, 0});
  }
}

// The close line over bars first..last (future bars included), joined to the
// bar before first.
void DrawCloseLine(const TPass& pass, const TColumnMap& map, int32_t first, int32_t last,
                   int32_t lastReal, bool columns, bool provisional,
                   std::vector<TColumnBar>& scratch)
{
  QPainter& p = pass.canvas.Painter();
  // Three batches for three pens. Red is flushed last, so the provisional segment lies over the
  // others.
  TLineBatch real, future, red;
  auto batchFor = [&](int32_t bar) -> TLineBatch& {
    // A segment takes the colour of the bar it ends on, so the step from the last real bar to the
    // first future one is already drawn as future.
    if (bar > lastReal)
      return future;
    return provisional && bar == lastReal ? red : real;
  };
  auto point = [&](int32_t bar) { return QPointF(map.Column(bar), pass.Row(map.Bar(bar).Close)); };
  if (!columns) {
    // Bar 1 has no bar before it, so the first possible segment ends at bar 2.
    for (int32_t i = std::max(first, 2); i <= last; ++i) {
      const double x = map.Column(i);
      if (x < -32000 || x > 32000)
        continue;
      batchFor(i).Add(QLineF(point(i - 1), point(i)));
    }
  } else {
    // Runs of bars that share a pen colour, reduced column by column.
    const int32_t realEnd = provisional ? lastReal - 1 : lastReal;
    // With last real bar 100 and a visible range of 50 to 105, a pending provisional bar gives the
    // runs 50..99, 100..100 and 101..105. Without one the middle run is 101..100, which is empty
    // and skipped.
    const int32_t runs[3][2] = {{first, std::min(last, realEnd)},
                                {std::max(first, realEnd + 1), std::min(last, lastReal)},
                                {std::max(first, lastReal + 1), last}};
    for (const auto& run : runs) {
      const int32_t from = run[0];
      const int32_t to = run[1];
      if (from > to)
        continue;
      // The last bar of a run can choose the batch for the whole run, because the runs were cut
      // where the colour changes.
      TLineBatch& batch = batchFor(to);
      ReduceColumns(
          from, to, TRunColumns(map, to),
          [&](int32_t i) {
            const float c = map.Bar(i).Close;
            return TBarValues{c, c, c, c};
          },
          scratch);
      // Starts from the close of the bar before the run, so that neither a colour change nor a cut
      // at a hit marker leaves a gap in the line.
      QPointF prev = from > 1 ? point(from - 1) : QPointF();
      bool havePrev = from > 1;
      for (const TColumnBar& c : scratch) {
        if (c.column < -32000 || c.column > 32000) {
          // After a skipped column the line restarts at the next visible one instead of being
          // drawn across the gap.
          havePrev = false;
          continue;
        }
        const QPointF firstPt(c.column, pass.Row(c.first));
        if (havePrev)
          batch.Add(QLineF(prev, firstPt));
        // A column with several bars gets a vertical stroke over the range of their closes; with a
        // single bar the joining segment is enough.
        if (c.firstIndex != c.lastIndex)
          batch.Add(c.column, pass.Row(c.high), c.column, pass.Row(c.low));
        prev = QPointF(c.column, pass.Row(c.last));
        havePrev = true;
      }
    }
  }
  p.setPen(SolidPen(pass.box.ForegroundColor(), pass.s1));
  real.Flush(p);
  p.setPen(SolidPen(clWhite, pass.s1));
  future.Flush(p);
  p.setPen(SolidPen(clRed, pass.s1));
  red.Flush(p);
}

// Fixed-colour marker of a set-up hit at bar x over its high or low.
void DrawHitMarker(const TPass& pass, int32_t x, const TBar& bar, uint8_t kind)
{
  if (kind > 4)
    return;
  QPainter& p = pass.canvas.Painter();
  // Half width, height and gap to the bar. If a unit is one pixel these are 2, 4 and 2.
  const int32_t w = pass.canvas.ScaleToCanvas(5) / 2;
  const int32_t h = pass.canvas.ScaleToCanvas(4);
  const int32_t g = h / 2;
  // Kinds 0, 2 and 4 sit above the high; 1 and 3 sit below the low.
  const bool atHigh = kind == 0 || kind == 2 || kind == 4;
  const int32_t anchor = pass.Row(atHigh ? bar.High : bar.Low);
  if (kind <= 2) {
    // Kinds 0 to 2 are a solid block made of horizontal lines. With the anchor at row 100 and the
    // sizes above, a block over the high covers rows 94 to 98 and one under the low rows 102 to
    // 106.
    const int32_t top = kind == 1 ? anchor + g : anchor - h - g;
    p.setPen(SolidPen(clFuchsia, pass.s1));
    for (int32_t y = top; y <= top + h; ++y)
      p.drawLine(x - w, y, x + w, y);
    return;
  }
  // Kinds 3 and 4 are an open arrowhead whose tip is nearest the bar. With the anchor at row 100,
  // kind 3 has its tip at 102 and its base at 106, kind 4 its tip at 98 and its base at 94.
  const int32_t tip = kind == 3 ? anchor + g : anchor - g;
  const int32_t base = kind == 3 ? anchor + h + g : anchor - h - g;
  p.setPen(SolidPen(clBlue, pass.s1));
  p.drawLine(x - w, base, x, tip);
  p.drawLine(x, tip, x + w, base);
  p.drawPoint(x + w, base);
}

// Visible bars with a hit that draws a marker, in bar order, with their kinds.
std::vector<std::pair<int32_t, uint8_t>> VisibleHits(const THits* hits, int32_t first, int32_t last)
{
  std::vector<std::pair<int32_t, uint8_t>> found;
  if (!hits || hits->Count() == 0)
    return found;
  std::vector<int32_t> bars;
  for (int i = 0; i < hits->Count(); ++i) {
    const int32_t bar = hits->Item(i).Bar;
    if (bar >= first && bar <= last)
      bars.push_back(bar);
  }
  // DrawBars walks the result once from left to right, so it must be sorted. Dropping duplicates
  // gives a bar with several hits one marker, of the kind FindHit reports.
  std::sort(bars.begin(), bars.end());
  bars.erase(std::unique(bars.begin(), bars.end()), bars.end());
  for (const int32_t bar : bars) {
    uint8_t kind = 0;
    if (hits->FindHit(bar, kind) && kind <= 4)
      found.emplace_back(bar, kind);
  }
  return found;
}

// A strip reads its scale from the box but keeps its own picture: on screen
// the picture is redrawn at the strip's next paint, after this one; a print
// paints the strip into the printer area its page layout gave it.
void PaintStrip(TQvChartBox& box, TPaintContext& canvas, TQvGraphBox* strip)
{
  if (!strip)
    return;
  if (!canvas.Printing()) {
    strip->Invalidate();
    return;
  }
  const QRect area = strip->PrintRect();
  if (strip->isHidden() || area.isEmpty())
    return;
  QPainter& p = canvas.Painter();
  // The save and restore pair keeps the strip's clip, pen and font from reaching the chart. The
  // exception is caught between them so that restore still runs.
  p.save();
  p.setClipRect(area);
  TPaintContext stripCanvas(p, box.logicalDpiX(), area);
  try {
    strip->RenderTo(stripCanvas);
  } catch (const std::exception& e) {
    LogDebug(QString::fromUtf8(e.what()));
  }
  p.restore();
}

}  // namespace

// Draws the visible bars in pieces that end at bars with hit markers. The painter's pen and brush
// are put back at the end, which is why exceptions are caught piece by piece and not left to
// escape.
void DrawBars(TQvChartBox& box, TPaintContext& canvas, TBarDrawPath path)
{
  const TChart* chart = box.Chart();
  const TChartView* view = box.View();
  if (!chart || chart->TotalBarCount() == 0)
    return;
  QPainter& p = canvas.Painter();
  const QPen oldPen = p.pen();
  const QBrush oldBrush = p.brush();
  box.SetCurrentPeriodColor(box.Colors().Period1);

  const TPass pass{box, canvas, *view, canvas.ScaleToCanvas(1), canvas.ScaleToCanvas(2),
                   canvas.ScaleToCanvas(3), box.State().ThickBars()};
  // Must come after the test for an empty chart, since the map takes the address of bar 1.
  const TColumnMap map(box, *chart);
  const int32_t first = std::max(1, view->FirstVisibleBar());
  // The total count includes future bars, which only the close line draws; the other styles stop
  // at lastReal.
  const int32_t last = std::min(view->LastVisibleBar(), chart->TotalBarCount());
  const int32_t lastReal = chart->BarCount();
  const bool provisional = chart->ProvisionalPending();
  // Automatic mode reduces to columns once there are more bars than pixels: 1200 bars on 800
  // pixels are reduced, 800 bars are not.
  const bool columns = path == TBarDrawPath::Columns ||
                       (path == TBarDrawPath::Auto && last - first + 1 > box.PaintWidth());
  const TBarKind kind = KindOf(box.State());
  const TChartColors& colours = box.Colors();

  // Kept between paints to reuse their memory. Their contents are valid only within one piece, as
  // the next Collect overwrites them.
  static thread_local std::vector<TColumnBar> scratch;
  static thread_local std::vector<TDrawBar> records;

  // Bars a..b, joined (close line) to the bar before a.
  const auto drawRange = [&](int32_t a, int32_t b) {
    if (kind == bkCloseLine) {
      DrawCloseLine(pass, map, a, b, lastReal, columns, provisional, scratch);
      return;
    }
    // Bars after the last real one are not drawn; a pending provisional bar
    // is drawn on its own in red.
    const int32_t realLast = std::min(b, lastReal);
    // True only if this piece reaches the pending bar. For a piece 90..105 with last real bar 100,
    // bars 90 to 99 are drawn normally and bar 100 in red.
    const bool redLast = provisional && realLast == lastReal && a <= lastReal;
    const int32_t bulkLast = redLast ? realLast - 1 : realLast;
    const bool byPeriod = kind == bkColorByPeriod;
    Collect(map, a, bulkLast, columns, byPeriod, chart->Interval(), records, scratch);
    std::vector<TDrawBar> red;
    // Collected without column reduction or period colours, so its colour index is 0 and the
    // single red pen below is enough.
    if (redLast)
      Collect(map, lastReal, lastReal, false, false, chart->Interval(), red, scratch);
    const int tickWidth = pass.thick ? pass.s2 : pass.s1;
    switch (kind) {
    case bkOHLC:
      DrawTicked(pass, records, {SolidPen(box.ForegroundColor(), tickWidth)});
      DrawTicked(pass, red, {SolidPen(clRed, tickWidth)});
      break;
    case bkColorByPeriod:
      DrawTicked(pass, records,
                 {SolidPen(colours.Period1, tickWidth), SolidPen(colours.Period2, tickWidth),
                  SolidPen(clBlack, tickWidth)});
      DrawTicked(pass, red, {SolidPen(clRed, tickWidth)});
      break;
    case bkColorBars:
      DrawColorBars(pass, records, SolidPen(colours.ColorBarBackground, pass.s2),
                    SolidPen(colours.ColorBarIncreasing, pass.s2),
                    SolidPen(colours.ColorBarDecreasing, pass.s2));
      DrawColorBars(pass, red, SolidPen(clRed, pass.s2), SolidPen(clRed, pass.s2),
                    SolidPen(clRed, pass.s2));
      break;
    case bkCandles:
      // A price range of zero leaves no scale for the bodies, so no candles are drawn.
      if (view->PriceRange() != 0) {
        if (columns)
          DrawColumnCandles(pass, records);
        else
          DrawCandles(pass, records, clBlack);
        DrawCandles(pass, red, clRed);
      }
      break;
    // Handled at the top of drawRange; the case only completes the switch over the enum.
    case bkCloseLine:
      break;
    }
  };
  // A failure costs only the piece or marker being drawn; it is logged and the rest of the chart
  // goes on.
  const auto guarded = [](const auto& draw) {
    try {
      draw();
    } catch (const std::exception& e) {
      LogDebug(QString::fromUtf8(e.what()));
    }
  };

  // Each hit marker is drawn right after its bar (after its pixel column when
  // bars share columns), so later bars draw over it as on every device.
  const std::vector<std::pair<int32_t, uint8_t>> hits = VisibleHits(box.Hits(), first, last);
  int32_t from = first;
  // With visible bars 1 to 300 and hits on 50 and 120, drawn bar by bar, the order is bars 1..50,
  // marker, 51..120, marker, 121..300.
  for (size_t h = 0; h < hits.size();) {
    int32_t to = hits[h].first;
    // Extends the piece to the end of the pixel column; cutting inside a column would reduce it in
    // two halves, the second painted over the marker.
    if (columns)
      to = map.LastBarOnColumn(to, map.Column(to), last);
    if (to >= from)
      guarded([&] { drawRange(from, to); });
    // Draws the markers of all hits up to the cut, which may be several in column mode. The cut is
    // at or after the current hit, so the loop always moves on.
    for (; h < hits.size() && hits[h].first <= to; ++h) {
      const int32_t bar = hits[h].first;
      guarded([&] { DrawHitMarker(pass, map.Column(bar), chart->Bar(bar), hits[h].second); });
    }
    from = std::max(from, to + 1);
  }
  if (from <= last)
    guarded([&] { drawRange(from, last); });
  p.setPen(oldPen);
  p.setBrush(oldBrush);
}

// Draws another chart's bars at the columns of the main chart's bars with matching dates, on the
// overlay's own price scale. The overlay's visible range and scale must be set beforehand, as
// PaintOverlays does.
void DrawOverlayBars(TQvChartBox& box, TPaintContext& canvas, TChartOverlay& overlay)
{
  const TChart* chart = box.Chart();
  const TChart* bars = overlay.OverlayChart();
  const TChartScaleContext& sc = overlay.ScaleContext();
  if (!chart || !bars || chart->BarCount() == 0)
    return;
  QPainter& p = canvas.Painter();
  const QPen oldPen = p.pen();
  const QBrush oldBrush = p.brush();
  box.SetCurrentPeriodColor(box.Colors().Period1);
  const TChartColors& colours = box.Colors();
  const int32_t s1 = canvas.ScaleToCanvas(1);
  const int32_t s2 = canvas.ScaleToCanvas(2);
  const int32_t s3 = canvas.ScaleToCanvas(3);
  const bool calendar = box.State().CalendarDays();
  const int32_t lastReal = chart->BarCount();
  const float shift = overlay.PriceShift();
  const int type = overlay.BarType();
  TPeriodOf periodOf(chart->Interval());
  // The shift is added to the price before scaling, so with a shift of 5 a price of 50 lands on
  // the row of 55.
  const auto row = [&](float price) { return RoundToInt(sc.PriceToPixelF(price + shift)); };
  p.setPen(SolidPen(box.ForegroundColor(), s1));
  bool havePrev = false;
  QPoint prev;
  for (int32_t i = overlay.FirstVisibleBar(); i <= overlay.LastVisibleBar(); ++i) {
    try {
      const TBar& b = bars->Bar(i);
      // The time shift counts bars of the main chart: a date found at bar 40 with a shift of 3 is
      // drawn at bar 43.
      const int32_t n = chart->BarOfDate(b.Date) + overlay.TimeShift();
      if (n < 1 || n > lastReal) {
        // A bar without a place on the main chart breaks the close line rather than joining its
        // neighbours.
        havePrev = false;
        continue;
      }
      const double column = sc.XToPixelF(calendar ? float(chart->Bar(n).Date) : float(n));
      // Written as a negated range test so that a NaN column is rejected too.
      if (!(column >= -32000 && column <= 32000)) {
        havePrev = false;
        continue;
      }
      const int32_t x = RoundToInt(column);
      const int32_t open = row(b.Open), high = row(b.High), low = row(b.Low), close = row(b.Close);
      // Type 0 draws candles, 1 the close line, 3 colour bars and 4 ticked bars coloured by
      // period; other values give plain ticked bars.
      switch (type) {
        case 0:
          p.setPen(SolidPen(clBlack, s1));
          p.setBrush(ColorToQColor(b.Close >= b.Open ? colours.CandleUp : colours.CandleDown));
          p.drawLine(x, high, x, low);
          if (open == close)
            p.drawLine(x - s3, open, x + s3, open);
          else
            p.drawRect(QRect(QPoint(x - s3, std::min(open, close)), QPoint(x + s3, std::max(open, close))));
          break;
        case 1:
          p.setPen(SolidPen(box.ForegroundColor(), s1));
          if (havePrev)
            p.drawLine(prev, QPoint(x, close));
          break;
        case 3:
          p.setPen(SolidPen(colours.ColorBarBackground, s2));
          p.drawLine(x, high, x, low);
          p.setPen(SolidPen(b.Close > b.Open ? colours.ColorBarIncreasing : colours.ColorBarDecreasing, s2));
          p.drawLine(x - s3, open, x, open);
          p.drawLine(x, close, x + s3, close);
          p.drawLine(x, open, x, close);
          break;
        default: {
          TColor pen = box.ForegroundColor();
          if (type == 4) {
            const int k = periodOf(b.Date);
            pen = k == 0 ? colours.Period1 : k == 1 ? colours.Period2 : clBlack;
          }
          p.setPen(SolidPen(pen, s1));
          p.drawLine(x, high, x, low);
          p.drawLine(x - s3, open, x, open);
          p.drawLine(x, close, x + s3, close);
          break;
        }
      }
      prev = QPoint(x, close);
      havePrev = true;
    } catch (const std::exception& e) {
      LogDebug(QString::fromUtf8(e.what()));
    }
  }
  p.setPen(oldPen);
  p.setBrush(oldBrush);
}

void PaintOverlays(TQvChartBox& box, TPaintContext& canvas)
{
  TChartOverlayList* list = box.ChartOverlays();
  const TChartView* view = box.View();
  if (!list || !box.Chart())
    return;
  const int32_t top = view->TopMarginPixels();
  const int32_t bottom = view->BottomMarginPixels();
  TChartScaleContext area;
  // Overlays share the box's horizontal scale but only use the rows between the margins: a height
  // of 400 with margins of 20 and 30 leaves 350 rows, starting 20 below the top.
  area.Init(box.PaintWidth(), box.PaintHeight() - top - bottom, box.PaintLeft(),
            box.PaintTop() + top, box.XSpan(), 0, box.XOrigin(), 0, false, 0, 0);
  for (int i = 0; i < list->Count(); ++i) {
    TChartOverlay* overlay = list->Items(i);
    if (!overlay->Visible())
      continue;
    // The order matters: the visible range is set before the high and low are asked for, and those
    // two prices then make the scale that DrawOverlayBars uses.
    overlay->SetVisibleRange(view->FirstVisibleBar(), view->LastVisibleBar());
    float high = 0, low = 0;
    overlay->GetHighLow(high, low);
    if (high < low)
      continue;
    overlay->SetScale(area, high, low, box.LogScale());
    DrawOverlayBars(box, canvas, *overlay);
  }
}

// Builds overlay items that trace bar n in its current style, in the given pen colour, without
// touching the picture. The list is empty for a number outside 1..BarCount, for the close line,
// and for candles when the price range is zero.
std::vector<TOverlayItem> RedrawBar(TQvChartBox& box, int32_t n, TColor pen)
{
  std::vector<TOverlayItem> items;
  const TChart* chart = box.Chart();
  if (!chart || n < 1 || n > chart->BarCount())
    return items;
  const TBarKind kind = KindOf(box.State());
  if (kind == bkCloseLine)
    return items;
  const TChartView& v = *box.View();
  const TBar& b = chart->Bar(n);
  const double x = v.BarToPixel(n);
  const double high = v.PriceToPixel(b.High);
  const double low = v.PriceToPixel(b.Low);
  const double open = v.PriceToPixel(b.Open);
  const double close = v.PriceToPixel(b.Close);
  // A fixed pixel length, as these items are not scaled to a canvas.
  const int tick = 3;
  auto line = [&](double x1, double y1, double x2, double y2) {
    TOverlayItem item = TOverlayItem::Line(olHotBar, QPointF(x1, y1), QPointF(x2, y2), pen);
    item.penWidth = kind == bkColorBars || box.State().ThickBars() ? 2 : 1;
    items.push_back(item);
  };
  if (kind == bkCandles) {
    if (v.PriceRange() == 0)
      return items;
    const TColor fill = b.Close >= b.Open ? box.Colors().CandleUp : box.Colors().CandleDown;
    line(x, high, x, low);
    if (open == close)
      line(x - tick, open, x + tick, open);
    else
      items.push_back(TOverlayItem::Rect(olHotBar, QPointF(x - tick, std::min(open, close)),
                                         QPointF(x + tick, std::max(open, close)), pen, 0, fill));
    return items;
  }
  line(x, high, x, low);
  line(x - tick, open, x, open);
  line(x, close, x + tick, close);
  if (kind == bkColorBars)
    line(x, open, x, close);
  return items;
}

void DrawGrid(TQvChartBox& box, TPaintContext& canvas)
{
  // The rows come from the price axis ticks, so grid lines and axis labels agree; without ticks
  // there is no grid.
  const std::vector<float> ticks = box.AxisTicks(canvas);
  if (ticks.empty())
    return;
  QPainter& p = canvas.Painter();
  const QPen oldPen = p.pen();
  const QBrush oldBrush = p.brush();
  p.setPen(QPen(ColorToQColor(clSilver), 1, Qt::DotLine));
  p.setBrush(Qt::NoBrush);
  const int32_t left = box.PaintLeft();
  const int32_t right = left + box.PaintWidth();
  for (const float y : ticks) {
    const int32_t row = box.View()->PriceToPixel(y);
    p.drawLine(left, row, right, row);
  }
  p.setPen(oldPen);
  p.setBrush(oldBrush);
}

void DrawValueTags(TQvChartBox& box, TPaintContext& canvas, int32_t bar)
{
  if (!box.ShowIndicators())
    return;
  QPainter& p = canvas.Painter();
  int y = 0;
  auto show = [&](int slot) {
    TBoxAnalysis* a = box.IndicatorLayer(slot);
    if (!a)
      return;
    try {
      a->DisplayValues(bar, p, y);
    } catch (const std::exception& e) {
      LogError(QStringLiteral("Exception in Indicator Display: ") + a->ElementName() +
               QStringLiteral(" - ") + QString::fromUtf8(e.what()));
    }
  };
  // Shown before the range test, so the moving average lines can report values for bars after the
  // last real one, while the slots below need a real bar.
  show(ciMovingAverageLines);
  if (!box.Chart() || bar > box.Chart()->BarCount())
    return;
  for (int slot : {int(ciMovingAveragePercent), int(ciTrueRangeMovingAverage),
                   int(ciVanticMovingAverage), int(ciBollinger), int(ciMonotonicATR)})
    show(slot);
}

void DrawShownValueTags(TQvChartBox& box, TPaintContext& canvas)
{
  const TChart* chart = box.Chart();
  if (!chart)
    return;
  // A chosen bar wins over the global setting and is limited to the last real bar: 130 on a chart
  // of 120 bars shows the values of bar 120. Without a choice the latest bar is shown, if the
  // setting allows it.
  if (box.ValuesBar() > 0)
    DrawValueTags(box, canvas, std::min(box.ValuesBar(), chart->BarCount()));
  else if (QvGlobals.ShowChartIndicatorValues)
    DrawValueTags(box, canvas, chart->BarCount());
}

// Moves a hot bar that has left the view to the nearest visible edge: with bars 50 to 150 visible,
// number 30 becomes 50 and 170 becomes 150. The view must be recalculated first, since the visible
// range decides.
void ClampHotBar(TQvChartBox& box)
{
  const TChart* chart = box.Chart();
  THotBar* hot = box.HotBar();
  if (!chart || !hot)
    return;
  const int32_t first = box.View()->FirstVisibleBar();
  const int32_t last = box.View()->LastVisibleBar();
  if (hot->Number > last)
    hot->Assign(&chart->Bar(last));
  else if (hot->Number < first)
    hot->Assign(&chart->Bar(first));
}

void DrawCrosshair(TQvChartBox& box)
{
  const QPoint c = box.CrosshairPoint();
  // Both lines go under olCrosshair, the kind that EraseCrosshair clears.
  box.SetOverlay(TOverlayItem::Line(olCrosshair, QPointF(c.x(), 0), QPointF(c.x(), box.height()),
                                    clGray));
  box.ToggleOverlay(
      TOverlayItem::Line(olCrosshair, QPointF(0, c.y()), QPointF(box.width(), c.y()), clGray));
  // The price and the bar under the point, tagged on the axes.
  if (box.Chart()) {
    box.ShowPriceMarker(box.CrosshairPrice());
    if (TQvTimeBox* axis = box.TimeBox()) {
      const int32_t bar = box.View()->BarAtPixel(c.x(), 1, ' ');
      // Without a bar under the point, the date tag is left as it is.
      if (bar > 0)
        axis->ShowDateMarker(bar);
    }
  }
  box.SetCrosshairDrawn(true);
}

// Also removes the tags on the price and time axes, which are separate boxes and may be absent.
void EraseCrosshair(TQvChartBox& box)
{
  box.ClearOverlays(olCrosshair);
  if (TQvPriceBox* axis = box.PriceBox())
    axis->ClearOverlays(olPriceTag);
  if (TQvTimeBox* axis = box.TimeBox())
    axis->ClearOverlays(olDateTag);
  box.SetCrosshairDrawn(false);
}

// Draws again at the stored point, and does nothing if the crosshair is not showing.
void RedrawCrosshair(TQvChartBox& box)
{
  if (box.CrosshairDrawn())
    DrawCrosshair(box);
}

void MoveCrosshair(TQvChartBox& box, int32_t x, int32_t y)
{
  // While the fresh flag is set there is nothing to take away. The flag is cleared below, so the
  // next move erases first.
  if (!box.CrosshairFresh())
    EraseCrosshair(box);
  box.SetCrosshairPoint(QPoint(x, y));
  box.SetCrosshairFresh(false);
  DrawCrosshair(box);
}

void PaintChartBox(TQvChartBox& box, TPaintContext& canvas)
{
  TChartView* view = box.View();
  // Opens the bracket that InvalidateIfMarginsGrew closes at the end: requests from an earlier
  // paint must not count towards this one.
  view->ClearMarginRequests();
  const TChart* chart = box.Chart();
  if (!chart || view->XSpan() == 0)
    return;
  QPainter& p = canvas.Painter();
  QFont font = p.font();
  font.setBold(false);
  p.setFont(font);
  // Must precede the hot bar clamp and all drawing, as they use the visible range and scale it
  // works out.
  view->Recalculate();
  ClampHotBar(box);

  // A fresh picture holds neither the highlight nor the marker line; both are
  // put back at the new scale. A print carries only what it draws itself.
  const bool screen = !canvas.Printing();
  // Read before ClearHighlight below, so that the end of the paint knows whether to put the
  // highlight back.
  const bool highlighted = screen && box.HotBar()->Highlighted();
  if (screen) {
    box.HotBar()->ClearHighlight();
    box.Marker()->EraseFromBox();
  }

  PaintStrip(box, canvas, box.PriceLabelBox());
  PaintStrip(box, canvas, box.PriceBox());

  // Wave bands lie under the swings and the chart objects.
  if (TBoxWaveBands* bands = box.WaveBandsLayer())
    bands->Paint(p);
  if (const TBoxSwings* swings = box.SwingsLayer())
    swings->PaintSwings(canvas);

  if (box.ShowIndicators()) {
    for (int slot = 0; slot < ciSlotCount; ++slot) {
      if (TBoxAnalysis* a = box.IndicatorLayer(slot)) {
        // Each slot is guarded on its own, so one failing indicator does not keep the others from
        // being drawn.
        try {
          a->Paint(p);
        } catch (const std::exception& e) {
          LogDebug(a->ElementName() + QStringLiteral(" - ") + QString::fromUtf8(e.what()));
        }
      }
    }
  }

  if (TBoxLineSet* lines = box.MainLineSetLayer())
    lines->Draw(p);
  if (TBoxMatrixCycles* cycles = box.MatrixCyclesLayer()) {
    try {
      cycles->Paint(canvas);
    } catch (const std::exception& e) {
      LogDebug(QStringLiteral("MatrixCycles - ") + QString::fromUtf8(e.what()));
    }
  }
  for (int n = 0; n < 3; ++n) {
    if (TBoxLineSet* set = box.ScratchLineSetLayer(n))
      set->Draw(p);
  }

  // Bars come after the indicator and line layers and so lie over them; overlay charts and the
  // grid then go over the bars.
  if (box.State().BarsShown())
    DrawBars(box, canvas);
  PaintOverlays(box, canvas);

  if (box.Grid())
    DrawGrid(box, canvas);

  if (box.State().SwingsShown() && HasPrimaryPivots(box) && box.Marker()->Shown()) {
    if (screen) {
      // On screen the marker draws itself on the box. A print has no such step, so a dotted line
      // is drawn at the marker's date, ending 10 units short of the top and bottom.
      box.Marker()->DrawOnBox();
    } else if (view->PriceRange() != 0) {
      const QPen old = p.pen();
      p.setPen(QPen(ColorToQColor(clMaroon), 1, Qt::DotLine));
      const int32_t x = view->DateToPixel(box.Marker()->Date);
      p.drawLine(x, 10, x, box.PaintHeight() - 10);
      p.setPen(old);
    }
  }

  // On screen the tags go over the kept picture, so that a crosshair that
  // moves to another bar repaints without drawing the chart again.
  if (!box.PaintingPicture())
    DrawShownValueTags(box, canvas);

  PaintStrip(box, canvas, box.PrzBox());
  PaintStrip(box, canvas, box.CppBox());
  PaintStrip(box, canvas, box.TimeBox());

  // Comes after the layers have painted, when their margin requests for this pass are in.
  view->InvalidateIfMarginsGrew();

  // Done last, so the highlight is built at the new scale and for the clamped hot bar; with the
  // bars hidden there is nothing to highlight.
  if (highlighted && box.State().BarsShown())
    box.HotBar()->Highlight();
}
