// A chart window in training mode: its swings, statistics and panes follow
// the bars the trainee may see.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMdiArea>
#include <QMouseEvent>
#include <QTimer>
#include <memory>

#include "analysis/qvanalysis.h"
#include "chart/box/chartbox.h"
#include "chart/box/hotbar.h"
#include "chart/box/timestudybox.h"
#include "window/panes/panearea.h"
#include "window/panes/timestudymanager.h"
#include "chart/view/chartview.h"
#include "window/chartchildwindow.h"
#include "window/undomanager.h"
#include "core/data/chart.h"
#include "core/log/messages.h"
#include "support/chartfixtures.h"
#include "timing/stats/swstats.h"
#include "timing/swings/manualswings.h"
#include "timing/swingsfixture.h"

namespace {

// Length of the full price file. The fixture generates 40 bars more than this, so WriteBars can
// take any count up to 340.
constexpr int kBars = 300;

// Each test gets a fresh temporary root, one chart record and an MDI area that owns the windows.
// The price file is always a prefix of the same generated bars, so a longer rewrite looks like new
// bars arriving after the known ones.
class ChartWindowTrainingTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    // The training question about unsaved swings is answered "No".
    previous_ = SetMessageBoxResponder([](const TMessageRequest&) { return mrNo; });
    SetUndoDir(root_.FilePath(QStringLiteral("undo")));
    days_ = Weekdays(45292.0, kBars + 40);
    bars_ = RandomBars(kBars + 40, 17);
    WriteBars(kBars);
    chartNo_ = AddChartRecord(root_, QStringLiteral("Walk"), QStringLiteral("walk.csv"));
    area_ = std::make_unique<QMdiArea>();
    area_->resize(1000, 800);
    area_->show();
  }
  void TearDown() override
  {
    // The area goes first because it deletes the chart windows, which may still use the undo
    // directory or ask a question while closing. Only then are the global settings put back.
    area_.reset();
    SetUndoDir(QString());
    SetMessageBoxResponder(previous_);
  }

  // Manual primary swings of 2 % over the window's chart.
  void DefineManualSwings(TChartChildWindow* w)
  {
    TSwingParams p;
    p.MinBars = 1;
    p.SwingPct = 2;
    p.UpdateMinBars = 1;
    p.UpdatePct = 2;
    w->ChartBox()->ManualSwings()->ApplyDefinition(chartNo_, 'D', true, p);
  }

  // Overwrites the file that the chart record names. A count above the size of bars_ would run
  // past its end.
  void WriteBars(int count)
  {
    std::vector<THLC> first(bars_.begin(), bars_.begin() + count);
    root_.WriteFile(QStringLiteral("walk.csv"), PriceFileText(FixtureBars(first, days_), false));
  }

  // An open window with panes; an RSI pane when asked.
  TChartChildWindow* OpenWindow(bool rsi)
  {
    // The MDI area takes ownership, so tests hold the plain pointer and must not delete it.
    auto* w = new TChartChildWindow;
    area_->addSubWindow(w);
    w->resize(900, 700);
    w->show();
    // The panes are installed before the chart is opened, and Panes() relies on this step having
    // been done.
    InstallTimeStudyPanes(*w);
    TOpenChartRequest r;
    r.ChartNumber = chartNo_;
    r.ChartType = QChar('D');
    EXPECT_TRUE(w->OpenChart(r));
    if (rsi) {
      // Builds a timeStudies element with one empty rsi child. The first child of the document is
      // that timeStudies element, which is what the manager loads.
      pugi::xml_document doc;
      doc.append_child("timeStudies").append_child("rsi");
      Panes(w).LoadFromXml(doc.first_child(), w->ChartBox()->View());
      w->RefreshAll();
    }
    return w;
  }

  static TTimeStudyManager& Panes(TChartChildWindow* w)
  {
    // The cast is unchecked, so it holds only for windows whose pane area came from
    // InstallTimeStudyPanes.
    return static_cast<TTimeStudyPaneArea*>(w->PaneArea())->Manager();
  }

  static void Settle()
  {
    // Handling one event can post further ones, such as repaints, so several rounds are run.
    for (int i = 0; i < 5; ++i)
      QCoreApplication::processEvents();
  }

  // Every pivot of every series, the marker and the statistics lie on the
  // chart's bars.
  static void ExpectSwingsWithinBars(TChartChildWindow* w)
  {
    // Series and swings are walked with inclusive upper bounds, and swings count from 1. In
    // training mode BarCount() is the number of bars shown, so a pivot left over from the hidden
    // part fails either by number or by date.
    const TSwingsManager& m = *w->ChartBox()->SwingsManager();
    const TChart& chart = *w->Chart();
    const TDateTime last = chart.LastBar().Date;
    for (int32_t n = m.FirstSeries(); n <= m.LastSeries(); ++n)
      for (int32_t i = 1; i <= m.LastSwingIndex(n); ++i) {
        const TSwingPoint s = m.GetSwing(n, i);
        // A failed ASSERT leaves only this helper. The calling test carries on with its next
        // statement.
        ASSERT_TRUE(s.Exists()) << "series " << n << " swing " << i;
        EXPECT_LE(s.Bar->Number, chart.BarCount()) << "series " << n << " swing " << i;
        EXPECT_LE(s.Bar->Date, last);
      }
    EXPECT_LE(m.LastPrimarySwing().Bar->Number, chart.BarCount());
    EXPECT_LE(w->ChartBox()->MarkerBarNumber(), chart.BarCount());
    w->ChartBox()->View()->SetRange(1, chart.BarCount());
    const std::unique_ptr<TPivotInfoList> stats = m.PivotInfoList(0, false);
    ASSERT_NE(stats, nullptr);
    // Without this check an empty list would let the date loop pass without testing anything.
    ASSERT_GT(stats->Count(), 0);
    for (int32_t i = 0; i < stats->Count(); ++i)
      EXPECT_LE(stats->Object(i)->Date, last);
  }

  TTempRoot root_;
  std::vector<TDateTime> days_;
  std::vector<THLC> bars_;
  int32_t chartNo_ = 0;
  std::unique_ptr<QMdiArea> area_;
  TMessageBoxResponder previous_;
};

TEST_F(ChartWindowTrainingTest, AutomaticSwingsFollowTheCutoffAndTheSteps)
{
  TChartChildWindow* w = OpenWindow(false);
  ASSERT_EQ(w->BarCount(), kBars);
  ASSERT_TRUE(w->ChartBox()->HasAutoSwings());
  // The last pivot must lie beyond bar 150, or the cutoff below would have nothing to remove and
  // the check would prove little.
  ASSERT_GT(w->ChartBox()->SwingsManager()->LastPrimarySwing().Bar->Number, 150);
  w->SetModified(false);
  w->SetTrainingMode(true);
  ASSERT_TRUE(w->TakeTrainingCutoff(150));
  ASSERT_EQ(w->BarCount(), 150);
  ExpectSwingsWithinBars(w);
  // Each step reveals one bar, so 150 + 20 gives the 170 expected below.
  for (int i = 0; i < 20; ++i)
    ASSERT_TRUE(w->TrainingNextBar());
  ASSERT_EQ(w->BarCount(), 170);
  ExpectSwingsWithinBars(w);
}

TEST_F(ChartWindowTrainingTest, ManualSwingsAreTrimmedAtTheCutoffAndExtendedByTheSteps)
{
  TChartChildWindow* w = OpenWindow(false);
  DefineManualSwings(w);
  // The reference is kept across the cutoff and the steps, so later reads through m show the
  // manager's current swings.
  const TSwingsManager& m = *w->ChartBox()->SwingsManager();
  ASSERT_TRUE(m.HasPrimary());
  const TDateTime lastPivot = m.LastPrimarySwing().Bar->Date;
  ASSERT_GT(m.LastPrimarySwing().Bar->Number, 200);

  w->SetModified(false);
  w->SetTrainingMode(true);
  ASSERT_TRUE(w->TakeTrainingCutoff(150));
  ExpectSwingsWithinBars(w);
  const int32_t atCutoff = m.LastPrimarySwingIndex();
  for (int i = 0; i < 60; ++i)
    ASSERT_TRUE(w->TrainingNextBar());
  // 150 + 60 = 210 bars are now shown. The pivot count must have grown since the cutoff, while the
  // last pivot stays older than the one found on the full 300 bars. Together these show that the
  // file was extended step by step and the trimmed pivots were not simply put back.
  ExpectSwingsWithinBars(w);
  EXPECT_GT(m.LastPrimarySwingIndex(), atCutoff) << "the steps extend the file";
  EXPECT_LT(m.LastPrimarySwing().Bar->Date, lastPivot);
}

TEST_F(ChartWindowTrainingTest, AutoUpdateExtendsManualSwingsAndRecomputesAutomaticOnes)
{
  for (const bool manual : {false, true}) {
    SCOPED_TRACE(manual ? "manual" : "automatic");
    // The previous pass left 300 bars in the file, so it is cut back to 200 before a new window
    // opens it.
    WriteBars(200);
    TChartChildWindow* w = OpenWindow(false);
    ASSERT_EQ(w->BarCount(), 200);
    if (manual)
      DefineManualSwings(w);
    const TSwingsManager& m = *w->ChartBox()->SwingsManager();
    ASSERT_TRUE(m.HasPrimary());
    const TDateTime before = m.LastPrimarySwing().Bar->Date;

    WriteBars(kBars);
    w->SetAutoUpdate(true);
    // A short interval replaces the normal one so that the reload comes within the wait below.
    w->AutoUpdateTimer()->setInterval(1);
    // The cap of 200 rounds means that a window which never picks up the new bars fails the count
    // check instead of looping forever.
    for (int i = 0; i < 200 && w->BarCount() < kBars; ++i)
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    w->SetAutoUpdate(false);
    ASSERT_EQ(w->BarCount(), kBars);
    // A pivot above bar 200 can only come from the bars added after the window was opened.
    EXPECT_GT(m.LastPrimarySwing().Bar->Number, 200);
    EXPECT_GT(m.LastPrimarySwing().Bar->Date, before);
  }
}

TEST_F(ChartWindowTrainingTest, PanesFollowTheStepsTheScrollAndTheReload)
{
  TChartChildWindow* w = OpenWindow(true);
  TTimeStudyManager& panes = Panes(w);
  ASSERT_EQ(panes.PaneCount(), 1);
  TQvTimeStudyBox* pane = panes.Pane(0);
  ASSERT_NE(pane->Analysis(), nullptr);
  EXPECT_EQ(pane->Analysis()->BarCount(), kBars);

  w->SetModified(false);
  w->SetTrainingMode(true);
  // Each step back hides one bar: 300 - 60 = 240. The pane's analysis must shrink with the chart.
  for (int i = 0; i < 60; ++i)
    ASSERT_TRUE(w->TrainingPreviousBar());
  ASSERT_EQ(w->BarCount(), 240);
  EXPECT_EQ(pane->Analysis()->BarCount(), 240);

  // Shows the last 120 of the 240 bars, so that scrolling by a page has somewhere to go.
  w->ChartBox()->View()->SetRange(121, 240);
  w->RepaintChart();
  Settle();
  // QImage shares its data until one side is written to, so this copy keeps the old pixels when
  // the pane redraws.
  const QImage shown = pane->Picture();
  ASSERT_FALSE(shown.isNull());
  w->ScrollPage(1);
  Settle();
  EXPECT_NE(pane->Picture(), shown) << "the pane draws the scrolled range";

  ASSERT_TRUE(w->TakeTrainingCutoff(200));
  EXPECT_EQ(pane->Analysis()->BarCount(), 200);
  // Leaving training brings back the full 300 bars, and the pane must follow that reload too.
  w->SetTrainingMode(false);
  ASSERT_EQ(w->BarCount(), kBars);
  EXPECT_EQ(pane->Analysis()->BarCount(), kBars);
}

TEST_F(ChartWindowTrainingTest, CrosshairAndValuesReachThePanes)
{
  TChartChildWindow* w = OpenWindow(true);
  w->SetModified(false);
  w->SetTrainingMode(true);
  ASSERT_TRUE(w->TakeTrainingCutoff(250));
  TQvTimeStudyBox* pane = Panes(w).Pane(0);
  TQvChartBox* box = w->ChartBox();
  Settle();

  w->SetCrosshair(true);
  const QPoint at(box->width() / 2, box->height() / 2);
  QMouseEvent move(QEvent::MouseMove, at, box->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                   Qt::NoModifier);
  // sendEvent delivers the move before it returns, so the crosshair can be checked without running
  // the event loop.
  QCoreApplication::sendEvent(box, &move);
  EXPECT_TRUE(box->CrosshairDrawn());
  EXPECT_TRUE(pane->CrosshairDrawn());
  // The pane takes the same x as the chart box, which keeps the two vertical lines aligned.
  EXPECT_EQ(pane->CrosshairX(), at.x());
  const int32_t bar = box->CrosshairBar();
  // Zero stands for no bar, as the checks after switching the crosshair off show. The upper limit
  // is the 250 bars left by the cutoff.
  ASSERT_GT(bar, 0);
  ASSERT_LE(bar, 250);
  EXPECT_EQ(box->ValuesBar(), bar);
  EXPECT_EQ(pane->ValuesBar(), bar);

  w->SetCrosshair(false);
  EXPECT_FALSE(box->CrosshairDrawn());
  EXPECT_FALSE(pane->CrosshairDrawn());
  EXPECT_EQ(box->ValuesBar(), 0);
  EXPECT_EQ(pane->ValuesBar(), 0);
}

}  // namespace
