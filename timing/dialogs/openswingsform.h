#pragma once
// "Open Swings": lists the swing files of a chart so that one is loaded as the
// primary or the reference series.

#include <QDialog>
#include <cstdint>
#include <memory>

class QPushButton;
class QTableView;
class TDataSet;
class TDataSetModel;
class TDbSession;

class TfrmOpenSwings : public QDialog {
  Q_OBJECT
public:
  explicit TfrmOpenSwings(QWidget* parent = nullptr);
  ~TfrmOpenSwings() override;

  void SetupPrimary(int32_t chartNo);
  void SetupReference(int32_t chartNo);
  // SwingsNo of the selected row; 0 without one.
  int32_t SelectedSwingsNo() const;
  int RowCount() const;
  QTableView* Grid() const { return grid_; }
  QPushButton* OkButton() const { return cmdOK_; }

  void accept() override;

protected:
  void showEvent(QShowEvent* event) override;

private:
  void Load();

  QTableView* grid_ = nullptr;
  QPushButton* cmdOK_ = nullptr;
  int32_t chartNo_ = 0;
  std::unique_ptr<TDbSession> session_;
  std::unique_ptr<TDataSet> swings_;
  std::unique_ptr<TDataSetModel> model_;
};
