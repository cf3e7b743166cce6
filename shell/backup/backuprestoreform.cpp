/*
 * Makes a self-extracting backup in one blocking call: a restore ini and the user's files go into
 * a zip inside a temporary folder, and the zip is then joined to a stub program to give the output
 * file. The label and the bar change from inside that call, so they are repainted directly instead
 * of waiting for the event loop. A step that ends the backup early logs its own detail, shows one
 * general message and returns false. The temporary folder is a local object, so it goes on every
 * way out.
 */
#include "shell/backup/backuprestoreform.h"

#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include "core/files/directories.h"
#include "core/log/log.h"
#include "core/log/messages.h"
#include "shell/backup/backup.h"
#include "shell/backup/backuparchive.h"

namespace {

// Shared by all the early exits of Backup, so the text is the same whichever step failed; the log
// line written just before it tells them apart.
void ShowUnableToCreate()
{
  ShowMessageBox(QStringLiteral("Unable to create self extracting archive.\n"
                                "Be sure QvBackupSEA.EXE is available in BIN directory,\n"
                                " and that there is enough space on the destination drive."));
}

}  // namespace

TbackupRestoreForm::TbackupRestoreForm(QWidget* owner) : QDialog(owner)
{
  setWindowTitle(QStringLiteral("Progress"));
  setObjectName(QStringLiteral("backupRestoreForm"));
  auto* layout = new QVBoxLayout(this);
  status_ = new QLabel(this);
  status_->setMinimumWidth(420);
  status_->setWordWrap(true);
  meter_ = new QProgressBar(this);
  meter_->setRange(0, 100);
  meter_->setValue(0);
  layout->addWidget(status_);
  layout->addWidget(meter_);
}

QString TbackupRestoreForm::StatusText() const
{
  return status_->text();
}

int TbackupRestoreForm::Progress() const
{
  return meter_->value();
}

// Backup keeps the event loop waiting, so an ordinary update would not be drawn until it returned.
// A hidden window skips the forced repaint and just keeps the text.
void TbackupRestoreForm::SetStatus(const QString& text)
{
  status_->setText(text);
  if (isVisible())
    repaint();
}

bool TbackupRestoreForm::Backup(const QString& target, const QStringList& plain, const QStringList& recursive)
{
  // The working archive holds a copy of every user file: it lives in a folder
  // of the user's alone and goes with it.
  QTemporaryDir work(GetTempDir() + QStringLiteral("tessaline-backup-XXXXXX"));
  if (!work.isValid()) {
    LogError(QStringLiteral("Backup: no working folder: ") + work.errorString());
    ShowUnableToCreate();
    return false;
  }
  // Written under the working folder, so it is removed together with the zip; an empty path is the
  // sign of failure.
  const QString restoreIni = WriteRestoreIni(work.path());
  if (restoreIni.isEmpty()) {
    LogError(QStringLiteral("Backup: qvRestore.ini could not be written"));
    ShowUnableToCreate();
    return false;
  }
  const QString zipPath = work.filePath(QStringLiteral("qvBackupTemp.zip"));
  const QString output = BackupOutputProgram(target);
  SetStatus(QStringLiteral("Creating self-extracting archive: ") + output);

  TBackupArchive archive;
  archive.SetProgress([this](double done) {
    // The progress is a fraction, and adding 0.5 before the cut to int rounds to the nearest
    // percent: 0.456 gives 46.1 and so 46.
    meter_->setValue(int(done * 100.0 + 0.5));
    if (isVisible())
      meter_->repaint();
  });
  // A file that fails is named to the user but does not stop the run here; Open, Close and the
  // join decide the result.
  archive.SetItemFailure([](const QString& file) {
    ShowMessageBox(QStringLiteral("An error occurred processing ") + file);
  });
  QString error;
  if (!archive.Open(zipPath, GetRootDir(), error)) {
    LogError(QStringLiteral("Backup: cannot make the archive: ") + error);
    ShowUnableToCreate();
    return false;
  }
  for (const QString& pattern : plain)
    archive.AddPattern(TBackupPattern::FromPath(pattern), false);
  for (const QString& pattern : recursive)
    archive.AddPattern(TBackupPattern::FromPath(pattern), true);
  archive.AddFile(restoreIni, QStringLiteral("qvRestore.ini"));
  // The archive must be finished on disk before JoinStubAndArchive is given its path.
  if (!archive.Close(error)) {
    LogError(QStringLiteral("Backup: the archive could not be written: ") + error);
    ShowUnableToCreate();
    return false;
  }

  SetStatus(QStringLiteral("Copying file to final destination. This may take a minute or so."));
  const QString stub = ResolveNoCase(GetBinDir(), QStringLiteral("QvBackupSEA.EXE"));
  if (!JoinStubAndArchive(stub, zipPath, output, error)) {
    LogError(QStringLiteral("Backup: ") + output + QStringLiteral(" not made: ") + error);
    ShowUnableToCreate();
    return false;
  }
  LogInfo(QStringLiteral("Backup: ") + output + QStringLiteral(" made with ") +
          QString::number(archive.EntryNames().size()) + QStringLiteral(" files"));
  // The window closes itself after a success; the failure exits leave it open.
  close();
  return true;
}
