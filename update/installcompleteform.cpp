/*
 * Builds the closing instructions from the installation root and the list of backed-up tables, and
 * shows them in a read-only modal window. The text comes from a static function, so it can be had
 * without creating the window.
 */
#include "update/installcompleteform.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/files/directories.h"
#include "update/filecopy.h"

QString TInstallCompleteForm::InstructionText(const QString& root, const QStringList& backedUp)
{
  // An empty root leaves no folder to resolve against, and the text then names the relative path
  // "bin/Qv4".
  const QString bin = root.isEmpty() ? QStringLiteral("bin") : ResolveNoCase(root, QStringLiteral("bin"));
  QString text = QStringLiteral(
                     "The installation is complete.\n"
                     "\n"
                     "To start the program, run Qv4 from the installation's bin folder:\n"
                     "    %1\n"
                     "or from a launcher or desktop shortcut that points to that file.\n"
                     "\n"
                     "Your workspaces, swing files, sets, date files and templates are in the new installation "
                     "when you chose \"Copy\": open a workspace again to see its charts.\n"
                     "\n"
                     "Price data files were not copied: the charts read them from the folders they used before, "
                     "so keep those folders where they are.")
                     .arg(JoinPath(bin, QStringLiteral("Qv4")));
  // Joined on after the first text had its place filled, so the numbering starts again at %1. The
  // folder name must keep the same spelling as in RestructureBackupDir, or the user is sent to a
  // folder that does not hold the backups.
  if (!backedUp.isEmpty())
    text += QStringLiteral("\n\nThe tables %1 needed changes and were backed up first, in the folder\n    %2")
                .arg(backedUp.join(QStringLiteral(", ")), JoinPath(root, QStringLiteral("db/ResturctureBackup")));
  return text;
}

TInstallCompleteForm::TInstallCompleteForm(const QString& root, const QStringList& backedUp, QWidget* parent)
    : QDialog(parent)
{
  setWindowTitle(QStringLiteral("Qv Installation Complete"));
  setModal(true);
  auto* layout = new QVBoxLayout(this);
  text_ = new QPlainTextEdit(this);
  text_->setObjectName(QStringLiteral("InstructionText"));
  text_->setReadOnly(true);
  text_->setPlainText(InstructionText(root, backedUp));
  text_->setMinimumSize(460, 260);
  layout->addWidget(text_);
  auto* row = new QHBoxLayout;
  row->addStretch();
  auto* ok = new QPushButton(QStringLiteral("Ok"), this);
  ok->setObjectName(QStringLiteral("OkButton"));
  // Enter closes the window through Ok; Escape closes it too, and TForm1 goes on the same way
  // after either.
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  row->addWidget(ok);
  row->addStretch();
  layout->addLayout(row);
}
