#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

#include "platform/indicalc.h"

namespace {

constexpr int32_t kBars = 1000000;

struct Prices {
  std::vector<float> high, low, close, out, out2;
};

const Prices& SyntheticPrices()
{
  static const Prices p = [] {
    Prices r;
    r.high.resize(kBars);
    r.low.resize(kBars);
    r.close.resize(kBars);
    r.out.resize(kBars);
    r.out2.resize(kBars);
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
    }
    return r;
  }();
  return p;
}

void Finish(benchmark::State& state)
{
  state.counters["bars/s"] = benchmark::Counter(double(state.iterations()) * kBars,
                                                benchmark::Counter::kIsRate);
}

void BM_AverageTrueRange14(benchmark::State& state)
{
  const Prices& p = SyntheticPrices();
  float* out = const_cast<float*>(p.out.data());
  for (auto _ : state) {
    benchmark::DoNotOptimize(MktIndicatorC(p.high.data(), p.low.data(), p.close.data(), out,
                                           kBars, 1, MktMaSimple, 14, nullptr, 0));
    benchmark::ClobberMemory();
  }
  Finish(state);
}
BENCHMARK(BM_AverageTrueRange14);

void BM_ExponentialAverage20(benchmark::State& state)
{
  const Prices& p = SyntheticPrices();
  float* out = const_cast<float*>(p.out.data());
  const int32_t len = 20;
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        MktIndicatorA(p.close.data(), out, kBars, 8, MktMaExponential, &len, nullptr, 0));
    benchmark::ClobberMemory();
  }
  Finish(state);
}
BENCHMARK(BM_ExponentialAverage20);

void BM_Rsi14(benchmark::State& state)
{
  const Prices& p = SyntheticPrices();
  float* out = const_cast<float*>(p.out.data());
  for (auto _ : state) {
    benchmark::DoNotOptimize(MktIndicatorA(p.close.data(), out, kBars, 12, 14, nullptr, nullptr, 0));
    benchmark::ClobberMemory();
  }
  Finish(state);
}
BENCHMARK(BM_Rsi14);

void BM_Stochastic14_3_3(benchmark::State& state)
{
  const Prices& p = SyntheticPrices();
  float* k = const_cast<float*>(p.out.data());
  float* d = const_cast<float*>(p.out2.data());
  std::vector<float> h = p.high, l = p.low, c = p.close;
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        MktIndicatorD(h.data(), l.data(), c.data(), d, k, kBars, 4, 14, 3, 3, 0, 0));
    benchmark::ClobberMemory();
  }
  Finish(state);
}
BENCHMARK(BM_Stochastic14_3_3);

}  // namespace

BENCHMARK_MAIN();
