/*
 * Formats the application version and deletes files by name or mask; a deletion that fails is
 * logged as a warning and not reported to the caller.
 */
#include "core/files/systemhelpers.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "core/log/log.h"

QString GetVersionText()
{
  const QStringList parts = QCoreApplication::applicationVersion().trimmed().split('.');
  if (parts.isEmpty() || parts.size() > 4)
    return QString();
  QStringList numbers;
  for (const QString& p : parts) {
    bool ok = false;
    const uint n = p.toUInt(&ok);
    if (!ok)
      return QString();
    numbers << QString::number(n);
  }
  while (numbers.size() < 4)
    numbers << QStringLiteral("0");
  return "ver " + numbers.join('.');
}

void ShellDeleteFile(const QString& path)
{
  if (path.trimmed().isEmpty())
    return;
  const QFileInfo info(QDir::fromNativeSeparators(path));
  const QString name = info.fileName();
  // Without a wildcard a missing file or a folder is passed over silently.
  if (!name.contains('*') && !name.contains('?')) {
    if (info.isFile() && !QFile::remove(info.filePath()))
      LogWarning("Cannot delete " + info.filePath());
    return;
  }
  QDir dir = info.dir();
  // The mask applies to this one folder, not to its subfolders, and takes in hidden files.
  const QStringList files = dir.entryList({name}, QDir::Files | QDir::Hidden | QDir::System);
  for (const QString& f : files)
    if (!dir.remove(f))
      LogWarning("Cannot delete " + dir.filePath(f));
}
