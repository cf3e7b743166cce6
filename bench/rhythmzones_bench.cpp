// A marker move with a rhythm zone palette open on a 10,000-bar daily chart
// that shows every bar: the price (or time) zone report is made again over
// every primary swing since the first reference pivot and painted in its strip
// (or pane), offscreen.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <memory>

#include "benchroot.h"
#include "chart/box/chartbox.h"
#include "chart/box/hotbar.h"
#include "chart/box/pricestudybox.h"
#include "chart/box/timestudybox.h"
#include "chart/view/chartview.h"
#include "core/data/chart.h"
#include "timing/swings/swings.h"
#include "timing/swings/swingsmanager.h"
#include "timing/zones/przreport.h"
#include "timing/zones/trzreport.h"
#include "window/chartchildwindow.h"
#include "window/panes/panearea.h"
#include "window/panes/timestudymanager.h"
#include "window/zones/rhythmzoneforms.h"

namespace {

constexpr int32_t kBars = 10000;

// Series 1 the primary file, series 2 the reference file.
class TTwoFileSwings : public TSwingsManager {
public:
  // Takes ownership of both swing files. The series numbers are fixed from here on: 1 reads
  // primary_, 2 reads reference_.
  TTwoFileSwings(TQvChartBox* box, std::unique_ptr<TSwings> primary, std::unique_ptr<TSwings> reference)
      : TSwingsManager(box, &box->State()), primary_(std::move(primary)), reference_(std::move(reference))
  {
    SizeDegrees(2);
  }
  void Load() override {}
  int32_t PrimaryId() const override { return 0; }
  int32_t ReferenceId() const override { return 0; }
  void DefaultSeries(int32_t& p, int32_t& r) override
  {
    p = 1;
    r = 2;
  }
  void SelectPrimary(int32_t) override {}
  void SelectReference(int32_t) override {}
  void ClearPrimary() override {}
  void ClearReference() override {}
  bool HasPrimary() const override { return primary_->PivotCount() > 0; }
  bool HasReference() const override { return reference_->PivotCount() > 0; }
  int32_t FirstSeries() const override { return 1; }
  int32_t LastSeries() const override { return 2; }
  // Maps a series number to its file. Numbers other than 1 and 2 give nullptr, which
  // LastSwingIndex and GetSwing both test for before they use the result.
  const TSwings* File(int32_t n) const { return n == 1 ? primary_.get() : n == 2 ? reference_.get() : nullptr; }
  // The pivot count doubles as the last index because swings are numbered from 1. An unknown
  // series gives -1.
  int32_t LastSwingIndex(int32_t n) const override { return File(n) ? File(n)->PivotCount() : -1; }
  TSwingPoint GetSwing(int32_t n, int32_t i) const override
  {
    const TPivot* p = File(n) ? File(n)->Pivot(i) : nullptr;
    // A pivot is stored by date, so its bar is looked up in the attached chart on each call. A
    // missing file or pivot gives a default TSwingPoint.
    return p ? MakeSwing(Chart()->BarOfDate(p->Date()), p->IsHigh(), p->OnCloses()) : TSwingPoint();
  }
  const TBar* SwingBar(int32_t n, int32_t i) const override { return GetSwing(n, i).Bar; }

private:
  std::unique_ptr<TSwings> primary_, reference_;
};

void BM_ZoneMarkerMove(benchmark::State& state)
{
  // Declared before the window so that it is destroyed after it; the chart's files belong to this
  // root.
  TBenchRoot root;
  TPriceGenOptions daily;
  daily.seed = 17;
  daily.bars = kBars;
  daily.year = 1980;
  const int32_t chartNo = root.AddChart("Daily", "daily.csv", 'D', daily);
  TChartChildWindow window;
  window.resize(1400, 800);
  window.show();
  // Has to come before the pane area is used: the static_cast to TTimeStudyPaneArea further down
  // is unchecked and relies on this installation.
  InstallTimeStudyPanes(window);
  TOpenChartRequest request;
  request.ChartNumber = chartNo;
  request.ChartType = QChar('D');
  if (chartNo <= 0 || !window.OpenChart(request)) {
    state.SkipWithError("cannot open the chart");
    return;
  }
  TQvChartBox* box = window.ChartBox();
  TSwingParams p;
  p.MinBars = 2;
  p.SwingPct = 3;
  auto primary = TSwings::CreateFromDefinition(box->Chart(), chartNo, QChar('D'), p);
  // Only the percentage changes; MinBars stays 2 for both files. The 12 percent threshold makes
  // the reference swings coarser than the 3 percent primary ones.
  p.SwingPct = 12;
  auto reference = TSwings::CreateFromDefinition(box->Chart(), chartNo, QChar('D'), p);
  // The box takes over the manager, and with it both files. The raw pointer fetched below is valid
  // only while the box keeps this manager.
  box->SetSwingsManager(std::make_unique<TTwoFileSwings>(box, std::move(primary), std::move(reference)));
  box->View()->SetRange(1, box->Chart()->BarCount());
  box->State().ShowMarker();
  TSwingsManager* m = box->SwingsManager();
  const int32_t last = m->LastPrimarySwingIndex();
  // The two marker positions are neighbouring primary pivots near the end of the chart. With last
  // = 200 they are swings 199 and 198, so nearly the whole swing history lies before the marker.
  const TBar* a = m->GetSwing(1, last - 1).Bar;
  const TBar* b = m->GetSwing(1, last - 2).Bar;
  // The marker starts on a and flip starts false, so the first timed move goes to b. Each
  // iteration therefore really changes the bar: b, a, b and so on.
  box->Marker()->SetPosition(*a);
  const bool time = state.range(0) != 0;
  const bool shown = time ? window.ShowTimeRhythmZones(0) : window.ShowPriceRhythmZones();
  if (!shown) {
    state.SkipWithError("the palette did not bind");
    return;
  }
  TTimeStudyManager& panes = static_cast<TTimeStudyPaneArea*>(window.PaneArea())->Manager();
  // Both branches are cast to QWidget* because the conditional operator needs one common type.
  QWidget* target = time ? static_cast<QWidget*>(panes.Pane(0)) : static_cast<QWidget*>(window.PrzBox());
  bool flip = false;
  for (auto _ : state) {
    box->Marker()->MoveTo(flip ? a : b);
    // repaint() paints at once, whereas update() would only queue a paint event that could fall
    // outside the timed iteration.
    target->repaint();
    flip = !flip;
  }
  // Read once after the loop, so it costs no measured time. If the analysis is not of the expected
  // report type, the dynamic_cast gives nullptr and the counter stays 0.
  int32_t samples = 0;
  if (time) {
    if (auto* r = dynamic_cast<TTRZReport*>(panes.Pane(0)->Analysis()))
      samples = r->RetracementStats()->Count() + r->AlternateStats()->Count();
  } else if (auto* r = dynamic_cast<TPRZReport*>(window.PrzBox()->Analysis())) {
    samples = r->RetracementStats().Count() + r->AlternateStats().Count();
  }
  state.counters["pivots"] = double(last);
  state.counters["samples"] = double(samples);
}
// 0 the price zones in the strip, 1 the time zones in a pane.
BENCHMARK(BM_ZoneMarkerMove)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return RunWidgetBenchmarks(argc, argv); }
