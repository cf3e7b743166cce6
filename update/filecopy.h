#pragma once
// Copying the files of a previous installation: whole files through a
// temporary file, folder listings by mask, and where the previous installation
// is looked for.

#include <QString>
#include <QStringList>

// The previous installation beside a root: the parent folder of the root
// (which ends in '/') followed by "Qv4". Empty for an empty root.
QString PreviousInstallDir(const QString& root);

// Copies a whole file. The source is only read; the destination is written to a
// temporary file in its folder and renamed over the old one, so it is either the
// old file or the whole copy. False with `error` set when it cannot.
bool CopyFile(const QString& source, const QString& destination, QString& error);

// The plain files of a folder whose names match the mask without regard to
// case, sorted by name without regard to case. "*.*" stands for every file, as
// it does where the previous installation's masks come from. Hidden files are
// left out.
QStringList MatchingFiles(const QString& folder, const QString& mask);

// The subfolders of a folder, sorted like MatchingFiles; links are left out.
QStringList SubFolders(const QString& folder);

// folder + '/' + name with one '/' between them.
QString JoinPath(const QString& folder, const QString& name);
