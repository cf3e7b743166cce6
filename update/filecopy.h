#pragma once
// Copying the files of a previous installation: whole files through a
// temporary file, folder listings by mask, and where the previous installation
// is looked for.

#include <QString>
#include <QStringList>

// The previous installation beside a root: the parent folder of the root
// (which ends in '/') followed by "Qv4". Empty for an empty root.
QString PreviousInstallDir(const QString& root);

// Copies a whole regular file with its permission bits. The source is only
// read; the destination is written to a temporary file in its folder and
// renamed over the old one, so it is either the old file or the whole copy.
// False with `error` set when it cannot, or when the source (followed through
// links) is a device, a pipe or anything else but a regular file.
bool CopyFile(const QString& source, const QString& destination, QString& error);

// Whether the path, followed through links, is a regular file.
bool IsRegularFile(const QString& path);

// The plain files of a folder whose names match the mask without regard to
// case, sorted by name without regard to case. "*.*" stands for every file, as
// it does where the previous installation's masks come from. Hidden files are
// left out.
QStringList MatchingFiles(const QString& folder, const QString& mask);

// As MatchingFiles, but with every entry that is not a folder: devices, pipes
// and broken links too.
QStringList MatchingEntries(const QString& folder, const QString& mask);

// Whether the folder holds no entry but folders.
bool HasNoFiles(const QString& folder);

// Whether path, its links followed, is folder or lies inside it. False when
// either does not exist.
bool LiesWithin(const QString& path, const QString& folder);

// The names under which the sources (names of one folder) go into a folder
// that holds `existing`: a source takes an existing name that differs only in
// case, unless another source is spelt like it or took it already; otherwise
// it keeps its own name. Two sources never get the same name.
QStringList PlanDestinationNames(const QStringList& sources, const QStringList& existing);

// The subfolders of a folder, sorted like MatchingFiles; links are left out.
QStringList SubFolders(const QString& folder);

// folder + '/' + name with one '/' between them.
QString JoinPath(const QString& folder, const QString& name);
