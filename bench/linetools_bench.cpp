// The line tools on a 1600 x 900 chart box of 5,000 daily bars, all visible:
// the self-updating regression channel fitted again after new bars, one mouse
// move of the pitchfork and of an 18-line Gann fan, and painting a user set of
// 100 channels.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <memory>

#include "benchroot.h"
#include "chart/box/chartbox.h"
#include "chart/view/chartview.h"
#include "core/data/chart.h"
#include "drawing/objects/regressionset.h"
#include "drawing/tools/lines/linetools.h"

namespace {

constexpr int kBars = 5000;

// box stays null unless the constructor reaches its last line, so the benchmarks test that one
// pointer to learn whether the set-up worked. root is declared first and is therefore destroyed
// after box.
struct TBenchChart {
  TBenchRoot root;
  std::unique_ptr<TQvChartBox> box;

  TBenchChart()
  {
    TPriceGenOptions daily;
    daily.seed = 11;
    daily.bars = kBars;
    daily.year = 2000;
    const int32_t chartNo = root.AddChart("Daily", "daily.csv", 'D', daily);
    if (chartNo <= 0)
      return;
    QByteArray gann("[GannOptions]\n");
    // Writes eighteen ratios whose two numbers add up to 19: R1=1,1x18, then R2=1,2x17, down to
    // R18=1,18x1.
    for (int i = 1; i <= 18; ++i)
      gann += "R" + QByteArray::number(i) + "=1," + QByteArray::number(i) + "x" +
              QByteArray::number(19 - i) + "\n";
    if (!root.WriteSettings(gann + "[AndrewsOptions]\nR1=1,0.382\nR2=1,0.618\nUpperLineCnt=2\nLowerLineCnt=2\n"
                                   "[RegressionOptions]\nPriceType=3\n"))
      return;
    auto b = OpenChartBox(chartNo, kBars, 1600, 900);
    if (!b)
      return;
    b->View()->SetRange(1, kBars);
    box = std::move(b);
  }
};

// The chart is built on the first call and then shared by all the benchmarks here, so a failed
// set-up is not tried again and anything a benchmark changes in the box is seen by the next one.
TBenchChart& Bench()
{
  static TBenchChart chart;
  return chart;
}

void BM_RegressionChannelUpdate(benchmark::State& state)
{
  TBenchChart& b = Bench();
  if (!b.box) {
    state.SkipWithError("cannot set up the chart");
    return;
  }
  TChartView* v = b.box->View();
  // The start bar is counted back from the last one: argument 100 gives 5000 - 100 + 1 = 4901, so
  // bars 4901 to 5000 are covered, and argument 5000 gives bar 1.
  auto set = TRegressionLineSet::CreateWith(v, v->BarDate(kBars - int(state.range(0)) + 1),
                                            TRegressionOptions());
  if (set->Count() != 3) {
    state.SkipWithError("no channel");
    return;
  }
  // No bar is added between passes, so each update works on the same data.
  for (auto _ : state)
    set->UpdateOnNewBars();
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_RegressionChannelUpdate)->Arg(100)->Arg(5000)->Unit(benchmark::kMicrosecond);

void BM_PitchforkMouseMove(benchmark::State& state)
{
  TBenchChart& b = Bench();
  if (!b.box) {
    state.SkipWithError("cannot set up the chart");
    return;
  }
  TChartView* v = b.box->View();
  TAndrewsTool tool(v);
  // The two clicks fix points at bars 4700 and 4800 and must come before the loop, which then
  // moves the mouse over bars 4850 to 4949 and starts again.
  tool.MouseClick(v->BarToPixel(kBars - 300), 400, false);
  tool.MouseClick(v->BarToPixel(kBars - 200), 200, false);
  int step = 0;
  for (auto _ : state)
    tool.MouseMove(v->BarToPixel(kBars - 150 + step++ % 100), 600, false);
}
BENCHMARK(BM_PitchforkMouseMove);

void BM_GannFanMouseMove(benchmark::State& state)
{
  TBenchChart& b = Bench();
  if (!b.box) {
    state.SkipWithError("cannot set up the chart");
    return;
  }
  TChartView* v = b.box->View();
  TGannAnglesTool tool(v);
  tool.MouseClick(v->BarToPixel(kBars - 300), 400, false);
  int step = 0;
  for (auto _ : state)
    tool.MouseMove(v->BarToPixel(kBars - 250 + step++ % 200), 300, false);
}
BENCHMARK(BM_GannFanMouseMove);

void BM_DrawRegressionChannels(benchmark::State& state)
{
  TBenchChart& b = Bench();
  if (!b.box) {
    state.SkipWithError("cannot set up the chart");
    return;
  }
  TChartView* v = b.box->View();
  TLineSet* set = b.box->MainLineSet();
  // The line set belongs to the shared box, so it is emptied before the run, to count only these
  // channels, and again afterwards.
  set->Clear();
  // Start bars run from 1 in steps of 40 up to 1 + 99 * 40 = 3961, all inside the 5,000 bars.
  for (int i = 0; i < 100; ++i)
    set->Add(TRegressionLineSet::CreateWith(v, v->BarDate(1 + i * 40), TRegressionOptions()));
  QImage image(1600, 900, QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    QPainter painter(&image);
    set->Draw(painter);
  }
  state.SetItemsProcessed(state.iterations() * 100);
  set->Clear();
}
BENCHMARK(BM_DrawRegressionChannels)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return RunWidgetBenchmarks(argc, argv); }
