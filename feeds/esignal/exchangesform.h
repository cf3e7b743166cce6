#pragma once
// The "Exchanges" dialog: browses, edits and adds the exchanges (symbol types)
// of SymbolGroups.cds.

#include <QDialog>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class TDataSet;
class TSettingsGridModel;

// Runs the dialog modally; tables that cannot be opened are logged and shown, and stay as they are.
void RunExchangesForm(int32_t exchangeCode, QWidget* parent);

class TExchangesForm : public QDialog {
public:
  enum TMode { Browsing, Editing, Inserting };

  // Positioned on the exchange with this code when there is one.
  explicit TExchangesForm(int32_t exchangeCode = 0, QWidget* parent = nullptr);
  ~TExchangesForm() override;

  TMode Mode() const { return mode_; }
  QTableView* Grid() const { return grid_; }
  // Code of the row shown; 0 without one.
  int32_t CurrentCode() const;

private:
  void BuildEditors();
  void LoadRules();
  void Reload(int32_t selectCode);
  void ShowRow();
  void SetMode(TMode mode);
  void UserChanged();
  void UpdateButtons();
  bool CanSave() const;
  void StartInsert(bool allDay, bool copy);
  void Save();
  void CancelEdit();
  void DeleteExchange();
  void EditRules();

  std::unique_ptr<TDataSet> groups_;
  TSettingsGridModel* model_ = nullptr;
  QTableView* grid_ = nullptr;
  TMode mode_ = Browsing;
  bool loading_ = false;

  QLineEdit* name_ = nullptr;
  QComboBox* format_ = nullptr;
  QLabel* openLabel_ = nullptr;
  QLabel* closeLabel_ = nullptr;
  QLineEdit* open_ = nullptr;
  QLineEdit* close_ = nullptr;
  QLineEdit* zone_ = nullptr;
  QCheckBox* allDay_ = nullptr;
  QCheckBox* observe_ = nullptr;
  QLineEdit* dst_ = nullptr;
  QComboBox* rule_ = nullptr;

  QPushButton* new_ = nullptr;
  QPushButton* newAllDay_ = nullptr;
  QPushButton* copy_ = nullptr;
  QPushButton* save_ = nullptr;
  QPushButton* cancel_ = nullptr;
  QPushButton* delete_ = nullptr;
  QPushButton* editList_ = nullptr;
  QPushButton* closeButton_ = nullptr;
  QPushButton* help_ = nullptr;
};
