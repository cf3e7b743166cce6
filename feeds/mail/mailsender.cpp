/*
 * Turns plain strings into one SMTP message and hands it to libcurl. Send does the work in a fixed
 * order: check the addresses, set up connection and login, build headers and MIME parts, run the
 * transfer. It returns an empty string for success and a reason otherwise, which SendEmail logs
 * and turns into a bool. Alert mails come in two steps, so that settings and a possible password
 * prompt are dealt with before the sending, which works only from the login it is given. The
 * transfer blocks the calling thread until it ends or times out.
 */
#include "feeds/mail/mailsender.h"

#include <QApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QInputDialog>
#include <QLineEdit>
#include <QThread>
#include <curl/curl.h>

#include "core/log/log.h"
#include "core/settings/qvinifile.h"
#include "feeds/mail/serverlogin.h"
#include "feeds/mail/storedpasswords.h"

namespace {

// Used when the server setting names no port.
constexpr int kSubmissionPort = 587;
// On this port TLS starts with the connection. On other ports the session starts in clear text and
// is upgraded by STARTTLS.
constexpr int kImplicitTlsPort = 465;
constexpr long kConnectTimeoutSeconds = 30;
// Limits the whole operation, connecting included.
constexpr long kTransferTimeoutSeconds = 300;

// A header value on one line.
QString OneLine(const QString& text)
{
  QString s = text;
  // Line breaks must not survive in a header value, or the rest would start a header of its own:
  // "Hi\r\nBcc: x" becomes "Hi  Bcc: x".
  for (QChar& c : s)
    if (c == QLatin1Char('\r') || c == QLatin1Char('\n') || c.unicode() < 0x20)
      c = QLatin1Char(' ');
  return s.trimmed();
}

// Plain ASCII passes through unchanged. One character from 0x7f up turns the whole line into a
// base64 encoded word: "é" is C3 A9 in UTF-8 and gives "=?UTF-8?B?w6k=?=".
QByteArray EncodedWord(const QString& text)
{
  const QString line = OneLine(text);
  bool ascii = true;
  for (const QChar c : line)
    ascii = ascii && c.unicode() < 0x7f;
  if (ascii)
    return line.toLatin1();
  return "=?UTF-8?B?" + line.toUtf8().toBase64() + "?=";
}

// An address for the envelope: no blank, control or angle bracket.
bool PlainAddress(const QString& a)
{
  // Send adds the angle brackets itself, so an address that brings its own is refused. Only
  // characters are tested, not the form of the address.
  if (a.isEmpty())
    return false;
  for (const QChar c : a)
    if (c.unicode() <= 0x20 || c == QLatin1Char('<') || c == QLatin1Char('>'))
      return false;
  return true;
}

// Goes by the suffix alone, in either case, and does not look into the file.
QByteArray AttachmentType(const QString& file)
{
  const QString ext = QFileInfo(file).suffix().toLower();
  if (ext == QStringLiteral("gif"))
    return "image/gif";
  if (ext == QStringLiteral("bmp"))
    return "image/bmp";
  return "application/octet-stream";
}

// Owns the libcurl objects of one message, so that each early return in Send frees them. libcurl
// does not copy the two lists given to curl_easy_setopt, so they have to live until the transfer
// is over. Do not copy this struct: both copies would free the same pointers.
struct TCurlMail {
  CURL* curl = curl_easy_init();
  curl_mime* mime = nullptr;
  curl_slist* headers = nullptr;
  curl_slist* rcpt = nullptr;
  ~TCurlMail()
  {
    curl_slist_free_all(headers);
    curl_slist_free_all(rcpt);
    curl_mime_free(mime);
    if (curl)
      curl_easy_cleanup(curl);
  }
};

QString Send(const QString& server, const QString& userName, const QString& password,
             const QString& sender, const QString& recipients, const QString& subject,
             const QString& body, const QStringList& files)
{
  const TServerAddress address = ParseServerAddress(server);
  if (!address.Valid)
    return QStringLiteral("Invalid SMTP server \"%1\"").arg(OneLine(server));
  const QString from = sender.trimmed();
  if (!PlainAddress(from))
    return QStringLiteral("Invalid sender address \"%1\"").arg(OneLine(sender));
  const QStringList to = SplitRecipients(recipients);
  if (to.isEmpty())
    return QStringLiteral("No recipient");
  // One bad recipient stops the whole message, before any connection is made.
  for (const QString& r : to)
    if (!PlainAddress(r))
      return QStringLiteral("Invalid recipient address \"%1\"").arg(OneLine(r));

  TCurlMail m;
  if (!m.curl)
    return QStringLiteral("The mail library could not start");
  // Port 0 means that the setting gave none: "host" becomes smtp on 587, while "host:465" becomes
  // smtps on 465.
  const int port = address.Port ? address.Port : kSubmissionPort;
  const bool implicitTls = port == kImplicitTlsPort;
  const QByteArray url = QStringLiteral("%1://%2:%3")
                             .arg(implicitTls ? QStringLiteral("smtps") : QStringLiteral("smtp"),
                                  address.Host)
                             .arg(port)
                             .toUtf8();
  // Starts out empty so that the end of the function can tell whether libcurl wrote a detailed
  // reason.
  char errorBuffer[CURL_ERROR_SIZE] = {};
  const QByteArray user = userName.toUtf8(), pass = password.toUtf8();
  const QByteArray mailFrom = "<" + from.toUtf8() + ">";
  const QByteArray ca = TrustedCaFile().toUtf8();
  curl_easy_setopt(m.curl, CURLOPT_ERRORBUFFER, errorBuffer);
  curl_easy_setopt(m.curl, CURLOPT_URL, url.constData());
  // With CURLUSESSL_ALL the transfer fails when the server offers no STARTTLS, before the login is
  // sent. CURLUSESSL_TRY goes on in clear text, hence only with the stored permission for this
  // server.
  curl_easy_setopt(m.curl, CURLOPT_USE_SSL,
                   PlainLoginAllowed(QStringLiteral("smtp"), server) ? CURLUSESSL_TRY : CURLUSESSL_ALL);
  // The permission for plain logins does not loosen these two checks: once TLS is used, the
  // certificate must be valid and match the host name.
  curl_easy_setopt(m.curl, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(m.curl, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!ca.isEmpty())
    curl_easy_setopt(m.curl, CURLOPT_CAINFO, ca.constData());
  curl_easy_setopt(m.curl, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds);
  curl_easy_setopt(m.curl, CURLOPT_TIMEOUT, kTransferTimeoutSeconds);
  // Keeps libcurl from using signals for its timeouts, which is needed because alert mails may be
  // sent from any thread.
  curl_easy_setopt(m.curl, CURLOPT_NOSIGNAL, 1L);
  // An empty user name means no login at all, and the password is then ignored.
  if (!user.isEmpty()) {
    curl_easy_setopt(m.curl, CURLOPT_USERNAME, user.constData());
    curl_easy_setopt(m.curl, CURLOPT_PASSWORD, pass.constData());
    curl_easy_setopt(m.curl, CURLOPT_LOGIN_OPTIONS, "AUTH=LOGIN");
  }
  curl_easy_setopt(m.curl, CURLOPT_MAIL_FROM, mailFrom.constData());
  // curl_slist_append copies the string, so the temporary may go at once.
  for (const QString& r : to)
    m.rcpt = curl_slist_append(m.rcpt, ("<" + r.toUtf8() + ">").constData());
  curl_easy_setopt(m.curl, CURLOPT_MAIL_RCPT, m.rcpt);

  const QByteArray date = "Date: " + QDateTime::currentDateTime().toString(Qt::RFC2822Date).toLatin1();
  const QByteArray fromHeader = "From: " + from.toUtf8();
  const QByteArray subjectHeader = "Subject: " + EncodedWord(subject);
  for (const QByteArray* h : {&date, &fromHeader, &subjectHeader})
    m.headers = curl_slist_append(m.headers, h->constData());
  m.headers = curl_slist_append(m.headers, "MIME-Version: 1.0");
  curl_easy_setopt(m.curl, CURLOPT_HTTPHEADER, m.headers);

  m.mime = curl_mime_init(m.curl);
  QString text = body;
  // The order matters. First CRLF and then a lone CR become LF, so "a\r\nb\rc" turns into
  // "a\nb\nc", and joining gives each line one CRLF. With the two steps swapped, each CRLF would
  // count as two line breaks.
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  const QByteArray textData = text.split(QLatin1Char('\n')).join(QStringLiteral("\r\n")).toUtf8();
  curl_mimepart* part = curl_mime_addpart(m.mime);
  curl_mime_data(part, textData.constData(), size_t(textData.size()));
  curl_mime_type(part, "text/plain; charset=UTF-8");
  curl_mime_encoder(part, "quoted-printable");
  for (const QString& file : files) {
    part = curl_mime_addpart(m.mime);
    // The file is read during the transfer, so it has to stay in place until curl_easy_perform
    // returns.
    if (curl_mime_filedata(part, file.toLocal8Bit().constData()) != CURLE_OK)
      return QStringLiteral("Cannot attach ") + file;
    const QByteArray name = OneLine(QFileInfo(file).fileName()).toUtf8();
    // Has to follow curl_mime_filedata, which sets a file name of its own from the local path.
    curl_mime_filename(part, name.constData());
    curl_mime_type(part, AttachmentType(file).constData());
    curl_mime_encoder(part, "base64");
  }
  curl_easy_setopt(m.curl, CURLOPT_MIMEPOST, m.mime);
  curl_easy_setopt(m.curl, CURLOPT_UPLOAD, 1L);

  const CURLcode rc = curl_easy_perform(m.curl);
  if (rc == CURLE_OK)
    return QString();
  // An empty result would mean success to the caller, so without a detailed reason the general
  // text for the code is used.
  return errorBuffer[0] ? QString::fromUtf8(errorBuffer).trimmed()
                        : QString::fromUtf8(curl_easy_strerror(rc));
}

}  // namespace

// "a, ,b" splits into three pieces and gives "a" and "b". Text without an address gives an empty
// list, which Send reports as "No recipient".
QStringList SplitRecipients(const QString& recipients)
{
  QStringList out;
  for (const QString& r : recipients.split(QLatin1Char(',')))
    if (!r.trimmed().isEmpty())
      out << r.trimmed();
  return out;
}

// The single attachment goes first, then the list. A folder is skipped like a missing file. error
// is written only on failure and keeps its old value on success.
bool SendEmail(const QString& server, const QString& userName, const QString& password,
               const QString& sender, const QString& recipients, const QString& subject,
               const QString& body, const QString& attachment, const QStringList& attachments,
               QString* error)
{
  QStringList files;
  if (!attachment.isEmpty() && QFileInfo(attachment).isFile())
    files << attachment;
  for (const QString& f : attachments)
    if (QFileInfo(f).isFile())
      files << f;
  const QString reason = Send(server, userName, password, sender, recipients, subject, body, files);
  if (reason.isEmpty())
    return true;
  LogError(QStringLiteral("Error sending email. :") + reason);
  if (error)
    *error = reason;
  return false;
}

// Each early return leaves ok false, which tells SendAlertEmailWith not to send.
TAlertMailLogin ReadAlertMailLogin()
{
  TAlertMailLogin login;
  const QString section = QStringLiteral("FTP");
  login.server = ReadIniString(QvIniName(), section, QStringLiteral("SMTPServer"), QString());
  if (login.server.trimmed().isEmpty()) {
    LogError(QStringLiteral(
        "Invalid SMTP Server. Select \"Configure Email...\" from Tools menu. Alert email not sent."));
    return login;
  }
  login.sender = ReadIniString(QvIniName(), section, QStringLiteral("emailAddress"), QString());
  if (login.sender.trimmed().isEmpty()) {
    LogError(QStringLiteral(
        "Invalid sender email. Select \"Configure Email...\" from Tools menu. Alert email not sent."));
    return login;
  }
  login.userName = ReadIniString(QvIniName(), section, QStringLiteral("SMTPUserName"), QString());
  login.password = LoadStoredPassword(QStringLiteral("SMTPPassword")).Password;
  // Without a password store the password is asked once and kept in memory.
  static bool asked = false;
  // Asks only when a login is needed, the password store has failed in this run, and a widget
  // application is running on its main thread, since a dialog cannot be opened elsewhere.
  if (login.password.isEmpty() && !login.userName.isEmpty() && !PasswordStoreAvailable() && !asked &&
      qApp && qobject_cast<QApplication*>(qApp) && QThread::currentThread() == qApp->thread()) {
    // Set before the dialog opens, because its event loop may deliver another alert that would ask
    // again. It stays set after Cancel, so the user is asked once per run.
    asked = true;
    bool ok = false;
    login.password = QInputDialog::getText(nullptr, QStringLiteral("Email"),
                                           QStringLiteral("Password for %1:").arg(login.userName),
                                           QLineEdit::Password, QString(), &ok);
    if (ok) {
      QString message;
      // With the store failed, saving with false puts the password in memory, where the next
      // LoadStoredPassword finds it.
      SaveStoredPassword(QStringLiteral("SMTPPassword"), login.password, false, message);
    }
  }
  // A missing password does not count as an error here; only server and sender are required.
  login.ok = true;
  return login;
}

bool SendAlertEmailWith(const TAlertMailLogin& login, const QString& address, const QString& subject,
                        const QString& body)
{
  // The reason was logged when the settings were read, so nothing is logged here.
  if (!login.ok)
    return false;
  return SendEmail(login.server, login.userName, login.password, login.sender, address, subject, body,
                   QString(), {});
}

bool SendAlertEmail(const QString& address, const QString& subject, const QString& body)
{
  return SendAlertEmailWith(ReadAlertMailLogin(), address, subject, body);
}
