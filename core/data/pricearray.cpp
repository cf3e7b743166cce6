/*
 * Copies bar prices from a chart into contiguous float arrays and answers simple questions about
 * them. A fill reads the bars through one pointer when the whole span lies side by side in the
 * chart, and otherwise asks the chart for each bar. The open/high/low/close and high/low/close
 * groups hold one price array per code and turn the code into an index. Each array remembers its
 * first bar number, so items can be looked up by bar, and its first valid item, which limits the
 * searches for extremes.
 */
#include "core/data/pricearray.h"

#include <algorithm>

#include "core/data/bar.h"
#include "core/data/chart.h"
#include "core/data/mktcalls.h"

namespace {

// The bars firstBar .. firstBar + n - 1 when they lie side by side in the chart's
// list, else nullptr.
const TBar* ContiguousBars(const TChart& chart, int32_t firstBar, int32_t n)
{
  if (n <= 0)
    return nullptr;
  // Summed in 64 bits, because firstBar + n can exceed the 32-bit range before the bounds are
  // checked.
  const int64_t last = int64_t(firstBar) + n - 1;
  // The chart clamps bar numbers, so a span beyond either end must be refused here or the pointer
  // would run over wrong memory.
  if (firstBar < 1 || last > chart.TotalBarCount())
    return nullptr;
  const TBar* bar = &chart.Bar(firstBar);
  // For firstBar 5 and n 10, bar 14 must sit exactly nine places after bar 5; if it doesn't, the
  // caller reads bar by bar.
  return &chart.Bar(int32_t(last)) == bar + (n - 1) ? bar : nullptr;
}

// Writes price(bar) of bars firstBar .. firstBar + n - 1 into out. Bars inside the
// chart's list lie side by side, so they are read straight through; any other
// span goes bar by bar through the chart's bar access.
template <typename F>
void FillItems(float* out, int32_t n, const TChart& chart, int32_t firstBar, F price)
{
  if (n <= 0)
    return;
  if (const TBar* bar = ContiguousBars(chart, firstBar, n)) {
    for (int32_t i = 0; i < n; ++i)
      out[i] = price(bar[i]);
    return;
  }
  // Here clamping does the work: a span starting at bar -1 with four items reads the first bar
  // three times, then bar 2.
  for (int32_t i = 0; i < n; ++i)
    out[i] = price(chart.Bar(int32_t(firstBar + int64_t(i))));
}

} // namespace

TQvArray::TQvArray(int32_t count)
    : capacity_(std::max(count, 0)), count_(std::max(count, 0)), firstValid_(1)
{
}

void TQvArray::SetFirstValid(int32_t i)
{
  // Only the upper end is limited; ExtremeOf itself guards against values below 1.
  firstValid_ = std::min(i, count_ + 1);
}

TPriceArray::TPriceArray(int32_t count) : TPriceArray(count, TUnfilled{})
{
  std::fill(items_.begin(), items_.end(), 0.0f);
}

TPriceArray::TPriceArray(int32_t count, TUnfilled) : TQvArray(count), items_(size_t(count_))
{
  byteSize_ = count_ * int32_t(sizeof(float));
}

void TPriceArray::Resize(int32_t count)
{
  // A new size makes the old valid mark meaningless, so it returns to 1. The first bar number
  // stays until the next Fill or SetFirstBarNumber.
  count_ = capacity_ = std::max(count, 0);
  byteSize_ = count_ * int32_t(sizeof(float));
  firstValid_ = 1;
  items_.resize(size_t(count_));
}

TPriceArray TPriceArray::CreateFromChart(const TChart& chart, uint8_t priceCode,
                                         int32_t firstBar, int32_t count)
{
  // Skipping the zero fill is allowed because Fill writes each of the count items straight away.
  TPriceArray a(count, TUnfilled{});
  a.Fill(chart, firstBar, priceCode);
  return a;
}

void TPriceArray::Fill(const TChart& chart, int32_t firstBar, uint8_t priceCode)
{
  // ItemAtBar subtracts this number, so it has to change together with the contents.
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
    // The sum is formed in double and rounded to float once at the end; a high of 10 and a low of
    // 8 give 9.
    FillItems(out, n, chart, firstBar, [](const TBar& b) { return float((double(b.High) + b.Low) / 2); });
    break;
  case pcTypical:
    FillItems(out, n, chart, firstBar,
              [](const TBar& b) { return float((double(b.High) + b.Low + b.Close) / 3); });
    break;
  default:
    FillItems(out, n, chart, firstBar, [](const TBar& b) { return b.Open; });
    break;
  }
}

template <typename TPick>
float TPriceArray::ExtremeOf(int32_t a, int32_t b, TPick pick) const
{
  if (b < a)
    return 0.0f;
  // With a 0, b 10, first valid 3 and count 8, the search covers items 3 to 8, which are the
  // iterators begin + 2 up to, but excluding, begin + 8.
  const int32_t lo = std::max({a, firstValid_, 1});
  const int32_t hi = std::min(b, count_);
  if (hi < lo)
    return 0.0f;
  return *pick(items_.begin() + (lo - 1), items_.begin() + hi);
}

float TPriceArray::MaxOf(int32_t a, int32_t b) const
{
  return ExtremeOf(a, b, [](auto first, auto last) { return std::max_element(first, last); });
}

float TPriceArray::MinOf(int32_t a, int32_t b) const
{
  return ExtremeOf(a, b, [](auto first, auto last) { return std::min_element(first, last); });
}

float TPriceArray::IndicatorAValue(int32_t bar, int32_t length) const
{
  // Requiring more than length items up to bar keeps the window's start at item 2 or later; bar 20
  // with length 14 uses items 7 to 20.
  if (!(bar >= length + 1 && length > 1))
    return 1.0f;
  // A window reaching past the last item is refused by the library (no input).
  const float* input = bar <= count_ ? ItemAddress(bar - length + 1) : nullptr;
  // The success flag is not consulted, so this 0 is the answer whenever the call leaves the value
  // unwritten.
  float value = 0.0f;
  CallMktIndicatorA(input, &value, length, 7, length, nullptr, nullptr, 1);
  return value;
}

namespace {
std::vector<TPriceArray> MemberArrays(int n, int32_t count, bool filled)
{
  std::vector<TPriceArray> arrays;
  arrays.reserve(size_t(n));
  for (int i = 0; i < n; ++i) {
    // filled means the caller is about to fill the arrays, so their items start unset; otherwise
    // they start at 0.
    if (filled)
      arrays.emplace_back(count, TPriceArray::TUnfilled{});
    else
      arrays.emplace_back(count);
  }
  return arrays;
}
}  // namespace

TOHLCArray::TOHLCArray(int32_t count) : arrays_(MemberArrays(4, count, false)) {}

TOHLCArray TOHLCArray::CreateFromChart(const TChart& chart, int32_t firstBar, int32_t count)
{
  TOHLCArray a;
  a.arrays_ = MemberArrays(4, count, true);
  a.Fill(chart, firstBar);
  return a;
}

void TOHLCArray::Fill(const TChart& chart, int32_t firstBar)
{
  // The codes 0 to 3 serve directly as positions in arrays_, so the order of the codes and of the
  // arrays must stay the same.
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

THLCArray::THLCArray(int32_t count) : arrays_(MemberArrays(3, count, false)) {}

THLCArray THLCArray::CreateFromChart(const TChart& chart, int32_t firstBar, int32_t count)
{
  THLCArray a;
  a.arrays_ = MemberArrays(3, count, true);
  a.Fill(chart, firstBar);
  return a;
}

void THLCArray::Fill(const TChart& chart, int32_t firstBar)
{
  // One pass over the bars writes all three arrays: the bars are read once.
  const int32_t n = arrays_[0].Count();
  // All three arrays share one count, so the first one's count stands for the group. A count of 0
  // gives no pointer and takes the path below, which still records the first bar.
  if (const TBar* bar = ContiguousBars(chart, firstBar, n)) {
    float* high = arrays_[0].ItemAddress(1);
    float* low = arrays_[1].ItemAddress(1);
    float* close = arrays_[2].ItemAddress(1);
    for (int32_t i = 0; i < n; ++i) {
      high[i] = bar[i].High;
      low[i] = bar[i].Low;
      close[i] = bar[i].Close;
    }
    // The loop above bypasses TPriceArray::Fill, so the bar number it would have stored is set
    // here.
    for (auto& a : arrays_)
      a.SetFirstBarNumber(firstBar);
    return;
  }
  // Codes start at 1 but positions at 0: high goes to 0, low to 1 and close to 2.
  for (uint8_t code = pcHigh; code <= pcClose; ++code)
    arrays_[code - pcHigh].Fill(chart, firstBar, code);
}

void THLCArray::Resize(int32_t count)
{
  for (TPriceArray& a : arrays_)
    a.Resize(count);
}

TPriceArray* THLCArray::Array(uint8_t code)
{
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
  // Each item is one byte, so the byte size equals the count.
  byteSize_ = count_;
}
