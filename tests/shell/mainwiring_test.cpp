// The main window's commands over the palettes and windows made at start-up:
// the text palettes, hot pivots, calendar days, the pane's "Time Reports..."
// and the Reports items' enabling.

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QMenu>
#include <QMdiArea>
#include <QMenuBar>
#include <QPushButton>
#include <QTimer>
#include <QToolBar>
#include <gtest/gtest.h>

#include "chart/box/chartbox.h"
#include "window/panes/panearea.h"
#include "window/panes/timestudymanager.h"
#include "window/chartchildwindow.h"
#include "core/settings/qvinifile.h"
#include "drawing/dialogs/fibpricecommands.h"
#include "drawing/dialogs/fibpriceform.h"
#include "drawing/tools/text/textpalettes.h"
#include "shell/main/qv4program.h"
#include "shell/main/reportslink.h"
#include "tests/shell/shellfixture.h"
#include "timing/reports/reportmanagerform.h"
#include "timing/reports/runreportform.h"

namespace {

// Each test runs against windows freshly made by StartQv4 and owned by the windows member. The
// accessors dereference that pointer without a check, so they may be used only after SetUp has
// succeeded and until TearDown gives the windows away.
class MainWiringTest : public ::testing::Test, public TShellFixture {
protected:
  void SetUp() override
  {
    windows = StartQv4({QStringLiteral("Qv4")});
    // A failed assertion here makes gtest skip the test body, so the tests may rely on W().
    ASSERT_TRUE(windows && windows->Main);
    W().resize(1200, 800);
    W().show();
    Settle();
  }
  void TearDown() override
  {
    // TearDown also runs after a failed SetUp, when there may be nothing to end.
    if (!windows)
      return;
    // Charts a test has changed may still be marked as modified; clearing the flag first means the
    // shutdown finds no unsaved chart.
    for (TChartChildWindow* c : W().ScreenManager()->ChartWindows())
      c->SetModified(false);
    // Ownership goes to EndQv4, so W() must not be used from here on.
    EndQv4(std::move(windows));
    Settle();
  }
  TTessalineMainForm& W() { return *windows->Main; }
  // Looks a start-up window up by its object name. The entries are QPointers, so one whose window
  // has been deleted reads as null and is passed over; the result is null when no name matches,
  // and a qobject_cast by the caller keeps it null.
  QWidget* StartupWindow(const char* className) const
  {
    for (const QPointer<QWidget>& t : windows->Tools)
      if (t && t->objectName() == QLatin1String(className))
        return t;
    return nullptr;
  }
  // Opens a chart and makes it the active one; with swings, ATR swings.
  TQvChartBox* Open(int32_t number, QChar type, bool swings)
  {
    if (!W().ScreenManager()->OpenChartNumber(number, type))
      return nullptr;
    Settle();
    // The box comes from the active window, so the result relies on the new chart having become
    // the active one once events have settled.
    TQvChartBox* box = W().ActiveChartBox();
    if (box && swings) {
      box->UseAtrSwings();
      box->State().ShowSwings();
    }
    // The swings were switched on directly on the box and not through a command, so the enabling
    // is brought up to date by hand.
    W().UpdateCommandStates();
    return box;
  }
  bool Enabled(const QString& name) const { return W_().Command(name)->isEnabled(); }
  bool Checked(const QString& name) const { return W_().Command(name)->isChecked(); }
  // Const access to the main window, needed because Enabled and Checked are const and cannot call
  // W().
  const TTessalineMainForm& W_() const { return *windows->Main; }

  std::unique_ptr<TQv4Windows> windows;
};

TEST_F(MainWiringTest, ButtonsShowTheTextPalettesOfStartUpAsToolWindows)
{
  auto* pivots = qobject_cast<TfrmPivotLabels*>(StartupWindow("TfrmPivotLabels"));
  auto* text = qobject_cast<TfrmAddText*>(StartupWindow("TfrmAddText"));
  ASSERT_NE(pivots, nullptr);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(pivots, W().PivotLabelsPalette()) << "one instance for start-up and the button";
  EXPECT_EQ(text, W().AddTextPalette());
  EXPECT_TRUE(pivots->windowFlags().testFlag(Qt::Tool));
  EXPECT_TRUE(text->windowFlags().testFlag(Qt::Tool));
  EXPECT_FALSE(Enabled(cmd::PivotLabels)) << "no chart";
  EXPECT_TRUE(W().DocLeft()->actions().contains(W().Command(cmd::PivotLabels)));
  EXPECT_TRUE(W().DocLeft()->actions().contains(W().Command(cmd::AddText)));

  ASSERT_NE(Open(daily, QChar('D'), true), nullptr);
  ASSERT_TRUE(Enabled(cmd::PivotLabels));
  W().Command(cmd::PivotLabels)->trigger();
  Settle();
  EXPECT_TRUE(pivots->isVisible());
  // At the origin of the work area, clear of the menus and tool bars.
  const QPoint origin = W().MdiArea()->mapToGlobal(QPoint(0, 0));
  // The Manhattan length adds both offsets, so 8 allows for instance 4 pixels across and 4 down,
  // but not 5 and 4.
  EXPECT_LE((pivots->pos() - origin).manhattanLength(), 8) << pivots->pos().y() << " " << origin.y();
  EXPECT_TRUE(W().ToolWindowOpen());
  EXPECT_FALSE(Enabled(cmd::AddText)) << "the docks wait for the palette";
  EXPECT_FALSE(Enabled(cmd::ReportVtp)) << "no report while a palette holds the chart";

  // Its own Close gives the chart back; the other button then swaps palettes.
  pivots->findChild<QPushButton*>(QStringLiteral("CloseButton"))->click();
  Settle();
  EXPECT_FALSE(pivots->isVisible());
  EXPECT_FALSE(W().ToolWindowOpen());
  EXPECT_TRUE(Enabled(cmd::AddText));
  EXPECT_TRUE(Enabled(cmd::ReportVtp));
  // The first palette is shown directly and the second through ShowTextPalette, so it is the
  // latter that has to hide the one already open.
  pivots->show();
  W().ShowTextPalette(text);
  Settle();
  EXPECT_TRUE(text->isVisible());
  EXPECT_FALSE(pivots->isVisible()) << "a new tool hides the other palette";
  EXPECT_TRUE(W().ToolWindowOpen());
  // Closing the window itself must release the chart just as the Close button of the other palette
  // did.
  text->close();
  Settle();
  EXPECT_FALSE(W().ToolWindowOpen());
}

TEST_F(MainWiringTest, HotPivotsFollowTheChartOnTheButtonAndBothPalettes)
{
  TQvChartBox* box = Open(daily, QChar('D'), true);
  ASSERT_NE(box, nullptr);
  ASSERT_TRUE(box->HasPrimarySwings());
  ASSERT_TRUE(Enabled(cmd::HotPivots));
  TfrmPivotLabels* pivots = W().PivotLabelsPalette();
  // The price palette carries a hot pivots button of its own; with both palettes open, one toggle
  // can be checked in four places: box, command and two buttons.
  TfrmFibPrice* fib = FibPricePalette(&W(), {});
  W().ShowTextPalette(pivots);
  fib->show();
  Settle();
  // The open palette holds the docks; the command still serves the palettes.
  EXPECT_FALSE(Enabled(cmd::HotPivots));

  // Called directly because triggering a disabled QAction does nothing, and the open palette has
  // disabled this one.
  W().ToggleHotPivots();
  EXPECT_TRUE(box->SnapsToPivots());
  EXPECT_TRUE(Checked(cmd::HotPivots));
  EXPECT_TRUE(pivots->HotPivotsButton()->isChecked());
  EXPECT_TRUE(fib->HotPivotsButton()->isChecked());

  // The palette's own button goes through the same command.
  pivots->HotPivotsButton()->click();
  EXPECT_FALSE(box->SnapsToPivots());
  EXPECT_FALSE(Checked(cmd::HotPivots));
  EXPECT_FALSE(pivots->HotPivotsButton()->isChecked());
  EXPECT_FALSE(fib->HotPivotsButton()->isChecked());
}

TEST_F(MainWiringTest, CalendarDaysButtonSwitchesTheDayAxisAndStaysInStep)
{
  // The intraday chart is opened first and kept, so the end of the test has a second window to
  // switch to.
  TQvChartBox* intra = Open(intraday, QChar('I'), false);
  ASSERT_NE(intra, nullptr);
  EXPECT_FALSE(W().Command(cmd::CalendarDays)->isVisible()) << "daily charts only";
  TQvChartBox* box = Open(daily, QChar('D'), false);
  ASSERT_NE(box, nullptr);
  QAction* days = W().Command(cmd::CalendarDays);
  ASSERT_TRUE(days->isVisible() && days->isEnabled());
  ASSERT_FALSE(box->State().CalendarDays());

  days->trigger();
  EXPECT_TRUE(box->State().CalendarDays());
  EXPECT_TRUE(days->isChecked());
  // A checkable action can flip its own check when triggered; only a refresh shows that the state
  // is also read back from the chart.
  W().UpdateCommandStates();
  EXPECT_TRUE(days->isChecked()) << "a refresh of the states keeps the chart's axis";
  days->trigger();
  EXPECT_FALSE(box->State().CalendarDays());
  EXPECT_FALSE(days->isChecked());

  // The report's switch takes the same path.
  W().ReportHost()->SwitchToCalendarDays();
  EXPECT_TRUE(box->State().CalendarDays());
  EXPECT_TRUE(days->isChecked());

  // Going to the intraday window and back shows the daily chart's axis again.
  TChartChildWindow* dailyWindow = W().ActiveChartWindow();
  // Two charts are open, so raising the one that is not the daily window activates the intraday
  // chart. The assertion on the active box confirms it.
  for (TChartChildWindow* c : W().ScreenManager()->ChartWindows())
    if (c != dailyWindow)
      W().ScreenManager()->BringWindowToFront(c);
  Settle();
  ASSERT_EQ(W().ActiveChartBox(), intra);
  // The intraday box was never switched to calendar days, so the shared button has to drop its
  // check although the daily chart keeps its own setting.
  EXPECT_FALSE(days->isChecked());
  W().ScreenManager()->BringWindowToFront(dailyWindow);
  Settle();
  ASSERT_EQ(W().ActiveChartBox(), box);
  EXPECT_TRUE(days->isChecked());
}

TEST_F(MainWiringTest, PaneTimeReportsOpensTheManagerForThatPane)
{
  ASSERT_NE(Open(daily, QChar('D'), true), nullptr);
  TChartChildWindow* window = W().ActiveChartWindow();
  auto* area = dynamic_cast<TTimeStudyPaneArea*>(window->PaneArea());
  ASSERT_NE(area, nullptr);
  TTimeStudyManager& panes = area->Manager();
  // Two calls with the same argument give two separate panes, as the count below confirms; the
  // second has index 1.
  panes.TimeStudyBox(0);
  panes.TimeStudyBox(0);
  ASSERT_EQ(panes.PaneCount(), 2);
  // Triggering the item passes no pane along, so the menu has to be prepared for the wanted pane
  // first.
  panes.PreparePaneMenu(panes.Pane(1));
  QAction* item = nullptr;
  for (QAction* a : window->findChildren<QAction*>())
    if (a->text() == QLatin1String("Time Reports..."))
      item = a;
  ASSERT_NE(item, nullptr);

  TfrmReportManager* shown = nullptr;
  int timeWindow = -1;
  // The manager opens modally, so trigger() below does not return until it is closed. The timer
  // must therefore be queued beforehand: it fires inside the dialog's event loop, notes what is
  // shown and rejects it. Capturing locals by reference works because this function is still
  // waiting in trigger() at that point.
  QTimer::singleShot(0, [&] {
    shown = qobject_cast<TfrmReportManager*>(QApplication::activeModalWidget());
    if (shown) {
      timeWindow = shown->TimeWindow();
      shown->reject();
    }
  });
  item->trigger();
  // Comparing the pointers proves that the existing manager was reused and no second one was made.
  EXPECT_EQ(shown, StartupWindow("TfrmReportManager")) << "the manager of start-up";
  // Pane index 1 is reported as time window 2.
  EXPECT_EQ(timeWindow, 2);
}

TEST_F(MainWiringTest, ReportsItemsNeedPrimarySwingsAndNoOpenPalette)
{
  QMenu* reports = nullptr;
  for (QAction* top : W().menuBar()->actions())
    if (top->text() == QLatin1String("&Reports"))
      reports = top->menu();
  ASSERT_NE(reports, nullptr);
  for (const QString& name : ReportCommands())
    EXPECT_TRUE(reports->actions().contains(W().Command(name))) << name.toStdString();

  // True only if every report command is in the expected state. allEnabled(false) is thus not the
  // opposite of allEnabled(true): with one item enabled and the others disabled, both return
  // false.
  auto allEnabled = [this](bool expected) {
    for (const QString& name : ReportCommands())
      if (Enabled(name) != expected)
        return false;
    return true;
  };
  EXPECT_TRUE(allEnabled(false)) << "no chart";
  TQvChartBox* box = Open(daily, QChar('D'), false);
  ASSERT_NE(box, nullptr);
  box->UseManualSwings();  // none drawn yet
  W().UpdateCommandStates();
  ASSERT_FALSE(box->HasPrimarySwings());
  EXPECT_TRUE(allEnabled(false)) << "no primary swings";
  // Unlike Open, this does not call ShowSwings: having the ATR swings is enough for the reports,
  // shown or not.
  box->UseAtrSwings();
  W().UpdateCommandStates();
  EXPECT_TRUE(allEnabled(true));

  // The report window is a tool window too: a second report waits for it.
  QWidget* report = W().ReportHost()->ReportWindow();
  report->show();
  Settle();
  EXPECT_TRUE(allEnabled(false));
  const QRect area(W().MdiArea()->mapToGlobal(QPoint(0, 0)), W().MdiArea()->size());
  // Only the top left corner has to lie inside; the window may reach beyond the work area.
  EXPECT_TRUE(area.contains(report->frameGeometry().topLeft())) << "in the work area";
  report->close();
  Settle();
  EXPECT_TRUE(allEnabled(true));

  int opened = -1;
  // Queued before the trigger, since the modal manager blocks until this callback rejects it. If
  // no manager appears, opened stays -1 and the check fails.
  QTimer::singleShot(0, [&opened] {
    if (auto* m = qobject_cast<TfrmReportManager*>(QApplication::activeModalWidget())) {
      opened = m->ReportType();
      m->reject();
    }
  });
  W().Command(cmd::ReportCtp)->trigger();
  EXPECT_EQ(opened, 2);
}

TEST_F(MainWiringTest, RefreshesKeepTheChecksThatFollowTheChartAndTheWorkspace)
{
  TQvChartBox* box = Open(intraday, QChar('I'), false);
  ASSERT_NE(box, nullptr);
  // A workspace saved with both level buttons down.
  root.WriteFile("Groups/Levels/placeholder", "");
  const QString ws = root.FilePath("Groups/Levels/Levels.qvw");
  ASSERT_TRUE(W().ScreenManager()->WriteWorkspaceFile(ws));
  QFile file(ws);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  QByteArray text = file.readAll();
  file.close();
  // replace() silently does nothing when its text is absent, so both zeros must be there for the
  // edit below to mean anything.
  ASSERT_TRUE(text.contains("pdl=\"0\"") && text.contains("dpl=\"0\""));
  text.replace("pdl=\"0\"", "pdl=\"1\"").replace("dpl=\"0\"", "dpl=\"1\"");
  root.WriteFile("Groups/Levels/Levels.qvw", text);
  // The edited file must not compete with unsaved changes, so the chart is marked as unmodified
  // before the workspace closes.
  W().ActiveChartWindow()->SetModified(false);
  ASSERT_TRUE(W().ScreenManager()->CloseWorkspace());
  Settle();
  ASSERT_TRUE(W().ScreenManager()->OpenWorkspaceFile(ws, true));
  Settle();
  // The earlier box went with the closed workspace, so the pointer has to be fetched again.
  box = W().ActiveChartBox();
  ASSERT_NE(box, nullptr);
  W().UpdateCommandStates();
  EXPECT_TRUE(Checked(cmd::PDL));
  EXPECT_TRUE(Checked(cmd::DPL));
  // Writing again after the refresh shows that the refresh did not put the two values back to 0.
  ASSERT_TRUE(W().ScreenManager()->WriteWorkspaceFile(ws));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  text = file.readAll();
  file.close();
  EXPECT_TRUE(text.contains("pdl=\"1\"") && text.contains("dpl=\"1\"")) << text.toStdString();

  // The log-scale button shows the chart's scale through a refresh.
  W().Command(cmd::LogScale)->trigger();
  ASSERT_TRUE(box->LogScale());
  W().UpdateCommandStates();
  EXPECT_TRUE(Checked(cmd::LogScale));
  // The scale is changed behind the command's back, so the check can only go out through the
  // refresh that follows.
  box->SetLogScale(false);
  W().UpdateCommandStates();
  EXPECT_FALSE(Checked(cmd::LogScale));

  // Snap shows the stored option and its click stores the new one.
  ASSERT_TRUE(QvGlobals.UseSnap);
  W().UpdateCommandStates();
  EXPECT_TRUE(Checked(cmd::SnapToBar));
  W().Command(cmd::SnapToBar)->trigger();
  W().UpdateCommandStates();
  EXPECT_FALSE(Checked(cmd::SnapToBar));
  EXPECT_FALSE(QvGlobals.UseSnap);
  // The default passed is true, so a false result can only come from the stored setting.
  EXPECT_FALSE(ReadGlobalBool(QStringLiteral("options"), QStringLiteral("UseSnap"), true));
  // The globals outlive this test's windows, so the option is put back for the tests that run
  // later in the same process.
  QvGlobals.UseSnap = true;
}

}  // namespace
