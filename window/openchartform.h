#pragma once
// The open-chart dialog "Load a Data File": a portfolio on the left, its chart
// records on the right, with period conversion, a spread, ratio or product of
// two chart records, and an indicator template.

#include <QChar>
#include <QDialog>
#include <QString>
#include <cstdint>
#include <memory>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSortFilterProxyModel;
class QTableView;
class TDataSet;
class TDataSetModel;
class TDbSession;

// A chart record taken for one side of a spread.
struct TSpreadFile {
  int32_t ChartNo = -1;  // -1: none
  QString Name, Vendor, Dir, File;
};

class TfrmOpenChart : public QDialog {
  Q_OBJECT

public:
  explicit TfrmOpenChart(QWidget* parent = nullptr);
  ~TfrmOpenChart() override;

  // Valid after the dialog returned OK.
  int32_t SelectedChartNo() const;
  QString SelectedName() const;
  QString SelectedVendor() const;  // "GT" marks a tick-data chart
  // First letter of "Type"; 'W' or 'M' for a conversion while conversions apply.
  QChar SelectedPeriod() const;
  bool MakeSpread() const;
  QChar SpreadOperator() const;  // '-' spread, '*' product, '/' ratio
  double Factor1() const;
  double Factor2() const;
  double Factor3() const;
  bool UseTemplate() const;
  QString TemplateFile() const;  // full path
  const TSpreadFile& SpreadFile1() const { return spread1_; }
  const TSpreadFile& SpreadFile2() const { return spread2_; }

  // Without the spread and template panels (picking an overlay chart).
  int ShowWithoutPanels();

  // The chart grid's rows, for the portfolio shown.
  int ChartRowCount() const;
  // Moves to the portfolio or chart with this number; false when there is none.
  bool SelectPortfolio(int32_t portfolioNo);
  bool SelectChart(int32_t chartNo);
  // Takes the current chart row as spread file 1 or 2 (buttons "1" and "2").
  void TakeSpreadFile(int which);
  bool OkEnabled() const;
  void accept() override;
  void reject() override;  // Cancel; also Escape and the close box

protected:
  void showEvent(QShowEvent* event) override;

private:
  void PortfolioRowChanged();
  void ChartRowChanged();
  void UpdateSpreadControls();
  void UpdateOkButton();
  void IncrementalSearch(const QString& text);
  // The dataset row of a grid's current row; -1 when none.
  int CurrentChartRow() const;
  QString ChartField(const QString& field) const;

  std::unique_ptr<TDbSession> session_;
  std::unique_ptr<TDataSet> portfolios_;
  std::unique_ptr<TDataSet> charts_;
  TDataSetModel* portfolioModel_ = nullptr;
  TDataSetModel* chartModel_ = nullptr;
  QSortFilterProxyModel* portfolioProxy_ = nullptr;
  QSortFilterProxyModel* chartProxy_ = nullptr;
  QTableView* portfolioGrid_ = nullptr;
  QTableView* chartGrid_ = nullptr;
  QLineEdit* search_ = nullptr;
  QLabel* noChartsLabel_ = nullptr;
  QGroupBox* conversions_ = nullptr;
  QRadioButton* convNone_ = nullptr;
  QRadioButton* convWeekly_ = nullptr;
  QRadioButton* convMonthly_ = nullptr;
  QGroupBox* spreadPanel_ = nullptr;
  QCheckBox* spreadCheck_ = nullptr;
  QRadioButton* opSpread_ = nullptr;
  QRadioButton* opRatio_ = nullptr;
  QRadioButton* opProduct_ = nullptr;
  QPushButton* file1Button_ = nullptr;
  QPushButton* file2Button_ = nullptr;
  QLabel* file1Label_ = nullptr;
  QLabel* file2Label_ = nullptr;
  QLineEdit* factorEdits_[3] = {};
  QGroupBox* templatePanel_ = nullptr;
  QCheckBox* templateCheck_ = nullptr;
  QListWidget* templates_ = nullptr;
  QPushButton* ok_ = nullptr;
  QPushButton* help_ = nullptr;
  QPushButton* cancel_ = nullptr;
  QString defaultPortfolio_;
  QString defaultChart_;
  TSpreadFile spread1_;
  TSpreadFile spread2_;
  // Chosen row, kept when the dialog closed with OK.
  int32_t chosenChartNo_ = -1;
  QString chosenName_, chosenVendor_, chosenType_;
};
