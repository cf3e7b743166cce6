#pragma once
// Arithmetic shared by the chart's pixel mappings: rounding as the chart rounds,
// and the logarithm of a price.

#include <cstdint>

// Nearest integer, halves to even; NaN gives 0 and values beyond the range of a
// 32-bit integer give its end.
int32_t RoundToInt(double value);

// pixel + offset, kept within the range of a 32-bit integer.
int32_t OffsetPixel(int32_t pixel, int32_t offset);

// Natural logarithm of a price. A price of 0 or less has no logarithm; it is
// taken as the smallest positive single, so it maps far below every real price.
double PriceLn(float price);

// Row of a price on a linear scale: top + height * (topPrice - price) / range - 1,
// the price difference rounded to single first. 0 when range is 0 or the result
// is not a number.
double LinearPriceRow(float price, float topPrice, float priceRange, int32_t top, int32_t height);

// The same on natural logarithms.
double LogPriceRow(float price, float logTop, float logRange, int32_t top, int32_t height);

// Column of an x value: left + (x - origin) * width / span; 0 for x below 0.1,
// for a span of 0 and for a result that is not a number.
double XColumn(float x, double origin, double span, int32_t left, int32_t width);

// Keeps requested top and bottom margins inside a box of the given height: no
// margin below 0, and together they leave at least one row free, shrunk in
// proportion when they do not (both 0 for a box of one row or less).
void CapMargins(int32_t boxHeight, int32_t& top, int32_t& bottom);
