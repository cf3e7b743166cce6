// Loading a chart of a million bars end to end: record, reading, future bars,
// range.

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <cstdlib>

#include "core/data/chart.h"
#include "benchroot.h"

namespace {

constexpr int64_t kBars = 1000000;

// The chart records and the generated files, made once per run.
struct TBenchCharts {
  TBenchRoot root;
  bool ok = false;
  int32_t dailyNo = 0;
  int32_t intradayNo = 0;

  // root is initialised before this body runs, so AddChart already has its folder. AddChart gives
  // 0 on failure, which leaves ok false for LoadChart to report.
  TBenchCharts()
  {
    TPriceGenOptions daily;
    daily.seed = 21;
    daily.bars = kBars;
    daily.year = 1950;
    TPriceGenOptions intraday;
    intraday.seed = 22;
    intraday.interval = 'I';
    intraday.minutes = 5;
    intraday.bars = kBars;
    intraday.year = 2010;
    dailyNo = root.AddChart("Daily", "daily.csv", 'D', daily);
    intradayNo = root.AddChart("Intraday", "intraday.csv", 'I', intraday);
    ok = dailyNo > 0 && intradayNo > 0;
  }
};

// Built on the first call and then kept, because the benchmark library may enter a benchmark
// function several times while it settles the iteration count, and both benchmarks share the
// files.
TBenchCharts& Root()
{
  static TBenchCharts charts;
  return charts;
}

void LoadChart(benchmark::State& state, bool intraday)
{
  TBenchCharts& root = Root();
  if (!root.ok) {
    state.SkipWithError("cannot set up the price files");
    return;
  }
  TLoadRequest request;
  request.loadMode = 1;
  request.loadCount = static_cast<int32_t>(kBars);
  const int32_t chartNo = intraday ? root.intradayNo : root.dailyNo;
  int64_t bars = 0;
  double bytesPerBar = 0.0;
  for (auto _ : state) {
    bool ok = false;
    auto chart = TChart::CreateFromRecord(chartNo, ok, request);
    // ok is tested first, so the chart is not touched after a failed load. A short load also
    // fails, since the rates assume kBars bars.
    if (!ok || chart->BarCount() != kBars) {
      state.SkipWithError("load failed");
      return;
    }
    bars += chart->BarCount();
    // Overwritten on each pass, so the counter shows the last load's figure.
    bytesPerBar = static_cast<double>(chart->Bars()->MemoryBytes()) / static_cast<double>(chart->BarCount());
    benchmark::DoNotOptimize(chart->MaxHigh());
  }
  state.counters["bars_per_s"] = benchmark::Counter(static_cast<double>(bars), benchmark::Counter::kIsRate);
  // kInvert turns the rate round: 1,000,000 bars in 0.5 s show as 2,000,000 in bars_per_s and as
  // 0.0000005 here.
  state.counters["s_per_bar"] = benchmark::Counter(static_cast<double>(bars),
                                                   benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["bytes_per_bar"] = bytesPerBar;
}

void BM_LoadDailyChart(benchmark::State& state)
{
  LoadChart(state, false);
}
void BM_LoadIntradayChart(benchmark::State& state)
{
  LoadChart(state, true);
}

BENCHMARK(BM_LoadDailyChart)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LoadIntradayChart)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
