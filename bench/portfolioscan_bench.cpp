// The portfolio scanner over 500 generated daily charts of 5,000 bars at their
// last date: every set-up study ticked, or 10 alert formulas with 20 formula
// files in the formulas folder, on one worker and on one per core.

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>

#include "benchroot.h"
#include "core/data/chart.h"
#include "core/files/directories.h"
#include "core/time/datetime.h"
#include "formulas/clause/clausetext.h"
#include "formulas/lists/formulalist.h"
#include "formulas/scan/scanrun.h"
#include "portfolio/scanner/portscanner.h"

namespace {

constexpr int kCharts = 500;

// ok turns true only at the very end of the set-up, so a setup abandoned halfway is returned as it
// stands and the scans refuse to run on it.
struct TScanSetup {
  TBenchRoot root;
  std::vector<int32_t> charts;
  QDate date;
  std::vector<TScanItemPlan> studies, formulas;
  bool ok = false;
};

TScanSetup& Setup()
{
  static TScanSetup s = [] {
    TScanSetup x;
    for (int i = 0; i < kCharts; ++i) {
      TPriceGenOptions o;
      // Seed and start price both depend on i, so the charts differ from each other yet come out
      // the same in every run: chart 0 has seed 100 and starts at 50, chart 499 has seed 599 and
      // starts at 549.
      o.seed = uint64_t(100 + i);
      o.bars = 5000;
      o.startPrice = 50.0 + i;
      x.charts.push_back(x.root.AddChart(QString("Chart %1").arg(i), QString("c%1.csv").arg(i), 'D', o));
    }
    std::unique_ptr<TChart> first = OpenScanChart(x.charts[0], 1, 'D');
    if (!first || first->BarCount() < 1)
      return x;
    // Bars are numbered from 1, so the index BarCount() is the last bar. Its date serves for all
    // charts, which are generated with the same number of bars.
    x.date = DateTimeToQDate(first->Bar(first->BarCount()).Date);
    for (const TScanListLine& line : BuildStudyScanLines(nullptr))
      if (!line.Header)
        x.studies.push_back(line.Plan);
    const QString dir = GetFormulasDir();
    // One formula a file, named as its file.
    for (int f = 0; f < 10; ++f) {
      // Ten passes with two files each make the 20 formulas: Up0 to Up9 use lengths 10 to 19,
      // Range0 to Range9 limits 0.5 to 1.4. The alert texts below refer to some of them by name,
      // such as Up1 and Range3.
      QFile up(dir + QString("Up%1.FOR").arg(f)), range(dir + QString("Range%1.FOR").arg(f));
      if (!up.open(QIODevice::WriteOnly) || !range.open(QIODevice::WriteOnly))
        return x;
      up.write(QString("Up%1: CL > MA(%2,C,0,0)\n").arg(f).arg(10 + f).toUtf8());
      range.write(QString("Range%1: HI - LO > %2\n").arg(f).arg(0.5 + f * 0.1).toUtf8());
    }
    const char* texts[10] = {"CL > OP",          "Up1 AND Up5",        "RSI(14,0) < 30", "RSI(14,0) > 70",
                             "Range3",           "CL > MA(50,C,0,0)",  "IB",             "NR(4,0)",
                             "Up9 OR Range9",  "HI > HI(1) AND LO < LO(1)"};
    TFormulaList list(QStringLiteral("DailyScan.xml"));
    for (int i = 0; i < 10; ++i)
      list.Add(std::make_unique<TFormulaItem>(QString("Alert %1").arg(i), QString(),
                                              MakeFixedStringClause(texts[i], texts[i]), QString("Bench"), QString()));
    // The list has to be on disk first, because the scan lines below are built from the file name
    // and not from this object.
    if (!list.Save())
      return x;
    for (const TScanListLine& line : BuildAlertScanLines(QStringLiteral("DailyScan.xml")))
      if (!line.Header)
        x.formulas.push_back(line.Plan);
    // Exact counts keep the workload fixed: if the number of studies changes, the set-up fails
    // until the 25 here is changed too.
    x.ok = x.studies.size() == 25 && x.formulas.size() == 10;
    return x;
  }();
  return s;
}

void Scan(benchmark::State& state, bool formulas)
{
  TScanSetup& s = Setup();
  if (!s.ok) {
    state.SkipWithError("the charts or formulas could not be made");
    return;
  }
  TPortfolioScanRequest request;
  request.ChartNos = s.charts;
  request.Items = formulas ? s.formulas : s.studies;
  request.SixColumns = !formulas;
  request.SettingsSection = QStringLiteral("ScanOptions Daily");
  request.Date = s.date;
  request.Workers = int(state.range(0));
  size_t rows = 0;
  for (auto _ : state) {
    const TPortfolioScanResult r = RunPortfolioScan(request);
    rows = r.Rows.size();
    benchmark::DoNotOptimize(rows);
  }
  // This counter kind multiplies by the iterations and divides by the time, so three scans of 500
  // charts in 6 seconds show as 250 charts/s.
  state.counters["charts/s"] = benchmark::Counter(double(kCharts), benchmark::Counter::kIsIterationInvariantRate);
  state.counters["rows"] = double(rows);
}

void BM_SetupScan(benchmark::State& state) { Scan(state, false); }
void BM_AlertScan(benchmark::State& state) { Scan(state, true); }

// Arguments: 1 worker, then one per core.
void Workers(benchmark::internal::Benchmark* b)
{
  // Real time is used because the scan may run on worker threads, whose work the main thread's CPU
  // time would not include. The iterations are fixed at three, which bounds the length of a run.
  b->Arg(1)->Arg(DefaultScanWorkerCount())->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
}

BENCHMARK(BM_SetupScan)->Apply(Workers);
BENCHMARK(BM_AlertScan)->Apply(Workers);

}  // namespace

int main(int argc, char** argv) { return RunWidgetBenchmarks(argc, argv); }
