// The FTP session and the "Upload File" dialog against an FTP server of the
// test's own: explicit TLS on control and data, implicit TLS, a server
// without TLS.

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include "core/log/messages.h"
#include "core/settings/qvinifile.h"
#include "feeds/ftp/ftpclient.h"
#include "feeds/ftp/ftpform.h"
#include "feeds/mail/serverlogin.h"
#include "tests/feeds/fakesecretstore.h"
#include "tests/feeds/testservers.h"
#include "tests/support/testsupport.h"

namespace {

// Gives each test a temporary root with a fresh certificate, a home folder holding "charts", and a
// secret store in memory. Tests start their server as a local variable, so it goes away before the
// root that holds its files.
class FtpTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    cert = MakeTestCertificate(root.Path());
    ASSERT_TRUE(cert.Ok);
    // The server's certificate is made for this run, so the client can only verify it if it is
    // named as a trusted authority. The setting outlives the fixture object, hence the reset in
    // TearDown.
    SetTrustedCaFile(cert.Cert);
    home = root.FilePath(QStringLiteral("home"));
    QDir().mkpath(home + QStringLiteral("/charts"));
  }
  void TearDown() override { SetTrustedCaFile(QString()); }
  // Starts the server script with the caller's mode plus the certificate, key and home arguments.
  // An empty mode gives a server without TLS even though the certificate is passed. The journal
  // path is the same for each server a test starts.
  std::unique_ptr<TTestServer> Start(QStringList mode)
  {
    mode << QStringLiteral("--cert") << cert.Cert << QStringLiteral("--key") << cert.Key
         << QStringLiteral("--home") << home;
    return std::make_unique<TTestServer>(QStringLiteral("ftpserver.py"), mode,
                                         root.FilePath(QStringLiteral("journal.txt")));
  }
  QByteArray Stored(const QString& rel) const
  {
    QFile f(home + QLatin1Char('/') + rel);
    // The marker keeps a file that is absent or cannot be opened apart from one that was stored
    // empty.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
  }
  TTempRoot root;
  TTestCertificate cert;
  TFakeSecretStore store;
  QString home;
};

TEST_F(FtpTest, ExplicitTlsListsAndReplacesUnderTheNameAsTyped)
{
  auto server = Start({QStringLiteral("--tls")});
  // A port of 0 means the server did not start; its first output line is then the explanation
  // printed with the failure.
  ASSERT_GT(server->Port(), 0) << server->FirstLine().toStdString();
  TFtpClient client;
  QString error;
  ASSERT_TRUE(client.Connect(server->Address(), "trader", "s3cret", error)) << error.toStdString();
  ASSERT_TRUE(client.ChangeDir(QStringLiteral("charts"), error)) << error.toStdString();
  const QString name = QStringLiteral("Qv5_ES daily #1_Mar_05_07.gif");
  // The first content is longer than the second on purpose: an upload that overwrote without
  // truncating would leave a tail after "second" and fail the comparison below.
  ASSERT_TRUE(client.Upload("first, longer content", name, error)) << error.toStdString();
  ASSERT_TRUE(client.Upload("second", name, error)) << error.toStdString();
  EXPECT_EQ(Stored(QStringLiteral("charts/") + name), QByteArray("second"));
  QStringList names;
  ASSERT_TRUE(client.ListNames(names, error)) << error.toStdString();
  // Exactly one entry also shows that the name, with its space and "#", came through unchanged and
  // that the second upload made no additional file.
  EXPECT_EQ(names, QStringList{name});

  // An upload name must be a bare file name. Both a climb out of the folder and a path into a
  // subfolder are refused, and the home folder is checked below for a stray file.
  EXPECT_FALSE(client.Upload("x", QStringLiteral("../escape.gif"), error));
  EXPECT_FALSE(client.Upload("x", QStringLiteral("sub/escape.gif"), error));
  EXPECT_FALSE(client.ChangeDir(QStringLiteral("missing"), error));
  EXPECT_FALSE(error.isEmpty());
  EXPECT_FALSE(QFile::exists(home + QStringLiteral("/escape.gif")));
  const QStringList journal = server->Journal();
  const qsizetype auth = journal.indexOf(QRegularExpression(QStringLiteral("AUTH (TLS|SSL)")));
  const qsizetype user = journal.indexOf(QRegularExpression(QStringLiteral("USER .*")));
  // indexOf gives -1 for no match, and -1 would pass the "before USER" comparison, so the presence
  // of AUTH is checked first. The order matters because the user name and password must not travel
  // before TLS is requested.
  EXPECT_GE(auth, 0);
  EXPECT_LT(auth, user);
  // PROT P asks for encryption of the data connections too; AUTH by itself covers only the control
  // connection.
  EXPECT_TRUE(journal.contains(QStringLiteral("PROT P")));
}

// Both cases must end unconnected with an error text, but they differ in how far the login gets: a
// wrong password is found out only after USER was sent, while a server without TLS must not even
// learn the user name.
TEST_F(FtpTest, RefusedLoginsAndServers)
{
  struct Case {
    const char* what;
    QStringList mode;
    const char* password;
    bool userSent;
  } cases[] = {{"wrong password", {QStringLiteral("--tls")}, "wrong", true},
               {"server without TLS", {}, "s3cret", false}};
  for (const Case& c : cases) {
    // Both cases share one journal path. Without the removal, the USER line of the first case
    // could be counted against the second, which expects none.
    QFile::remove(root.FilePath(QStringLiteral("journal.txt")));
    auto server = Start(c.mode);
    ASSERT_GT(server->Port(), 0) << c.what;
    TFtpClient client;
    QString error;
    EXPECT_FALSE(client.Connect(server->Address(), "trader", c.password, error)) << c.what;
    EXPECT_FALSE(client.Connected());
    EXPECT_FALSE(error.isEmpty()) << c.what;
    bool userSent = false;
    for (const QString& line : server->Journal())
      userSent = userSent || line.startsWith(QStringLiteral("USER"));
    EXPECT_EQ(userSent, c.userSent) << c.what;
  }
}

TEST_F(FtpTest, PlainServerOnlyWhenAllowed)
{
  auto server = Start({});
  ASSERT_GT(server->Port(), 0);
  // The permission is stored per service and server address, and has to be in place before
  // Connect. The same kind of server is refused in the test above, where no permission is given.
  SetPlainLoginAllowed(QStringLiteral("ftp"), server->Address(), true);
  TFtpClient client;
  QString error;
  ASSERT_TRUE(client.Connect(server->Address(), "trader", "s3cret", error)) << error.toStdString();
  EXPECT_TRUE(client.Upload("plain", QStringLiteral("a.gif"), error)) << error.toStdString();
  EXPECT_EQ(Stored(QStringLiteral("a.gif")), QByteArray("plain"));
}

TEST_F(FtpTest, Port990IsImplicitTls)
{
  auto server = Start({QStringLiteral("--implicit"), QStringLiteral("--port"), QStringLiteral("990")});
  // Binding a port below 1024 often needs special rights, and the port may be taken, so a failed
  // start skips the test instead of failing it.
  if (server->Port() == 0)
    GTEST_SKIP() << "port 990 not available: " << server->FirstLine().toStdString();
  TFtpClient client;
  QString error;
  // Nothing but the port in the address tells the client to use implicit TLS.
  ASSERT_TRUE(client.Connect(QStringLiteral("127.0.0.1:990"), "trader", "s3cret", error))
      << error.toStdString();
  EXPECT_TRUE(client.Upload("implicit", QStringLiteral("b.gif"), error)) << error.toStdString();
  EXPECT_EQ(Stored(QStringLiteral("b.gif")), QByteArray("implicit"));
  // With implicit TLS the handshake comes before the first FTP command, so an AUTH in the journal
  // would mean that the client took the explicit route.
  EXPECT_TRUE(server->Journal().filter(QRegularExpression(QStringLiteral("^AUTH "))).isEmpty());
}

// The dialog as the user drives it: connect, upload, settings; a failed login
// does not try the folder.
TEST_F(FtpTest, UploadFileDialog)
{
  auto server = Start({QStringLiteral("--tls")});
  ASSERT_GT(server->Port(), 0);
  QStringList shown;
  const TMessageBoxResponder previous = SetMessageBoxResponder([&](const TMessageRequest& r) {
    shown << r.text;
    return mrOk;
  });
  // The settings are written before the form is built. The password is left out, and the form
  // opens with the focus on that field.
  WriteIniString(QvIniName(), "FTP", "HostSite", server->Address());
  WriteIniString(QvIniName(), "FTP", "UserName", "trader");
  WriteIniString(QvIniName(), "FTP", "Directory", "charts");
  {
    TFTPForm form("picture", QStringLiteral("Qv5_ES_Mar_05_07.gif"));
    form.show();
    EXPECT_EQ(form.focusWidget(), form.findChild<QLineEdit*>("Password"));
    form.findChild<QLineEdit*>("Password")->setText("wrong");
    form.findChild<QPushButton*>("Connect")->click();
    EXPECT_EQ(shown, QStringList{"Unable to connect to ftp site."});
    // CWD is the command that changes the folder; none in the journal shows that the dialog
    // stopped at the failed login.
    EXPECT_FALSE(server->Journal().filter(QStringLiteral("CWD")).size());
    EXPECT_FALSE(form.findChild<QPushButton*>("Upload")->isEnabled());

    // Cleared so that the next check sees only the second attempt; a successful connection shows
    // no message.
    shown.clear();
    form.findChild<QLineEdit*>("Password")->setText("s3cret");
    form.findChild<QPushButton*>("Connect")->click();
    ASSERT_TRUE(shown.isEmpty()) << shown.join('|').toStdString();
    form.findChild<QPushButton*>("Upload")->click();
    EXPECT_EQ(shown, QStringList{"File upload complete."});
    EXPECT_EQ(form.findChild<QListWidget*>("Files")->count(), 1);
  }
  EXPECT_EQ(Stored(QStringLiteral("charts/Qv5_ES_Mar_05_07.gif")), QByteArray("picture"));
  // The form is gone by now, so these are the settings it left behind. Each default passed here is
  // the opposite of the expected value, so falling back to it would fail the check.
  EXPECT_EQ(ReadIniString(QvIniName(), "FTP", "Password", "x"), QString());
  EXPECT_FALSE(ReadIniBool(QvIniName(), "FTP", "SavePassword", true));
  EXPECT_TRUE(store.secrets.isEmpty());
  SetMessageBoxResponder(previous);
}

}  // namespace
