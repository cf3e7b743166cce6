// Automatic swings: the four default degrees computed over a daily chart of
// 10,000 bars, as every chart box does when its chart attaches or new bars
// arrive.

#include <benchmark/benchmark.h>

#include <memory>
#include <random>

#include "benchroot.h"
#include "core/data/barlist.h"
#include "core/data/chart.h"
#include "timing/swings/atrswings.h"

namespace {

// A random-walk chart built in memory, with bars numbered from 1 and dates one day apart.
class TDailyChart : public TChart {
public:
  explicit TDailyChart(int32_t count)
  {
    auto list = std::make_unique<TBarList>();
    list->SetIntervalAndFormat('D', 0);
    list->SetCapacity(count);
    // The fixed seed gives the same prices on every run, so timings stay comparable.
    std::mt19937 rng(11);
    std::normal_distribution<double> step(0.0, 1.0);
    std::uniform_real_distribution<double> spread(0.0, 1.5);
    double close = 1000;
    for (int32_t i = 0; i < count; ++i) {
      // The floor keeps prices positive: at a close of 50 the low is no less than 48.5.
      close = std::max(50.0, close + step(rng));
      TBar bar;
      bar.Date = 30000.0 + i;
      bar.Open = bar.Close = float(close);
      bar.High = float(close + spread(rng));
      bar.Low = float(close - spread(rng));
      bar.SetNumber(i + 1);
      list->AddBar(bar);
    }
    // The chart takes ownership of the list once it is full.
    SetBars(std::move(list));
  }
};

void BM_DefaultDegrees(benchmark::State& state)
{
  TBenchRoot root;
  TDailyChart chart(int32_t(state.range(0)));
  TATRSwings swings(nullptr, nullptr);
  // Attached before the loop, so only ComputeAll and the index read are timed.
  swings.AttachChart(&chart);
  for (auto _ : state) {
    swings.ComputeAll();
    benchmark::DoNotOptimize(swings.LastSwingIndex(4));
  }
  // Counts bars times series: 10,000 bars and four series make 40,000 items per iteration.
  state.SetItemsProcessed(state.iterations() * state.range(0) * swings.LastSeries());
  state.counters["pivots1"] = double(swings.LastSwingIndex(1));
  swings.DetachChart();
}
BENCHMARK(BM_DefaultDegrees)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
