// Last-bar updates through a chart window's live intake, and the CSV export of
// a long chart.

#include <QTemporaryDir>

#include "bench/benchroot.h"
#include "core/data/chart.h"
#include "window/chartchildwindow.h"
#include "window/exportbars.h"

namespace {

constexpr int64_t kBars = 1000000;

// Updates of the last bar (a new close each time): the figures are refreshed
// and the recomputation deferred; nothing is painted.
void BM_TakeLiveBarUpdates(benchmark::State& state)
{
  TBenchRoot root;
  TPriceGenOptions o;
  o.bars = kBars;
  const int32_t no = root.AddChart("BENCH", "bench.csv", 'D', o);
  TChartChildWindow window;
  window.resize(1200, 800);
  TOpenChartRequest r;
  r.ChartNumber = no;
  r.ChartType = QChar('D');
  if (!window.OpenChart(r)) {
    state.SkipWithError("chart did not open");
    return;
  }
  TBar bar = window.Chart()->LastBar();
  float close = bar.Close;
  for (auto _ : state) {
    close += 0.25f;
    bar.Close = close;
    benchmark::DoNotOptimize(window.TakeLiveBar(QStringLiteral("BENCH"), bar, true, false));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TakeLiveBarUpdates);

void BM_ExportBarsToCsv(benchmark::State& state)
{
  TBenchRoot root;
  TPriceGenOptions o;
  o.bars = kBars;
  const int32_t no = root.AddChart("Daily", "daily.csv", 'D', o);
  TLoadRequest request;
  request.loadMode = 0;
  request.loadCount = int32_t(kBars);
  bool ok = false;
  std::unique_ptr<TChart> chart = TChart::CreateFromRecord(no, ok, request);
  if (!ok || chart->BarCount() != kBars) {
    state.SkipWithError("chart did not load");
    return;
  }
  const QString path = root.Path() + "/out.csv";
  for (auto _ : state)
    benchmark::DoNotOptimize(WriteBarsCsv(*chart, -1, -1, path));
  state.SetItemsProcessed(state.iterations() * kBars);
}
BENCHMARK(BM_ExportBarsToCsv)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return RunWidgetBenchmarks(argc, argv); }
