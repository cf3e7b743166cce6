#pragma once
// "Setup Auto Swings": the degrees of the active chart's automatic swings,
// edited live: primary, reference and marked degrees, minimum bars and
// factors, the common ATR length and the [AutoATR] defaults.

#include <QDialog>

class QSpinBox;
class QTableWidget;
class TQvChartBox;
class TSwingsManager;

class TAutoSwingsSetupForm : public QDialog {
  Q_OBJECT
public:
  enum TColumn { colNo = 0, colPri = 1, colRef = 2, colView = 3, colMinBars = 4, colFactor = 5 };

  explicit TAutoSwingsSetupForm(TQvChartBox* box, QWidget* parent = nullptr);

  QTableWidget* Grid() const { return grid_; }
  QSpinBox* LengthEdit() const { return lengthEdit_; }
  void FillGrid();
  // A click on data row `row` (1-based degree) in a check column.
  void CellClicked(int row, int column);
  // A validated cell text of "Min Bars" or "Factor"; false when the factor is
  // no number (nothing changes then).
  bool SetCellText(int row, int column, const QString& text);
  bool HasCheck(int row, int column) const;

protected:
  void showEvent(QShowEvent* event) override;

private:
  TSwingsManager* Manager() const;
  void Repaint();

  TQvChartBox* box_;
  QTableWidget* grid_ = nullptr;
  QSpinBox* lengthEdit_ = nullptr;
  bool filling_ = false;
};
