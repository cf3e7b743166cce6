// The swing table and the anniversary report over the swings of a 10,000-bar
// daily chart (offscreen): opening the table, re-sorting it by each sortable
// column, and an anniversary rebuild after a mode change.

#include <benchmark/benchmark.h>

#include <memory>

#include "benchroot.h"
#include "chart/box/chartbox.h"
#include "chart/view/chartview.h"
#include "core/data/chart.h"
#include "timing/stats/anndatesform.h"
#include "core/widgets/qvgrid.h"
#include "timing/stats/swingtableform.h"
#include "timing/swings/manualswings.h"
#include "timing/swings/swings.h"

namespace {

constexpr int32_t kBars = 10000;

// Generates the chart, opens it and gives it swings; the forms read those through the box's
// manager. Returns nullptr when the box cannot be opened, which callers must check. The root has
// to outlive the box, so callers declare it first.
std::unique_ptr<TQvChartBox> SwingChart(TBenchRoot& root)
{
  TPriceGenOptions daily;
  daily.seed = 17;
  daily.bars = kBars;
  daily.year = 1980;
  const int32_t chartNo = root.AddChart("Daily", "daily.csv", 'D', daily);
  auto box = OpenChartBox(chartNo, kBars, 1200, 700);
  if (!box)
    return nullptr;
  TSwingParams p;
  p.SwingPct = 3;
  p.MinBars = 2;
  // The update thresholds repeat the 3 percent and 2 bars of the first detection.
  p.UpdatePct = 3;
  p.UpdateMinBars = 2;
  box->ManualSwings()->ApplyDefinition(chartNo, 'D', true, p);
  box->View()->SetRange(1, box->Chart()->BarCount());
  return box;
}

void BM_SwingTableOpen(benchmark::State& state)
{
  TBenchRoot root;
  auto box = SwingChart(root);
  if (!box) {
    state.SkipWithError("cannot set up the chart");
    return;
  }
  int rows = 0;
  for (auto _ : state) {
    // The form is built and destroyed inside the loop, so both are part of the time. The row count
    // is copied out while the form still exists.
    TfrmSwingTable form(box->SwingsManager(), box->Chart());
    rows = form.Grid()->rowCount();
  }
  state.counters["pivots"] = rows;
}
BENCHMARK(BM_SwingTableOpen)->Unit(benchmark::kMillisecond);

void BM_SwingTableSort(benchmark::State& state)
{
  TBenchRoot root;
  auto box = SwingChart(root);
  if (!box) {
    state.SkipWithError("cannot set up the chart");
    return;
  }
  TfrmSwingTable form(box->SwingsManager(), box->Chart());
  const int column = int(state.range(0));
  for (auto _ : state) {
    // Going back to date order first gives each iteration the same start; otherwise the column
    // would already be sorted from the pass before. The measured time covers both sorts.
    form.HeaderClicked(2);
    form.HeaderClicked(column);
  }
  state.counters["pivots"] = form.Grid()->rowCount();
}
// A sort by date, then by the column: 5 change, 6 percent, 7 days, 8 bars.
BENCHMARK(BM_SwingTableSort)->Arg(5)->Arg(6)->Arg(7)->Arg(8)->Unit(benchmark::kMillisecond);

void BM_AnniversaryModeChange(benchmark::State& state)
{
  TBenchRoot root;
  auto box = SwingChart(root);
  if (!box) {
    state.SkipWithError("cannot set up the chart");
    return;
  }
  TfrmAnnDates form(box->SwingsManager(), box->Chart());
  form.show();
  // Switches between modes 1 and 2, so each iteration is a real change: mode 2 goes to 1, and any
  // other mode goes to 2.
  for (auto _ : state)
    form.SetMode(form.Mode() == 2 ? 1 : 2);
  state.counters["pivots"] = form.Grid()->rowCount();
}
BENCHMARK(BM_AnniversaryModeChange)->Unit(benchmark::kMillisecond);

}  // namespace
int main(int argc, char** argv) { return RunWidgetBenchmarks(argc, argv); }
