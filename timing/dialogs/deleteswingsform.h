#pragma once
// "Delete Swing Files": portfolios, their charts and the charts' swing files in
// three linked grids; a chosen swing file is deleted with its pivots.

#include <QDialog>
#include <cstdint>
#include <memory>

class QPushButton;
class QTableView;
class TDataSet;
class TDataSetModel;
class TDbSession;

class TDeleteSwingsForm : public QDialog {
  Q_OBJECT
public:
  explicit TDeleteSwingsForm(QWidget* parent = nullptr);
  ~TDeleteSwingsForm() override;

  void SetupDelete();
  QTableView* PortfolioGrid() const { return grids_[0]; }
  QTableView* ChartGrid() const { return grids_[1]; }
  QTableView* SwingGrid() const { return grids_[2]; }
  QPushButton* DeleteButton() const { return cmdDelete_; }
  int SwingCount() const;
  void SelectPortfolio(int row);
  void SelectChart(int row);
  void SelectSwing(int row);
  // Asks, then deletes the selected swing file.
  void DeleteSelected();

protected:
  void showEvent(QShowEvent* event) override;

private:
  struct TGrid {
    std::unique_ptr<TDataSet> data;
    std::unique_ptr<TDataSetModel> model;
  };
  void LoadAll();
  void Show(int i, const QString& keep);
  void FilterCharts();
  void FilterSwings();
  int32_t Current(int i, const char* field) const;
  void UpdateButtons();
  void SelectRow(int i, int row);

  std::unique_ptr<TDbSession> session_;
  TGrid tables_[3];
  QTableView* grids_[3] = {};
  QPushButton* cmdDelete_ = nullptr;
  QPushButton* cmdClose_ = nullptr;
};
