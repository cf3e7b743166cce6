/*
 * Times two calculations over a million-bar chart held in memory: copying a price into an array,
 * and a 14-bar ATR. The chart is generated on first use from a fixed seed and shared as const, so
 * both benchmarks read identical bars. The arrays are allocated before the loops, which keeps
 * allocation out of the timing.
 */
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <random>

#include "analysis/calc/calcatr.h"
#include "core/data/barlist.h"
#include "core/data/chart.h"
#include "core/data/pricearray.h"

namespace {

constexpr int32_t kBars = 1000000;

// A chart of generated daily bars held in memory.
class TBenchChart : public TChart {
public:
  TBenchChart()
  {
    auto list = std::make_unique<TBarList>();
    list->SetCapacity(kBars);
    std::mt19937 gen(20240701u);
    std::normal_distribution<float> step(0.0f, 0.5f);
    std::uniform_real_distribution<float> span(0.1f, 2.0f), where(0.0f, 1.0f);
    float price = 100.0f;
    for (int32_t i = 1; i <= kBars; ++i) {
      // The random walk is held at 1 or above.
      price = std::max(1.0f, price + step(gen));
      const float s = span(gen);
      TBar bar;
      bar.Date = 10000.0 + i;
      // The low lies at most s below the walk's price and the high exactly s above the low, so
      // open and close, placed by a fraction of s, stay between them.
      bar.Low = price - s * where(gen);
      bar.High = bar.Low + s;
      bar.Open = bar.Low + s * where(gen);
      bar.Close = bar.Low + s * where(gen);
      bar.Volume = 1000.0f + 10.0f * where(gen);
      bar.SetNumber(i);
      list->AddBar(bar);
    }
    SetBars(std::move(list));
  }
};

const TChart& BenchChart()
{
  static const TBenchChart chart;
  return chart;
}

void Rate(benchmark::State& state)
{
  // Must be called after the loop, when iterations() gives the number of passes done.
  state.counters["bars/s"] =
      benchmark::Counter(double(state.iterations()) * kBars, benchmark::Counter::kIsRate);
}

void BM_FillPriceArray(benchmark::State& state)
{
  const TChart& chart = BenchChart();
  const auto code = uint8_t(state.range(0));
  TPriceArray a(kBars);
  for (auto _ : state) {
    a.Fill(chart, 1, code);
    benchmark::DoNotOptimize(a.ItemAddress(1));
  }
  Rate(state);
}
BENCHMARK(BM_FillPriceArray)->Arg(3)->Arg(7)->Unit(benchmark::kMillisecond);

void BM_CalcATR14(benchmark::State& state)
{
  const TChart& chart = BenchChart();
  TPriceArray atr(kBars);
  for (auto _ : state) {
    if (!CalcATR(chart, atr, kBars, 14))
      state.SkipWithError("CalcATR failed");
    benchmark::DoNotOptimize(atr.ItemAddress(1));
  }
  Rate(state);
}
BENCHMARK(BM_CalcATR14)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
