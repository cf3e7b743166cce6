// Swing detection over a million bars (percent and ATR), and a time projection
// report over the swings of a daily chart of 10,000 bars.

#include <benchmark/benchmark.h>

#include <QDir>
#include <cmath>
#include <memory>
#include <random>

#include "core/data/barlist.h"
#include "core/data/chart.h"
#include "core/files/directories.h"
#include "timing/reports/timeprojection.h"
#include "timing/sets/ratiosets.h"
#include "timing/swings/swings.h"
#include "timing/swings/swingsmanager.h"
#include "timing/swings/swingstool.h"
#include "benchroot.h"

namespace {

// A chart of generated daily bars held in memory.
class TBenchChart : public TChart {
public:
  // The seed makes the series repeatable. Closes follow a normal random walk with a floor of 50,
  // and each bar opens at its own close, with high and low up to 1.5 away.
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
      // Dates are consecutive days and bar numbers start at 1: i = 0 gives bar 1 on day 20000.
      bar.Date = 20000.0 + i;
      bar.Close = float(close);
      bar.Open = float(close);
      bar.High = float(close + spread(rng));
      bar.Low = float(close - spread(rng));
      bar.SetNumber(i + 1);
      list->AddBar(bar);
    }
    // Only the projection benchmark asks for this step; it is also the one that reads
    // LastSlotDate() for the end of its range.
    if (future)
      list->Finish();
    SetBars(std::move(list));
  }
};

// Built on the first call and shared by both detection benchmarks, which fetch it before their
// timed loops.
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
    // A new tool for each pass, so nothing computed in one iteration can shorten the next.
    TSwingsTool tool(&chart);
    auto list = tool.Compute(p);
    pivots = size_t(list->Count());
    benchmark::DoNotOptimize(list.get());
  }
  // Counts bars as items, so the reported items per second are bars per second.
  state.SetItemsProcessed(state.iterations() * chart.BarCount());
  state.counters["pivots"] = double(pivots);
}
BENCHMARK(BM_PercentDetection)->Unit(benchmark::kMillisecond);

void BM_ATRDetection(benchmark::State& state)
{
  const TChart& chart = MillionBars();
  TSwingParams p;
  // Selects the ATR rule: the threshold comes from a 14-bar ATR times 3 instead of a percentage.
  // MinBars is 3 as in the percent benchmark, which keeps the two comparable.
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

// One computed swing file as the primary series.
class TBenchSwings : public TSwingsManager {
public:
  // Without a box there is no chart yet; AttachChart must be called before GetSwing, which looks
  // bars up through Chart().
  explicit TBenchSwings(std::unique_ptr<TSwings> file) : TSwingsManager(nullptr, nullptr), file_(std::move(file)) {}
  void Load() override {}
  int32_t PrimaryId() const override { return 0; }
  int32_t ReferenceId() const override { return 0; }
  void DefaultSeries(int32_t& p, int32_t& r) override
  {
    p = 1;
    r = -1;
  }
  void SelectPrimary(int32_t) override {}
  void SelectReference(int32_t) override {}
  void ClearPrimary() override {}
  void ClearReference() override {}
  bool HasPrimary() const override { return file_->PivotCount() > 0; }
  bool HasReference() const override { return false; }
  int32_t FirstSeries() const override { return 1; }
  int32_t LastSeries() const override { return 1; }
  // Swings are numbered from 1, so the count is the last index. Series other than 1 have none.
  int32_t LastSwingIndex(int32_t n) const override { return n == 1 ? file_->PivotCount() : -1; }
  TSwingPoint GetSwing(int32_t n, int32_t i) const override
  {
    const TPivot* p = n == 1 ? file_->Pivot(i) : nullptr;
    // Turns the pivot's date into a bar of the attached chart; an unknown series or index gives a
    // default TSwingPoint.
    return p ? MakeSwing(Chart()->BarOfDate(p->Date()), p->IsHigh(), p->OnCloses()) : TSwingPoint();
  }
  const TBar* SwingBar(int32_t n, int32_t i) const override { return GetSwing(n, i).Bar; }

private:
  std::unique_ptr<TSwings> file_;
};

// Sets with every relation weighted, in the bench root's sets folder.
void WriteBenchSets(TTimeProjectionReport& report)
{
  // The folder is made first because the set files are written straight into it. The caller
  // creates its TBenchRoot before this call so that the path lies in the bench root.
  QDir().mkpath(GetSetsDir());
  const double ratios[] = {0.382, 0.5, 0.618, 0.786, 1.0, 1.272, 1.382, 1.618, 2.0, 2.618, 3.0, 4.236};
  for (int kind : {skTCR, skTD, skCD}) {
    const TSetKindInfo& info = SetKindInfo(kind);
    // Row 0 is the header: an empty cell, Value and Dist, then generated names from column 3 up to
    // the kind's column count.
    TSetTable t(1, QStringList{""} + QStringList{"Value", "Dist"});
    for (int c = 3; c < info.columns; ++c)
      t[0] << QString("R%1").arg(c);
    // The skTCR kind gets its own fixed headings in place of the generated ones.
    if (kind == skTCR)
      t[0] = QStringList{"", "Ratio", "Dist", "TR.1", "TR.3", "TR.5", "ATP1", "ATP2", "C:C", "C", "C:DC", "DC:C"};
    // Twelve rows, matching the length of ratios, which is indexed by r.
    for (int r = 0; r < 12; ++r) {
      QStringList row{QString::number(r + 1)};
      // The value is a ratio for skTCR; the other kinds get distances 8 apart, 5, 13, 21 up to 93.
      row << (kind == skTCR ? QString::number(ratios[r]) : QString::number(5 + 8 * r)) << "1";
      // The weights cycle through 1, 2 and 3 and are never zero, so no relation is switched off.
      // Row 0 starts 1, 2, 3 from column 3; row 1 starts 2, 3, 1.
      for (int c = 3; c < info.columns; ++c)
        row << QString::number(1 + (r + c) % 3);
      t.push_back(row);
    }
    const QString path = GetSetsDir() + "bench" + info.extension;
    WriteSetFile(path, t);
    // setPaths is indexed by the kind code, so each file must be stored under the kind it was
    // written for.
    report.setPaths[size_t(kind)] = path;
  }
}

void BM_TimeProjectionReport(benchmark::State& state)
{
  TBenchRoot root;
  TBenchChart chart(10000, 11, true);
  TSwingParams p;
  p.SwingPct = 1;
  p.MinBars = 2;
  // The swings are computed from the chart once, outside the timing. The manager is declared after
  // the chart and so is destroyed before it.
  TBenchSwings manager(TSwings::CreateFromDefinition(&chart, 0, QChar('D'), p));
  manager.AttachChart(&chart);
  TTimeProjectionReport report;
  report.SetAllSwitches();
  WriteBenchSets(report);
  // The marker sits on the last bar and the date range runs from there to the last slot, so the
  // report looks for hits in the time after the data.
  report.markerBar = chart.LastBar();
  report.beginDate = chart.LastBar().Date;
  report.endDate = chart.LastSlotDate();
  QString message;
  size_t hits = 0;
  for (auto _ : state) {
    // A failed run stops the benchmark with the report's own message, so no time is given for an
    // incomplete report.
    if (!report.Run(chart, manager, message)) {
      state.SkipWithError(message.toStdString().c_str());
      return;
    }
    hits = report.Hits().size();
  }
  state.counters["hits"] = double(hits);
  state.counters["pivots"] = double(manager.LastSwingIndex(1));
}
BENCHMARK(BM_TimeProjectionReport)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
