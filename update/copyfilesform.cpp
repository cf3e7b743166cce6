/*
 * Offers the copy of an earlier installation's user files and runs it on the window's own thread.
 * The constructor works out where that installation should be; a click on Copy confirms or asks
 * for the folder and hands it to TUserFileCopy, whose callbacks write to the status label and the
 * error list and keep events flowing. Because events are handled during the copy, copying_ guards
 * both starting and closing. The tables backed up by each run gather in backedUp_, and reject()
 * passes them to the instructions window before the dialog closes.
 */
#include "update/copyfilesform.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/files/directories.h"
#include "core/log/messagebox.h"
#include "update/filecopy.h"
#include "update/installcompleteform.h"
#include "update/installer.h"
#include "update/userfilecopy.h"

namespace {

// Plain text format keeps Qt from reading a note as markup. The label belongs to the parent
// widget.
QLabel* NoteLabel(QWidget* parent, const QString& text)
{
  auto* label = new QLabel(text, parent);
  label->setWordWrap(true);
  label->setTextFormat(Qt::PlainText);
  return label;
}

}  // namespace

// With these hints the window has a title but asks for no close button, so it is left through the
// second button or Escape, both of which end in reject().
TForm1::TForm1(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(QStringLiteral("Copy Previous Qv Files"));

  // No installer is configured: the QuoteCom feed runs on its simulator.
  InstallQuoteComComponents(GetRootDir(), QString());
  root_ = GetRootDir();
  // Only the expected place; whether a folder exists there is tested when Copy is clicked.
  previous_ = PreviousInstallDir(root_);

  auto* layout = new QVBoxLayout(this);
  layout->setSpacing(10);
  auto* question = NoteLabel(this,
                             QStringLiteral("Do you want to copy your user data of Qv4 (workspaces, swings, sets "
                                            "and so on) into this new installation?"));
  QFont bold = question->font();
  bold.setBold(true);
  question->setFont(bold);
  layout->addWidget(question);
  layout->addWidget(NoteLabel(this, QStringLiteral("Price data files are not copied.")));
  layout->addWidget(NoteLabel(this, QStringLiteral("Choose \"Do Not Copy\" for a clean start, or when Qv4 "
                                                   "was not installed on this computer.")));
  layout->addWidget(NoteLabel(this, QStringLiteral("Caution: when you reinstall over a newer installation, "
                                                   "copying replaces the work done since then with the old "
                                                   "files.")));

  status_ = new QLabel(this);
  status_->setObjectName(QStringLiteral("StatusLabel"));
  status_->setTextFormat(Qt::PlainText);
  status_->hide();
  layout->addWidget(status_);

  errors_ = new QListWidget(this);
  errors_->setObjectName(QStringLiteral("ErrorList"));
  errors_->setFixedHeight(110);
  errors_->hide();
  layout->addWidget(errors_);

  auto* row = new QHBoxLayout;
  row->addStretch();
  copy_ = new QPushButton(QStringLiteral("Copy"), this);
  copy_->setObjectName(QStringLiteral("CopyButton"));
  // Enter starts the copy, even with the focus on the other button, since that one is not
  // auto-default.
  copy_->setDefault(true);
  copy_->setAutoDefault(true);
  close_ = new QPushButton(QStringLiteral("Do Not Copy"), this);
  close_->setObjectName(QStringLiteral("CloseButton"));
  close_->setAutoDefault(false);
  row->addWidget(copy_);
  row->addWidget(close_);
  row->addStretch();
  layout->addStretch();
  layout->addLayout(row);
  setFixedWidth(480);

  connect(copy_, &QPushButton::clicked, this, &TForm1::CopyClick);
  connect(close_, &QPushButton::clicked, this, &TForm1::reject);
}

// With show false the line is stored while a hidden list stays hidden; CopyClick reveals it when
// the run ends.
void TForm1::AddErrorLine(const QString& line, bool show)
{
  auto* item = new QListWidgetItem(line, errors_);
  item->setForeground(Qt::red);
  item->setToolTip(line);
  if (show && errors_->isHidden()) {
    errors_->show();
    adjustSize();
  }
}

QString TForm1::PickFolder()
{
  QFileDialog dialog(this, QStringLiteral("Locate the Qv4 folder"));
  dialog.setObjectName(QStringLiteral("LocateFolderDialog"));
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setOption(QFileDialog::ShowDirsOnly);
  dialog.setFileMode(QFileDialog::Directory);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  // Browsing starts beside the expected folder: for "/opt/Qv4" that is "/opt".
  const QString start = QFileInfo(previous_).absolutePath();
  if (QFileInfo(start).isDir())
    dialog.setDirectory(start);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
    return QString();
  return QDir::fromNativeSeparators(dialog.selectedFiles().first());
}

bool TForm1::LocatePrevious()
{
  if (!previous_.isEmpty() && QFileInfo(previous_).isDir())
    return true;
  // All three texts go into one arg() call, so a "%3" inside the path is shown as it is and not
  // replaced.
  const QString question =
      QStringLiteral("Cannot find original Qv4 folder. Do you want locate it?%1  ( Expected path is \"%2\" )%3")
          .arg(QStringLiteral("\n\n"), previous_, QStringLiteral("\n"));
  if (MessageDialog(question, mbYes | mbNo) != mrYes)
    return false;
  const QString picked = PickFolder();
  if (picked.isEmpty())
    return false;
  // The choice is kept, so a second copy starts from this folder without asking while it exists.
  previous_ = picked;
  return true;
}

void TForm1::CopyClick()
{
  if (copying_)
    return;
  errors_->clear();
  if (!LocatePrevious())
    return;

  // Set after the folder questions, so answering No or cancelling leaves the window ready for
  // another try.
  copying_ = true;
  copy_->setEnabled(false);
  close_->setEnabled(false);
  status_->show();
  adjustSize();

  TUserFileCopyEvents events;
  events.status = [this](const QString& text) { status_->setText(text); };
  events.error = [this](const QString& line, bool show) { AddErrorLine(line, show); };
  // This lets the window repaint during the copy, but also delivers clicks and Escape; the
  // disabled buttons and copying_ are what stop a second run or a close in the middle.
  events.processEvents = [] { QCoreApplication::processEvents(); };
  events.showMessage = [](const QString& text) { ShowMessageBox(text); };
  TUserFileCopy work(previous_, std::move(events));
  work.CopyAll();
  // Copy can be run more than once, so tables are merged without regard to case and each is named
  // once in the instructions.
  for (const QString& table : work.BackedUpTables())
    if (!backedUp_.contains(table, Qt::CaseInsensitive))
      backedUp_ << table;

  // Errors are never left out of sight.
  if (errors_->count() > 0 && errors_->isHidden()) {
    errors_->show();
    adjustSize();
  }
  close_->setText(QStringLiteral("Close"));
  copy_->setEnabled(true);
  close_->setEnabled(true);
  copying_ = false;
}

void TForm1::reject()
{
  if (copying_)
    return;
  if (!instructionsShown_) {
    // Set before exec(), which runs its own event loop, so that another reject() in the meantime
    // cannot open a second instructions window.
    instructionsShown_ = true;
    TInstallCompleteForm instructions(root_, backedUp_, this);
    instructions.exec();
  }
  QDialog::reject();
}
