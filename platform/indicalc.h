#pragma once
// Indicator library: indicator series over contiguous arrays of 32-bit floats.
//
// Conventions shared by every call:
// - Series are passed by the address of their first item to process; inputs and
//   outputs are indexed alike (output item i belongs to input item i).
// - count is the number of items behind every series address; start is the
//   0-based index of the first valid input item. Items before start are never
//   read (except by the lag kinds 10 and 11, see below).
// - Output items before the first item a kind can compute are left untouched, as
//   is every output when the call fails. A length longer than the data is not an
//   error: the call succeeds and writes nothing.
// - Integer parameters given by address may be null, which reads as 0.
// - Result: 0 on success, negative on failure; -1 "Invalid Param" for a bad kind,
//   length, count, start or a missing series.
// - Sums run in double; results are stored as float.
//
// Moving-average codes (where a kind takes one): 0 exponential (seeded with the
// simple average of the first length items, factor 2 / (length + 1)), 2 simple.
// Every moving average writes its first item at start + length - 1.
//
// Every kind is causal: an item depends only on the items up to it from start,
// so a prefix computed alone equals the same items of the whole, bit for bit.
// No kind writes NaN or infinity for finite input.

#include <cstdint>

constexpr int32_t MktSuccess = 0;
constexpr int32_t MktInvalidParam = -1;

constexpr int32_t MktMaExponential = 0;
constexpr int32_t MktMaSimple = 2;

// One input series, one output series.
//  4  trend filter: +1 once the series rose on each of the last param1 items, -1
//     once it fell on each, otherwise the value before (0 at start); from start
//  5  the trend filter negated
//  6  simple moving average, param1 = length
//  7  volatility: population standard deviation of the log returns of the param1
//     items ending at the last item (count - 1); writes one value at output[0];
//     needs param1 >= 2 and param1 items from start, else -1
//  8  moving average, param1 = average code, *param2 = length
//  9  moving-average oscillator: average(*param2) - average(*extra), param1 = code;
//     first item at start + max(fast, slow) - 1
// 10  rate of change, param1 = length: 100 * (x[i] - x[i-length]) / x[i-length]
// 11  price ratio in percent, param1 = length: 100 * x[i] / x[i-length]
//     (10 and 11 write from max(start, length): start names the first item to
//     write and the look-back may reach items before it; a zero base gives 0)
// 12  RSI with Wilder's smoothing, param1 = length; first item at start + length
//     (100 * average gain / (average gain + average loss), 50 when both are 0)
// 15  stochastic of the series, param1 = length: 100 * (x - lowest) / (highest -
//     lowest) over the length items ending at i, 50 when flat
// 13  simple moving average, param1 = length (as 6)
int32_t MktIndicatorA(const float* input, float* output, int32_t count, uint8_t kind,
                      int32_t param1, const int32_t* param2, const int32_t* extra,
                      int32_t start);

// Three series (the third may be the address of a value).
//  0  adaptive average of series1 into series2, *param1 = length, *series3 = the
//     scaler (a float, capped to 0 .. 1): v = s k x + (1 - s k) v before, with k
//     the absolute Chande momentum of the last length changes; seeded at
//     start + length with the simple average of the length items ending there
//  4  force index: series3[i] = (series1[i] - series1[i-1]) * series2[i]
//     (closes, volumes, output); first item at start + 1
int32_t MktIndicatorB(const float* series1, float* series2, float* series3, int32_t count,
                      uint8_t kind, const int32_t* param1, int32_t param2, int32_t param3,
                      int32_t param4, int32_t start);

// Highs, lows, closes and an output series.
//  0  ADX (Wilder), param1 = directional length, param2 = ADX length; first item at
//     start + param1 + param2 - 1
//  1  average true range, param1 = average code, param2 = length. The true range
//     of bar i is max(high[i], close[i-1]) - min(low[i], close[i-1]); the first
//     bar (start) has no previous close and takes high - low. First item at
//     start + length - 1; from start + length on, the average no longer holds
//     the first bar's range.
//  2  CCI, param1 = length: (tp - average(tp)) / (0.015 * mean deviation) with
//     tp = (high + low + close) / 3; 0 when the mean deviation is 0
//  3  smoothed stochastic %K: raw %K over param1, then simple averages over param2
//     and *extra; first item at start + param1 + param2 + extra - 3
int32_t MktIndicatorC(const float* highs, const float* lows, const float* closes,
                      float* output, int32_t count, uint8_t kind, int32_t param1,
                      int32_t param2, const int32_t* extra, int32_t start);

// Five series (the fourth and fifth may be addresses of values).
//  0  bands: series2 = series1 * *series4, series3 = series1 * *series5
//  1  candle patterns of opens, highs, lows, closes (series 1-4) into series5: 1
//     at each bar where pattern param1 completes, else 0, from start + param4 + 1
//     (stars: + 3). With body B = |close - open| and range R = high - low > 0:
//     0 hammer, 1 hanging man: lower shadow >= param2 % of B and body top >=
//     low + param3 % of R; 2 inverted hammer, 3 shooting star: the same upside
//     down; 5 morning star: bar s falls, bar s+1's body lies below close(s) and is
//     at most (100 - param3) % of bar s's, the third bar rises past the middle of
//     bar s's body; 4 evening star mirrored. The trend before the pattern's first
//     bar s (close(s-1) against the close param4 bars earlier) is down for 0, 2,
//     5 and up for 1, 3, 4.
//  2  directional indicators (Wilder) of highs, lows, closes (series 1-3): +DI into
//     series4, -DI into series5, param1 = length; first item at start + length
//  4  stochastic of highs, lows, closes: %K (simple average over param2 of the raw
//     %K over param1) into series5, %D (simple average over param3 of %K) into
//     series4; %K from start + param1 + param2 - 2, %D param3 - 1 later
int32_t MktIndicatorD(const float* series1, float* series2, float* series3, float* series4,
                      float* series5, int32_t count, uint8_t kind, int32_t param1,
                      int32_t param2, int32_t param3, int32_t param4, int32_t start);

// Item by item from start: 0 input1 + input2, 3 input1 - input2.
int32_t MktOperatorA(const float* input1, const float* input2, float* output, int32_t count,
                     uint8_t kind, int32_t start);

// Oscillator, signal and histogram in one pass: oscillator as kind 9 (fast
// minus slow average, first item at start + max(fast, slow) - 1); signal the
// average (maCode, signalLength) of the oscillator from item signalStart (raised
// to the oscillator's first item); histogram = oscillator - signal from the
// signal's first item. Bit for bit what kind 9, kind 8 and operator 3 give.
int32_t MktMACD(const float* input, float* oscillator, float* signal, float* histogram,
                int32_t count, int32_t maCode, int32_t fast, int32_t slow, int32_t signalLength,
                int32_t signalStart, int32_t start);

// Historical volatility ratio in percent: 100 times the population standard
// deviation of the log returns over *shortLength returns divided by that over
// *longLength returns (0 when the long one is 0); first item at
// start + max(short, long).
int32_t MktHVR(const float* closes, float* output, int32_t count, const int32_t* shortLength,
               const int32_t* longLength, int32_t start);

// Bollinger bands of the price (price type 0 close, 1 (high + low) / 2,
// 2 (high + low + close) / 3): middle = average (maCode, length) of the price,
// deviation = population standard deviation of the price over devLength, upper =
// middle + upDev * deviation, lower = middle - loDev * deviation, position =
// 100 * (price - lower) / (upper - lower) (50 when the bands meet), width = (upper -
// lower) / middle (0 when middle is 0). All five outputs from
// start + max(length, devLength) - 1.
int32_t MktBollinger(const float* highs, const float* lows, const float* closes, float* upper,
                     float* middle, float* lower, float* position, float* width, int32_t count,
                     int32_t priceType, int32_t maCode, int32_t length, float upDev,
                     float loDev, int32_t devLength, int32_t start);

// Computations that the processor's widest vectors speed up use at most 128-bit
// vectors from now on (narrow) or the widest again. Both give the same bits;
// the switch lets either be checked on one machine.
void MktUseNarrowVectors(bool narrow);

// Least-squares line through the items start .. count - 1 against x = 0, 1, ...:
// slope per item, intercept at the item start, deviation = root mean square of
// the residuals. Needs at least two items.
int32_t MktRegression(const float* prices, int32_t count, int32_t start, float* slope,
                      float* intercept, float* deviation);
