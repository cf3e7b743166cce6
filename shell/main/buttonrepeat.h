#pragma once
// One repeater for the held buttons of the chart display tools: a press runs
// the button's step at once, then every 100 ms from 200 ms after the press
// until the button is released. The clock is injectable so that tests can
// drive the ticks.

#include <QObject>
#include <functional>
#include <memory>

class QTimer;
class QToolButton;

// Ticks at an interval from Start until Stop.
class TRepeatClock {
public:
  virtual ~TRepeatClock() = default;
  virtual void Start(int intervalMs, std::function<void()> tick) = 0;
  virtual void Stop() = 0;
};

// The clock of the running program, over a QTimer.
class TTimerRepeatClock : public TRepeatClock {
public:
  TTimerRepeatClock();
  ~TTimerRepeatClock() override;
  void Start(int intervalMs, std::function<void()> tick) override;
  void Stop() override;

private:
  std::unique_ptr<QTimer> timer_;
  std::function<void()> tick_;
};

class TButtonRepeater {
public:
  static constexpr int kIntervalMs = 100;

  TButtonRepeater();
  ~TButtonRepeater();
  void SetClock(std::unique_ptr<TRepeatClock> clock);

  // Runs step once and repeats it from the second tick on.
  void Press(std::function<void()> step);
  // StopButtonRepeat: the clock stops and the repeat action clears.
  void Stop();
  bool Repeating() const { return bool(repeat_); }

  // A held button: a press (any mouse button) starts the repeat with step, a
  // release stops it.
  void Attach(QToolButton* button, std::function<void()> step);

private:
  void Tick();

  std::unique_ptr<TRepeatClock> clock_;
  std::function<void()> repeat_;
  bool skipFirstTick_ = false;
};
