#pragma once
// The main window's alert-list button "A" (Ctrl+A): it toggles the "Alerts"
// window, reads "A?" while some live alert is not connected, and flashes when
// an alert triggers with pop-ups off.

#include <QObject>
#include <functional>

class QAction;
class QTimer;
class QToolBar;
class QToolButton;

class TAlertButton : public QObject {
  Q_OBJECT
public:
  TAlertButton(QToolBar* bar, std::function<void()> onClick);

  // The font turns red and the caption alternates with a "!" a hundred times,
  // driven by a timer; the red stays until the button is used.
  void Flash();
  void SetDisconnected(bool disconnected);
  QAction* Action() const { return action_; }
  QToolButton* Button() const { return button_; }
  bool Flashing() const;
  bool Red() const { return red_; }

private:
  void ShowCaption(bool mark);
  QString Plain() const;

  QAction* action_;
  QToolButton* button_ = nullptr;
  QTimer* timer_;
  int steps_ = 0;
  bool disconnected_ = false;
  bool red_ = false;
};
