/*
 * Asks for one whole number: Prepare fills the dialog, Execute centres it on the primary screen
 * and runs it modally, and Value then reads the spin box. Value gives a number after Cancel too,
 * so a caller has to look at the result of Execute first.
 */
#include "shell/dialogs/getintegerform.h"

#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QVBoxLayout>

#include "core/log/messagebox.h"

TGetIntegerForm::TGetIntegerForm(QWidget* parent) : QDialog(parent, Qt::Tool)
{
  setWindowTitle(QStringLiteral("Enter"));
  auto* layout = new QVBoxLayout(this);
  prompt_ = new QLabel(this);
  spin_ = new QSpinBox(this);
  auto* buttons = new QDialogButtonBox(this);
  buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
  buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
  connect(buttons, &QDialogButtonBox::accepted, this, [this] { done(mrOk); });
  connect(buttons, &QDialogButtonBox::rejected, this, [this] { done(mrCancel); });
  layout->addWidget(prompt_);
  layout->addWidget(spin_);
  layout->addWidget(buttons);
}

void TGetIntegerForm::Prepare(const QString& caption, const QString& prompt, int maximum,
                              int minimum, int value)
{
  setWindowTitle(caption);
  prompt_->setText(prompt);
  // The range goes first because a spin box clamps its value: under the default range of 0 to 99 a
  // value of 500 would be cut to 99 before a wider range was set.
  spin_->setRange(minimum, maximum);
  spin_->setValue(value);
}

int TGetIntegerForm::Execute(const QString& caption, const QString& prompt, int maximum,
                             int minimum, int value)
{
  Prepare(caption, prompt, maximum, minimum, value);
  if (QScreen* s = QGuiApplication::primaryScreen()) {
    // Centring uses the dialog's size, which has to be fitted to the new texts before the first
    // show.
    adjustSize();
    move(s->availableGeometry().center() - rect().center());
  }
  return exec();
}

int TGetIntegerForm::Value() const { return spin_->value(); }
