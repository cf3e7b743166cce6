#pragma once
// Two small prompts for the selected chart objects: the "Color" prompt with
// one colour button, and the arrow pad whose four buttons repeat while held.

#include <QDialog>
#include <functional>

#include "core/text/colors.h"

class QTimer;
class QToolButton;
class TWin95ColorButton;

class TGetColorForm : public QDialog {
  Q_OBJECT
public:
  explicit TGetColorForm(QWidget* parent = nullptr);
  void SetColor(TColor color);
  TColor GetColor() const;
  TWin95ColorButton* ColorButton() const { return button_; }

private:
  TWin95ColorButton* button_;
};

class TUpDownForm : public QDialog {
  Q_OBJECT
public:
  enum Direction { None = 0, Up = 1, Down = 2, Left = 3, Right = 4 };
  static constexpr int kFirstRepeatMs = 500;
  static constexpr int kRepeatMs = 90;

  explicit TUpDownForm(QWidget* parent = nullptr);

  // What each direction does; an unset one does nothing.
  std::function<void()> OnUp, OnDown, OnLeft, OnRight;

  void ShowHorizontal(bool on);  // Left and Right
  void ShowVertical(bool on);    // Up and Down
  QToolButton* Button(Direction d) const;
  int RepeatDirection() const { return direction_; }
  QTimer* RepeatTimer() const { return timer_; }

  // A button pressed and released (mouse down and up on it).
  void Press(Direction d);
  void Release();
  // One tick of the repeat timer.
  void TimerFired();

protected:
  void keyPressEvent(QKeyEvent* event) override;

private:
  void Fire(Direction d);

  QToolButton* buttons_[5] = {};
  QTimer* timer_;
  Direction direction_ = None;
};
