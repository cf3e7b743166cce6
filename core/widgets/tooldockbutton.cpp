/*
 * Keeps the right mouse button away from QToolButton: its press only emits a signal, and its
 * press, release and context menu event are accepted here, so they do not travel on to the parent.
 */
#include "core/widgets/tooldockbutton.h"

#include <QContextMenuEvent>
#include <QMouseEvent>

TToolDockButton::TToolDockButton(QWidget* parent) : QToolButton(parent)
{
  setAutoRaise(true);
}

void TToolDockButton::mousePressEvent(QMouseEvent* event)
{
  if (event->button() == Qt::RightButton) {
    event->accept();
    emit RightPressed();
    return;
  }
  QToolButton::mousePressEvent(event);
}

void TToolDockButton::mouseReleaseEvent(QMouseEvent* event)
{
  if (event->button() == Qt::RightButton) {
    event->accept();
    return;
  }
  QToolButton::mouseReleaseEvent(event);
}

void TToolDockButton::contextMenuEvent(QContextMenuEvent* event)
{
  event->accept();  // the tool bar's own menu stays shut
}
