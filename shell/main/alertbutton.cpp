/*
 * Runs a toolbar button from three pieces of state: a step count driven by a timer, a red flag,
 * and a disconnected flag that picks the basic caption. Flash starts the timer, which stops by
 * itself after the last step; using the action stops it sooner and clears the red before the
 * handler is called.
 */
#include "shell/main/alertbutton.h"

#include <QAction>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

namespace {
constexpr int kFlashes = 100;
constexpr int kFlashStepMs = 150;
}  // namespace

TAlertButton::TAlertButton(QToolBar* bar, std::function<void()> onClick) : QObject(bar)
{
  action_ = new QAction(QStringLiteral("A"), bar);
  action_->setObjectName(QStringLiteral("AlertGridAction"));
  action_->setToolTip(QStringLiteral("Alert List, Ctrl A"));
  action_->setStatusTip(QStringLiteral("Alert List"));
  bar->addAction(action_);
  // The cast gives null if the toolbar's widget is not a tool button, so each use of the pointer
  // checks it.
  button_ = qobject_cast<QToolButton*>(bar->widgetForAction(action_));
  if (button_)
    button_->setObjectName(QStringLiteral("AlistListButton"));
  timer_ = new QTimer(this);
  timer_->setInterval(kFlashStepMs);
  connect(timer_, &QTimer::timeout, this, [this] {
    ++steps_;
    ShowCaption(steps_ % 2 == 1);
    // A flash takes two steps, odd with the mark and even without. The run ends at step 200, so
    // the caption is left plain, after 200 * 150 ms or about 30 seconds.
    if (steps_ >= 2 * kFlashes)
      timer_->stop();
  });
  connect(action_, &QAction::triggered, this, [this, onClick = std::move(onClick)] {
    timer_->stop();
    red_ = false;
    if (button_)
      button_->setStyleSheet(QString());
    ShowCaption(false);
    if (onClick)
      onClick();
  });
}

QString TAlertButton::Plain() const { return disconnected_ ? QStringLiteral("A?") : QStringLiteral("A"); }

void TAlertButton::ShowCaption(bool mark) { action_->setText(Plain() + (mark ? QStringLiteral("!") : QString())); }

void TAlertButton::Flash()
{
  red_ = true;
  if (button_)
    button_->setStyleSheet(QStringLiteral("color: red;"));
  steps_ = 0;
  timer_->start();
}

bool TAlertButton::Flashing() const { return timer_->isActive(); }

void TAlertButton::SetDisconnected(bool disconnected)
{
  if (disconnected_ == disconnected)
    return;
  disconnected_ = disconnected;
  // Keeps the present phase of the flashing, so a change of connection does not drop the mark
  // halfway.
  ShowCaption(timer_->isActive() && steps_ % 2 == 1);
}
