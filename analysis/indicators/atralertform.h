#pragma once
// "ATR Alert": places the trailing ATR stop line from a chosen start bar. With
// the chart's primary swings shown the start bar follows the bar marker and
// the pivot buttons jump between primary pivots; else the bar buttons step it.

#include "core/time/datetime.h"
#include "core/widgets/optiondialog.h"

class QLabel;
class QLineEdit;
class QRadioButton;
class QSpinBox;
class QToolButton;
class TQvChartBox;
class TSwingsManager;

class TfrmTIMonotonicATR : public TOptionDialog {
  Q_OBJECT
public:
  explicit TfrmTIMonotonicATR(QWidget* parent = nullptr);

  // Binds the dialog to the box and shows it modally; its modal result.
  int ShowForChart(TQvChartBox* box);
  // Binds without showing: the start bar is the chart's last real bar, the
  // fields show the box's trailing ATR when it has one.
  void Bind(TQvChartBox* box);
  // Above 0: the label names the time the alert triggered.
  void SetTriggerTime(TDateTime time);

  int32_t StartBar() const { return startBar_; }
  bool UsesMarker() const { return useMarker_; }
  QSpinBox* LengthField() const { return length_; }
  QLineEdit* FactorField() const { return factor_; }
  QRadioButton* BullButton() const { return bull_; }
  QRadioButton* BearButton() const { return bear_; }
  QToolButton* PreviousBarButton() const { return prevBar_; }
  QToolButton* NextBarButton() const { return nextBar_; }
  QToolButton* PreviousPivotButton() const { return prevPivot_; }
  QToolButton* NextPivotButton() const { return nextPivot_; }
  QPushButton* ShowSwingsButton() const { return showSwings_; }
  QPushButton* RemoveButton() const { return remove_; }
  QLabel* DateLabel() const { return date_; }
  QLabel* TriggerLabel() const { return trigger_; }

  void accept() override;
  void Remove();

protected:
  void SaveSettings() override {}

private:
  TSwingsManager* Swings() const;
  void BindStepping();
  void MoveTo(int32_t bar);
  void StepBar(int delta);
  void StepPivot(bool next);
  void ShowSwings();
  void UpdateControls();

  TQvChartBox* box_ = nullptr;
  int32_t startBar_ = 0;
  bool useMarker_ = false;
  QSpinBox* length_;
  QLineEdit* factor_;
  QRadioButton* bull_;
  QRadioButton* bear_;
  QLabel* date_;
  QToolButton* prevBar_;
  QToolButton* nextBar_;
  QToolButton* prevPivot_;
  QToolButton* nextPivot_;
  QPushButton* showSwings_;
  QPushButton* remove_;
  QLabel* trigger_;
};
