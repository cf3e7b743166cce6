// Option dialogs on a chart of 100,000 bars, 1,000 or all of them shown: a change
// in the Qv oscillator, CCI or MACD dialog rebuilds the pane's indicator and
// the pane is painted again (the whole road from the spin box to the pane's
// picture); and opening the price-time square dialog until it is shown.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QSpinBox>
#include <QTabBar>
#include <QWidget>
#include <memory>

#include "benchroot.h"
#include "chart/box/chartbox.h"
#include "chart/box/paintcontext.h"
#include "chart/box/timestudybox.h"
#include "analysis/qvanalysis.h"
#include "chart/view/chartview.h"
#include "core/data/chart.h"
#include "drawing/dialogs/tooldialogs.h"
#include "window/panes/timestudymanager.h"
#include "window/panes/timewindowdialogs.h"

namespace {

constexpr int32_t kBars = 100000;

// Destruction runs from the last member to the first: the manager goes before the box and window
// it was given, and the box before its parent window. That order matters, because a box still
// alive when its parent dies would be deleted by Qt and then again by its unique_ptr. pane is set
// last, so a null pane means the set-up stopped early.
struct TBenchPane {
  TBenchRoot root;
  std::unique_ptr<QWidget> window;
  std::unique_ptr<TQvChartBox> box;
  std::unique_ptr<TTimeStudyManager> manager;
  TQvTimeStudyBox* pane = nullptr;

  TBenchPane()
  {
    TPriceGenOptions daily;
    daily.seed = 29;
    daily.bars = kBars;
    daily.year = 1950;
    const int32_t chartNo = root.AddChart("Daily", "daily.csv", 'D', daily);
    if (chartNo <= 0 || !root.WriteSettings(""))
      return;
    window = std::make_unique<QWidget>();
    window->resize(1600, 1100);
    box = OpenChartBox(chartNo, kBars, 1600, 800);
    // The full bar count is required because the benchmark computes its visible range from kBars
    // and not from the chart.
    if (!box || box->Chart()->BarCount() != kBars)
      return;
    box->setParent(window.get());
    // Menu and tab bar are children of the window, which deletes them; that happens after the
    // manager using them is gone.
    auto* menu = new QMenu(window.get());
    auto* tabs = new QTabBar(window.get());
    manager = std::make_unique<TTimeStudyManager>(window.get(), menu, tabs, box.get(), 3);
    manager->SetScreenHeight(1100);
    pane = manager->AddPane();
    pane->resize(1600, 250);
  }
};

TBenchPane& Bench()
{
  static TBenchPane bench;
  return bench;
}

// Returns null when no dialog definition has this element name, and the caller must test for it
// before building the form.
const TTimeWindowDialogDef* DefOf(const char* element)
{
  for (const TTimeWindowDialogDef& d : TimeWindowDialogDefs())
    if (d.Element == QLatin1String(element))
      return &d;
  return nullptr;
}

// Args: 0 Qv oscillator, 1 CCI, 2 MACD.
void BM_ChangeRebuildsAndRepaintsThePane(benchmark::State& state)
{
  static const struct {
    const char* element;
    const char* key;
    int a, b;
    const char* label;
  } kCases[] = {{"qvOscillator", "RSILength", 13, 21, "Qv oscillator"},
                {"cci", "CCILength1", 13, 21, "CCI"},
                {"macd", "Fast", 5, 8, "MACD"}};
  // The first argument is used directly as an index, so the registered arguments must stay within
  // 0 to 2.
  const auto& c = kCases[state.range(0)];
  TBenchPane& bench = Bench();
  const TTimeWindowDialogDef* def = DefOf(c.element);
  if (!bench.pane || !def) {
    state.SkipWithError("cannot set up the pane or the dialog");
    return;
  }
  TTimeWindowIndicatorBaseForm form(*def);
  form.Init(bench.window.get(), bench.pane);
  // The cast gives null both for an unknown key and for a control that is not a spin box.
  auto* spin = qobject_cast<QSpinBox*>(form.Control(QLatin1String(c.key)));
  if (!spin) {
    state.SkipWithError("no such field");
    return;
  }
  // Arg 1: the last bars shown.
  TChartView& view = *bench.box->View();
  // Argument 1000 shows bars 99001 to 100000; argument kBars shows bars 1 to 100000.
  view.SetRange(kBars - int32_t(state.range(1)) + 1, kBars);
  QImage picture(bench.pane->size(), QImage::Format_ARGB32_Premultiplied);
  bool flip = false;
  for (auto _ : state) {
    // A spin box signals only when its value really changes, so the loop alternates between two
    // different values. Setting the same one again would skip the rebuild and time the painting
    // alone.
    flip = !flip;
    spin->setValue(flip ? c.b : c.a);  // the dialog's change hook rebuilds the indicator
    QPainter painter(&picture);
    TPaintContext canvas(painter, 96);
    bench.pane->RenderTo(canvas);
    benchmark::DoNotOptimize(picture.constBits());
  }
  // Checked after the loop, outside the timing: a pane holding another indicator, or none, turns
  // the result into an error.
  const auto* built = dynamic_cast<const TQvAnalysis*>(bench.pane->AnalysisLayer());
  if (!built || built->ElementName() != QLatin1String(c.element))
    state.SkipWithError("the change built no indicator");
  // The variable's value is a prefix and not a file name: "out/" gives "out/cci.png". The painter
  // is ended before the picture is saved.
  if (qEnvironmentVariableIsSet("BENCH_PICTURE")) {  // the first value's picture, for a look
    spin->setValue(c.a);
    QPainter painter(&picture);
    TPaintContext canvas(painter, 96);
    bench.pane->RenderTo(canvas);
    painter.end();
    picture.save(qEnvironmentVariable("BENCH_PICTURE") + QLatin1String(c.element) + ".png");
  }
  form.reject();
  // The number of bars is read back from the view, so the label tells what was shown even if the
  // view changed the requested range.
  state.SetLabel(QStringLiteral("%1, %2 bars shown").arg(QLatin1String(c.label)).arg(view.LastVisibleBar() - view.FirstVisibleBar() + 1).toStdString());
}

BENCHMARK(BM_ChangeRebuildsAndRepaintsThePane)->ArgsProduct({{0, 1, 2}, {1000, kBars}})->Unit(benchmark::kMillisecond);

void BM_OpenSquareDialog(benchmark::State& state)
{
  TBenchPane& bench = Bench();
  // Only the window is needed here, so this benchmark can run even if the box or the pane could
  // not be made.
  if (!bench.window) {
    state.SkipWithError("cannot set up the installation");
    return;
  }
  for (auto _ : state) {
    std::unique_ptr<TOptionPlanDialog> dialog = CreateToolDialog(QStringLiteral("TfrmPTSqOptions"));
    dialog->show();
    // show() only queues part of the work; handling the pending events here brings the dialog's
    // first layout and painting into the measured time. Creating and destroying the dialog are
    // measured too.
    QApplication::processEvents();
    benchmark::DoNotOptimize(dialog->isVisible());
    dialog->reject();
  }
}

BENCHMARK(BM_OpenSquareDialog)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return RunWidgetBenchmarks(argc, argv); }
