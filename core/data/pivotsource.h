#pragma once
// What a chart asks of the swings shown on it: the pivots around a bar. The
// swing manager implements it and registers itself with the chart it shows on.

#include <cstdint>

class TPivotSource {
public:
  virtual ~TPivotSource() = default;
  // The bars of the pivots of series n before and after bar barNo (-1 where
  // there is none); false when the series has no pivots.
  virtual bool SwingAroundBar(int32_t n, int32_t barNo, int32_t& beforeBar, int32_t& afterBar) const = 0;
};
