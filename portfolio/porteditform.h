#pragma once
// The portfolio editor: picks the charts of a portfolio from a data folder of
// one of fifteen data types and saves them as the portfolio's chart rows.

#include <QDialog>
#include <QStringList>
#include <memory>
#include <vector>

#include "core/store/chartrec.h"

class QButtonGroup;
class QComboBox;
class QFileSystemModel;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QRadioButton;
class QTreeView;
class TPortFolio;

struct TDataTypeEntry {
  const char* name;
  const char* code;
};
// The fifteen data types in list order.
const std::vector<TDataTypeEntry>& PortfolioDataTypes();
// The index of a data type name; 2 ("CSI (name)") for a name not in the list.
int DataTypeIndexOf(const QString& name);
// The folder to start in: the stored one when it can be read, else the home folder.
QString ReadableFolderOr(const QString& folder);

// The charts of a folder for a data type code as unstored records (number 0,
// type "?", portfolio 0); TC2000 lists and codes the reader does not serve list
// nothing.
std::vector<std::unique_ptr<TChartRec>> ListFolderCharts(const QString& code, const QString& folder);

class TfrmPortEdit : public QDialog {
  Q_OBJECT
public:
  TfrmPortEdit(QWidget* parent, int32_t portfolioNo);
  ~TfrmPortEdit() override;

  bool IsNew() const { return isNew_; }
  bool Changed() const { return changed_; }
  int HelpContext() const { return helpContext_; }
  TPortFolio* Portfolio() const { return portfolio_.get(); }

  void SetFolder(const QString& folder);
  QString Folder() const { return folder_; }
  void SetDataType(int index);
  int DataType() const;
  void ListAvailableCharts();

  void AddSelected();
  void AddAll();
  void RemoveSelected();
  void RemoveAll();
  void LocationClicked(int n);  // 1, 2 or 3
  void SavePortfolio();
  void SavePortfolioAs();

  QListWidget* AvailableList() const { return lstAvailable_; }
  QListWidget* PortfolioList() const { return lstPortfolio_; }
  QPushButton* Button(const QString& objectName) const;
  QRadioButton* SaveRadio() const { return rbSave_; }
  QLabel* LocationPanel(int n) const { return panels_[size_t(n - 1)]; }
  QComboBox* DataTypeBox() const { return cboDataType_; }
  QTreeView* FolderTree() const { return tvFolders_; }

  void reject() override;  // "Close" and the close box: asks when changed

private:
  void UpdateButtons();
  void UpdateLabels();
  void MarkChanged(int firstSelected);
  void FillPortfolioList();
  std::vector<TChartRec*> ListedCharts() const;
  void WriteDefaults();
  void ShowFailures(const QStringList& failures);

  int32_t portfolioNo_ = 0;
  bool isNew_ = true;
  bool changed_ = false;
  int helpContext_ = 2020;
  QString folder_;
  std::unique_ptr<TPortFolio> portfolio_;
  std::vector<std::unique_ptr<TChartRec>> available_;
  std::vector<std::unique_ptr<TChartRec>> listed_;

  QComboBox* cboDataType_ = nullptr;
  QLabel* lblDrive_ = nullptr;
  QTreeView* tvFolders_ = nullptr;
  QFileSystemModel* folderModel_ = nullptr;
  QListWidget* lstTC2000_ = nullptr;
  QRadioButton* rbLoad_ = nullptr;
  QRadioButton* rbSave_ = nullptr;
  std::vector<QLabel*> panels_;
  QLabel* lblAvailable_ = nullptr;
  QLabel* lblPortfolio_ = nullptr;
  QLabel* lblChartFolder_ = nullptr;
  QListWidget* lstAvailable_ = nullptr;
  QListWidget* lstPortfolio_ = nullptr;
};
