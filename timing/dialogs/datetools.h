#pragma once
// The three windows that measure time between bars picked on the active
// chart. Each is made once; while one is shown its chart box is in the
// window's mouse mode and the chart window hands it the bar of each left
// click. Showing one enters the main window's tool-window mode, closing it
// leaves that mode and puts the mouse mode back to default.

#include <QDialog>
#include <QPointer>
#include <cstdint>
#include <functional>

#include "chart/box/chartbox.h"

class QLabel;
class QPushButton;
class QSpinBox;
class TQvGrid;

// What the windows need of the main window.
struct TDateToolHost {
  std::function<TQvChartBox*()> ActiveBox;
  std::function<void()> BeginToolWindow;
  std::function<void()> EndToolWindow;
};

class TDateToolForm : public QDialog {
  Q_OBJECT
public:
  static void SetHost(TDateToolHost host);
  // The chart box the window measures on (the active one when it was shown).
  TQvChartBox* Box() const { return box_; }
  uint8_t PickMode() const { return mode_; }
  // Days are counted when the box's day axis counts calendar days.
  bool CalendarDays() const;

protected:
  TDateToolForm(uint8_t mode, QWidget* parent);
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  // Fills the window for the box just bound (may be null).
  virtual void Prepare() = 0;

  QPointer<TQvChartBox> box_;

private:
  uint8_t mode_;
  bool open_ = false;
};

class TCompareTwoSwingsForm : public TDateToolForm {
  Q_OBJECT
public:
  static TCompareTwoSwingsForm* Instance();
  static TCompareTwoSwingsForm* Existing();
  static void FreeInstance();

  void BarClicked(int32_t bar);
  void Clear();
  QString Prompt() const;
  TQvGrid* Grid() const { return grid_; }

protected:
  void Prepare() override;

private:
  explicit TCompareTwoSwingsForm(QWidget* parent = nullptr);
  void FillRatios();

  TQvGrid* grid_ = nullptr;
  QLabel* prompt_ = nullptr;
  int counter_ = 1;
  // Per swing: time, price range and percent change (when the first price is not 0).
  int32_t time_[2] = {0, 0};
  double range_[2] = {0, 0};
  double change_[2] = {0, 0};
  bool hasChange_[2] = {false, false};
};

class TTimeBetweenDatesForm : public TDateToolForm {
  Q_OBJECT
public:
  static TTimeBetweenDatesForm* Instance();
  static TTimeBetweenDatesForm* Existing();
  static void FreeInstance();

  void BarClicked(int32_t bar);
  void Clear();
  QString Prompt() const;
  TQvGrid* Grid() const { return grid_; }

protected:
  void Prepare() override;

private:
  explicit TTimeBetweenDatesForm(QWidget* parent = nullptr);

  TQvGrid* grid_ = nullptr;
  QLabel* prompt_ = nullptr;
  int counter_ = 1;
  int32_t first_ = 0, second_ = 0;
};

class TfrmFuturePastDates : public TDateToolForm {
  Q_OBJECT
public:
  static TfrmFuturePastDates* Instance();
  static TfrmFuturePastDates* Existing();
  static void FreeInstance();

  void SetReferenceBar(int32_t bar);
  QSpinBox* UnitsEdit() const { return units_; }
  QString UnitText() const;
  QString ReferenceDate() const;
  QString DateBefore() const;
  QString DateAfter() const;

protected:
  void Prepare() override;

private:
  explicit TfrmFuturePastDates(QWidget* parent = nullptr);
  void Recompute();

  QSpinBox* units_ = nullptr;
  QLabel* unitLabel_ = nullptr;
  QLabel* reference_ = nullptr;
  QLabel* before_ = nullptr;
  QLabel* after_ = nullptr;
  int32_t referenceBar_ = 0;  // 0: none yet
};
