// Scan of every study of the catalogue over generated daily charts of 100,000
// and 1,000,000 bars. The reversal-day studies get a pivot every few bars.

#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <random>

#include "analysis/hits.h"
#include "analysis/studies/studycatalogue.h"
#include "core/data/barlist.h"
#include "core/data/chart.h"
#include "timing/swings/swingsmanager.h"

namespace {

class TBenchChart : public TChart {
public:
  // Builds a random walk whose generator is seeded with the bar count, so a given size produces
  // the same bars on each run and timings stay comparable.
  explicit TBenchChart(int32_t count)
  {
    std::mt19937 gen{uint32_t(count)};
    std::uniform_real_distribution<float> step(-1.0f, 1.0f), frac(0.0f, 1.0f);
    auto list = std::make_unique<TBarList>();
    list->SetIntervalAndFormat('D', 2);
    float close = 1000;
    for (int32_t n = 1; n <= count; ++n) {
      const float o = close + step(gen) * 0.5f;
      // The drift changes sign every 500 bars: up for bars 1 to 499, down for 500 to 999, then up
      // again. The floor of 5 keeps prices positive: the open is at least 4.5 and the low stays
      // above 2.5.
      close = std::max(5.0f, o + step(gen) * 2 + ((n / 500) % 2 == 0 ? 0.05f : -0.05f));
      TBar bar;
      bar.Date = 2.0 + n;
      bar.Open = o;
      bar.Close = close;
      bar.High = std::max(o, close) + 2 * frac(gen);
      bar.Low = std::min(o, close) - 2 * frac(gen);
      bar.Volume = 100;
      bar.SetNumber(n);
      list->AddBar(bar);
    }
    SetBars(std::move(list));
  }
};

// Alternating pivots every 3 to 7 bars in every degree.
class TBenchSwings : public TSwingsManager {
public:
  // There is no box, so the chart is attached directly. The step depends on the current bar, which
  // repeats the gaps 3, 6, 7 and 4: pivots fall on bars 5, 8, 14, 21, 25, 28 and so on, four in
  // every 20 bars.
  explicit TBenchSwings(TChart* chart) : TSwingsManager(nullptr, nullptr)
  {
    SizeDegrees(4);
    for (int32_t b = 5; b < chart->BarCount(); b += 3 + b % 5)
      bars_.push_back(b);
    AttachChart(chart);
  }
  void Load() override {}
  int32_t PrimaryId() const override { return 0; }
  int32_t ReferenceId() const override { return 0; }
  void DefaultSeries(int32_t& p, int32_t& r) override { p = 1, r = -1; }
  void SelectPrimary(int32_t) override {}
  void SelectReference(int32_t) override {}
  void ClearPrimary() override {}
  void ClearReference() override {}
  bool HasPrimary() const override { return true; }
  bool HasReference() const override { return false; }
  int32_t FirstSeries() const override { return 1; }
  int32_t LastSeries() const override { return 4; }
  // The series number is ignored, so all four degrees share one pivot list. The size is also the
  // last index, as swings count from 1.
  int32_t LastSwingIndex(int32_t) const override { return int32_t(bars_.size()); }
  TSwingPoint GetSwing(int32_t, int32_t i) const override
  {
    if (i < 1 || i > int32_t(bars_.size()))
      return TSwingPoint();
    // Even indices are highs and odd ones lows: swing 1 is a low on bar 5, swing 2 a high on bar
    // 8.
    return MakeSwing(bars_[size_t(i - 1)], i % 2 == 0, false);
  }
  const TBar* SwingBar(int32_t n, int32_t i) const override { return GetSwing(n, i).Bar; }

private:
  std::vector<int32_t> bars_;
};

// Member order matters: swings is destroyed before the chart it is attached to.
struct TBenchData {
  std::unique_ptr<TBenchChart> chart;
  std::unique_ptr<TBenchSwings> swings;
};

// Charts are cached by size, so all studies scan the same bars and a million-bar chart is
// generated only once. The swings are kept beside the chart because it needs them attached for as
// long as it is scanned.
TBenchChart& ChartOf(int32_t count)
{
  static std::map<int32_t, TBenchData> charts;
  TBenchData& d = charts[count];
  if (!d.chart) {
    d.chart = std::make_unique<TBenchChart>(count);
    d.swings = std::make_unique<TBenchSwings>(d.chart.get());
  }
  return *d.chart;
}

void BM_Scan(benchmark::State& state, int tag)
{
  // Fetched before the loop, so generating the chart is not timed.
  TBenchChart& chart = ChartOf(int32_t(state.range(0)));
  auto study = CreateStudyByTag(tag, nullptr);
  THits hits;
  int found = 0;
  for (auto _ : state) {
    // Scans bars 1 to the last one. The same hits object is passed to each iteration, and the
    // counter shows the result of the last scan.
    found = study->Scan(&chart, 1, hits, chart.BarCount());
    benchmark::DoNotOptimize(found);
  }
  state.counters["hits"] = found;
}

// Runs during static initialisation, so the benchmarks are registered before main starts them.
// StudyCatalogue() must therefore work before main. The constant exists only to trigger the
// lambda.
const bool kRegistered = [] {
  for (const TStudyCatalogueEntry& e : StudyCatalogue()) {
    const std::string name = std::string("Scan/") + e.Descriptor.Name;
    benchmark::RegisterBenchmark(name.c_str(), BM_Scan, e.Tag)
        ->Arg(100000)
        ->Arg(1000000)
        ->Unit(benchmark::kMillisecond);
  }
  return true;
}();

}  // namespace

BENCHMARK_MAIN();
