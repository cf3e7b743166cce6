/*
 * Turns prices and x values into pixel positions. The mapping functions return unrounded doubles,
 * with 0 in place of a position that cannot be computed; RoundToInt can turn such a value into a
 * whole pixel.
 */
#include "chart/view/scalemath.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>

int32_t RoundToInt(double value)
{
  if (std::isnan(value))
    return 0;
  const double r = std::nearbyint(value);  // default rounding: halves to even
  // The limits are tested before the cast, since converting a double beyond the int32_t range is
  // undefined.
  if (r >= double(std::numeric_limits<int32_t>::max()))
    return std::numeric_limits<int32_t>::max();
  if (r <= double(std::numeric_limits<int32_t>::min()))
    return std::numeric_limits<int32_t>::min();
  return int32_t(r);
}

int32_t OffsetPixel(int32_t pixel, int32_t offset)
{
  const int64_t sum = int64_t(pixel) + offset;
  return int32_t(std::clamp<int64_t>(sum, std::numeric_limits<int32_t>::min(),
                                     std::numeric_limits<int32_t>::max()));
}

double PriceLn(float price)
{
  // The negated test sends NaN down this branch too.
  if (!(price > 0))
    return std::log(double(FLT_MIN));
  return std::log(double(price));
}

namespace {

double Finite(double value)
{
  return std::isfinite(value) ? value : 0.0;
}

}  // namespace

double LinearPriceRow(float price, float topPrice, float priceRange, int32_t top, int32_t height)
{
  if (priceRange == 0)
    return 0;
  const float diff = float(double(topPrice) - double(price));
  // Price 95 under a top price of 100 with range 10, top 20 and height 200 gives 20 + 200 * 5 / 10
  // - 1 = 119.
  return Finite(top + double(height) * double(diff) / double(priceRange) - 1);
}

double LogPriceRow(float price, float logTop, float logRange, int32_t top, int32_t height)
{
  if (logRange == 0)
    return 0;
  const float diff = float(double(logTop) - PriceLn(price));
  return Finite(top + double(height) * double(diff) / double(logRange) - 1);
}

double XColumn(float x, double origin, double span, int32_t left, int32_t width)
{
  if (x < 0.1f || span == 0)
    return 0;
  return Finite((double(x) - origin) * double(width) / span + left);
}

void CapMargins(int32_t boxHeight, int32_t& top, int32_t& bottom)
{
  top = top < 0 ? 0 : top;
  bottom = bottom < 0 ? 0 : bottom;
  const int64_t room = int64_t(boxHeight) - 1;
  const int64_t sum = int64_t(top) + bottom;
  if (sum <= room)
    return;
  if (room <= 0) {
    top = bottom = 0;
    return;
  }
  // The products are taken in 64 bits. In a box of 101 rows, margins 80 and 120 share 100 rows:
  // top becomes 80 * 100 / 200 = 40 and bottom the remaining 60.
  top = int32_t(int64_t(top) * room / sum);
  bottom = int32_t(room - top < bottom ? room - top : bottom);
}
