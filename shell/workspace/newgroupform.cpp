/*
 * Asks for a group name and closes with OK once SafeFileNameInFolder takes it and nothing of that
 * name exists in the parent folder; the folder itself is not made here. SetParentFolder must run
 * before exec, since accept checks against parent_.
 */
#include "shell/workspace/newgroupform.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/files/safefilename.h"
#include "core/log/messagebox.h"

TnewGroupForm::TnewGroupForm(QWidget* parent) : QDialog(parent)
{
  setWindowTitle(QStringLiteral("New Group"));
  where_ = new QLabel(this);
  name_ = new QLineEdit(this);
  name_->setObjectName(QStringLiteral("newGroupName"));
  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("Create new group in:"), where_);
  form->addRow(QStringLiteral("New group name"), name_);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &TnewGroupForm::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &TnewGroupForm::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(buttons);
}

void TnewGroupForm::SetParentFolder(const QString& folder)
{
  parent_ = folder;
  // Just the label is cut: for "Tech.old" it shows "Tech", while parent_ keeps the full path.
  QString name = QFileInfo(folder).fileName();
  const int dot = name.indexOf(QLatin1Char('.'));
  if (dot >= 0)
    name = name.left(dot);
  where_->setText(name);
}

QString TnewGroupForm::GroupName() const { return name_->text().trimmed(); }

void TnewGroupForm::accept()
{
  const QString name = GroupName();
  QString why;
  const QString path = SafeFileNameInFolder(parent_, name, why);
  // exists is true for a file as well as a folder, so either kind blocks the name.
  if (path.isEmpty() || QFileInfo::exists(path)) {
    ShowMessageBox(name + QStringLiteral(" is in use, or is not valid"));
    return;
  }
  QDialog::accept();
}
