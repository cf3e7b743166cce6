// SendEmail against an SMTP server of the test's own that requires STARTTLS
// and AUTH, a server without TLS, and the alert e-mail's settings checks.

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

#include "core/settings/qvinifile.h"
#include "feeds/mail/mailsender.h"
#include "feeds/mail/serverlogin.h"
#include "tests/feeds/fakesecretstore.h"
#include "tests/feeds/testservers.h"
#include "tests/support/testsupport.h"

namespace {

// Picks the journal entries of one kind, in the order the server wrote them. The journal is
// cumulative, so a count covers every send made to that server so far in the test.
std::vector<QJsonObject> Events(const TTestServer& server, const QString& kind)
{
  std::vector<QJsonObject> out;
  for (const QString& line : server.Journal()) {
    const QJsonObject o = QJsonDocument::fromJson(line.toUtf8()).object();
    if (o.value(QStringLiteral("event")).toString() == kind)
      out.push_back(o);
  }
  return out;
}

// Makes a certificate but does not trust it yet; each test decides when to call SetTrustedCaFile,
// which lets the first one see an untrusted server refused.
class SmtpTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    cert = MakeTestCertificate(root.Path());
    ASSERT_TRUE(cert.Ok) << "openssl made no certificate";
  }
  // The trusted file is a process-wide setting and lies in this test's folder, so it is cleared
  // before the folder goes.
  void TearDown() override { SetTrustedCaFile(QString()); }
  // With these arguments the server offers STARTTLS; a test that passes none gets a plain server.
  QStringList TlsArgs() const
  {
    return {QStringLiteral("--tls"), QStringLiteral("--cert"), cert.Cert, QStringLiteral("--key"), cert.Key};
  }
  QString Journal() const { return root.FilePath(QStringLiteral("journal.txt")); }
  TTempRoot root;
  TTestCertificate cert;
  TFakeSecretStore store;
};

TEST_F(SmtpTest, StartTlsMessageReachesEnvelopeRecipientsWithAttachment)
{
  TTestServer server(QStringLiteral("smtpserver.py"), TlsArgs(), Journal());
  ASSERT_GT(server.Port(), 0) << server.FirstLine().toStdString();
  // The length is given because the text ends in bytes outside ASCII. 24 bytes make 32 base64
  // characters, which fit on one line of the message, so the encoded text can be searched for in
  // one piece below.
  const QByteArray picture("GIF89a picture bytes \x01\x02\xff", 24);
  root.WriteFile(QStringLiteral("chart one.gif"), picture);
  const QString attachment = root.FilePath(QStringLiteral("chart one.gif"));

  // An unknown certificate is refused before any login.
  TLogCapture log;
  QString error;
  EXPECT_FALSE(SendEmail(server.Address(), "trader", "s3cret", "me@example.test", "a@example.test",
                         "x", "x", QString(), {}, &error));
  // No login reached the server, so the user name and password were not sent over the refused
  // connection.
  EXPECT_TRUE(Events(server, "auth").empty());
  EXPECT_TRUE(log.Contains(QStringLiteral("Error sending email. :")));

  SetTrustedCaFile(cert.Cert);
  // Each argument carries a trap: blanks and an empty entry among the recipients, a line break in
  // the subject that would start a header of its own, a bare \n in the body, and one attachment
  // that does not exist and must not stop the send.
  ASSERT_TRUE(SendEmail(server.Address(), "trader", "s3cret", "me@example.test",
                        " a@example.test,b@example.test , ,c@example.test",
                        "Chart ES\r\nBcc: hidden@example.test", "first line\nsecond line",
                        attachment, {root.FilePath(QStringLiteral("missing.gif"))}, &error))
      << error.toStdString();

  const auto auth = Events(server, "auth");
  // One login in the whole journal, although this is the second call of SendEmail.
  ASSERT_EQ(auth.size(), 1u);
  EXPECT_TRUE(auth[0].value(QStringLiteral("tls")).toBool());
  EXPECT_EQ(auth[0].value(QStringLiteral("mechanism")).toString(), QStringLiteral("LOGIN"));
  const auto messages = Events(server, "message");
  ASSERT_EQ(messages.size(), 1u);
  const QJsonObject m = messages[0];
  EXPECT_EQ(m.value(QStringLiteral("sender")).toString(), QStringLiteral("me@example.test"));
  EXPECT_EQ(m.value(QStringLiteral("rcpt")).toVariant().toStringList(),
            QStringList({"a@example.test", "b@example.test", "c@example.test"}));
  const QString data = m.value(QStringLiteral("data")).toString();
  // Cuts at the first empty line, where the headers end, so that body text cannot satisfy or spoil
  // the header checks.
  const QString headers = data.left(data.indexOf(QStringLiteral("\r\n\r\n")));
  // CR and LF each became a blank, hence the two blanks before "Bcc:"; the text stays part of the
  // subject.
  EXPECT_TRUE(headers.contains(QStringLiteral("\r\nSubject: Chart ES  Bcc: hidden@example.test")))
      << headers.toStdString();
  // The recipients travel in the envelope alone. A To or Bcc line would show the addresses to each
  // of the others.
  for (const QString& line : headers.split(QStringLiteral("\r\n"))) {
    EXPECT_FALSE(line.startsWith(QStringLiteral("To:"), Qt::CaseInsensitive)) << line.toStdString();
    EXPECT_FALSE(line.startsWith(QStringLiteral("Bcc:"), Qt::CaseInsensitive)) << line.toStdString();
  }
  EXPECT_TRUE(data.contains(QStringLiteral("first line\r\nsecond line")));
  EXPECT_TRUE(data.contains(QStringLiteral("filename=\"chart one.gif\"")));
  EXPECT_TRUE(data.contains(QStringLiteral("Content-Transfer-Encoding: base64")));
  EXPECT_TRUE(data.contains(QString::fromLatin1(picture.toBase64())));
  EXPECT_FALSE(data.contains(QStringLiteral("missing.gif")));
}

TEST_F(SmtpTest, WrongPasswordFailsWithItsLogLine)
{
  TTestServer server(QStringLiteral("smtpserver.py"), TlsArgs(), Journal());
  ASSERT_GT(server.Port(), 0);
  SetTrustedCaFile(cert.Cert);
  TLogCapture log;
  QString error;
  EXPECT_FALSE(SendEmail(server.Address(), "trader", "wrong", "me@example.test", "a@example.test",
                         "s", "b", QString(), {}, &error));
  EXPECT_FALSE(error.isEmpty());
  // The caller's error text and the log line carry the same reason, so the log is checked with the
  // text just returned.
  EXPECT_TRUE(log.Contains(QStringLiteral("Error sending email. :") + error));
  // "wrong" is the password itself, which must not turn up in the log.
  EXPECT_FALSE(log.Contains(QStringLiteral("wrong")));
  EXPECT_TRUE(Events(server, "message").empty());
}

// Without STARTTLS the login would cross the line in clear text, so SendEmail stops before it
// until the user has allowed that for this very address.
TEST_F(SmtpTest, ServerWithoutStartTlsSeesNoLoginUnlessAllowed)
{
  TTestServer server(QStringLiteral("smtpserver.py"), {}, Journal());
  ASSERT_GT(server.Port(), 0);
  QString error;
  EXPECT_FALSE(SendEmail(server.Address(), "trader", "s3cret", "me@example.test", "a@example.test",
                         "s", "b", QString(), {}, &error));
  EXPECT_FALSE(error.isEmpty());
  EXPECT_TRUE(Events(server, "auth").empty());

  // The permission is kept in the ini under the protocol and the address, and the next call picks
  // it up without a restart of the server.
  SetPlainLoginAllowed(QStringLiteral("smtp"), server.Address(), true);
  EXPECT_EQ(ReadIniString(QvIniName(), "PlainLogin", QStringLiteral("smtp:") + server.Address(), ""),
            QStringLiteral("1"));
  EXPECT_TRUE(SendEmail(server.Address(), "trader", "s3cret", "me@example.test", "a@example.test",
                        "s", "b", QString(), {}, &error))
      << error.toStdString();
  const auto auth = Events(server, "auth");
  // The first, refused call adds no login to this count; the one found came after the permission
  // and ran without TLS.
  ASSERT_EQ(auth.size(), 1u);
  EXPECT_FALSE(auth[0].value(QStringLiteral("tls")).toBool());
  EXPECT_EQ(Events(server, "message").size(), 1u);
}

// The server is checked before the sender, so with both missing the log names the server alone. A
// server name of blanks counts as missing.
TEST(SendAlertEmail, MissingSettingsLogOneLineAndSendNothing)
{
  const QString noServer = QStringLiteral(
      "Invalid SMTP Server. Select \"Configure Email...\" from Tools menu. Alert email not sent.");
  const QString noSender = QStringLiteral(
      "Invalid sender email. Select \"Configure Email...\" from Tools menu. Alert email not sent.");
  struct Case {
    const char* server;
    const char* sender;
    QString expected, absent;
  } cases[] = {{"", "me@example.test", noServer, noSender},
               {"  ", "", noServer, noSender},
               {"127.0.0.1:9", "", noSender, noServer}};
  for (const Case& c : cases) {
    // A fresh folder, store and log for each case keep one case's settings and lines out of the
    // next.
    TTempRoot root;
    TFakeSecretStore store;
    WriteIniString(QvIniName(), "FTP", "SMTPServer", c.server);
    WriteIniString(QvIniName(), "FTP", "emailAddress", c.sender);
    TLogCapture log;
    EXPECT_FALSE(SendAlertEmail("a@example.test", "s", "b"));
    ASSERT_EQ(log.Lines().size(), 1u) << c.server;
    EXPECT_EQ(log.Lines()[0].text, c.expected);
    EXPECT_EQ(log.Lines()[0].level, llError);
  }
}

// Port 0 in the result means that none was given, which is why an explicit ":0" is invalid. Blanks
// at the ends are dropped, but a blank inside, an "@", a port that is no number and an empty text
// are refused.
TEST(ServerAddress, HostAndPort)
{
  struct Case {
    const char* text;
    bool valid;
    const char* host;
    int port;
  } cases[] = {{"mail.example.test", true, "mail.example.test", 0},
               {" mail.example.test:465 ", true, "mail.example.test", 465},
               {"mail.example.test:0", false, "", 0},
               {"mail.example.test:smtp", false, "", 0},
               {"a b:25", false, "", 0},
               {"user@host", false, "", 0},
               {"", false, "", 0}};
  for (const Case& c : cases) {
    const TServerAddress a = ParseServerAddress(c.text);
    EXPECT_EQ(a.Valid, c.valid) << c.text;
    // For refused texts the flag alone is checked; host and port are left open.
    if (c.valid) {
      EXPECT_EQ(a.Host, QString(c.host));
      EXPECT_EQ(a.Port, c.port);
    }
  }
}

}  // namespace
