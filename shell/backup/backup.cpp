/*
 * Runs a backup of the user files from command to finished program file. BackupCommand records the
 * installation folder and checks for open windows, BackupUserFiles asks for a target, and
 * RunBackup hands that target and the two pattern lists to the progress form, which does the
 * archiving. The steps share the Backup section of VuZezo.Ini, which keeps the last folder and the
 * last successful target. A cancelled dialog or a refused check ends the chain before the form is
 * created.
 */
#include "shell/backup/backup.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

#include "core/files/directories.h"
#include "core/files/filedialogs.h"
#include "core/log/messages.h"
#include "core/settings/qvinifile.h"
#include "platform/inifile.h"
#include "shell/backup/backuprestoreform.h"
#include "shell/screen/screenmanager.h"

namespace {

const QString kVuZezo = QStringLiteral("VuZezo.Ini");
const QString kSection = QStringLiteral("Backup");

// A user folder of the root by its name in any case, ending in '/'.
QString Folder(const QString& root, const char* name)
{
  // The slash is added only when missing, because callers append the mask directly and the pattern
  // is later split at its last '/'.
  QString f = ResolveNoCase(root, QString::fromLatin1(name));
  return f.endsWith(QLatin1Char('/')) ? f : f + QLatin1Char('/');
}

}  // namespace

QStringList BackupPlainPatterns(const QString& root)
{
  const QString all = QStringLiteral("*.*");
  return {Folder(root, "db") + all,        Folder(root, "sets") + all,
          root + QStringLiteral("*.ini"),  Folder(root, "QvSets") + all,
          Folder(root, "Formulas") + all,  Folder(root, "templates") + QStringLiteral("*.tpl"),
          Folder(root, "alerts") + all,    Folder(root, "Dates") + all,
          Folder(root, "Export") + all};
}

QStringList BackupRecursivePatterns(const QString& root)
{
  return {Folder(root, "Groups") + QStringLiteral("*.*"), Folder(root, "MatrixCycles") + QStringLiteral("*.*")};
}

QString WriteRestoreIni(const QString& folder)
{
  const QString path = QDir(folder).filePath(QStringLiteral("qvRestore.ini"));
  TIniFile ini(path);
  if (!ini.WriteString(QStringLiteral("restore"), QStringLiteral("path"), GetRootDir()))
    return QString();
  return path;
}

void WriteInstallPathValue()
{
  // ReadInstallPathValue must open the same format, scope and names, or it looks in another
  // settings file.
  QSettings key(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Quorvane"), QStringLiteral("Qv"));
  key.setValue(QStringLiteral("Path"), GetRootDir());
}

QString ReadInstallPathValue()
{
  QSettings key(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Quorvane"), QStringLiteral("Qv"));
  return key.value(QStringLiteral("Path")).toString();
}

QString ChooseBackupFile(QWidget* owner)
{
  QString dir = ReadIniString(kVuZezo, kSection, QStringLiteral("Directory"), QStringLiteral("c:"));
  // A remembered folder that has since gone, or a default that does not exist here, falls back to
  // the home folder.
  if (dir.isEmpty() || !QFileInfo(dir).isDir())
    dir = QDir::homePath();
  const QString file = ExecuteSaveDialog(owner, dir, QStringLiteral("Zip files|*.zip|All files|*"), QString(),
                                         QStringLiteral("zip"));
  if (!file.isEmpty())
    WriteIniString(kVuZezo, kSection, QStringLiteral("Directory"), QFileInfo(file).absolutePath());
  return file;
}

bool RunBackup(const QString& target, QWidget* owner)
{
  const QString root = GetRootDir();
  // Checked before the patterns are built, since an empty root would turn them into relative ones
  // such as "*.ini".
  if (root.isEmpty()) {
    ShowMessageBox(QStringLiteral("No installation folder: the program is not in a \"bin\" folder."));
    return false;
  }
  TbackupRestoreForm form(owner);
  form.show();
  const bool made = form.Backup(target, BackupPlainPatterns(root), BackupRecursivePatterns(root));
  form.close();
  if (made)
    ShowMessageBox(QStringLiteral("Backup complete"));
  return made;
}

void BackupUserFiles(QWidget* owner)
{
  const QString target = ChooseBackupFile(owner);
  if (target.isEmpty())
    return;
  // The target is recorded as chosen in the dialog, not under the program file's name.
  if (RunBackup(target, owner))
    WriteIniString(kVuZezo, kSection, QStringLiteral("Last backup"), target);
}

void BackupCommand(QWidget* owner, const TScreenManager* screen)
{
  WriteInstallPathValue();
  QString message;
  // Without a screen manager the check is skipped and the backup goes ahead.
  if (screen && !screen->CanBackup(message)) {
    ShowMessageBox(message);
    return;
  }
  BackupUserFiles(owner);
}
