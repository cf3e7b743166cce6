/*
 * Repeats a step while a button is held. An event filter on each attached button calls Press(),
 * which runs the step at once and starts the clock; later ticks run it again until the release
 * calls Stop(). The filters share one repeater, so a new press replaces the step that was
 * repeating.
 */
#include "shell/main/buttonrepeat.h"

#include <QMouseEvent>
#include <QTimer>
#include <QToolButton>

TTimerRepeatClock::TTimerRepeatClock() : timer_(std::make_unique<QTimer>())
{
  QObject::connect(timer_.get(), &QTimer::timeout, timer_.get(), [this] {
    if (tick_)
      tick_();
  });
}

TTimerRepeatClock::~TTimerRepeatClock() = default;

void TTimerRepeatClock::Start(int intervalMs, std::function<void()> tick)
{
  tick_ = std::move(tick);
  timer_->start(intervalMs);
}

void TTimerRepeatClock::Stop()
{
  timer_->stop();
  tick_ = nullptr;
}

TButtonRepeater::TButtonRepeater() : clock_(std::make_unique<TTimerRepeatClock>()) {}

TButtonRepeater::~TButtonRepeater() = default;

void TButtonRepeater::SetClock(std::unique_ptr<TRepeatClock> clock)
{
  // Stops the old clock while it still exists and drops the step, so a running repeat does not
  // carry over to the new clock.
  Stop();
  clock_ = std::move(clock);
}

void TButtonRepeater::Press(std::function<void()> step)
{
  if (!step)
    return;
  step();
  skipFirstTick_ = true;
  repeat_ = std::move(step);
  clock_->Start(kIntervalMs, [this] { Tick(); });
}

void TButtonRepeater::Tick()
{
  if (!skipFirstTick_ && repeat_) {
    const std::function<void()> step = repeat_;  // the step may stop the repeat
    step();
  }
  skipFirstTick_ = false;
}

void TButtonRepeater::Stop()
{
  clock_->Stop();
  repeat_ = nullptr;
}

namespace {

// Watches one button's presses and releases for the repeater.
class TRepeatFilter : public QObject {
public:
  TRepeatFilter(QToolButton* button, TButtonRepeater& repeater, std::function<void()> step)
    : QObject(button), button_(button), repeater_(repeater), step_(std::move(step))
  {
  }

protected:
  bool eventFilter(QObject* watched, QEvent* event) override
  {
    if (watched != button_ || !button_->isEnabled())
      return false;
    if (event->type() == QEvent::MouseButtonPress) {
      held_ = true;
      repeater_.Press(step_);
    } else if (event->type() == QEvent::MouseButtonRelease && held_) {
      // Only a release that follows a press seen here stops the repeater, which other buttons
      // share.
      held_ = false;
      repeater_.Stop();
    }
    return false;  // the button still sees its press and release
  }

private:
  QToolButton* button_;
  TButtonRepeater& repeater_;
  std::function<void()> step_;
  bool held_ = false;
};

}  // namespace

void TButtonRepeater::Attach(QToolButton* button, std::function<void()> step)
{
  // The button is the filter's Qt parent and deletes it. The filter keeps a reference to this
  // repeater, which must outlive the button's use.
  button->installEventFilter(new TRepeatFilter(button, *this, std::move(step)));
}
