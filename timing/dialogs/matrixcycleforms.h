#pragma once
// "Matrix Cycles" chooses a chart box's market folder, template, shown layers
// and colours; "Edit Matrix Cycles" edits a market's four cycle files as a grid
// of day offsets.

#include <QDialog>
#include <QString>
#include <functional>

class QCheckBox;
class QComboBox;
class QFrame;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTableWidget;
class TColorComboBox;
class TMatrixCycleManager;

// The help box of both dialogs; the owners' page comes from QV.INI [Help]
// "OwnersPage" (empty: no link).
void ShowMatrixCyclesHelp();

class TMatrixCyclesForm : public QDialog {
  Q_OBJECT
public:
  explicit TMatrixCyclesForm(QWidget* parent = nullptr);

  // Fills the controls from the manager and shows the dialog modally.
  int Execute(TMatrixCycleManager* manager);
  // Fills the controls without showing (Execute does this first).
  void Fill(TMatrixCycleManager* manager);

  QCheckBox* TemplateSelectedCheckBox = nullptr;
  TColorComboBox* TemplateColorComboBox[4] = {};
  QListWidget* TemplatesListBox = nullptr;
  QCheckBox* ShortTermSelectedCheckBox = nullptr;
  TColorComboBox* ShortTermColorComboBox = nullptr;
  QCheckBox* MidTermSelectedCheckBox = nullptr;
  TColorComboBox* MidTermColorComboBox = nullptr;
  QCheckBox* LongTermSelectedCheckBox = nullptr;
  TColorComboBox* LongTermColorComboBox = nullptr;
  QCheckBox* Cycle4SelectedCheckBox = nullptr;
  TColorComboBox* Cycle4ColorComboBox = nullptr;
  QComboBox* FoldersComboBox = nullptr;
  QPushButton* OkButton = nullptr;
  QPushButton* CancelButton = nullptr;
  QPushButton* AllButton = nullptr;
  QPushButton* NoneButton = nullptr;
  QPushButton* ClearInversionsButton = nullptr;

  void accept() override;

private:
  void UpdateOk();
  void SetAll(bool on);

  TMatrixCycleManager* manager_ = nullptr;
};

class TEditMatrixCyclesForm : public QDialog {
  Q_OBJECT
public:
  explicit TEditMatrixCyclesForm(QWidget* parent = nullptr);

  QTableWidget* mcGrid = nullptr;
  QLineEdit* NameEdit = nullptr;
  QFrame* SelectFolderPanel = nullptr;
  QListWidget* MarketFoldersListBox = nullptr;
  QPushButton* SelectButton = nullptr;
  QPushButton* PanelCancelButton = nullptr;
  QPushButton* DeleteButton = nullptr;
  QPushButton* SaveButton[4] = {};
  QPushButton* ClearButton[4] = {};
  QPushButton* ChooseMarketButton = nullptr;
  QPushButton* OkButton = nullptr;

  void ChooseMarket();
  void SelectMarket();
  void DeleteMarket();
  void ClearColumn(int n);
  // Writes cycle file n (1 to 4) of the named market after the questions.
  void SaveCycle(int n);

private:
  void UpdateButtons();
  void ListMarkets();
};
