#pragma once
// "Manual Swings": builds the primary or reference swings of the active chart
// from a minimum number of bars and a minimum swing percent, live, and saves
// them under a name.

#include <QDialog>
#include <cstdint>

class QCheckBox;
class QDoubleSpinBox;
class QPushButton;
class QRadioButton;
class QSpinBox;
class TQvChartBox;
class TSwingsManager;

class TNewSwingsForm : public QDialog {
  Q_OBJECT
public:
  explicit TNewSwingsForm(TQvChartBox* box, QWidget* parent = nullptr);

  QRadioButton* PrimaryButton() const { return primaryRadio_; }
  QRadioButton* ReferenceButton() const { return referenceRadio_; }
  QSpinBox* MinBarsEdit() const { return minBarsEdit_; }
  QDoubleSpinBox* PercentEdit() const { return pctEdit_; }
  QCheckBox* UseClosesBox() const { return useCloses_; }
  QPushButton* SaveButton() const { return cmdSave_; }

  void Build();
  // Stores the shown series under a name; its key, -1 when not stored.
  int32_t Save();

protected:
  void showEvent(QShowEvent* event) override;

private:
  struct TSeriesValues {
    int32_t minBars = 1;
    double pct = 1;
    bool useCloses = false;
  };
  bool Primary() const;
  void SwitchSeries();
  void ShowValues(const TSeriesValues& v);

  TQvChartBox* box_;
  QRadioButton* primaryRadio_ = nullptr;
  QRadioButton* referenceRadio_ = nullptr;
  QSpinBox* minBarsEdit_ = nullptr;
  QDoubleSpinBox* pctEdit_ = nullptr;
  QCheckBox* useCloses_ = nullptr;
  QPushButton* cmdSave_ = nullptr;
  bool suppress_ = false;
  int32_t currentMinBars_ = 1;
  double currentPct_ = 1;
  TSeriesValues values_[2];
};
