/*
 * Lets the user write a mail around one picture, saves the picture to a temporary file and sends
 * that file as the attachment. The constructor loads the last settings and hides the server panel
 * when they are complete, while UpdateSend keeps Send disabled as long as a field is blank.
 * SendClick runs the whole job on the calling thread and saves the settings only after the mail
 * has gone out. The permission for a plain login is the exception: the sender looks it up in the
 * ini file, so it is stored before sending.
 */
#include "feeds/mail/setupemailform.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include "core/files/directories.h"
#include "core/files/gifwriter.h"
#include "core/files/safefilename.h"
#include "core/log/messages.h"
#include "core/settings/qvinifile.h"
#include "core/widgets/busycursor.h"
#include "feeds/mail/emailconfigurationform.h"
#include "feeds/mail/mailsender.h"
#include "feeds/mail/serverlogin.h"
#include "feeds/mail/storedpasswords.h"

namespace {

const QString kSection = QStringLiteral("FTP");
const QString kWebAddress = QStringLiteral("https://tessaline.invalid/");

QString Read(const QString& key)
{
  return ReadIniString(QvIniName(), kSection, key, QString());
}

QLineEdit* Edit(QWidget* parent, const char* name)
{
  auto* e = new QLineEdit(parent);
  e->setObjectName(QLatin1String(name));
  return e;
}

}  // namespace

// picture_ is a QImage copy that shares its data until one side changes, so the caller may alter
// or drop its own picture while the dialog is open.
TSetupEmailForm::TSetupEmailForm(const QImage& picture, const QString& name, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), picture_(picture)
{
  setWindowTitle(QStringLiteral("Email"));
  serverPanel_ = new QGroupBox(QStringLiteral("Outgoing Email Server"), this);
  server_ = Edit(serverPanel_, "ServerName");
  userName_ = Edit(serverPanel_, "UserName");
  password_ = Edit(serverPanel_, "Password");
  password_->setEchoMode(QLineEdit::Password);
  savePassword_ = new QCheckBox(QStringLiteral("Save password in QV.ini"), serverPanel_);
  storeNote_ = new QLabel(PasswordStoreMissingNote(), serverPanel_);
  storeNote_->setWordWrap(true);
  plainLogin_ = new QCheckBox(QStringLiteral("Allow login without encryption to this server"), serverPanel_);
  ConnectPlainLoginBox(plainLogin_);
  QLabel* note = NewServerSettingsNote(serverPanel_);
  auto* serverForm = new QFormLayout(serverPanel_);
  serverForm->addRow(QStringLiteral("Server Name"), server_);
  serverForm->addRow(QStringLiteral("User Name"), userName_);
  serverForm->addRow(QStringLiteral("Password"), password_);
  serverForm->addRow(savePassword_);
  serverForm->addRow(storeNote_);
  serverForm->addRow(plainLogin_);
  serverForm->addRow(note);

  sender_ = Edit(this, "From");
  recipients_ = new QPlainTextEdit(this);
  recipients_->setObjectName(QStringLiteral("To"));
  recipients_->setFixedHeight(60);
  subject_ = Edit(this, "Subject");
  body_ = new QPlainTextEdit(this);
  body_->setObjectName(QStringLiteral("Body"));
  fileName_ = Edit(this, "FileName");
  format_ = new QComboBox(this);
  format_->setObjectName(QStringLiteral("Format"));
  // SendClick depends on this list: index 0 selects the GIF writer, and the text, dot included, is
  // appended to the file name.
  format_->addItems({QStringLiteral(".gif"), QStringLiteral(".bmp")});
  auto* fileRow = new QHBoxLayout;
  fileRow->addWidget(fileName_, 1);
  fileRow->addWidget(format_);
  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("From"), sender_);
  form->addRow(QStringLiteral("To"), recipients_);
  form->addRow(QStringLiteral("Subject"), subject_);
  form->addRow(QStringLiteral("File name"), fileRow);

  configure_ = new QPushButton(QStringLiteral("Configure server"), this);
  send_ = new QPushButton(QStringLiteral("Send"), this);
  send_->setDefault(true);
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(configure_);
  buttons->addStretch(1);
  buttons->addWidget(send_);
  buttons->addWidget(cancel);
  auto* column = new QVBoxLayout(this);
  column->addWidget(serverPanel_);
  column->addLayout(form);
  column->addWidget(body_, 1);
  column->addLayout(buttons);
  resize(480, 520);

  server_->setText(Read(QStringLiteral("SMTPServer")));
  userName_->setText(Read(QStringLiteral("SMTPUserName")));
  sender_->setText(Read(QStringLiteral("emailAddress")));
  const TStoredPassword stored = LoadStoredPassword(QStringLiteral("SMTPPassword"));
  password_->setText(stored.Password);
  const bool store = PasswordStoreAvailable();
  // A password known only from memory leaves the box clear, and without a working store the box
  // cannot be ticked at all.
  savePassword_->setChecked(store && stored.Saved);
  savePassword_->setEnabled(store);
  storeNote_->setVisible(!store);
  plainLogin_->setChecked(PlainLoginAllowed(QStringLiteral("smtp"), server_->text()));
  // The ini file holds the recipients on one line, separated by commas, and the field shows one
  // per line: "a,b" becomes two lines.
  recipients_->setPlainText(Read(QStringLiteral("ToAddressEditList")).split(QLatin1Char(',')).join(QLatin1Char('\n')));
  subject_->setText(QStringLiteral("Emailing chart \"%1\" from Quorvane").arg(name));
  fileName_->setText(name);
  body_->setPlainText(QStringLiteral("\nChart created by Tessaline.\n") + kWebAddress);

  // The sender is left out of this test because its field lies outside the panel and is visible in
  // any case.
  const bool complete = !server_->text().isEmpty() && !userName_->text().isEmpty() &&
                        !password_->text().isEmpty();
  serverPanel_->setVisible(!complete);
  // Exactly one of the panel and this button is shown; clicking the button swaps them for as long
  // as the dialog lives.
  configure_->setVisible(complete);
  connect(configure_, &QPushButton::clicked, this, [this] {
    serverPanel_->setVisible(true);
    configure_->setVisible(false);
  });
  for (QLineEdit* e : {server_, userName_, password_, sender_, subject_, fileName_})
    connect(e, &QLineEdit::textChanged, this, &TSetupEmailForm::UpdateSend);
  for (QPlainTextEdit* e : {recipients_, body_})
    connect(e, &QPlainTextEdit::textChanged, this, &TSetupEmailForm::UpdateSend);
  connect(send_, &QPushButton::clicked, this, &TSetupEmailForm::SendClick);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  // The fields were filled before the signals were connected, so the button needs this first call.
  UpdateSend();
}

// The dialog lives on the stack and exec returns only when it is closed, so nothing is left to
// delete.
int TSetupEmailForm::EmailChart(const QImage& picture, const QString& name, QWidget* parent)
{
  TSetupEmailForm form(picture, name, parent);
  return form.exec();
}

void TSetupEmailForm::UpdateSend()
{
  const auto filled = [](const QString& s) { return !s.trimmed().isEmpty(); };
  // Stricter than the configuration dialog, which lets user name and password stay empty. Text
  // made of blanks counts as missing.
  send_->setEnabled(filled(server_->text()) && filled(userName_->text()) && filled(password_->text()) &&
                    filled(sender_->text()) && filled(recipients_->toPlainText()) &&
                    filled(subject_->text()) && filled(body_->toPlainText()) &&
                    filled(fileName_->text()));
}

void TSetupEmailForm::SendClick()
{
  // SendClick is public, so it can be reached without the button.
  if (!send_->isEnabled())
    return;
  QStringList lines;
  // Blank lines are dropped: "a", "" and " b" give "a,b". The sender splits at commas again, so a
  // line with two addresses separated by a comma also works.
  for (const QString& line : recipients_->toPlainText().split(QLatin1Char('\n')))
    if (!line.trimmed().isEmpty())
      lines << line.trimmed();
  const QString recipients = lines.join(QLatin1Char(','));

  // The picture lives in a folder of its own, removed when this scope ends.
  QTemporaryDir folder(GetTempDir() + QStringLiteral("tessaline-mail-XXXXXX"));
  if (!folder.isValid()) {
    ShowMessageBox(QStringLiteral("An error occurred saving: ") + folder.errorString());
    return;
  }
  const bool gif = format_->currentIndex() == 0;
  QString message;
  const QString file = SafeFileNameInFolder(folder.path(), fileName_->text().trimmed() + format_->currentText(),
                                            message);
  // An empty path means that no file name could be made from the typed one, and message holds the
  // reason.
  if (file.isEmpty()) {
    ShowMessageBox(message);
    return;
  }
  // Both ways of saving report failure as false. Nothing has been sent or stored by then, and the
  // folder goes away on return.
  const bool saved = gif ? SaveBitmapAsGif(picture_, file) : picture_.save(file, "BMP");
  if (!saved) {
    ShowMessageBox(QStringLiteral("An error occurred saving: ") + file);
    return;
  }
  // Has to come before SendEmail, which takes no such parameter and reads the permission from the
  // settings. It stays stored even when sending fails.
  SetPlainLoginAllowed(QStringLiteral("smtp"), server_->text().trimmed(), plainLogin_->isChecked());
  QString error;
  bool sent = false;
  {
    // The inner block ends the busy state before a message box opens.
    TBusyCursor busy;
    // The call returns only after the transfer, so the temporary folder still exists while the
    // attachment is read.
    sent = SendEmail(server_->text().trimmed(), userName_->text().trimmed(), password_->text(),
                     sender_->text().trimmed(), recipients, subject_->text(), body_->toPlainText(),
                     file, {}, &error);
  }
  // Returning here skips SaveSettings, so a mistyped server or password does not replace stored
  // values that work.
  if (!sent) {
    ShowMessageBox(QStringLiteral("An error occurred sending your email:  ") + error);
    return;
  }
  SaveSettings();
  ShowMessageBox(QStringLiteral("Your email has been sent."));
  accept();
}

// Writes the same keys that the configuration dialog edits and ReadAlertMailLogin reads, so the
// account used for a chart also becomes the one for alert mails.
void TSetupEmailForm::SaveSettings()
{
  WriteIniString(QvIniName(), kSection, QStringLiteral("SMTPServer"), server_->text().trimmed());
  WriteIniString(QvIniName(), kSection, QStringLiteral("SMTPUserName"), userName_->text().trimmed());
  WriteIniString(QvIniName(), kSection, QStringLiteral("emailAddress"), sender_->text().trimmed());
  QStringList lines;
  for (const QString& line : recipients_->toPlainText().split(QLatin1Char('\n')))
    if (!line.trimmed().isEmpty())
      lines << line.trimmed();
  WriteIniString(QvIniName(), kSection, QStringLiteral("ToAddressEditList"), lines.join(QLatin1Char(',')));
  QString message;
  // The mail is already sent at this point, so a failure to store the password is only shown and
  // the dialog still closes.
  if (!SaveStoredPassword(QStringLiteral("SMTPPassword"), password_->text(), savePassword_->isChecked(),
                          message))
    ShowMessageBox(message);
}
