/*
 * Finds the work area belonging to a window and moves the window to its corner; without an area
 * the window stays put.
 */
#include "core/widgets/workarea.h"

#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>

namespace {

const QMainWindow* MainWindowOf(const QWidget* window)
{
  // An enclosing main window wins over a merely visible one; the window itself never counts.
  for (const QWidget* w = window; w; w = w->parentWidget())
    if (const auto* main = qobject_cast<const QMainWindow*>(w); main && main != window)
      return main;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* main = qobject_cast<QMainWindow*>(w); main && main != window && main->isVisible())
      return main;
  return nullptr;
}

}  // namespace

QRect MainWorkArea(const QWidget* window)
{
  const QMainWindow* main = MainWindowOf(window);
  if (!main)
    return QRect();
  // An MDI area at any depth is preferred to the central widget.
  const QWidget* area = main->findChild<QMdiArea*>();
  if (!area)
    area = main->centralWidget();
  if (!area)
    return QRect();
  return QRect(area->mapToGlobal(QPoint(0, 0)), area->size());
}

void PlaceAtWorkAreaOrigin(QWidget* window)
{
  const QRect area = MainWorkArea(window);
  if (window && !area.isEmpty())
    window->move(area.topLeft());
}

// Only the top-left corner counts; the window may still reach past the other edges.
void KeepInWorkArea(QWidget* window)
{
  const QRect area = MainWorkArea(window);
  if (window && !area.isEmpty() && !area.contains(window->frameGeometry().topLeft()))
    window->move(area.topLeft());
}
