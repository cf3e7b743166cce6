/*
 * Splits a server setting into host and port, and keeps for each server the permission to log in
 * without encryption. Reading and writing that permission both validate the setting through
 * ParseServerAddress first, so one that does not parse is neither allowed nor stored.
 */
#include "feeds/mail/serverlogin.h"

#include "core/settings/qvinifile.h"

namespace {

const QString kSection = QStringLiteral("PlainLogin");
QString caFile;

}  // namespace

TServerAddress ParseServerAddress(const QString& setting)
{
  TServerAddress a;
  const QString text = setting.trimmed();
  // The last colon separates the port. "a:b:25" leaves the host "a:b", which the character check
  // below refuses. On an invalid result Host and Port may be partly filled, so check Valid first.
  const qsizetype colon = text.lastIndexOf(QLatin1Char(':'));
  a.Host = colon < 0 ? text : text.left(colon);
  if (colon >= 0) {
    bool ok = false;
    a.Port = text.mid(colon + 1).toInt(&ok);
    if (!ok || a.Port < 1 || a.Port > 65535)
      return a;
  }
  if (a.Host.isEmpty())
    return a;
  for (const QChar c : a.Host)
    if (c.unicode() <= 0x20 || c == QLatin1Char('/') || c == QLatin1Char('@') || c == QLatin1Char(':'))
      return a;
  a.Valid = true;
  return a;
}

QString PlainLoginKey(const QString& scheme, const QString& setting)
{
  const TServerAddress a = ParseServerAddress(setting);
  // "smtp" with " Mail:25 " gives "smtp:mail:25". The port counts only when given, so "mail" and
  // "mail:587" are separate entries.
  QString key = scheme + QLatin1Char(':') + a.Host.toLower();
  if (a.Port)
    key += QLatin1Char(':') + QString::number(a.Port);
  return key;
}

bool PlainLoginAllowed(const QString& scheme, const QString& setting)
{
  if (!ParseServerAddress(setting).Valid)
    return false;
  return ReadIniString(QvIniName(), kSection, PlainLoginKey(scheme, setting), QString()) ==
         QStringLiteral("1");
}

void SetPlainLoginAllowed(const QString& scheme, const QString& setting, bool allowed)
{
  if (!ParseServerAddress(setting).Valid)
    return;
  // Withdrawing the permission writes an empty value, which reads back as not allowed.
  WriteIniString(QvIniName(), kSection, PlainLoginKey(scheme, setting),
                 allowed ? QStringLiteral("1") : QString());
}

QString PlainLoginWarning()
{
  return QStringLiteral("Without encryption your user name and password travel in clear text and "
                        "anyone on the network can read them. Allow it only for a server you "
                        "trust on a network you trust.");
}

void SetTrustedCaFile(const QString& path)
{
  caFile = path;
}

QString TrustedCaFile()
{
  return caFile;
}
