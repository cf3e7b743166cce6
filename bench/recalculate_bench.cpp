// Recalculating a chart window's analyses after its bars changed: a 100,000-bar
// chart with nine stacked panes of indicators and the six price-window
// indicators, as the chart window does for a new bar.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTabBar>
#include <QWidget>
#include <memory>

#include "analysis/indicators/paneindicators.h"
#include "analysis/indicators/priceindicators.h"
#include "benchroot.h"
#include "chart/box/chartbox.h"
#include "chart/box/timestudybox.h"
#include "window/panes/timestudymanager.h"
#include "chart/view/chartview.h"
#include "core/data/chart.h"

namespace {

// Builds one chart window with nine panes and six price indicators, then times recalculating all
// of them together or each one alone. The window is a static object shared by both benchmarks, so
// its set-up is done once and not timed. Panes are found by the order in which they were added and
// price indicators by slot number, and the single-analysis benchmark maps its argument onto both.
constexpr int32_t kBars = 100000;

struct TBenchWindow {
  // Members are destroyed in reverse order: the pane manager before the window it was built on,
  // and the root last.
  TBenchRoot root;
  std::unique_ptr<QWidget> window;
  // Owned by window as its Qt child, so it is not deleted here.
  TQvChartBox* box = nullptr;
  std::unique_ptr<TTimeStudyManager> panes;
  bool ok = false;

  // The pane is created first because the analysis takes it as a constructor argument; the pane
  // then owns the analysis.
  template <typename T>
  void AddPane(const typename T::TParams& p)
  {
    TQvTimeStudyBox* pane = panes->AddPane();
    pane->SetAnalysis(std::make_unique<T>(box->View(), p, pane));
  }

  TBenchWindow()
  {
    TPriceGenOptions daily;
    daily.seed = 17;
    daily.bars = kBars;
    daily.year = 1700;
    const int32_t chartNo = root.AddChart("Daily", "daily.csv", 'D', daily);
    if (chartNo <= 0)
      return;
    window = std::make_unique<QWidget>();
    window->resize(1600, 1200);
    box = new TQvChartBox(window.get());
    box->resize(1600, 600);
    // The bar count is checked as well as the result code, because the throughput figure assumes
    // kBars bars. Leaving early keeps ok false.
    if (box->CreateChart(chartNo, QChar(' '), 0, kBars, 0) != 0 || box->Chart()->BarCount() != kBars)
      return;
    auto* tabs = new QTabBar(window.get());
    panes = std::make_unique<TTimeStudyManager>(window.get(), nullptr, tabs, box, 1);
    panes->SetStacked();

    // The order of these calls fixes the pane numbers, 0 for this one up to 8 for the last, that
    // BM_RecalculateOne uses.
    AddPane<TTiRSIAnalysis>({14, 5, 70, 30, true, true});
    TQvOscParams osc;
    osc.rsiLength = 14;
    osc.stochLength = 14;
    osc.ma1Length = 3;
    osc.ma2Length = 5;
    osc.rsiLength2 = 21;
    osc.stochLength2 = 21;
    osc.ma1Length2 = 5;
    osc.ma2Length2 = 8;
    AddPane<TTiStochRSIAnalysis>(osc);
    AddPane<TTiMACDAnalysis>({12, 26, 9, 0, 1});
    TCCIParams cci;
    cci.length1 = 13;
    cci.emaLength = 5;
    cci.length2 = 8;
    cci.length3 = 5;
    AddPane<TTiCCIAnalysis>(cci);
    AddPane<TTiSTOCHAnalysis>({14, 3, 3, 80, 20});
    AddPane<TTIADXAnalysis>({14, 20});
    AddPane<TTiBollingerPositionAnalysis>({20, 2, 0, 0});
    AddPane<TTiVOLAnalysis>({20, true});
    AddPane<TTiHVRAnalysis>({10, 20, 100, 50, true, true});

    TTIMovingAverageLineAnalysis::TParams ma;
    const int32_t lengths[] = {20, 50, 100, 200};
    // Fills the four lines with lengths 20, 50, 100 and 200; the i % 2 field alternates 0, 1, 0,
    // 1.
    for (int i = 0; i < 4; ++i)
      ma[size_t(i)] = {true, lengths[i], 0, 3, uint8_t(i % 2), 255, 0};
    box->SetIndicator(ciMovingAverageLines, std::make_unique<TTIMovingAverageLineAnalysis>(box->View(), ma));
    TTITrueRangeMovingAverageAnalysis::TParams keltner;
    keltner[0] = {true, true, 10, 20, 2, 2, 0};
    keltner[1] = {true, true, 20, 50, 3, 3, 1};
    box->SetIndicator(ciTrueRangeMovingAverage, std::make_unique<TTITrueRangeMovingAverageAnalysis>(box->View(), keltner));
    TTIVanticMovingAverageAnalysis::TParams vma;
    vma[0] = {true, true, 10, 1, 3, 3};
    vma[1] = {true, true, 30, 0.5f, 5, 5};
    box->SetIndicator(ciVanticMovingAverage, std::make_unique<TTIVanticMovingAverageAnalysis>(box->View(), vma));
    TTIMovingAveragePercentAnalysis::TParams pct;
    pct[0] = {true, true, 20, 0, 3, 3, 3, 0, 0};
    pct[1] = {true, true, 50, 5, 2, 2, 7, 1, 1};
    box->SetIndicator(ciMovingAveragePercent, std::make_unique<TTIMovingAveragePercentAnalysis>(box->View(), pct));
    TTIBollingerAnalysis::TParams boll;
    boll[0].drawBand = boll[0].drawMiddle = true;
    boll[0].length = 20;
    boll[1].drawBand = true;
    boll[1].length = 50;
    boll[1].deviations = 2.5f;
    box->SetIndicator(ciBollinger, std::make_unique<TTIBollingerAnalysis>(box->View(), boll));
    TTrailingATRParams atr;
    atr.length = 14;
    atr.factor = 2.5;
    // Bar 50,000, the middle of the chart, supplies the start date.
    atr.startDate = box->Chart()->Bar(kBars / 2).Date;
    box->SetIndicator(ciMonotonicATR, std::make_unique<TTIMonotonicATRAnalysis>(box->View(), atr));
    // Both the recalculation of all panes and the pane indexes 0 to 8 rely on exactly nine being
    // there.
    ok = panes->PaneCount() == 9;
  }
};

TBenchWindow& Bench()
{
  static TBenchWindow window;
  return window;
}

void BM_RecalculateWindow(benchmark::State& state)
{
  TBenchWindow& bench = Bench();
  if (!bench.ok) {
    state.SkipWithError("cannot set up the chart window");
    return;
  }
  for (auto _ : state) {
    bench.panes->RecomputePanes();
    // Goes through every slot and passes over those without an indicator.
    for (int slot = 0; slot < ciSlotCount; ++slot)
      if (TQvAnalysis* a = bench.box->Indicator(slot))
        a->Recalculate();
  }
  // Counts chart bars, not bars times analyses, so items per second is the rate for the whole set.
  state.SetItemsProcessed(state.iterations() * kBars);
}
BENCHMARK(BM_RecalculateWindow)->Unit(benchmark::kMillisecond);

// Each analysis alone: panes 0 to 8, then the six slots.
void BM_RecalculateOne(benchmark::State& state)
{
  TBenchWindow& bench = Bench();
  if (!bench.ok) {
    state.SkipWithError("cannot set up the chart window");
    return;
  }
  const int k = int(state.range(0));
  // Arguments 0 to 8 are panes and 9 to 14 are slots 0 to 5; 11, for example, is slot 2. The
  // pointer is used unchecked, so each of those slots must have been filled.
  TQvAnalysis* a = k < 9 ? bench.panes->Pane(k)->Analysis() : bench.box->Indicator(k - 9);
  for (auto _ : state)
    a->Recalculate();
  // Shows the analysis by name beside its number in the results.
  state.SetLabel(a->ElementName().toStdString());
}
// Both ends are included, giving 15 runs; the range must match nine panes plus six slots.
BENCHMARK(BM_RecalculateOne)->DenseRange(0, 14)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return RunWidgetBenchmarks(argc, argv); }
