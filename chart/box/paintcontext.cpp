/*
 * Converts screen-pixel sizes to device pixels and gives QPainter a pen position and a font colour
 * of its own. The constructor derives one scale from the two resolutions, and ScaleToCanvas
 * applies it to the sizes passed in. SetPixel and TextOut swap in their own pen and put the old
 * one back, so the painter's current pen survives them.
 */
#include "chart/box/paintcontext.h"

#include <QFontMetrics>
#include <QPaintDevice>

#include "chart/view/scalemath.h"
#include "core/log/log.h"

TPaintContext::TPaintContext(QPainter& painter, int screenDpiX, const QRect& printRect)
    : painter_(painter), printRect_(printRect)
{
  const QPaintDevice* device = painter.device();
  const int dpi = device ? device->logicalDpiX() : 0;
  if (dpi > 0 && screenDpiX > 0) {
    // With 600 dpi on the device and 96 on the screen the scale is 6.25, so 4 pixels become 25.
    scale_ = double(dpi) / double(screenDpiX);
    scaleKnown_ = true;
  }
}

int32_t TPaintContext::ScaleToCanvas(int32_t pixels, const QString& chartName) const
{
  if (!scaleKnown_)
    LogDebug(QStringLiteral(" ScaleToGivenCanvas ") + chartName);
  return RoundToInt(double(pixels) * scale_);
}

void TPaintContext::LineTo(const QPoint& p)
{
  painter_.drawLine(penPos_, p);
  penPos_ = p;
}

void TPaintContext::SetPixel(const QPoint& p, const QColor& color)
{
  const QPen old = painter_.pen();
  painter_.setPen(QPen(color, 1));
  painter_.drawPoint(p);
  painter_.setPen(old);
}

void TPaintContext::TextOut(int x, int y, const QString& text)
{
  const QPen old = painter_.pen();
  painter_.setPen(ColorToQColor(fontColor_));
  const QFontMetrics fm(painter_.font(), painter_.device());
  // drawText takes the baseline, so adding the ascent puts the text's top edge at y.
  painter_.drawText(QPoint(x, y + fm.ascent()), text);
  painter_.setPen(old);
}

int TPaintContext::TextHeight(const QString& text) const
{
  const QFontMetrics fm(painter_.font(), painter_.device());
  Q_UNUSED(text);
  return fm.height();  // one line, whatever the characters
}

int TPaintContext::TextWidth(const QString& text) const
{
  const QFontMetrics fm(painter_.font(), painter_.device());
  return fm.horizontalAdvance(text);
}
