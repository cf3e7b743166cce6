/*
 * Exchanges framed messages with a workstation over a non-blocking loopback socket and turns what
 * arrives into handler calls. Connect() sends a hello and blocks until the welcome; after that a
 * notifier calls Readable(), where Pull() moves bytes through splitter_ into events_ and Drain()
 * raises them in order. Requests pass through Request(), which drops a link that fails. A lost
 * link sets closedPending_, so that OnConnectionClosed follows the last queued event, while
 * Disconnect() discards the queue and raises nothing.
 */
#include "platform/twscontrol.h"

#include <QDebug>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

namespace {

std::string Text(const QString& s)
{
  return s.toStdString();
}

bool WaitFd(int fd, short events, int ms)
{
  pollfd p{fd, events, 0};
  // False on a timeout, on a wait broken by a signal, and when poll reports just an error or
  // hang-up without the event asked for.
  return ::poll(&p, 1, ms) > 0 && (p.revents & events);
}

}  // namespace

TTws::TTws(QObject* parent) : QObject(parent) {}

TTws::~TTws()
{
  OnConnectionClosed = nullptr;
  Disconnect();
}

bool TTws::Connect(const QString& host, int32_t port, int32_t clientId, int waitMs)
{
  // Besides closing an old link this resets welcomed_; left true, it would let the welcome loop
  // below be skipped.
  Disconnect();
  const QString h = host.trimmed();
  if (!h.isEmpty() && h != QLatin1String("127.0.0.1") && h.compare(QLatin1String("localhost"), Qt::CaseInsensitive) != 0) {
    qWarning("trading workstation: only 127.0.0.1 is served");
    return false;
  }
  if (port <= 0 || port > 65535)
    return false;
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0)
    return false;
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(uint16_t(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  int rc = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  // A non-blocking connect usually reports EINPROGRESS. The socket turning writable means that the
  // attempt is over, not that it succeeded; SO_ERROR tells which.
  if (rc != 0 && errno == EINPROGRESS && WaitFd(fd, POLLOUT, waitMs)) {
    int err = 0;
    socklen_t len = sizeof err;
    ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len);
    rc = err == 0 ? 0 : -1;
  }
  if (rc != 0) {
    ::close(fd);
    return false;
  }
  // Requests are small; without this the kernel could hold one back to join it with later data.
  const int one = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  // Set before the hello, because Send() writes to fd_. The splitter starts afresh too: half a
  // frame left from an earlier link would shift the frame boundaries of this one.
  fd_ = fd;
  splitter_ = twswire::TFrameSplitter();
  events_.clear();
  twswire::TRequest hello;
  hello.op = twswire::rqConnect;
  hello.id = clientId;
  if (!Send(hello)) {
    Drop();
    return false;
  }
  // The welcome comes first; events behind it wait in the queue.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
  while (!welcomed_) {
    // Worked out anew on each pass, so a welcome that arrives in pieces does not stretch the wait.
    const int left = int(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count());
    // A link that ends in the same read as its welcome also counts as failed.
    if (left <= 0 || !WaitFd(fd_, POLLIN, left) || !Pull()) {
      ::close(fd_);
      fd_ = -1;
      events_.clear();
      return false;
    }
    // Takes just the welcome from the front of the queue. Another event in its place ends the loop
    // and makes the check below give up.
    while (!events_.empty() && !welcomed_) {
      const twswire::TEvent e = events_.front();
      if (e.op != twswire::evConnected)
        break;
      events_.pop_front();
      welcomed_ = true;
      connectionTime_ = QString::fromStdString(e.text);
    }
    if (!welcomed_ && !events_.empty()) {
      ::close(fd_);
      fd_ = -1;
      events_.clear();
      return false;
    }
  }
  notifier_ = new QSocketNotifier(qintptr(fd_), QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, [this] { Readable(); });
  // These events have already left the socket, so the notifier would not fire for them. The timer
  // raises them from the event loop, after Connect() has returned.
  if (!events_.empty())
    QTimer::singleShot(0, this, [this] { Drain(); });
  return true;
}

void TTws::Disconnect()
{
  if (notifier_) {
    // Switched off before the descriptor is closed, since the system may give the same number to
    // another file. The object is deleted later because a handler may call this from within the
    // notifier's own signal.
    notifier_->setEnabled(false);
    notifier_->deleteLater();
    notifier_ = nullptr;
  }
  if (fd_ >= 0) {
    ::shutdown(fd_, SHUT_RDWR);
    ::close(fd_);
  }
  fd_ = -1;
  welcomed_ = false;
  // If a handler called this, the running Drain() finds the queue empty and stops; with
  // closedPending_ cleared it reports no close either.
  events_.clear();
  closedPending_ = false;
}

bool TTws::Send(const twswire::TRequest& request)
{
  if (fd_ < 0)
    return false;
  const std::vector<uint8_t> f = twswire::Frame(twswire::EncodeRequest(request));
  size_t done = 0;
  while (done < f.size()) {
    // Sending to a closed link would otherwise raise SIGPIPE, which ends the process by default.
    // The call may take only part of the frame, hence the loop.
    const ssize_t n = ::send(fd_, f.data() + done, f.size() - done, MSG_NOSIGNAL);
    if (n > 0) {
      done += size_t(n);
      continue;
    }
    // The send buffer is full: waits up to two seconds for room, then gives up.
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && WaitFd(fd_, POLLOUT, 2000))
      continue;
    if (n < 0 && errno == EINTR)
      continue;
    // Part of the frame may be out already, and the other side would take the next request for the
    // rest of it. Callers therefore drop the link on false.
    return false;
  }
  return true;
}

void TTws::ReqHistoricalData(int32_t id, const QString& symbol, const QString& secType, const QString& exchange,
                             const QString& currency, const QString& endDateTime, const QString& duration,
                             const QString& barSize, const QString& whatToShow, int32_t useRTH, int32_t formatDate)
{
  twswire::TRequest q;
  q.op = twswire::rqHistorical;
  // Filled by position: the order must match the struct's fields, and two strings swapped here
  // would still compile.
  q.history = {id, Text(symbol), Text(secType), Text(exchange), Text(currency), Text(endDateTime), Text(duration),
               Text(barSize), Text(whatToShow), useRTH, formatDate};
  Request(q);
}

void TTws::ReqMktData(int32_t id, const QString& symbol, const QString& secType, const QString& exchange,
                      const QString& primaryExchange, const QString& currency, const QString& genericTicks,
                      int32_t snapshot)
{
  twswire::TRequest q;
  q.op = twswire::rqMarketData;
  q.market = {id, Text(symbol), Text(secType), Text(exchange), Text(primaryExchange), Text(currency),
              Text(genericTicks), snapshot};
  Request(q);
}

void TTws::CancelHistoricalData(int32_t id)
{
  twswire::TRequest q;
  q.op = twswire::rqCancelHistorical;
  q.id = id;
  Request(q);
}

void TTws::CancelMktData(int32_t id)
{
  twswire::TRequest q;
  q.op = twswire::rqCancelMarketData;
  q.id = id;
  Request(q);
}

bool TTws::SetClock(int64_t wallSeconds)
{
  twswire::TRequest q;
  q.op = twswire::rqClock;
  q.clock = wallSeconds;
  return Request(q);
}

bool TTws::Request(const twswire::TRequest& request)
{
  // Before the welcome nothing but the hello is sent, and that goes straight through Send(). Of
  // the public requests only SetClock() hands this result to its caller.
  if (!IsConnected())
    return false;
  if (Send(request))
    return true;
  Drop();
  return false;
}

bool TTws::Pull()
{
  uint8_t buf[65536];
  bool open = true;
  for (;;) {
    const ssize_t n = ::recv(fd_, buf, sizeof buf, MSG_DONTWAIT);
    if (n > 0) {
      splitter_.Append(buf, size_t(n));
      continue;
    }
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
      break;
    open = false;   // ended or failed: what came before still counts
    break;
  }
  std::vector<uint8_t> body;
  for (;;) {
    const twswire::TFrameSplitter::TResult r = splitter_.Next(body);
    if (r == twswire::TFrameSplitter::frMore)
      return open;
    // Without a believable length the start of the next frame cannot be found, so the link cannot
    // go on.
    if (r == twswire::TFrameSplitter::frBroken) {
      qWarning("trading workstation: a frame over the size limit; the link is closed");
      return false;
    }
    twswire::TEvent e;
    // A body that does not decode costs only itself, since its length has already led the splitter
    // to the next frame.
    if (twswire::DecodeEvent(body.data(), body.size(), e))
      events_.push_back(std::move(e));
    else
      qWarning("trading workstation: an unreadable message of %d bytes was skipped", int(body.size()));
  }
}

void TTws::Readable()
{
  if (fd_ < 0)
    return;
  if (!Pull()) {
    // What arrived before the end is still raised, then the close.
    if (notifier_) {
      notifier_->setEnabled(false);
      notifier_->deleteLater();
      notifier_ = nullptr;
    }
    ::close(fd_);
    fd_ = -1;
    // Handlers of the events still queued already see IsConnected() return false.
    welcomed_ = false;
    closedPending_ = true;
  }
  Drain();
}

void TTws::Drop()
{
  if (fd_ < 0)
    return;
  if (notifier_) {
    notifier_->setEnabled(false);
    notifier_->deleteLater();
    notifier_ = nullptr;
  }
  ::close(fd_);
  fd_ = -1;
  welcomed_ = false;
  closedPending_ = true;
  // The caller is in the middle of a request, so the close is raised later from the event loop,
  // behind the events still queued.
  QTimer::singleShot(0, this, [this] { Drain(); });
}

void TTws::Drain()
{
  // A handler that runs a nested loop finds the rest still queued, in order.
  if (draining_)
    return;
  draining_ = true;
  // A handler may delete this object. From then on no member may be touched, not even draining_,
  // so alive is tested before events_.
  QPointer<TTws> alive(this);
  while (alive && !events_.empty()) {
    // Taken out of the queue before the call: a handler may call Disconnect(), which clears
    // events_, while e is still in use.
    const twswire::TEvent e = std::move(events_.front());
    events_.pop_front();
    Dispatch(e);
  }
  if (!alive)
    return;
  draining_ = false;
  if (closedPending_ && events_.empty()) {
    // Cleared before the call, since the handler may connect again or delete this object; nothing
    // is touched after it.
    closedPending_ = false;
    if (OnConnectionClosed)
      OnConnectionClosed();
  }
}

void TTws::Dispatch(const twswire::TEvent& e)
{
  const QString text = QString::fromStdString(e.text);
  switch (e.op) {
  case twswire::evHistoricalData:
    if (OnHistoricalData)
      OnHistoricalData(e.id, text, e.open, e.high, e.low, e.close, e.volume, e.barCount, e.wap, e.hasGaps);
    break;
  case twswire::evTickPrice:
    if (OnTickPrice)
      OnTickPrice(e.id, e.tickType, e.price, e.canAutoExecute);
    break;
  case twswire::evTickSize:
    if (OnTickSize)
      OnTickSize(e.id, e.tickType, e.size);
    break;
  case twswire::evErrMsg:
    if (OnErrMsg)
      OnErrMsg(e.id, e.code, text);
    break;
  case twswire::evContractDetails:
    if (OnContractDetails)
      OnContractDetails(text);
    break;
  // Connect() takes the first welcome itself; a later one only renews the time.
  case twswire::evConnected:
    connectionTime_ = text;
    break;
  default:
    break;
  }
}
