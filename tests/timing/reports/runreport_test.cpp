/*
 * Drives the report window, its manager dialog and the custom report builder as a user would, on a
 * small chart with known swings. The fixture writes price and set files below a temporary root,
 * opens a chart box, puts the marker on the last swing and gives the window a host that logs its
 * requests. Turning to the table page runs the report, which fills the hit table, the histogram
 * and its graph; moving the marker or pressing the threshold button runs it again. Message boxes
 * and name questions are answered from queues, so these must be filled before the click that
 * raises them.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <QToolButton>
#include <QComboBox>
#include <QGroupBox>
#include <QMouseEvent>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPdfWriter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QLineEdit>
#include <QTest>
#include <QMenu>
#include <QStandardItemModel>
#include <QTabBar>

#include "chart/box/chartbox.h"
#include "chart/box/hotbar.h"
#include "chart/view/chartview.h"
#include "core/files/directories.h"
#include "core/log/messagebox.h"
#include "core/widgets/qvgraph.h"
#include "core/widgets/qvgrid.h"
#include "core/widgets/rollbar.h"
#include "support/chartfixtures.h"
#include "support/printrecorder.h"
#include "support/testsupport.h"
#include "drawing/line.h"
#include "drawing/lineset.h"
#include "drawing/objects/trend.h"
#include "drawing/tools/timetools.h"
#include "timing/dialogs/newnameform.h"
#include "timing/reports/ctpbuildform.h"
#include "timing/reports/reporthost.h"
#include "timing/reports/reportmanagerform.h"
#include "timing/reports/runreportform.h"
#include "timing/reports/savedhistograms.h"
#include "timing/reports/shippedsets.h"
#include "timing/sets/ratiosets.h"
#include "timing/swingsfixture.h"
#include "analysis/histograms/histogramanalysis.h"
#include "chart/box/timestudybox.h"
#include "window/panes/timestudymanager.h"
#include "window/panes/timewindowdialogs.h"

namespace {

// Records what the report windows ask of the main window.
class TRecordingHost : public TReportHost {
public:
  // Not owned. It must be set again whenever the fixture replaces its box.
  TQvChartBox* box = nullptr;
  QStringList calls;
  // Owns the plain objects that stand for panes. Holding them by unique_ptr keeps the pointers
  // handed to the window valid while the vector grows.
  std::vector<std::unique_ptr<QObject>> panes;
  // The histogram number each pane shows at present, so a test can check the outcome of a refresh
  // or replacement and not just the call.
  std::map<QObject*, int32_t> paneNumbers;
  // Filled by a test to make HistogramInUse say yes for a number.
  std::set<int32_t> inUse;

  TQvChartBox* ActiveChartBox() override { return box; }
  // The flag is logged as a digit, so tests look for "ToolWindowMode 1" and "ToolWindowMode 0".
  void SetToolWindowMode(bool on) override { calls << QString("ToolWindowMode %1").arg(on); }
  void SwitchToCalendarDays() override
  {
    calls << "SwitchToCalendarDays";
    // The axis is really changed, not just logged, because the code that asked goes on to work
    // with the same box.
    box->State().SetDayAxis(12);
  }
  QObject* ShowReportHistogram(int timeWindow, const std::vector<THistogramBin>& bins, int32_t number,
                               const QString& title) override
  {
    calls << QString("ShowReportHistogram %1 %2 %3 %4").arg(timeWindow).arg(bins.size()).arg(number).arg(title);
    panes.push_back(std::make_unique<QObject>());
    paneNumbers[panes.back().get()] = number;
    return panes.back().get();
  }
  void RefreshReportHistogram(QObject* pane, const std::vector<THistogramBin>& bins, int32_t number,
                              const QString& title) override
  {
    calls << QString("RefreshReportHistogram %1 %2 %3").arg(bins.size()).arg(number).arg(title);
    paneNumbers[pane] = number;
  }
  void ShowHistogramInTimeWindow(int timeWindow, int32_t number) override
  {
    calls << QString("ShowHistogramInTimeWindow %1 %2").arg(timeWindow).arg(number);
  }
  bool HistogramInUse(int32_t number) override { return inUse.count(number) > 0; }
  void ReplaceShownHistogram(int32_t oldNumber, int32_t newNumber) override
  {
    calls << QString("ReplaceShownHistogram %1 %2").arg(oldNumber).arg(newNumber);
    // Renumbers each pane that shows the old histogram, whoever opened it. This lets a test see
    // that a pane the report window knows nothing of moves along.
    for (auto& [pane, n] : paneNumbers)
      if (n == oldNumber)
        n = newNumber;
  }
  void ShowCppPalette() override { calls << "ShowCppPalette"; }
  void LoadCppHistogram(int32_t number) override { calls << QString("LoadCppHistogram %1").arg(number); }
};

// Writes a set of the kind with the given value rows; every weight 2 so that
// hits score above the red line, and records it as the kind's last set.
void WriteTestSet(int kind, const std::vector<QString>& values, int dist)
{
  const TSetKindInfo& k = SetKindInfo(kind);
  TSetTable t;
  // The first three columns are fixed: row number, value and distance. Weights start at column 3
  // and their count depends on the kind.
  QStringList head{"", k.ratio ? "Ratio" : "Count", "Dist"};
  for (int c = 3; c < k.columns; ++c)
    head << QString("W%1").arg(c);
  t.push_back(head);
  // Rows are numbered from 1. With the value 0.382 and distance 2 the first row reads "1",
  // "0.382", "2" and then a "2" for each weight column.
  for (size_t i = 0; i < values.size(); ++i) {
    QStringList row{QString::number(i + 1), values[i], QString::number(dist)};
    for (int c = 3; c < k.columns; ++c)
      row << "2";
    t.push_back(row);
  }
  const QString path = GetSetsDir() + "test" + k.extension;
  WriteSetFile(path, t);
  // The report finds its sets through this record. Tests that want a run to fail point it at a
  // file that does not exist and leave the set itself alone.
  WriteLastSetFile(kind, path);
}

// Gives each test its own chart, sets, host and window. The window is built but not shown, and its
// report type is left for the test to choose.
class TRunReportTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    // Setting a responder returns the one before, which TearDown puts back. Each box has its text
    // recorded and takes the next queued answer; with none queued the answer is No, so an
    // unexpected question cannot block the test.
    responder = SetMessageBoxResponder([this](const TMessageRequest& r) {
      boxes << r.text;
      return answers.empty() ? mrNo : answers.takeFirst();
    });
    Open('D');
    // The sets folder lies below the fresh root and may not exist yet, so it is made before the
    // first set is written.
    QDir().mkpath(GetSetsDir());
    const std::vector<QString> ratios = {"0.382", "0.5", "0.618", "1", "1.618", "2", "2.618"};
    WriteTestSet(skTCR, ratios, 2);
    WriteTestSet(skTD, {"3", "5", "8", "13", "21"}, 1);
    WriteTestSet(skCD, {"3", "5", "8", "13", "21"}, 1);
    WriteTestSet(skCT2, {"0.5", "1", "1.618"}, 1);
    WriteTestSet(skCT3, {"0.5", "1", "1.618"}, 1);
    WriteTestSet(skCTC, {"5", "8"}, 1);
    WriteTestSet(skCTT, {"5", "8"}, 1);
    host.box = box.get();
    window = std::make_unique<TfrmRunReport>(&host);
    // Stands in for the name dialog. An empty queue gives an empty name, and the list of names the
    // window passes along is kept for checking.
    window->askName = [this](const QStringList& existing) {
      existingSeen = existing;
      return names.empty() ? QString() : names.takeFirst();
    };
  }

  void TearDown() override
  {
    // The window goes first, while the test's responder is still in place to answer anything it
    // might ask on the way out.
    window.reset();
    SetMessageBoxResponder(responder);
  }

  // Replaces the chart and its box, leaving no report window behind. A test that calls this again
  // must build a new window, as the weekly tests do.
  void Open(char interval)
  {
    // The old window worked on the box that is replaced below, so it must be gone before that
    // happens.
    window.reset();
    const std::vector<THLC> turns = Turns();
    std::vector<TDateTime> days = Weekdays(45292.0, int(turns.size()));
    // The weekly chart has the same turns but a bar each seven days: 45292, 45299, 45306 and so
    // on.
    if (interval == 'W')
      for (size_t i = 0; i < days.size(); ++i)
        days[i] = 45292.0 + 7.0 * double(i);
    const std::vector<TFixtureBar> bars = FixtureBars(turns, days);
    const QString file = QString("p%1.csv").arg(interval);
    root.WriteFile(file, PriceFileText(bars, false));
    chartNo = AddChartRecord(root, "Report Chart", file, QChar(interval));
    box = std::make_unique<TQvChartBox>();
    box->resize(400, 300);
    ASSERT_EQ(box->OpenChart(false, chartNo, QChar(' ')), 0);
    // The manager gets its primary swings before it is handed to the box, and the marker is placed
    // after that, since MarkLastSwing needs swings to find its bar.
    auto m = std::make_unique<TTestSwingsManager>(box.get(), &box->State());
    TSwingParams p;
    p.SwingPct = 5;
    p.MinBars = 1;
    m->primary = TSwings::CreateFromDefinition(box->Chart(), chartNo, QChar(interval), p);
    box->SetSwingsManager(std::move(m));
    box->MarkLastSwing();
    box->Marker()->Show();
    // The host still points to the old box, which was destroyed when the new one was assigned.
    host.box = box.get();
  }

  // Type and visibility come first, because turning to page 1 is what starts the run.
  void ShowTable()
  {
    window->SetReportType(0);
    window->show();
    window->Pages()->setCurrentIndex(1);
  }

  // Members are destroyed from last to first: the window before the host it points to, the host
  // before the box, and the folder with the files after all of them.
  TTempRoot root;
  TMessageBoxResponder responder;
  QStringList boxes;
  // Taken from the front, one for each message box.
  QList<int> answers;
  QStringList names, existingSeen;
  int32_t chartNo = 0;
  std::unique_ptr<TQvChartBox> box;
  TRecordingHost host;
  std::unique_ptr<TfrmRunReport> window;
};

}  // namespace

TEST_F(TRunReportTest, TablePageRunsAndShowsHitsHistogramAndRedBars)
{
  ShowTable();
  // A failed run falls back to page 0 and usually says why in a box, so the recorded texts are
  // printed with the failure.
  ASSERT_EQ(window->Pages()->currentIndex(), 1) << boxes.join("|").toStdString();
  EXPECT_TRUE(window->OutputsShown());
  EXPECT_TRUE(window->Unsaved());
  EXPECT_GT(window->HitGrid()->rowCount(), 0);
  EXPECT_EQ(window->HistogramGrid()->rowCount(), int(window->Histogram().Bins().size()));
  EXPECT_GT(window->Graph()->BarCount(), 0);
  // The weights of 2 in the test sets lift some bars above the red line, which is what makes them
  // highlighted.
  EXPECT_GT(window->Graph()->HighlightCount(), 0);
  EXPECT_TRUE(host.calls.contains("ToolWindowMode 1"));
  EXPECT_EQ(window->RollBar()->Caption(), "Vantic time projection");

  // The window rolls up to its caption bar and back.
  const int height = window->height();
  window->RollBar()->ToggleRollUp();
  // Rolled up, the window keeps the caption strip and one pixel more.
  EXPECT_EQ(window->height(), TRollBar::kBarHeight + 1);
  EXPECT_TRUE(window->Pages()->isHidden());
  window->RollBar()->ToggleRollUp();
  EXPECT_EQ(window->height(), height);
  EXPECT_TRUE(window->OutputsShown());
  EXPECT_FALSE(window->Pages()->isHidden());

  // Back to the setup page hides the outputs.
  window->Pages()->setCurrentIndex(0);
  EXPECT_FALSE(window->OutputsShown());

  // A picture of the window for a look by eye, when asked for.
  window->Pages()->setCurrentIndex(1);
  const QImage shot = window->grab().toImage();
  // The grab is checked on each run; the pictures are written only if the environment variable
  // names a folder.
  EXPECT_FALSE(shot.isNull());
  if (qEnvironmentVariableIsSet("TESS_SHOT_DIR")) {
    shot.save(qEnvironmentVariable("TESS_SHOT_DIR") + "/runreport.png");
    window->Graph()->grab().save(qEnvironmentVariable("TESS_SHOT_DIR") + "/histogram.png");
  }
}

TEST_F(TRunReportTest, RangeEndsAmongTheFutureBarsAndAtTheLastOne)
{
  window->SetReportType(0);
  window->show();
  TChart* chart = box->Chart();
  // The test needs bars beyond the last real one, or the range would have no future part to end
  // in.
  ASSERT_GT(chart->TotalBarCount(), chart->BarCount());
  // The marker 10 bars before the last real bar.
  box->Marker()->MoveTo(&chart->Bar(chart->BarCount() - 10));
  window->StartOffset()->setValue(0);
  window->Length()->setValue(66);
  ASSERT_EQ(chart->Interval(), 'D');
  // The end lies 66 bars after the marker, which is 56 past the last real bar. If the chart has
  // fewer future bars than that, the range stops at the last of them.
  const int32_t end = chart->BarCount() - 10 + 66;
  EXPECT_EQ(window->EndBar(), std::min(end, chart->TotalBarCount()));
  EXPECT_GT(window->EndDate(), chart->LastBar().Date);
  window->Length()->setValue(999);
  EXPECT_EQ(window->EndBar(), chart->TotalBarCount());
  // Bar numbers run up to and including TotalBarCount, so this is the last future bar and not one
  // past the end.
  EXPECT_EQ(window->EndDate(), chart->Bar(chart->TotalBarCount()).Date);
  EXPECT_TRUE(window->RangeLabel()->text().contains(" - "));
}

TEST_F(TRunReportTest, EnablingByTypeAndOnAWeeklyChart)
{
  // Lists the set kinds each report type can use; kinds that are not listed must be disabled. Type
  // 2 takes the three of type 0 and adds the four custom time kinds.
  struct {
    int type;
    std::vector<int> on;
  } cases[] = {{0, {skTCR, skTD, skCD}}, {1, {skBLR, skBLC, skBLT}},
               {2, {skTCR, skTD, skCD, skCT2, skCT3, skCTC, skCTT}}};
  for (const auto& c : cases) {
    window->SetReportType(c.type);
    window->show();
    for (int kind = 0; kind < skKindCount; ++kind)
      EXPECT_EQ(window->SetList(kind)->isEnabled(),
                std::find(c.on.begin(), c.on.end(), kind) != c.on.end())
          << "type " << c.type << " kind " << kind;
    EXPECT_EQ(window->BuildGroup()->isEnabled(), c.type == 2);
    EXPECT_EQ(window->GroupList()->isEnabled(), c.type == 0);
    EXPECT_EQ(window->DefaultSetsButton()->isEnabled(), c.type != 0);
    // Hidden again so that the next type is applied by a real show and not to a window already on
    // screen.
    window->hide();
  }
  Open('W');
  window = std::make_unique<TfrmRunReport>(&host);
  ASSERT_EQ(box->Chart()->Interval(), 'W');
  window->SetReportType(2);
  window->show();
  // The first two are enabled for type 2 on a daily chart and go off because a weekly chart has no
  // calendar day counts. skBLC is off for type 2 on either chart.
  for (int kind : {skCD, skCTC, skBLC})
    EXPECT_FALSE(window->SetList(kind)->isEnabled()) << kind;
  EXPECT_TRUE(window->SetList(skTD)->isEnabled());
}

TEST_F(TRunReportTest, MarkerMoveRerunsAndAFailedRunLeavesNothingToSave)
{
  ShowTable();
  ASSERT_TRUE(window->OutputsShown());
  // A copy of the rows, since the grid is refilled when the marker moves.
  const std::vector<QStringList> before = window->HitGrid()->Rows(false);
  // Onto the pivot before: the report runs again from there.
  TChart* chart = box->Chart();
  box->Marker()->MoveTo(&chart->Bar(16));
  ASSERT_GT(window->HitGrid()->rowCount(), 0);
  EXPECT_EQ(window->Report().markerBar.Number, 16);
  EXPECT_NE(window->HitGrid()->Rows(false), before);

  // The sets go missing: "OK" runs again and fails.
  for (int kind : {skTCR, skTD, skCD})
    WriteLastSetFile(kind, GetSetsDir() + "gone.x");
  // The run fails as it cannot read the sets. The results of the good run must go as well, or the
  // window would offer to save a histogram that no longer fits its settings.
  window->ThresholdOk()->click();
  EXPECT_FALSE(window->Unsaved());
  EXPECT_FALSE(window->OutputsShown());
  EXPECT_TRUE(window->Histogram().Empty());
  EXPECT_EQ(window->HistogramGrid()->rowCount(), 0);
  // Changing to the table page now falls back to the setup page.
  window->Pages()->setCurrentIndex(0);
  // A tab widget signals a change of page only when the index really changes, hence the step
  // through page 0 before asking for page 1 again.
  window->Pages()->setCurrentIndex(1);
  EXPECT_EQ(window->Pages()->currentIndex(), 0);
  EXPECT_FALSE(window->OutputsShown());
  // Closing asks nothing now.
  boxes.clear();
  window->close();
  EXPECT_FALSE(window->isVisible());
  EXPECT_TRUE(boxes.isEmpty()) << boxes.join("|").toStdString();
}

TEST_F(TRunReportTest, ClosingWithYesSavesAndStaysOpenThenClosesWithoutAsking)
{
  ShowTable();
  ASSERT_TRUE(window->Unsaved());
  // A threshold of 20 leaves out bins that score 20 or less, and the saved histogram must hold the
  // same filtered bins as the window.
  window->Threshold()->setValue(20);
  window->ThresholdOk()->click();
  answers = {mrYes};
  names = {"Wave 5 end"};
  // The close event is turned down once the histogram is saved, so the user still sees the window.
  // With nothing unsaved, the second close below goes through.
  window->close();
  EXPECT_TRUE(window->isVisible());
  EXPECT_FALSE(window->Unsaved());
  EXPECT_EQ(ChartHistogramNames(chartNo, 0), QStringList{"Wave 5 end"});
  const int32_t number = FindChartHistogram("Wave 5 end", chartNo, 0);
  const std::vector<THistogramBin> saved = ReadHistogramScores(number);
  ASSERT_EQ(saved.size(), window->Histogram().Bins().size());
  for (const THistogramBin& b : saved)
    EXPECT_GT(b.score, 20);
  boxes.clear();
  window->close();
  EXPECT_FALSE(window->isVisible());
  EXPECT_TRUE(boxes.isEmpty());
  EXPECT_TRUE(host.calls.contains("ToolWindowMode 0"));
}

TEST_F(TRunReportTest, ShowBelowChartThenReplacingMovesPanesToTheNewNumber)
{
  ShowTable();
  names = {"Below"};
  // The output buttons are 0 for the long table, 1 for the one page summary, 2 for saving and 3
  // for showing the histogram below the chart. The last saves first, since a pane is opened by
  // histogram number.
  window->OutputButton(3)->click();
  ASSERT_NE(window->HistogramPane(), nullptr);
  const int32_t first = FindChartHistogram("Below", chartNo, 0);
  ASSERT_GT(first, 0);
  EXPECT_EQ(host.calls.filter("ShowReportHistogram").value(0),
            QString("ShowReportHistogram 0 %1 %2 VTP : Below").arg(window->Histogram().Bins().size()).arg(first));
  // Another pane of the chart shows the same saved histogram.
  QObject* other = host.ShowReportHistogram(2, {}, first, "VTP : Below");

  names = {"Below"};
  window->OutputButton(2)->click();
  // Saving under a name already taken stores a new histogram with a new number, and the host is
  // told to move panes from the old number to the new one.
  const int32_t second = FindChartHistogram("Below", chartNo, 0);
  EXPECT_NE(second, first);
  EXPECT_EQ(host.paneNumbers[other], second);
  EXPECT_EQ(existingSeen, QStringList{"Below"});

  // Showing below again refreshes our pane with the newest number.
  names = {"Below"};
  window->OutputButton(3)->click();
  const int32_t third = FindChartHistogram("Below", chartNo, 0);
  EXPECT_EQ(host.paneNumbers[window->HistogramPane()], third);
  EXPECT_EQ(host.calls.filter("ShowReportHistogram").size(), 2);  // ours once, the other pane once

  // The chart window lets go of the pane.
  window->ReleaseHistogram(window->HistogramPane());
  EXPECT_EQ(window->HistogramPane(), nullptr);
}

TEST_F(TRunReportTest, OnePageSummaryPrintsToPdf)
{
  ShowTable();
  const QString path = root.FilePath("summary.pdf");
  QPdfWriter pdf(path);
  // The hook is static and captures the local writer by reference, so it is cleared below before
  // the writer goes out of scope.
  TfrmRunReport::SetPrintDeviceHook([&pdf](QWidget*) -> QPagedPaintDevice* { return &pdf; });
  window->OutputButton(1)->click();
  TfrmRunReport::SetPrintDeviceHook({});
  // The file is read while the writer still exists, so printing must have been finished by the
  // time the click returned.
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray data = f.readAll();
  EXPECT_TRUE(data.startsWith("%PDF"));
  // The signature alone would also pass for a page with nothing on it, hence a least size.
  EXPECT_GT(data.size(), 2000);
  if (qEnvironmentVariableIsSet("TESS_SHOT_DIR")) {
    QImage page(850, 1100, QImage::Format_RGB32);
    page.fill(Qt::white);
    window->PaintSummary(page);
    page.save(qEnvironmentVariable("TESS_SHOT_DIR") + "/summary.png");
  }
}

TEST_F(TRunReportTest, RollBarPresetRollsUpAndDownRestoringHeightAndLimits)
{
  QWidget palette;
  auto* bar = new TQvRollBar(&palette);
  palette.resize(200, 150);
  palette.show();
  EXPECT_TRUE(palette.windowFlags().testFlag(Qt::FramelessWindowHint));
  EXPECT_TRUE(bar->IconRect().isEmpty());
  EXPECT_TRUE(bar->MinimizeRect().isEmpty());
  // A QRect made from two points includes both, so each button is 15 pixels wide and 13 high. The
  // close button ends on pixel 199, the last column of the 200 wide palette, and two free pixels
  // part it from the roll-up button.
  EXPECT_EQ(bar->RollUpRect(), QRect(QPoint(168, 0), QPoint(182, 12)));
  EXPECT_EQ(bar->CloseRect(), QRect(QPoint(185, 0), QPoint(199, 12)));

  // A limit of 0 means none. The second pair matters because its least height of 80 would stop the
  // palette from shrinking to the caption strip if it still held while rolled up.
  struct {
    int minH, maxH;
  } limits[] = {{0, 0}, {80, 400}};
  for (const auto& l : limits) {
    bar->SetMinHeight(l.minH);
    bar->SetMaxHeight(l.maxH);
    palette.resize(200, 150);
    bar->ToggleRollUp();
    EXPECT_TRUE(bar->IsRolledUp());
    EXPECT_EQ(palette.height(), TRollBar::kBarHeight + 1);
    palette.resize(200, 300);
    EXPECT_EQ(palette.height(), TRollBar::kBarHeight + 1);  // cannot grow
    bar->ToggleRollUp();
    EXPECT_FALSE(bar->IsRolledUp());
    // The height from before rolling up comes back, not the 300 asked for in between.
    EXPECT_EQ(palette.height(), 150);
    EXPECT_EQ(bar->MinHeight(), l.minH);
    EXPECT_EQ(bar->MaxHeight(), l.maxH);
    // Without a limit of its own the palette must get Qt's widest maximum back, or it would stay
    // fixed at the caption height.
    EXPECT_EQ(palette.maximumHeight(), l.maxH > 0 ? l.maxH : QWIDGETSIZE_MAX);
  }
  // Dragging the caption moves the palette.
  const QPoint from = palette.pos();
  // The events carry global positions worked out before the palette moves. From (20,5) to (50,25)
  // the palette must shift by exactly (30,20).
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(20, 5), bar->mapToGlobal(QPointF(20, 5)), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(bar, &press);
  // During a move Qt reports no button as the cause and the held one in the button state, so both
  // are given that way here.
  QMouseEvent move(QEvent::MouseMove, QPointF(50, 25), bar->mapToGlobal(QPointF(50, 25)), Qt::NoButton,
                   Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(bar, &move);
  EXPECT_EQ(palette.pos(), from + QPoint(30, 20));
}

TEST_F(TRunReportTest, ManagerListsLoadsDeletesAndRecordsTheType)
{
  int32_t replaced = 0;
  const int32_t vtp = WriteReportHistogram("Vtp one", chartNo, 0, {{45300, "", 30, 0}}, replaced);
  // No histogram is stored for type 1, so the manager opens on an empty list with nothing to load
  // or delete.
  SetLastReportType(1);
  {
    TfrmReportManager m(&host, window.get(), 3);
    EXPECT_TRUE(m.TypeButton(1)->isChecked());
    // The dialog is not on screen, so isVisible would be false for each of its parts. isHidden
    // tells which ones were hidden on purpose.
    EXPECT_TRUE(m.List()->isHidden());
    EXPECT_FALSE(m.EmptyText()->isHidden());
    EXPECT_FALSE(m.LoadButton()->isEnabled());
    EXPECT_FALSE(m.DeleteButton()->isEnabled());
    m.TypeButton(0)->click();
    EXPECT_EQ(m.List()->count(), 1);
    EXPECT_TRUE(m.LoadButton()->isEnabled());
    m.reject();
  }
  // The type chosen last is kept even though the dialog was rejected.
  EXPECT_EQ(ReadLastReportType(), 0);

  // Loading on a daily chart in bar mode first switches to calendar days.
  box->State().SetDayAxis(13);
  ASSERT_FALSE(box->State().CalendarDays());
  {
    TfrmReportManager m(&host, window.get(), 3);
    m.LoadSelected();
  }
  EXPECT_TRUE(boxes.contains("Switching to Calendar Day mode."));
  EXPECT_EQ(host.calls.filter("SwitchToCalendarDays").size(), 1);
  // The 3 is the time window the manager was made for; the histogram is shown there.
  EXPECT_TRUE(host.calls.contains(QString("ShowHistogramInTimeWindow 3 %1").arg(vtp)));

  // Delete is refused while a pane shows it, then done.
  host.inUse.insert(vtp);
  {
    TfrmReportManager m(&host, window.get(), 0);
    answers = {mrYes};
    m.DeleteSelected();
    EXPECT_TRUE(boxes.contains("This histogram is currently in use. Close the histogram window first."));
    EXPECT_EQ(m.List()->count(), 1);
    host.inUse.clear();
    // The queue is assigned afresh and not added to, so it holds one answer whether or not the
    // refused delete used the first.
    answers = {mrYes};
    m.DeleteSelected();
    EXPECT_EQ(m.List()->count(), 0);
    EXPECT_FALSE(m.DeleteButton()->isEnabled());
  }
  // Deleting removes the stored scores too, not just the entry in the list.
  EXPECT_TRUE(ReadHistogramScores(vtp).empty());

  // A new report of type 3 opens the price projection palette only.
  {
    TfrmReportManager m(&host, window.get(), 0);
    m.TypeButton(3)->click();
    m.MakeNewReport();
  }
  EXPECT_TRUE(host.calls.contains("ShowCppPalette"));
  EXPECT_FALSE(window->isVisible());
  {
    TfrmReportManager m(&host, window.get(), 0);
    m.TypeButton(2)->click();
    m.MakeNewReport();
  }
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(window->ReportType(), 2);
}

TEST_F(TRunReportTest, BuilderDoneMapsTogglesToSwitchesAndRuns)
{
  // The builder is built before the report window is shown and is not opened directly: the button
  // in the window's build group must find it, open it and roll the window up.
  TfrmCTPbuild builder(&host, window.get());
  window->SetReportType(2);
  window->show();
  window->BuildGroup()->findChild<QPushButton*>()->click();
  ASSERT_TRUE(builder.isVisible());
  EXPECT_TRUE(window->RollBar()->IsRolledUp());
  ASSERT_NE(builder.PreviewSet(), nullptr);

  // TR.3, C:DC, TD 1 and TD 7, CD 2.
  builder.RelationToggle(1)->click();
  builder.RelationToggle(7)->click();
  builder.TdToggle(1)->click();
  builder.TdToggle(7)->click();
  builder.CdToggle(2)->click();
  // Six pivots up to the marker: TD 7 has none and adds nothing.
  EXPECT_EQ(builder.PreviewSet()->Count(), 4);
  builder.Done();
  EXPECT_FALSE(builder.isVisible());
  EXPECT_FALSE(window->RollBar()->IsRolledUp());
  // Done also takes the preview lines off the chart by removing their scratch set.
  EXPECT_EQ(box->ScratchLineSet(TfrmCTPbuild::kPreviewSet), nullptr);
  const TTimeProjectionReport& r = window->Report();
  // Relation toggles map straight to switches 1 and 7.
  EXPECT_EQ(r.tcrSwitches, (std::array<bool, 9>{false, true, false, false, false, false, false, true, false}));
  // TD 1 and TD 7 turn on switches 0 and 6 between them. The last five stay on whatever is
  // toggled, since the builder has toggles for seven counts only.
  EXPECT_EQ(r.tradingDaySwitches,
            (std::array<bool, 12>{true, false, false, false, false, false, true, true, true, true, true, true}));
  // CD 2 turns on switch 5 and not switch 1, so toggle numbers must not be taken for indexes here.
  EXPECT_EQ(r.calendarDaySwitches,
            (std::array<bool, 12>{false, false, false, false, false, true, false, true, true, true, true, true}));
  EXPECT_FALSE(window->Histogram().Empty());
}

TEST_F(TRunReportTest, BuilderPreviewNeedsPivotsAndNoRemovesADrawnProjection)
{
  TfrmCTPbuild builder(&host, window.get());
  window->SetReportType(2);
  window->show();
  builder.show();
  // The marker on bar 4: only pivots 1 (bar 4) and 2 (bar 1) exist up to it.
  box->Marker()->MoveTo(&box->Chart()->Bar(4));
  builder.RelationToggle(0)->click();  // TR.1: pivots 2 and 1
  EXPECT_EQ(builder.PreviewSet()->Count(), 1);
  const TLine* line = builder.PreviewSet()->Item(0);
  // The line runs from the low of the earlier pivot on bar 1 to the high of the one on bar 4.
  EXPECT_EQ(line->Point1().Date, box->Chart()->Bar(1).Date);
  EXPECT_EQ(line->Point1().Price, box->Chart()->Bar(1).Low);
  EXPECT_EQ(line->Point2().Price, box->Chart()->Bar(4).High);
  EXPECT_EQ(line->Color(), clNavy);
  EXPECT_EQ(line->TagName(), TTrend(box->View()).TagName());
  // Without pivots nothing is drawn.
  box->SwingsManager()->ClearPrimary();
  // The first click releases the toggle and the second presses it again, so the preview is rebuilt
  // with the relation on but no pivots to draw from.
  builder.RelationToggle(0)->click();
  builder.RelationToggle(0)->click();
  ASSERT_TRUE(builder.RelationToggle(0)->isChecked());
  EXPECT_EQ(builder.PreviewSet()->Count(), 0);

  // A Time3 projection drawn by its tool, answered No, then Yes.
  int started = 0;
  // Replaces the start of the drawing tool, so the test learns which kind was asked for without
  // any mouse work.
  builder.startTool = [&started](int kind) { started = kind; };
  builder.ToolButton(1)->click();
  EXPECT_EQ(started, skCT3);
  EXPECT_EQ(box->State().MouseMode(), 2);
  auto drawn = std::make_unique<TLineSet>(box->View());
  // The set takes ownership on the next line, so a plain pointer is kept to name the drawing.
  // After the No below it must not be used again.
  TLineSet* d = drawn.get();
  builder.CustomSet()->Add(std::move(drawn));
  answers = {mrNo};
  builder.AskAddToReport(1, 4, skCT3, d, 9);
  EXPECT_EQ(builder.CustomSet()->Count(), 0);
  EXPECT_TRUE(window->Report().CustomTimeRows().empty());
  EXPECT_FALSE(builder.ToolButton(1)->isChecked());
  builder.CustomSet()->Add(std::make_unique<TLineSet>(box->View()));
  answers = {mrYes};
  // Yes leaves the drawing in the custom set and adds one row with its bars and set kind to the
  // report.
  builder.AskAddToReport(4, 9, skCT2, dynamic_cast<TLineSet*>(builder.CustomSet()->Item(0)), 9);
  EXPECT_EQ(builder.CustomSet()->Count(), 1);
  ASSERT_EQ(window->Report().CustomTimeRows().size(), 1u);
  EXPECT_EQ(window->Report().CustomTimeRows()[0].barA, 4);
  EXPECT_EQ(window->Report().CustomTimeRows()[0].setKind, skCT2);

  // Cancel keeps the rows; Clear drops them.
  builder.Cancel();
  EXPECT_EQ(window->Report().CustomTimeRows().size(), 1u);
  // It is showing the builder again that empties the rows in this test; Cancel alone left the row
  // in place.
  builder.show();
  EXPECT_TRUE(window->Report().CustomTimeRows().empty());
}

TEST_F(TRunReportTest, BuilderOnAWeeklyChartHasNoCalendarDayCounts)
{
  Open('W');
  window = std::make_unique<TfrmRunReport>(&host);
  TfrmCTPbuild builder(&host, window.get());
  window->SetReportType(2);
  window->show();
  builder.show();
  for (int n = 1; n <= 7; ++n)
    EXPECT_FALSE(builder.CdToggle(n)->isEnabled()) << n;
  EXPECT_FALSE(builder.ToolButton(2)->isEnabled());
  EXPECT_TRUE(builder.ToolButton(3)->isEnabled());
  builder.Done();
  // Switch 7 belongs to the five without a toggle, so it stays on even where the calendar day
  // toggles are disabled.
  EXPECT_TRUE(window->Report().calendarDaySwitches[7]);
}

TEST_F(TRunReportTest, ShippedSetsAreValidAndGroupsReachThemWithoutCase)
{
  for (int kind = 0; kind < skKindCount; ++kind) {
    // The shipped tables must pass the check for invalid cells; row and col receive the place of
    // the first bad one for the failure text.
    const TSetTable t = ShippedSetTable(kind);
    int row = 0, col = 0;
    EXPECT_FALSE(FindInvalidSetCell(kind, t, row, col)) << kind << " " << row << "," << col;
    EXPECT_EQ(int(t[0].size()), SetKindInfo(kind).columns) << kind;
  }
  // Skips the three fixed columns, so the names of the weight columns are left.
  EXPECT_EQ(ShippedSetTable(skBLR)[0].mid(3), (QStringList{"BLR", "BL54", "BL32"}));
  // Row 0 is the header, so row 3 is the third ratio and column 3 its first weight.
  EXPECT_EQ(ShippedSetTable(skTCR)[3][3], "2");  // 0.618 weighs 2
  EXPECT_EQ(ShippedSetTable(skTCR)[1][3], "1");
  ASSERT_TRUE(WriteShippedSets());
  EXPECT_TRUE(QFileInfo::exists(GetSetsDir() + "End Of Wave C.cd"));

  window->SetReportType(0);
  window->show();
  window->GroupList()->setCurrentIndex(0);
  // Setting the index in code does not emit activated, which Qt keeps for a choice made by the
  // user, so the test emits it.
  emit window->GroupList()->activated(0);  // "Default"
  EXPECT_EQ(ReadLastSetFile(skTCR), GetSetsDir() + "default.tcr");
  EXPECT_EQ(window->SetList(skTCR)->currentText(), "default.tcr");
  window->GroupList()->setCurrentIndex(3);
  emit window->GroupList()->activated(3);
  EXPECT_EQ(ReadLastSetFile(skTD), GetSetsDir() + "End Of Wave 3.td");
  window->Pages()->setCurrentIndex(1);
  EXPECT_TRUE(window->OutputsShown()) << boxes.join("|").toStdString();
  window->Pages()->setCurrentIndex(0);
  window->hide();

  // "Use Qv default sets" for the blitz kinds.
  window->SetReportType(1);
  window->show();
  // Records the default set for the kinds the current type enables and leaves the others as they
  // were.
  window->DefaultSetsButton()->click();
  EXPECT_EQ(ReadLastSetFile(skBLR), GetSetsDir() + "default.blr");
  EXPECT_EQ(ReadLastSetFile(skTCR), GetSetsDir() + "End Of Wave 3.tcr");  // not enabled: kept
}

TEST_F(TRunReportTest, ReportsMenuItemRecordsItsTypeAndOpensTheManager)
{
  SetLastReportType(0);
  int shownType = -1;
  // The dialog runs its own event loop, so the timer must be set beforehand. It fires inside that
  // loop, notes the type and rejects the dialog; without this the call below would not return.
  QTimer::singleShot(0, [&shownType] {
    if (auto* m = qobject_cast<TfrmReportManager*>(QApplication::activeModalWidget())) {
      shownType = m->ReportType();
      m->reject();
    }
  });
  TfrmReportManager manager(&host, window.get(), 0);
  RunReportsMenuItem(2, manager);
  // Stays -1 if no manager dialog was on screen when the timer fired.
  EXPECT_EQ(shownType, 2);
  EXPECT_EQ(ReadLastReportType(), 2);
}

TEST_F(TRunReportTest, CaptionClicksSortTheirColumnsOnly)
{
  ShowTable();
  TQvGrid* hits = window->HitGrid();
  ASSERT_GT(hits->rowCount(), 3);
  auto column = [hits](int c) {
    QStringList out;
    for (int r = 0; r < hits->rowCount(); ++r)
      out << hits->Cell(r, c);
    return out;
  };
  window->HitCaptionClicked(1);
  const QStringList scores = column(1);
  // Compared as numbers, because as text "10" would sort before "9".
  for (int r = 1; r < scores.size(); ++r)
    EXPECT_LE(scores[r - 1].toInt(), scores[r].toInt());
  window->HitCaptionClicked(4);
  const QStringList from = column(4);
  // Parsed to dates for the same reason: as text "10/1/2024" would come before "9/1/2024".
  for (int r = 1; r < from.size(); ++r)
    EXPECT_LE(QDate::fromString(from[r - 1], "M/d/yyyy"), QDate::fromString(from[r], "M/d/yyyy")) << r;
  window->HitCaptionClicked(8);  // not sortable: the order stays
  EXPECT_EQ(column(4), from);
  window->HitCaptionClicked(0);
  // The first column brings back the order in which the report holds its hits.
  EXPECT_EQ(column(0).first(), window->Report().Hits().front().cells[hcTargetDate]);

  window->HistogramCaptionClicked(2);
  TQvGrid* bins = window->HistogramGrid();
  for (int r = 1; r < bins->rowCount(); ++r)
    EXPECT_LE(bins->Cell(r - 1, 2).toInt(), bins->Cell(r, 2).toInt());
  window->HistogramCaptionClicked(1);
  EXPECT_EQ(bins->Cell(0, 1), window->Histogram().Bins().front().text);
}

TEST_F(TRunReportTest, ADrawnTime2ProjectionRunsInACustomReport)
{
  TfrmCTPbuild builder(&host, window.get());
  window->SetReportType(2);
  window->show();
  builder.show();
  // The Time2 tool hands over its drawing from bar 11 to bar 16; No frees it.
  answers = {mrNo};
  // The call names no builder, just the view, the line, its bars and its kind, so the open builder
  // has to pick it up and ask the question.
  HandToCustomTimeReport(box->View(), std::make_unique<TLine>(box->View()), 11, 16, skCT2, 16);
  EXPECT_EQ(builder.CustomSet()->Count(), 0);
  EXPECT_TRUE(window->Report().CustomTimeRows().empty());
  answers = {mrYes};
  HandToCustomTimeReport(box->View(), std::make_unique<TLine>(box->View()), 11, 16, skCT2, 16);
  EXPECT_EQ(builder.CustomSet()->Count(), 1);
  ASSERT_EQ(window->Report().CustomTimeRows().size(), 1u);

  // With no relation or count toggled, the hits come from the drawn projection.
  builder.Done();
  ASSERT_FALSE(window->Report().Hits().empty()) << boxes.join("|").toStdString();
  // One projection was handed in, so all hits must start from the same first date. A different
  // date would mean that another source had slipped into the run.
  for (const TTimeHit& h : window->Report().Hits())
    EXPECT_EQ(h.cells[hcFirstDate], window->Report().Hits().front().cells[hcFirstDate]);
  EXPECT_FALSE(window->Histogram().Empty());
}

namespace {

// A left click on the caption strip's roll-up button.
void ClickRollButton(TQvRollBar* bar)
{
  // A real click sent through the strip's mouse handling, in contrast to the tests that call
  // ToggleRollUp directly.
  QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->RollUpRect().center());
  QApplication::processEvents();
}

}  // namespace

TEST_F(TRunReportTest, RollingDownAfterAFailedRerunKeepsTheOutputsHidden)
{
  ShowTable();
  ASSERT_TRUE(window->OutputsShown());
  ClickRollButton(window->RollBar());
  ASSERT_TRUE(window->RollBar()->IsRolledUp());
  // The sets go missing and the marker moves: the re-run finds nothing.
  for (int kind : {skTCR, skTD, skCD})
    WriteLastSetFile(kind, GetSetsDir() + "gone.x");
  // The run fails while the window is rolled up and its buttons are hidden anyway. Rolling down
  // must go by the state of the report now, not by what was visible before.
  box->Marker()->MoveTo(&box->Chart()->Bar(16));
  ASSERT_TRUE(window->Histogram().Empty());
  ClickRollButton(window->RollBar());
  ASSERT_FALSE(window->RollBar()->IsRolledUp());
  EXPECT_FALSE(window->Pages()->isHidden());
  EXPECT_TRUE(window->CloseButton()->isVisible());
  for (int i = 0; i < 4; ++i)
    EXPECT_FALSE(window->OutputButton(i)->isVisible()) << i;

  // Rolled up over a good run, the buttons come back with the window.
  WriteTestSet(skTCR, {"0.382", "0.5", "0.618", "1", "1.618", "2", "2.618"}, 2);
  // Writing the sets again also records them as the last ones, which undoes the "gone.x" entries.
  WriteTestSet(skTD, {"3", "5", "8", "13", "21"}, 1);
  WriteTestSet(skCD, {"3", "5", "8", "13", "21"}, 1);
  window->Pages()->setCurrentIndex(0);
  window->Pages()->setCurrentIndex(1);
  ASSERT_TRUE(window->OutputsShown());
  ClickRollButton(window->RollBar());
  EXPECT_FALSE(window->OutputButton(2)->isVisible());
  ClickRollButton(window->RollBar());
  for (int i = 0; i < 4; ++i)
    EXPECT_TRUE(window->OutputButton(i)->isVisible()) << i;
}

TEST_F(TRunReportTest, AHistogramWithoutScoresIsNotSaved)
{
  ShowTable();
  window->Threshold()->setValue(999);
  window->ThresholdOk()->click();
  // A threshold no bin reaches is not a failed run: the table stays on screen and the histogram is
  // just empty.
  ASSERT_TRUE(window->OutputsShown());
  ASSERT_TRUE(window->Histogram().Bins().empty());
  EXPECT_FALSE(window->Unsaved()) << "nothing to save";
  names = {"Empty"};
  boxes.clear();
  window->OutputButton(2)->click();
  EXPECT_EQ(boxes, QStringList{"The histogram has no scores to save."});
  // The queued name is still there, so the window refused before asking for one.
  EXPECT_EQ(names, QStringList{"Empty"}) << "no name is asked";
  EXPECT_TRUE(ChartHistogramNames(chartNo, 0).isEmpty());
  boxes.clear();
  window->close();
  EXPECT_FALSE(window->isVisible());
  EXPECT_TRUE(boxes.isEmpty()) << boxes.join("|").toStdString();
}

// The name dialog asks before replacing a name in another case; Yes leaves one histogram.
TEST_F(TRunReportTest, SavingUnderANameInAnotherCaseReplacesIt)
{
  window = std::make_unique<TfrmRunReport>(&host);  // with its own name dialog
  ShowTable();
  ASSERT_TRUE(window->OutputsShown());
  auto saveAs = [this](const QString& name) {
    // Set before the click, because the click does not return while the name dialog is open. The
    // name is captured by value for the later call.
    QTimer::singleShot(0, [name] {
      if (auto* dialog = qobject_cast<TfrmNewName*>(QApplication::activeModalWidget())) {
        dialog->NameEdit()->setText(name);
        dialog->accept();
      }
    });
    window->OutputButton(2)->click();
  };
  saveAs("Wave five");
  const int32_t first = FindChartHistogram("Wave five", chartNo, 0);
  ASSERT_GT(first, 0);
  // Answers the question whether to replace the histogram, which comes up as the dialog is
  // accepted.
  answers = {mrYes};
  boxes.clear();
  saveAs("WAVE FIVE");
  ASSERT_EQ(boxes.size(), 1);
  EXPECT_TRUE(boxes[0].startsWith("A Histogram with the name \"WAVE FIVE\" already exists.")) << boxes[0].toStdString();
  EXPECT_EQ(ChartHistogramNames(chartNo, 0), QStringList{"WAVE FIVE"});
  // The scores under the old number are gone, so replacing leaves nothing behind. The next line
  // finds the new histogram by a third spelling.
  EXPECT_TRUE(ReadHistogramScores(first).empty());
  EXPECT_EQ(ReadHistogramScores(FindChartHistogram("wave five", chartNo, 0)).size(), window->Histogram().Bins().size());
}

// "Print a long table" prints every row of the table without its hidden
// target-bar column, in the order the table shows.
TEST_F(TRunReportTest, LongTableLeavesOutTheHiddenColumn)
{
  ShowTable();
  ASSERT_GT(window->HitGrid()->rowCount(), 1);
  ASSERT_TRUE(window->HitGrid()->isColumnHidden(hcTargetBar));
  // Takes the place of the printer and keeps the texts drawn on it, which can be compared
  // directly, unlike the contents of a PDF.
  TPrintRecorder printed(root.FilePath("unused.pdf"));
  TfrmRunReport::SetPrintDeviceHook([&printed](QWidget*) -> QPagedPaintDevice* { return &printed; });
  window->OutputButton(0)->click();
  TfrmRunReport::SetPrintDeviceHook({});
  QStringList want{"Vantic time projection"};
  for (const QStringList& row : window->HitGrid()->Rows(true))
    for (int c = 0; c < hcTargetBar; ++c)
      if (!row[c].isEmpty())
        want << row[c];
  EXPECT_EQ(printed.texts, want);
}

// A pane indicator's dialog that replaces the report's histogram takes the
// pane from the report; cancelled, the report keeps it.
TEST_F(TRunReportTest, IndicatorDialogOverTheHistogramPaneReleasesIt)
{
  QWidget chartWindow;
  auto* tabs = new QTabBar(&chartWindow);
  TTimeStudyManager manager(&chartWindow, new QMenu(&chartWindow), tabs, box.get(), 3);
  manager.BuildPaneMenu();
  RegisterTimeWindowIndicatorDialogs();
  // Logs like the recorder but returns a real pane made by the manager, as the test needs an
  // indicator to replace what that pane shows.
  struct TPaneHost : TRecordingHost {
    TTimeStudyManager* manager = nullptr;
    QObject* ShowReportHistogram(int timeWindow, const std::vector<THistogramBin>& bins, int32_t number,
                                 const QString& title) override
    {
      TRecordingHost::ShowReportHistogram(timeWindow, bins, number, title);
      // An empty grid is enough, because the pane gets its histogram by number.
      QStandardItemModel grid;
      return manager->ShowReportHistogram(0, grid, number, 0) ? manager->Pane(manager->PaneCount() - 1)
                                                               : nullptr;
    }
  } paneHost;
  paneHost.box = box.get();
  paneHost.manager = &manager;
  window = std::make_unique<TfrmRunReport>(&paneHost);
  window->askName = [](const QStringList&) { return QStringLiteral("Below"); };
  ShowTable();
  window->OutputButton(3)->click();  // show below the chart
  ASSERT_EQ(manager.PaneCount(), 1);
  TQvTimeStudyBox* pane = manager.Pane(0);
  ASSERT_EQ(window->HistogramPane(), pane);
  QAction* adx = nullptr;
  for (QAction* a : manager.IndicatorActions())
    if (a->data().toString() == "adx")
      adx = a;
  ASSERT_NE(adx, nullptr);

  // Cancel comes first, since it needs the report to hold the pane and OK takes it away for good.
  for (const bool ok : {false, true}) {
    bool seen = false;
    // Looks for the dialog every 10 ms, up to 51 times, and then presses the chosen button. The
    // polling runs inside the dialog's own event loop, so it must be started before the action is
    // triggered.
    std::function<void(int)> drive = [&](int tries) {
      QTimer::singleShot(10, [&, tries] {
        auto* form = qobject_cast<TTimeWindowIndicatorBaseForm*>(QApplication::activeModalWidget());
        if (!form || !form->isVisible()) {
          if (tries > 0)
            drive(tries - 1);
          return;
        }
        seen = true;
        (ok ? form->OkButton() : form->CancelButton())->click();
      });
    };
    drive(50);
    // Tells the manager which pane the menu action is meant for, so it has to come before the
    // trigger.
    manager.PreparePaneMenu(pane);
    adx->trigger();
    ASSERT_TRUE(seen);
    // The indicator goes into the same pane; none is added or removed in either case.
    ASSERT_EQ(manager.PaneCount(), 1);
    if (ok) {
      EXPECT_EQ(window->HistogramPane(), nullptr);
      EXPECT_EQ(pane->Analysis()->ElementName(), "adx");
    } else {
      EXPECT_EQ(window->HistogramPane(), pane);
      EXPECT_NE(dynamic_cast<THistogramAnalysis*>(pane->Analysis()), nullptr);
    }
  }
  // The window points to the local host, which ends with this test, while the window is a fixture
  // member that would last until TearDown.
  window.reset();
}
