/*
 * Lets the user tie symbols to an exchange: the selected exchange decides which symbols are listed
 * and where new ones go. Each exchange row carries its code, price format index and hours text as
 * item data, so a selection is served without reading the exchange table again. Selecting a row
 * leads through SelectExchange to LoadSymbols; adding or deleting a symbol changes the symbols
 * table and then reloads that list from it. Each of these database methods opens its own dataset,
 * and a dataset error is logged while the dialog stays open.
 */
#include "feeds/esignal/symbolsettingsform.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

#include "core/files/directories.h"
#include "core/log/log.h"
#include "core/log/messages.h"
#include "core/time/dateformat.h"
#include "feeds/esignal/exchangesform.h"
#include "feeds/esignal/settingsgrid.h"
#include "feeds/esignal/symbolsettings.h"


// Connects the signals before LoadExchanges runs, because the row selected there has to reach
// SelectExchange through currentRowChanged. A given symbol is put in the entry box, ready to be
// assigned; an empty one leaves the box free for a list.
TSymbolSettingsForm::TSymbolSettingsForm(const QString& symbol, QWidget* parent) : QDialog(parent)
{
  setWindowTitle(QStringLiteral("Symbol Settings"));
  setObjectName(QStringLiteral("SymbolSettingsForm"));
  auto* grid = new QGridLayout(this);
  exchanges_ = new QListWidget(this);
  exchanges_->setObjectName(QStringLiteral("Exchanges"));
  symbols_ = new QListWidget(this);
  symbols_->setObjectName(QStringLiteral("KnownSymbols"));
  toAdd_ = new QPlainTextEdit(this);
  toAdd_->setObjectName(QStringLiteral("SymbolsToAdd"));
  hours_ = new QLabel(this);
  format_ = new QComboBox(this);
  // Display only: the box follows the selected exchange and is not read back.
  format_->setEnabled(false);
  format_->addItems(PriceFormatTexts());
  add_ = new QPushButton(QStringLiteral("Add"), this);
  delete_ = new QPushButton(QStringLiteral("Delete Symbol"), this);
  auto* step = new QLabel(symbol.isEmpty() ? QStringLiteral("Enter list of symbols for these settings")
                                           : QStringLiteral("Symbol: ") + symbol,
                          this);
  grid->addWidget(new QLabel(QStringLiteral("Symbol Type"), this), 0, 0);
  grid->addWidget(exchanges_, 1, 0, 3, 1);
  grid->addWidget(hours_, 1, 1);
  grid->addWidget(new QLabel(QStringLiteral("Chart Display Format"), this), 2, 1);
  grid->addWidget(format_, 3, 1);
  grid->addWidget(step, 4, 0, 1, 2);
  grid->addWidget(toAdd_, 5, 0);
  grid->addWidget(add_, 5, 1, Qt::AlignTop);
  grid->addWidget(new QLabel(QStringLiteral("Known symbols"), this), 6, 0);
  grid->addWidget(symbols_, 7, 0);
  grid->addWidget(delete_, 7, 1, Qt::AlignTop);
  auto* editTypes = new QPushButton(QStringLiteral("Edit / New Symbol Type"), this);
  editTypes->setObjectName(QStringLiteral("EditSymbolTypes"));
  // Push buttons in a dialog are auto-default, so without this the Enter key could open the
  // exchange editor.
  editTypes->setAutoDefault(false);
  grid->addWidget(editTypes, 0, 1);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Help, this);
  grid->addWidget(buttons, 8, 0, 1, 2);
  connect(buttons, &QDialogButtonBox::helpRequested, this, [] { ShowESignalSettingsHelp(); });
  connect(editTypes, &QPushButton::clicked, this, [this] { EditSymbolTypes(); });
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(add_, &QPushButton::clicked, this, [this] { AddSymbols(); });
  connect(delete_, &QPushButton::clicked, this, [this] { DeleteSymbol(); });
  connect(exchanges_, &QListWidget::currentRowChanged, this, [this](int row) { SelectExchange(row); });
  connect(toAdd_, &QPlainTextEdit::textChanged, this,
          [this] { add_->setEnabled(!toAdd_->toPlainText().trimmed().isEmpty()); });
  connect(symbols_, &QListWidget::currentRowChanged, this, [this](int row) { delete_->setEnabled(row >= 0); });
  toAdd_->setPlainText(symbol);
  add_->setEnabled(!symbol.trimmed().isEmpty());
  delete_->setEnabled(false);
  LoadExchanges();
}

// Keeps the selection by code, not by row, since the list is sorted by name and an edit can shift
// the rows. With nothing selected the code is -1: the form is given 0, and the reload falls back
// to the first row.
void TSymbolSettingsForm::EditSymbolTypes()
{
  const int32_t code = SelectedCode();
  RunExchangesForm(code > 0 ? code : 0, this);
  LoadExchanges(code);
}

// Refills the list in name order and selects the row whose code is selectCode, or the first row
// when no row has it.
void TSymbolSettingsForm::LoadExchanges(int32_t selectCode)
{
  exchanges_->clear();
  int selectRow = 0;
  try {
    TDataSet ds(GetDbDir(), SymbolGroupsTableDef());
    ds.SetIndexFieldName(QStringLiteral("Name"));
    ds.Open();
    for (ds.First(); !ds.Eof(); ds.Next()) {
      auto* item = new QListWidgetItem(ds.AsString(QStringLiteral("Name")), exchanges_);
      const int32_t code = ds.AsInteger(QStringLiteral("Exchange_Code"));
      // The item's constructor has already added it to the list, so its row is the count less one:
      // the third item gives row 2.
      if (code == selectCode)
        selectRow = exchanges_->count() - 1;
      item->setData(Qt::UserRole, code);
      // The index is used directly on the format box, so it has to follow the order of
      // PriceFormatTexts.
      item->setData(Qt::UserRole + 1, PriceFormatIndex(ds.AsString(QStringLiteral("Base_Code"))));
      // This text is shown as the hours and is also compared in AddSymbols to detect an all-day
      // exchange, so both literals must stay equal. Times are fractions of a day: 0.375 and 0.6875
      // give "09:00 - 16:30".
      item->setData(Qt::UserRole + 2,
                    ds.AsBoolean(QStringLiteral("ALL_DAY"))
                        ? QStringLiteral("24-Hour")
                        : FormatDateTime(QStringLiteral("hh:nn"), ds.AsDouble(QStringLiteral("OpenTime"))) +
                              QStringLiteral(" - ") +
                              FormatDateTime(QStringLiteral("hh:nn"), ds.AsDouble(QStringLiteral("CloseTime"))));
    }
  } catch (const EDataSetError& e) {
    LogError(e.Message());
  }
  // Setting the row fires currentRowChanged, which loads the symbols. An empty list has no row to
  // set, so LoadSymbols is called directly to clear the old ones.
  if (exchanges_->count() > 0)
    exchanges_->setCurrentRow(selectRow);
  else
    LoadSymbols();
}

// Gives -1 when no exchange is selected. LoadSymbols and AddSymbols stop only on a negative code,
// so 0 counts as an exchange there.
int32_t TSymbolSettingsForm::SelectedCode() const
{
  const QListWidgetItem* item = exchanges_->currentItem();
  return item ? item->data(Qt::UserRole).toInt() : -1;
}

// A row of -1 means no selection: it blanks the hours, leaves the format box as it was and empties
// the symbol list.
void TSymbolSettingsForm::SelectExchange(int row)
{
  const QListWidgetItem* item = row >= 0 ? exchanges_->item(row) : nullptr;
  hours_->setText(item ? item->data(Qt::UserRole + 2).toString() : QString());
  if (item)
    format_->setCurrentIndex(item->data(Qt::UserRole + 1).toInt());
  LoadSymbols();
}

void TSymbolSettingsForm::LoadSymbols()
{
  // Cleared before anything can fail, so symbols of the previous exchange never stay under the new
  // one.
  symbols_->clear();
  if (SelectedCode() < 0)
    return;
  try {
    TDataSet ds(GetDbDir(), SymbolsTableDef());
    ds.SetFilter(QStringLiteral("Exchange_Code"), SelectedCode());
    ds.SetIndexFieldName(QStringLiteral("Symbol"));
    ds.Open();
    for (ds.First(); !ds.Eof(); ds.Next())
      symbols_->addItem(ds.AsString(QStringLiteral("Symbol")));
  } catch (const EDataSetError& e) {
    LogError(e.Message());
  }
}

// Writes one row per nonblank line, in the order typed. A symbol already in the table is moved to
// the selected exchange: with a row "IBM" under code 3, the line "ibm" added under code 5 turns
// that row into "ibm" with code 5.
void TSymbolSettingsForm::AddSymbols()
{
  const int32_t code = SelectedCode();
  if (code < 0)
    return;
  const bool allDay = exchanges_->currentItem()->data(Qt::UserRole + 2).toString() == QLatin1String("24-Hour");
  try {
    TDataSet ds(GetDbDir(), SymbolsTableDef());
    ds.Open();
    for (const QString& raw : toAdd_->toPlainText().split(QLatin1Char('\n'))) {
      const QString line = raw.trimmed();
      if (line.isEmpty())
        continue;
      // Answering no skips this line only; the lines after it are still handled.
      if (allDay && line.contains(QLatin1String("=2")) &&
          !ConfirmYesNo(QStringLiteral("\"=2\" should be used for day sessions only.\n"
                                       " Are you sure you want to assign this to a 24 hour session?")))
        continue;
      // The scan covers the whole table, not just this exchange, and ignores case and outer
      // spaces, so a symbol is not entered a second time. Stopping at the match leaves the dataset
      // on the row that Edit then changes.
      bool found = false;
      for (ds.First(); !ds.Eof(); ds.Next())
        if (ds.AsString(QStringLiteral("Symbol")).trimmed().compare(line, Qt::CaseInsensitive) == 0) {
          found = true;
          break;
        }
      if (found)
        ds.Edit();
      else
        ds.Append();
      ds.SetFieldValue(QStringLiteral("Symbol"), line);
      ds.SetFieldValue(QStringLiteral("Exchange_Code"), code);
      ds.Post();
    }
  } catch (const EDataSetError& e) {
    LogError(e.Message());
  }
  toAdd_->clear();
  LoadSymbols();
}

// Removes the selected symbol from the table, then reloads the list from what the table now holds.
void TSymbolSettingsForm::DeleteSymbol()
{
  const QListWidgetItem* item = symbols_->currentItem();
  if (!item)
    return;
  try {
    TDataSet ds(GetDbDir(), SymbolsTableDef());
    ds.Open();
    for (ds.First(); !ds.Eof(); ds.Next())
      if (ds.AsString(QStringLiteral("Symbol")) == item->text() &&
          ds.AsInteger(QStringLiteral("Exchange_Code")) == SelectedCode()) {
        ds.Delete();
        break;
      }
  } catch (const EDataSetError& e) {
    LogError(e.Message());
  }
  LoadSymbols();
}

// Later calls do nothing, so a dialog put in place after the first call, such as a test's own
// answer, is not replaced.
void InstallSymbolSettingsForm()
{
  static bool installed = false;
  if (installed)
    return;
  installed = true;
  SetSymbolSettingsDialog([](const QString& symbol) {
    TSymbolSettingsForm form(symbol);
    // Modal: control returns to the caller only after the user closes the form.
    form.exec();
  });
}
