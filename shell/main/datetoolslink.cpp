/*
 * Connects the date tools to the main window and puts them on its menu. Choosing one of the three
 * chart tools fetches its form, which first installs the host callbacks through Bind, and then
 * ShowTool replaces the tool in use. The host is set on TDateToolForm as a whole, so it is shared
 * and the latest Bind wins. The calendar needs no host and opens beside the other tools.
 */
#include "shell/main/datetoolslink.h"

#include <QAction>
#include <QMenu>
#include <QPointer>

#include "shell/main/commandstates.h"
#include "shell/main/mainform.h"
#include "timing/dialogs/calendarform.h"
#include "timing/dialogs/datetools.h"
#include "window/chartchildwindow.h"

namespace {

void Bind(TTessalineMainForm& main)
{
  // The callbacks may outlive the main window; the QPointer then turns null and they do nothing.
  QPointer<TTessalineMainForm> m(&main);
  TDateToolHost host;
  host.ActiveBox = [m]() -> TQvChartBox* { return m ? m->ActiveChartBox() : nullptr; };
  host.BeginToolWindow = [m] {
    if (!m)
      return;
    // Fetched before BeginToolWindow and enabled after it, so this chart ends enabled whatever
    // that call does to the windows.
    TChartChildWindow* chart = m->ActiveChartWindow();
    m->BeginToolWindow();
    if (chart)
      chart->setEnabled(true);  // the tool measures on this chart
  };
  host.EndToolWindow = [m] {
    if (m)
      m->EndToolWindow();
  };
  TDateToolForm::SetHost(std::move(host));
}

void ShowTool(TTessalineMainForm& main, QWidget* w)
{
  // A tool already open is only brought forward, so its work is not cancelled.
  if (w->isVisible()) {
    w->raise();
    return;
  }
  // Both calls come before show(), so they act on earlier tools and not on the one being opened.
  main.CancelTool();
  main.HideToolWindows();  // one date tool at a time
  w->show();
  w->raise();
}

}  // namespace

QWidget* CompareTwoSwingsWindow(TTessalineMainForm& main)
{
  Bind(main);
  return TCompareTwoSwingsForm::Instance();
}

QWidget* TimeBetweenDatesWindow(TTessalineMainForm& main)
{
  Bind(main);
  return TTimeBetweenDatesForm::Instance();
}

QWidget* FuturePastDatesWindow(TTessalineMainForm& main)
{
  Bind(main);
  return TfrmFuturePastDates::Instance();
}

QWidget* CalendarWindow(TTessalineMainForm&) { return TCalendarForm::Instance(); }

void AddDateToolCommands(QMenu* tools, TTessalineMainForm& main)
{
  const std::pair<QString, QWidget* (*)(TTessalineMainForm&)> rows[] = {
      {cmd::CompareTwoSwings, CompareTwoSwingsWindow},
      {cmd::TimeBetweenDates, TimeBetweenDatesWindow},
      {cmd::FuturePastDates, FuturePastDatesWindow},
  };
  for (const auto& row : rows) {
    QAction* a = main.Command(row.first);
    tools->addAction(a);
    // Copied out of the row because the lambda outlives the local table. The form is looked up on
    // each trigger, not while the menu is built.
    QWidget* (*window)(TTessalineMainForm&) = row.second;
    QObject::connect(a, &QAction::triggered, &main, [&main, window] { ShowTool(main, window(main)); });
  }
  // ComputeCommandStates has no entry for this item, so it does not depend on a chart there.
  QAction* calendar = tools->addAction(QStringLiteral("Calendar"));
  calendar->setObjectName(QStringLiteral("Calendar"));
  QObject::connect(calendar, &QAction::triggered, &main, [&main] {
    QWidget* w = CalendarWindow(main);
    w->show();
    w->raise();
  });
}

void FreeDateToolWindows()
{
  // The host is emptied first, so forms being freed no longer find callbacks into the main window.
  // A later Bind installs them again.
  TDateToolForm::SetHost({});
  TCompareTwoSwingsForm::FreeInstance();
  TTimeBetweenDatesForm::FreeInstance();
  TfrmFuturePastDates::FreeInstance();
  TCalendarForm::FreeInstance();
}
