/*
 * Edits the outgoing mail settings that live in the [FTP] section of the ini file, together with
 * the stored password and the permission to log in unencrypted. The constructor does all the
 * loading and accept does all the writing, so Cancel leaves the settings as they were. UpdateOk
 * links the two: it sets the state of the Ok button, and accept relies on that state. The two free
 * functions at the top are shared with the chart mail dialog, so a change to them shows in both.
 */
#include "feeds/mail/emailconfigurationform.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/log/messages.h"
#include "core/settings/qvinifile.h"
#include "feeds/mail/serverlogin.h"
#include "feeds/mail/storedpasswords.h"

namespace {

const QString kSection = QStringLiteral("FTP");

QString Read(const QString& key)
{
  return ReadIniString(QvIniName(), kSection, key, QString());
}

}  // namespace

void ConnectPlainLoginBox(QCheckBox* box)
{
  // clicked comes only from the user, unlike toggled. The setChecked calls that load the setting
  // therefore ask nothing, and taking the tick back below does not run this handler again.
  QObject::connect(box, &QCheckBox::clicked, box, [box](bool on) {
    if (on && MessageDialog(PlainLoginWarning(), mbOK | mbCancel) != mrOk)
      box->setChecked(false);
  });
}

QLabel* NewServerSettingsNote(QWidget* parent)
{
  auto* note = new QLabel(QStringLiteral("Quorvane cannot support configuring your email server. \n"
                                         "These settings are typically the same as for your email "
                                         "client (such as Outlook)."),
                          parent);
  note->setWordWrap(true);
  return note;
}

TEMailConfigurationForm::TEMailConfigurationForm(QWidget* parent) : QDialog(parent)
{
  setWindowTitle(QStringLiteral("Email Configuration"));
  auto* form = new QFormLayout;
  server_ = new QLineEdit(this);
  server_->setObjectName(QStringLiteral("ServerName"));
  sender_ = new QLineEdit(this);
  sender_->setObjectName(QStringLiteral("SenderAddress"));
  userName_ = new QLineEdit(this);
  userName_->setObjectName(QStringLiteral("UserName"));
  password_ = new QLineEdit(this);
  password_->setObjectName(QStringLiteral("Password"));
  password_->setEchoMode(QLineEdit::Password);
  form->addRow(QStringLiteral("Server Name"), server_);
  form->addRow(QStringLiteral("Sender Emaill Address"), sender_);
  form->addRow(QStringLiteral("User Name"), userName_);
  form->addRow(QStringLiteral("Password"), password_);
  savePassword_ = new QCheckBox(QStringLiteral("Save password in QV.ini"), this);
  storeNote_ = new QLabel(PasswordStoreMissingNote(), this);
  storeNote_->setWordWrap(true);
  plainLogin_ = new QCheckBox(QStringLiteral("Allow login without encryption to this server"), this);
  ConnectPlainLoginBox(plainLogin_);
  QLabel* note = NewServerSettingsNote(this);
  auto* buttons = new QDialogButtonBox(this);
  ok_ = buttons->addButton(QStringLiteral("Ok"), QDialogButtonBox::AcceptRole);
  buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
  // accept is virtual, so this reaches the override below and the settings are written.
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* column = new QVBoxLayout(this);
  column->addLayout(form);
  column->addWidget(savePassword_);
  column->addWidget(storeNote_);
  column->addWidget(plainLogin_);
  column->addWidget(note);
  column->addWidget(buttons);

  server_->setText(Read(QStringLiteral("SMTPServer")));
  sender_->setText(Read(QStringLiteral("emailAddress")));
  userName_->setText(Read(QStringLiteral("SMTPUserName")));
  const TStoredPassword stored = LoadStoredPassword(QStringLiteral("SMTPPassword"));
  password_->setText(stored.Password);
  const bool store = PasswordStoreAvailable();
  // Saved is false for a password that is merely remembered for this run, so the box stays clear
  // for it.
  savePassword_->setChecked(store && stored.Saved);
  savePassword_->setEnabled(store);
  storeNote_->setVisible(!store);
  // The permission is kept per server, so the server field has to be filled before this lookup.
  plainLogin_->setChecked(PlainLoginAllowed(QStringLiteral("smtp"), server_->text()));
  for (QLineEdit* e : {server_, sender_})
    connect(e, &QLineEdit::textChanged, this, &TEMailConfigurationForm::UpdateOk);
  // The fields were filled before textChanged was connected, so the first state of Ok has to be
  // set by hand.
  UpdateOk();
}

void TEMailConfigurationForm::UpdateOk()
{
  // Only server and sender are required. User name and password may stay empty for a server that
  // takes mail without a login.
  ok_->setEnabled(!server_->text().trimmed().isEmpty() && !sender_->text().trimmed().isEmpty());
}

void TEMailConfigurationForm::accept()
{
  // accept is public and can be called without the button, so the button's state is checked again.
  if (!ok_->isEnabled())
    return;
  const QString server = server_->text().trimmed();
  WriteIniString(QvIniName(), kSection, QStringLiteral("SMTPServer"), server);
  WriteIniString(QvIniName(), kSection, QStringLiteral("emailAddress"), sender_->text().trimmed());
  WriteIniString(QvIniName(), kSection, QStringLiteral("SMTPUserName"), userName_->text().trimmed());
  SetPlainLoginAllowed(QStringLiteral("smtp"), server, plainLogin_->isChecked());
  QString message;
  // A false result does not keep the dialog open: the other settings are already written, and the
  // password stays in memory for this run.
  if (!SaveStoredPassword(QStringLiteral("SMTPPassword"), password_->text().trimmed(),
                          savePassword_->isChecked(), message))
    ShowMessageBox(message);
  QDialog::accept();
}
