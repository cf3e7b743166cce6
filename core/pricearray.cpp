/*
 * Copies price series out of a chart into flat float arrays that numeric code can scan.
 * CreateFromChart sizes an array and calls Fill, which picks a price formula by code and runs it
 * through FillItems; the multi-series classes hold one TPriceArray per price and fill each over
 * the same bar span. Items are numbered from 1 whatever the first chart bar is, so item i comes
 * from bar firstBar + i - 1. Range and indicator queries work on the copied items and see later
 * chart changes only after another Fill.
 */
#include "core/pricearray.h"

#include <algorithm>

#include "core/bar.h"
#include "core/chart.h"
#include "core/mktcalls.h"

namespace {

// Writes price(bar) of bars firstBar .. firstBar + n - 1 into out. Bars inside the
// chart's list lie side by side, so they are read straight through; any other
// span goes bar by bar through the chart's bar access.
template <typename F>
void FillItems(float* out, int32_t n, const TChart& chart, int32_t firstBar, F price)
{
  if (n <= 0)
    return;
  // The sum needs 64 bits: firstBar 2147483647 with n = 2 gives 2147483648, which fails the range
  // test below instead of wrapping to a negative number.
  const int64_t last = int64_t(firstBar) + n - 1;
  if (firstBar >= 1 && last <= chart.TotalBarCount()) {
    const TBar* bar = &chart.Bar(firstBar);
    // Pointer stepping is used only when the last bar sits exactly n - 1 elements after the first;
    // otherwise the loop at the end asks the chart for each bar.
    if (&chart.Bar(int32_t(last)) == bar + (n - 1)) {
      for (int32_t i = 0; i < n; ++i)
        out[i] = price(bar[i]);
      return;
    }
  }
  for (int32_t i = 0; i < n; ++i)
    out[i] = price(chart.Bar(int32_t(firstBar + int64_t(i))));
}

} // namespace

// A negative count becomes 0, so derived classes must size their storage from count_, not from the
// raw argument.
TQvArray::TQvArray(int32_t count)
    : capacity_(std::max(count, 0)), count_(std::max(count, 0)), firstValid_(1)
{
}

void TQvArray::SetFirstValid(int32_t i)
{
  // The upper limit count_ + 1 means that no item is valid. With 10 items, SetFirstValid(50)
  // stores 11, and MaxOf then finds its range empty. Values below 1 are stored as they are; MaxOf
  // and MinOf clip them.
  firstValid_ = std::min(i, count_ + 1);
}

TPriceArray::TPriceArray(int32_t count) : TQvArray(count), items_(size_t(count_), 0.0f)
{
  byteSize_ = count_ * int32_t(sizeof(float));
}

TPriceArray TPriceArray::CreateFromChart(const TChart& chart, uint8_t priceCode,
                                         int32_t firstBar, int32_t count)
{
  TPriceArray a(count);
  a.Fill(chart, firstBar, priceCode);
  return a;
}

void TPriceArray::Fill(const TChart& chart, int32_t firstBar, uint8_t priceCode)
{
  firstBar_ = firstBar;
  float* out = items_.data();
  const int32_t n = count_;
  switch (priceCode) {
  case pcHigh:
    FillItems(out, n, chart, firstBar, [](const TBar& b) { return b.High; });
    break;
  case pcLow:
    FillItems(out, n, chart, firstBar, [](const TBar& b) { return b.Low; });
    break;
  case pcClose:
    FillItems(out, n, chart, firstBar, [](const TBar& b) { return b.Close; });
    break;
  case pcOpenInterest:
    FillItems(out, n, chart, firstBar, [](const TBar& b) { return b.OpenInterest; });
    break;
  case pcVolume:
    FillItems(out, n, chart, firstBar, [](const TBar& b) { return b.Volume; });
    break;
  case pcMedian:
    // Adding in double leaves a single rounding, at the conversion to float. High 10.5 and Low 9.5
    // give 10.
    FillItems(out, n, chart, firstBar, [](const TBar& b) { return float((double(b.High) + b.Low) / 2); });
    break;
  case pcTypical:
    FillItems(out, n, chart, firstBar,
              [](const TBar& b) { return float((double(b.High) + b.Low + b.Close) / 3); });
    break;
  // Any code without a case of its own ends here, so an unknown code yields open prices rather
  // than an error.
  default:
    FillItems(out, n, chart, firstBar, [](const TBar& b) { return b.Open; });
    break;
  }
}

// Scans items a to b inclusive, clipped to the valid ones. With count_ 10 and firstValid_ 4,
// MaxOf(2, 12) looks at items 4 to 10, offsets 3 to 9. An empty range returns 0, which looks the
// same as a real 0.
float TPriceArray::MaxOf(int32_t a, int32_t b) const
{
  if (b < a)
    return 0.0f;
  const int32_t lo = std::max({a, firstValid_, 1});
  const int32_t hi = std::min(b, count_);
  if (hi < lo)
    return 0.0f;
  return *std::max_element(items_.begin() + (lo - 1), items_.begin() + hi);
}

// Clips like MaxOf. The 0 for an empty range can lie below the real prices, so a caller combining
// several minimums must rule out empty ranges first.
float TPriceArray::MinOf(int32_t a, int32_t b) const
{
  if (b < a)
    return 0.0f;
  const int32_t lo = std::max({a, firstValid_, 1});
  const int32_t hi = std::min(b, count_);
  if (hi < lo)
    return 0.0f;
  return *std::min_element(items_.begin() + (lo - 1), items_.begin() + hi);
}

// Hands the library the `length` items that end at `bar`: bar 20 with length 14 passes items 7 to
// 20. Too short a history (bar below length + 1) or a length below 2 gives the neutral answer 1
// without a call.
float TPriceArray::IndicatorAValue(int32_t bar, int32_t length) const
{
  if (!(bar >= length + 1 && length > 1))
    return 1.0f;
  // A window reaching past the last item is refused by the library (no input).
  const float* input = bar <= count_ ? ItemAddress(bar - length + 1) : nullptr;
  // Stays the result if the library writes nothing.
  float value = 0.0f;
  CallMktIndicatorA(input, &value, length, 7, length, nullptr, nullptr, 1);
  return value;
}

TOHLCArray::TOHLCArray(int32_t count) : arrays_(4, TPriceArray(count)) {}

TOHLCArray TOHLCArray::CreateFromChart(const TChart& chart, int32_t firstBar, int32_t count)
{
  TOHLCArray a(count);
  a.Fill(chart, firstBar);
  return a;
}

void TOHLCArray::Fill(const TChart& chart, int32_t firstBar)
{
  // The price code serves directly as the index, so pcOpen to pcClose must run from 0 to 3.
  for (uint8_t code = pcOpen; code <= pcClose; ++code)
    arrays_[code].Fill(chart, firstBar, code);
}

TPriceArray* TOHLCArray::Array(uint8_t code)
{
  return code <= pcClose ? &arrays_[code] : nullptr;
}

float* TOHLCArray::ItemAddress(uint8_t code, int32_t i)
{
  TPriceArray* a = Array(code);
  return a ? a->ItemAddress(i) : nullptr;
}

THLCArray::THLCArray(int32_t count) : arrays_(3, TPriceArray(count)) {}

THLCArray THLCArray::CreateFromChart(const TChart& chart, int32_t firstBar, int32_t count)
{
  THLCArray a(count);
  a.Fill(chart, firstBar);
  return a;
}

void THLCArray::Fill(const TChart& chart, int32_t firstBar)
{
  // There is no open series here, so indices are shifted to put pcHigh at 0.
  for (uint8_t code = pcHigh; code <= pcClose; ++code)
    arrays_[code - pcHigh].Fill(chart, firstBar, code);
}

TPriceArray* THLCArray::Array(uint8_t code)
{
  // Both ends are tested because a code below pcHigh would give a negative index.
  return code >= pcHigh && code <= pcClose ? &arrays_[code - pcHigh] : nullptr;
}

float* THLCArray::ItemAddress(uint8_t code, int32_t i)
{
  TPriceArray* a = Array(code);
  return a ? a->ItemAddress(i) : nullptr;
}

THLArray::THLArray(int32_t count) : highs_(count), lows_(count) {}

THLArray THLArray::CreateFromChart(const TChart& chart, int32_t firstBar, int32_t count)
{
  THLArray a(count);
  a.Fill(chart, firstBar);
  return a;
}

void THLArray::Fill(const TChart& chart, int32_t firstBar)
{
  highs_.Fill(chart, firstBar, pcHigh);
  lows_.Fill(chart, firstBar, pcLow);
}

TTrendArray::TTrendArray(int32_t count) : TQvArray(count), items_(size_t(count_), 0)
{
  byteSize_ = count_;
}
