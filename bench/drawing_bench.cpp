// Chart objects on a 1600 x 900 chart box of 5,000 daily bars: hit-testing,
// painting and the workspace round trip of a user set of 10, 100 and 1,000
// two-point time projections, and one mouse move of the two-point time tool.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <memory>
#include <pugixml.hpp>

#include "benchroot.h"
#include "chart/box/chartbox.h"
#include "chart/box/paintcontext.h"
#include "chart/view/chartview.h"
#include "core/data/chart.h"
#include "drawing/tools/timetools.h"

namespace {

constexpr int kBars = 5000;

struct TBenchChart {
  TBenchRoot root;
  std::unique_ptr<TQvChartBox> box;

  // The ratio settings are written before the box is opened and before a tool is made. box stays
  // null if any step fails, and the benchmarks test just that.
  TBenchChart()
  {
    TPriceGenOptions daily;
    daily.seed = 7;
    daily.bars = kBars;
    daily.year = 2000;
    const int32_t chartNo = root.AddChart("Daily", "daily.csv", 'D', daily);
    if (chartNo <= 0)
      return;
    if (!root.WriteSettings("[Time2Ratios]\nR1=1,0.382\nR3=1,0.618\nR4=1,1.000\nR5=1,1.618\nR6=1,2.000\n"
                            "UseLongLines=True\n"))
      return;
    auto b = OpenChartBox(chartNo, kBars, 1600, 900);
    if (!b)
      return;
    // Shows the last 400 bars, 4,601 to 5,000; Fill and the mouse move benchmark place their
    // points inside this range.
    b->View()->SetRange(kBars - 399, kBars);
    box = std::move(b);
  }

  // n projections drawn through the tool over the visible bars.
  void Fill(int n)
  {
    // The box is shared by the benchmarks and outlives each run, so the set is emptied first;
    // otherwise the objects of earlier runs would be measured too.
    box->MainLineSet()->Clear();
    TChartView* v = box->View();
    for (int i = 0; i < n; ++i) {
      // A new tool for each projection, so the first click below always starts a new object.
      TFibTime2Tool tool(v);
      // First points run from bar 4,610 to 4,909. As 7 and 300 share no factor, 300 objects get
      // 300 different bars before the starts repeat; i = 50 gives 4,610 + 350 % 300 = 4,660. The
      // second point, 20 bars on, reaches 4,929 at most and stays visible.
      const int a = kBars - 390 + (i * 7) % 300;
      tool.MouseClick(v->BarToPixel(a), 300 + i % 200, false);
      tool.MouseClick(v->BarToPixel(a + 20), 500, false);
    }
  }
};

TBenchChart& Bench()
{
  static TBenchChart chart;
  return chart;
}

void BM_HitTestUserSet(benchmark::State& state)
{
  TBenchChart& b = Bench();
  if (!b.box) {
    state.SkipWithError("cannot set up the chart");
    return;
  }
  b.Fill(int(state.range(0)));
  int x = 0;
  for (auto _ : state) {
    // Set afresh for each call, so nothing a call may leave in it affects the next one.
    int distance = 11;
    // The point sweeps along row 450 from x = 0 to 1,599 and starts over, which mixes hits and
    // misses instead of timing one fixed spot.
    benchmark::DoNotOptimize(b.box->MainLineSet()->HitTest(x++ % 1600, 450, distance));
  }
  // Counts objects, not calls, so the rates for 10, 100 and 1,000 objects show the cost per
  // object.
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_HitTestUserSet)->Arg(10)->Arg(100)->Arg(1000);

void BM_DrawUserSet(benchmark::State& state)
{
  TBenchChart& b = Bench();
  if (!b.box) {
    state.SkipWithError("cannot set up the chart");
    return;
  }
  b.Fill(int(state.range(0)));
  QImage image(1600, 900, QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    QPainter painter(&image);
    b.box->MainLineSet()->Draw(painter);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_DrawUserSet)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_UserSetWorkspaceRoundTrip(benchmark::State& state)
{
  TBenchChart& b = Bench();
  if (!b.box) {
    state.SkipWithError("cannot set up the chart");
    return;
  }
  b.Fill(int(state.range(0)));
  for (auto _ : state) {
    // A new document for each pass; in a kept one the elements would pile up and child("lineSet")
    // would go on finding the first.
    pugi::xml_document doc;
    pugi::xml_node box = doc.append_child("chartbox");
    b.box->MainLineSet()->WriteElement(box);
    // A separate set on the same view takes the objects read back, so the main set keeps its n
    // objects for the next pass.
    TLineSet back(b.box->View());
    back.ReadElement(box.child("lineSet"));
    benchmark::DoNotOptimize(back.Count());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_UserSetWorkspaceRoundTrip)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_TwoPointToolMouseMove(benchmark::State& state)
{
  TBenchChart& b = Bench();
  if (!b.box) {
    state.SkipWithError("cannot set up the chart");
    return;
  }
  TChartView* v = b.box->View();
  TFibTime2Tool tool(v);
  // Sets the first point at bar 4,700. The second click is never made, so each move below meets a
  // half-drawn object.
  tool.MouseClick(v->BarToPixel(kBars - 300), 400, false);
  int step = 0;
  // The moving end runs over bars 4,710 to 4,809 and then starts over.
  for (auto _ : state)
    tool.MouseMove(v->BarToPixel(kBars - 290 + step++ % 100), 500, false);
}
BENCHMARK(BM_TwoPointToolMouseMove);

}  // namespace

int main(int argc, char** argv) { return RunWidgetBenchmarks(argc, argv); }
