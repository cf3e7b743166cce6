/*
 * Lays out the body above a right-aligned button row and turns clicks into modal results. OK goes
 * through the virtual accept, so a subclass's override runs; here it saves first and then closes.
 * Cancel closes without saving, and Help leaves the dialog open and needs a context above 0.
 */
#include "core/widgets/optiondialog.h"
#include "core/files/helptopic.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/log/log.h"
#include "core/log/messages.h"

TOptionDialog::TOptionDialog(QWidget* parent, const QString& caption) : QDialog(parent)
{
  setWindowTitle(caption);
  auto* outer = new QVBoxLayout(this);
  body_ = new QVBoxLayout;
  outer->addLayout(body_);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  ok_ = new QPushButton(tr("OK"), this);
  cancel_ = new QPushButton(tr("Cancel"), this);
  help_ = new QPushButton(tr("Help"), this);
  ok_->setDefault(true);
  buttons->addWidget(ok_);
  buttons->addWidget(cancel_);
  buttons->addWidget(help_);
  outer->addLayout(buttons);
  connect(ok_, &QPushButton::clicked, this, &TOptionDialog::accept);
  connect(cancel_, &QPushButton::clicked, this, [this] { done(mrCancel); });
  connect(help_, &QPushButton::clicked, this, [this] {
    if (helpContext_ > 0)
      ShowHelpTopic(helpContext_);
  });
}

void TOptionDialog::accept()
{
  SaveSettings();
  done(mrOk);
}
