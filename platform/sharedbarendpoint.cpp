/*
 * Receives frames of bars from local programs over a local socket and passes the decoded events to
 * one handler; it also sends single messages to the collector and waits for the numeric answer.
 * Open() starts listening, Accept() gives a connection its own frame reader in readers_,
 * ReadFrom() feeds that reader and Ended() reports a frame cut off by the disconnect. A socket
 * without an entry in readers_ is ignored.
 */
#include "platform/sharedbarendpoint.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>

namespace {

QString RuntimeFolder()
{
  QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  if (dir.isEmpty())
    dir = QDir::tempPath();
  return dir;
}

}  // namespace

QString SharedBarEndpointName(const QString& rootDir)
{
  // Spellings of one folder must hash alike: "/opt/a/../b" and "/opt/b/" both become "/opt/b".
  // Symbolic links are not resolved, so a link and its target get different names.
  const QString root = QDir::cleanPath(QFileInfo(rootDir).absoluteFilePath());
  const QByteArray hash = QCryptographicHash::hash(root.toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
  return RuntimeFolder() + QStringLiteral("/tessaline-bars-") + QString::fromLatin1(hash);
}

QString CollectorEndpointName() { return RuntimeFolder() + QStringLiteral("/TTallyGatherMain"); }

TSharedBarEndpoint::TSharedBarEndpoint(TFrameHandler handler, QObject* parent)
    : QObject(parent), handler_(std::move(handler))
{
}

TSharedBarEndpoint::~TSharedBarEndpoint() { Close(); }

bool TSharedBarEndpoint::Open(const QString& name, QString& reason)
{
  Close();
  // A listening socket would be replaced by a new one without a word: ask first.
  // A socket file that nobody answers on is what a program that ended left.
  {
    QLocalSocket probe;
    probe.connectToServer(name);
    if (probe.waitForConnected(200)) {
      probe.abort();
      reason = QStringLiteral("another program listens there");
      return false;
    }
  }
  // A leftover socket file would make listen() fail because the address is in use.
  QLocalServer::removeServer(name);
  auto* server = new QLocalServer(this);
  // Must come before listen(), which creates the socket with these rights.
  server->setSocketOptions(QLocalServer::UserAccessOption);
  if (!server->listen(name)) {
    reason = server->errorString();
    delete server;
    return false;
  }
  server_ = server;
  connect(server_, &QLocalServer::newConnection, this, &TSharedBarEndpoint::Accept);
  return true;
}

void TSharedBarEndpoint::Close()
{
  if (!server_)
    return;
  server_->close();   // removes the socket file
  delete server_;     // its connections go with it
  server_ = nullptr;
  readers_.clear();
}

bool TSharedBarEndpoint::IsOpen() const { return server_ && server_->isListening(); }

QString TSharedBarEndpoint::Name() const { return server_ ? server_->fullServerName() : QString(); }

void TSharedBarEndpoint::Accept()
{
  while (QLocalSocket* socket = server_->nextPendingConnection()) {
    readers_[socket] = std::make_unique<TSharedBarFrameReader>();
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] { ReadFrom(socket); });
    connect(socket, &QLocalSocket::disconnected, this, [this, socket] { Ended(socket); });
    // Bytes may have arrived before readyRead was connected; without this call they would lie
    // unread until more came.
    ReadFrom(socket);
  }
}

void TSharedBarEndpoint::ReadFrom(QLocalSocket* socket)
{
  const auto found = readers_.find(socket);
  if (found == readers_.end())
    return;
  TSharedBarFrameReader& reader = *found->second;
  std::vector<TSharedBarFrameEvent> events;
  while (socket->bytesAvailable() > 0) {
    const QByteArray chunk = socket->read(64 * 1024);
    if (chunk.isEmpty())
      break;
    reader.Feed(chunk.constData(), size_t(chunk.size()), events);
  }
  // Handlers run after the reading is done, on a local list, so nothing here uses the reader again
  // once a handler has been called.
  for (const TSharedBarFrameEvent& e : events)
    if (handler_)
      handler_(e);
}

void TSharedBarEndpoint::Ended(QLocalSocket* socket)
{
  // Takes the bytes that came just before the disconnect, so that a last frame that is complete is
  // not reported as cut short.
  ReadFrom(socket);
  // Looked up only after ReadFrom(), because a handler run there may have called Close(), which
  // empties readers_.
  const auto found = readers_.find(socket);
  if (found == readers_.end())
    return;
  const std::unique_ptr<TSharedBarFrameReader> reader = std::move(found->second);
  readers_.erase(found);
  if (reader->InFrame() && handler_) {
    TSharedBarFrameEvent e;
    e.Reason = reader->CutShortReason();
    handler_(e);
  }
  socket->deleteLater();
}

bool SendCollectorMessage(const QString& endpoint, const QString& message, qint64 wParam,
                          const QString& lParam, qint64& result)
{
  QLocalSocket socket;
  socket.connectToServer(endpoint);
  if (!socket.waitForConnected(500))
    return false;
  // The request is one line: message "X" with 5 and "Y" goes out as "X 5 Y" and a newline.
  socket.write((message + QLatin1Char(' ') + QString::number(wParam) + QLatin1Char(' ') + lParam)
                   .toUtf8() + '\n');
  if (!socket.waitForBytesWritten(500))
    return false;
  QByteArray line;
  while (!line.contains('\n')) {
    if (!socket.waitForReadyRead(1000))
      return false;
    line += socket.readAll();
    // A 64-bit number takes at most 20 characters with its sign, so more than 64 bytes is no valid
    // answer.
    if (line.size() > 64)
      return false;
  }
  bool ok = false;
  result = line.left(line.indexOf('\n')).trimmed().toLongLong(&ok);
  return ok;
}
