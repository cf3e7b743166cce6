/*
 * Looks up one symbol in two tables and shows the result in a dialog. The constructor makes a
 * value label for each entry of kFields, with the entry as its object name, and the other methods
 * find the labels again by that name. GetData goes from the symbol to its exchange code, then from
 * the code to the group row that holds hours and price format. A step that finds nothing ends the
 * lookup and leaves the remaining labels at their default.
 */
#include "feeds/esignal/symboldataform.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "core/files/directories.h"
#include "core/log/log.h"
#include "feeds/esignal/settingsgrid.h"
#include "feeds/esignal/symbolsettings.h"
#include "platform/dataset.h"

namespace {
// Each text is both a row caption and an object name, so a changed entry needs the same change in
// GetData, which counts on finding its labels.
const char* const kFields[] = {"Exchange", "Open", "Close", "Price Type", "Long Name"};
const QString kUnknown = QStringLiteral("Unknown");
}  // namespace

TSymbolDataForm::TSymbolDataForm(const QString& symbol, QWidget* parent) : QDialog(parent)
{
  setWindowTitle(QStringLiteral("Symbol Data"));
  setObjectName(QStringLiteral("SymbolDataForm"));
  auto* form = new QFormLayout(this);
  symbol_ = new QLineEdit(symbol.trimmed().toUpper(), this);
  symbol_->setObjectName(QStringLiteral("Symbol"));
  auto* get = new QPushButton(QStringLiteral("Get Data"), this);
  get->setObjectName(QStringLiteral("GetData"));
  auto* row = new QHBoxLayout;
  row->addWidget(symbol_, 1);
  row->addWidget(get);
  form->addRow(QStringLiteral("Symbol"), row);
  for (const char* f : kFields) {
    auto* value = new QLabel(kUnknown, this);
    value->setObjectName(QString::fromLatin1(f));
    value->setMinimumWidth(160);
    form->addRow(QString::fromLatin1(f), value);
  }
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
  form->addRow(buttons);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(get, &QPushButton::clicked, this, &TSymbolDataForm::GetData);
}

QLabel* TSymbolDataForm::Field(const QString& name) const
{
  return findChild<QLabel*>(name);
}

QString TSymbolDataForm::FieldText(const QString& name) const
{
  const QLabel* l = Field(name);
  return l ? l->text() : QString();
}

void TSymbolDataForm::GetData()
{
  // The last symbol's values go first; otherwise an early return would leave them standing beside
  // the new symbol.
  for (const char* f : kFields)
    Field(QString::fromLatin1(f))->setText(kUnknown);
  const QString symbol = symbol_->text().trimmed();
  if (symbol.isEmpty())
    return;
  try {
    TDataSet symbols(GetDbDir(), SymbolsTableDef());
    symbols.Open();
    // -1 stands for "not found", so a stored exchange code has to be zero or more to be used.
    int32_t code = -1;
    for (symbols.First(); !symbols.Eof(); symbols.Next())
      if (symbols.AsString(QStringLiteral("Symbol")).trimmed().compare(symbol, Qt::CaseInsensitive) == 0) {
        code = symbols.AsInteger(QStringLiteral("Exchange_Code"));
        break;
      }
    if (code < 0)
      return;
    TDataSet groups(GetDbDir(), SymbolGroupsTableDef());
    groups.Open();
    if (!groups.Locate(QStringLiteral("Exchange_Code"), code))
      return;
    Field("Exchange")->setText(groups.AsString(QStringLiteral("Name")));
    if (groups.AsBoolean(QStringLiteral("ALL_DAY"))) {
      Field("Open")->setText(QStringLiteral("24-Hour"));
      Field("Close")->setText(QStringLiteral("24-Hour"));
    } else {
      Field("Open")->setText(ClockText(groups.AsDouble(QStringLiteral("OpenTime"))));
      Field("Close")->setText(ClockText(groups.AsDouble(QStringLiteral("CloseTime"))));
    }
    Field("Price Type")
        ->setText(PriceFormatTexts().at(PriceFormatIndex(groups.AsString(QStringLiteral("Base_Code")))));
  } catch (const EDataSetError& e) {
    // Labels filled before the error keep their text; the others stay at the default.
    LogError(e.Message());
  }
}

void ShowSymbolDetails(const QString& symbol, QWidget* parent)
{
  // exec returns only when the dialog closes, so the form can live on the stack.
  TSymbolDataForm form(symbol, parent);
  form.exec();
}
