#pragma once
// Average true range of a chart's bars.

#include <cstdint>

class TChart;
class TPriceArray;

// Fills array (of at least count items) with the simple average over length bars
// of the true range of bars 1 .. count; items from length + 1 on are valid. True
// when the library call succeeded and some item is valid; false, without
// touching the array, when it holds fewer than count items.
bool CalcATR(const TChart& chart, TPriceArray& array, int32_t count, int32_t length);
