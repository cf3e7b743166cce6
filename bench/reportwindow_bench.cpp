// A marker move in the time report window: the report re-runs over the pivots
// of a 10,000-bar daily chart with every shipped ratio and count, and the
// histogram, tables and graph are refilled (offscreen).

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTabWidget>
#include <memory>

#include "benchroot.h"
#include "chart/box/chartbox.h"
#include "chart/box/hotbar.h"
#include "core/data/chart.h"
#include "core/files/directories.h"
#include "timing/reports/reporthost.h"
#include "timing/reports/runreportform.h"
#include "timing/reports/shippedsets.h"
#include "timing/swings/swings.h"
#include "timing/swings/swingsmanager.h"

namespace {

// Times the time report as the chart's marker jumps between two neighbouring pivots. A swings
// manager with a single series supplies the pivots and a host that does almost nothing stands in
// for the main window, so the report window runs without the rest of the program. The first
// argument picks the report type; the second chooses between the full marker move and the report's
// computation alone.
constexpr int32_t kBars = 10000;

// Presents one set of pivots as series 1, with no reference series. Selecting, clearing and
// loading do nothing, so the series stays fixed for the whole run.
class TOneFileSwings : public TSwingsManager {
public:
  TOneFileSwings(TQvChartBox* box, std::unique_ptr<TSwings> file)
      : TSwingsManager(box, &box->State()), file_(std::move(file))
  {
  }
  void Load() override {}
  int32_t PrimaryId() const override { return 0; }
  int32_t ReferenceId() const override { return 0; }
  // Series 1 is the primary, and -1 stands for no reference.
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
  // The pivot count doubles as the last index, so pivots are numbered from 1; any other series
  // answers -1.
  int32_t LastSwingIndex(int32_t n) const override { return n == 1 ? file_->PivotCount() : -1; }
  TSwingPoint GetSwing(int32_t n, int32_t i) const override
  {
    // A wrong series or a missing pivot gives an empty TSwingPoint. Otherwise the pivot's date is
    // turned into a bar of the chart.
    const TPivot* p = n == 1 ? file_->Pivot(i) : nullptr;
    return p ? MakeSwing(Chart()->BarOfDate(p->Date()), p->IsHigh(), p->OnCloses()) : TSwingPoint();
  }
  const TBar* SwingBar(int32_t n, int32_t i) const override { return GetSwing(n, i).Bar; }

private:
  std::unique_ptr<TSwings> file_;
};

// Supplies only the chart box. Requests to show a histogram get a null object and the rest are
// ignored, so the timing includes no host work.
class TBenchHost : public TReportHost {
public:
  TQvChartBox* box = nullptr;
  TQvChartBox* ActiveChartBox() override { return box; }
  void SetToolWindowMode(bool) override {}
  void SwitchToCalendarDays() override {}
  QObject* ShowReportHistogram(int, const std::vector<THistogramBin>&, int32_t, const QString&) override
  {
    return nullptr;
  }
  void RefreshReportHistogram(QObject*, const std::vector<THistogramBin>&, int32_t, const QString&) override {}
  void ShowHistogramInTimeWindow(int, int32_t) override {}
  bool HistogramInUse(int32_t) override { return false; }
  void ReplaceShownHistogram(int32_t, int32_t) override {}
  void ShowCppPalette() override {}
  void LoadCppHistogram(int32_t) override {}
};

void BM_ReportMarkerMove(benchmark::State& state)
{
  TBenchRoot root;
  TPriceGenOptions daily;
  daily.seed = 17;
  daily.bars = kBars;
  daily.year = 1980;
  const int32_t chartNo = root.AddChart("Daily", "daily.csv", 'D', daily);
  auto box = OpenChartBox(chartNo, kBars, 1200, 700);
  if (!box) {
    state.SkipWithError("cannot set up the chart");
    return;
  }
  // The set files and the last-used entries that name the default sets are written before the
  // window is created, so that it can find them.
  WriteShippedSets();
  for (int kind = 0; kind < skKindCount; ++kind)
    WriteLastSetFile(kind, GetSetsDir() + "default" + SetKindInfo(kind).extension);
  TSwingParams p;
  // A smaller percentage would give more pivots and so more work for each report; the pivots
  // counter shows the number used.
  p.SwingPct = 3;
  p.MinBars = 2;
  box->SetSwingsManager(
      std::make_unique<TOneFileSwings>(box.get(), TSwings::CreateFromDefinition(box->Chart(), chartNo, QChar('D'), p)));
  box->MarkLastSwing();
  box->Marker()->Show();
  TBenchHost host;
  host.box = box.get();
  TfrmRunReport window(&host);
  window.SetReportType(int(state.range(0)));
  window.show();
  window.Pages()->setCurrentIndex(1);
  // Stops here if the first report shows nothing, as the moves would then time an empty refill.
  if (!window.OutputsShown()) {
    state.SkipWithError("the report found no hits");
    return;
  }
  // Between the last pivot and the one before, as the arrow keys would.
  TSwingsManager* m = box->SwingsManager();
  const int32_t last = m->LastSwingIndex(1);
  // The loop starts with b and then alternates, so each iteration moves the marker to the other
  // bar.
  const TBar* a = m->GetSwing(1, last).Bar;
  const TBar* b = m->GetSwing(1, last - 1).Bar;
  bool flip = false;
  const bool computeOnly = state.range(1) != 0;
  QString message;
  for (auto _ : state) {
    if (computeOnly) {
      // The report's computation alone, without the window's refill.
      box->Marker()->SetPosition(*(flip ? a : b));
      // Must come after the marker is placed and before the dates are read, as the report takes
      // its begin and end from the window.
      window.RecomputeRange();
      TTimeProjectionReport& r = window.Report();
      r.markerBar = *(flip ? a : b);
      r.beginDate = window.BeginDate();
      r.endDate = window.EndDate();
      // Run returns its result straight to DoNotOptimize; the window's tables and graph are not
      // touched on this path.
      benchmark::DoNotOptimize(r.Run(*box->Chart(), *m, message));
    } else {
      box->Marker()->MoveTo(flip ? a : b);
    }
    flip = !flip;
  }
  // Read after the loop, so the hits are those of the last run.
  state.counters["hits"] = double(window.Report().Hits().size());
  state.counters["bins"] = double(window.Histogram().Bins().size());
  state.counters["pivots"] = double(last);
}
// Report type 0 Vantic time projection, 1 Fib time blitz (every pair of the
// last 12 pivots); then 0 the whole marker move, 1 the computation alone.
BENCHMARK(BM_ReportMarkerMove)->Args({0, 0})->Args({1, 0})->Args({1, 1})->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return RunWidgetBenchmarks(argc, argv); }
