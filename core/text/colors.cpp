/*
 * Converts between the stored colour values or pen numbers and the Qt types used for painting. For
 * example, clMaroon, 0x000080, gives red 128 with green and blue 0.
 */
#include "core/text/colors.h"

QColor ColorToQColor(TColor color)
{
  const uint32_t c = uint32_t(color);
  return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

TColor QColorToColor(const QColor& color)
{
  const QColor rgb = color.toRgb();
  return TColor(uint32_t(rgb.red()) | (uint32_t(rgb.green()) << 8) | (uint32_t(rgb.blue()) << 16));
}

Qt::PenStyle PenStyleToQt(int style)
{
  switch (style) {
  case 1: return Qt::DashLine;
  case 2: return Qt::DotLine;
  case 3: return Qt::DashDotLine;
  case 4: return Qt::DashDotDotLine;
  case 5: return Qt::NoPen;
  default: return Qt::SolidLine;
  }
}
