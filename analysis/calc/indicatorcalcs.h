#pragma once
// Indicator series of a chart's bars through the indicator library. Each
// procedure fills its output series (of at least count items; the caller makes
// them), sets the first valid item of each and answers true when every library
// call succeeded and its main output holds a valid item. A count beyond the
// chart's bars or an output shorter than count answers false and writes nothing.
//
// Price type: 0 close, 1 (high + low) / 2, 2 (high + low + close) / 3.
// Moving-average type: 0 simple, 1 exponential. Other values answer false.

#include <QString>
#include <cstdint>

#include "core/time/datetime.h"

class TChart;
class THLCArray;
class TPriceArray;

// The library's average code of a moving-average type, -1 for none.
int32_t MovingAverageCode(int32_t maType);
// The price code of a price type, -1 for none.
int32_t PriceTypeCode(int32_t priceType);

bool CalcADX(const TChart& chart, TPriceArray& output, int32_t count, int32_t length,
             int32_t length2);
bool CalcCCI(const TChart& chart, TPriceArray& output, int32_t count, int32_t length);
bool CalcCCIWithEMA(const TChart& chart, TPriceArray& cci, TPriceArray& average, int32_t count,
                    int32_t length, int32_t averageLength);
bool CalcDI(const TChart& chart, TPriceArray& plusDi, TPriceArray& minusDi, int32_t count,
            int32_t length);
// CalcADX with both lengths length, then CalcDI, from one copy of the bars;
// false when either fails.
bool CalcADXAndDI(const TChart& chart, TPriceArray& adx, TPriceArray& plusDi, TPriceArray& minusDi,
                  int32_t count, int32_t length);
// The same from the highs, lows and closes of bars 1 to count.
bool CalcADXAndDI(THLCArray& hlc, TPriceArray& adx, TPriceArray& plusDi, TPriceArray& minusDi,
                  int32_t count, int32_t length);
bool CalcStochasticK(const TChart& chart, TPriceArray& k, TPriceArray& d, int32_t count,
                     int32_t length, int32_t kLength, int32_t dLength);
bool CalcQvStochastic(const TChart& chart, TPriceArray& k, TPriceArray& d, int32_t count,
                      int32_t length, int32_t smoothing1, int32_t smoothing2,
                      int32_t averageLength);
bool CalcRSI(const TChart& chart, TPriceArray& output, int32_t count, int32_t length);
bool CalcRSIWithMA(const TChart& chart, TPriceArray& rsi, TPriceArray& average, int32_t count,
                   int32_t length, int32_t averageLength);
// Rate of change and price ratio (percent) over length bars.
bool CalcROC(const TChart& chart, TPriceArray& rate, TPriceArray& ratio, int32_t count,
             int32_t length);
// RSI, its stochastic, a simple average of that, and (for average-2 length > 0)
// a simple average of the first average.
bool CalcQvOscillator(const TChart& chart, TPriceArray& oscillator, TPriceArray& average1,
                      TPriceArray& average2, int32_t count, int32_t rsiLength,
                      int32_t stochasticLength, int32_t average1Length, int32_t average2Length);
bool CalcVTF(const TChart& chart, TPriceArray& average, TPriceArray& trend, int32_t count,
             int32_t length, int32_t minimum, float scaler);
bool CalcTrendFilterArrays(const TChart& chart, TPriceArray& average, TPriceArray& trend,
                           int32_t count, int32_t length, int32_t minimum, float scaler, bool up);
// The first valid item is set even when the call fails.
bool CalcHVR(const TChart& chart, TPriceArray& output, int32_t count, int32_t shortLength,
             int32_t longLength);
bool CalcMovingAverage(const TChart& chart, TPriceArray& output, int32_t count, int32_t length,
                       uint8_t priceCode, int32_t maType);
// The average of input's valid items from its first valid one.
bool SmoothArray(const TPriceArray& input, TPriceArray& output, int32_t count, int32_t length,
                 int32_t maType);
bool CalcDoubleMA(const TChart& chart, TPriceArray& output, int32_t count, int32_t length1,
                  int32_t length2, uint8_t priceCode, int32_t maType);
bool CalcMAOscillator(const TChart& chart, TPriceArray& oscillator, TPriceArray& signal,
                      int32_t count, int32_t maType, int32_t priceType, int32_t fast,
                      int32_t slow, int32_t signalLength);
bool CalcMACDHistogram(const TChart& chart, TPriceArray& output, int32_t count, int32_t maType,
                       int32_t priceType, int32_t fast, int32_t slow, int32_t signalLength);
bool CalcOpenInterest(const TChart& chart, TPriceArray& openInterest, TPriceArray& average,
                      int32_t length, int32_t count);
bool CalcVolume(const TChart& chart, TPriceArray& volume, TPriceArray& average, int32_t length,
                int32_t count);
bool CalcForceIndex(const TChart& chart, TPriceArray& output, int32_t count);
bool CalcBollingerBands(const TChart& chart, TPriceArray& upper, TPriceArray& middle,
                        TPriceArray& lower, TPriceArray& position, TPriceArray& width,
                        int32_t count, int32_t length, int32_t length2, int32_t priceType,
                        int32_t maType, float upperDeviations, float lowerDeviations);
bool CalcKeltnerBands(const TChart& chart, TPriceArray& middle, TPriceArray& upper,
                      TPriceArray& lower, int32_t count, int32_t atrLength,
                      int32_t averageLength, int32_t maType, float upperFactor,
                      float lowerFactor);
bool CalcVMABands(const TChart& chart, TPriceArray& middle, TPriceArray& upper,
                  TPriceArray& lower, int32_t count, int32_t length, float scaler,
                  float upperMultiplier, float lowerMultiplier);
// Band kind 1: points above and below the middle; any other: factors of it.
bool CalcMAPercentBands(const TChart& chart, TPriceArray& middle, TPriceArray& upper,
                        TPriceArray& lower, int32_t count, int32_t length, uint8_t priceCode,
                        int32_t maType, float upperValue, float lowerValue, int32_t bandKind);
// A stop from the bar nearest startDate that only moves in the trade's favour.
bool CalcTrailingATR(const TChart& chart, TPriceArray& output, int32_t count,
                     TDateTime startDate, bool bull, int32_t length, double factor);
// Each band is the middle times its factor, over the middle's valid items.
bool OffsetBands(const TPriceArray& middle, TPriceArray& upper, TPriceArray& lower,
                 float upperFactor, float lowerFactor);
// upper = middle + upper offset, lower = middle - lower offset; items beyond a
// band's size are skipped.
bool OffsetBandsByPoints(const TPriceArray& middle, TPriceArray& upper, TPriceArray& lower,
                         float upperOffset, float lowerOffset);
// "Bear", "BearOS", "Bull", "BullOB", "" or "NA" for the last bar.
QString QvOscillatorState(const TChart& chart, int32_t count, int32_t rsiLength,
                          int32_t stochasticLength, int32_t average1Length,
                          int32_t average2Length, float upperLevel, float lowerLevel);
