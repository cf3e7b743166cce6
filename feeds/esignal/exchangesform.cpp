/*
 * Shows the exchanges in a grid beside editors for the current one, and adds, copies, changes and
 * deletes them. The dialog is in one of three modes: browsing, where the grid moves the data set
 * and the editors follow, or editing or inserting, where the grid is locked. Typed values stay in
 * the editors until Save writes them, so cancelling just shows the record again. A loading flag
 * marks changes made by code, so that they are not taken for user input. After a save or delete
 * the grid is reloaded and the mode returns to browsing.
 */
#include "feeds/esignal/exchangesform.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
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
#include "core/store/recordstore.h"
#include "feeds/esignal/crossoversform.h"
#include "feeds/esignal/settingsgrid.h"
#include "feeds/esignal/symbolsettings.h"
#include "platform/dataset.h"

namespace {
const QString kCode = QStringLiteral("Exchange_Code");
// Used for the exchanges as well as for the daylight rules; both tables are sorted by it.
const QString kName = QStringLiteral("Name");

QPushButton* Button(const QString& text, const QString& name, QWidget* parent)
{
  auto* b = new QPushButton(text, parent);
  b->setObjectName(name);
  return b;
}

// Blanks around the number are allowed: " -5 " passes, while an empty text, a lone "-" or "3.5"
// fails.
bool IntegerText(const QString& text)
{
  bool ok = false;
  text.trimmed().toInt(&ok);
  return ok;
}
}  // namespace

void RunExchangesForm(int32_t exchangeCode, QWidget* parent)
{
  std::unique_ptr<TExchangesForm> form;
  // The guard covers building the form alone; once built, it runs outside the guard and handles
  // data set errors in its own methods.
  try {
    form = std::make_unique<TExchangesForm>(exchangeCode, parent);
  } catch (const EDataSetError& e) {
    LogError(e.Message());
    ShowMessageBox(QStringLiteral("The exchanges could not be opened: ") + e.Message());
    return;
  }
  form->exec();
}

// The order matters: the grid needs the model, the layouts need the editors, and the rules must be
// listed before Reload, because ShowRow looks the record's rule up in that list.
TExchangesForm::TExchangesForm(int32_t exchangeCode, QWidget* parent) : QDialog(parent)
{
  setWindowTitle(QStringLiteral("Exchanges"));
  setObjectName(QStringLiteral("ExchangesForm"));
  groups_ = std::make_unique<TDataSet>(GetDbDir(), SymbolGroupsTableDef());
  groups_->SetIndexFieldName(kName);
  model_ = new TSettingsGridModel(groups_.get(), {groups_->Def().FieldIndex("OpenTime"),
                                                  groups_->Def().FieldIndex("CloseTime")},
                                  this);
  auto* layout = new QHBoxLayout(this);
  grid_ = MakeSettingsGrid(model_, {kName, "OpenTime", "CloseTime", "TimeZoneOffset", "ALL_DAY"}, this);
  grid_->setObjectName(QStringLiteral("ExchangeGrid"));
  grid_->setMinimumWidth(380);
  layout->addWidget(grid_, 1);
  auto* side = new QVBoxLayout;
  layout->addLayout(side);
  BuildEditors();
  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("Name"), name_);
  form->addRow(QStringLiteral("Chart Display Format"), format_);
  form->addRow(allDay_);
  form->addRow(openLabel_, open_);
  form->addRow(closeLabel_, close_);
  form->addRow(QStringLiteral("Hours from GMT"), zone_);
  form->addRow(observe_);
  form->addRow(QStringLiteral("Daylight Minutes"), dst_);
  auto* ruleRow = new QHBoxLayout;
  ruleRow->addWidget(rule_, 1);
  ruleRow->addWidget(editList_);
  form->addRow(QStringLiteral("Daylight Rule"), ruleRow);
  side->addLayout(form);
  auto* buttons = new QGridLayout;
  // Three buttons to a row: Save has index 3 and opens the second row, Close has index 7 and lands
  // in the third row, second column.
  const QPushButton* order[] = {new_, newAllDay_, copy_, save_, cancel_, delete_, help_, closeButton_};
  for (int i = 0; i < int(std::size(order)); ++i)
    buttons->addWidget(const_cast<QPushButton*>(order[i]), i / 3, i % 3);
  side->addLayout(buttons);
  side->addStretch();

  // A grid row number is used directly as the record number, so the model must keep the order of
  // the data set. Selections made by Reload are ignored here, as it calls ShowRow itself at the
  // end.
  connect(grid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex& index) {
            if (loading_ || mode_ != Browsing || !index.isValid())
              return;
            groups_->SetRecNo(index.row());
            ShowRow();
          });
  connect(new_, &QPushButton::clicked, this, [this] { StartInsert(false, false); });
  connect(newAllDay_, &QPushButton::clicked, this, [this] { StartInsert(true, false); });
  connect(copy_, &QPushButton::clicked, this, [this] { StartInsert(false, true); });
  connect(save_, &QPushButton::clicked, this, &TExchangesForm::Save);
  connect(cancel_, &QPushButton::clicked, this, &TExchangesForm::CancelEdit);
  connect(delete_, &QPushButton::clicked, this, &TExchangesForm::DeleteExchange);
  connect(editList_, &QPushButton::clicked, this, &TExchangesForm::EditRules);
  connect(closeButton_, &QPushButton::clicked, this, &QDialog::accept);
  connect(help_, &QPushButton::clicked, this, [] { ShowESignalSettingsHelp(); });

  LoadRules();
  Reload(exchangeCode);
}

TExchangesForm::~TExchangesForm() = default;

void TExchangesForm::BuildEditors()
{
  name_ = new QLineEdit(this);
  name_->setObjectName(QStringLiteral("Name"));
  name_->setMaxLength(30);
  format_ = new QComboBox(this);
  format_->setObjectName(QStringLiteral("ChartDisplayFormat"));
  format_->addItems(PriceFormatTexts());
  allDay_ = new QCheckBox(QStringLiteral("24-Hour Session"), this);
  allDay_->setObjectName(QStringLiteral("AllDay"));
  openLabel_ = new QLabel(QStringLiteral("Open"), this);
  closeLabel_ = new QLabel(QStringLiteral("Close"), this);
  open_ = new QLineEdit(this);
  open_->setObjectName(QStringLiteral("OpenTime"));
  open_->setPlaceholderText(QStringLiteral("hh:mm"));
  close_ = new QLineEdit(this);
  close_->setObjectName(QStringLiteral("CloseTime"));
  close_->setPlaceholderText(QStringLiteral("hh:mm"));
  zone_ = new QLineEdit(this);
  zone_->setObjectName(QStringLiteral("TimeZoneOffset"));
  // The validator still lets unfinished input such as "-" or an empty field stand, so CanSave
  // tests the number again.
  zone_->setValidator(new QIntValidator(-14, 14, zone_));
  observe_ = new QCheckBox(QStringLiteral("Exchange Observes DST"), this);
  observe_->setObjectName(QStringLiteral("ObserveDST"));
  dst_ = new QLineEdit(this);
  dst_->setObjectName(QStringLiteral("DSTOffset"));
  dst_->setValidator(new QIntValidator(-180, 180, dst_));
  rule_ = new QComboBox(this);
  rule_->setObjectName(QStringLiteral("DaylightRule"));

  new_ = Button(QStringLiteral("New"), QStringLiteral("New"), this);
  newAllDay_ = Button(QStringLiteral("New All Day"), QStringLiteral("NewAllDay"), this);
  copy_ = Button(QStringLiteral("Copy"), QStringLiteral("Copy"), this);
  save_ = Button(QStringLiteral("Save"), QStringLiteral("Save"), this);
  cancel_ = Button(QStringLiteral("Cancel"), QStringLiteral("Cancel"), this);
  delete_ = Button(QStringLiteral("Delete..."), QStringLiteral("Delete"), this);
  editList_ = Button(QStringLiteral("Edit List"), QStringLiteral("EditList"), this);
  closeButton_ = Button(QStringLiteral("Close"), QStringLiteral("Close"), this);
  help_ = Button(QStringLiteral("Help"), QStringLiteral("Help"), this);
  // Return in a field must not save by accident. Close is the default button, and it is disabled
  // while an edit is open.
  save_->setAutoDefault(false);
  closeButton_->setDefault(true);

  // The signals textEdited, activated and clicked come from the user alone, not from setText or
  // setChecked, so filling the editors does not start an edit.
  for (QLineEdit* e : {name_, open_, close_, zone_, dst_})
    connect(e, &QLineEdit::textEdited, this, &TExchangesForm::UserChanged);
  for (QComboBox* c : {format_, rule_}) {
    connect(c, &QComboBox::activated, this, &TExchangesForm::UserChanged);
    // The index also changes from code. That refreshes the buttons but leaves the mode as it is,
    // and is skipped while a record is being loaded.
    connect(c, &QComboBox::currentIndexChanged, this, [this] {
      if (!loading_)
        UpdateButtons();
    });
  }
  for (QCheckBox* c : {allDay_, observe_})
    connect(c, &QCheckBox::clicked, this, &TExchangesForm::UserChanged);
}

// Rebuilds the rule list and keeps the choice by record number, not by position, since rules may
// have been added, renamed or removed. If the chosen rule is gone, findData gives -1 and nothing
// is selected.
void TExchangesForm::LoadRules()
{
  const QVariant kept = rule_->currentData();
  rule_->clear();
  try {
    TDataSet rules(GetDbDir(), DaylightSavingsTableDef());
    rules.SetIndexFieldName(kName);
    rules.Open();
    for (rules.First(); !rules.Eof(); rules.Next())
      rule_->addItem(rules.AsString(kName), rules.AsInteger(QStringLiteral("Record_Number")));
  } catch (const EDataSetError& e) {
    LogError(e.Message());
  }
  rule_->setCurrentIndex(kept.isValid() ? rule_->findData(kept) : -1);
}

// Reads the table again and goes to the given exchange, or to the first one when the code is 0 or
// no longer found. Ends in browsing mode with the editors filled.
void TExchangesForm::Reload(int32_t selectCode)
{
  loading_ = true;
  try {
    model_->Reload();
    if (selectCode == 0 || !groups_->Locate(kCode, selectCode))
      groups_->First();
  } catch (const EDataSetError& e) {
    LogError(e.Message());
  }
  // An empty table or a failed open has no current record, so no row is selected and ShowRow
  // empties the editors.
  if (groups_->Active() && groups_->RecNo() >= 0)
    grid_->selectRow(groups_->RecNo());
  loading_ = false;
  SetMode(Browsing);
  ShowRow();
}

// Gives 0 when there is no current record; Save and Reload both take 0 as no exchange.
int32_t TExchangesForm::CurrentCode() const
{
  return groups_->Active() && groups_->RecNo() >= 0 ? groups_->AsInteger(kCode) : 0;
}

// Copies the current record into the editors, or empties them without one. The loading flag holds
// back the button updates of the combo boxes until all fields agree, then one update follows.
void TExchangesForm::ShowRow()
{
  loading_ = true;
  const bool has = groups_->Active() && groups_->RecNo() >= 0;
  const auto text = [&](const QString& f) { return has ? groups_->AsString(f) : QString(); };
  name_->setText(text(kName));
  format_->setCurrentIndex(PriceFormatIndex(text(QStringLiteral("Base_Code"))));
  allDay_->setChecked(has && groups_->AsBoolean(QStringLiteral("ALL_DAY")));
  open_->setText(has ? ClockText(groups_->AsDouble(QStringLiteral("OpenTime"))) : QString());
  close_->setText(has ? ClockText(groups_->AsDouble(QStringLiteral("CloseTime"))) : QString());
  zone_->setText(text(QStringLiteral("TimeZoneOffset")));
  observe_->setChecked(has && groups_->AsBoolean(QStringLiteral("ObserveDST")));
  dst_->setText(text(QStringLiteral("DSTOffset")));
  // Save stores 0 for no rule. A number that is not in the list gives -1 and leaves the box empty.
  rule_->setCurrentIndex(has ? rule_->findData(groups_->AsInteger(QStringLiteral("DaylightSavings_Number"))) : -1);
  loading_ = false;
  UpdateButtons();
}

// Locking the grid keeps the data set on the record being edited, which Save relies on when it
// writes to the current record.
void TExchangesForm::SetMode(TMode mode)
{
  mode_ = mode;
  grid_->setEnabled(mode == Browsing);
  UpdateButtons();
}

// The first change while browsing turns into an edit of the current record. While inserting the
// mode stays, so the entry is still saved as a new record.
void TExchangesForm::UserChanged()
{
  if (loading_)
    return;
  if (mode_ == Browsing) {
    if (!(groups_->Active() && groups_->RecNo() >= 0)) {
      // Without a record the typed text is wiped again.
      ShowRow();   // nothing to edit
      return;
    }
    SetMode(Editing);
  }
  UpdateButtons();
}

// Name and time zone are needed in any case, the two times unless the session lasts all day, and
// the daylight minutes and rule if daylight saving is observed. So an all-day exchange without
// daylight saving needs just a name and a zone such as -5.
bool TExchangesForm::CanSave() const
{
  if (mode_ == Browsing || name_->text().trimmed().isEmpty() || !IntegerText(zone_->text()))
    return false;
  if (!allDay_->isChecked() && (!ParseClock(open_->text()) || !ParseClock(close_->text())))
    return false;
  if (observe_->isChecked() && (!IntegerText(dst_->text()) || !rule_->currentData().isValid()))
    return false;
  return true;
}

// Must run after each change of mode, record or input, as button states and the visibility of the
// time fields are derived afresh from all three.
void TExchangesForm::UpdateButtons()
{
  const bool browsing = mode_ == Browsing;
  const bool has = groups_->Active() && groups_->RecNo() >= 0;
  open_->setVisible(!allDay_->isChecked());
  close_->setVisible(!allDay_->isChecked());
  openLabel_->setVisible(!allDay_->isChecked());
  closeLabel_->setVisible(!allDay_->isChecked());
  save_->setEnabled(CanSave());
  cancel_->setEnabled(!browsing);
  new_->setEnabled(browsing);
  newAllDay_->setEnabled(browsing);
  copy_->setEnabled(browsing && has);
  delete_->setEnabled(browsing && has);
  closeButton_->setEnabled(browsing);
}

// Prepares the editors for a new exchange; the table gets no record before Save. A copy keeps all
// shown values but the name, which must be unique. A new entry starts with daylight saving on and
// no zone, minutes or rule, so Save stays disabled until these are filled in or daylight saving is
// switched off.
void TExchangesForm::StartInsert(bool allDay, bool copy)
{
  if (mode_ != Browsing)
    return;
  // The flag spans the whole filling, so the buttons are worked out once, by SetMode, when all
  // fields are set.
  loading_ = true;
  if (copy) {
    name_->clear();
  } else {
    name_->clear();
    format_->setCurrentIndex(PriceFormatIndex(QString()));
    allDay_->setChecked(allDay);
    open_->setText(allDay ? ClockText(0) : QString());
    close_->setText(allDay ? ClockText(0) : QString());
    zone_->clear();
    dst_->clear();
    rule_->setCurrentIndex(-1);
  }
  observe_->setChecked(copy ? observe_->isChecked() : true);
  loading_ = false;
  SetMode(Inserting);
  name_->setFocus();
}

void TExchangesForm::Save()
{
  if (!CanSave())
    return;
  const QString name = name_->text().trimmed();
  // The record being edited is left out of the duplicate search, or saving it under its own name
  // would be refused. With -1 no row is left out.
  const int skip = mode_ == Editing ? groups_->RecNo() : -1;
  if (TableHoldsText(*groups_, kName, name, skip)) {
    ShowMessageBox(QStringLiteral("A symbol type named \"%1\" exists already.").arg(name));
    return;
  }
  // An edited exchange keeps its code, because its symbols refer to it by that number. A new one
  // gets the next free key, drawn before the record is appended.
  int32_t code = mode_ == Editing ? CurrentCode() : 0;
  try {
    if (code == 0)
      code = groups_->Session().NextKey(groups_->FileName(), kCode);
    if (mode_ == Editing)
      groups_->Edit();
    else
      groups_->Append();
    const bool allDay = allDay_->isChecked();
    groups_->SetFieldValue(kCode, code);
    groups_->SetFieldValue(kName, name);
    groups_->SetFieldValue(QStringLiteral("Base_Code"), PriceFormatLetter(format_->currentIndex()));
    groups_->SetFieldValue(QStringLiteral("ALL_DAY"), allDay);
    // Reading the parsed time without a test is allowed because CanSave has parsed both texts. For
    // an all-day session they may be empty, so they are not parsed and 0 is stored.
    groups_->SetFieldValue(QStringLiteral("OpenTime"), allDay ? 0.0 : *ParseClock(open_->text()));
    groups_->SetFieldValue(QStringLiteral("CloseTime"), allDay ? 0.0 : *ParseClock(close_->text()));
    groups_->SetFieldValue(QStringLiteral("TimeZoneOffset"), zone_->text().trimmed().toInt());
    groups_->SetFieldValue(QStringLiteral("ObserveDST"), observe_->isChecked());
    // Text that is no number gives 0, which can happen here only when daylight saving is off.
    groups_->SetFieldValue(QStringLiteral("DSTOffset"), dst_->text().trimmed().toInt());
    groups_->SetFieldValue(QStringLiteral("DaylightSavings_Number"),
                           rule_->currentData().isValid() ? rule_->currentData().toInt() : 0);
    groups_->Post();
  } catch (const EDataSetError& e) {
    // A record left half written would block the next attempt. The mode and the editors stay as
    // they are, so the user can correct the input and save again.
    if (groups_->State() == TDataSet::dsEdit || groups_->State() == TDataSet::dsInsert)
      groups_->Cancel();
    LogError(e.Message());
    ShowMessageBox(QStringLiteral("The symbol type could not be saved: ") + e.Message());
    return;
  }
  // A new name can move the record within the sort order, so it is found again by its code and not
  // by its row.
  Reload(code);
}

void TExchangesForm::CancelEdit()
{
  SetMode(Browsing);
  ShowRow();
}

// Deletes the current exchange with all symbols that carry its code, after the user has confirmed,
// and then shows the first remaining one.
void TExchangesForm::DeleteExchange()
{
  const int32_t code = CurrentCode();
  if (mode_ != Browsing || !(groups_->Active() && groups_->RecNo() >= 0))
    return;
  if (!ConfirmDelete(QStringLiteral("\"%1\" AND all its symbols?").arg(groups_->AsString(kName))))
    return;
  try {
    TDbSession& s = groups_->Session();
    // The delete works on a table by name within the session, so the symbols table must be open
    // there first.
    if (!s.HasTable(kSymbolsTable))
      s.OpenTable(SymbolsTableDef());
    // Both deletes belong to one transaction and are committed together, so that no symbols are
    // left pointing to a deleted exchange.
    TDbTransaction t(s);
    s.DeleteWhere(kSymbolsTable, kCode, code);
    s.DeleteWhere(groups_->FileName(), kCode, code);
    t.Commit();
  } catch (const EDataSetError& e) {
    LogError(e.Message());
  }
  Reload(0);
}

void TExchangesForm::EditRules()
{
  RunCrossoversForm(this);
  // The list is rebuilt before ShowRow, which searches it for the record's rule number.
  LoadRules();
  ShowRow();
}
