/*
 * Joins a typed name to a folder after refusing names that could lead out of it, with the reason
 * left in message.
 */
#include "core/files/safefilename.h"

QString SafeFileNameInFolder(const QString& folder, const QString& name, QString& message)
{
  message.clear();
  if (name.trimmed().isEmpty()) {
    message = QStringLiteral("Please enter a file name.");
    return QString();
  }
  if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) ||
      name.contains(QChar(0))) {
    message = QStringLiteral("The file name \"%1\" may not contain \"/\" or \"\\\".").arg(name);
    return QString();
  }
  if (name == QLatin1String(".") || name == QLatin1String("..")) {
    message = QStringLiteral("\"%1\" is not a file name.").arg(name);
    return QString();
  }
  // An empty folder gives the bare name; blanks around a name are kept.
  if (folder.isEmpty() || folder.endsWith(QLatin1Char('/')))
    return folder + name;
  return folder + QLatin1Char('/') + name;
}
