#include "chart/box/graphbox.h"

#include "chart/view/chartpoint.h"

#include <QPaintEvent>
#include <QPainter>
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
  setAttribute(Qt::WA_OpaquePaintEvent);
}

TQvGraphBox::~TQvGraphBox() = default;

void TQvGraphBox::SetPrintRect(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
  printRect_ = QRect(QPoint(left, top), QSize(right - left, bottom - top));
}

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
  canvas.SetFontColor(clBlack);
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
  if (bottom < 0)
    tick -= l;
  firstTick = float(tick);
  step = float(l / n);

  const int h = height();
  labelMargin = h == 0 ? 0.0f : float(double(range) * (canvas.TextHeight(QStringLiteral("0")) * 0.25 / h));

  const int32_t code = ChartPriceFormat();
  if (code <= 0 || code == 32) {
    const int32_t den = PriceDenominator(code);
    const double smallest = den > 0 ? 1.0 / den : 1.0;
    double g = 1;
    while (step < g && g > smallest)
      g /= 2;
    double s = RoundToInt(double(step) / g) * g;
    if (s == 0)
      s = g;
    step = float(s);
  }
  return true;
}

void TQvGraphBox::PushPen(TPaintContext* canvas)
{
  if (canvas)
    pens_.push_back(canvas->Painter().pen());
}

void TQvGraphBox::PopPen(TPaintContext* canvas)
{
  if (!canvas || pens_.empty())
    return;
  canvas->Painter().setPen(pens_.back());
  pens_.pop_back();
}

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

TColor TQvGraphBox::PopFontColor()
{
  if (fontColors_.empty())
    return clBlack;
  const TColor c = fontColors_.back();
  fontColors_.pop_back();
  return c;
}

void TQvGraphBox::SetPenStyleColor(TPaintContext& canvas, int style, TColor color) const
{
  QPen pen = canvas.Painter().pen();
  pen.setStyle(PenStyleToQt(style));
  pen.setColor(ColorToQColor(color));
  canvas.Painter().setPen(pen);
}

void TQvGraphBox::RenderTo(TPaintContext& canvas)
{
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
  picture_ = std::move(image);
  return true;
}

void TQvGraphBox::Invalidate()
{
  pictureStale_ = true;
  update();
}

void TQvGraphBox::paintEvent(QPaintEvent* event)
{
  if (pictureStale_ && isVisible() && PriceRange() != 0 && XSpan() != 0)
    RenderPicture();
  QPainter painter(this);
  if (!picture_.isNull())
    painter.drawImage(0, 0, picture_);
  if (!overlays_.IsEmpty()) {
    painter.setFont(font());
    TPaintContext canvas(painter, logicalDpiX());
    overlays_.Paint(canvas);
  }
}

void TQvGraphBox::resizeEvent(QResizeEvent* event)
{
  QWidget::resizeEvent(event);
  pictureStale_ = true;
}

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
