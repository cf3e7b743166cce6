#pragma once
// The button of the tool docks: a tool button that reports presses of the
// right mouse button instead of pressing, and never lets the tool bar under it
// open its menu.

#include <QToolButton>

class TToolDockButton : public QToolButton {
  Q_OBJECT
public:
  explicit TToolDockButton(QWidget* parent = nullptr);

signals:
  void RightPressed();

protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
};
