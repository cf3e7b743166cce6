/*
 * Lists the tool windows by class name and caption, each with a function that returns the window
 * itself. The functions share one signature, so a caller can walk the table without knowing
 * whether a window comes from the main window, the report host or a class's own instance.
 * TStartupToolWindow is a plain captioned window that hides when closed.
 */
#include "shell/main/toolwindows.h"

#include <QCloseEvent>
#include <QLabel>
#include <QVBoxLayout>

#include "drawing/dialogs/fibpricecommands.h"
#include "drawing/dialogs/fibpriceform.h"
#include "drawing/tools/text/textpalettes.h"
#include "shell/main/datetoolslink.h"
#include "shell/main/mainform.h"
#include "shell/main/reportslink.h"
#include "timing/dialogs/swingupdateform.h"
#include "timing/reports/ctpbuildform.h"
#include "timing/reports/reportmanagerform.h"
#include "timing/reports/runreportform.h"
#include "timing/zones/timebands.h"

namespace {

QWidget* SwingUpdate(TTessalineMainForm&) { return TfrmSwingUpdate::Instance(); }

// The palette asks for the active box through the callback, which holds the main window by
// reference; the window must therefore outlive any use of it.
QWidget* FibPrice(TTessalineMainForm& main)
{
  return FibPricePalette(&main, [&main] { return main.ActiveChartBox(); });
}

QWidget* PivotLabels(TTessalineMainForm& main) { return main.PivotLabelsPalette(); }
QWidget* AddText(TTessalineMainForm& main) { return main.AddTextPalette(); }
QWidget* ReportManager(TTessalineMainForm& main) { return main.ReportHost()->Manager(); }
QWidget* RunReport(TTessalineMainForm& main) { return main.ReportHost()->ReportWindow(); }
QWidget* CtpBuild(TTessalineMainForm& main) { return main.ReportHost()->Builder(); }
QWidget* TimeBands(TTessalineMainForm&) { return TTradeBnd::Instance(); }

}  // namespace

// The entries store functions, so building the table creates no window; that is left to the call
// of an entry's function.
const std::vector<TToolWindowEntry>& StartupToolWindows()
{
  static const std::vector<TToolWindowEntry> list = {
      {"TfrmSwingUpdate", "Swing File Update Parameters:", SwingUpdate},
      {"TfrmFibPrice", "Fib Price", FibPrice},
      {"TfrmPivotLabels", "Pivot Labels", PivotLabels},
      {"TfrmReportManager", "Report  Manager", ReportManager},
      {"TfrmRunReport", "Time Projection Report", RunReport},
      {"TfrmCTPbuild", "Custom Time Projection Builder", CtpBuild},
      {"TCompareTwoSwingsForm", "Compare Two Swings", CompareTwoSwingsWindow},
      {"TTimeBetweenDatesForm", "Time Between Dates", TimeBetweenDatesWindow},
      {"TfrmFuturePastDates", "Future and Past Dates", FuturePastDatesWindow},
      {"TCalendarForm", "Calendar", CalendarWindow},
      {"TfrmAddText", "Add Text", AddText},
      {"TTradeBnd", "Time Bands", TimeBands},
  };
  return list;
}

// Covers the instances held by their own classes and the date tool windows. Those obtained through
// the main window or its report host are not freed here.
void FreeStartupToolWindowInstances()
{
  TfrmSwingUpdate::FreeInstance();
  TTradeBnd::FreeInstance();
  FreeDateToolWindows();
}

// Starts hidden, and the owner deletes it as its Qt parent. The class name doubles as the object
// name for lookups.
TStartupToolWindow::TStartupToolWindow(const QString& className, const QString& caption, QWidget* owner)
    : QWidget(owner, Qt::Tool), className_(className)
{
  setObjectName(className);
  setWindowTitle(caption);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(caption, this));
  resize(260, 120);
  hide();
}

// Ignoring the event keeps the object alive for the next show; close() then reports false although
// the window is gone from the screen.
void TStartupToolWindow::closeEvent(QCloseEvent* event)
{
  hide();
  event->ignore();
}
