/*
 * Hands out the file names for a window's undo snapshots and clears away old ones; writing and
 * reading the snapshots is left to the caller. Push and pop build a name from the manager's base
 * name and its counter, and ask UndoDir for the folder each time, so the folder's owner and rights
 * are checked again on every call.
 */
#include "window/undomanager.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <unistd.h>

#include "core/log/log.h"

namespace {

QString& UndoDirOverride()
{
  // Created on first use and shared by the whole process: SetUndoDir writes it, UndoDir reads it.
  static QString folder;
  return folder;
}

constexpr QFileDevice::Permissions kOwnerOnly =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
constexpr QFileDevice::Permissions kOthers = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                              QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                              QFileDevice::WriteOther | QFileDevice::ExeOther;

// The folder made owner-only; false when it is not a private folder of ours.
bool MakePrivateFolder(const QString& path)
{
  if (!QDir().mkpath(path))
    return false;
  const QFileInfo info(path);
  // mkpath also succeeds on a folder that was already there, and isDir follows links, so link and
  // owner are tested separately.
  if (info.isSymLink() || !info.isDir() || info.ownerId() != uint(::getuid()))
    return false;
  // A folder with mode 0755 has group and other bits set and is narrowed to 0700; one already at
  // 0700 is left as it is.
  if ((info.permissions() & kOthers) != 0 &&
      !QFile::setPermissions(path, kOwnerOnly | QFileDevice::ReadUser | QFileDevice::WriteUser |
                                       QFileDevice::ExeUser))
    return false;
  // A new QFileInfo is needed because the first one may hold cached rights; this also catches a
  // file system that ignores the change.
  return (QFileInfo(path).permissions() & kOthers) == 0;
}

QString DefaultUndoParent()
{
  const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  if (!runtime.isEmpty() && QFileInfo(runtime).isDir())
    return runtime;
  return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
}

bool IsSnapshotName(const QString& name)
{
  if (!name.startsWith(QLatin1String("Qv")) || !name.endsWith(QLatin1String(".~#~")))
    return false;
  // The search starts behind "Qv". In "QvUndo.~#~" it finds 2, and 2 + 4 <= 10 - 4 holds; without
  // "Undo" it gives -1 and the name is refused.
  const int undo = name.indexOf(QLatin1String("Undo"), 2);
  return undo >= 2 && undo + 4 <= name.size() - 4;
}

}  // namespace

QString UndoDir()
{
  QString folder = UndoDirOverride();
  if (folder.isEmpty()) {
    const QString parent = DefaultUndoParent();
    if (parent.isEmpty())
      return QString();
    folder = parent + QStringLiteral("/tessaline-undo");
  }
  if (!MakePrivateFolder(folder)) {
    LogError(QStringLiteral("No private folder for undo snapshots: ") + folder);
    return QString();
  }
  return QDir::cleanPath(folder) + QLatin1Char('/');
}

void SetUndoDir(const QString& folder) { UndoDirOverride() = folder; }

void DeleteUndoFiles()
{
  // Names do not tell runs apart, so snapshots of a live manager would go too; call this before
  // the first push.
  const QString folder = UndoDir();
  if (folder.isEmpty())
    return;
  const QDir dir(folder);
  const QFileInfoList entries = dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System);
  for (const QFileInfo& info : entries) {
    if (!IsSnapshotName(info.fileName()) || info.isSymLink() || !info.isFile() ||
        info.ownerId() != uint(::getuid()))
      continue;
    QFile::remove(info.absoluteFilePath());  // a file that cannot go is left
  }
}

TUndoManager::TUndoManager()
{
  QString digits = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmss"));
  const quint64 random = QRandomGenerator::system()->generate64();
  baseName_ = QStringLiteral("Qv") + digits + QStringLiteral("%1").arg(random, 16, 16, QLatin1Char('0')) +
              QStringLiteral("Undo");
}

QString TUndoManager::PushFileName()
{
  const QString folder = UndoDir();
  const QString name = baseName_ + QString::number(count_) + QStringLiteral(".~#~");
  // The count grows even when the folder is missing, so pushes and pops stay paired. The first
  // push names number 0 and leaves count 1; the next pop goes back to 0 and returns that same
  // name.
  ++count_;
  return folder.isEmpty() ? QString() : folder + name;
}

QString TUndoManager::PopFileName()
{
  if (count_ <= 0)
    return QString();
  --count_;
  const QString folder = UndoDir();
  if (folder.isEmpty())
    return QString();
  return folder + baseName_ + QString::number(count_) + QStringLiteral(".~#~");
}
