#pragma once
// Chart points (x value, price) put on a canvas through any scale that offers
// XToPixelF and PriceToPixel: the graph boxes and the detached scale contexts.

#include <QPoint>
#include <QString>
#include <cmath>
#include <stdexcept>

#include "chart/box/paintcontext.h"
#include "chart/view/scalemath.h"
#include "core/log/log.h"

// The pixel of a chart point; throws std::range_error for a column beyond
// +-32000 (an absurd coordinate).
template <typename TScale>
QPoint ChartPointToPixel(const TScale& scale, float x, float price)
{
  const double px = scale.XToPixelF(x);
  if (std::fabs(px) > 32000)
    throw std::range_error("Out of range");
  return QPoint(RoundToInt(px), scale.PriceToPixel(price));
}

// Runs draw(pixel) for a chart point; an absurd coordinate is logged at debug
// level and draws nothing. True when it drew.
template <typename TScale, typename TDraw>
bool DrawAtChartPoint(const TScale& scale, float x, float price, TDraw draw)
{
  try {
    draw(ChartPointToPixel(scale, x, price));
    return true;
  } catch (const std::exception& e) {
    LogDebug(QString::fromUtf8(e.what()));
    return false;
  }
}
