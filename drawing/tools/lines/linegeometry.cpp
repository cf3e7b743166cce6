/*
 * Stateless arithmetic on bar numbers and prices for the line tools. Where a point moves to a
 * whole bar its price follows the line's slope, except in RangeAnglePoint, which rounds the bar
 * alone.
 */
#include "drawing/tools/lines/linegeometry.h"

#include <cmath>

TBarPrice ForkMidpoint(const TBarPrice& handle, const TBarPrice& a, const TBarPrice& b)
{
  const double sum = a.Bar + b.Bar;
  const TBarPrice exact{sum / 2.0, (a.Price + b.Price) / 2.0};
  const double bar = std::floor(exact.Bar);
  if (bar == exact.Bar)
    return exact;
  const double run = exact.Bar - handle.Bar;
  // A vertical median has no slope to follow, and the division below would be by zero.
  if (run == 0)
    return {bar, exact.Price};
  // Handle (0, 10) with prongs (2, 20) and (3, 30): midpoint (2.5, 25), slope 6, so the result is
  // (2, 22).
  const double slope = (exact.Price - handle.Price) / run;
  return {bar, handle.Price + slope * (bar - handle.Bar)};
}

bool ProngsInOrder(const TBarPrice& handle, const TBarPrice& first, const TBarPrice& second)
{
  const double ax = handle.Bar - first.Bar, ay = handle.Price - first.Price;
  const double bx = handle.Bar - second.Bar, by = handle.Price - second.Price;
  return ax * by - ay * bx >= 0;
}

TBarPrice PointAlongOnSlope(const TBarPrice& a, const TBarPrice& b, double r, double slopePerBar)
{
  const double bar = a.Bar + r * (b.Bar - a.Bar);
  const double price = a.Price + r * (b.Price - a.Price);
  const double whole = std::round(bar);
  // From (0, 10) to (5, 20) with r 0.5 and slope 2: (2.5, 15) becomes (3, 16).
  return {whole, price + slopePerBar * (whole - bar)};
}

double GannAnglePrice(double pivotPrice, double baseChange, double ratio)
{
  return pivotPrice + ratio * baseChange;
}

double GannTicsPrice(double pivotPrice, double tick, int32_t bars, int32_t ticsPerBar, bool up)
{
  const double change = tick * double(bars) * double(ticsPerBar);
  return up ? pivotPrice + change : pivotPrice - change;
}

TBarPrice RangeAnglePoint(const TBarPrice& b, const TBarPrice& c, double r)
{
  return {std::round(b.Bar + r * (c.Bar - b.Bar)), b.Price + r * (c.Price - b.Price)};
}
