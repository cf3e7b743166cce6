#pragma once
// The price counts tool: the first click sets a base level, the second the
// direction; levels then stand every count (in ticks or whole units) from the
// base, or from zero upward, to a quarter of the chart's range past its extreme.

#include "core/settings/vuzezoini.h"
#include "drawing/tools/price/pricetools.h"

class TPriceCountsTool : public TPriceLineTool {
public:
  // Reads the PriceCounts list.
  explicit TPriceCountsTool(TChartView* view);

  uint8_t FirstPoint(const TChartPoint& point) override;
  uint8_t SecondPoint(const TChartPoint& point) override;
  void TrackAfterFirst(const TChartPoint& point) override;

  const TCountsList& Counts() const { return counts_; }
  // The set of levels for a base point and a second point (not yet added).
  std::unique_ptr<TLineSet> BuildLevels(const TChartPoint& base, const TChartPoint& second) const;

private:
  TCountsList counts_;
  TChartPoint first_;
};
