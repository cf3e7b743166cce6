#pragma once
// Scoped cursor guard: sets an application-wide cursor while it lives and always
// puts the previous one back, also when the scope is left by an exception.

#include <QCursor>
#include <QGuiApplication>

class TBusyCursor {
public:
  explicit TBusyCursor(Qt::CursorShape shape = Qt::WaitCursor)
  {
    if (qGuiApp) {
      QGuiApplication::setOverrideCursor(QCursor(shape));
      active_ = true;
    }
  }
  ~TBusyCursor()
  {
    if (active_ && qGuiApp)
      QGuiApplication::restoreOverrideCursor();
  }
  TBusyCursor(const TBusyCursor&) = delete;
  TBusyCursor& operator=(const TBusyCursor&) = delete;

private:
  bool active_ = false;
};
