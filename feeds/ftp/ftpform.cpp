/*
 * Shows a dialog that sends one block of bytes, fixed when the form is made, to an FTP server.
 * Connecting logs in, changes to the wanted folder and lists it; uploading sends the bytes and,
 * only on success, stores the settings for the next time. The client reports through OnStatus,
 * which sets the status label and ready_, and UpdateButtons turns that state and the filled fields
 * into enabled buttons. The click handlers test their button first, so its state is their
 * precondition. Transfers run in the user interface thread under a busy cursor.
 */
#include "feeds/ftp/ftpform.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QIODevice>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/log/messages.h"
#include "core/settings/qvinifile.h"
#include "core/widgets/busycursor.h"
#include "feeds/mail/emailconfigurationform.h"
#include "feeds/mail/serverlogin.h"
#include "feeds/mail/storedpasswords.h"

namespace {

// The constructor reads this section and UploadClick writes it, so key names must agree in both
// places.
const QString kSection = QStringLiteral("FTP");

QLineEdit* Edit(QWidget* parent, const char* name)
{
  auto* e = new QLineEdit(parent);
  e->setObjectName(QLatin1String(name));
  return e;
}

QPushButton* Button(QWidget* parent, const QString& text)
{
  auto* b = new QPushButton(text, parent);
  // The object name is the text without "&" shortcut marks. A copy is made because remove changes
  // the string it is called on.
  b->setObjectName(QString(text).remove(QLatin1Char('&')));
  return b;
}

}  // namespace

// Creates the widgets, fills them from the stored settings, and connects the signals last, so that
// one UpdateButtons call at the end sets the first state.
TFTPForm::TFTPForm(const QByteArray& data, const QString& destination, QWidget* parent)
    : QDialog(parent), data_(data)
{
  setWindowTitle(QStringLiteral("Upload File"));
  status_ = new QLabel(QStringLiteral("Not Connected"), this);
  status_->setObjectName(QStringLiteral("Status"));
  status_->setFrameShape(QFrame::StyledPanel);
  host_ = Edit(this, "HostSite");
  userName_ = Edit(this, "UserName");
  password_ = Edit(this, "Password");
  password_->setEchoMode(QLineEdit::Password);
  directory_ = Edit(this, "Directory");
  savePassword_ = new QCheckBox(QStringLiteral("Save password"), this);
  storeNote_ = new QLabel(PasswordStoreMissingNote(), this);
  storeNote_->setWordWrap(true);
  plainLogin_ = new QCheckBox(QStringLiteral("Allow login without encryption to this server"), this);
  ConnectPlainLoginBox(plainLogin_);
  destination_ = Edit(this, "Destination");
  files_ = new QListWidget(this);
  files_->setObjectName(QStringLiteral("Files"));
  connect_ = Button(this, QStringLiteral("Connect"));
  disconnect_ = Button(this, QStringLiteral("Disconnect"));
  upload_ = Button(this, QStringLiteral("Upload"));
  auto* close = Button(this, QStringLiteral("Close"));

  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("Host site:"), host_);
  form->addRow(QStringLiteral("User Name:"), userName_);
  form->addRow(QStringLiteral("Password:"), password_);
  form->addRow(savePassword_);
  form->addRow(storeNote_);
  form->addRow(plainLogin_);
  form->addRow(QStringLiteral("Directory:"), directory_);
  form->addRow(QStringLiteral("Destination file name:"), destination_);
  auto* buttons = new QHBoxLayout;
  for (QPushButton* b : {connect_, disconnect_, upload_})
    buttons->addWidget(b);
  buttons->addStretch(1);
  buttons->addWidget(close);
  auto* column = new QVBoxLayout(this);
  column->addWidget(status_);
  column->addLayout(form);
  column->addWidget(new QLabel(QStringLiteral("FIles in folder"), this));
  column->addWidget(files_, 1);
  column->addLayout(buttons);
  resize(420, 460);

  host_->setText(ReadIniString(QvIniName(), kSection, QStringLiteral("HostSite"), QString()));
  userName_->setText(ReadIniString(QvIniName(), kSection, QStringLiteral("UserName"), QString()));
  directory_->setText(ReadIniString(QvIniName(), kSection, QStringLiteral("Directory"), QString()));
  const TStoredPassword stored = LoadStoredPassword(QStringLiteral("Password"));
  password_->setText(stored.Password);
  const bool store = PasswordStoreAvailable();
  // Checked when a password is already saved or the setting asks for it, but only if a password
  // store exists. Without a store the box is off and disabled, and the note is shown instead.
  savePassword_->setChecked(
      store && (stored.Saved || ReadIniBool(QvIniName(), kSection, QStringLiteral("SavePassword"), false)));
  savePassword_->setEnabled(store);
  storeNote_->setVisible(!store);
  // The permission belongs to a host, so the host field has to be filled before this line.
  plainLogin_->setChecked(PlainLoginAllowed(QStringLiteral("ftp"), host_->text()));
  destination_->setText(destination);

  client_.OnStatus = [this](TFtpClient::TStatusKind kind, const QString& text) {
    status_->setText(text);
    // The client counts as connected as soon as its handle exists, before the login has finished.
    // This flag is true only after a login or transfer message, which keeps Upload disabled until
    // then.
    ready_ = kind == TFtpClient::skConnected || kind == TFtpClient::skStatusText;
    UpdateButtons();
  };
  // The directory field is left out, as it is optional and no button depends on it.
  for (QLineEdit* e : {host_, userName_, password_, destination_})
    connect(e, &QLineEdit::textChanged, this, &TFTPForm::UpdateButtons);
  connect(connect_, &QPushButton::clicked, this, &TFTPForm::ConnectClick);
  connect(disconnect_, &QPushButton::clicked, this, &TFTPForm::DisconnectClick);
  connect(upload_, &QPushButton::clicked, this, &TFTPForm::UploadClick);
  connect(close, &QPushButton::clicked, this, &QDialog::reject);
  UpdateButtons();
}

TFTPForm::~TFTPForm()
{
  // client_ is destroyed after this body and disconnects then; its handler would call into a form
  // that is already being taken apart.
  client_.OnStatus = nullptr;
}

// Reads the stream from its current position to the end before the dialog opens, so a repeated
// upload sends the same bytes without reading it again.
int TFTPForm::UploadStream(QIODevice& stream, const QString& destination, QWidget* parent)
{
  TFTPForm form(stream.readAll(), destination, parent);
  return form.exec();
}

void TFTPForm::showEvent(QShowEvent* event)
{
  // The focus goes to the first thing likely to be missing: the password if it is empty, otherwise
  // the destination name.
  QDialog::showEvent(event);
  (password_->text().isEmpty() ? password_ : destination_)->setFocus();
}

// Has to run after every change of the session or of a required field. Text of spaces alone counts
// as empty, also for the password.
void TFTPForm::UpdateButtons()
{
  const auto filled = [](const QLineEdit* e) { return !e->text().trimmed().isEmpty(); };
  connect_->setEnabled(filled(host_) && filled(userName_) && filled(password_) && !client_.Connected());
  disconnect_->setEnabled(client_.Connected());
  upload_->setEnabled(client_.Connected() && ready_ && filled(destination_));
}

// Empties the list first, so a failed listing does not leave old names on view. The error appears
// only in the status label, and the session stays open.
void TFTPForm::ListFolder()
{
  QStringList names;
  QString error;
  files_->clear();
  if (client_.ListNames(names, error))
    files_->addItems(names);
  else
    status_->setText(error);
}

void TFTPForm::ConnectClick()
{
  if (!connect_->isEnabled())
    return;
  // Stored before connecting, because Connect looks up this permission for the host to decide
  // whether TLS is required. Both calls get the same trimmed host text.
  SetPlainLoginAllowed(QStringLiteral("ftp"), host_->text().trimmed(), plainLogin_->isChecked());
  QString error;
  bool connected = false;
  {
    // The inner block ends the busy cursor before a message box can open.
    TBusyCursor busy;
    // The password is passed as typed, since spaces at its ends may belong to it.
    connected = client_.Connect(host_->text().trimmed(), userName_->text().trimmed(), password_->text(), error);
  }
  if (!connected) {
    // Replaces the "Not Connected" text that the client may have sent during the attempt with the
    // actual reason.
    status_->setText(error);
    ShowMessageBox(QStringLiteral("Unable to connect to ftp site."));
    UpdateButtons();
    return;
  }
  const QString folder = directory_->text().trimmed();
  // A folder that cannot be opened does not end the session: the client stays in the login folder,
  // and that is what ListFolder then shows.
  if (!folder.isEmpty() && !client_.ChangeDir(folder, error))
    ShowMessageBox(QStringLiteral("Cannot connect to directory \"%1\". ").arg(folder));
  ListFolder();
  UpdateButtons();
}

void TFTPForm::DisconnectClick()
{
  // The client's status call clears ready_ and sets the label; the names are removed here because
  // they belong to the closed session.
  client_.Disconnect();
  files_->clear();
  UpdateButtons();
}

void TFTPForm::UploadClick()
{
  if (!upload_->isEnabled())
    return;
  QString error;
  bool ok = false;
  {
    TBusyCursor busy;
    ok = client_.Upload(data_, destination_->text().trimmed(), error);
  }
  // A failed upload saves nothing and leaves the session as it is, so the user can correct the
  // name and try again.
  if (!ok) {
    ShowMessageBox(QStringLiteral("File upload failed! \n\r") + error);
    return;
  }
  // Written only now, so that a host or login that did not work does not replace the last good
  // one.
  WriteIniString(QvIniName(), kSection, QStringLiteral("HostSite"), host_->text().trimmed());
  WriteIniString(QvIniName(), kSection, QStringLiteral("Directory"), directory_->text().trimmed());
  WriteIniString(QvIniName(), kSection, QStringLiteral("UserName"), userName_->text().trimmed());
  QString message;
  // A password that cannot be stored gives a message of its own; the upload still counts as
  // complete.
  if (!SaveStoredPassword(QStringLiteral("Password"), password_->text(), savePassword_->isChecked(), message))
    ShowMessageBox(message);
  // Without a password store the setting is written as false, whatever the box says.
  WriteIniBool(QvIniName(), kSection, QStringLiteral("SavePassword"),
               savePassword_->isChecked() && PasswordStoreAvailable());
  // Reads the folder again so that the new file appears in the list. The form stays open, and
  // another name can be uploaded over the same session.
  ListFolder();
  ShowMessageBox(QStringLiteral("File upload complete."));
}
