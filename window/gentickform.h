#pragma once
// "GenTick Setup": how the ticks of a GenTick chart become bars, asked before
// the chart opens; the last choice is kept in VuZezo.Ini [GenTick].

#include <QDialog>

class QCheckBox;
class QLabel;
class QRadioButton;
class QSpinBox;
class TChartChildWindow;

class TfrmGenTick : public QDialog {
  Q_OBJECT

public:
  explicit TfrmGenTick(QWidget* parent = nullptr);

  QCheckBox* chkExtendLastBar;
  QSpinBox* inpExtendPct;
  QRadioButton* optBarsPerDay;
  QRadioButton* optMinutesPerBar;
  QSpinBox* inpBarsPerDay;
  QSpinBox* inpMinutesPerBar;

  void accept() override;

private:
  void UpdateEnabled();
  QLabel* lessThan_;
  QLabel* ofPrevious_;
};

// Runs the dialog for the window's chart box; true on OK, with the box's
// GenTick settings set. Anything else cancels the current tool.
bool RunGenTickSetup(TChartChildWindow& window);
