#pragma once
// Bar tests, extreme searches and trend codes over a chart's bars, shared by
// the set-up studies and the formula functions. Bar numbers are 1-based;
// prices are compared as the chart's single-precision values.

#include <cstdint>
#include <map>
#include <memory>
#include <stdexcept>
#include <tuple>
#include <vector>

class TChart;
class THLCArray;
class TPriceArray;
class TTrendArray;

// Trend codes.
enum : uint8_t {
  tcDown = 0,
  tcFlat = 1,
  tcUp = 2,
};

// Raised by the extreme searches for a start bar below 1.
class TIndexLT1 : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// Bar 1 has no bar before it and is neither inside nor outside.
bool IsInsideBar(const TChart& chart, int32_t n);
bool IsOutsideBar(const TChart& chart, int32_t n);
// Bar n against the N-1 bars before it; false when N >= n or the range is 0.
bool IsNarrowestRange(const TChart& chart, int32_t n, int32_t N);
bool IsWidestRange(const TChart& chart, int32_t n, int32_t N);

// Extremes over bars start .. start + count - 1; the earliest bar wins a tie.
float MaxRange(const TChart& chart, int32_t start, int32_t count, int32_t& bar);
float MaxHigh(const TChart& chart, int32_t start, int32_t count, int32_t& bar);
float MinLow(const TChart& chart, int32_t start, int32_t count, int32_t& bar);
float MaxClose(const TChart& chart, int32_t start, int32_t count, int32_t& bar);
float MinClose(const TChart& chart, int32_t start, int32_t count, int32_t& bar);

// High (low) of n beyond each of the bars n-1 down to n-N+1; otherwise false with
// the first bar back whose high (low) reaches it.
bool IsNewHigh(const TChart& chart, int32_t n, int32_t N, int32_t& bar);
bool IsNewLow(const TChart& chart, int32_t n, int32_t N, int32_t& bar);
inline bool IsNewHigh(const TChart& chart, int32_t n, int32_t N)
{
  int32_t bar = 0;
  return IsNewHigh(chart, n, N, bar);
}
inline bool IsNewLow(const TChart& chart, int32_t n, int32_t N)
{
  int32_t bar = 0;
  return IsNewLow(chart, n, N, bar);
}

float ClosePosition(float low, float range, float close);
bool ClosesInTop(float pct, float low, float range, float close);
bool ClosesInBottom(float pct, float low, float range, float close);

// pct/100 x V(long) > V(short), V the volatility of the closes ending at n.
bool HVRBelow(const TChart& chart, int32_t n, int32_t shortLength, int32_t pct, int32_t longLength);

// Averages (routine A, the given code) of the closes of bars 1 to n at bar n.
bool TwoCloseAverages(const TChart& chart, int32_t n, uint8_t code, float& average1,
                      float& average2, int32_t length1, int32_t length2);

// The average (routine A, the given code) of the closes of bars 1 to n at n;
// false when the library fails or the average has no item there.
bool CloseAverageAt(const TChart& chart, int32_t n, uint8_t code, int32_t length, float& value);

// The candle pattern's output (routine D, kind 1) of bars 1 to n at n; false
// when the library fails.
bool CandleOutputAt(const TChart& chart, int32_t n, int32_t pattern, float& value);

bool ADXTrendArray(const TChart& chart, TTrendArray& trends, int32_t count, int32_t length,
                   int32_t ref);
// The same from the highs, lows and closes of bars 1 to count.
bool ADXTrendArray(THLCArray& hlc, TTrendArray& trends, int32_t count, int32_t length, int32_t ref);
uint8_t ADXTrend(const TChart& chart, int32_t n, int32_t length, int32_t ref);
bool FilterTrendArray(const TChart& chart, TTrendArray& trends, int32_t count, int32_t length,
                      int32_t min, float scaler);
uint8_t FilterTrend(const TChart& chart, int32_t n, int32_t length, int32_t min, float scaler);

// While a scan runs, the series that single-bar evaluations compute over bars 1
// to n come from whole-chart series computed once. The library is causal, so
// the item at n is the same either way.
class TStudySeriesCache {
public:
  // The cache of the scan in progress, or none.
  static TStudySeriesCache* Current();

  struct TTrends {
    bool ok = false;
    std::unique_ptr<TTrendArray> codes;
  };
  struct TSeries {
    bool ok = false;
    std::unique_ptr<TPriceArray> values;
  };
  struct TOscillator {
    bool ok = false;
    std::unique_ptr<TPriceArray> lines[3];
  };

  const TTrends& ADXTrends(const TChart& chart, int32_t length, int32_t ref);
  const TTrends& FilterTrends(const TChart& chart, int32_t length, int32_t min, float scaler);
  // Routine A of the closes with the code and length over all bars.
  const TSeries& CloseAverage(const TChart& chart, uint8_t code, int32_t length);
  const TSeries& Candles(const TChart& chart, int32_t pattern);
  // The volatility of the k closes ending at n from the chart's log returns,
  // summed in the library's order, so it equals TPriceArray::IndicatorAValue.
  float CloseVolatility(const TChart& chart, int32_t n, int32_t k);
  const TOscillator& Oscillator(const TChart& chart, int32_t rsi, int32_t stoch, int32_t ma1,
                                int32_t ma2);

private:
  friend class TStudyScanScope;
  TStudySeriesCache() = default;
  std::map<std::tuple<const TChart*, int, int32_t, int32_t, int32_t, int32_t>, TTrends> trends_;
  std::map<std::tuple<const TChart*, int32_t, int32_t>, TSeries> averages_;
  std::map<std::pair<const TChart*, int32_t>, TSeries> candles_;
  const TChart* returnsChart_ = nullptr;
  std::vector<double> returns_;
  std::map<std::tuple<const TChart*, int32_t, int32_t, int32_t, int32_t>, TOscillator> oscillators_;
};

// Holds a cache for the lifetime of the outermost scope.
class TStudyScanScope {
public:
  TStudyScanScope();
  ~TStudyScanScope();
  TStudyScanScope(const TStudyScanScope&) = delete;
  TStudyScanScope& operator=(const TStudyScanScope&) = delete;

private:
  std::unique_ptr<TStudySeriesCache> own_;
};
