// The chart window's pop-up menus as the mouse opens them: the chart
// surface's menu and the crosshair's menu, at a point of the chart box.

#include "window/chartchildwindow.h"

#include <QMenu>

#include "chart/box/chartbox.h"

void TChartChildWindow::ShowChartPopup(QPoint at)
{
  if (!popupAttached_)
    return;
  PrepareChartMenu();
  chartMenu_->popup(chartBox_->mapToGlobal(at));
}

void TChartChildWindow::ShowCrosshairMenu(QPoint at)
{
  // The alerts it makes need the alert list: until then its items are off.
  auto* menu = new QMenu(this);
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->setObjectName(QStringLiteral("CrossHairPopupMenu"));
  menu->addAction(QStringLiteral("Make Price Alert"))->setEnabled(false);
  menu->addAction(QStringLiteral("Make Time Alert"))->setEnabled(false);
  menu->addAction(QStringLiteral("Cancel"));
  menu->popup(chartBox_->mapToGlobal(at));
}
