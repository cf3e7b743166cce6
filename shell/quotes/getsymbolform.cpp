/*
 * Builds the symbol prompt and hands its text back trimmed and in upper case. Each edit of the
 * combo re-checks that text to switch "OK", and Ask runs the dialog modally.
 */
#include "shell/quotes/getsymbolform.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/settings/inicontrols.h"

TGetSymbolForm::TGetSymbolForm(QWidget* parent) : QDialog(parent)
{
  setWindowTitle(QStringLiteral("Symbol"));
  setObjectName(QStringLiteral("GetSymbolForm"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(QStringLiteral("Symbol"), this));
  symbol_ = new QComboBox(this);
  symbol_->setEditable(true);
  // Enter in the edit line must not add the typed text to the list.
  symbol_->setInsertPolicy(QComboBox::NoInsert);
  LoadComboFromIni(QStringLiteral("Symbols"), symbol_);
  // Filling a combo selects its first entry; this makes the prompt open empty.
  symbol_->setCurrentIndex(-1);
  symbol_->setEditText(QString());
  layout->addWidget(symbol_);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  ok_ = buttons->button(QDialogButtonBox::Ok);
  ok_->setText(QStringLiteral("OK"));
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto update = [this] { ok_->setEnabled(!Symbol().isEmpty()); };
  connect(symbol_, &QComboBox::editTextChanged, this, update);
  // No edit signal has come since the connect, so the first state of "OK" is set by hand.
  update();
  resize(240, sizeHint().height());
}

QString TGetSymbolForm::Symbol() const { return symbol_->currentText().trimmed().toUpper(); }

QString TGetSymbolForm::Ask(QWidget* parent)
{
  TGetSymbolForm form(parent);
  if (form.exec() != QDialog::Accepted)
    return {};
  return form.Symbol();
}
