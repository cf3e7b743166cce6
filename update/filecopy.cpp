/*
 * Holds the file work beneath the copy of user data: finding the old folder, listing it by mask,
 * choosing destination names and copying single files. The listings and PlanDestinationNames treat
 * names that differ in case as the same file, while the file system may keep them apart. CopyFile
 * reports failure through its return value and error text, and puts the new file in place with its
 * last step.
 */
#include "update/filecopy.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>

// For "/opt/Qv5/" the last slash is dropped, the name is cut back to "/opt/", and the result is
// "/opt/Qv4". A root of "/" leaves nothing after the cut, so it gives "/Qv4".
QString PreviousInstallDir(const QString& root)
{
  if (root.isEmpty())
    return QString();
  QString parent = root.left(root.size() - 1);
  while (!parent.isEmpty() && !parent.endsWith('/'))
    parent.chop(1);
  if (parent.isEmpty())
    parent = QStringLiteral("/");
  return parent + QStringLiteral("Qv4");
}

QString JoinPath(const QString& folder, const QString& name)
{
  if (folder.isEmpty())
    return name;
  return folder.endsWith('/') ? folder + name : folder + '/' + name;
}

bool IsRegularFile(const QString& path)
{
  struct stat st {};
  return ::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

bool CopyFile(const QString& source, const QString& destination, QString& error)
{
  error.clear();
  // A device or a pipe would be read without end, or block the open.
  if (!IsRegularFile(source)) {
    error = "\"" + source + "\" is not a regular file";
    return false;
  }
  QFile in(source);
  if (!in.open(QIODevice::ReadOnly)) {
    error = "Unable to read \"" + source + "\": " + in.errorString();
    return false;
  }
  // Asked again of the open handle, because the path may have come to name something else since
  // the first test; the permission bits then belong to the very file being read.
  struct stat st {};
  if (::fstat(in.handle(), &st) != 0 || !S_ISREG(st.st_mode)) {
    error = "\"" + source + "\" is not a regular file";
    return false;
  }
  QSaveFile out(destination);
  if (!out.open(QIODevice::WriteOnly)) {
    error = "Unable to write \"" + destination + "\": " + out.errorString();
    return false;
  }
  // Done before commit(), so the file does not appear under its final name with other permissions.
  if (::fchmod(out.handle(), st.st_mode & 07777) != 0) {
    error = "Unable to write \"" + destination + "\": " + QString::fromLocal8Bit(std::strerror(errno));
    out.cancelWriting();
    return false;
  }
  char buffer[64 * 1024];
  for (;;) {
    const qint64 n = in.read(buffer, sizeof buffer);
    if (n < 0) {
      error = "Unable to read \"" + source + "\": " + in.errorString();
      out.cancelWriting();
      return false;
    }
    if (n == 0)
      break;
    if (out.write(buffer, n) != n) {
      error = "Unable to write \"" + destination + "\": " + out.errorString();
      out.cancelWriting();
      return false;
    }
  }
  // Errors held back until the flush or the rename show up here; on failure the old destination
  // stays.
  if (!out.commit()) {
    error = "Unable to write \"" + destination + "\": " + out.errorString();
    return false;
  }
  return true;
}

QStringList MatchingFiles(const QString& folder, const QString& mask)
{
  // To Qt "*.*" demands a dot, which would miss a file called "README".
  const QString filter = mask == QLatin1String("*.*") ? QStringLiteral("*") : mask;
  // Without QDir::CaseSensitive the name filter ignores case.
  return QDir(folder).entryList({filter}, QDir::Files, QDir::Name | QDir::IgnoreCase);
}

QStringList MatchingEntries(const QString& folder, const QString& mask)
{
  const QString filter = mask == QLatin1String("*.*") ? QStringLiteral("*") : mask;
  return QDir(folder).entryList({filter}, QDir::Files | QDir::System, QDir::Name | QDir::IgnoreCase);
}

bool HasNoFiles(const QString& folder)
{
  return QDir(folder).entryList(QDir::Files | QDir::System | QDir::Hidden).isEmpty();
}

bool LiesWithin(const QString& path, const QString& folder)
{
  const QString p = QFileInfo(path).canonicalFilePath();
  const QString f = QFileInfo(folder).canonicalFilePath();
  if (p.isEmpty() || f.isEmpty())
    return false;
  // The added slash keeps "/a/Qv40" from counting as inside "/a/Qv4"; the root folder already ends
  // in one.
  return p == f || p.startsWith(f.endsWith('/') ? f : f + '/');
}

QStringList PlanDestinationNames(const QStringList& sources, const QStringList& existing)
{
  // Runs parallel to sources; an empty entry means that no name has been chosen yet.
  QStringList planned(sources.size());
  QSet<QString> taken;
  const QSet<QString> sourceNames(sources.begin(), sources.end());
  // A file already spelt like its source keeps that spelling first.
  for (qsizetype i = 0; i < sources.size(); ++i)
    if (existing.contains(sources[i])) {
      planned[i] = sources[i];
      taken.insert(sources[i]);
    }
  // With sources "a.txt" and "A.TXT" and an existing "A.txt", the first takes "A.txt"; the second
  // finds it taken and keeps "A.TXT".
  for (qsizetype i = 0; i < sources.size(); ++i) {
    if (!planned[i].isEmpty())
      continue;
    planned[i] = sources[i];
    for (const QString& e : existing)
      if (e.compare(sources[i], Qt::CaseInsensitive) == 0 && !taken.contains(e) && !sourceNames.contains(e)) {
        planned[i] = e;
        break;
      }
    taken.insert(planned[i]);
  }
  return planned;
}

QStringList SubFolders(const QString& folder)
{
  // Without links, a caller that walks down these folders cannot be led round a loop.
  return QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks,
                                QDir::Name | QDir::IgnoreCase);
}
