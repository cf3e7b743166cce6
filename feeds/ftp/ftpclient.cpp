/*
 * Runs one FTP session on a single libcurl handle, which also serves as the connected flag: it is
 * non-null from the start of a login until Disconnect or a failed login. Connect sets the options
 * that last for the session; ChangeDir, ListNames and Upload then set a URL and their own transfer
 * options and run them through Perform. The current folder is kept here and built into each URL,
 * so every request names its full path. Calls block until the transfer ends, and errors come back
 * as text.
 */
#include "feeds/ftp/ftpclient.h"

#include <QUrl>
#include <cstring>
#include <curl/curl.h>

#include "feeds/mail/serverlogin.h"


namespace {

// On this port TLS starts with the connection itself, which libcurl selects by the ftps scheme; on
// other ports the session starts plain and is upgraded.
constexpr int kImplicitTlsPort = 990;
constexpr long kConnectTimeoutSeconds = 30;

// Reports all bytes as taken, because libcurl aborts a transfer when a write callback returns a
// smaller count.
size_t Discard(char*, size_t size, size_t count, void*)
{
  return size * count;
}

size_t Collect(char* data, size_t size, size_t count, void* out)
{
  static_cast<QByteArray*>(out)->append(data, qsizetype(size * count));
  return size * count;
}

// Read position in the bytes being uploaded. The data is not owned and must outlive the transfer.
struct TReadState {
  const QByteArray* data;
  qsizetype pos = 0;
};

// Hands out the next piece, limited by the buffer and by what is left. With 20 bytes and a 16-byte
// buffer the calls give 16, then 4; a further call gives 0, which means end of data.
size_t Feed(char* buffer, size_t size, size_t count, void* state)
{
  auto* s = static_cast<TReadState*>(state);
  const size_t n = std::min(size * count, size_t(s->data->size() - s->pos));
  std::memcpy(buffer, s->data->constData() + s->pos, n);
  s->pos += qsizetype(n);
  return n;
}

// A name or folder for the URL: a name has no "/", none has a control.
bool SafeSegment(const QString& s)
{
  // One or two dots name the current or parent folder, not an entry in it, so they are refused
  // like an empty name.
  if (s.isEmpty() || s == QStringLiteral(".") || s == QStringLiteral(".."))
    return false;
  for (const QChar c : s)
    if (c.unicode() < 0x20 || c == QLatin1Char('/') || c == QLatin1Char('\\'))
      return false;
  return true;
}

}  // namespace

TFtpClient::TFtpClient() = default;

// Disconnect still calls OnStatus here, so an owner whose handler would reach destroyed objects
// must clear it first.
TFtpClient::~TFtpClient()
{
  Disconnect();
}

void TFtpClient::Status(TStatusKind kind, const QString& text)
{
  if (OnStatus)
    OnStatus(kind, text);
}

// Encodes each part by itself, so that "#", "?" or "%" in a name is not read as URL syntax while
// "/" still separates. "reports/May 1" gives base_ plus "/reports/May%201/"; the closing slash
// tells libcurl that this is a folder. An empty folder gives the login folder.
QByteArray TFtpClient::FolderUrl(const QString& folder) const
{
  QByteArray url = base_ + "/";
  for (const QString& part : folder.split(QLatin1Char('/'), Qt::SkipEmptyParts))
    url += QUrl::toPercentEncoding(part) + "/";
  return url;
}

bool TFtpClient::Perform(QString& error)
{
  // Emptied first, so that text from an earlier failure is not reported again; if libcurl leaves
  // it empty, the general text for the code is used.
  errorBuffer_[0] = 0;
  const CURLcode rc = curl_easy_perform(curl_);
  if (rc == CURLE_OK)
    return true;
  error = errorBuffer_[0] ? QString::fromUtf8(errorBuffer_).trimmed()
                          : QString::fromUtf8(curl_easy_strerror(rc));
  return false;
}

// Ends any earlier session first, so after a failure the client is not connected, whatever it was
// before. The address and login are checked before the handle exists, which lets those early
// returns leave without cleanup.
bool TFtpClient::Connect(const QString& host, const QString& userName, const QString& password,
                         QString& error)
{
  Disconnect();
  const TServerAddress address = ParseServerAddress(host);
  if (!address.Valid) {
    error = QStringLiteral("Invalid host \"%1\"").arg(host.simplified());
    return false;
  }
  // FTP sends the name and password as command lines, so a line break would end the command early.
  if (userName.contains(QLatin1Char('\r')) || userName.contains(QLatin1Char('\n')) ||
      password.contains(QLatin1Char('\r')) || password.contains(QLatin1Char('\n'))) {
    error = QStringLiteral("The user name or password holds a line break");
    return false;
  }
  const bool implicitTls = address.Port == kImplicitTlsPort;
  base_ = (implicitTls ? QByteArray("ftps://") : QByteArray("ftp://")) + address.Host.toUtf8();
  if (address.Port)
    base_ += ":" + QByteArray::number(address.Port);
  user_ = userName.toUtf8();
  password_ = password.toUtf8();
  ca_ = TrustedCaFile().toUtf8();
  folder_.clear();

  curl_ = curl_easy_init();
  if (!curl_) {
    error = QStringLiteral("The FTP library could not start");
    return false;
  }
  curl_easy_setopt(curl_, CURLOPT_ERRORBUFFER, errorBuffer_);
  curl_easy_setopt(curl_, CURLOPT_USERNAME, user_.constData());
  curl_easy_setopt(curl_, CURLOPT_PASSWORD, password_.constData());
  // CURLUSESSL_ALL fails the login when the server offers no TLS; CURLUSESSL_TRY goes on without
  // it.
  curl_easy_setopt(curl_, CURLOPT_USE_SSL,
                   PlainLoginAllowed(QStringLiteral("ftp"), host) ? CURLUSESSL_TRY : CURLUSESSL_ALL);
  curl_easy_setopt(curl_, CURLOPT_SSL_VERIFYPEER, 1L);
  // The value 2 requires the certificate to match the host name.
  curl_easy_setopt(curl_, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!ca_.isEmpty())
    curl_easy_setopt(curl_, CURLOPT_CAINFO, ca_.constData());
  curl_easy_setopt(curl_, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds);
  // Keeps libcurl from using signals for timeouts, which would affect the whole process.
  curl_easy_setopt(curl_, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl_, CURLOPT_FTP_FILEMETHOD, long(CURLFTPMETHOD_SINGLECWD));

  Status(skConnecting, QStringLiteral("Connecting to %1.").arg(address.Host));
  const QByteArray url = FolderUrl(QString());
  curl_easy_setopt(curl_, CURLOPT_URL, url.constData());
  // No body is transferred, so this request only logs in and reaches the folder; a wrong password
  // shows up here and not at the first upload.
  curl_easy_setopt(curl_, CURLOPT_NOBODY, 1L);
  if (!Perform(error)) {
    // The handle goes before the status is sent, so a handler that asks Connected() gets false.
    curl_easy_cleanup(curl_);
    curl_ = nullptr;
    Status(skDisconnected, QStringLiteral("Not Connected"));
    return false;
  }
  Status(skConnected, QStringLiteral("Connected."));
  return true;
}

// Tries the folder on the server and keeps it only on success; after a failure, listing and upload
// still use the previous folder.
bool TFtpClient::ChangeDir(const QString& folder, QString& error)
{
  if (!curl_) {
    error = QStringLiteral("Not connected");
    return false;
  }
  for (const QString& part : folder.split(QLatin1Char('/'), Qt::SkipEmptyParts))
    if (!SafeSegment(part)) {
      error = QStringLiteral("Invalid folder \"%1\"").arg(folder.simplified());
      return false;
    }
  const QByteArray url = FolderUrl(folder);
  curl_easy_setopt(curl_, CURLOPT_URL, url.constData());
  curl_easy_setopt(curl_, CURLOPT_NOBODY, 1L);
  return Perform(error) ? (folder_ = folder, true) : false;
}

bool TFtpClient::ListNames(QStringList& names, QString& error)
{
  names.clear();
  if (!curl_) {
    error = QStringLiteral("Not connected");
    return false;
  }
  QByteArray listing;
  const QByteArray url = FolderUrl(folder_);
  curl_easy_setopt(curl_, CURLOPT_URL, url.constData());
  curl_easy_setopt(curl_, CURLOPT_NOBODY, 0L);
  // Asks for bare names instead of the server's long listing format.
  curl_easy_setopt(curl_, CURLOPT_DIRLISTONLY, 1L);
  curl_easy_setopt(curl_, CURLOPT_WRITEFUNCTION, Collect);
  curl_easy_setopt(curl_, CURLOPT_WRITEDATA, &listing);
  const bool ok = Perform(error);
  curl_easy_setopt(curl_, CURLOPT_DIRLISTONLY, 0L);
  // The handle still points to the local listing after this method returns; Discard ignores that
  // pointer, so later output cannot be written to it.
  curl_easy_setopt(curl_, CURLOPT_WRITEFUNCTION, Discard);
  if (!ok)
    return false;
  for (const QByteArray& line : listing.split('\n')) {
    // Trimming removes the "\r" of each line end. "a.csv\r\nb.csv\r\n" splits into three pieces,
    // and the empty last one is dropped.
    const QString name = QString::fromUtf8(line).trimmed();
    if (!name.isEmpty())
      names << name;
  }
  return true;
}

// Sends the bytes from memory. The name is a single segment, so a file goes only into the current
// folder.
bool TFtpClient::Upload(const QByteArray& data, const QString& name, QString& error)
{
  if (!curl_) {
    error = QStringLiteral("Not connected");
    return false;
  }
  if (!SafeSegment(name)) {
    error = QStringLiteral("Invalid file name \"%1\"").arg(name.simplified());
    return false;
  }
  TReadState state{&data};
  const QByteArray url = FolderUrl(folder_) + QUrl::toPercentEncoding(name);
  curl_easy_setopt(curl_, CURLOPT_URL, url.constData());
  curl_easy_setopt(curl_, CURLOPT_NOBODY, 0L);
  curl_easy_setopt(curl_, CURLOPT_UPLOAD, 1L);
  curl_easy_setopt(curl_, CURLOPT_APPEND, 0L);
  curl_easy_setopt(curl_, CURLOPT_READFUNCTION, Feed);
  curl_easy_setopt(curl_, CURLOPT_READDATA, &state);
  curl_easy_setopt(curl_, CURLOPT_INFILESIZE_LARGE, curl_off_t(data.size()));
  const bool ok = Perform(error);
  // Without this reset the next folder request on the handle would be run as an upload; the read
  // pointer is cleared because state ends with this method.
  curl_easy_setopt(curl_, CURLOPT_UPLOAD, 0L);
  curl_easy_setopt(curl_, CURLOPT_READDATA, nullptr);
  if (ok)
    Status(skStatusText, QStringLiteral("Transfer complete."));
  return ok;
}

void TFtpClient::Disconnect()
{
  if (!curl_)
    return;
  curl_easy_cleanup(curl_);
  // Cleared before the status call, so the handler already sees a closed session. A second
  // Disconnect returns early and sends no status.
  curl_ = nullptr;
  Status(skDisconnected, QStringLiteral("Disconnected."));
}
