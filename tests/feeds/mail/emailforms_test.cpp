// Stored passwords on a fake store, the "Email" dialog of a chart picture sent
// to a local STARTTLS server, and "Capture or Print".

#include <QComboBox>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QCheckBox>
#include <QRadioButton>
#include <gtest/gtest.h>

#include "core/log/messages.h"
#include "core/settings/qvinifile.h"
#include "core/time/datetime.h"
#include "feeds/capture/snapshotsetupform.h"
#include "feeds/mail/emailconfigurationform.h"
#include "feeds/mail/serverlogin.h"
#include "feeds/mail/setupemailform.h"
#include "feeds/mail/storedpasswords.h"
#include "tests/feeds/fakesecretstore.h"
#include "tests/feeds/testservers.h"
#include "tests/support/testsupport.h"

namespace {

QString IniPassword(const char* key)
{
  return ReadIniString(QvIniName(), "FTP", key, "<none>");
}

// Walks one password through its states: clear text in the ini, marker plus secret in the store,
// forgotten, marker without secret, and at last a store that fails. The steps build on each
// other's ini contents, so their order matters.
TEST(StoredPasswords, MarkerClearTextAndNoStore)
{
  TTempRoot root;
  {
    // The inner block ends this store's life before the failing one is made further down.
    TFakeSecretStore store;
    // Old clear text is taken, then moved into the store at the save.
    WriteIniString(QvIniName(), "FTP", "SMTPPassword", "old clear");
    // Loading leaves the ini alone: clear text comes back as it stands and counts as saved. The
    // move into the store is the work of SaveStoredPassword.
    TStoredPassword p = LoadStoredPassword("SMTPPassword");
    EXPECT_EQ(p.Password, QStringLiteral("old clear"));
    EXPECT_TRUE(p.Saved);
    QString message;
    EXPECT_TRUE(SaveStoredPassword("SMTPPassword", p.Password, true, message));
    EXPECT_EQ(IniPassword("SMTPPassword"), QStringLiteral("keyring"));
    EXPECT_EQ(store.secrets.value("FTP/SMTPPassword"), QStringLiteral("old clear"));
    // The same call now meets the marker "keyring" and has to fetch the secret from the store
    // instead of returning the marker itself.
    p = LoadStoredPassword("SMTPPassword");
    EXPECT_EQ(p.Password, QStringLiteral("old clear"));
    // Not saved: the key is emptied and the store forgets it.
    EXPECT_TRUE(SaveStoredPassword("SMTPPassword", "x", false, message));
    EXPECT_EQ(IniPassword("SMTPPassword"), QString());
    EXPECT_FALSE(store.secrets.contains("FTP/SMTPPassword"));
    EXPECT_TRUE(LoadStoredPassword("SMTPPassword").Password.isEmpty());
    // A marker whose secret is gone gives no password.
    WriteIniString(QvIniName(), "FTP", "Password", "keyring");
    // Without a secret behind it, the word "keyring" must not come back as if it were the
    // password.
    EXPECT_TRUE(LoadStoredPassword("Password").Password.isEmpty());
  }
  {
    // The argument true makes the store fail, as on a machine without a keyring.
    TFakeSecretStore broken(true);
    WriteIniString(QvIniName(), "FTP", "Password", "old clear");
    QString message;
    // A failed save still empties the ini key, so the clear text written two lines above does not
    // stay on disk, and the message tells the user why nothing was saved.
    EXPECT_FALSE(SaveStoredPassword("Password", "typed", true, message));
    EXPECT_FALSE(message.isEmpty());
    EXPECT_FALSE(PasswordStoreAvailable());
    EXPECT_EQ(IniPassword("Password"), QString());
    // Reads the whole file as bytes, not one key, so a password that landed under another key or
    // section would be found as well.
    const QString ini = QString::fromUtf8([&] {
      QFile f(root.FilePath("QV.INI"));
      f.open(QIODevice::ReadOnly);
      return f.readAll();
    }());
    EXPECT_FALSE(ini.contains("typed"));
    EXPECT_FALSE(ini.contains("old clear"));
    // Kept in memory for this run only.
    const TStoredPassword p = LoadStoredPassword("Password");
    EXPECT_EQ(p.Password, QStringLiteral("typed"));
    // Saved is false although a password is there; the dialog can fill its field and leave the box
    // unticked.
    EXPECT_FALSE(p.Saved);
  }
}

// Accepts the dialog once with a working store and once with a failing one, then opens it a third
// time to see what the failure left behind.
TEST(EmailConfiguration, SavesToTheStoreOrDisablesTheBox)
{
  TTempRoot root;
  TFakeSecretStore store;
  {
    TEMailConfigurationForm form;
    form.findChild<QLineEdit*>("ServerName")->setText(" mail.example.test ");
    form.findChild<QLineEdit*>("SenderAddress")->setText("me@example.test");
    form.findChild<QLineEdit*>("UserName")->setText("trader");
    form.findChild<QLineEdit*>("Password")->setText("s3cret");
    form.findChild<QCheckBox*>()->setChecked(true);
    form.accept();
  }
  // The blanks typed around the server name are gone: " mail.example.test " is stored as
  // "mail.example.test".
  EXPECT_EQ(ReadIniString(QvIniName(), "FTP", "SMTPServer", ""), QStringLiteral("mail.example.test"));
  EXPECT_EQ(IniPassword("SMTPPassword"), QStringLiteral("keyring"));
  EXPECT_EQ(store.secrets.value("FTP/SMTPPassword"), QStringLiteral("s3cret"));

  // The fake made last takes over while the first one still lives, so from here on saving fails.
  TFakeSecretStore broken(true);
  QStringList shown;
  // Answers each message box with OK and keeps its text; a real modal box would wait for a click
  // and hang the test.
  const auto previous = SetMessageBoxResponder([&](const TMessageRequest& r) {
    shown << r.text;
    return mrOk;
  });
  {
    TEMailConfigurationForm form;
    form.findChild<QLineEdit*>("Password")->setText("typed");
    form.findChild<QCheckBox*>()->setChecked(true);
    form.accept();
  }
  EXPECT_EQ(shown.size(), 1);
  EXPECT_EQ(IniPassword("SMTPPassword"), QString());
  // A new form in the same run shows the typed password, which by now exists in memory alone, with
  // the save box greyed and unticked.
  TEMailConfigurationForm again;
  QCheckBox* save = nullptr;
  for (QCheckBox* b : again.findChildren<QCheckBox*>())
    if (b->text() == QLatin1String("Save password in QV.ini"))
      save = b;
  ASSERT_NE(save, nullptr);
  EXPECT_FALSE(save->isEnabled());
  EXPECT_FALSE(save->isChecked());
  EXPECT_EQ(again.findChild<QLineEdit*>("Password")->text(), QStringLiteral("typed"));
  // The responder holds a reference to the local list, so the previous one has to be back before
  // that list goes.
  SetMessageBoxResponder(previous);
}

// Sends to a local TLS server with a throwaway certificate, a private temp folder and message
// boxes that answer themselves. All three are process-wide settings, so TearDown has to undo what
// SetUp changed.
class EmailChartTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    cert = MakeTestCertificate(root.Path());
    ASSERT_TRUE(cert.Ok);
    // The certificate comes from the test itself; the client accepts the server because this file
    // is named as its trusted authority.
    SetTrustedCaFile(cert.Cert);
    tmp = root.FilePath("tmp");
    QDir().mkpath(tmp);
    oldTmp = qgetenv("TMPDIR");
    // Points temporary files at an empty folder of the test's own, so anything a send leaves
    // behind can be seen there afterwards.
    qputenv("TMPDIR", tmp.toUtf8());
    previous = SetMessageBoxResponder([this](const TMessageRequest& r) {
      shown << r.text;
      return mrOk;
    });
    picture = QImage(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
  }
  void TearDown() override
  {
    // The responder captures this fixture, so it must be gone before the fixture is destroyed.
    SetMessageBoxResponder(previous);
    qputenv("TMPDIR", oldTmp);
    SetTrustedCaFile(QString());
  }
  void Fill(TSetupEmailForm& form, const QString& server, const QString& password)
  {
    form.findChild<QLineEdit*>("ServerName")->setText(server);
    form.findChild<QLineEdit*>("UserName")->setText("trader");
    form.findChild<QLineEdit*>("Password")->setText(password);
    form.findChild<QLineEdit*>("From")->setText("me@example.test");
    // The empty line and the leading blank are deliberate: three clean addresses have to come out
    // of these four lines.
    form.findChild<QPlainTextEdit*>("To")->setPlainText("a@example.test\n\n b@example.test\nc@example.test");
  }
  // Declared first, so it is built before the other members and removed after them; the
  // certificate and the temp folder lie inside it.
  TTempRoot root;
  TFakeSecretStore store;
  TTestCertificate cert;
  QString tmp;
  QByteArray oldTmp;
  TMessageBoxResponder previous;
  QStringList shown;
  QImage picture;
};

// Three clicks on the same dialog: a wrong password, a file name with a slash, then a good send.
// The list of shown texts is cleared between them so that each click's box is counted alone.
TEST_F(EmailChartTest, FailedSendKeepsTheDialogThenSendsAndSaves)
{
  TTestServer server(QStringLiteral("smtpserver.py"),
                     {"--tls", "--cert", cert.Cert, "--key", cert.Key}, root.FilePath("journal.txt"));
  ASSERT_GT(server.Port(), 0);
  TSetupEmailForm form(picture, QStringLiteral("Qv5_ES Mar 05 2007"));
  form.show();
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Email"));
  EXPECT_EQ(form.findChild<QLineEdit*>("Subject")->text(),
            QStringLiteral("Emailing chart \"Qv5_ES Mar 05 2007\" from Quorvane"));
  // Starts with the first button found so the pointer is set, then the loop picks the one labelled
  // "Send".
  auto* send = form.findChild<QPushButton*>();
  for (QPushButton* b : form.findChildren<QPushButton*>())
    if (b->text() == QLatin1String("Send"))
      send = b;
  EXPECT_FALSE(send->isEnabled());
  Fill(form, server.Address(), "wrong");
  ASSERT_TRUE(send->isEnabled());

  send->click();
  ASSERT_EQ(shown.size(), 1);
  EXPECT_TRUE(shown[0].startsWith("An error occurred sending your email:  ")) << shown[0].toStdString();
  EXPECT_TRUE(form.isVisible());
  EXPECT_NE(form.result(), QDialog::Accepted);
  EXPECT_EQ(form.findChild<QLineEdit*>("Password")->text(), QStringLiteral("wrong"));
  EXPECT_TRUE(form.findChild<QPlainTextEdit*>("To")->toPlainText().contains("c@example.test"));
  // The server name is still unset in the ini, since a failed send must not store the dialog's
  // fields.
  EXPECT_EQ(ReadIniString(QvIniName(), "FTP", "SMTPServer", ""), QString());

  // A name with a "/" is refused before anything is sent.
  shown.clear();
  form.findChild<QLineEdit*>("FileName")->setText("ES/daily");
  send->click();
  ASSERT_EQ(shown.size(), 1);
  EXPECT_TRUE(form.isVisible());

  shown.clear();
  form.findChild<QLineEdit*>("FileName")->setText("ES daily");
  // Index 1 picks the bitmap format, which the checks below see as the ".bmp" name and the
  // image/bmp type.
  form.findChild<QComboBox*>("Format")->setCurrentIndex(1);
  form.findChild<QLineEdit*>("Password")->setText("s3cret");
  for (QCheckBox* b : form.findChildren<QCheckBox*>())
    if (b->text() == QLatin1String("Save password in QV.ini"))
      b->setChecked(true);
  send->click();
  EXPECT_EQ(shown, QStringList{"Your email has been sent."});
  EXPECT_EQ(form.result(), QDialog::Accepted);

  std::vector<QJsonObject> messages;
  for (const QString& line : server.Journal()) {
    const QJsonObject o = QJsonDocument::fromJson(line.toUtf8()).object();
    if (o.value("event").toString() == "message")
      messages.push_back(o);
  }
  // The journal covers all three clicks, so a single message also proves that the first two
  // delivered nothing.
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].value("rcpt").toVariant().toStringList(),
            QStringList({"a@example.test", "b@example.test", "c@example.test"}));
  const QString data = messages[0].value("data").toString();
  EXPECT_TRUE(data.contains("filename=\"ES daily.bmp\""));
  EXPECT_TRUE(data.contains("Content-Type: image/bmp"));
  EXPECT_TRUE(data.contains("Chart created by Tessaline."));
  // Hidden entries are listed too, as a leftover dot file would otherwise pass unnoticed.
  EXPECT_TRUE(QDir(tmp).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty())
      << "the picture's folder is removed";
  // Typed one per line, the addresses are stored as one comma-separated value without the blanks
  // and the empty line.
  EXPECT_EQ(ReadIniString(QvIniName(), "FTP", "ToAddressEditList", ""),
            QStringLiteral("a@example.test,b@example.test,c@example.test"));
  EXPECT_EQ(IniPassword("SMTPPassword"), QStringLiteral("keyring"));
  EXPECT_EQ(store.secrets.value("FTP/SMTPPassword"), QStringLiteral("s3cret"));
}

TEST(SnapshotSetup, ChoicesAndNames)
{
  TsnapshotSetupForm form;
  form.SetMessage("Window size is 800 x 615. Do you want to proceed with capture?");
  // The form must be shown, because isVisible() is false for a child of a hidden window whatever
  // its own state.
  form.show();
  auto* format = form.findChild<QListWidget*>("Format");
  auto* credits = form.findChild<QPushButton*>("Credits");
  auto* ftp = form.findChildren<QRadioButton*>().last();
  // Row 0 offers neither destinations nor credits, row 1 both, row 2 destinations without credits.
  struct Case {
    int row;
    bool destinations, credits;
  } cases[] = {{0, false, false}, {1, true, true}, {2, true, false}};
  for (const Case& c : cases) {
    format->setCurrentRow(c.row);
    EXPECT_EQ(ftp->isVisible(), c.destinations) << c.row;
    EXPECT_EQ(credits->isVisible(), c.credits) << c.row;
  }
  format->setCurrentRow(1);
  // Emits the signals directly to stand for holding the button: the credits replace the message
  // while it is down and the message returns on release.
  credits->pressed();
  EXPECT_NE(form.findChild<QLabel*>("Message")->text(), form.Message());
  credits->released();
  EXPECT_EQ(form.findChild<QLabel*>("Message")->text(), form.Message());
  format->setCurrentRow(2);
  ftp->setChecked(true);
  form.findChild<QPushButton*>("Capture")->click();
  EXPECT_EQ(form.result(), QDialog::Accepted);
  // The kind is the number of the chosen row, here 2.
  EXPECT_EQ(form.Kind(), 2);
  EXPECT_TRUE(form.IsFTP());

}

// Both names replace a forbidden character by one underscore each, so "1?*." becomes "1__." while
// dots, dashes and underscores stay. The upload name also turns blanks into underscores, shortens
// the year to two digits and takes its extension from the kind: 1 gives .gif, 2 gives .bmp.
TEST(ChartPictureNames, CaptionKeepsOnlySafeCharactersInTheDatedPattern)
{
  const double march5 = EncodeDate(2007, 3, 5);
  struct Case {
    const char* caption;
    int kind;
    const char* upload;
    const char* email;
  } cases[] = {
      {"EUR/USD-D", 1, "Qv5_EUR_USD-D_Mar_05_07.gif", "Qv5_EUR_USD-D Mar 05 2007"},
      {"ES Daily", 2, "Qv5_ES_Daily_Mar_05_07.bmp", "Qv5_ES Daily Mar 05 2007"},
      {"..\\up/../x:1?*.v_2", 1, "Qv5_.._up_.._x_1__.v_2_Mar_05_07.gif", "Qv5_.._up_.._x_1__.v_2 Mar 05 2007"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ChartUploadName(QString::fromUtf8(c.caption), march5, c.kind), QString::fromUtf8(c.upload)) << c.caption;
    EXPECT_EQ(ChartEmailName(QString::fromUtf8(c.caption), march5), QString::fromUtf8(c.email)) << c.caption;
  }
}

}  // namespace
