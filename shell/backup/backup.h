#pragma once
// Backup of the user files into a self-restoring program file: the main
// window's "Backup" command and the steps it takes.

#include <QString>
#include <QStringList>

class QWidget;
class TScreenManager;

// The file patterns ("folder/mask") of the backup under `root`: the plain ones,
// whose subfolders stay out, and the recursive ones.
QStringList BackupPlainPatterns(const QString& root);
QStringList BackupRecursivePatterns(const QString& root);

// Writes qvRestore.ini ([restore] path = the installation folder) into
// `folder`; its path, or empty when it could not be written.
QString WriteRestoreIni(const QString& folder);

// The stand-in of the registry value that names the installation folder.
void WriteInstallPathValue();
QString ReadInstallPathValue();

// The save dialog of the target, starting in "Backup"/"Directory" of
// VuZezo.Ini; a new name is accepted. Writes the chosen folder back; empty
// when cancelled.
QString ChooseBackupFile(QWidget* owner);

// Makes the program file of `target` (BackupOutputProgram) and says "Backup
// complete"; false, after the reason was shown, when it was not made.
bool RunBackup(const QString& target, QWidget* owner = nullptr);

// Chooses the target and runs the backup; "Last backup" is written only when
// the program file was made.
void BackupUserFiles(QWidget* owner);

// The main window's "Backup": writes the installation value, refuses while a
// window is open ("Please close workspace first."), then BackupUserFiles.
void BackupCommand(QWidget* owner, const TScreenManager* screen);
