// Swing detection over a million bars (percent and ATR), and a time projection
// report over the swings of a daily chart of 10,000 bars.

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>

#include "core/data/barlist.h"
#include "core/data/chart.h"
#include "timing/swings/swingstool.h"

namespace {

// A chart of generated daily bars held in memory.
class TBenchChart : public TChart {
public:
  TBenchChart(int32_t count, unsigned seed, bool future)
  {
    auto list = std::make_unique<TBarList>();
    list->SetIntervalAndFormat('D', 0);
    list->SetCapacity(count);
    std::mt19937 rng(seed);
    std::normal_distribution<double> step(0.0, 1.0);
    std::uniform_real_distribution<double> spread(0.0, 1.5);
    double close = 1000;
    for (int32_t i = 0; i < count; ++i) {
      close = std::max(50.0, close + step(rng));
      TBar bar;
      bar.Date = 20000.0 + i;
      bar.Close = float(close);
      bar.Open = float(close);
      bar.High = float(close + spread(rng));
      bar.Low = float(close - spread(rng));
      bar.SetNumber(i + 1);
      list->AddBar(bar);
    }
    if (future)
      list->Finish();
    SetBars(std::move(list));
  }
};

const TBenchChart& MillionBars()
{
  static const TBenchChart chart(1000000, 7, false);
  return chart;
}

void BM_PercentDetection(benchmark::State& state)
{
  const TChart& chart = MillionBars();
  TSwingParams p;
  p.SwingPct = 2;
  p.MinBars = 3;
  size_t pivots = 0;
  for (auto _ : state) {
    TSwingsTool tool(&chart);
    auto list = tool.Compute(p);
    pivots = size_t(list->Count());
    benchmark::DoNotOptimize(list.get());
  }
  state.SetItemsProcessed(state.iterations() * chart.BarCount());
  state.counters["pivots"] = double(pivots);
}
BENCHMARK(BM_PercentDetection)->Unit(benchmark::kMillisecond);

void BM_ATRDetection(benchmark::State& state)
{
  const TChart& chart = MillionBars();
  TSwingParams p;
  p.IsATR = true;
  p.ATRLength = 14;
  p.ATRFactor = 3;
  p.MinBars = 3;
  size_t pivots = 0;
  for (auto _ : state) {
    TATRSwingsTool tool(&chart);
    auto list = tool.Compute(p);
    pivots = size_t(list->Count());
    benchmark::DoNotOptimize(list.get());
  }
  state.SetItemsProcessed(state.iterations() * chart.BarCount());
  state.counters["pivots"] = double(pivots);
}
BENCHMARK(BM_ATRDetection)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
