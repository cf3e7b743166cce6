/*
 * Computes indicator series over bars 1 to count of a chart by passing raw array pointers to the
 * indicator library. A typical calculation checks its sizes and type codes, copies the needed
 * prices, makes the library call and then marks where the output starts to be valid. That mark
 * carries the control flow: a series with no valid item makes the calculation fail, and a second
 * stage, such as an average of an oscillator, starts at the first valid item of the stage before.
 * The band calculations build a middle line first and derive the upper and lower bands from it.
 * Nothing is kept between calls.
 */
#include "analysis/calc/indicatorcalcs.h"

#include <algorithm>
#include <initializer_list>

#include "analysis/calc/calcatr.h"
#include "core/data/chart.h"
#include "core/data/mktcalls.h"
#include "core/data/pricearray.h"
#include "core/log/log.h"
#include "platform/indicalc.h"

namespace {

// count bars of the chart, and outputs of at least count items.
bool Fits(const TChart& chart, int32_t count, std::initializer_list<const TPriceArray*> outputs)
{
  // Zero bars are refused as well, because the calculations take the address of item 1.
  if (count < 1 || count > chart.TotalBarCount())
    return false;
  // Outputs may be longer than count, but not shorter, since the library is given count and not
  // the size of each array.
  for (const TPriceArray* a : outputs)
    if (a->Count() < count)
      return false;
  return true;
}

// First valid item first when it lies within the count computed; none otherwise.
void Mark(TPriceArray& a, int64_t first, int32_t count)
{
  // "None" is the array's size plus one, not count plus one. With count 100 in an array of 150
  // items, a first item of 120 gives 151; using 101 would make items that were never computed look
  // valid. The parameter is 64 bits wide so that callers can add lengths without overflow before
  // the range is tested.
  a.SetFirstValid(first >= 1 && first <= count ? int32_t(first) : a.Count() + 1);
}

// The copy starts at bar 1, so item i of the result belongs to bar i and lines up with item i of
// the outputs.
TPriceArray Prices(const TChart& chart, uint8_t code, int32_t count)
{
  return TPriceArray::CreateFromChart(chart, code, 1, count);
}

// The series count from 1 while the library takes a plain pointer, so item 1 is the start of the
// data.
float* At(TPriceArray& a) { return a.ItemAddress(1); }
const float* At(const TPriceArray& a) { return a.ItemAddress(1); }

}  // namespace

// Callers test for a negative code before they touch an output, so an unknown type leaves the
// series as they were.
int32_t MovingAverageCode(int32_t maType)
{
  switch (maType) {
  case 0: return MktMaSimple;
  case 1: return MktMaExponential;
  default: return -1;
  }
}

// The answer is wider than the uint8_t price codes so that -1 can stand for "none". Test it before
// narrowing, as -1 would turn into 255.
int32_t PriceTypeCode(int32_t priceType)
{
  switch (priceType) {
  case 0: return pcClose;
  case 1: return pcMedian;
  case 2: return pcTypical;
  default: return -1;
  }
}

bool CalcADX(const TChart& chart, TPriceArray& output, int32_t count, int32_t length,
             int32_t length2)
{
  if (!Fits(chart, count, {&output}))
    return false;
  THLCArray hlc = THLCArray::CreateFromChart(chart, 1, count);
  const bool ok = CallMktIndicatorC(hlc.ItemAddress(pcHigh, 1), hlc.ItemAddress(pcLow, 1),
                                    hlc.ItemAddress(pcClose, 1), At(output), count, 0, length,
                                    length2, nullptr, 1);
  // Both smoothing stages use up bars: with lengths 14 and 14 the first valid item is 29, so a
  // chart of 28 bars gives false.
  Mark(output, int64_t(length) + length2 + 1, count);
  return ok && !output.Empty();
}

bool CalcCCI(const TChart& chart, TPriceArray& output, int32_t count, int32_t length)
{
  if (!Fits(chart, count, {&output}))
    return false;
  THLCArray hlc = THLCArray::CreateFromChart(chart, 1, count);
  const bool ok = CallMktIndicatorC(hlc.ItemAddress(pcHigh, 1), hlc.ItemAddress(pcLow, 1),
                                    hlc.ItemAddress(pcClose, 1), At(output), count, 2, length, 0,
                                    nullptr, 1);
  // Marked only after a successful call; on failure the output keeps the first valid item it had
  // before. With length 20 the first valid item is 40.
  if (ok)
    Mark(output, 2 * int64_t(length), count);
  return ok && !output.Empty();
}

bool CalcCCIWithEMA(const TChart& chart, TPriceArray& cci, TPriceArray& average, int32_t count,
                    int32_t length, int32_t averageLength)
{
  // CalcCCI checks the size of cci itself, so only average is checked here. The order matters too:
  // a short average is refused before cci is written.
  if (!Fits(chart, count, {&average}) || !CalcCCI(chart, cci, count, length))
    return false;
  const int32_t f = cci.FirstValid();
  // The library is handed the part of both arrays from item f on, as if it were a whole series
  // starting at 1. With f = 40 and count 100 that is 61 items. Pointer, item count and start must
  // change together; CalcRSIWithMA does the same job with full arrays and a start of f.
  const bool ok = CallMktIndicatorA(cci.ItemAddress(f), average.ItemAddress(f), count - f + 1, 8,
                                    MktMaExponential, &averageLength, nullptr, 1);
  // Positions are again those of the full array: f = 40 and an average length of 9 give 49.
  Mark(average, int64_t(averageLength) + f, count);
  return ok && !average.Empty();
}

bool CalcDI(const TChart& chart, TPriceArray& plusDi, TPriceArray& minusDi, int32_t count,
            int32_t length)
{
  if (!Fits(chart, count, {&plusDi, &minusDi}))
    return false;
  THLCArray hlc = THLCArray::CreateFromChart(chart, 1, count);
  const bool ok = CallMktIndicatorD(hlc.ItemAddress(pcHigh, 1), hlc.ItemAddress(pcLow, 1),
                                    hlc.ItemAddress(pcClose, 1), At(plusDi), At(minusDi), count,
                                    2, length, 0, 0, 0, 1);
  // Both lines start at the same item, 15 for length 14, so testing one of them for valid items
  // below answers for both.
  Mark(plusDi, int64_t(length) + 1, count);
  Mark(minusDi, int64_t(length) + 1, count);
  return ok && !plusDi.Empty();
}

bool CalcADXAndDI(const TChart& chart, TPriceArray& adx, TPriceArray& plusDi, TPriceArray& minusDi,
                  int32_t count, int32_t length)
{
  if (!Fits(chart, count, {&adx, &plusDi, &minusDi}))
    return false;
  THLCArray hlc = THLCArray::CreateFromChart(chart, 1, count);
  return CalcADXAndDI(hlc, adx, plusDi, minusDi, count, length);
}

// The bars in hlc must start at bar 1, or the results will not line up with the chart. Only the
// size of the closes is compared with count; highs and lows are taken to be as long.
bool CalcADXAndDI(THLCArray& hlc, TPriceArray& adx, TPriceArray& plusDi, TPriceArray& minusDi,
                  int32_t count, int32_t length)
{
  if (count < 1 || hlc.Array(pcClose)->Count() < count || adx.Count() < count || plusDi.Count() < count ||
      minusDi.Count() < count)
    return false;
  const bool adxOk = CallMktIndicatorC(hlc.ItemAddress(pcHigh, 1), hlc.ItemAddress(pcLow, 1),
                                       hlc.ItemAddress(pcClose, 1), At(adx), count, 0, length, length,
                                       nullptr, 1);
  Mark(adx, int64_t(length) + length + 1, count);
  // Leaving here keeps plusDi and minusDi untouched. The ADX needs more bars than the other two,
  // 29 against 15 for length 14, so a chart long enough for it is long enough for them.
  if (!adxOk || adx.Empty())
    return false;
  const bool diOk = CallMktIndicatorD(hlc.ItemAddress(pcHigh, 1), hlc.ItemAddress(pcLow, 1),
                                      hlc.ItemAddress(pcClose, 1), At(plusDi), At(minusDi), count, 2,
                                      length, 0, 0, 0, 1);
  Mark(plusDi, int64_t(length) + 1, count);
  Mark(minusDi, int64_t(length) + 1, count);
  return diOk && !plusDi.Empty();
}

bool CalcStochasticK(const TChart& chart, TPriceArray& k, TPriceArray& d, int32_t count,
                     int32_t length, int32_t kLength, int32_t dLength)
{
  if (!Fits(chart, count, {&k, &d}))
    return false;
  THLCArray hlc = THLCArray::CreateFromChart(chart, 1, count);
  // The library call takes d before k, the reverse of this method's own parameters. Swapping them
  // would exchange the two lines without any error.
  const bool ok = CallMktIndicatorD(hlc.ItemAddress(pcHigh, 1), hlc.ItemAddress(pcLow, 1),
                                    hlc.ItemAddress(pcClose, 1), At(d), At(k), count, 4, length,
                                    kLength, dLength, 0, 1);
  // With lengths 14, 3 and 3, k is valid from item 17 and d from item 20. Only k decides the
  // result, so on a chart of 18 bars d can be empty while the answer is true.
  const int64_t kFirst = int64_t(length) + kLength;
  Mark(k, kFirst, count);
  Mark(d, kFirst + dLength, count);
  return ok && !k.Empty();
}

bool CalcQvStochastic(const TChart& chart, TPriceArray& k, TPriceArray& d, int32_t count,
                      int32_t length, int32_t smoothing1, int32_t smoothing2,
                      int32_t averageLength)
{
  if (!Fits(chart, count, {&k, &d}))
    return false;
  THLCArray hlc = THLCArray::CreateFromChart(chart, 1, count);
  bool ok = CallMktIndicatorC(hlc.ItemAddress(pcHigh, 1), hlc.ItemAddress(pcLow, 1),
                              hlc.ItemAddress(pcClose, 1), At(k), count, 3, length, smoothing1,
                              &smoothing2, 1);
  // This mark must come before the second call, which reads k.FirstValid() as its starting point.
  // Lengths 14, 3 and 3 give 20.
  Mark(k, int64_t(length) + smoothing1 + smoothing2, count);
  if (!ok || k.Empty())
    return false;
  ok = CallMktIndicatorA(At(k), At(d), count, 6, averageLength, nullptr, nullptr, k.FirstValid());
  Mark(d, int64_t(k.FirstValid()) + averageLength, count);
  // d may hold no valid item here although the answer is true; a caller that needs the average
  // must test d itself.
  return ok;
}

bool CalcRSI(const TChart& chart, TPriceArray& output, int32_t count, int32_t length)
{
  if (!Fits(chart, count, {&output}))
    return false;
  const TPriceArray closes = Prices(chart, pcClose, count);
  const bool ok =
      CallMktIndicatorA(At(closes), At(output), count, 12, length, nullptr, nullptr, 1);
  // One more than the length, since a change in price needs a bar before it: length 14 gives 15.
  Mark(output, int64_t(length) + 1, count);
  return ok && !output.Empty();
}

bool CalcRSIWithMA(const TChart& chart, TPriceArray& rsi, TPriceArray& average, int32_t count,
                   int32_t length, int32_t averageLength)
{
  // The size of average is checked before CalcRSI runs, so a refusal leaves rsi unwritten as well.
  if (!Fits(chart, count, {&average}) || !CalcRSI(chart, rsi, count, length))
    return false;
  const int32_t f = rsi.FirstValid();
  const bool ok = CallMktIndicatorA(At(rsi), At(average), count, 8, MktMaExponential,
                                    &averageLength, nullptr, f);
  // With an RSI length of 14 and an average length of 9, f is 15 and the average counts as valid
  // from 24.
  Mark(average, int64_t(averageLength) + f, count);
  return ok && !average.Empty();
}

bool CalcROC(const TChart& chart, TPriceArray& rate, TPriceArray& ratio, int32_t count,
             int32_t length)
{
  if (!Fits(chart, count, {&rate, &ratio}))
    return false;
  const TPriceArray closes = Prices(chart, pcClose, count);
  bool ok = CallMktIndicatorA(At(closes), At(rate), count, 10, length, nullptr, nullptr, 1);
  Mark(rate, int64_t(length) + 1, count);
  // The second call starts at the rate's first valid item, so it is made only when there is one.
  // Both series look length bars back and share the start length + 1.
  if (ok && !rate.Empty())
    ok = CallMktIndicatorA(At(closes), At(ratio), count, 11, length, nullptr, nullptr,
                           rate.FirstValid());
  Mark(ratio, int64_t(length) + 1, count);
  return ok && !rate.Empty();
}

bool CalcQvOscillator(const TChart& chart, TPriceArray& oscillator, TPriceArray& average1,
                      TPriceArray& average2, int32_t count, int32_t rsiLength,
                      int32_t stochasticLength, int32_t average1Length, int32_t average2Length)
{
  // average2 is left out of this check because it is not used when average2Length is 0 or less;
  // its size is tested further down.
  if (!Fits(chart, count, {&oscillator, &average1}))
    return false;
  TPriceArray rsi(count);
  if (!CalcRSI(chart, rsi, count, rsiLength))
    return false;
  // Each stage starts where the one before became valid. With lengths 14, 14, 3 and 3 the RSI
  // starts at 15, the oscillator at 28, the first average at 31 and the second at 34. Moving a
  // mark behind the call that reads it would start that call at the wrong item.
  const int32_t r = rsi.FirstValid();
  bool ok = CallMktIndicatorA(At(rsi), At(oscillator), count, 15, stochasticLength, nullptr,
                              nullptr, r);
  Mark(oscillator, int64_t(stochasticLength) + rsiLength, count);
  if (!ok || oscillator.Empty())
    return false;
  ok = CallMktIndicatorA(At(oscillator), At(average1), count, 8, MktMaSimple, &average1Length,
                         nullptr, oscillator.FirstValid());
  Mark(average1, int64_t(average1Length) + oscillator.FirstValid(), count);
  if (!ok || average1.Empty())
    return false;
  // Without a second average the method succeeds here and leaves average2 as the caller passed it,
  // including its first valid item.
  if (average2Length > 0) {
    if (average2.Count() < count)
      return false;
    ok = CallMktIndicatorA(At(average1), At(average2), count, 8, MktMaSimple, &average2Length,
                           nullptr, average1.FirstValid());
    Mark(average2, int64_t(average2Length) + average1.FirstValid(), count);
    if (!ok || average2.Empty())
      return false;
  }
  return true;
}

bool CalcVTF(const TChart& chart, TPriceArray& average, TPriceArray& trend, int32_t count,
             int32_t length, int32_t minimum, float scaler)
{
  // The true selects the upward trend variant; CalcTrendFilterArrays does all the work and the
  // size checks.
  return CalcTrendFilterArrays(chart, average, trend, count, length, minimum, scaler, true);
}

bool CalcTrendFilterArrays(const TChart& chart, TPriceArray& average, TPriceArray& trend,
                           int32_t count, int32_t length, int32_t minimum, float scaler, bool up)
{
  if (!Fits(chart, count, {&average, &trend}))
    return false;
  TPriceArray closes = Prices(chart, pcClose, count);
  float s = scaler;
  // The roles of the pointer arguments depend on the operation: here the second is the output and
  // the third the scaler, while CalcForceIndex passes volumes second and the output third.
  bool ok = CallMktIndicatorB(At(closes), At(average), &s, count, 0, &length, 0, 0, 0, 1);
  Mark(average, int64_t(length) + 1, count);
  // The trend is derived from the average just computed, not from the closes, and up alone chooses
  // between the two operations. The average has to be marked first, because its first valid item
  // is the start of this call.
  if (ok && !average.Empty())
    ok = CallMktIndicatorA(At(average), At(trend), count, up ? 4 : 5, minimum, nullptr, nullptr,
                           average.FirstValid());
  Mark(trend, int64_t(length) + 1, count);
  return ok && !average.Empty() && !trend.Empty();
}

bool CalcHVR(const TChart& chart, TPriceArray& output, int32_t count, int32_t shortLength,
             int32_t longLength)
{
  if (!Fits(chart, count, {&output}))
    return false;
  const TPriceArray closes = Prices(chart, pcClose, count);
  bool ok = false;
  // An exception from the library counts as a failed calculation, so the mark below is still set
  // and the caller sees only false.
  try {
    ok = CallMktHVR(At(closes), At(output), count, &shortLength, &longLength, 1);
  } catch (...) {
    ok = false;
  }
  // The ratio needs both windows: a short window longer than the long one
  // starts later.
  Mark(output, int64_t(std::max(shortLength, longLength)) + 1, count);
  return ok && !output.Empty();
}

bool CalcMovingAverage(const TChart& chart, TPriceArray& output, int32_t count, int32_t length,
                       uint8_t priceCode, int32_t maType)
{
  const int32_t code = MovingAverageCode(maType);
  if (code < 0 || !Fits(chart, count, {&output}))
    return false;
  const TPriceArray prices = Prices(chart, priceCode, count);
  const bool ok = CallMktIndicatorA(At(prices), At(output), count, 8, code, &length, nullptr, 1);
  // A plain average is valid as soon as it has length prices, so length 20 gives item 20, with no
  // extra bar as in CalcRSI.
  Mark(output, length, count);
  return ok && !output.Empty();
}

bool SmoothArray(const TPriceArray& input, TPriceArray& output, int32_t count, int32_t length,
                 int32_t maType)
{
  const int32_t code = MovingAverageCode(maType);
  // An input with no valid item has its first one past its end, so the last test refuses it before
  // any library call.
  if (code < 0 || count < 1 || input.Count() < count || output.Count() < count ||
      input.FirstValid() > count)
    return false;
  const int32_t f = input.FirstValid();
  const bool ok = CallMktIndicatorA(At(input), At(output), count, 8, code, &length, nullptr, f);
  // The first average covers the items f to f + length - 1: f = 15 and length 5 give 19.
  // CalcRSIWithMA and CalcQvOscillator count their averages as valid one item later.
  Mark(output, int64_t(f) + length - 1, count);
  return ok && !output.Empty();
}

bool CalcDoubleMA(const TChart& chart, TPriceArray& output, int32_t count, int32_t length1,
                  int32_t length2, uint8_t priceCode, int32_t maType)
{
  const int32_t code = MovingAverageCode(maType);
  if (code < 0 || !Fits(chart, count, {&output}))
    return false;
  const TPriceArray prices = Prices(chart, priceCode, count);
  bool ok = CallMktIndicatorA(At(prices), At(output), count, 8, code, &length1, nullptr, 1);
  Mark(output, length1, count);
  if (!ok || output.Empty())
    return false;
  // The second pass averages the first in place: output is both source and target, so the first
  // average is lost. It starts at length1, the first item the first pass filled.
  ok = CallMktIndicatorA(At(output), At(output), count, 8, code, &length2, nullptr, length1);
  // Lengths 10 and 5 give 14: the second average needs the items 10 to 14 of the first.
  Mark(output, int64_t(length1) + length2 - 1, count);
  return ok && !output.Empty();
}

bool CalcMAOscillator(const TChart& chart, TPriceArray& oscillator, TPriceArray& signal,
                      int32_t count, int32_t maType, int32_t priceType, int32_t fast,
                      int32_t slow, int32_t signalLength)
{
  const int32_t code = MovingAverageCode(maType), priceCode = PriceTypeCode(priceType);
  // Both codes are tested before priceCode is narrowed to uint8_t below, where a -1 would become
  // 255 and pass as a price code.
  if (code < 0 || priceCode < 0 || !Fits(chart, count, {&oscillator, &signal}))
    return false;
  const TPriceArray prices = Prices(chart, uint8_t(priceCode), count);
  bool ok = CallMktIndicatorA(At(prices), At(oscillator), count, 9, code, &fast, &slow, 1);
  // Lengths 12 and 26 put the oscillator's start at 38; a signal length of 9 then puts the
  // signal's at 47. CalcMACDHistogram uses the same sums, so both agree on the first valid bar.
  Mark(oscillator, int64_t(fast) + slow, count);
  if (!ok || oscillator.Empty())
    return false;
  ok = CallMktIndicatorA(At(oscillator), At(signal), count, 8, code, &signalLength, nullptr,
                         oscillator.FirstValid());
  Mark(signal, int64_t(signalLength) + oscillator.FirstValid(), count);
  return ok && !signal.Empty();
}

bool CalcMACDHistogram(const TChart& chart, TPriceArray& output, int32_t count, int32_t maType,
                       int32_t priceType, int32_t fast, int32_t slow, int32_t signalLength)
{
  const int32_t code = MovingAverageCode(maType), priceCode = PriceTypeCode(priceType);
  if (code < 0 || priceCode < 0 || !Fits(chart, count, {&output}))
    return false;
  // Oscillator, signal and their difference in the library's one pass; the
  // signal starts where the oscillator is counted valid.
  const TPriceArray prices = Prices(chart, uint8_t(priceCode), count);
  // Scratch arrays for the library's other two results; only the histogram goes back to the
  // caller.
  TPriceArray oscillator(count), signal(count);
  const int64_t oscFirst = int64_t(fast) + slow;
  const int64_t sigFirst = oscFirst + signalLength;
  // Past this point oscFirst is at most count, so narrowing it to int32_t for the call loses
  // nothing. The output is marked before leaving so that old items do not count as valid.
  if (oscFirst > count) {
    Mark(output, sigFirst, count);
    return false;
  }
  // This direct call takes a start one lower than the wrapped calls do: an oscillator valid from
  // item 38 is passed as 37.
  const bool ok = CheckMktResult(MktMACD(At(prices), At(oscillator), At(signal), At(output),
                                         count, code, fast, slow, signalLength,
                                         int32_t(oscFirst - 1), 0),
                                 QStringLiteral("Indicator A"));
  Mark(output, sigFirst, count);
  return ok && !output.Empty();
}

namespace {

// Shared by open interest and volume. Mind the order: length comes before count here and in both
// callers, the reverse of the other calculations, and as both are int32_t a swapped pair still
// compiles.
bool SeriesWithAverage(const TChart& chart, uint8_t priceCode, TPriceArray& series,
                       TPriceArray& average, int32_t length, int32_t count)
{
  if (!Fits(chart, count, {&series, &average}))
    return false;
  const TPriceArray prices = Prices(chart, priceCode, count);
  // The raw values are copied out because the caller receives them as a series of their own, valid
  // from bar 1, next to their average.
  for (int32_t i = 1; i <= count; ++i)
    series.SetItem(i, prices.Item(i));
  series.SetFirstValid(1);
  const bool ok =
      CallMktIndicatorA(At(series), At(average), count, 8, MktMaSimple, &length, nullptr, 1);
  Mark(average, length, count);
  // The series alone is tested for valid items. With 10 bars and a length of 20 the average has
  // none, which does not by itself make the answer false.
  return ok && !series.Empty();
}

}  // namespace

bool CalcOpenInterest(const TChart& chart, TPriceArray& openInterest, TPriceArray& average,
                      int32_t length, int32_t count)
{
  return SeriesWithAverage(chart, pcOpenInterest, openInterest, average, length, count);
}

bool CalcVolume(const TChart& chart, TPriceArray& volume, TPriceArray& average, int32_t length,
                int32_t count)
{
  return SeriesWithAverage(chart, pcVolume, volume, average, length, count);
}

bool CalcForceIndex(const TChart& chart, TPriceArray& output, int32_t count)
{
  if (!Fits(chart, count, {&output}))
    return false;
  const TPriceArray closes = Prices(chart, pcClose, count);
  TPriceArray volumes = Prices(chart, pcVolume, count);
  const bool ok =
      CallMktIndicatorB(At(closes), At(volumes), At(output), count, 4, nullptr, 0, 0, 0, 1);
  // Bar 1 has no bar before it, so valid items begin at 2 and a chart with a single bar gives
  // false.
  Mark(output, 2, count);
  return ok && !output.Empty();
}

bool CalcBollingerBands(const TChart& chart, TPriceArray& upper, TPriceArray& middle,
                        TPriceArray& lower, TPriceArray& position, TPriceArray& width,
                        int32_t count, int32_t length, int32_t length2, int32_t priceType,
                        int32_t maType, float upperDeviations, float lowerDeviations)
{
  const int32_t code = MovingAverageCode(maType);
  if (code < 0 || !Fits(chart, count, {&upper, &middle, &lower, &position, &width}))
    return false;
  THLCArray hlc = THLCArray::CreateFromChart(chart, 1, count);
  // Unlike in CalcMAOscillator, priceType goes to the library as it stands, not through
  // PriceTypeCode, because the call receives highs, lows and closes and not one chosen price
  // series.
  const bool ok = CheckMktResult(
      MktBollinger(hlc.ItemAddress(pcHigh, 1), hlc.ItemAddress(pcLow, 1),
                   hlc.ItemAddress(pcClose, 1), At(upper), At(middle), At(lower), At(position),
                   At(width), count, priceType, code, length, upperDeviations, lowerDeviations,
                   length2, 0),
      QStringLiteral("Bollinger"));
  // All five series share the later of the two starts: lengths 20 and 50 give 50 for each, so
  // testing upper below answers for the rest.
  const int32_t first = std::max(length, length2);
  for (TPriceArray* a : {&upper, &middle, &lower, &position, &width})
    Mark(*a, first, count);
  return ok && !upper.Empty();
}

// The bands are built in two steps. First upper and lower receive the average true range times
// their factors, then each is combined with the middle in place. Until the second step is done
// they hold distances, not prices.
bool CalcKeltnerBands(const TChart& chart, TPriceArray& middle, TPriceArray& upper,
                      TPriceArray& lower, int32_t count, int32_t atrLength,
                      int32_t averageLength, int32_t maType, float upperFactor,
                      float lowerFactor)
{
  const int32_t code = MovingAverageCode(maType);
  if (code < 0 || !Fits(chart, count, {&middle, &upper, &lower}))
    return false;
  THLCArray hlc = THLCArray::CreateFromChart(chart, 1, count);
  bool ok = CallMktIndicatorA(hlc.ItemAddress(pcClose, 1), At(middle), count, 8, code,
                              &averageLength, nullptr, 1);
  Mark(middle, averageLength, count);
  if (!ok || middle.Empty())
    return false;
  TPriceArray atr(count);
  ok = CallMktIndicatorC(hlc.ItemAddress(pcHigh, 1), hlc.ItemAddress(pcLow, 1),
                         hlc.ItemAddress(pcClose, 1), At(atr), count, 1, code, atrLength,
                         nullptr, 1);
  Mark(atr, atrLength, count);
  // The lower factor is negated here, so callers pass a positive one for a band below the middle.
  // A range of 2 with both factors 1.5 gives the distances 3 and -3.
  if (!ok || atr.Empty() || !OffsetBands(atr, upper, lower, upperFactor, -lowerFactor))
    return false;
  // A band needs both parts, so it starts at the later one: a range valid from 10 and a middle
  // valid from 20 give 20. The middle keeps its own, earlier start.
  const int32_t first = std::max(atr.FirstValid(), middle.FirstValid());
  ok = first <= count &&
       CallMktOperatorA(At(middle), At(upper), At(upper), count, 0, first) &&
       CallMktOperatorA(At(middle), At(lower), At(lower), count, 0, first);
  Mark(upper, first, count);
  Mark(lower, first, count);
  return ok && !middle.Empty() && !upper.Empty() && !lower.Empty();
}

bool CalcVMABands(const TChart& chart, TPriceArray& middle, TPriceArray& upper,
                  TPriceArray& lower, int32_t count, int32_t length, float scaler,
                  float upperMultiplier, float lowerMultiplier)
{
  if (!Fits(chart, count, {&middle, &upper, &lower}))
    return false;
  const TPriceArray closes = Prices(chart, pcClose, count);
  float s = scaler;
  const bool ok = CallMktIndicatorB(At(closes), At(middle), &s, count, 0, &length, 0, 0, 0, 1);
  // The adaptive average's first item follows its length changes.
  Mark(middle, int64_t(length) + 1, count);
  if (!ok || middle.Empty())
    return false;
  // The multipliers apply to the middle itself and are not negated as in CalcKeltnerBands: with a
  // middle of 100, a lower multiplier of 0.98 puts the band at 98.
  return OffsetBands(middle, upper, lower, upperMultiplier, lowerMultiplier);
}

bool CalcMAPercentBands(const TChart& chart, TPriceArray& middle, TPriceArray& upper,
                        TPriceArray& lower, int32_t count, int32_t length, uint8_t priceCode,
                        int32_t maType, float upperValue, float lowerValue, int32_t bandKind)
{
  if (!CalcMovingAverage(chart, middle, count, length, priceCode, maType))
    return false;
  // The same two values mean different things by kind. For a middle of 50, kind 1 with 2 and 3
  // gives 52 and 47, while factors of 1.02 and 0.97 give 51 and 48.5.
  if (bandKind == 1)
    return OffsetBandsByPoints(middle, upper, lower, upperValue, lowerValue);
  return OffsetBands(middle, upper, lower, upperValue, lowerValue);
}

bool CalcTrailingATR(const TChart& chart, TPriceArray& output, int32_t count,
                     TDateTime startDate, bool bull, int32_t length, double factor)
{
  if (!Fits(chart, count, {&output}) || length < 1)
    return false;
  const int32_t startBar = chart.BarOfDate(startDate);
  // Refuses a start bar that is dated before the chart's own start date.
  if (chart.StartDate() > chart.Bar(startBar).Date)
    return false;
  TPriceArray atr(count);
  THLCArray hlc = THLCArray::CreateFromChart(chart, 1, count);
  const bool ok = CallMktIndicatorC(hlc.ItemAddress(pcHigh, 1), hlc.ItemAddress(pcLow, 1),
                                    hlc.ItemAddress(pcClose, 1), At(atr), count, 1, MktMaSimple,
                                    length, nullptr, 1);
  // Whichever is later decides: start bar 5 with length 14 gives 15. As length is at least 1, m is
  // at least 2 and bar i - 1 exists. A start bar beyond count skips the loop and leaves the output
  // without valid items.
  const int32_t m = std::max(startBar, length + 1);
  float previous = 0;
  bool first = true;
  for (int32_t i = m; i <= count; ++i) {
    if (i <= 1)
      continue;
    // The stop for bar i uses only the bar before it, so it is known before bar i trades.
    const int32_t p = i - 1;
    const double a = atr.Item(p);
    float u = bull ? float(hlc.Array(pcLow)->Item(p) - factor * a)
                   : float(hlc.Array(pcHigh)->Item(p) + factor * a);
    // A long trade's stop may only rise and a short trade's only fall: with a previous stop of 95,
    // a new value of 94 stays at 95 for a long trade. The first stop has nothing to be compared
    // with, hence the flag.
    if (!first && ((bull && u < previous) || (!bull && u > previous)))
      u = previous;
    output.SetItem(i, u);
    previous = u;
    first = false;
  }
  // The item at m seeds the comparison and is written, but valid items are counted from the one
  // after it.
  Mark(output, int64_t(m) + 1, count);
  return ok && !output.Empty();
}

bool OffsetBands(const TPriceArray& middle, TPriceArray& upper, TPriceArray& lower,
                 float upperFactor, float lowerFactor)
{
  // The work covers the middle's full size, not a caller's count, so the bands must be at least as
  // long as the middle. Bands that fit count but are shorter than the middle are refused.
  const int32_t n = middle.Count();
  if (n < 1 || upper.Count() < n || lower.Count() < n)
    return false;
  float up = upperFactor, lo = lowerFactor;
  // The cast only serves to get the plain pointer the call is given; the const promise to the
  // caller rests on the library just reading this array.
  TPriceArray& m = const_cast<TPriceArray&>(middle);
  const bool ok = CallMktIndicatorD(At(m), At(upper), At(lower), &up, &lo, n, 0, 0, 0, 0, 0,
                                    middle.FirstValid());
  upper.SetFirstValid(middle.FirstValid());
  lower.SetFirstValid(middle.FirstValid());
  return ok && !middle.Empty() && !upper.Empty() && !lower.Empty();
}

bool OffsetBandsByPoints(const TPriceArray& middle, TPriceArray& upper, TPriceArray& lower,
                         float upperOffset, float lowerOffset)
{
  // Computed item by item without the library. A middle with no valid item starts past its end, so
  // the loop does nothing and the answer is false.
  for (int32_t i = middle.FirstValid(); i <= middle.Count(); ++i) {
    const float m = middle.Item(i);
    upper.SetItem(i, m + upperOffset);
    lower.SetItem(i, m - lowerOffset);
  }
  upper.SetFirstValid(middle.FirstValid());
  lower.SetFirstValid(middle.FirstValid());
  return !middle.Empty() && !upper.Empty() && !lower.Empty();
}

QString QvOscillatorState(const TChart& chart, int32_t count, int32_t rsiLength,
                          int32_t stochasticLength, int32_t average1Length,
                          int32_t average2Length, float upperLevel, float lowerLevel)
{
  const QString na = QStringLiteral("NA");
  // The state compares the two averages: without a second one there is none.
  if (average2Length <= 0 || count < 1)
    return na;
  try {
    TPriceArray osc(count), m1(count), m2(count);
    if (!CalcQvOscillator(chart, osc, m1, m2, count, rsiLength, stochasticLength,
                          average1Length, average2Length))
      return na;
    // Only the last bar is compared. The second average starts latest of all, so when it has a
    // valid item up to count, the first average has one there too.
    const float a = m1.Item(count), b = m2.Item(count);
    // The side comes from which average is higher, the suffix from where the second one lies. With
    // levels 80 and 20, averages of 40 and 45 give "Bear", 10 and 15 "BearOS", 60 and 55 "Bull",
    // and 90 and 85 "BullOB".
    if (a < b && b > lowerLevel)
      return QStringLiteral("Bear");
    if (a < b && b < lowerLevel)
      return QStringLiteral("BearOS");
    if (a > b && b < upperLevel)
      return QStringLiteral("Bull");
    if (a > b && b > upperLevel)
      return QStringLiteral("BullOB");
    // Reached when the averages are equal, or when the second lies exactly on the level it is
    // compared with. This differs from "NA", which means that nothing could be computed.
    return QString();
  } catch (...) {
    return na;
  }
}
