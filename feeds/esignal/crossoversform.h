#pragma once
// The "Daylight Savings Crossovers" dialog: the daylight rules of
// DayLightSavings.cds and, for the selected rule, its yearly dates in Crossovers.cds.

#include <QDialog>
#include <memory>

class QDateTimeEdit;
class QLineEdit;
class QPushButton;
class QTableView;
class TDataSet;
class TDbSession;
class TSettingsGridModel;

// Runs the dialog modally; tables that cannot be opened are logged and shown, and stay as they are.
void RunCrossoversForm(QWidget* parent);

class TCrossoversForm : public QDialog {
public:
  enum TMode { Browsing, Editing, Inserting };

  explicit TCrossoversForm(QWidget* parent = nullptr);
  ~TCrossoversForm() override;

  TMode RuleMode() const { return ruleMode_; }
  TMode DateMode() const { return dateMode_; }
  QTableView* RuleGrid() const { return ruleGrid_; }
  QTableView* DateGrid() const { return dateGrid_; }
  // Number of the rule shown; 0 without one.
  int32_t CurrentRule() const;

private:
  void ReloadRules(int32_t selectRule);
  void ReloadDates(int32_t selectYear);
  void ShowRule();
  void ShowDate();
  void UpdateButtons();
  void SaveRule();
  void DeleteRule();
  void SaveDate();
  void DeleteDate();

  std::unique_ptr<TDbSession> session_;
  std::unique_ptr<TDataSet> rules_;
  std::unique_ptr<TDataSet> dates_;
  TSettingsGridModel* ruleModel_ = nullptr;
  TSettingsGridModel* dateModel_ = nullptr;
  QTableView* ruleGrid_ = nullptr;
  QTableView* dateGrid_ = nullptr;
  TMode ruleMode_ = Browsing;
  TMode dateMode_ = Browsing;
  bool loading_ = false;

  QLineEdit* ruleName_ = nullptr;
  QLineEdit* year_ = nullptr;
  QDateTimeEdit* daylight_ = nullptr;
  QDateTimeEdit* standard_ = nullptr;
  QWidget* datesPanel_ = nullptr;

  QPushButton* newRule_ = nullptr;
  QPushButton* saveRule_ = nullptr;
  QPushButton* cancelRule_ = nullptr;
  QPushButton* deleteRule_ = nullptr;
  QPushButton* newDate_ = nullptr;
  QPushButton* saveDate_ = nullptr;
  QPushButton* cancelDate_ = nullptr;
  QPushButton* deleteDate_ = nullptr;
  QPushButton* close_ = nullptr;
};
