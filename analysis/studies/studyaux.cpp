/*
 * Answers questions about single bars: range and extreme tests, closing position, volatility,
 * averages, candle output and trend codes. The series-based answers have two paths. With a
 * TStudyScanScope alive, they read a series that the shared TStudySeriesCache computed once for
 * the chart; without one, they compute what they need for bars up to n and drop it again. Both
 * paths must give the same value and refuse the same bars, so a change to one calls for the same
 * change to the other.
 */
#include "analysis/studies/studyaux.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "analysis/calc/indicatorcalcs.h"
#include "core/data/chart.h"
#include "core/data/mktcalls.h"
#include "core/data/pricearray.h"

bool IsInsideBar(const TChart& chart, int32_t n)
{
  if (n < 2)
    return false;
  // Equal highs and lows pass here and in IsOutsideBar, so a bar that repeats the high and low of
  // the one before it is both inside and outside.
  return chart.High(n) <= chart.High(n - 1) && chart.Low(n) >= chart.Low(n - 1);
}

bool IsOutsideBar(const TChart& chart, int32_t n)
{
  if (n < 2)
    return false;
  return chart.High(n) >= chart.High(n - 1) && chart.Low(n) <= chart.Low(n - 1);
}

bool IsNarrowestRange(const TChart& chart, int32_t n, int32_t N)
{
  if (N >= n)
    return false;
  const float r = chart.Range(n);
  if (r <= 0)
    return false;
  // With n = 10 and N = 4 this checks bars 7 to 9. The comparison is strict, so a tie with an
  // earlier bar means that bar n is not the narrowest.
  for (int32_t k = n - N + 1; k <= n - 1; ++k)
    if (!(r < chart.Range(k)))
      return false;
  return true;
}

bool IsWidestRange(const TChart& chart, int32_t n, int32_t N)
{
  if (N >= n)
    return false;
  const float r = chart.Range(n);
  if (r <= 0)
    return false;
  // Unlike the narrowest test, a tie passes: after ranges 3 and 2, a range of 3 is still the
  // widest.
  for (int32_t k = n - N + 1; k <= n - 1; ++k)
    if (!(r >= chart.Range(k)))
      return false;
  return true;
}

namespace {

// Linear search behind the Max and Min functions; value picks the figure of a bar and better
// decides whether it replaces the best so far. Because kAbove and kBelow are strict, an equal
// later bar does not take over. Bar start is read whatever count is, so it must exist even for a
// count of 0.
template <typename TValue, typename TBetter>
float Extreme(const TChart& chart, int32_t start, int32_t count, int32_t& bar, TValue value,
              TBetter better)
{
  bar = start;
  float best = value(chart, start);
  const int32_t last = start + count - 1;
  for (int32_t k = start + 1; k <= last; ++k) {
    const float v = value(chart, k);
    if (better(v, best)) {
      best = v;
      bar = k;
    }
  }
  return best;
}

const auto kHigh = [](const TChart& c, int32_t k) { return c.High(k); };
const auto kLow = [](const TChart& c, int32_t k) { return c.Low(k); };
const auto kClose = [](const TChart& c, int32_t k) { return c.Close(k); };
const auto kRange = [](const TChart& c, int32_t k) { return c.Range(k); };
const auto kAbove = [](float v, float best) { return v > best; };
const auto kBelow = [](float v, float best) { return v < best; };

}  // namespace

float MaxRange(const TChart& chart, int32_t start, int32_t count, int32_t& bar)
{
  return Extreme(chart, start, count, bar, kRange, kAbove);
}

float MaxHigh(const TChart& chart, int32_t start, int32_t count, int32_t& bar)
{
  // The check comes before the search, so bar keeps its old value when this throws.
  if (start < 1)
    throw TIndexLT1("Index > 1 called from MaxPrice");
  return Extreme(chart, start, count, bar, kHigh, kAbove);
}

float MinLow(const TChart& chart, int32_t start, int32_t count, int32_t& bar)
{
  if (start < 1)
    throw TIndexLT1("Index > 1 called from MinPrice");
  return Extreme(chart, start, count, bar, kLow, kBelow);
}

float MaxClose(const TChart& chart, int32_t start, int32_t count, int32_t& bar)
{
  if (start < 1)
    throw TIndexLT1("Index > 1 called from MaxClose");
  return Extreme(chart, start, count, bar, kClose, kAbove);
}

float MinClose(const TChart& chart, int32_t start, int32_t count, int32_t& bar)
{
  if (start < 1)
    throw TIndexLT1("Index > 1 called from MinClose");
  return Extreme(chart, start, count, bar, kClose, kBelow);
}

bool IsNewHigh(const TChart& chart, int32_t n, int32_t N, int32_t& bar)
{
  const float h = chart.High(n);
  // With n = 10 and N = 4 the search covers bars 9, 8 and 7. Near the start of the chart it
  // shrinks to the bars there are, so bar 1 counts as a new high.
  const int32_t stop = std::max(1, n - N + 1);
  for (int32_t k = n - 1; k >= stop; --k)
    if (chart.High(k) >= h) {
      // Walking backwards makes this the nearest bar that reaches the high; an equal high is
      // enough. On a true result bar is not written.
      bar = k;
      return false;
    }
  return true;
}

bool IsNewLow(const TChart& chart, int32_t n, int32_t N, int32_t& bar)
{
  const float l = chart.Low(n);
  const int32_t stop = std::max(1, n - N + 1);
  for (int32_t k = n - 1; k >= stop; --k)
    if (chart.Low(k) <= l) {
      bar = k;
      return false;
    }
  return true;
}

float ClosePosition(float low, float range, float close)
{
  // A zero range would divide by zero, so the plain difference is returned instead. ClosesInTop
  // and ClosesInBottom reject such a bar before they use the position.
  return range == 0 ? close - low : (close - low) / range;
}

bool ClosesInTop(float pct, float low, float range, float close)
{
  // With pct 25, low 10 and range 4, a close of 13.5 sits at 0.875 and passes the bound of 0.75.
  return range != 0 && ClosePosition(low, range, close) >= (100 - pct) * 0.01f;
}

bool ClosesInBottom(float pct, float low, float range, float close)
{
  return range != 0 && ClosePosition(low, range, close) <= pct * 0.01f;
}

bool HVRBelow(const TChart& chart, int32_t n, int32_t shortLength, int32_t pct, int32_t longLength)
{
  // Bar n needs more than longLength bars up to and including itself, so a length of 100 is first
  // tested at bar 101.
  if (longLength >= n)
    return false;
  if (TStudySeriesCache* cache = TStudySeriesCache::Current())
    return float(pct) / 100.0f * cache->CloseVolatility(chart, n, longLength) >
           cache->CloseVolatility(chart, n, shortLength);
  // Only the closes that the two windows read are filled.
  TPriceArray closes(n, TPriceArray::TUnfilled{});
  // The longer window decides the first close needed: n = 150 with lengths 6 and 100 gives bar 51.
  // Items below it stay unfilled, so nothing reaching further back may be read from closes.
  const int32_t from = std::max(1, n - std::max(shortLength, longLength) + 1);
  for (int32_t k = from; k <= n; ++k)
    closes.SetItem(k, chart.Close(k));
  const float vLong = closes.IndicatorAValue(n, longLength);
  const float vShort = closes.IndicatorAValue(n, shortLength);
  // With pct 50, a long volatility of 0.02 and a short one of 0.008, 0.01 > 0.008 holds. Equality
  // fails.
  return float(pct) / 100.0f * vLong > vShort;
}

bool CloseAverageAt(const TChart& chart, int32_t n, uint8_t code, int32_t length, float& value)
{
  if (TStudySeriesCache* cache = TStudySeriesCache::Current()) {
    const TStudySeriesCache::TSeries& s = cache->CloseAverage(chart, code, length);
    // FirstValid was set to the length by the cache, so this refuses the same early bars as the n
    // < length test below. On false, value is left unwritten and the caller has to supply its own.
    if (!s.ok || n < s.values->FirstValid() || n > s.values->Count())
      return false;
    value = s.values->Item(n);
    return true;
  }
  if (n < 1 || n > chart.TotalBarCount())
    return false;
  const TPriceArray closes = TPriceArray::CreateFromChart(chart, pcClose, 1, n);
  TPriceArray out(n);
  if (!CallMktIndicatorA(closes.ItemAddress(1), out.ItemAddress(1), n, code, length, nullptr,
                         nullptr, 1))
    return false;
  if (length < 1 || n < length)
    return false;
  value = out.Item(n);
  return true;
}

namespace {

// Output series 5 of routine D kind 1 over the first count bars. The four
// price series are filled in one pass over the bars.
bool CandleSeries(const TChart& chart, int32_t count, int32_t pattern, TPriceArray& output)
{
  if (count < 1 || count > chart.TotalBarCount())
    return false;
  TPriceArray o(count, TPriceArray::TUnfilled{}), h(count, TPriceArray::TUnfilled{}),
      l(count, TPriceArray::TUnfilled{}), c(count, TPriceArray::TUnfilled{});
  float* po = o.ItemAddress(1);
  float* ph = h.ItemAddress(1);
  float* pl = l.ItemAddress(1);
  float* pc = c.ItemAddress(1);
  const TBar* bars = &chart.Bar(1);
  // If the last bar lies exactly count - 1 places after the first in memory, the loop indexes the
  // bars directly; otherwise it asks the chart for each one.
  const bool contiguous = &chart.Bar(count) == bars + (count - 1);
  for (int32_t i = 0; i < count; ++i) {
    const TBar& b = contiguous ? bars[i] : chart.Bar(i + 1);
    po[i] = b.Open;
    ph[i] = b.High;
    pl[i] = b.Low;
    pc[i] = b.Close;
  }
  return CallMktIndicatorD(po, ph, pl, pc, output.ItemAddress(1), count, 1, pattern, 200, 75, 1, 1);
}

}  // namespace

bool CandleOutputAt(const TChart& chart, int32_t n, int32_t pattern, float& value)
{
  if (TStudySeriesCache* cache = TStudySeriesCache::Current()) {
    const TStudySeriesCache::TSeries& s = cache->Candles(chart, pattern);
    if (!s.ok || n < 1 || n > s.values->Count())
      return false;
    value = s.values->Item(n);
    return true;
  }
  if (n < 1 || n > chart.TotalBarCount())
    return false;
  // The output needs just n items, as only the one at n is kept.
  TPriceArray out(n);
  if (!CandleSeries(chart, n, pattern, out))
    return false;
  value = out.Item(n);
  return true;
}

bool TwoCloseAverages(const TChart& chart, int32_t n, uint8_t code, float& average1,
                      float& average2, int32_t length1, int32_t length2)
{
  // Both outputs are set on every return. If the length2 average is missing, both become the close
  // of bar n; if only the length1 average is missing, average2 keeps its real value and average1
  // becomes the close. The result is true only when neither was replaced.
  if (!CloseAverageAt(chart, n, code, length2, average2)) {
    average1 = average2 = chart.Close(n);
    return false;
  }
  if (!CloseAverageAt(chart, n, code, length1, average1)) {
    average1 = chart.Close(n);
    return false;
  }
  return true;
}

bool ADXTrendArray(const TChart& chart, TTrendArray& trends, int32_t count, int32_t length,
                   int32_t ref)
{
  if (count < 1 || trends.Count() < count || count > chart.TotalBarCount())
    return false;
  THLCArray hlc = THLCArray::CreateFromChart(chart, 1, count);
  return ADXTrendArray(hlc, trends, count, length, ref);
}

bool ADXTrendArray(THLCArray& hlc, TTrendArray& trends, int32_t count, int32_t length, int32_t ref)
{
  if (count < 1 || trends.Count() < count)
    return false;
  TPriceArray adx(count), plus(count), minus(count);
  if (!CalcADXAndDI(hlc, adx, plus, minus, count, length))
    return false;
  // Codes begin where both the ADX and the plus line have values. Earlier items get no code here,
  // and CodeAt answers for them with tcFlat.
  const int32_t first = std::max(adx.FirstValid(), plus.FirstValid());
  trends.SetFirstValid(first);
  for (int32_t i = first; i <= count; ++i) {
    uint8_t code = tcFlat;
    // The ADX must be strictly above ref before direction counts. With ref 30, an ADX of 35, plus
    // 25 and minus 15 give tcUp, while an ADX of exactly 30 gives tcFlat.
    if (adx.Item(i) > float(ref)) {
      const float p = plus.Item(i), m = minus.Item(i);
      code = p > m ? tcUp : p < m ? tcDown : tcFlat;
    }
    trends.SetItem(i, code);
  }
  return true;
}

bool FilterTrendArray(const TChart& chart, TTrendArray& trends, int32_t count, int32_t length,
                      int32_t min, float scaler)
{
  if (count < 1 || trends.Count() < count)
    return false;
  TPriceArray average(count), line(count);
  if (!CalcTrendFilterArrays(chart, average, line, count, length, min, scaler, true))
    return false;
  const int32_t first = line.FirstValid();
  trends.SetFirstValid(first);
  for (int32_t i = first; i <= count; ++i) {
    const float v = line.Item(i);
    // Only the sign of the filter line matters; zero is flat.
    trends.SetItem(i, v > 0 ? tcUp : v < 0 ? tcDown : tcFlat);
  }
  return true;
}

namespace {

// Turns a failed series, a bar before the first valid item or a bar past the end into tcFlat, so
// callers cannot tell a missing code from a flat trend.
uint8_t CodeAt(const TStudySeriesCache::TTrends& t, int32_t n)
{
  if (!t.ok || n < t.codes->FirstValid() || n > t.codes->Count())
    return tcFlat;
  return t.codes->Item(n);
}

// Gives the exact bits of the float as an integer for use in a map key. Two scalers share a cached
// series only when their bits are identical.
int32_t FloatKey(float f)
{
  int32_t k = 0;
  std::memcpy(&k, &f, sizeof k);
  return k;
}

}  // namespace

uint8_t ADXTrend(const TChart& chart, int32_t n, int32_t length, int32_t ref)
{
  if (TStudySeriesCache* cache = TStudySeriesCache::Current())
    return CodeAt(cache->ADXTrends(chart, length, ref), n);
  // Checked before the array is made, since n is its size.
  if (n < 1)
    return tcFlat;
  TStudySeriesCache::TTrends t;
  t.codes = std::make_unique<TTrendArray>(n);
  t.ok = ADXTrendArray(chart, *t.codes, n, length, ref);
  return CodeAt(t, n);
}

uint8_t FilterTrend(const TChart& chart, int32_t n, int32_t length, int32_t min, float scaler)
{
  if (TStudySeriesCache* cache = TStudySeriesCache::Current())
    return CodeAt(cache->FilterTrends(chart, length, min, scaler), n);
  if (n < 1)
    return tcFlat;
  TStudySeriesCache::TTrends t;
  t.codes = std::make_unique<TTrendArray>(n);
  t.ok = FilterTrendArray(chart, *t.codes, n, length, min, scaler);
  return CodeAt(t, n);
}

// ---- the scan's series cache

namespace {
// Non-null only while a scope that owns a cache is alive; it does not own the cache itself.
TStudySeriesCache* gCurrent = nullptr;
}

TStudySeriesCache* TStudySeriesCache::Current() { return gCurrent; }

const TStudySeriesCache::TTrends& TStudySeriesCache::ADXTrends(const TChart& chart,
                                                                int32_t length, int32_t ref)
{
  // The key holds the chart's address and the parameters, with 0 marking the ADX kind. A failed
  // computation is stored too and is not tried again. Bars added to the chart afterwards do not
  // reach a stored series, so the chart must stay unchanged and alive during the scan. Map entries
  // do not move, so the returned reference survives later insertions.
  auto [it, added] = trends_.try_emplace({&chart, 0, length, ref, 0, 0});
  if (added) {
    const int32_t count = chart.BarCount();
    it->second.codes = std::make_unique<TTrendArray>(std::max(count, 0));
    it->second.ok = ADXTrendArray(chart, *it->second.codes, count, length, ref);
  }
  return it->second;
}

const TStudySeriesCache::TTrends& TStudySeriesCache::FilterTrends(const TChart& chart,
                                                                   int32_t length, int32_t min,
                                                                   float scaler)
{
  // The 1 keeps these entries apart from ADX ones in the same map, where equal lengths could
  // otherwise collide.
  auto [it, added] = trends_.try_emplace({&chart, 1, length, min, FloatKey(scaler), 0});
  if (added) {
    const int32_t count = chart.BarCount();
    it->second.codes = std::make_unique<TTrendArray>(std::max(count, 0));
    it->second.ok = FilterTrendArray(chart, *it->second.codes, count, length, min, scaler);
  }
  return it->second;
}

const TStudySeriesCache::TSeries& TStudySeriesCache::CloseAverage(const TChart& chart,
                                                                   uint8_t code, int32_t length)
{
  auto [it, added] = averages_.try_emplace({&chart, code, length});
  if (added) {
    const int32_t count = std::max(chart.BarCount(), 0);
    it->second.values = std::make_unique<TPriceArray>(count);
    if (count > 0) {
      const TPriceArray closes = TPriceArray::CreateFromChart(chart, pcClose, 1, count);
      it->second.ok = CallMktIndicatorA(closes.ItemAddress(1), it->second.values->ItemAddress(1),
                                        count, code, length, nullptr, nullptr, 1) &&
                      length >= 1;
      // Items before the length are marked as not valid: a length of 5 is first served at bar 5.
      // Taking at least 1 keeps the index in range when the length itself is refused above.
      it->second.values->SetFirstValid(std::max(length, 1));
    }
  }
  return it->second;
}

const TStudySeriesCache::TSeries& TStudySeriesCache::Candles(const TChart& chart, int32_t pattern)
{
  auto [it, added] = candles_.try_emplace({&chart, pattern});
  if (added) {
    const int32_t count = std::max(chart.BarCount(), 0);
    it->second.values = std::make_unique<TPriceArray>(count);
    it->second.ok = count > 0 && CandleSeries(chart, count, pattern, *it->second.values);
  }
  return it->second;
}

const TStudySeriesCache::TOscillator& TStudySeriesCache::Oscillator(const TChart& chart,
                                                                     int32_t rsi, int32_t stoch,
                                                                     int32_t ma1, int32_t ma2)
{
  auto [it, added] = oscillators_.try_emplace({&chart, rsi, stoch, ma1, ma2});
  if (added) {
    const int32_t count = std::max(chart.BarCount(), 0);
    // The three lines are made even for an empty chart, so they can be dereferenced whatever ok
    // says.
    for (auto& line : it->second.lines)
      line = std::make_unique<TPriceArray>(count);
    it->second.ok = count > 0 && CalcQvOscillator(chart, *it->second.lines[0], *it->second.lines[1],
                                                  *it->second.lines[2], count, rsi, stoch, ma1, ma2);
  }
  return it->second;
}

float TStudySeriesCache::CloseVolatility(const TChart& chart, int32_t n, int32_t k)
{
  if (!(n >= k + 1 && k > 1))
    return 1.0f;
  // One chart's returns are held at a time. Going back and forth between charts refills the table
  // at each switch, so finish one chart before the next.
  if (returnsChart_ != &chart) {
    returnsChart_ = &chart;
    const int32_t count = std::max(chart.BarCount(), 0);
    // Slot i holds the log return from bar i - 1 to bar i, which is why there is one slot more
    // than there are bars and slots 0 and 1 stay 0.
    returns_.assign(size_t(count) + 1, 0.0);
    for (int32_t i = 2; i <= count; ++i) {
      const float c = chart.Close(i), p = chart.Close(i - 1);
      // A close of zero or less has no logarithm, so such a step counts as no change.
      returns_[size_t(i)] = (c > 0 && p > 0) ? std::log(double(c) / p) : 0.0;
    }
  }
  if (size_t(n) >= returns_.size())
    return 0.0f;  // a window past the last bar has no value
  double sum = 0, sumSq = 0;
  // The k closes contain k - 1 returns: n = 10 and k = 4 sum slots 8 to 10.
  for (int32_t i = n - k + 2; i <= n; ++i) {
    const double r = returns_[size_t(i)];
    sum += r;
    sumSq += r * r;
  }
  const double inv = 1.0 / (k - 1);
  const double mean = sum * inv;
  // Root of the mean square less the squared mean: returns of 0.01 and 0.03 give 0.0005 - 0.0004
  // and so 0.01. Rounding can push the difference just below zero, and the clamp keeps the root
  // from giving a NaN.
  return float(std::sqrt(std::max(0.0, sumSq * inv - mean * mean)));
}

TStudyScanScope::TStudyScanScope()
{
  // Only the outermost scope finds no cache and makes one; a nested scope leaves own_ empty and
  // shares it.
  if (!gCurrent) {
    own_.reset(new TStudySeriesCache);
    gCurrent = own_.get();
  }
}

TStudyScanScope::~TStudyScanScope()
{
  // An empty own_ marks a nested scope, which must leave the pointer for the outer one. The
  // pointer is cleared before own_ is destroyed, and references obtained from the cache end with
  // it.
  if (own_)
    gCurrent = nullptr;
}
