#include "update/filecopy.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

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

bool CopyFile(const QString& source, const QString& destination, QString& error)
{
  error.clear();
  QFile in(source);
  if (!in.open(QIODevice::ReadOnly)) {
    error = "Unable to read \"" + source + "\": " + in.errorString();
    return false;
  }
  QSaveFile out(destination);
  if (!out.open(QIODevice::WriteOnly)) {
    error = "Unable to write \"" + destination + "\": " + out.errorString();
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
  if (!out.commit()) {
    error = "Unable to write \"" + destination + "\": " + out.errorString();
    return false;
  }
  return true;
}

QStringList MatchingFiles(const QString& folder, const QString& mask)
{
  const QString filter = mask == QLatin1String("*.*") ? QStringLiteral("*") : mask;
  // Without QDir::CaseSensitive the name filter ignores case.
  return QDir(folder).entryList({filter}, QDir::Files, QDir::Name | QDir::IgnoreCase);
}

QStringList SubFolders(const QString& folder)
{
  return QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks,
                                QDir::Name | QDir::IgnoreCase);
}
