#pragma once
// The work of the update tool's "Copy": the previous installation's user files
// into the new installation, the settings that point into the old one removed,
// and the table fields widened. No windows: the owner sees the work through the
// callbacks.

#include <QString>
#include <QStringList>
#include <functional>

#include "update/tablechanges.h"

struct TUserFileCopyEvents {
  std::function<void(const QString&)> status;  // the status line
  // A line for the error list; show asks for the list to be shown.
  std::function<void(const QString&, bool show)> error;
  std::function<void()> processEvents;         // between files
  TShowMessage showMessage;                    // messages of the table changes
};

class TUserFileCopy {
public:
  // The new installation is GetRootDir(); previous is the old one's folder.
  TUserFileCopy(const QString& previous, TUserFileCopyEvents events);

  QString Root() const { return root_; }
  QString Previous() const { return previous_; }

  // Copies every file of the source folder matching the mask into the
  // destination folder, tables as snapshots. A file that cannot be copied gets
  // an error line and the copy goes on with the next one. Only regular files are
  // copied, and links only when they lead to a file of the previous
  // installation; others are skipped (Skipped()). Two sources whose names differ
  // only in case are both kept. True when every matching file was copied; an
  // empty folder has nothing to copy.
  bool CopyFiles(const QString& source, const QString& mask, const QString& destination);
  // Copies destParent/folder from sourceParent/folder with its files and,
  // recursively, its subfolders. True unless a file or folder failed.
  bool CopyFolderTree(const QString& sourceParent, const QString& folder, const QString& destParent);
  // Removes the settings that hold paths into the old installation.
  void CleanIniFiles();
  // The table changes of the new version, each tried whatever became of the others.
  void RestructureTables();

  // Every step of "Copy" in order; true when the copies all succeeded. Refuses,
  // copying nothing, when one installation lies inside the other.
  bool CopyAll();
  // "Copy Complete !" or "Copy Complete with errors.".
  static QString CompletionText(bool ok);

  const QStringList& Errors() const { return errors_; }
  // Lines naming the files that were not copied because of what they are.
  const QStringList& Skipped() const { return skipped_; }
  // The tables RestructureTables changed, each backed up first.
  const QStringList& BackedUpTables() const { return backedUp_; }

private:
  void Skip(const QString& path, const QString& why);
  // Why the entry of the previous installation is not copied; empty to copy it.
  QString SkipReason(const QString& path) const;
  bool CopyTree(const QString& source, const QString& destination);
  void AddError(const QString& line, bool show);
  bool CopyOneFile(const QString& source, const QString& destination);
  bool CopyMatching(const QString& source, const QString& mask, const QString& destination, bool needFiles);

  QString root_;
  QString previous_;
  TUserFileCopyEvents events_;
  QStringList errors_;
  QStringList skipped_;
  QStringList backedUp_;
};
