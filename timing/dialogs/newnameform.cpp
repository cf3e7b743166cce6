#include "timing/dialogs/newnameform.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QVBoxLayout>

#include "core/log/messagebox.h"

TfrmNewName::TfrmNewName(QWidget* parent) : QDialog(parent)
{
  auto* v = new QVBoxLayout(this);
  label_ = new QLabel(this);
  edit_ = new QLineEdit(this);
  auto* existingLabel = new QLabel(QStringLiteral("Existing Histograms:"), this);
  list_ = new QListWidget(this);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  v->addWidget(label_);
  v->addWidget(edit_);
  v->addWidget(existingLabel);
  v->addWidget(list_);
  v->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &TfrmNewName::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &TfrmNewName::reject);
  connect(list_, &QListWidget::itemClicked, this, [this](QListWidgetItem* i) { edit_->setText(i->text()); });
}

void TfrmNewName::SetupHistogram(const QStringList& existing)
{
  setWindowTitle(QStringLiteral("New Histogram Name"));
  label_->setText(QStringLiteral("New Histogram Name:"));
  edit_->clear();
  edit_->setMaxLength(24);
  existing_ = existing;
  list_->clear();
  list_->addItems(existing);
}

QString TfrmNewName::Name() const { return edit_->text().trimmed(); }

void TfrmNewName::accept()
{
  const QString name = Name();
  if (name.isEmpty())
    return;
  if (existing_.contains(name)) {
    const QString q = QStringLiteral("A Histogram with the name \"%1\" already exists.\n"
                                     "Do you want to destroy the existing \"%1\" \n"
                                     "and replace it with the new one?")
                          .arg(name);
    if (MessageDialog(q, mbYes | mbNo) != mrYes)
      return;
  }
  QDialog::accept();
}
