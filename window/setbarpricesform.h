#pragma once
// "Set What-If Bar Prices": the open, high, low and close of a chart's
// provisional bar, applied to the chart at every change.

#include <QDialog>
#include <cstdint>

class QLabel;
class QPushButton;
class TChartChildWindow;
class TPriceEdit;

class TSetBarPricesForm : public QDialog {
  Q_OBJECT

public:
  // Edits the last bar of the window's chart.
  explicit TSetBarPricesForm(TChartChildWindow* window);

  TPriceEdit* OpenPriceEdit;
  TPriceEdit* HighPriceEdit;
  TPriceEdit* LowPriceEdit;
  TPriceEdit* ClosePriceEdit;
  QLabel* denomLabel;
  QPushButton* OkButton;
  QPushButton* RemoveButton;
  QPushButton* HelpButton;

  bool RemoveRequested() const { return remove_; }
  int32_t Denominator() const { return denominator_; }

protected:
  void showEvent(QShowEvent* event) override;

private:
  void Apply();

  TChartChildWindow* window_;
  int32_t denominator_ = 100;
  bool updating_ = true;
  bool remove_ = false;
};
