/*
 * Talks to a feed server over a Unix-domain stream socket and hands its answers to the caller as a
 * queue of messages. Opening a connection sends a hello frame and starts a reader thread, which
 * turns incoming frames into messages, queues them and signals the caller's event. The caller then
 * drains the queue through DbcGetMessageEx, while requests are written directly to the socket once
 * the server has accepted the connection. gMutex covers the handle table and the endpoint name;
 * each connection's own mutex covers its queue and its sends.
 */
#include "platform/dbcapi.h"

#include <QDir>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <map>
#include <memory>
#include <thread>

#include "platform/dbcwire.h"

void TDbcEvent::Set()
{
  std::lock_guard<std::mutex> lock(mutex_);
  set_ = true;
  cv_.notify_all();
}

void TDbcEvent::Reset()
{
  std::lock_guard<std::mutex> lock(mutex_);
  set_ = false;
}

void TDbcEvent::Close()
{
  std::lock_guard<std::mutex> lock(mutex_);
  closed_ = true;
  cv_.notify_all();
}

// A closed event wins over a set one, and neither is cleared by waiting: the event stays signaled
// for every waiter until Reset. The predicate makes a spurious wakeup go back to waiting for the
// rest of the time.
TDbcEvent::TWaitResult TDbcEvent::Wait(int milliseconds)
{
  std::unique_lock<std::mutex> lock(mutex_);
  cv_.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return set_ || closed_; });
  if (closed_)
    return wrAbandoned;
  return set_ ? wrSignaled : wrTimeout;
}

namespace {

struct TMessage {
  int32_t type = 0;
  int32_t status = 0;
  std::string text;
  std::vector<uint8_t> data;
};

struct TConn {
  int fd = -1;
  int32_t kind = 0;
  // Not owned and may be null. The reader thread sets it, so it must outlive that thread.
  TDbcEvent* event = nullptr;
  std::thread reader;
  std::mutex mutex;   // queue and sending
  std::deque<TMessage> queue;
  std::atomic<int32_t> state{0};   // 3 connected, 4 closed
};

std::mutex gMutex;
std::map<int32_t, std::shared_ptr<TConn>> gConns;
int32_t gNextHandle = 1;
QString gEndpoint = QStringLiteral("tessaline-feedsim");
bool gInitialized = false;

// The returned reference keeps the connection object alive even if another thread removes the
// handle meanwhile.
std::shared_ptr<TConn> Find(int32_t handle)
{
  std::lock_guard<std::mutex> lock(gMutex);
  auto it = gConns.find(handle);
  return it == gConns.end() ? nullptr : it->second;
}

bool SendAll(int fd, const std::vector<uint8_t>& bytes)
{
  size_t done = 0;
  while (done < bytes.size()) {
    // A stream socket may take only part of the buffer, hence the loop. MSG_NOSIGNAL turns a
    // vanished peer into an error return instead of a SIGPIPE that would end the process.
    const ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
    if (n <= 0)
      return false;
    done += size_t(n);
  }
  return true;
}

bool RecvAll(int fd, uint8_t* p, size_t n)
{
  size_t done = 0;
  while (done < n) {
    const ssize_t r = ::recv(fd, p + done, n - done, 0);
    if (r <= 0)
      return false;
    done += size_t(r);
  }
  return true;
}

// Holding the lock for the whole frame keeps frames from different threads from interleaving on
// the stream.
bool Send(TConn& c, const dbcwire::TWriter& w)
{
  std::lock_guard<std::mutex> lock(c.mutex);
  return c.fd >= 0 && SendAll(c.fd, w.Frame());
}

void Push(TConn& c, TMessage m)
{
  {
    std::lock_guard<std::mutex> lock(c.mutex);
    c.queue.push_back(std::move(m));
  }
  // Set only after the message is queued. A consumer that empties the queue in between gets one
  // surplus signal and finds nothing, but a queued message is never left without a signal.
  if (c.event)
    c.event->Set();
}

void ReadLoop(TConn* c)
{
  std::vector<uint8_t> body;
  for (;;) {
    uint32_t len = 0;
    // A frame is a 4-byte length in host byte order, then that many bytes. An oversized length
    // ends the loop before anything is allocated for it.
    if (!RecvAll(c->fd, reinterpret_cast<uint8_t*>(&len), 4) || len > dbcwire::kMaxFrame)
      break;
    body.resize(len);
    if (len && !RecvAll(c->fd, body.data(), len))
      break;
    dbcwire::TReader r(body.data(), body.size());
    // The whole body has been read already, so a frame with another opcode can be skipped without
    // losing the frame boundary.
    if (r.Get<uint8_t>() != dbcwire::opMessage)
      continue;
    TMessage m;
    m.type = r.Get<int32_t>();
    m.status = r.Get<int32_t>();
    m.text = r.GetStr();
    m.data = r.GetBytes();
    if (!r.ok)
      break;
    // The state changes before the message is queued, so a caller that has just read a successful
    // connect message can send requests at once.
    if (m.type == dbcwire::kMsgConnect)
      c->state = m.status == 0 ? 3 : 4;
    Push(*c, std::move(m));
  }
  // The data manager went away (or the connection was closed).
  c->state = 4;
  // The end of the connection arrives as an ordinary message behind those already queued, so the
  // consumer sees it last.
  TMessage m;
  m.type = dbcwire::kMsgDisconnect;
  m.status = -10;
  Push(*c, std::move(m));
}

int ConnectSocket()
{
  const QByteArray path = DbcEndpointPath().toLocal8Bit();
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  // The path must leave room for a terminating zero: with a 108-byte sun_path, 107 bytes is the
  // longest accepted.
  if (size_t(path.size()) >= sizeof(addr.sun_path))
    return -1;
  std::memcpy(addr.sun_path, path.constData(), size_t(path.size()));
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0)
    return -1;
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// The result is UTF-8, so a non-ASCII character takes more than one byte on the wire.
std::string Latin(const QString& s)
{
  return s.toStdString();
}

}  // namespace

void DbcSetEndpoint(const QString& name)
{
  std::lock_guard<std::mutex> lock(gMutex);
  gEndpoint = name;
}

// An absolute name is used as it is; any other is placed in the temporary directory, so "feed"
// becomes "/tmp/feed" where that is /tmp. It locks gMutex, which is not recursive, so callers must
// not hold it.
QString DbcEndpointPath()
{
  std::lock_guard<std::mutex> lock(gMutex);
  if (gEndpoint.startsWith(QLatin1Char('/')))
    return gEndpoint;
  return QDir::tempPath() + QLatin1Char('/') + gEndpoint;
}

int32_t DbcInitializeEx(int32_t version, TDbcAppRecord& app, QString& versionText)
{
  if (app.Name.isEmpty())
    return -1;
  gInitialized = true;
  app.Number = version;
  versionText = QStringLiteral("Tessaline feed client 1.0");
  return 0;
}

int32_t DbcCleanup()
{
  std::map<int32_t, std::shared_ptr<TConn>> conns;
  {
    std::lock_guard<std::mutex> lock(gMutex);
    conns.swap(gConns);
    gInitialized = false;
  }
  // Shutdown wakes a reader blocked in recv. The descriptor is closed only after the join, since
  // its number could otherwise be reused while the thread still reads from it.
  for (auto& [h, c] : conns) {
    ::shutdown(c->fd, SHUT_RDWR);
    if (c->reader.joinable())
      c->reader.join();
    ::close(c->fd);
  }
  return 0;
}

// A result of 0 means the hello was sent, not that it was accepted: requests fail until the
// connect message with status 0 has arrived. The address only has to be non-blank; the socket path
// comes from the endpoint.
int32_t DbcOpenConnection(const QString& address, const QString& user, const QString& password,
                          int32_t kind, int32_t& handle, TDbcEvent* event, int32_t, int32_t, int32_t)
{
  handle = 0;
  if (!gInitialized)
    return -3;
  if (address.trimmed().isEmpty())
    return -112;
  const int fd = ConnectSocket();
  if (fd < 0)
    return -114;
  auto c = std::make_shared<TConn>();
  c->fd = fd;
  c->kind = kind;
  c->event = event;
  dbcwire::TWriter w;
  w.Put<uint8_t>(dbcwire::opHello);
  w.Put<int32_t>(kind);
  w.PutStr(Latin(user));
  w.PutStr(Latin(password));
  if (!SendAll(fd, w.Frame())) {
    ::close(fd);
    return -114;
  }
  // The thread gets a bare pointer, so a shared reference must be held until it is joined.
  c->reader = std::thread(ReadLoop, c.get());
  std::lock_guard<std::mutex> lock(gMutex);
  handle = gNextHandle++;
  gConns[handle] = c;
  return 0;
}

int32_t DbcCloseConnection(int32_t handle)
{
  std::shared_ptr<TConn> c;
  {
    std::lock_guard<std::mutex> lock(gMutex);
    auto it = gConns.find(handle);
    if (it != gConns.end()) {
      c = it->second;
      gConns.erase(it);
    }
  }
  if (!c)
    return -1;
  ::shutdown(c->fd, SHUT_RDWR);
  if (c->reader.joinable())
    c->reader.join();
  ::close(c->fd);
  c->fd = -1;
  return 0;
}

// Unknown and zero handles are reported as closed (4) rather than as an error. Entry 24 is 0 only
// in state 3.
int32_t DbcGetStatus(int32_t handle, int32_t status[27])
{
  for (int i = 0; i < 27; ++i)
    status[i] = 0;
  const std::shared_ptr<TConn> c = handle ? Find(handle) : nullptr;
  const int32_t state = c ? c->state.load() : 4;
  status[26] = state;
  status[24] = state == 3 ? 0 : 3;
  return 0;
}

// Both lengths are capacities on entry and actual sizes on success, so they must be set again
// before each call. Overlong text is cut, but data never is: a 300-byte payload offered 256 bytes
// returns -4 with dataLength 300, and the message stays queued for another try.
int32_t DbcGetMessageEx(int32_t handle, int32_t& type, int32_t& status, char* text, int32_t& textLength,
                        uint8_t* data, int32_t& dataLength)
{
  const std::shared_ptr<TConn> c = Find(handle);
  if (!c)
    return -2;
  std::lock_guard<std::mutex> lock(c->mutex);
  if (c->queue.empty()) {
    if (c->event)
      c->event->Reset();
    return -1;
  }
  const TMessage& m = c->queue.front();
  if (int32_t(m.data.size()) > dataLength) {
    dataLength = int32_t(m.data.size());
    return -4;
  }
  type = m.type;
  status = m.status;
  const int32_t n = std::min<int32_t>(int32_t(m.text.size()), std::max(0, textLength - 1));
  if (text && textLength > 0) {
    std::memcpy(text, m.text.data(), size_t(n));
    text[n] = 0;
  }
  textLength = n;
  dataLength = int32_t(m.data.size());
  if (!m.data.empty())
    std::memcpy(data, m.data.data(), m.data.size());
  c->queue.pop_front();
  // Resetting under the queue lock means a message pushed afterwards sets the event again.
  if (c->queue.empty() && c->event)
    c->event->Reset();
  return 0;
}

namespace {
// Returns -1 for an unknown handle, a connection not in state 3 or a failed send. Answers come
// later through the message queue.
int32_t SendRequest(int32_t handle, const dbcwire::TWriter& w)
{
  const std::shared_ptr<TConn> c = Find(handle);
  if (!c || c->state != 3)
    return -1;
  return Send(*c, w) ? 0 : -1;
}
}  // namespace

int32_t DbcAddDMSymbol(int32_t handle, const QString& symbol, int32_t)
{
  dbcwire::TWriter w;
  w.Put<uint8_t>(dbcwire::opAddSymbol);
  w.PutStr(Latin(symbol));
  return SendRequest(handle, w);
}

int32_t DbcDeleteDMSymbol(int32_t handle, const QString& symbol)
{
  dbcwire::TWriter w;
  w.Put<uint8_t>(dbcwire::opDelSymbol);
  w.PutStr(Latin(symbol));
  return SendRequest(handle, w);
}

int32_t DbcRequestBarData(int32_t handle, const QString& symbol, int64_t start, int64_t end, int32_t,
                          const QString&, int32_t request)
{
  dbcwire::TWriter w;
  w.Put<uint8_t>(dbcwire::opBarRequest);
  w.PutStr(Latin(symbol));
  w.Put<int64_t>(start);
  w.Put<int64_t>(end);
  w.Put<int32_t>(request);
  return SendRequest(handle, w);
}

int32_t DbcRequestTicDataEx(int32_t handle, const QString& symbol, int64_t start, int64_t end,
                            const QString&, int32_t seriesId)
{
  dbcwire::TWriter w;
  w.Put<uint8_t>(dbcwire::opTicRequest);
  w.PutStr(Latin(symbol));
  w.Put<int64_t>(start);
  w.Put<int64_t>(end);
  w.Put<int32_t>(seriesId);
  return SendRequest(handle, w);
}

// Start and end travel as 32-bit values here, unlike the 64-bit ones of bar and tick requests.
int32_t DbcRequestHistDataEx(int32_t handle, const QString& symbol, int32_t start, int32_t end,
                             int32_t period, int32_t, const QString&, int32_t request)
{
  dbcwire::TWriter w;
  w.Put<uint8_t>(dbcwire::opHistRequest);
  w.PutStr(Latin(symbol));
  w.Put<int32_t>(start);
  w.Put<int32_t>(end);
  w.Put<int32_t>(period);
  w.Put<int32_t>(request);
  return SendRequest(handle, w);
}

// The base character gives the number of decimals: 12345 with '2' is 123.45. Anything outside '0'
// to '9' leaves the value undivided.
double DbcLongBaseToDouble(int32_t packed, char base)
{
  int decimals = base - '0';
  if (decimals < 0 || decimals > 9)
    decimals = 0;
  double div = 1.0;
  for (int i = 0; i < decimals; ++i)
    div *= 10.0;
  return packed / div;
}

// Gives 0 when the first 30 characters end in the suffix, in any letter case, and 1 otherwise:
// "abc-intl" gives 0.
int32_t DbcIsInternationalSymbol(const QString& symbol)
{
  return symbol.left(30).endsWith(QLatin1String("-INTL"), Qt::CaseInsensitive) ? 0 : 1;
}

int32_t DbcSetClock(int64_t unixSeconds)
{
  std::shared_ptr<TConn> dm;
  {
    std::lock_guard<std::mutex> lock(gMutex);
    // With several matches the highest handle wins, as the map is walked in ascending order. The
    // send happens after gMutex is released, so a slow socket does not block other calls.
    for (auto& [h, c] : gConns)
      if (c->kind == 1 && c->state == 3)
        dm = c;
  }
  if (!dm)
    return -1;
  dbcwire::TWriter w;
  w.Put<uint8_t>(dbcwire::opClock);
  w.Put<int64_t>(unixSeconds);
  return Send(*dm, w) ? 0 : -1;
}
