#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

#include "platform/indicalc.h"

namespace {

constexpr int32_t kBars = 1000000;

struct Prices {
  std::vector<float> high, low, close, volume;
};

const Prices& SyntheticPrices()
{
  static const Prices p = [] {
    Prices r;
    r.high.resize(kBars);
    r.low.resize(kBars);
    r.close.resize(kBars);
    r.volume.resize(kBars);
    std::mt19937 gen(20240614u);
    std::normal_distribution<float> step(0.0f, 0.5f);
    std::uniform_real_distribution<float> span(0.1f, 2.0f), where(0.0f, 1.0f);
    float price = 100.0f;
    for (int32_t i = 0; i < kBars; ++i) {
      price = std::max(1.0f, price + step(gen));
      const float s = span(gen);
      r.low[i] = price - s * where(gen);
      r.high[i] = r.low[i] + s;
      r.close[i] = r.low[i] + s * where(gen);
      r.volume[i] = 1000.0f + 9000.0f * where(gen);
    }
    return r;
  }();
  return p;
}

// Output series of one benchmark, kept apart from the inputs.
struct Outputs {
  std::vector<float> a = std::vector<float>(kBars), b = a, c = a, d = a, e = a;
};

void Finish(benchmark::State& state)
{
  state.counters["bars/s"] = benchmark::Counter(double(state.iterations()) * kBars,
                                                benchmark::Counter::kIsRate);
}

template <typename F>
void Run(benchmark::State& state, F&& call)
{
  Outputs o;
  for (auto _ : state) {
    benchmark::DoNotOptimize(call(o));
    benchmark::ClobberMemory();
  }
  Finish(state);
}

const float* H() { return SyntheticPrices().high.data(); }
const float* L() { return SyntheticPrices().low.data(); }
const float* C() { return SyntheticPrices().close.data(); }
float* V() { return const_cast<float*>(SyntheticPrices().volume.data()); }


void BM_SimpleAverageA6_20(benchmark::State& s) { Run(s, [](Outputs& o) { return MktIndicatorA(C(), o.a.data(), kBars, 6, 20, nullptr, nullptr, 0); }); }
void BM_ExponentialAverage20(benchmark::State& s) { const int32_t n = 20; Run(s, [&](Outputs& o) { return MktIndicatorA(C(), o.a.data(), kBars, 8, MktMaExponential, &n, nullptr, 0); }); }
void BM_SimpleAverage20(benchmark::State& s) { const int32_t n = 20; Run(s, [&](Outputs& o) { return MktIndicatorA(C(), o.a.data(), kBars, 8, MktMaSimple, &n, nullptr, 0); }); }
void BM_Volatility20(benchmark::State& s) { Run(s, [](Outputs& o) { return MktIndicatorA(C(), o.a.data(), kBars, 7, 20, nullptr, nullptr, 0); }); }
void BM_MaOscillator12_26(benchmark::State& s) { const int32_t f = 12, w = 26; Run(s, [&](Outputs& o) { return MktIndicatorA(C(), o.a.data(), kBars, 9, MktMaExponential, &f, &w, 0); }); }
// MACD 12, 26, 9 as the histogram pane computes it: oscillator, signal, difference.
void BM_Macd12_26_9(benchmark::State& s)
{
  const int32_t f = 12, w = 26, g = 9;
  Run(s, [&](Outputs& o) {
    int32_t r = MktIndicatorA(C(), o.a.data(), kBars, 9, MktMaExponential, &f, &w, 0);
    r |= MktIndicatorA(o.a.data(), o.b.data(), kBars, 8, MktMaExponential, &g, nullptr, 25);
    r |= MktOperatorA(o.a.data(), o.b.data(), o.c.data(), kBars, 3, 33);
    return r;
  });
}
// The same in the library's one pass.
void BM_MacdFused12_26_9(benchmark::State& s)
{
  Run(s, [&](Outputs& o) {
    return MktMACD(C(), o.a.data(), o.b.data(), o.c.data(), kBars, MktMaExponential, 12, 26, 9, 25, 0);
  });
}
void BM_RateOfChange10(benchmark::State& s) { Run(s, [](Outputs& o) { return MktIndicatorA(C(), o.a.data(), kBars, 10, 10, nullptr, nullptr, 0); }); }
void BM_PriceRatio10(benchmark::State& s) { Run(s, [](Outputs& o) { return MktIndicatorA(C(), o.a.data(), kBars, 11, 10, nullptr, nullptr, 0); }); }
void BM_Rsi14(benchmark::State& s) { Run(s, [](Outputs& o) { return MktIndicatorA(C(), o.a.data(), kBars, 12, 14, nullptr, nullptr, 0); }); }
void BM_StochasticOfSeries14(benchmark::State& s) { Run(s, [](Outputs& o) { return MktIndicatorA(C(), o.a.data(), kBars, 15, 14, nullptr, nullptr, 0); }); }
void BM_ForceIndex(benchmark::State& s) { Run(s, [](Outputs& o) { return MktIndicatorB(C(), V(), o.a.data(), kBars, 4, nullptr, 0, 0, 0, 0); }); }
void BM_Adx14(benchmark::State& s) { Run(s, [](Outputs& o) { return MktIndicatorC(H(), L(), C(), o.a.data(), kBars, 0, 14, 14, nullptr, 0); }); }
void BM_AverageTrueRange14(benchmark::State& s) { Run(s, [](Outputs& o) { return MktIndicatorC(H(), L(), C(), o.a.data(), kBars, 1, MktMaSimple, 14, nullptr, 0); }); }
void BM_Cci20(benchmark::State& s) { Run(s, [](Outputs& o) { return MktIndicatorC(H(), L(), C(), o.a.data(), kBars, 2, 20, 0, nullptr, 0); }); }
void BM_QvStochasticK14_3_3(benchmark::State& s) { const int32_t x = 3; Run(s, [&](Outputs& o) { return MktIndicatorC(H(), L(), C(), o.a.data(), kBars, 3, 14, 3, &x, 0); }); }
void BM_Bands(benchmark::State& s) { float up = 1.05f, lo = 0.95f; Run(s, [&](Outputs& o) { return MktIndicatorD(C(), o.a.data(), o.b.data(), &up, &lo, kBars, 0, 0, 0, 0, 0, 0); }); }
void BM_CandlesHammer(benchmark::State& s) { Run(s, [](Outputs& o) { return MktIndicatorD(C(), const_cast<float*>(H()), const_cast<float*>(L()), const_cast<float*>(C()), o.a.data(), kBars, 1, 0, 200, 60, 5, 0); }); }
void BM_CandlesMorningStar(benchmark::State& s) { Run(s, [](Outputs& o) { return MktIndicatorD(L(), const_cast<float*>(H()), const_cast<float*>(L()), const_cast<float*>(C()), o.a.data(), kBars, 1, 5, 200, 60, 5, 0); }); }
void BM_DirectionalIndexes14(benchmark::State& s) { Run(s, [](Outputs& o) { return MktIndicatorD(H(), const_cast<float*>(L()), const_cast<float*>(C()), o.a.data(), o.b.data(), kBars, 2, 14, 0, 0, 0, 0); }); }
void BM_Stochastic14_3_3(benchmark::State& s) { Run(s, [](Outputs& o) { return MktIndicatorD(H(), const_cast<float*>(L()), const_cast<float*>(C()), o.b.data(), o.a.data(), kBars, 4, 14, 3, 3, 0, 0); }); }
void BM_OperatorSum(benchmark::State& s) { Run(s, [](Outputs& o) { return MktOperatorA(H(), L(), o.a.data(), kBars, 0, 0); }); }
void BM_OperatorDifference(benchmark::State& s) { Run(s, [](Outputs& o) { return MktOperatorA(H(), L(), o.a.data(), kBars, 3, 0); }); }
void BM_Hvr10_100(benchmark::State& s) { const int32_t a = 10, b = 100; Run(s, [&](Outputs& o) { return MktHVR(C(), o.a.data(), kBars, &a, &b, 0); }); }
void BM_Bollinger20(benchmark::State& s) { Run(s, [](Outputs& o) { return MktBollinger(H(), L(), C(), o.a.data(), o.b.data(), o.c.data(), o.d.data(), o.e.data(), kBars, 0, MktMaSimple, 20, 2, 2, 20, 0); }); }
void BM_SimpleAverageA13_20(benchmark::State& s) { Run(s, [](Outputs& o) { return MktIndicatorA(C(), o.a.data(), kBars, 13, 20, nullptr, nullptr, 0); }); }
void BM_TrendFilterA4(benchmark::State& s) { Run(s, [](Outputs& o) { return MktIndicatorA(C(), o.a.data(), kBars, 4, 2, nullptr, nullptr, 0); }); }
void BM_TrendFilterA5(benchmark::State& s) { Run(s, [](Outputs& o) { return MktIndicatorA(C(), o.a.data(), kBars, 5, 2, nullptr, nullptr, 0); }); }
void BM_AdaptiveAverage10(benchmark::State& s)
{
  const int32_t n = 10;
  float scaler = 0.8f;
  Run(s, [&](Outputs& o) { return MktIndicatorB(C(), o.a.data(), &scaler, kBars, 0, &n, 0, 0, 0, 0); });
}
void BM_Regression(benchmark::State& s)
{
  Run(s, [](Outputs&) {
    float slope = 0, intercept = 0, dev = 0;
    return MktRegression(C(), kBars, 0, &slope, &intercept, &dev);
  });
}

BENCHMARK(BM_SimpleAverageA6_20);
BENCHMARK(BM_ExponentialAverage20);
BENCHMARK(BM_SimpleAverage20);
BENCHMARK(BM_Volatility20);
BENCHMARK(BM_MaOscillator12_26);
BENCHMARK(BM_Macd12_26_9);
BENCHMARK(BM_MacdFused12_26_9);
BENCHMARK(BM_RateOfChange10);
BENCHMARK(BM_PriceRatio10);
BENCHMARK(BM_Rsi14);
BENCHMARK(BM_StochasticOfSeries14);
BENCHMARK(BM_ForceIndex);
BENCHMARK(BM_Adx14);
BENCHMARK(BM_AverageTrueRange14);
BENCHMARK(BM_Cci20);
BENCHMARK(BM_QvStochasticK14_3_3);
BENCHMARK(BM_Bands);
BENCHMARK(BM_CandlesHammer);
BENCHMARK(BM_CandlesMorningStar);
BENCHMARK(BM_DirectionalIndexes14);
BENCHMARK(BM_Stochastic14_3_3);
BENCHMARK(BM_OperatorSum);
BENCHMARK(BM_OperatorDifference);
BENCHMARK(BM_Hvr10_100);
BENCHMARK(BM_Bollinger20);
BENCHMARK(BM_Regression);
BENCHMARK(BM_SimpleAverageA13_20);
BENCHMARK(BM_TrendFilterA4);
BENCHMARK(BM_TrendFilterA5);
BENCHMARK(BM_AdaptiveAverage10);

}  // namespace

BENCHMARK_MAIN();
