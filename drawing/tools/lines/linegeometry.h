#pragma once
// The geometry of the line tools over bar numbers and prices, apart from any
// chart or window: pitchfork midpoints and prong order, points along a
// segment kept on a given slope, Gann angle ends and range-angle points.

#include <cstdint>

// A place on the chart as a (possibly fractional) bar number and a price.
struct TBarPrice {
  double Bar = 0;
  double Price = 0;
};

// The pitchfork median's far point from the handle start: the midpoint of a
// and b; when the bars sum to an odd number it moves to the earlier bar and
// its price along the line from the handle through the exact midpoint.
TBarPrice ForkMidpoint(const TBarPrice& handle, const TBarPrice& a, const TBarPrice& b);

// True when the prong starts are in order: the cross product of
// (handle - first) and (handle - second) is not negative.
bool ProngsInOrder(const TBarPrice& handle, const TBarPrice& first, const TBarPrice& second);

// The point at fraction r from a to b, its bar rounded to a whole bar and its
// price moved along slopePerBar by the rounding, so that a line of that slope
// through it is the line through the exact point.
TBarPrice PointAlongOnSlope(const TBarPrice& a, const TBarPrice& b, double r, double slopePerBar);

// The end price of a Gann angle of ratio r from the pivot price, given the
// 1x1 line's price change.
double GannAnglePrice(double pivotPrice, double baseChange, double ratio);
// The 1x1 end price when it is defined in ticks: ticsPerBar ticks per bar from
// the pivot, up or down.
double GannTicsPrice(double pivotPrice, double tick, int32_t bars, int32_t ticsPerBar, bool up);

// The range-angle target: b + r (c - b), the bar rounded to a whole bar.
TBarPrice RangeAnglePoint(const TBarPrice& b, const TBarPrice& c, double r);
