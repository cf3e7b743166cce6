/*
 * Finds the installation root and builds the paths of the folders and files beneath it. The
 * getters for user folders go through UserDir, which asks GetRootDir afresh and looks up the parts
 * of the relative path one after the other, so a folder spelled with other capitals is still
 * found. When no root is found it is an empty string, and a path built on it is relative to the
 * current directory.
 */
#include "core/files/directories.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {
QString WithSlash(QString path)
{
  // An empty path stays empty, since a lone '/' would turn a missing root into the root of the
  // file system.
  if (!path.isEmpty() && !path.endsWith('/'))
    path += '/';
  return path;
}

// Resolves each component of a relative path without regard to case.
QString ResolvePathNoCase(const QString& root, const QString& rel)
{
  QString folder = root;
  const QStringList parts = rel.split('/', Qt::SkipEmptyParts);
  for (int i = 0; i < parts.size(); ++i) {
    // For "BIN/SOUNDS/" the first pass may find "bin"; the second then searches for SOUNDS inside
    // root + "bin/", so each part depends on the spelling found before it.
    folder = ResolveNoCase(folder, parts[i]);
    if (i + 1 < parts.size())
      folder = WithSlash(folder);
  }
  if (rel.endsWith('/'))
    folder = WithSlash(folder);
  return folder;
}

QString UserDir(const QString& rel, bool create)
{
  const QString path = ResolvePathNoCase(GetRootDir(), rel);
  if (create)
    ForceDir(path);
  return path;
}
}  // namespace

QString RootDirFromProgramDir(const QString& programDir)
{
  const QString dir = QDir::fromNativeSeparators(programDir);
  const QStringList parts = dir.split('/');
  for (int i = 0; i < parts.size(); ++i) {
    if (parts[i].compare(QLatin1String("bin"), Qt::CaseInsensitive) == 0) {
      // A relative "bin/..." lies in the current folder.
      if (i == 0)
        return QStringLiteral("./");
      // "/opt/app/bin/tools" gives "/opt/app/"; a part such as "robin" does not match, because
      // whole parts are compared.
      return parts.mid(0, i).join('/') + '/';
    }
  }
  return QString();
}

QString GetRootDir()
{
  const QString over = qEnvironmentVariable("TESSALINE_ROOT");
  if (!over.isEmpty())
    return WithSlash(QDir::fromNativeSeparators(over));
  return RootDirFromProgramDir(QCoreApplication::applicationDirPath());
}

QString ResolveNoCase(const QString& folder, const QString& name)
{
  const QString base = WithSlash(folder);
  if (name.isEmpty())
    return base;
  const QString direct = base + name;
  // The exact spelling wins over an entry that differs in case, and saves listing the folder.
  if (QFileInfo::exists(direct))
    return direct;
  QDir d(base.isEmpty() ? QStringLiteral(".") : base);
  const QStringList entries = d.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
  for (const QString& e : entries)
    if (e.compare(name, Qt::CaseInsensitive) == 0)
      return base + e;
  // Without a match the name keeps the given spelling, which is also the one UserDir creates.
  return direct;
}

QString GetDbDir() { return UserDir("db/", false); }
QString GetSetsDir() { return UserDir("sets/", false); }
QString GetQvSetsDir() { return UserDir("QvSets/", false); }
QString GetSoundsDir() { return UserDir("BIN/SOUNDS/", false); }
QString GetBinDir() { return UserDir("BIN/", false); }
QString GetTemplatesDir() { return UserDir("templates", true); }
QString GetGroupsDir() { return UserDir("Groups", true); }
QString GetDatesDir() { return UserDir("Dates", true); }
QString GetAlertsDir() { return UserDir("alerts", true); }
QString GetExportDir() { return UserDir("Export", true); }

QString GetMatrixCyclesDir()
{
  // Without this test the folder would be created relative to the current directory.
  if (GetRootDir().isEmpty())
    return QString();
  return UserDir("MatrixCycles/", true);
}

QString GetFormulasDir()
{
  if (GetRootDir().isEmpty())
    return QString();
  return UserDir("Formulas/", true);
}

QString GetIniPath() { return UserDir("QV.INI", false); }
QString GetVuZezoIniPath() { return UserDir("VuZezo.Ini", false); }

QString DataFolderPath(const QString& dir)
{
  if (QDir::isAbsolutePath(dir) || GetRootDir().isEmpty())
    return dir;
  return ResolvePathNoCase(WithSlash(UserDir("Data", false)), dir);
}

QString GetTempDir()
{
  return WithSlash(QDir::fromNativeSeparators(QDir::tempPath()));
}

void ForceDir(const QString& path)
{
  if (path.isEmpty())
    return;
  QDir().mkpath(path);
}
