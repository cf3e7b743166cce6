#pragma once
// The one SMTP sender: a text part and base64 attachments, recipients only in
// the envelope (no To or Bcc header). The login goes over TLS: STARTTLS on port
// 587 unless the server setting names a port, implicit TLS on 465; a server
// without TLS fails before the password is sent unless QV.INI [PlainLogin]
// allows that server.

#include <QString>
#include <QStringList>

// True when the message was sent. On failure logs "Error sending email. :" and
// the reason, and gives the reason back in error. Attachments that do not
// exist are skipped.
bool SendEmail(const QString& server, const QString& userName, const QString& password,
               const QString& sender, const QString& recipients, const QString& subject,
               const QString& body, const QString& attachment, const QStringList& attachments,
               QString* error = nullptr);

// Sends with the [FTP] mail settings of QV.INI, without attachments.
bool SendAlertEmail(const QString& address, const QString& subject, const QString& body);
// The two halves of SendAlertEmail: the settings and password, read on the
// main thread (which may ask for the password once), and the sending, which
// may run on any thread. ok is false when the settings lack the server or
// the sender (logged).
struct TAlertMailLogin {
  bool ok = false;
  QString server, userName, password, sender;
};
TAlertMailLogin ReadAlertMailLogin();
bool SendAlertEmailWith(const TAlertMailLogin& login, const QString& address, const QString& subject,
                        const QString& body);

// The envelope recipients of a text of addresses separated by ",": trimmed,
// empty ones dropped.
QStringList SplitRecipients(const QString& recipients);
