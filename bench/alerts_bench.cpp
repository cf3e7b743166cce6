// A finished bar against the alert list, and the "Alerts" grid rebuilding.

#include <QCoreApplication>
#include <QTreeView>

#include "bench/benchroot.h"
#include "core/data/chart.h"
#include "feeds/alertlist.h"
#include "shell/alerts/alertgridform.h"

namespace {

constexpr int kAlerts = 1000;
constexpr int kOnSymbol = 10;
constexpr int32_t kBars = 5000;

// 990 armed alerts on other symbols and 10 full-chart alerts on the chart's
// symbol and interval. Pop-ups off; a condition that holds only queues its
// trigger, which the loop drops, so every bar evaluates the same alerts.
void FillList(TAlertList& list, const QString& symbol, const QString& interval)
{
  for (int i = 0; i < kAlerts; ++i) {
    const bool on = i % (kAlerts / kOnSymbol) == 0;
    const int32_t kind = i % 3 == 0 ? akLastBar : akFullChart;
    list.AddAlert(on ? akFullChart : kind, on ? symbol : QStringLiteral("SYM%1").arg(i), nullptr, false, true,
                  QStringLiteral("comment %1").arg(i), QStringLiteral("%1").arg(i), QStringLiteral("Close above MA"),
                  QStringLiteral("CL > MA(50,C,0,0)"), QString(), false, on ? interval : QStringLiteral("15"));
  }
}

void BM_FinishedBarAgainstAlerts(benchmark::State& state)
{
  TBenchRoot root;
  TPriceGenOptions o;
  o.bars = kBars;
  const int32_t no = root.AddChart("BENCH", "bench.csv", 'D', o);
  std::unique_ptr<TQvChartBox> box = OpenChartBox(no, kBars, 1000, 600);
  if (!box || box->Chart()->BarCount() < kBars) {
    state.SkipWithError("chart did not open");
    return;
  }
  TAlertList list;
  list.SetPopUp(false);
  FillList(list, QStringLiteral("BENCH"), QStringLiteral("D"));
  const TBar bar = box->Chart()->LastBar();
  for (auto _ : state) {
    list.NewBar(QStringLiteral("BENCH"), QStringLiteral("D"), box.get(), bar);
    state.PauseTiming();
    QCoreApplication::removePostedEvents(QCoreApplication::instance());
    state.ResumeTiming();
  }
  state.counters["alerts"] = kAlerts;
  state.counters["bars"] = box->Chart()->BarCount();
}
BENCHMARK(BM_FinishedBarAgainstAlerts)->Unit(benchmark::kMillisecond);

void BM_AlertGridRebuild(benchmark::State& state)
{
  TBenchRoot root;
  TAlertList list;
  FillList(list, QStringLiteral("BENCH"), QStringLiteral("D"));
  TAlertGridForm grid;
  grid.SetAlertList(&list);
  grid.resize(900, 500);
  grid.show();
  const bool paint = state.range(0) != 0;
  for (auto _ : state) {
    grid.Rebuild();
    // With the tree laid out and painted, as the next event would.
    if (paint)
      grid.repaint();
  }
  state.counters["alerts"] = list.Count();
}
BENCHMARK(BM_AlertGridRebuild)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
  const int result = RunWidgetBenchmarks(argc, argv);
  FreeAlertNamespace();
  return result;
}
