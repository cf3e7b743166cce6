/*
 * Fills the Statistics menu with two modal reports. Each click asks for the active chart box anew,
 * so the menu can be built before a chart is open.
 */
#include "shell/main/statisticslink.h"

#include <QMenu>

#include "chart/box/chartbox.h"
#include "shell/main/commandstates.h"
#include "shell/main/mainform.h"
#include "timing/stats/anndatesform.h"
#include "timing/stats/swingtableform.h"
#include "timing/swings/swingsmanager.h"

void BuildStatisticsMenu(QMenu* menu, TTessalineMainForm& main)
{
  main.Command(cmd::StatisticsMenu)->setMenu(menu);
  QAction* ann = main.Command(cmd::Anniversary);
  QAction* table = main.Command(cmd::SwingTable);
  ann->setText(cmd::Anniversary);
  table->setText(cmd::SwingTable);
  menu->addAction(ann);
  menu->addAction(table);
  QObject::connect(ann, &QAction::triggered, &main, [&main] {
    TQvChartBox* box = main.ActiveChartBox();
    // Without a box or its chart the click does nothing, as the form needs both.
    if (!box || !box->Chart())
      return;
    TfrmAnnDates form(box->SwingsManager(), box->Chart(), &main);
    form.exec();
  });
  QObject::connect(table, &QAction::triggered, &main, [&main] {
    TQvChartBox* box = main.ActiveChartBox();
    if (!box || !box->Chart())
      return;
    TfrmSwingTable form(box->SwingsManager(), box->Chart(), &main);
    form.exec();
  });
  // Refreshes the command states each time the menu opens, just before it is shown.
  QObject::connect(menu, &QMenu::aboutToShow, &main, [&main] { main.UpdateCommandStates(); });
}
