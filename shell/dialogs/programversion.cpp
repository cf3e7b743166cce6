/*
 * Turns the application's version into exactly four dotted numbers, or into an empty string when
 * it is not set, has more than four parts or has a part that is not an unsigned number.
 */
#include "shell/dialogs/programversion.h"

#include <QCoreApplication>
#include <QStringList>

QString ProgramVersionNumbers()
{
  const QString v = QCoreApplication::applicationVersion().trimmed();
  if (v.isEmpty())
    return QString();
  QStringList parts = v.split(QLatin1Char('.'));
  for (const QString& p : parts) {
    bool ok = false;
    // An empty part fails as well, so "1..2" gives no version.
    p.toUInt(&ok);
    if (!ok)
      return QString();
  }
  if (parts.size() > 4)
    return QString();
  while (parts.size() < 4)
    parts << QStringLiteral("0");
  return parts.join(QLatin1Char('.'));
}

QString ProgramVersionText()
{
  const QString n = ProgramVersionNumbers();
  return n.isEmpty() ? QString() : QStringLiteral("ver ") + n;
}
