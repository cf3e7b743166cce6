/*
 * Edits daylight savings rules in one grid and the yearly changeover times of the selected rule in
 * another, both backed by database tables. Each side has its own mode, and nothing is written to
 * its data set until Save; Cancel only shows the stored row again. Selecting a rule filters and
 * reloads the dates, and a completed save or delete reloads the grid from the table. The loading
 * flag keeps the form's own changes to grids and fields from being taken for user input, and
 * UpdateButtons derives what is enabled from the two modes.
 */
#include "feeds/esignal/crossoversform.h"

#include <QDateTimeEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "core/files/directories.h"
#include "core/log/log.h"
#include "core/log/messages.h"
#include "feeds/esignal/settingsgrid.h"
#include "feeds/esignal/symbolsettings.h"
#include "platform/dataset.h"

namespace {
const QString kRuleKey = QStringLiteral("Record_Number");
const QString kRuleName = QStringLiteral("Name");
const QString kDateRule = QStringLiteral("daylightSavings_Number");
const QString kYear = QStringLiteral("Year");
const QString kStarts = QStringLiteral("Daylight_DateTime");
const QString kEnds = QStringLiteral("Standard_DateTime");

QPushButton* Button(const QString& text, const QString& name, QWidget* parent)
{
  auto* b = new QPushButton(text, parent);
  b->setObjectName(name);
  // Push buttons in a dialog are auto-default unless told otherwise, so Enter in a text field
  // could press one of them.
  b->setAutoDefault(false);
  return b;
}

QDateTimeEdit* DateEdit(const QString& name, QWidget* parent)
{
  auto* e = new QDateTimeEdit(parent);
  e->setObjectName(name);
  // In UTC the computer's own daylight rules cannot shift or refuse an entered time, which matters
  // for times that lie right at a changeover.
  e->setTimeSpec(Qt::UTC);
  e->setDisplayFormat(QStringLiteral("yyyy-MM-dd hh:mm"));
  return e;
}

bool HasRow(const TDataSet& ds)
{
  // Record numbers start at 0 and match the grid rows; a negative one means there is no current
  // record.
  return ds.Active() && ds.RecNo() >= 0;
}
}  // namespace

void RunCrossoversForm(QWidget* parent)
{
  std::unique_ptr<TCrossoversForm> form;
  try {
    // The constructor opens the tables and can throw, so it runs inside the try; the dialog is
    // executed only after it has succeeded.
    form = std::make_unique<TCrossoversForm>(parent);
  } catch (const EDataSetError& e) {
    LogError(e.Message());
    ShowMessageBox(QStringLiteral("The daylight savings rules could not be opened: ") + e.Message());
    return;
  }
  form->exec();
}

TCrossoversForm::TCrossoversForm(QWidget* parent) : QDialog(parent)
{
  setWindowTitle(QStringLiteral("Daylight Savings Crossovers"));
  setObjectName(QStringLiteral("CrossoversForm"));
  // The session comes first because both data sets work on it. It is also declared before them, so
  // it is destroyed after them.
  session_ = std::make_unique<TDbSession>(GetDbDir());
  session_->OpenTable(DaylightSavingsTableDef());
  session_->OpenTable(CrossoversTableDef());
  rules_ = std::make_unique<TDataSet>(*session_, kDaylightSavingsTable);
  // The handlers use a grid row directly as a record number, so grid and data set must keep the
  // same order.
  rules_->SetIndexFieldName(kRuleName);
  dates_ = std::make_unique<TDataSet>(*session_, kCrossoversTable);
  dates_->SetIndexFieldName(kYear);
  ruleModel_ = new TSettingsGridModel(rules_.get(), {}, this);
  dateModel_ = new TSettingsGridModel(dates_.get(), {}, this);

  auto* layout = new QHBoxLayout(this);
  auto* rulesBox = new QGroupBox(QStringLiteral("Daylight Savings Rules"), this);
  auto* rulesLayout = new QVBoxLayout(rulesBox);
  ruleGrid_ = MakeSettingsGrid(ruleModel_, {kRuleName}, rulesBox);
  ruleGrid_->setObjectName(QStringLiteral("RuleGrid"));
  rulesLayout->addWidget(ruleGrid_, 1);
  ruleName_ = new QLineEdit(rulesBox);
  ruleName_->setObjectName(QStringLiteral("RuleName"));
  ruleName_->setMaxLength(40);
  auto* nameRow = new QFormLayout;
  nameRow->addRow(QStringLiteral("Name"), ruleName_);
  rulesLayout->addLayout(nameRow);
  newRule_ = Button(QStringLiteral("New"), QStringLiteral("NewRule"), rulesBox);
  saveRule_ = Button(QStringLiteral("Save"), QStringLiteral("SaveRule"), rulesBox);
  cancelRule_ = Button(QStringLiteral("Cancel"), QStringLiteral("CancelRule"), rulesBox);
  deleteRule_ = Button(QStringLiteral("Delete..."), QStringLiteral("DeleteRule"), rulesBox);
  auto* ruleButtons = new QHBoxLayout;
  for (QPushButton* b : {newRule_, saveRule_, cancelRule_, deleteRule_})
    ruleButtons->addWidget(b);
  rulesLayout->addLayout(ruleButtons);
  layout->addWidget(rulesBox, 1);

  datesPanel_ = new QGroupBox(QStringLiteral("Crossovers"), this);
  auto* datesLayout = new QVBoxLayout(datesPanel_);
  dateGrid_ = MakeSettingsGrid(dateModel_, {kYear, kStarts, kEnds}, datesPanel_);
  dateGrid_->setObjectName(QStringLiteral("DateGrid"));
  dateGrid_->setMinimumWidth(360);
  datesLayout->addWidget(dateGrid_, 1);
  year_ = new QLineEdit(datesPanel_);
  year_->setObjectName(QStringLiteral("Year"));
  year_->setValidator(new QIntValidator(1900, 2200, year_));
  daylight_ = DateEdit(QStringLiteral("DaylightStarts"), datesPanel_);
  standard_ = DateEdit(QStringLiteral("StandardStarts"), datesPanel_);
  auto* dateForm = new QFormLayout;
  dateForm->addRow(QStringLiteral("Year"), year_);
  dateForm->addRow(QStringLiteral("Daylight time starts"), daylight_);
  dateForm->addRow(QStringLiteral("Standard time starts"), standard_);
  datesLayout->addLayout(dateForm);
  newDate_ = Button(QStringLiteral("New Year"), QStringLiteral("NewDate"), datesPanel_);
  saveDate_ = Button(QStringLiteral("Save Year"), QStringLiteral("SaveDate"), datesPanel_);
  cancelDate_ = Button(QStringLiteral("Cancel Year"), QStringLiteral("CancelDate"), datesPanel_);
  deleteDate_ = Button(QStringLiteral("Delete Year"), QStringLiteral("DeleteDate"), datesPanel_);
  auto* dateButtons = new QHBoxLayout;
  for (QPushButton* b : {newDate_, saveDate_, cancelDate_, deleteDate_})
    dateButtons->addWidget(b);
  datesLayout->addLayout(dateButtons);
  layout->addWidget(datesPanel_, 2);

  close_ = Button(QStringLiteral("Close"), QStringLiteral("Close"), this);
  auto* closeColumn = new QVBoxLayout;
  closeColumn->addWidget(close_);
  closeColumn->addStretch();
  layout->addLayout(closeColumn);

  connect(ruleGrid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex& index) {
            // Rows selected by ReloadRules are ignored here, as it shows the rule and its dates
            // itself. During an edit the record must not move, or Save would write to another
            // rule.
            if (loading_ || ruleMode_ != Browsing || !index.isValid())
              return;
            rules_->SetRecNo(index.row());
            ShowRule();
            ReloadDates(0);
          });
  connect(dateGrid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex& index) {
            if (loading_ || dateMode_ != Browsing || !index.isValid())
              return;
            dates_->SetRecNo(index.row());
            ShowDate();
          });
  // textEdited reports typing but not setText, so ShowRule can fill the field without starting an
  // edit. Without a current rule typing starts no edit either; New has to be pressed first.
  connect(ruleName_, &QLineEdit::textEdited, this, [this] {
    if (ruleMode_ == Browsing && HasRow(*rules_))
      ruleMode_ = Editing;
    UpdateButtons();
  });
  const auto dateEdited = [this] {
    // Unlike textEdited, dateTimeChanged is also sent when the program sets a value. Without this
    // test, showing a row would put the form into Editing.
    if (loading_)
      return;
    if (dateMode_ == Browsing && HasRow(*dates_))
      dateMode_ = Editing;
    UpdateButtons();
  };
  connect(year_, &QLineEdit::textEdited, this, dateEdited);
  connect(daylight_, &QDateTimeEdit::dateTimeChanged, this, dateEdited);
  connect(standard_, &QDateTimeEdit::dateTimeChanged, this, dateEdited);
  connect(newRule_, &QPushButton::clicked, this, [this] {
    // No record is appended yet, so the data set stays on the old rule and Cancel can show it
    // again.
    ruleMode_ = Inserting;
    ruleName_->clear();
    ruleName_->setFocus();
    UpdateButtons();
  });
  connect(saveRule_, &QPushButton::clicked, this, &TCrossoversForm::SaveRule);
  connect(cancelRule_, &QPushButton::clicked, this, [this] {
    ruleMode_ = Browsing;
    ShowRule();
  });
  connect(deleteRule_, &QPushButton::clicked, this, &TCrossoversForm::DeleteRule);
  connect(newDate_, &QPushButton::clicked, this, [this] {
    // Only the year is emptied. The two times of the year shown before stay in the fields as a
    // starting point for the new one.
    dateMode_ = Inserting;
    loading_ = true;
    year_->clear();
    loading_ = false;
    year_->setFocus();
    UpdateButtons();
  });
  connect(saveDate_, &QPushButton::clicked, this, &TCrossoversForm::SaveDate);
  connect(cancelDate_, &QPushButton::clicked, this, [this] {
    dateMode_ = Browsing;
    ShowDate();
  });
  connect(deleteDate_, &QPushButton::clicked, this, &TCrossoversForm::DeleteDate);
  connect(close_, &QPushButton::clicked, this, &QDialog::accept);

  ReloadRules(0);
}

TCrossoversForm::~TCrossoversForm() = default;

int32_t TCrossoversForm::CurrentRule() const
{
  return HasRow(*rules_) ? rules_->AsInteger(kRuleKey) : 0;
}

void TCrossoversForm::ReloadRules(int32_t selectRule)
{
  loading_ = true;
  try {
    ruleModel_->Reload();
    // Falls back to the first row when no rule is asked for or the wanted one is gone, for example
    // after a delete.
    if (selectRule == 0 || !rules_->Locate(kRuleKey, selectRule))
      rules_->First();
  } catch (const EDataSetError& e) {
    LogError(e.Message());
  }
  // The selection signal comes while loading_ is still set and is ignored, so ShowRule and
  // ReloadDates are called below.
  if (HasRow(*rules_))
    ruleGrid_->selectRow(rules_->RecNo());
  loading_ = false;
  // The mode has to be reset before ShowRule, whose call of UpdateButtons reads it.
  ruleMode_ = Browsing;
  ShowRule();
  ReloadDates(0);
}

void TCrossoversForm::ReloadDates(int32_t selectYear)
{
  loading_ = true;
  try {
    // Without a rule the filter is -1 and not the 0 of CurrentRule, because SaveDate treats 0 as a
    // row that has no rule number yet.
    dates_->SetFilter(kDateRule, HasRow(*rules_) ? CurrentRule() : -1);
    dates_->Close();
    dateModel_->Reload();
    if (selectYear == 0 || !dates_->Locate(kYear, selectYear))
      dates_->First();
  } catch (const EDataSetError& e) {
    LogError(e.Message());
  }
  if (HasRow(*dates_))
    dateGrid_->selectRow(dates_->RecNo());
  loading_ = false;
  dateMode_ = Browsing;
  ShowDate();
}

void TCrossoversForm::ShowRule()
{
  ruleName_->setText(HasRow(*rules_) ? rules_->AsString(kRuleName) : QString());
  UpdateButtons();
}

void TCrossoversForm::ShowDate()
{
  // Guards the two setDateTime calls. The flag is cleared at the end and not restored, so a
  // caller's own guarded stretch must be over before this is called.
  loading_ = true;
  const bool has = HasRow(*dates_);
  year_->setText(has ? dates_->AsString(kYear) : QString());
  daylight_->setDateTime(DateTimeToQDateTime(has ? dates_->AsDouble(kStarts) : 0));
  standard_->setDateTime(DateTimeToQDateTime(has ? dates_->AsDouble(kEnds) : 0));
  loading_ = false;
  UpdateButtons();
}

void TCrossoversForm::UpdateButtons()
{
  const bool browsing = ruleMode_ == Browsing;
  // Choosing another rule reloads the dates and would discard an unsaved year, so the rule grid,
  // New and Delete wait until both sides are browsing.
  ruleGrid_->setEnabled(browsing && dateMode_ == Browsing);
  // While a rule is being inserted the dates still belong to the previously selected rule, so they
  // are hidden.
  datesPanel_->setVisible(ruleMode_ != Inserting);
  datesPanel_->setEnabled(browsing && HasRow(*rules_));
  newRule_->setEnabled(browsing && dateMode_ == Browsing);
  saveRule_->setEnabled(!browsing && !ruleName_->text().trimmed().isEmpty());
  cancelRule_->setEnabled(!browsing);
  deleteRule_->setEnabled(browsing && dateMode_ == Browsing && HasRow(*rules_));
  const bool datesBrowsing = dateMode_ == Browsing;
  dateGrid_->setEnabled(datesBrowsing);
  bool yearOk = false;
  year_->text().trimmed().toInt(&yearOk);
  newDate_->setEnabled(datesBrowsing);
  saveDate_->setEnabled(!datesBrowsing && yearOk);
  cancelDate_->setEnabled(!datesBrowsing);
  deleteDate_->setEnabled(datesBrowsing && HasRow(*dates_));
  // Close stays disabled until pending changes are saved or cancelled.
  close_->setEnabled(browsing && datesBrowsing);
}

void TCrossoversForm::SaveRule()
{
  const QString name = ruleName_->text().trimmed();
  if (ruleMode_ == Browsing || name.isEmpty())
    return;
  // An edited rule is left out of the comparison so that it can keep its own name; -1 leaves out
  // no row when inserting.
  if (TableHoldsText(*rules_, kRuleName, name, ruleMode_ == Editing ? rules_->RecNo() : -1)) {
    ShowMessageBox(QStringLiteral("A daylight savings rule named \"%1\" exists already.").arg(name));
    return;
  }
  int32_t key = ruleMode_ == Editing ? CurrentRule() : 0;
  try {
    // A new rule gets the next free number. An edited one keeps its number, which its dates refer
    // to, unless that was 0.
    if (key == 0)
      key = session_->NextKey(kDaylightSavingsTable, kRuleKey);
    if (ruleMode_ == Editing)
      rules_->Edit();
    else
      rules_->Append();
    rules_->SetFieldValue(kRuleKey, key);
    rules_->SetFieldValue(kRuleName, name);
    rules_->Post();
  } catch (const EDataSetError& e) {
    // Takes the data set out of its edit state after a failure. Mode and text stay as they are, so
    // the user can correct the name and save again.
    if (rules_->State() == TDataSet::dsEdit || rules_->State() == TDataSet::dsInsert)
      rules_->Cancel();
    LogError(e.Message());
    ShowMessageBox(QStringLiteral("The rule could not be saved: ") + e.Message());
    return;
  }
  // Selects by number, since a new name can move the rule to another row.
  ReloadRules(key);
}

void TCrossoversForm::DeleteRule()
{
  if (!HasRow(*rules_))
    return;
  const int32_t rule = CurrentRule();
  if (!ConfirmDelete(QStringLiteral("\"%1\" AND all its times").arg(rules_->AsString(kRuleName))))
    return;
  try {
    // One transaction covers both deletes, so that a rule is not removed without its dates or the
    // dates without their rule. Commit is reached only when neither has thrown.
    TDbTransaction t(*session_);
    session_->DeleteWhere(kCrossoversTable, kDateRule, rule);
    session_->DeleteWhere(kDaylightSavingsTable, kRuleKey, rule);
    t.Commit();
  } catch (const EDataSetError& e) {
    LogError(e.Message());
  }
  // Also runs after a failure, so the grids show what the tables really hold.
  ReloadRules(0);
}

void TCrossoversForm::SaveDate()
{
  bool ok = false;
  const int year = year_->text().trimmed().toInt(&ok);
  if (dateMode_ == Browsing || !ok || !HasRow(*rules_))
    return;
  // The data set is filtered to the current rule, so only that rule's years are compared: 2003 may
  // occur once under each rule. Writing the parsed number makes "02003" equal to 2003.
  if (TableHoldsText(*dates_, kYear, QString::number(year), dateMode_ == Editing ? dates_->RecNo() : -1)) {
    ShowMessageBox(QStringLiteral("The rule \"%1\" has dates for %2 already.")
                       .arg(rules_->AsString(kRuleName))
                       .arg(year));
    return;
  }
  try {
    if (dateMode_ == Editing)
      dates_->Edit();
    else
      dates_->Append();
    // Ties a new row to the selected rule; a row that already has a rule number keeps it.
    if (dates_->AsInteger(kDateRule) == 0)
      dates_->SetFieldValue(kDateRule, CurrentRule());
    dates_->SetFieldValue(kYear, year);
    dates_->SetFieldValue(kStarts, QDateTimeToDateTime(daylight_->dateTime()));
    dates_->SetFieldValue(kEnds, QDateTimeToDateTime(standard_->dateTime()));
    dates_->Post();
  } catch (const EDataSetError& e) {
    // As in SaveRule, the open record is given up but the entered values and the mode remain for
    // another try.
    if (dates_->State() == TDataSet::dsEdit || dates_->State() == TDataSet::dsInsert)
      dates_->Cancel();
    LogError(e.Message());
    ShowMessageBox(QStringLiteral("The dates could not be saved: ") + e.Message());
    return;
  }
  // Selects the saved year again, wherever it now stands in the order.
  ReloadDates(year);
}

void TCrossoversForm::DeleteDate()
{
  if (!HasRow(*dates_) || !ConfirmDeleteQuoted(dates_->AsString(kYear)))
    return;
  try {
    // Acts on the current record, which the selection handler keeps in step with the selected grid
    // row.
    dates_->Delete();
  } catch (const EDataSetError& e) {
    LogError(e.Message());
  }
  ReloadDates(0);
}
