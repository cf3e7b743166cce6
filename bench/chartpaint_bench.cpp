// Painting a 1600 x 900 chart box into an image: 1,000, 100,000 and 1,000,000
// visible bars, for each bar type.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <memory>

#include "chart/box/chartbox.h"
#include "chart/view/chartview.h"
#include "chart/box/paintcontext.h"
#include "core/data/chart.h"
#include "benchroot.h"

namespace {

constexpr int64_t kBars = 1000000;
constexpr int kWidth = 1600;
constexpr int kHeight = 900;

// One chart box over a generated daily file of a million bars, made once.
struct TBenchChart {
  TBenchRoot root;
  std::unique_ptr<TQvChartBox> box;

  // box is set only as the last step, once the chart has opened with all its bars. A null box is
  // therefore the one sign of a failed setup that the benchmark has to test.
  TBenchChart()
  {
    TPriceGenOptions daily;
    daily.seed = 31;
    daily.bars = kBars;
    daily.year = 1950;
    const int32_t chartNo = root.AddChart("Daily", "daily.csv", 'D', daily);
    if (chartNo <= 0)
      return;
    auto b = OpenChartBox(chartNo, int32_t(kBars), kWidth, kHeight);
    if (!b || b->Chart()->BarCount() != kBars)
      return;
    box = std::move(b);
  }
};

// Made on the first call, which comes from inside a benchmark. By then RunWidgetBenchmarks has
// created the QApplication that widgets need; an object at namespace scope would be built before
// main.
TBenchChart& Bench()
{
  static TBenchChart chart;
  return chart;
}

void BM_PaintChartBox(benchmark::State& state)
{
  TBenchChart& bench = Bench();
  if (!bench.box) {
    state.SkipWithError("cannot set up the chart");
    return;
  }
  TQvChartBox& box = *bench.box;
  const int32_t visible = int32_t(state.range(0));
  box.State().SetBarType(int(state.range(1)));
  const int32_t last = box.Chart()->BarCount();
  // Bars count from 1 and both ends are included: with 1,000,000 bars and 1,000 visible the range
  // is 999,001 to 1,000,000.
  box.View()->SetRange(last - visible + 1, last);
  QImage image(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    QPainter painter(&image);
    TPaintContext canvas(painter, 96);
    box.RenderTo(canvas);
  }
  // Indexed by the bar type argument, so the order must follow the types 0 to 4 registered below.
  static const char* const kNames[] = {"candles", "close line", "OHLC", "colour bars",
                                       "colour by period"};
  state.SetLabel(kNames[state.range(1)]);
  state.SetItemsProcessed(state.iterations() * visible);
}

// Three widths by five bar types give 15 runs.
BENCHMARK(BM_PaintChartBox)
    ->ArgsProduct({{1000, 100000, 1000000}, {0, 1, 2, 3, 4}})
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return RunWidgetBenchmarks(argc, argv); }
