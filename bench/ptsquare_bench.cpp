// A 1600 x 900 chart box of 5,000 visible daily bars: a price-time square with
// "Repeat" that makes a grid of about 2,000 boxes, and price counts in ticks
// from zero (20 counts, repeat on) on a chart near 5000 with tick 0.25, each
// from the click to the painted chart, and a repaint with the result.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <memory>

#include "benchroot.h"
#include "chart/box/chartbox.h"
#include "chart/box/paintcontext.h"
#include "chart/view/chartview.h"
#include "core/data/chart.h"
#include "drawing/tools/counts/pricecountstool.h"
#include "drawing/tools/square/ptsquaretool.h"

namespace {

constexpr int kBars = 5000;

struct TBenchChart {
  TBenchRoot root;
  std::unique_ptr<TQvChartBox> box;
  TChartPoint first, second;  // the square's diagonal
  size_t gridBoxes = 0;

  TBenchChart()
  {
    TPriceGenOptions daily;
    daily.seed = 11;
    daily.bars = kBars;
    daily.year = 2000;
    daily.startPrice = 5000;
    const int32_t chartNo = root.AddChart("Daily", "daily.csv", 'D', daily);
    if (chartNo <= 0)
      return;
    if (!root.WriteSettings("[PTSquareOptions]\nRepeat=1\nShowLabels=1\n"
                            "[PTSquareHorizontalRatios]\nR1=1,0.5\n[PTSquareVerticalRatios]\nR1=1,0.5\n"
                            "[PTSquareAngleRatios]\nR1=1,1\n"
                            "[PriceCounts]\nR1=1,13\nR2=1,21\nR3=1,34\nR4=1,55\nR5=1,89\nR6=1,144\nR7=1,377\n"
                            "R8=1,610\nR9=1,987\nR10=1,1597\nR11=1,15\nR12=1,24\nR13=1,45\nR14=1,60\nR15=1,90\n"
                            "R16=1,120\nR17=1,150\nR18=1,180\nR19=1,225\nR20=1,360\nUnits=Tics\n"
                            "RepeatEnabled=True\nStart at zero=1\n"))
      return;
    auto b = OpenChartBox(chartNo, kBars, 1600, 900);
    if (!b)
      return;
    b->Chart()->Bars()->SetIntervalAndFormat('D', -2);  // quarters: tick 0.25
    b->View()->SetRange(1, kBars);
    // A square 50 bars wide, its height chosen so the grid holds just under 2,000 boxes.
    float high = 0, low = 0;
    b->Chart()->HighLowBetween(1, kBars, high, low);
    TChartView* v = b->View();
    first.Date = v->BarDate(1);
    first.Price = low;
    second.Date = v->BarDate(51);
    TPTSquareTool probe(v, false);
    for (int rows = 30; rows > 1; --rows) {
      second.Price = low + (high - low) / float(rows);
      bool tooMany = false;
      gridBoxes = probe.GridCorners(first, second, tooMany).size();
      if (!tooMany)
        break;
    }
    box = std::move(b);
  }

  void Paint(QImage& image)
  {
    QPainter painter(&image);
    TPaintContext canvas(painter, 96);
    box->RenderTo(canvas);
  }
};

TBenchChart& Bench()
{
  static TBenchChart chart;
  return chart;
}

// The same chart with no objects: what the two repaints below add to it.
void BM_BareChartRepaint(benchmark::State& state)
{
  TBenchChart& b = Bench();
  if (!b.box) {
    state.SkipWithError("cannot set up the chart");
    return;
  }
  b.box->MainLineSet()->Clear();
  QImage image(1600, 900, QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state)
    b.Paint(image);
}
BENCHMARK(BM_BareChartRepaint)->Unit(benchmark::kMillisecond);

void BM_RepeatSquareClickToPaint(benchmark::State& state)
{
  TBenchChart& b = Bench();
  if (!b.box) {
    state.SkipWithError("cannot set up the chart");
    return;
  }
  QImage image(1600, 900, QImage::Format_ARGB32_Premultiplied);
  int added = 0;
  for (auto _ : state) {
    state.PauseTiming();
    b.box->MainLineSet()->Clear();
    state.ResumeTiming();
    TPTSquareTool tool(b.box->View(), false);
    tool.FirstPoint(b.first);
    tool.SecondPoint(b.second);
    added = tool.AddedBoxes();
    b.Paint(image);
  }
  state.counters["grid"] = double(b.gridBoxes);
  state.counters["added"] = added;
}
BENCHMARK(BM_RepeatSquareClickToPaint)->Unit(benchmark::kMillisecond);

void BM_RepeatSquareRepaint(benchmark::State& state)
{
  TBenchChart& b = Bench();
  if (!b.box) {
    state.SkipWithError("cannot set up the chart");
    return;
  }
  b.box->MainLineSet()->Clear();
  TPTSquareTool tool(b.box->View(), false);
  tool.FirstPoint(b.first);
  tool.SecondPoint(b.second);
  QImage image(1600, 900, QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state)
    b.Paint(image);
  state.counters["added"] = tool.AddedBoxes();
}
BENCHMARK(BM_RepeatSquareRepaint)->Unit(benchmark::kMillisecond);

void BM_PriceCountsClickToPaint(benchmark::State& state)
{
  TBenchChart& b = Bench();
  if (!b.box) {
    state.SkipWithError("cannot set up the chart");
    return;
  }
  TChartView* v = b.box->View();
  QImage image(1600, 900, QImage::Format_ARGB32_Premultiplied);
  int levels = 0;
  for (auto _ : state) {
    state.PauseTiming();
    b.box->MainLineSet()->Clear();
    state.ResumeTiming();
    TPriceCountsTool tool(v);
    TChartPoint p = b.first;
    p.Date = v->BarDate(kBars / 2);
    tool.FirstPoint(p);
    p.Price += 10;
    tool.SecondPoint(p);
    b.Paint(image);
    const auto* set = static_cast<const TLineSet*>(b.box->MainLineSet()->Item(0));
    levels = set->Count();
  }
  state.counters["levels"] = levels;
}
BENCHMARK(BM_PriceCountsClickToPaint)->Unit(benchmark::kMillisecond);

// The chart holds only the price counts from a click mid-chart.
TChartView* DrawPriceCounts(TBenchChart& b)
{
  TChartView* v = b.box->View();
  b.box->MainLineSet()->Clear();
  TPriceCountsTool tool(v);
  TChartPoint p = b.first;
  p.Date = v->BarDate(kBars / 2);
  tool.FirstPoint(p);
  p.Price += 10;
  tool.SecondPoint(p);
  return v;
}

void BM_PriceCountsRepaint(benchmark::State& state)
{
  TBenchChart& b = Bench();
  if (!b.box) {
    state.SkipWithError("cannot set up the chart");
    return;
  }
  TChartView* v = DrawPriceCounts(b);
  QImage image(1600, 900, QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state)
    b.Paint(image);
  // How many of the levels fall on the chart's rows.
  const auto* set = static_cast<const TLineSet*>(b.box->MainLineSet()->Item(0));
  int shown = 0;
  for (int i = 0; i < set->Count(); ++i) {
    const int y = v->PriceToPixel(set->Item(i)->Price1());
    shown += y >= 0 && y < 900;
  }
  state.counters["levels"] = set->Count();
  state.counters["onChart"] = shown;
}
BENCHMARK(BM_PriceCountsRepaint)->Unit(benchmark::kMillisecond);

// The price-label strip beside that chart: every level's label. Wall time:
// the strip is painted on several threads.
void BM_PriceCountsLabels(benchmark::State& state)
{
  TBenchChart& b = Bench();
  if (!b.box) {
    state.SkipWithError("cannot set up the chart");
    return;
  }
  DrawPriceCounts(b);
  QImage image(160, 900, QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    QPainter painter(&image);
    b.box->MainLineSet()->DrawPriceLabel(painter, 0, 0);
  }
}
BENCHMARK(BM_PriceCountsLabels)->Unit(benchmark::kMillisecond)->UseRealTime();

// The strip's first paint in a font: every text laid out anew (two fonts in
// turn, each paint in the other).
void BM_PriceCountsLabelsNewFont(benchmark::State& state)
{
  TBenchChart& b = Bench();
  if (!b.box) {
    state.SkipWithError("cannot set up the chart");
    return;
  }
  DrawPriceCounts(b);
  QImage image(160, 900, QImage::Format_ARGB32_Premultiplied);
  int paints = 0;
  for (auto _ : state) {
    QPainter painter(&image);
    QFont font = painter.font();
    font.setPixelSize(++paints % 2 ? 12 : 13);
    painter.setFont(font);
    b.box->MainLineSet()->DrawPriceLabel(painter, 0, 0);
  }
}
BENCHMARK(BM_PriceCountsLabelsNewFont)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return RunWidgetBenchmarks(argc, argv); }
