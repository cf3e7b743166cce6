#pragma once
// The zip archive of a backup and the program file made from it: entries are
// regular files only, stored uncompressed under their paths relative to a base
// folder; links are never followed. The program file is the restore stub with
// the archive appended after its last line.

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

// "folder/mask" split at its last '/'; a mask "*.*" matches every name, other
// masks match without regard to case.
struct TBackupPattern {
  QString Folder;  // ends in '/'
  QString Mask;
  static TBackupPattern FromPath(const QString& pattern);
  bool Matches(const QString& fileName) const;
};

class TBackupArchive {
public:
  // Called with the share of the archive written, 0 to 1.
  using TProgress = std::function<void(double)>;
  // Called once for a file that matched but could not be read.
  using TItemFailure = std::function<void(const QString& file)>;

  TBackupArchive();
  ~TBackupArchive();
  TBackupArchive(const TBackupArchive&) = delete;
  TBackupArchive& operator=(const TBackupArchive&) = delete;

  void SetProgress(TProgress progress) { progress_ = std::move(progress); }
  void SetItemFailure(TItemFailure failure) { failure_ = std::move(failure); }

  // Creates the archive `zipPath` anew; entry names are relative to `baseDir`.
  bool Open(const QString& zipPath, const QString& baseDir, QString& error);
  // Adds the matching regular files of the pattern's folder, and with `recursive`
  // those of its subfolders; returns how many went in. Links, devices, pipes
  // and sockets are skipped with a log line.
  int AddPattern(const TBackupPattern& pattern, bool recursive);
  // Adds one regular file under `entryName`.
  bool AddFile(const QString& path, const QString& entryName);
  // Writes the archive; false (with the reason) when it could not be written.
  bool Close(QString& error);
  // Entry names added so far, in order.
  const QStringList& EntryNames() const { return names_; }

private:
  struct TState;
  void AddFolder(const QString& folder, const TBackupPattern& pattern, bool recursive, int& added);

  std::unique_ptr<TState> state_;
  QString baseDir_;
  QStringList names_;
  TProgress progress_;
  TItemFailure failure_;
};

// The program made from a chosen target: the target's file name up to its
// first '.', plus ".sh", in the target's folder.
QString BackupOutputProgram(const QString& target);

// Writes `stubPath` followed by `zipPath` into `outputPath` (through a
// temporary file in its folder), owner-only and executable. The stub must be a
// regular file; false with the reason otherwise.
bool JoinStubAndArchive(const QString& stubPath, const QString& zipPath, const QString& outputPath,
                        QString& error);

// The text of the restore stub that the installation keeps in bin as
// "QvBackupSEA.EXE": a POSIX shell script that restores the archive after its
// last line with unzip into the folder given as its argument, else into the
// "path" of "restore" in the archive's qvRestore.ini. An archive with a name
// holding ".." or starting with '/', or with a link, is refused before anything
// is written.
QByteArray BackupStubScript();
// Writes the stub to `path`, executable; false when it could not be written.
bool InstallBackupStub(const QString& path);
