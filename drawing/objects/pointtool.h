#pragma once
// Chart points bound to a chart: a point made from the mouse (optionally on the
// nearest primary swing) and the offset between two points in bars and price.

#include <cstdint>

#include "drawing/line.h"

class TChart;
class TChartView;

class TSPointTool {
public:
  TSPointTool(TChart* chart, const TChartPoint& point) : chart_(chart), point_(point) {}
  // Price at row y, the date of the bar at column x; with snap and primary
  // swings on the view's chart box, the date of the primary swing nearest that bar.
  static TSPointTool CreateFromMouse(const TChartView* view, int x, int y, bool snap);

  void Assign(const TChartPoint& point) { point_ = point; }
  // The date of the bar the displacement's bars after this point's bar; the
  // price moves by its price difference.
  void Displace(const class TDisplacement& displacement);

  const TChartPoint& Point() const { return point_; }
  TDateTime Date() const { return point_.Date; }
  float Price() const { return point_.Price; }
  TChart* Chart() const { return chart_; }

private:
  TChart* chart_;
  TChartPoint point_;
};

class TDisplacement {
public:
  TDisplacement(TChart* chart, float priceDelta, int32_t barDelta)
    : chart_(chart), priceDelta_(priceDelta), barDelta_(barDelta)
  {
  }
  // From a to b: b's price minus a's, b's bar minus a's.
  static TDisplacement CreateBetween(TChart* chart, const TChartPoint& a, const TChartPoint& b);
  // Both differences times the factor (bars rounded); the new bar difference.
  int32_t Scale(double factor);

  float PriceDelta() const { return priceDelta_; }
  int32_t BarDelta() const { return barDelta_; }
  TChart* Chart() const { return chart_; }

private:
  TChart* chart_;
  float priceDelta_;
  int32_t barDelta_;
};
