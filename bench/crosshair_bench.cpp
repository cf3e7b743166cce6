// Crosshair moves over a chart window whose 1600 x 900 chart box shows
// 1,000,000 bars: each move goes through the window's mouse dispatch and is
// shown (every pending paint of the window done) from the kept chart picture.

#include <QApplication>
#include <QFile>

#include "bench/benchroot.h"
#include "chart/box/chartbox.h"
#include "chart/view/chartview.h"
#include "core/data/chart.h"
#include "window/chartchildwindow.h"

namespace {

constexpr int64_t kBars = 1000000;
constexpr int kWidth = 1600;
constexpr int kHeight = 900;

void BM_CrosshairMove(benchmark::State& state)
{
  TBenchRoot root;
  TPriceGenOptions o;
  o.seed = 121;
  o.bars = kBars;
  o.year = 1950;
  const int32_t no = root.AddChart("Daily", "daily.csv", 'D', o);
  // The window opens as many bars as the cutoff lets it.
  QFile ini(root.Path() + "/QV.INI");
  if (!ini.open(QIODevice::WriteOnly) || ini.write("[Cutoff]\nAuto=1000000\n") < 0) {
    state.SkipWithError("cannot write QV.INI");
    return;
  }
  ini.close();
  TChartChildWindow window;
  TOpenChartRequest r;
  r.ChartNumber = no;
  r.ChartType = QChar('D');
  if (!window.OpenChart(r) || window.BarCount() != kBars) {
    state.SkipWithError("chart did not open");
    return;
  }
  window.resize(kWidth + 100, kHeight + 100);
  window.show();
  QApplication::processEvents();
  TQvChartBox* box = window.ChartBox();
  // Grow the window until its chart box has the size measured.
  window.resize(window.width() + kWidth - box->width(), window.height() + kHeight - box->height());
  QApplication::processEvents();
  if (box->width() != kWidth || box->height() != kHeight) {
    state.SkipWithError("chart box size");
    return;
  }
  box->View()->SetRange(1, int32_t(kBars));
  box->repaint();
  window.ToggleCrosshair();
  QApplication::processEvents();

  int64_t redrawn = 0;
  int32_t x = 1;
  for (auto _ : state) {
    x = x % (kWidth - 1) + 7;
    window.ChartMouseMove(Qt::NoModifier, x, 100 + x % 700);
    QApplication::processEvents();
    redrawn += box->LastPaintDrewChart();
  }
  state.counters["chart redrawn"] = double(redrawn);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CrosshairMove)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return RunWidgetBenchmarks(argc, argv); }
