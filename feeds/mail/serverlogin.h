#pragma once
// How a login reaches a mail or FTP server: host and port from the setting
// ("host" or "host:port"), TLS always, unless QV.INI [PlainLogin] allows a
// login without encryption to that server ("smtp:host[:port]" or
// "ftp:host[:port]" = 1).

#include <QString>

struct TServerAddress {
  QString Host;
  int Port = 0;           // 0 when the setting gives none
  bool Valid = false;
};

// "host", "host:port"; surrounding blanks ignored. Invalid when empty or the
// port is no number from 1 to 65535, or the host holds a blank or a control.
TServerAddress ParseServerAddress(const QString& setting);

// The [PlainLogin] key of a server: scheme ("smtp", "ftp") + ":" + the setting
// trimmed, host in lower case.
QString PlainLoginKey(const QString& scheme, const QString& setting);
bool PlainLoginAllowed(const QString& scheme, const QString& setting);
void SetPlainLoginAllowed(const QString& scheme, const QString& setting, bool allowed);
// The warning shown before a login without encryption is allowed.
QString PlainLoginWarning();

// Certificates are checked against the system's authorities, or against this
// file when one is set (tests).
void SetTrustedCaFile(const QString& path);
QString TrustedCaFile();
