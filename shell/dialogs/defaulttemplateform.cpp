/*
 * Lets the user pick one of the .tpl files of the templates folder and keeps its name in the ini
 * file. The label under the list, not the list itself, holds the value to be stored: moving in the
 * list copies a name there, Clear empties it, and Accept writes whatever it holds. An empty label
 * is thus the way to have no default.
 */
#include "shell/dialogs/defaulttemplateform.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/files/directories.h"
#include "core/log/messagebox.h"
#include "core/settings/qvinifile.h"

namespace {
const QString kLivedata = QStringLiteral("Livedata");
const QString kDefaultTemplate = QStringLiteral("DefaultTemplate");
}  // namespace

QString DefaultLiveTemplate()
{
  return ReadIniString(QvIniName(), kLivedata, kDefaultTemplate, QString());
}

TDefaultTemplateForm::TDefaultTemplateForm(QWidget* parent) : QDialog(parent)
{
  setWindowTitle(QStringLiteral("Default Template"));
  auto* layout = new QVBoxLayout(this);
  list_ = new QListWidget(this);
  selection_ = new QLabel(this);
  selection_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  auto* row = new QHBoxLayout;
  auto* ok = new QPushButton(QStringLiteral("OK"), this);
  auto* clear = new QPushButton(QStringLiteral("Clear"), this);
  row->addStretch();
  row->addWidget(ok);
  row->addWidget(clear);
  layout->addWidget(list_);
  layout->addWidget(selection_);
  layout->addLayout(row);

  const QStringList files =
      QDir(GetTemplatesDir()).entryList({QStringLiteral("*.tpl")}, QDir::Files, QDir::Name | QDir::IgnoreCase);
  list_->addItems(files);
  connect(list_, &QListWidget::currentTextChanged, this,
          [this](const QString& t) { selection_->setText(QFileInfo(t).fileName()); });
  // This fires the slot connected above and puts the first name in the label, so it has to come
  // before the label gets the stored name.
  if (list_->count() > 0)
    list_->setCurrentRow(0);
  const QString stored = DefaultLiveTemplate();
  // This match takes the whole text but ignores case, so a stored "Day.tpl" finds "day.tpl".
  const auto found = list_->findItems(stored, Qt::MatchFixedString);
  if (!stored.isEmpty() && !found.isEmpty())
    list_->setCurrentItem(found.first());
  // Set last, so the label shows the stored name even if its file is no longer in the list, and
  // stays empty when nothing is stored although a row is selected.
  selection_->setText(stored);
  connect(clear, &QPushButton::clicked, this, &TDefaultTemplateForm::Clear);
  connect(ok, &QPushButton::clicked, this, &TDefaultTemplateForm::Accept);
}

QString TDefaultTemplateForm::SelectionText() const { return selection_->text(); }

// Nothing is written until Accept.
void TDefaultTemplateForm::Clear() { selection_->clear(); }

void TDefaultTemplateForm::Accept()
{
  WriteIniString(QvIniName(), kLivedata, kDefaultTemplate, selection_->text());
  done(mrOk);
}
