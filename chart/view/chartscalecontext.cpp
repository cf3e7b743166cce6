/*
 * Maps chart points to pixels from values copied in by Init, so the mapping stays fixed until the
 * next Init or a direct write to the fields. The drawing calls go through DrawAtChartPoint, which
 * converts the point first and runs the drawing step only if that succeeds.
 */
#include "chart/view/chartscalecontext.h"

#include "chart/view/chartpoint.h"

#include <QPainter>
#include <cmath>
#include <stdexcept>

#include "chart/box/paintcontext.h"
#include "chart/view/scalemath.h"
#include "core/log/log.h"

void TChartScaleContext::Init(int32_t width, int32_t height, int32_t left, int32_t top,
                              double xSpan, float priceRange, double xOrigin, float topPrice,
                              bool logScale, float logTop, float logRange)
{
  Width = width;
  Height = height;
  Left = left;
  Top = top;
  XSpan = xSpan;
  PriceRange = priceRange;
  XOrigin = xOrigin;
  TopPrice = topPrice;
  LogScale = logScale;
  LogTop = logTop;
  LogRange = logRange;
}

double TChartScaleContext::XToPixelF(float x) const
{
  return XColumn(x, XOrigin, XSpan, Left, Width);
}

double TChartScaleContext::PriceToPixelF(float price) const
{
  // The logarithmic and the linear scale each use their own top and range, so Init has to supply
  // the pair that logScale selects.
  return LogScale ? LogPriceRow(price, LogTop, LogRange, Top, Height)
                  : LinearPriceRow(price, TopPrice, PriceRange, Top, Height);
}

int32_t TChartScaleContext::PriceToPixel(float price) const
{
  return RoundToInt(PriceToPixelF(price));
}

double TChartScaleContext::PricePerPixel() const
{
  if (Height == 0)
    return 0;
  // A price range of 50 over 200 rows gives 0.25 per row; on a log scale the result is a
  // difference of logarithms.
  return (LogScale ? double(LogRange) : double(PriceRange)) / Height;
}

QPoint TChartScaleContext::ChartToPixel(float x, float price) const
{
  return ChartPointToPixel(*this, x, price);
}

bool TChartScaleContext::MoveToChart(TPaintContext& canvas, float x, float price) const
{
  return DrawAtChartPoint(*this, x, price, [&](QPoint p) { canvas.MoveTo(p); });
}

bool TChartScaleContext::LineToChart(TPaintContext& canvas, float x, float price) const
{
  return DrawAtChartPoint(*this, x, price, [&](QPoint p) { canvas.LineTo(p); });
}

void TChartScaleContext::SetPixelChart(TPaintContext& canvas, float x, float price) const
{
  DrawAtChartPoint(*this, x, price,
                   [&](QPoint p) { canvas.SetPixel(p, canvas.Painter().pen().color()); });
}
