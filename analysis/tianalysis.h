#pragma once
// The class of indicator analyses: an analysis that answers the range of its
// values, so a pane that shows it can scale to them.

#include <cstdint>

#include "analysis/qvanalysis.h"

class TTIAnalysis : public TQvAnalysis {
public:
  using TQvAnalysis::TQvAnalysis;

  // Highest and lowest indicator value over bars first..last.
  virtual void ValueRange(int32_t first, int32_t last, float& high, float& low) const = 0;
};
