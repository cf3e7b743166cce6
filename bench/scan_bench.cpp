// Scan runs: 500 generated daily charts of 5,000 bars opened from their
// records and scanned for end of waves (Sw1 to Sw4, every pattern), with one
// worker and with one per core, and for rates of change and the dual time
// frame reversal; charts/s is the figure.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <memory>
#include <vector>

#include "benchroot.h"
#include "formulas/scan/scanrun.h"
#include "formulas/scan/oscscan.h"
#include "formulas/scan/rocscan.h"
#include "formulas/scan/wavescan.h"

namespace {

constexpr int kCharts = 500;

// Creates the charts on the first call and returns the same numbers afterwards, so the root
// argument matters only that first time. Each chart has its own seed and file: i = 7 gives seed
// 1007, symbol S7 and s7.csv.
std::vector<int32_t>& Charts(TBenchRoot& root)
{
  static std::vector<int32_t> charts;
  if (charts.empty())
    for (int i = 0; i < kCharts; ++i) {
      TPriceGenOptions o;
      o.seed = uint64_t(1000 + i);
      o.bars = 5000;
      o.year = 1990;
      charts.push_back(root.AddChart(QStringLiteral("S%1").arg(i), QStringLiteral("s%1.csv").arg(i), 'D', o));
    }
  return charts;
}

// One root for the whole process. The chart numbers cached by Charts() belong to it, so a root
// made per benchmark would leave them pointing at a root that is gone.
TBenchRoot& Root()
{
  static TBenchRoot root;
  return root;
}

// Runs one scan to its end and adds the rows found to the caller's total, which is not reset
// between iterations. A local event loop turns the signal-driven run into a blocking call.
void RunOnce(const std::vector<int32_t>& charts, int workers, const TScanWorkerFactory& factory, int& rows)
{
  TScanRun run;
  run.SetWorkerCount(workers);
  QEventLoop loop;
  QObject::connect(&run, &TScanRun::OutcomeReady, [&](const TScanOutcome& o) { rows += int(o.rows.size()); });
  // Connected before Start, so that the end of a very short run cannot be missed.
  QObject::connect(&run, &TScanRun::Finished, &loop, &QEventLoop::quit);
  std::vector<TScanItem> items;
  for (int32_t no : charts)
    items.push_back({no, QString(), nullptr, 0, nullptr});
  // The loop is entered only when the run started; after a refused start there would be no
  // Finished to wait for.
  if (run.Start(std::move(items), factory))
    loop.exec();
}

void BM_EndOfWaveScan(benchmark::State& state)
{
  TBenchRoot& root = Root();
  const std::vector<int32_t>& charts = Charts(root);
  TWaveScanOptions o;
  o.sw = {true, true, true, true};
  o.price = true;
  o.patterns.fill(true);
  // An argument of 0 stands for the default worker count; other values are the count itself.
  const int workers = state.range(0) == 0 ? DefaultScanWorkerCount() : int(state.range(0));
  int rows = 0;
  for (auto _ : state)
    RunOnce(charts, workers, [o] { return MakeWaveScanWorker(o); }, rows);
  // kIsRate divides by the elapsed time: 4 iterations of 500 charts in 10 seconds give 200
  // charts/s.
  state.counters["charts/s"] = benchmark::Counter(double(state.iterations()) * kCharts, benchmark::Counter::kIsRate);
  state.counters["workers"] = workers;
  // The total over all iterations becomes an average per run. The lower bound of 1 avoids dividing
  // by zero.
  state.counters["rows"] = double(rows) / double(std::max<int64_t>(1, state.iterations()));
}
// Real time is used because the scanning is done by workers; the main thread's CPU time would
// leave their work out.
BENCHMARK(BM_EndOfWaveScan)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

// Sets the same three counters as the wave scan. The rows argument is the sum over all iterations
// and is averaged here.
void Report(benchmark::State& state, int workers, int rows)
{
  state.counters["charts/s"] = benchmark::Counter(double(state.iterations()) * kCharts, benchmark::Counter::kIsRate);
  state.counters["workers"] = workers;
  state.counters["rows"] = double(rows) / double(std::max<int64_t>(1, state.iterations()));
}

// Three oscillators and four ROC columns at the last bar's date.
void BM_RocScan(benchmark::State& state)
{
  TBenchRoot& root = Root();
  const std::vector<int32_t>& charts = Charts(root);
  TRocScanOptions o;
  // Every ROC column and, below, every oscillator is switched on, so the scan does the full set of
  // calculations.
  for (auto& c : o.roc)
    c.show = true;
  for (auto& g : o.osc)
    g.used = true;
  o.date = EncodeDate(2009, 2, 2);
  const int workers = state.range(0) == 0 ? DefaultScanWorkerCount() : int(state.range(0));
  int rows = 0;
  for (auto _ : state)
    RunOnce(charts, workers, [o] { return MakeRocScanWorker(o); }, rows);
  Report(state, workers, rows);
}
BENCHMARK(BM_RocScan)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DualTimeFrameScan(benchmark::State& state)
{
  TBenchRoot& root = Root();
  const std::vector<int32_t>& charts = Charts(root);
  TQvOscScanOptions o;
  o.date = EncodeDate(2009, 2, 2);
  const int workers = state.range(0) == 0 ? DefaultScanWorkerCount() : int(state.range(0));
  int rows = 0;
  for (auto _ : state)
    RunOnce(charts, workers, [o] { return MakeQvOscScanWorker(o); }, rows);
  Report(state, workers, rows);
}
BENCHMARK(BM_DualTimeFrameScan)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
  // The application object must exist before RunOnce starts an event loop, which is why main is
  // written out here.
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  // Initialize has already removed the library's own flags from argv, so whatever is left is an
  // unknown argument and ends the program.
  if (benchmark::ReportUnrecognizedArguments(argc, argv))
    return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
