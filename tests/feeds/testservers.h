#pragma once
// Test servers for mail and FTP: a Python script started on a free port of
// 127.0.0.1, ended by its own time limit or when the object goes, and a
// certificate for 127.0.0.1 made by openssl for each test.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

#include "tests/support/testsupport.h"

struct TTestCertificate {
  QString Cert, Key;
  bool Ok = false;
};

inline TTestCertificate MakeTestCertificate(const QString& folder)
{
  TTestCertificate c{folder + QStringLiteral("cert.pem"), folder + QStringLiteral("key.pem")};
  QProcess openssl;
  openssl.start(QStringLiteral("/usr/bin/openssl"),
                {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                 QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-days"),
                 QStringLiteral("1"), QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"),
                 QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1"),
                 QStringLiteral("-keyout"), c.Key, QStringLiteral("-out"), c.Cert});
  c.Ok = openssl.waitForFinished(30000) && openssl.exitCode() == 0;
  return c;
}

class TTestServer {
public:
  // Runs tests/fixtures/servers/<script> with the arguments and a journal file;
  // Port() is 0 when the server did not start.
  TTestServer(const QString& script, QStringList args, const QString& journal) : journal_(journal)
  {
    args.prepend(FixturePath(QStringLiteral("servers/") + script));
    args << QStringLiteral("--journal") << journal;
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.start(QStringLiteral("/usr/bin/python3"), args);
    QByteArray out;
    while (process_.waitForReadyRead(15000)) {
      out += process_.readAll();
      if (out.contains('\n'))
        break;
    }
    if (out.startsWith("PORT "))
      port_ = out.mid(5).trimmed().toInt();
    else
      firstLine_ = QString::fromUtf8(out).trimmed();
  }
  ~TTestServer()
  {
    process_.kill();
    process_.waitForFinished(5000);
  }
  int Port() const { return port_; }
  QString FirstLine() const { return firstLine_; }
  QString Address() const { return QStringLiteral("127.0.0.1:%1").arg(port_); }
  QStringList Journal() const
  {
    QFile f(journal_);
    if (!f.open(QIODevice::ReadOnly))
      return {};
    return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  }

private:
  QProcess process_;
  QString journal_;
  QString firstLine_;
  int port_ = 0;
};
