/*
 * Builds two tool-window dialogs. The colour prompt leaves its value in the colour button and only
 * wires OK and Cancel to the dialog result. In the arrow pad, mouse presses, timer ticks and arrow
 * keys all end in Fire, which runs the callback of one direction. Press stores the held direction
 * in direction_ and starts the timer, each tick reads it back, and Release stops the timer and
 * clears it.
 */
#include "core/widgets/colorprompts.h"

#include <QAction>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/widgets/colorbutton.h"

// ---- TGetColorForm

TGetColorForm::TGetColorForm(QWidget* parent) : QDialog(parent, Qt::Tool)
{
  setObjectName(QStringLiteral("GetColorForm"));
  setWindowTitle(QStringLiteral("Color"));
  auto* outer = new QVBoxLayout(this);
  auto* row = new QHBoxLayout;
  row->addWidget(new QLabel(QStringLiteral("Color"), this));
  button_ = new TWin95ColorButton(this);
  row->addWidget(button_);
  row->addStretch();
  outer->addLayout(row);
  auto* buttons = new QHBoxLayout;
  auto* ok = new QPushButton(QStringLiteral("OK"), this);
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
  ok->setDefault(true);
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  outer->addLayout(buttons);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TGetColorForm::SetColor(TColor color) { button_->SetColor(color); }
TColor TGetColorForm::GetColor() const { return button_->Color(); }

// ---- TUpDownForm

TUpDownForm::TUpDownForm(QWidget* parent) : QDialog(parent, Qt::Tool)
{
  setObjectName(QStringLiteral("UpDownForm"));
  setFixedSize(104, 52);
  timer_ = new QTimer(this);
  timer_->setInterval(kFirstRepeatMs);
  connect(timer_, &QTimer::timeout, this, &TUpDownForm::TimerFired);

  struct Plan {
    Direction d;
    const char* name;
    Qt::ArrowType arrow;
    QRect place;
  };
  // The places form a cross in the 104 by 52 window: Right ends at 68 + 28 = 96, leaving the same
  // 8 pixels as Left has, and Down ends at 26 + 24 = 50, leaving 2 as above Up.
  const Plan plans[] = {{Up, "Up", Qt::UpArrow, {38, 2, 28, 24}},
                        {Down, "Down", Qt::DownArrow, {38, 26, 28, 24}},
                        {Left, "Left", Qt::LeftArrow, {8, 14, 28, 24}},
                        {Right, "Right", Qt::RightArrow, {68, 14, 28, 24}}};
  for (const Plan& s : plans) {
    auto* action = new QAction(QString::fromLatin1(s.name), this);
    action->setObjectName(QString::fromLatin1(s.name));
    auto* b = new QToolButton(this);
    b->setObjectName(QString::fromLatin1(s.name) + QStringLiteral("Button"));
    b->setDefaultAction(action);
    b->setArrowType(s.arrow);
    b->setAutoRaise(true);
    // Without focus on the buttons, the arrow keys reach the dialog's keyPressEvent.
    b->setFocusPolicy(Qt::NoFocus);
    b->setGeometry(s.place);
    const Direction d = s.d;
    // The repeat needs both edges of a click, so pressed and released are used, not the action's
    // trigger. The direction is captured by value because the plans array ends with the
    // constructor.
    connect(b, &QToolButton::pressed, this, [this, d] { Press(d); });
    connect(b, &QToolButton::released, this, &TUpDownForm::Release);
    buttons_[d] = b;
  }
}

QToolButton* TUpDownForm::Button(Direction d) const { return d == None ? nullptr : buttons_[d]; }

void TUpDownForm::ShowHorizontal(bool on)
{
  buttons_[Left]->setVisible(on);
  buttons_[Right]->setVisible(on);
}

void TUpDownForm::ShowVertical(bool on)
{
  buttons_[Up]->setVisible(on);
  buttons_[Down]->setVisible(on);
}

void TUpDownForm::Fire(Direction d)
{
  const std::function<void()>* method = nullptr;
  switch (d) {
    case Up: method = &OnUp; break;
    case Down: method = &OnDown; break;
    case Left: method = &OnLeft; break;
    case Right: method = &OnRight; break;
    case None: return;
  }
  if (*method)
    (*method)();
  // Setting the interval of a running QTimer restarts its count, so the 90 ms run from the end of
  // the callback, not from its start.
  timer_->setInterval(kRepeatMs);
}

// The press fires at once; the first repeat comes 500 ms later, the rest 90 ms apart.
void TUpDownForm::Press(Direction d)
{
  direction_ = d;
  // Started before the callback, so that a Release arriving while it runs still stops the timer.
  // Fire leaves the short interval behind, which is why the long one is set again after it.
  timer_->start();
  Fire(d);
  timer_->setInterval(kFirstRepeatMs);
}

void TUpDownForm::Release()
{
  timer_->stop();
  direction_ = None;
}

void TUpDownForm::TimerFired() { Fire(direction_); }

void TUpDownForm::keyPressEvent(QKeyEvent* event)
{
  switch (event->key()) {
    case Qt::Key_Escape: reject(); return;
    case Qt::Key_Up: direction_ = Up; break;
    case Qt::Key_Down: direction_ = Down; break;
    case Qt::Key_Left: direction_ = Left; break;
    case Qt::Key_Right: direction_ = Right; break;
    default: QDialog::keyPressEvent(event); return;
  }
  // Runs the callback once per key event without starting the timer; a held key repeats through
  // the keyboard's own auto-repeat events.
  Fire(direction_);
}
