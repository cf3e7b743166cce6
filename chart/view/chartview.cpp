/*
 * Keeps the visible bar range and the margins of a chart box and derives the x and price scales
 * from them. Range changes end in Recalculate, which asks the box for the price range of the
 * visible bars and passes it to SetPriceScale. During a paint, margin requests can raise the
 * margins, and a flag then triggers another paint. The zoom tool turns two clicks into a bar range
 * through BarAtPixel and hands it to ZoomTo.
 */
#include "chart/view/chartview.h"

#include <algorithm>
#include <cmath>

#include "chart/box/chartbox.h"
#include "chart/box/overlays.h"
#include "chart/box/paintcontext.h"
#include "chart/view/scalemath.h"
#include "core/data/chart.h"
#include "core/log/beep.h"

TChartView::TChartView(TQvChartBox* box) : box_(box) {}

TPaintContext* TChartView::Canvas() const { return box_->ActiveContext(); }

TQvState& TChartView::State() const { return box_->State(); }

TChart* TChartView::Chart() const { return box_->Chart(); }

void TChartView::PushFontColor(TColor color) const { box_->PushFontColor(color); }

TColor TChartView::PopFontColor() const { return box_->PopFontColor(); }

void TChartView::PushPen(TPaintContext* canvas) const { box_->PushPen(canvas); }

void TChartView::PopPen(TPaintContext* canvas) const { box_->PopPen(canvas); }

void TChartView::PushViewPen() const { box_->PushCanvasPen(); }

void TChartView::PopViewPen() const { box_->PopCanvasPen(); }

void TChartView::SetResetMargins(int32_t top, int32_t bottom)
{
  resetTopMargin_ = top;
  resetBottomMargin_ = bottom;
}

bool TChartView::CalendarDays() const { return box_->State().CalendarDays(); }

int32_t TChartView::ControlWidth() const { return box_->width(); }

int32_t TChartView::ControlHeight() const { return box_->height(); }

int32_t TChartView::RealBarCount() const
{
  const TChart* chart = Chart();
  return chart ? chart->BarCount() : 0;
}

int32_t TChartView::TotalBarCount() const
{
  const TChart* chart = Chart();
  return chart ? chart->TotalBarCount() : 0;
}

// ---- visible range

void TChartView::SetAnchor()
{
  anchorSet_ = true;
  anchorWidth_ = box_->PaintWidth();
  anchorFirst_ = firstVisibleBar_;
  anchorLast_ = lastVisibleBar_;
}

void TChartView::SetRange(int32_t first, int32_t last)
{
  firstVisibleBar_ = first;
  lastVisibleBar_ = last;
  SetAnchor();
  Recalculate();
}

void TChartView::ScrollTo(int32_t first)
{
  // The last bar must move before firstVisibleBar_ is overwritten, as the shift is taken from the
  // old value. Bars 10 to 40 scrolled to 15 become 15 to 45.
  lastVisibleBar_ = lastVisibleBar_ + first - firstVisibleBar_;
  firstVisibleBar_ = first;
  SetAnchor();
  Recalculate();
}

void TChartView::ScrollLeft(int32_t n)
{
  // A step that would pass bar 1 is ignored, not shortened: from bar 5, a step of 5 does nothing.
  if (firstVisibleBar_ - n > 0)
    ScrollTo(firstVisibleBar_ - n);
}

void TChartView::ScrollRight(int32_t n)
{
  if (firstVisibleBar_ + n < RealBarCount())
    ScrollTo(firstVisibleBar_ + n);
}

void TChartView::ShowLastBar()
{
  const int32_t lastReal = RealBarCount();
  // Keeps the window's length and puts its right edge on the last real bar. With 500 real bars,
  // 101 to 200 becomes 401 to 500.
  if (lastVisibleBar_ < lastReal || firstVisibleBar_ > lastReal)
    ScrollTo(lastReal + firstVisibleBar_ - lastVisibleBar_);
}

// With 500 real bars and some future ones, repeated calls go from 1-500 to 351-500, 471-500, all
// bars with the future ones, and back to 1-500. Any range that does not end on the last real bar
// goes to 1-500 first.
void TChartView::CycleZoom()
{
  const int32_t lastReal = RealBarCount();
  int32_t first;
  int32_t last;
  if (lastVisibleBar_ == lastReal) {
    last = lastReal;
    if (firstVisibleBar_ == 1)
      first = lastReal - 149;
    else if (lastVisibleBar_ - firstVisibleBar_ + 1 == 150)
      first = lastReal - 29;
    else {
      first = 1;
      last = TotalBarCount();
    }
  } else {
    first = 1;
    last = lastReal;
  }
  SetRange(std::max(first, 1), last);
}

void TChartView::ZoomIn()
{
  // Drops the left half and keeps the right edge: 1 to 100 becomes 50 to 100. The limit stops
  // zooming once the middle lies 8 or more bars past the last real bar.
  const int32_t mid = (firstVisibleBar_ + lastVisibleBar_) / 2;
  if (mid < RealBarCount() + 8)
    SetRange(mid, lastVisibleBar_);
}

void TChartView::ZoomOut()
{
  // Doubles the distance between the edges to the left: 61 to 100 becomes 22 to 100.
  SetRange(std::max(1, 2 * firstVisibleBar_ - lastVisibleBar_), lastVisibleBar_);
}

void TChartView::AddLeftBars(int32_t n)
{
  // The resize anchor is left alone here, so KeepBarWidthOnResize still works from the range set
  // by the last SetRange or ScrollTo.
  firstVisibleBar_ = std::max(1, firstVisibleBar_ - n);
  Recalculate();
}

void TChartView::RemoveLeftBars(int32_t n)
{
  // The first bar stops five before the last, which leaves six bars in view: 90 to 100 less 10
  // bars gives 95 to 100.
  firstVisibleBar_ = std::min(firstVisibleBar_ + n, lastVisibleBar_ - 5);
  Recalculate();
}

void TChartView::StartAtMarker()
{
  firstVisibleBar_ = box_->MarkerBarNumber();
  Recalculate();
}

void TChartView::EndAtMarker()
{
  lastVisibleBar_ = box_->MarkerBarNumber();
  Recalculate();
}

bool TChartView::ZoomTo(int32_t first, int32_t last)
{
  // Saved before SetRange replaces the range. There is one slot, so a second zoom overwrites it
  // and UnZoom returns to the range before the latest zoom.
  unzoomFirst_ = firstVisibleBar_;
  unzoomLast_ = lastVisibleBar_;
  SetRange(first, last);
  return State().SetZoomed();
}

bool TChartView::UnZoom()
{
  SetRange(unzoomFirst_, unzoomLast_);
  return State().ClearZoomed();
}

// Scales the anchored range with the drawing width and keeps its last bar. An anchor of 101 to 201
// at width 800 becomes 151 to 201 at width 400.
void TChartView::KeepBarWidthOnResize()
{
  if (!anchorSet_ || anchorWidth_ == 0)
    return;
  const double r = double(box_->PaintWidth()) / anchorWidth_;
  // A width of 0 must not reach SetRange: it would collapse the range to one bar and store an
  // anchor width of 0, which ends later adjustments.
  if (r == 0)
    return;
  const int32_t last = anchorLast_;
  SetRange(last - RoundToInt(r * (anchorLast_ - anchorFirst_)), last);
}

int32_t TChartView::VisibleBarCount() const
{
  return std::max(0, std::min(lastVisibleBar_, RealBarCount()) - firstVisibleBar_ + 1);
}

QString TChartView::VisibleBarsText() const
{
  const int32_t n = VisibleBarCount();
  return n == 1 ? QStringLiteral("1 bar") : QString::asprintf("%d bars", n);
}

// ---- margins

void TChartView::ResetMargins()
{
  topMargin_ = resetTopMargin_;
  bottomMargin_ = resetBottomMargin_;
  Recalculate();
}

void TChartView::ShiftMargins(int32_t d)
{
  // The sum of the margins stays the same, so the bars move without changing height. The scales
  // follow at the next Recalculate.
  if (bottomMargin_ < ControlHeight() - 20) {
    topMargin_ -= d;
    bottomMargin_ += d;
  }
}

void TChartView::WidenMargins()
{
  if (topMargin_ + bottomMargin_ <= ControlHeight() - 20) {
    topMargin_ += 4;
    bottomMargin_ += 4;
  }
}

void TChartView::GrowMargins(int32_t height)
{
  if ((topMargin_ + 4) + (bottomMargin_ + 4) < height - 2)
    WidenMargins();
  else
    Beep();
}

void TChartView::ShrinkMargins()
{
  if (topMargin_ > resetTopMargin_ + 4 && bottomMargin_ > resetBottomMargin_ + 4) {
    topMargin_ -= 4;
    bottomMargin_ -= 4;
  }
}

int32_t TChartView::TopMarginPixels() const
{
  const int32_t h = ControlHeight();
  if (h == 0)
    return topMargin_;
  // Margins are stored in control rows and scaled to the drawing height: 7 rows of a 200-row
  // control are 35 on a 1000-row canvas.
  return RoundToInt(double(box_->PaintHeight()) / h * topMargin_);
}

int32_t TChartView::BottomMarginPixels() const
{
  const int32_t h = ControlHeight();
  if (h == 0)
    return bottomMargin_;
  return RoundToInt(double(box_->PaintHeight()) / h * bottomMargin_);
}

void TChartView::RequestMargins(int slot, int32_t top, int32_t bottom)
{
  if (slot < 0 || slot > 1)
    return;
  // Zero or less leaves the slot's earlier request in place. The slots add up: with a margin of 7,
  // requests of 10 and 6 ask for 16. If the next paint asks for the same, the margin already
  // covers it, so repainting stops.
  if (top > 0)
    requestTop_[slot] = top;
  if (bottom > 0)
    requestBottom_[slot] = bottom;
  int32_t wantTop = std::max(topMargin_, TopMarginRequests(2));
  int32_t wantBottom = std::max(bottomMargin_, BottomMarginRequests(2));
  if (wantTop == topMargin_ && wantBottom == bottomMargin_)
    return;
  // Only the growth is capped: margins set otherwise are kept as they are.
  CapMargins(ControlHeight(), wantTop, wantBottom);
  if (wantTop > topMargin_) {
    topMargin_ = wantTop;
    marginsGrew_ = true;
  }
  if (wantBottom > bottomMargin_) {
    bottomMargin_ = wantBottom;
    marginsGrew_ = true;
  }
}

int32_t TChartView::TopMarginRequests(int n) const
{
  int32_t sum = 0;
  for (int i = 0; i < std::min(n, 2); ++i)
    sum += requestTop_[i];
  return sum;
}

int32_t TChartView::BottomMarginRequests(int n) const
{
  int32_t sum = 0;
  for (int i = 0; i < std::min(n, 2); ++i)
    sum += requestBottom_[i];
  return sum;
}

void TChartView::ClearMarginRequests()
{
  requestTop_[0] = requestTop_[1] = 0;
  requestBottom_[0] = requestBottom_[1] = 0;
  marginsGrew_ = false;
}

void TChartView::InvalidateIfMarginsGrew()
{
  if (marginsGrew_)
    box_->Invalidate();
}

// ---- scales

void TChartView::Recalculate()
{
  // One x unit stays free on each side: bars 1 to 100 give origin 0 and span 101. Without a chart
  // there are no dates, so bar numbers are used.
  if (CalendarDays() && Chart()) {
    xOrigin_ = float(BarDate(firstVisibleBar_) - 1);
    xSpan_ = float(BarDate(lastVisibleBar_) + 1 - double(xOrigin_));
  } else {
    xOrigin_ = float(firstVisibleBar_ - 1);
    xSpan_ = float(lastVisibleBar_ + 1) - xOrigin_;
  }
  float low = 0;
  float high = 0;
  box_->PriceRange(firstVisibleBar_, lastVisibleBar_, low, high);
  SetPriceScale(ControlHeight(), high, low);
}

void TChartView::SetPriceScale(int32_t height, float high, float low)
{
  // Equal prices would give a scale of no height. The substitute low of 0 also switches the log
  // fields to 0 below.
  if (high == low) {
    low = 0;
    high = 100;
  }
  const int32_t rows = height - topMargin_ - bottomMargin_;
  float f = 0;
  if (rows != 0) {
    f = float((double(high) - double(low)) / rows);
    if (f < 0)
      f = 0;
  }
  // The margins extend the scale beyond the prices. Height 111 with margins 7 and 4 leaves 100
  // rows; prices 100 to 200 give 1 per row, a top of 207 and a range of 111, so the high falls on
  // row 7 and the low on row 107.
  topPrice_ = float(double(high) + topMargin_ * double(f));
  priceRange_ = float(double(f) * height);

  if (!(high > 0) || !(low > 0)) {
    logTop_ = 0;
    logRange_ = 0;
    return;
  }
  float g = 0;
  if (rows > 0)
    g = float((std::log(double(high)) - std::log(double(low))) / rows);
  logTop_ = float(std::log(double(high)) + topMargin_ * double(g));
  logRange_ = float(double(height) * g);
  if (!std::isfinite(logTop_) || !std::isfinite(logRange_)) {
    logTop_ = 0;
    logRange_ = 0;
  }
}

double TChartView::PixelsPerX() const
{
  if (xSpan_ == 0)
    return 0;
  return double(box_->PaintWidth()) / xSpan_;
}

// ---- conversions

TDateTime TChartView::BarDate(int32_t n) const
{
  const TChart* chart = Chart();
  if (!chart)
    return 0;
  return chart->Bar(std::min(n, chart->TotalBarCount())).Date;
}

float TChartView::BarX(int32_t n) const
{
  return CalendarDays() ? float(BarDate(n)) : float(n);
}

float TChartView::DateToX(TDateTime date) const
{
  if (CalendarDays())
    return float(date);
  return BarX(DateToBar(date));
}

int32_t TChartView::DateToBar(TDateTime date) const
{
  const TChart* chart = Chart();
  return chart ? chart->BarOfDate(date) : 0;
}

const TBar& TChartView::BarAtDate(TDateTime date) const
{
  // Static because the method returns a reference, which must stay valid after the call.
  static const TBar none;
  const TChart* chart = Chart();
  return chart ? chart->BarNearDate(date) : none;
}

int32_t TChartView::BarToPixel(int32_t n) const { return box_->XToPixel(BarX(n)); }

double TChartView::BarToPixelF(int32_t n) const { return box_->XToPixelF(BarX(n)); }

int32_t TChartView::XToPixel(float x) const { return box_->XToPixel(x); }

double TChartView::XToPixelF(float x) const { return box_->XToPixelF(x); }

int32_t TChartView::DateToPixel(TDateTime date) const { return box_->XToPixel(DateToX(date)); }

double TChartView::DateToPixelF(TDateTime date) const
{
  return box_->XToPixelF(DateToX(date));
}

int32_t TChartView::PriceToPixel(float price) const { return box_->PriceToPixel(price); }

double TChartView::PriceToPixelF(float price) const { return box_->PriceToPixelF(price); }

float TChartView::PixelToPrice(int32_t y) const { return box_->PixelToPrice(y); }

double TChartView::PixelToX(int32_t px) const
{
  // This uses the control's width while PixelsPerX uses the drawing width, so px must be a control
  // column, such as a mouse position.
  const int32_t w = ControlWidth();
  if (w == 0)
    return xOrigin_;
  return double(xSpan_) / w * px + xOrigin_;
}

TDateTime TChartView::PixelToDate(int32_t px) const
{
  if (CalendarDays())
    return float(PixelToX(px));
  return BarDate(RoundToInt(PixelToX(px)));
}

int32_t TChartView::ClampVisible(int32_t bar) const
{
  return std::max(firstVisibleBar_, std::min(bar, lastVisibleBar_));
}

int32_t TChartView::StartBarForPixelSearch() const
{
  const int32_t hot = box_->HotBarNumber();
  if (hot <= 0)
    return (firstVisibleBar_ + lastVisibleBar_) / 2;
  return ClampVisible(hot);
}

// With more than one pixel per x unit the nearest bar is the answer. Otherwise several bars can
// share a column, so a candidate range is found first and the bars exactly on px then compete by
// price.
int32_t TChartView::BarAtPixel(int32_t px, int32_t py, char kind) const
{
  const TChart* chart = Chart();
  if (!chart)
    return 0;
  const int32_t width = ControlWidth();
  const int32_t total = chart->TotalBarCount();

  int32_t from = 0;
  int32_t to = -1;
  int32_t lowBar = 0;
  int32_t highBar = 0;

  if (!CalendarDays()) {
    if (width > xSpan_)
      return ClampVisible(RoundToInt(PixelToX(px)));
    // One pixel either side covers rounding. At width 500 with origin 0 and span 1000, column 100
    // gives candidates 198 to 202.
    lowBar = RoundToInt(PixelToX(px - 1));
    highBar = RoundToInt(PixelToX(px + 1));
    from = ClampVisible(lowBar);
    to = ClampVisible(highBar);
  } else {
    int32_t bar = std::max(1, std::min(StartBarForPixelSearch(), total));
    if (width > xSpan_) {
      const double target = PixelToX(px);
      // The two walks end on the first bar not earlier than the target, or on the last bar. The
      // bar before it wins only if strictly nearer: for dates 10 and 13, target 11 picks 10.
      while (bar > 1 && chart->Bar(bar).Date > target)
        --bar;
      while (bar < total && chart->Bar(bar).Date < target)
        ++bar;
      if (bar > 1) {
        const double after = std::fabs(chart->Bar(bar).Date - target);
        const double before = std::fabs(target - chart->Bar(bar - 1).Date);
        if (before < after)
          --bar;
      }
      return bar;
    }
    // Steps of about one pixel's worth of days shorten the walk, and the minimum of 1 keeps it
    // moving. Overshooting is harmless, as the scan below skips bars on other columns.
    const int32_t step = std::max(1, int32_t(std::trunc(double(xSpan_) / width)));
    from = bar;
    while (from > 1 && BarToPixel(from) >= px)
      from = std::max(1, from - step);
    to = bar;
    while (to < total && BarToPixel(to) <= px)
      to = std::min(total, to + step);
    lowBar = highBar = bar;
  }

  float high = 0;
  float low = 1000000;
  for (int32_t i = from; i <= to; ++i) {
    if (BarToPixel(i) != px)
      continue;
    const TBar& b = chart->Bar(i);
    const float h = kind == 'C' ? b.Close : b.High;
    const float l = kind == 'C' ? b.Close : b.Low;
    // The strict comparison keeps the earliest of equal bars.
    if (kind != 'L' && h > high) {
      high = h;
      highBar = i;
    }
    if (kind != 'H' && l < low) {
      low = l;
      lowBar = i;
    }
  }
  if (kind == 'H')
    return highBar;
  if (kind == 'L')
    return lowBar;
  return PixelToPrice(py) < low ? lowBar : highBar;
}

bool TChartView::MoveTo(TPaintContext& canvas, float x, float price) const
{
  return box_->MoveToChart(canvas, x, price);
}

bool TChartView::LineTo(TPaintContext& canvas, float x, float price) const
{
  return box_->LineToChart(canvas, x, price);
}

// ---- zoom tool

TZoomTool::TZoomTool(TChartView* view) : view_(view) {}

TZoomTool::~TZoomTool()
{
  // HideBand checks for the layer first; DrawBand toggles and could show a band that was hidden.
  if (view_)
    HideBand();
}

void TZoomTool::HideBand()
{
  if (view_->Box()->Overlays().HasLayer(olZoomBand))
    view_->Box()->ClearOverlays(olZoomBand);
}

void TZoomTool::ComputeBand()
{
  // Start values for an empty band. Rows count downwards, so the highest price gives the smallest
  // row.
  topY_ = 32000;
  bottomY_ = 0;
  const TChart* chart = view_->Chart();
  if (!chart)
    return;
  const int32_t a = std::min(firstBar_, lastBar_);
  const int32_t b = std::max(firstBar_, lastBar_);
  for (int32_t i = a; i <= b; ++i) {
    if (i < 1 || i > chart->TotalBarCount())
      continue;
    const TBar& bar = chart->Bar(i);
    topY_ = std::min(topY_, view_->PriceToPixel(bar.High));
    bottomY_ = std::max(bottomY_, view_->PriceToPixel(bar.Low));
  }
}

int TZoomTool::MouseDown(int32_t x, int32_t y)
{
  const int32_t width = view_->Box()->width();
  if (state_ == 1) {
    startX_ = endX_ = x;
    firstBar_ = view_->BarAtPixel(x, 1, ' ');
    // Bars sharing the clicked column are all taken in, here to the left and at the second click
    // to the right, with at most 1000 steps.
    for (int i = 0; i < 1000 && firstBar_ > 1 && view_->BarToPixel(firstBar_ - 1) == x; ++i)
      --firstBar_;
    lastBar_ = width > view_->XSpan() ? firstBar_ + 3 : view_->BarAtPixel(x + 3, 1, ' ');
    ComputeBand();
    DrawBand();
    state_ = 2;
  } else if (state_ == 2) {
    HideBand();
    lastBar_ = x >= 0 && x < width ? view_->BarAtPixel(x, 1, ' ') : view_->LastVisibleBar();
    const int32_t total = view_->TotalBarCount();
    for (int i = 0; i < 1000 && lastBar_ < total && view_->BarToPixel(lastBar_ + 1) == x; ++i)
      ++lastBar_;
    if (firstBar_ > lastBar_)
      std::swap(firstBar_, lastBar_);
    // Fewer than four bars do not zoom, but the tool still finishes: 10 to 13 zooms, 10 to 12 does
    // not.
    if (lastBar_ - firstBar_ > 2)
      view_->ZoomTo(firstBar_, lastBar_);
    state_ = 0;
  }
  return state_;
}

void TZoomTool::MouseMove(int32_t x, int32_t y)
{
  if (state_ != 2)
    return;
  if (x >= 0 && x < view_->Box()->width())
    lastBar_ = view_->BarAtPixel(x, 1, ' ');
  // The first call removes the band at its old corners, so it must come before endX_ and the rows
  // change; the second shows the new one.
  DrawBand();
  endX_ = x;
  ComputeBand();
  DrawBand();
}

void TZoomTool::DrawBand()
{
  view_->Box()->ToggleOverlay(TOverlayItem::Rect(olZoomBand, QPointF(startX_, topY_),
                                                 QPointF(endX_, bottomY_), clBlack, 2));
}

void TZoomTool::Redraw()
{
  // Sets the mark instead of toggling it, so a band that is still shown does not vanish.
  if (state_ == 2)
    view_->Box()->SetOverlay(TOverlayItem::Rect(olZoomBand, QPointF(startX_, topY_),
                                                QPointF(endX_, bottomY_), clBlack, 2));
}
