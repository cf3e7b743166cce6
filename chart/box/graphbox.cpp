/*
 * Keeps a widget's drawing in an off-screen picture and converts between chart values and pixels.
 * Invalidate marks the picture stale, and the next paintEvent rebuilds it through RenderPicture
 * and RenderTo, which paints the background and then the content. Overlay marks are drawn over the
 * finished picture at each paint, so they can change without a rebuild. RenderTo also records the
 * canvas in use, from which the size and position methods learn whether to answer for the print
 * rectangle or the widget. AxisTicks chooses the labelled prices, using AxisStep on a linear scale
 * and a decade-by-decade search on a log scale.
 */
#include "chart/box/graphbox.h"

#include "chart/view/chartpoint.h"

#include <QPaintEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "chart/box/paintcontext.h"
#include "chart/view/scalemath.h"
#include "core/log/log.h"
#include "core/text/priceformat.h"

TQvGraphBox::TQvGraphBox(QWidget* owner) : QWidget(owner)
{
  QFont f(QStringLiteral("Tahoma"));
  f.setPointSize(7);
  setFont(f);
  // Tells Qt not to erase the background before paintEvent, since the picture brings its own.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

TQvGraphBox::~TQvGraphBox() = default;

void TQvGraphBox::SetPrintRect(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
  // Built from a size because QRect made from two points counts both corners: left 10 and right
  // 110 must give a width of 100, not 101.
  printRect_ = QRect(QPoint(left, top), QSize(right - left, bottom - top));
}

// This and the next three methods depend on the canvas RenderTo has recorded; with none, they
// answer for the widget even if a print rectangle has been set.
int32_t TQvGraphBox::PaintWidth() const
{
  if (activeContext_ && activeContext_->Printing())
    return activeContext_->PrintRect().width();
  return width();
}

int32_t TQvGraphBox::PaintHeight() const
{
  if (activeContext_ && activeContext_->Printing())
    return activeContext_->PrintRect().height();
  return height();
}

int32_t TQvGraphBox::PaintLeft() const
{
  if (activeContext_ && activeContext_->Printing())
    return activeContext_->PrintRect().left();
  return 0;
}

int32_t TQvGraphBox::PaintTop() const
{
  if (activeContext_ && activeContext_->Printing())
    return activeContext_->PrintRect().top();
  return 0;
}

void TQvGraphBox::PaintBackground(TPaintContext& canvas)
{
  QPainter& p = canvas.Painter();
  p.setFont(font());
  canvas.SetFontColor(fontColor_);
  p.setPen(QPen(Qt::black, 1, Qt::SolidLine));
  p.setBrush(QBrush(p.brush().color(), Qt::SolidPattern));
  if (!chartBox_)
    return;
  const QColor back = ColorToQColor(chartBox_->BackgroundColor());
  p.setPen(QPen(back, 1, Qt::SolidLine));
  p.setBrush(QBrush(back, Qt::SolidPattern));
  // The box's own area: the print rectangle while printing.
  p.fillRect(QRect(PaintLeft(), PaintTop(), PaintWidth(), PaintHeight()), back);
  p.setPen(QPen(ColorToQColor(chartBox_->ForegroundColor()), 1, Qt::SolidLine));
  // The brush ends as NoBrush, so shapes drawn by the content stay unfilled unless it sets a brush
  // itself.
  p.setBrush(QBrush(back, Qt::NoBrush));
}

double TQvGraphBox::XToPixelF(float x) const
{
  return XColumn(x, XOrigin(), XSpan(), PaintLeft(), PaintWidth());
}

int32_t TQvGraphBox::XToPixel(float x) const
{
  if (x < 0.1f)
    return 0;
  // The column is rounded as if the area began at 0 and the left edge is added afterwards, so that
  // edge plays no part in the rounding.
  return OffsetPixel(RoundToInt(XColumn(x, XOrigin(), XSpan(), 0, PaintWidth())), PaintLeft());
}

double TQvGraphBox::PriceToPixelF(float price) const
{
  if (LogScale())
    return LogPriceRow(price, LogTop(), LogRange(), PaintTop(), PaintHeight());
  return LinearPriceRow(price, TopPrice(), PriceRange(), PaintTop(), PaintHeight());
}

int32_t TQvGraphBox::PriceToPixel(float price) const
{
  return RoundToInt(PriceToPixelF(price));
}

// Works on the widget's height, not the print rectangle's. The y + 1 makes the last row give the
// bottom price: with top 110, range 20 and 200 rows, row 0 gives 109.9 and row 199 gives 90. A
// result that is not finite becomes 0.
float TQvGraphBox::PixelToPrice(int32_t y) const
{
  const int h = height();
  if (h == 0)
    return 0;
  double value;
  if (LogScale()) {
    const float exponent = float(double(LogTop()) - (double(y) + 1) * (double(LogRange()) / h));
    value = std::exp(double(exponent));
  } else {
    value = double(TopPrice()) - (double(y) + 1) * (double(PriceRange()) / h);
  }
  const float result = float(value);
  return std::isfinite(result) ? result : 0.0f;
}

QPoint TQvGraphBox::ChartToPixel(float x, float price) const
{
  return ChartPointToPixel(*this, x, price);
}

bool TQvGraphBox::MoveToChart(TPaintContext& canvas, float x, float price) const
{
  return DrawAtChartPoint(*this, x, price, [&](QPoint p) { canvas.MoveTo(p); });
}

bool TQvGraphBox::LineToChart(TPaintContext& canvas, float x, float price) const
{
  return DrawAtChartPoint(*this, x, price, [&](QPoint p) { canvas.LineTo(p); });
}

void TQvGraphBox::SetPixelChart(TPaintContext& canvas, float x, float price) const
{
  DrawAtChartPoint(*this, x, price,
                   [&](QPoint p) { canvas.SetPixel(p, canvas.Painter().pen().color()); });
}

// Derives the tick step from a power of ten near the price range, split into 1 to 50 parts. For a
// range of 30 the unit is 10; 30 is above 25 but not above 55, so n is 2 and the step 5. False
// means the scale has no usable ticks.
bool TQvGraphBox::AxisStep(TPaintContext& canvas, float& bottom, float& top, float& step,
                           float& firstTick, float& labelMargin) const
{
  const float range = PriceRange();
  const float topPrice = TopPrice();
  // A scale from broken prices (infinite or not a number) has no ticks.
  if (range == 0 || !std::isfinite(range) || !std::isfinite(topPrice))
    return false;
  top = topPrice;
  bottom = float(double(top) - double(range));
  if (!std::isfinite(bottom))
    return false;

  const double ln10 = std::log(10.0);
  // Truncation goes towards zero, so a range below 1 gets a unit larger than itself. A range of
  // 0.3 has unit 1 and lands on n = 20, a step of 0.05; the large divisors serve such ranges.
  const float unit = float(std::exp(ln10 * std::trunc(std::log(std::fabs(double(range))) / ln10)));
  const double l = unit;
  int n;
  if (range > 5.5 * l)
    n = 1;
  else if (range > 2.5 * l)
    n = 2;
  else if (range > 1.5 * l)
    n = 5;
  else if (range > 0.5 * l)
    n = 10;
  else if (range > 0.25 * l)
    n = 20;
  else
    n = 50;

  double tick = std::trunc(double(bottom) / l) * l;
  // Truncation would put the first tick above a negative bottom. For a bottom of -13 and unit 10
  // it gives -10, and the extra unit moves it to -20.
  if (bottom < 0)
    tick -= l;
  firstTick = float(tick);
  step = float(l / n);

  const int h = height();
  // A quarter of a text line expressed in price: with range 30, height 300 and text 12 pixels
  // high, the margin is 0.3.
  labelMargin = h == 0 ? 0.0f : float(double(range) * (canvas.TextHeight(QStringLiteral("0")) * 0.25 / h));

  const int32_t code = ChartPriceFormat();
  if (code <= 0 || code == 32) {
    const int32_t den = PriceDenominator(code);
    const double smallest = den > 0 ? 1.0 / den : 1.0;
    double g = 1;
    // Halves g until it is no larger than the step or has reached the smallest fraction, then
    // rounds the step to a multiple of g. With denominator 32 and step 0.2, g stops at 0.125 and
    // the step becomes 0.25.
    while (step < g && g > smallest)
      g /= 2;
    double s = RoundToInt(double(step) / g) * g;
    // A step under half the smallest fraction can round to 0, which would leave AxisTicks without
    // ticks.
    if (s == 0)
      s = g;
    step = float(s);
  }
  return true;
}

namespace {

// Rows of prices on a log scale, as PriceToPixel gives them.
struct TLogRows {
  double logTop, logRange;
  int32_t top, height;
  int32_t Row(double price) const
  {
    return RoundToInt(LogPriceRow(float(price), float(logTop), float(logRange), top, height));
  }
};

// Ticks of one decade [10^d, 10^(d+1)) inside [lo, hi]: its power of ten
// when in view, and the multiples of step.
void DecadeTicks(double power, double step, double lo, double hi, std::vector<double>& out)
{
  out.clear();
  if (power >= lo && power <= hi)
    out.push_back(power);
  if (step <= 0)
    return;
  const double end = std::min(hi, power * 10);
  // Starts at the first multiple not below the view or the decade. With power 10, step 5, lo 12
  // and hi 70 the ticks run from 15 to 65, as the end itself is left out. The tolerances keep
  // rounding from adding this power twice or the next one early.
  for (double k = std::max(std::ceil(std::max(lo, power) / step), 1.0);; ++k) {
    // Multiples are formed from their count, so none drifts off its value.
    const double v = k * step;
    if (v >= end * (1 - 1e-12) || out.size() > 2000)
      break;
    if (v > power * (1 + 1e-12) && v >= lo)
      out.push_back(v);
  }
}

// True when every row, and the next decade's first row (when there is one),
// lies at least gap rows from its neighbour.
bool Spaced(const std::vector<double>& ticks, const TLogRows& rows, int gap, bool nextInView,
            double next)
{
  // Ticks come in rising price order and rows grow downwards, so each row is expected above the
  // previous one and previous - r is the gap.
  int32_t previous = 0;
  bool have = false;
  for (double v : ticks) {
    const int32_t r = rows.Row(v);
    if (have && previous - r < gap)
      return false;
    previous = r;
    have = true;
  }
  return !have || !nextInView || previous - rows.Row(next) >= gap;
}

}  // namespace

std::vector<float> TQvGraphBox::AxisTicks(TPaintContext& canvas) const
{
  std::vector<float> ticks;
  float bottom = 0, top = 0, step = 0, firstTick = 0, labelMargin = 0;
  if (!LogScale()) {
    if (!AxisStep(canvas, bottom, top, step, firstTick, labelMargin) || !(step > 0))
      return ticks;
    // Counted steps keep the ticks on the grid however many there are.
    for (int64_t k = 0; k <= 100000; ++k) {
      const float y = float(double(firstTick) + double(k) * double(step));
      // Ticks only rise, so the first one past the top margin ends the loop.
      if (y > top - labelMargin)
        break;
      if (y >= bottom + labelMargin)
        ticks.push_back(y);
    }
    return ticks;
  }

  const TLogRows rows{LogTop(), LogRange(), PaintTop(), PaintHeight()};
  if (rows.height <= 0 || !(rows.logRange > 0) || !std::isfinite(rows.logTop) ||
      !std::isfinite(rows.logRange))
    return ticks;
  const int textHeight = std::max(1, canvas.TextHeight(QStringLiteral("0")));
  // A quarter of a text line kept free at either edge, as on the linear scale.
  const double margin = textHeight * 0.25;
  const double perRow = rows.logRange / rows.height;
  // Both limits are prices at rows just inside the edges; the extra row in hi matches the y + 1 in
  // PixelToPrice.
  const double hi = std::exp(rows.logTop - (margin + 1) * perRow);
  const double lo = std::exp(rows.logTop - (rows.height - margin) * perRow);
  // The exponential can underflow to 0 or overflow, and the decade search below needs finite,
  // positive limits in order.
  if (!(lo > 0) || !std::isfinite(hi) || !(hi > lo))
    return ticks;
  const int firstDecade = int(std::floor(std::log10(lo)));
  const int lastDecade = int(std::floor(std::log10(hi)));
  if (lastDecade - firstDecade > 60)
    return ticks;

  // No step finer than the price format shows.
  const int32_t den = PriceDenominator(ChartPriceFormat());
  const double minStep = den > 0 ? 1.0 / den : 0.0;
  // More labels than text lines would never be spaced: such steps are skipped.
  const double lines = double(rows.height) / textHeight + 2;
  std::vector<double> kept;
  std::vector<double> candidate;
  for (int d = firstDecade; d <= lastDecade; ++d) {
    const double power = std::pow(10.0, d);
    const double next = power * 10;
    const bool nextInView = next <= hi;
    // Steps from fine to coarse; the power alone is the coarsest choice.
    bool chosen = false;
    // Tries 1, 2 and 5 times each power of ten and keeps the first list that fits. For the decade
    // from 100 the steps run 0.1, 0.2, 0.5, 1 and so on to 500; the last round has step 0, which
    // yields only the power itself.
    for (int k = d - 3; k <= d + 1 && !chosen; ++k) {
      for (double m : {1.0, 2.0, 5.0}) {
        const double s = k <= d ? m * std::pow(10.0, k) : 0.0;
        // A cheap count before any list is built. With 400 rows and 12-pixel text, lines is about
        // 35: a step of 20 from 100 to 1000 would need 45 labels and is skipped, while 50 needs 18
        // and goes on to Spaced.
        if (s > 0 && (s < minStep * (1 - 1e-9) ||
                      (std::min(hi, next) - std::max(lo, power)) / s > lines))
          continue;
        DecadeTicks(power, s, lo, hi, candidate);
        if (candidate.empty() || candidate.size() > 2000)
          continue;
        if (Spaced(candidate, rows, textHeight, nextInView, next)) {
          chosen = true;
          break;
        }
        // Past the decade's own power all three multipliers give the same list, so one try is
        // enough.
        if (k > d)
          break;
      }
    }
    if (!chosen) {
      // Not even one label fits between this decade's neighbours: the single
      // lowest tick of the decade is offered to the final spacing pass.
      DecadeTicks(power, power, lo, hi, candidate);
      if (!candidate.empty())
        candidate.resize(1);
    }
    // Decades are appended from low to high, which keeps the prices rising as the spacing pass
    // below requires.
    kept.insert(kept.end(), candidate.begin(), candidate.end());
  }
  // Decades too narrow for their labels: drop a label that would sit closer
  // than a text height to the one below it.
  int32_t previous = 0;
  bool have = false;
  for (double v : kept) {
    const int32_t r = rows.Row(v);
    // Compared with the last label kept, not the last one seen, so a dropped label does not push
    // out the next.
    if (have && previous - r < textHeight)
      continue;
    ticks.push_back(float(v));
    previous = r;
    have = true;
  }
  return ticks;
}

void TQvGraphBox::PushPen(TPaintContext* canvas)
{
  if (canvas)
    pens_.push_back(canvas->Painter().pen());
}

// An empty stack leaves the painter's pen as it is. A null canvas is ignored by both PushPen and
// PopPen, so the pair stays balanced.
void TQvGraphBox::PopPen(TPaintContext* canvas)
{
  if (!canvas || pens_.empty())
    return;
  canvas->Painter().setPen(pens_.back());
  pens_.pop_back();
}

// Uses the recorded canvas instead of a parameter, so without one nothing is saved or restored.
void TQvGraphBox::PushBrush()
{
  if (activeContext_)
    brushes_.push_back(activeContext_->Painter().brush());
}

void TQvGraphBox::PopBrush()
{
  if (!activeContext_ || brushes_.empty())
    return;
  activeContext_->Painter().setBrush(brushes_.back());
  brushes_.pop_back();
}

// Only hands the colour back; the caller has to apply it. An empty stack gives black.
TColor TQvGraphBox::PopFontColor()
{
  if (fontColors_.empty())
    return clBlack;
  const TColor c = fontColors_.back();
  fontColors_.pop_back();
  return c;
}

// Changes a copy of the current pen, so its width and cap style carry over.
void TQvGraphBox::SetPenStyleColor(TPaintContext& canvas, int style, TColor color) const
{
  QPen pen = canvas.Painter().pen();
  pen.setStyle(PenStyleToQt(style));
  pen.setColor(ColorToQColor(color));
  canvas.Painter().setPen(pen);
}

void TQvGraphBox::RenderTo(TPaintContext& canvas)
{
  // Puts the earlier canvas back on every way out, including an exception from the painting, so no
  // pointer to a finished canvas remains. A nested call returns to the outer canvas.
  struct TRestore {
    TPaintContext*& slot;
    TPaintContext* old;
    ~TRestore() { slot = old; }
  } restore{activeContext_, activeContext_};
  activeContext_ = &canvas;

  QPainter& p = canvas.Painter();
  p.setFont(font());
  p.setPen(QPen(Qt::black, 1, Qt::SolidLine));
  p.setBrush(Qt::NoBrush);
  PaintBackground(canvas);
  PaintContent(canvas);
}

// Draws into a new image and replaces the old picture only when the drawing finished. False means
// an empty size or an exception; after an exception the stale flag is set again, so a later paint
// retries.
bool TQvGraphBox::RenderPicture()
{
  const QSize size(PaintWidth(), PaintHeight());
  if (size.isEmpty())
    return false;
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  image.fill(palette().color(QPalette::Window));
  // Cleared first: a painter that invalidates the box asks for one more paint.
  pictureStale_ = false;
  try {
    QPainter painter(&image);
    TPaintContext canvas(painter, logicalDpiX());
    RenderTo(canvas);
  } catch (...) {
    pictureStale_ = true;
    return false;  // the old picture stays
  }
  // The painter ended with the try block, so nothing is drawing on the image when it is moved.
  picture_ = std::move(image);
  return true;
}

// Draws nothing itself: update only queues a paint, so several calls in a row can share one
// rebuild.
void TQvGraphBox::Invalidate()
{
  pictureStale_ = true;
  update();
}

void TQvGraphBox::paintEvent(QPaintEvent* event)
{
  // Without a price range or an x span there is no scale to draw with, so the old picture is shown
  // and the stale flag stays set for a later paint.
  if (pictureStale_ && isVisible() && PriceRange() != 0 && XSpan() != 0)
    RenderPicture();
  QPainter painter(this);
  if (!picture_.isNull())
    painter.drawImage(0, 0, picture_);
  // These marks go straight to the widget and never into the picture, so removing one needs no
  // redrawing of the bars beneath.
  if (!overlays_.IsEmpty()) {
    painter.setFont(font());
    TPaintContext canvas(painter, logicalDpiX());
    overlays_.Paint(canvas);
  }
}

void TQvGraphBox::resizeEvent(QResizeEvent* event)
{
  QWidget::resizeEvent(event);
  // The flag alone is enough, as Qt follows a resize of a visible widget with a paint event.
  pictureStale_ = true;
}

// Like the three methods below, asks for a repaint without marking the picture stale, which keeps
// moving marks such as a crosshair cheap.
bool TQvGraphBox::ToggleOverlay(const TOverlayItem& item)
{
  const bool shown = overlays_.Toggle(item);
  update();
  return shown;
}

void TQvGraphBox::SetOverlay(const TOverlayItem& item)
{
  overlays_.Set(item);
  update();
}

void TQvGraphBox::ClearOverlays(int layer)
{
  overlays_.Clear(layer);
  update();
}

void TQvGraphBox::ClearAllOverlays()
{
  overlays_.ClearAll();
  update();
}
