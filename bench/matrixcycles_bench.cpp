// Painting a 1600 x 900 chart box over a 10,000-bar daily chart that shows
// every bar, without matrix cycles and with all five layers shown: 4 anchors
// (84 points in each cycle layer, 16 template lines) and 40 anchors (840 and
// 160).

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <map>
#include <memory>
#include <string>

#include "benchroot.h"
#include "chart/box/chartbox.h"
#include "chart/box/paintcontext.h"
#include "chart/view/chartview.h"
#include "core/data/chart.h"
#include "timing/matrix/matrixcycles.h"

namespace {

constexpr int32_t kBars = 10000;

struct TBenchChart {
  TBenchRoot root;
  std::unique_ptr<TQvChartBox> box;

  TBenchChart()
  {
    TPriceGenOptions daily;
    daily.seed = 17;
    daily.bars = kBars;
    daily.year = 1980;
    const int32_t chartNo = root.AddChart("Daily", "daily.csv", 'D', daily);
    auto b = OpenChartBox(chartNo, kBars, 1600, 900);
    // The cycle manager is checked here once; later code dereferences MatrixCycles() without
    // another test, relying on box being set only after this point.
    if (!b || !b->MatrixCycles())
      return;
    for (const int count : {4, 40})
      if (!WriteFiles(count))
        return;
    b->View()->SetRange(1, b->Chart()->BarCount());
    box = std::move(b);
  }

  // Templates "MT<n>-<count>" and "Moon<count>", market "Bench<count>":
  // anchors every 300 days, 21 points a cycle, four template lines an anchor.
  bool WriteFiles(int count)
  {
    QByteArray anchors = "yyyy-mm-dd\n", moon = "yyyy-mm-dd\n";
    for (int i = 0; i < count; ++i) {
      // The product is divided last, so 40 anchors stand 300 days apart and 4 anchors 3,000 days
      // apart. Both counts thus spread over a similar stretch of the chart: the last anchor falls
      // on day 11,700 or day 9,000 after the first.
      const QDate anchor = QDate(1980, 1, 7).addDays(300 * i * 40 / count);
      anchors += "1," + anchor.toString(Qt::ISODate).toLatin1() + "\n";
      for (int q = 0; q < 4; ++q)
        moon += QByteArray::number(q + 1) + "," + anchor.addDays(7 * q).toString(Qt::ISODate).toLatin1() + "\n";
    }
    const QString base = root.Path() + "/MatrixCycles/";
    const QString market = QStringLiteral("Bench%1").arg(count);
    QDir().mkpath(base + "Templates");
    QDir().mkpath(base + "Markets/" + market);
    // Indexed by the cycle number n, which starts at 1, so slot 0 is only a filler. Cycle 1 has
    // width 0, which makes its earliest and latest day equal to the day itself.
    const int widths[5] = {0, 0, 14, 30, 90};
    for (int n = 1; n <= 4; ++n) {
      // The anchor templates are shared names: each count's market is loaded
      // right after its own anchors are written.
      QFile c(base + QStringLiteral("Markets/%1/Cycle%2.mc").arg(market).arg(n));
      if (!c.open(QIODevice::WriteOnly))
        return false;
      for (int p = 1; p <= 21; ++p) {
        // Point p of cycle n lies p * 13 * n days out. For n = 2 and p = 1 that is 26, and with
        // width 14 the line written is "1,26,12,40".
        const int d = p * 13 * n;
        c.write(QByteArray::number(p) + "," + QByteArray::number(d) + "," + QByteArray::number(d - widths[n]) +
                "," + QByteArray::number(d + widths[n]) + "\n");
      }
    }
    QFile m(base + QStringLiteral("Templates/Moon%1").arg(count));
    if (!m.open(QIODevice::WriteOnly) || m.write(moon) != moon.size())
      return false;
    // The anchors are only kept in memory here, because both counts use the same MT1 to MT4 file
    // names; Use() writes the right text just before loading. A count that never went through
    // WriteFiles would get an empty text.
    anchorsText[count] = anchors;
    return true;
  }

  // Loads the count's files into the box's cycles.
  bool Use(int count)
  {
    const QString base = root.Path() + "/MatrixCycles/Templates/";
    for (int n = 1; n <= 4; ++n) {
      QFile t(base + QStringLiteral("MT%1").arg(n));
      if (!t.open(QIODevice::WriteOnly) || t.write(anchorsText[count]) != anchorsText[count].size())
        return false;
    }
    // Each QFile above is closed by its destructor at the end of its loop pass, so the four anchor
    // files are complete on disk before they are loaded.
    box->MatrixCycles()->LoadFiles(QStringLiteral("Moon%1").arg(count), QStringLiteral("Bench%1").arg(count));
    return true;
  }
  std::map<int, QByteArray> anchorsText;
};

TBenchChart& Bench()
{
  static TBenchChart chart;
  return chart;
}

void BM_PaintWithMatrixCycles(benchmark::State& state)
{
  TBenchChart& bench = Bench();
  if (!bench.box) {
    state.SkipWithError("cannot set up the chart");
    return;
  }
  TMatrixCycleManager& cycles = *bench.box->MatrixCycles();
  const bool shown = state.range(0) != 0;
  if (shown && !bench.Use(int(state.range(0)))) {
    state.SkipWithError("cannot write the cycle files");
    return;
  }
  // Set in both directions on every run, since the box and its layers outlive a run: without the
  // reset, a run with argument 0 after another one would still paint the cycles.
  for (int i = 0; i < cycles.LayerCount(); ++i)
    cycles.Layer(i)->Selected = shown;
  // Counts the points loaded in the layers whether or not they are selected, so it describes the
  // data held and not what was painted.
  size_t points = 0;
  for (int i = 0; i < cycles.LayerCount(); ++i)
    points += cycles.Layer(i)->Points().size();
  QImage image(1600, 900, QImage::Format_ARGB32_Premultiplied);
  // Painter and canvas are made anew for each pass; the canvas, declared second, goes away before
  // the painter it draws with.
  for (auto _ : state) {
    QPainter painter(&image);
    TPaintContext canvas(painter, 96);
    bench.box->RenderTo(canvas);
  }
  state.SetLabel(shown ? QStringLiteral("five layers, %1 anchors").arg(state.range(0)).toStdString()
                      : std::string("no layers shown"));
  state.counters["points"] = double(points);
}

BENCHMARK(BM_PaintWithMatrixCycles)->Arg(0)->Arg(4)->Arg(40)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return RunWidgetBenchmarks(argc, argv); }
