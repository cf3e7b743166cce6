/*
 * Carries quote requests over a local stream socket and keeps the server's answers where callers
 * can read them. A call writes one frame and, if it needs a result, sleeps on the link's condition
 * variable until the reader thread has decoded the reply and stored it under the set's handle. The
 * client and its sets share one TQcomLink, which holds the socket, the stored data and the tables
 * that route events. Bars and fields are stored first, then their event is queued to the main
 * thread. Without a successful Connect, opening a set returns 0 at once.
 */
#include "platform/quotecomclient.h"

#include <QDir>
#include <QMetaObject>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/quotecomwire.h"

using qcomwire::TMessage;
using qcomwire::TRecord;

namespace {

// Data of one record set, shared by its owner and the reader thread. The read lock may be held
// while the link's mutex is taken, as ReadValue does between BeginRead and EndRead, so no code may
// take read while it holds the mutex: the two threads could deadlock.
struct TRecordData {
  mutable std::recursive_mutex read;   // the records while they are read or replaced
  std::vector<std::string> columns;
  std::string symbolText;
  int32_t priceType = 0;
  // records[i] is record number first + i: with first = 1, number 5 lies at index 4.
  int32_t first = 1;
  std::vector<TRecord> records;
  // Answers waited for (under the link's mutex).
  std::optional<bool> opened;
  std::optional<int32_t> ack;
  std::optional<bool> loading;
};

// Split between the same two locks as TRecordData: opened belongs to the link's mutex, the rest to
// read.
struct TSnapData {
  mutable std::recursive_mutex read;
  std::map<int32_t, qcomwire::TField> fields;
  std::string description;
  std::optional<bool> opened;
};

}  // namespace

// Owned jointly by the client and its sets, so a set may outlive the client; its sends then find
// fd at -1 and fail. Where both are needed, mutex is taken before sendMutex.
struct TQcomLink {
  std::mutex mutex;   // answers, maps, server name
  std::condition_variable cv;
  std::mutex sendMutex;
  int fd = -1;
  // True before the first connection and again once the reader has left its loop; Connect takes
  // false as a live link.
  bool closed = true;
  std::thread reader;
  std::atomic<int32_t> state{0};
  std::atomic<int32_t> response{0};
  std::atomic<int64_t> clock{0};
  std::string server;
  // One counter serves both kinds of set, so a number does not stand for a record set and a
  // snapshot set at once.
  std::atomic<int32_t> nextHandle{1};
  std::map<int32_t, std::shared_ptr<TRecordData>> records;
  std::map<int32_t, std::shared_ptr<TSnapData>> snaps;
  // Main thread only: where the events go.
  std::map<int32_t, TQcomRecordSet*> recordSets;
  std::map<int32_t, TQcomSnapshotSet*> snapSets;

  // Holds the lock for the whole frame: the socket may take it in pieces, and another sender's
  // bytes in between would ruin the framing. True means only that the system took the bytes, not
  // that the server answered.
  bool Send(const dbcwire::TWriter& w)
  {
    const std::vector<uint8_t> f = w.Frame();
    std::lock_guard<std::mutex> lock(sendMutex);
    if (fd < 0)
      return false;
    size_t done = 0;
    while (done < f.size()) {
      // MSG_NOSIGNAL turns a write to a closed peer into an error return instead of a SIGPIPE,
      // which would by default end the process.
      const ssize_t n = ::send(fd, f.data() + done, f.size() - done, MSG_NOSIGNAL);
      if (n <= 0)
        return false;
      done += size_t(n);
    }
    return true;
  }

  // Waits until the answer is there, the link is closed or the time is up.
  template <class Pred> bool Wait(std::unique_lock<std::mutex>& lock, Pred ready)
  {
    // A closed link also ends the sleep, so a lost connection does not cost the full wait. ready()
    // is asked again to tell an answer from a close or a timeout; an answer that came just before
    // the close still counts.
    return cv.wait_for(lock, std::chrono::milliseconds(TQcomClient::kAnswerWaitMs),
                       [&] { return ready() || closed; }) &&
           ready();
  }

  // The shared_ptr keeps the data alive for the reader thread even if the set is destroyed
  // meanwhile. The mutex is not recursive, so callers must look up before they lock it themselves.
  std::shared_ptr<TRecordData> RecordData(int32_t handle)
  {
    std::lock_guard<std::mutex> lock(mutex);
    auto it = records.find(handle);
    return it == records.end() ? nullptr : it->second;
  }
  std::shared_ptr<TSnapData> SnapData(int32_t handle)
  {
    std::lock_guard<std::mutex> lock(mutex);
    auto it = snaps.find(handle);
    return it == snaps.end() ? nullptr : it->second;
  }
};

// An absolute path is kept as it is; with /tmp as the temporary folder, "feed" becomes
// "/tmp/feed". TQcomClient does not call this: it uses the path it was given.
QString QcomEndpointPath(const QString& name)
{
  return name.startsWith(QLatin1Char('/')) ? name : QDir::tempPath() + QLatin1Char('/') + name;
}

// ---- client

TQcomClient::TQcomClient(const QString& endpointPath, QObject* parent)
    : QObject(parent), link_(std::make_shared<TQcomLink>()), path_(endpointPath)
{
}

// The reader thread works on this object, so it must be joined before the members go.
TQcomClient::~TQcomClient()
{
  Disconnect();
}

// Opens a new socket unless the link is still up, in which case it only asks for the log-on again.
// Returns 0 when the path is empty or too long, or when the socket cannot be made or connected.
// Sets opened earlier are not opened again here.
int32_t TQcomClient::Connect()
{
  {
    std::lock_guard<std::mutex> lock(link_->mutex);
    if (!link_->closed) {
      link_->Send([] {
        dbcwire::TWriter w;
        w.Put<uint8_t>(qcomwire::opConnect);
        return w;
      }());
      return 1;
    }
  }
  // The old reader has set closed but may still be finishing. It must be joined before its socket
  // is closed, and assigning to a thread object that is still joinable would terminate the
  // process.
  if (link_->reader.joinable())
    link_->reader.join();
  {
    // A link that dropped leaves its socket to close here.
    std::lock_guard<std::mutex> send(link_->sendMutex);
    if (link_->fd >= 0)
      ::close(link_->fd);
    link_->fd = -1;
  }
  const QByteArray p = path_.toLocal8Bit();
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  // The strict limit leaves room for the closing zero, which the zeroed addr supplies.
  if (p.isEmpty() || size_t(p.size()) >= sizeof(addr.sun_path))
    return 0;
  std::memcpy(addr.sun_path, p.constData(), size_t(p.size()));
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0)
    return 0;
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    ::close(fd);
    return 0;
  }
  {
    std::lock_guard<std::mutex> lock(link_->mutex);
    std::lock_guard<std::mutex> send(link_->sendMutex);
    link_->fd = fd;
    link_->closed = false;
  }
  // Set before the thread starts; later it could overwrite a state the reader had already taken
  // from the server.
  link_->state = 2;
  link_->reader = std::thread([this] { ReadLoop(); });
  // A clock set before the link existed goes first.
  if (const int64_t clock = link_->clock; clock > 0)
    SetClock(clock);
  dbcwire::TWriter w;
  w.Put<uint8_t>(qcomwire::opConnect);
  return link_->Send(w) ? 1 : 0;
}

int32_t TQcomClient::State() const
{
  return link_->state;
}

QString TQcomClient::ServerName() const
{
  std::lock_guard<std::mutex> lock(link_->mutex);
  return QString::fromStdString(link_->server);
}

int32_t TQcomClient::ResponseTime() const
{
  return link_->response;
}

// Does not wait: a new name shows in ServerName once the server has sent it.
void TQcomClient::NextServer()
{
  dbcwire::TWriter w;
  w.Put<uint8_t>(qcomwire::opNextServer);
  link_->Send(w);
}

// The order matters: shutdown wakes the reader out of recv, then it is joined, and only then is
// the socket closed. Closing earlier could let the system give the same descriptor number to
// another file while the reader still uses it. Not to be called on the reader thread, which cannot
// join itself.
void TQcomClient::Disconnect()
{
  {
    std::lock_guard<std::mutex> send(link_->sendMutex);
    if (link_->fd >= 0) {
      // Written out by hand because Send would lock sendMutex a second time.
      dbcwire::TWriter w;
      w.Put<uint8_t>(qcomwire::opDisconnect);
      const std::vector<uint8_t> f = w.Frame();
      (void)::send(link_->fd, f.data(), f.size(), MSG_NOSIGNAL);
      ::shutdown(link_->fd, SHUT_RDWR);
    }
  }
  if (link_->reader.joinable())
    link_->reader.join();
  std::lock_guard<std::mutex> send(link_->sendMutex);
  if (link_->fd >= 0) {
    ::close(link_->fd);
    link_->fd = -1;
    // Comes after the join, because the reader stores 5 on its way out.
    link_->state = 14;
  }
}

// The value is kept even when nothing can be sent, so that Connect can pass it on later; Connect
// does so only for a value above 0.
void TQcomClient::SetClock(int64_t unixSeconds)
{
  link_->clock = unixSeconds;
  dbcwire::TWriter w;
  w.Put<uint8_t>(qcomwire::opClock);
  w.Put<int64_t>(unixSeconds);
  link_->Send(w);
}

// Runs until the peer closes, recv fails or the framing breaks. One recv may bring several frames
// or part of one, so the inner loop takes out the whole ones and leaves the rest for the next
// round. A body that Decode refuses is skipped and the stream goes on.
void TQcomClient::ReadLoop()
{
  qcomwire::TFrameBuffer frames;
  std::vector<uint8_t> body;
  uint8_t buf[65536];
  for (;;) {
    const ssize_t n = ::recv(link_->fd, buf, sizeof buf, 0);
    if (n <= 0)
      break;
    frames.Append(buf, size_t(n));
    while (frames.Next(body)) {
      TMessage m;
      if (qcomwire::Decode(body.data(), body.size(), m))
        Dispatch(m);
    }
    if (frames.Broken())
      break;
  }
  {
    // Changed under the mutex so that a caller who has just tested the flag and is about to sleep
    // cannot miss the notify.
    std::lock_guard<std::mutex> lock(link_->mutex);
    link_->closed = true;
  }
  link_->cv.notify_all();
  // If the server had already reported state 5, Dispatch has queued OnDisconnected; the exchange
  // keeps the end of the stream from raising it again.
  const int32_t before = link_->state.exchange(5);
  if (before != 5)
    QMetaObject::invokeMethod(
        this, [this] { if (OnDisconnected) OnDisconnected(); }, Qt::QueuedConnection);
}

// Runs on the reader thread. Each callback is tested inside the queued lambda, so one that was
// cleared before the event runs is not called. Messages whose handle is no longer known are
// dropped.
void TQcomClient::Dispatch(const TMessage& m)
{
  TQcomLink& l = *link_;
  switch (m.op) {
  case qcomwire::msState:
    l.state = m.number;
    if (m.number == 5)
      QMetaObject::invokeMethod(this, [this] { if (OnDisconnected) OnDisconnected(); }, Qt::QueuedConnection);
    return;
  case qcomwire::msServer: {
    std::lock_guard<std::mutex> lock(l.mutex);
    l.server = m.text;
    l.response = m.number;
    return;
  }
  case qcomwire::msStatusText: {
    const QString text = QString::fromStdString(m.text);
    QMetaObject::invokeMethod(this, [this, text] { if (OnStatusMessage) OnStatusMessage(text); },
                              Qt::QueuedConnection);
    return;
  }
  case qcomwire::msBetterServer:
    QMetaObject::invokeMethod(this, [this] { if (OnBetterServer) OnBetterServer(); }, Qt::QueuedConnection);
    return;
  case qcomwire::msReady:
    QMetaObject::invokeMethod(this, [this] { if (OnReady) OnReady(); }, Qt::QueuedConnection);
    return;
  case qcomwire::msOpened:
  case qcomwire::msRequestAck:
  case qcomwire::msLoading: {
    std::shared_ptr<TRecordData> d = l.RecordData(m.handle);
    if (!d)
      return;
    // The columns go in before the answer is flagged, so Open's caller finds them as soon as it
    // wakes.
    if (m.op == qcomwire::msOpened) {
      std::lock_guard<std::recursive_mutex> read(d->read);
      d->columns = m.columns;
      d->symbolText = m.text;
      d->priceType = m.number2;
    }
    {
      std::lock_guard<std::mutex> lock(l.mutex);
      if (m.op == qcomwire::msOpened)
        d->opened = m.flag;
      else if (m.op == qcomwire::msRequestAck)
        d->ack = m.number;
      else
        d->loading = m.flag;
    }
    l.cv.notify_all();
    return;
  }
  case qcomwire::msRecords:
  case qcomwire::msRecordChange: {
    std::shared_ptr<TRecordData> d = l.RecordData(m.handle);
    if (!d)
      return;
    {
      std::lock_guard<std::recursive_mutex> read(d->read);
      // A block carries its first record number in number; a change carries it in number2, since
      // its number holds param1.
      const int32_t first = m.op == qcomwire::msRecords ? m.number : m.number2;
      // A block from number 1 replaces the whole set, later ones continue it. With 200 records
      // held, first = 201 appends, first = 200 overwrites the last one and goes on, and first =
      // 202 is dropped.
      if (m.op == qcomwire::msRecords && first == 1)
        d->records.clear();
      // Records are kept from number 1; a gap is never filled with guesses.
      if (size_t(first - 1) > d->records.size())
        return;
      for (size_t i = 0; i < m.records.size(); ++i) {
        const size_t at = size_t(first - 1) + i;
        if (at < d->records.size())
          d->records[at] = m.records[i];
        else
          d->records.push_back(m.records[i]);
      }
    }
    if (m.op == qcomwire::msRecordChange) {
      // The lambda takes the handle, not a pointer, because the set may be gone when the event
      // runs; the lookup then finds nothing. The records may by then be newer than the event.
      const int32_t handle = m.handle, p1 = m.number, p2 = m.number2;
      QMetaObject::invokeMethod(
          this,
          [this, handle, p1, p2] {
            auto it = link_->recordSets.find(handle);
            if (it != link_->recordSets.end() && it->second->OnDataChange)
              it->second->OnDataChange(it->second, p1, p2);
          },
          Qt::QueuedConnection);
    }
    return;
  }
  case qcomwire::msSnapOpened:
  case qcomwire::msSnapFields: {
    std::shared_ptr<TSnapData> d = l.SnapData(m.handle);
    if (!d)
      return;
    if (m.op == qcomwire::msSnapOpened) {
      {
        std::lock_guard<std::recursive_mutex> read(d->read);
        d->description = m.text;
      }
      {
        std::lock_guard<std::mutex> lock(l.mutex);
        d->opened = m.flag;
      }
      l.cv.notify_all();
      return;
    }
    {
      // Only the fields in the message are replaced, so the map gathers the latest value of each
      // one received.
      std::lock_guard<std::recursive_mutex> read(d->read);
      for (const qcomwire::TField& f : m.fields)
        d->fields[f.field] = f;
    }
    const int32_t handle = m.handle;
    // started_ is tested when the event runs, so Stop also silences events already queued.
    QMetaObject::invokeMethod(
        this,
        [this, handle] {
          auto it = link_->snapSets.find(handle);
          if (it != link_->snapSets.end() && it->second->started_ && it->second->OnChangedFields)
            it->second->OnChangedFields();
        },
        Qt::QueuedConnection);
    return;
  }
  default:
    return;
  }
}

// ---- record set

TQcomRecordSet::TQcomRecordSet(TQcomClient& client) : link_(client.link_), handle_(link_->nextHandle++)
{
  // Sets must be created and destroyed on the main thread: queued events search recordSets without
  // this lock.
  std::lock_guard<std::mutex> lock(link_->mutex);
  link_->records[handle_] = std::make_shared<TRecordData>();
  link_->recordSets[handle_] = this;
}

// Once the handle is erased, late messages for it are dropped. A BeginRead must be ended before
// this, since the lock goes away with the data.
TQcomRecordSet::~TQcomRecordSet()
{
  dbcwire::TWriter w;
  w.Put<uint8_t>(qcomwire::opCloseRecords);
  w.Put<int32_t>(handle_);
  link_->Send(w);
  std::lock_guard<std::mutex> lock(link_->mutex);
  link_->records.erase(handle_);
  link_->recordSets.erase(handle_);
}

// Clears the old answer, sends and starts waiting under one lock, so the reader cannot store the
// reply before the wait is ready for it. Do not call it between BeginRead and EndRead: the reader
// would block on the read lock and the wait would run out. A refusal, a failed send and a missing
// answer all give 0.
int32_t TQcomRecordSet::Open(const QString& request)
{
  std::shared_ptr<TRecordData> d = link_->RecordData(handle_);
  std::unique_lock<std::mutex> lock(link_->mutex);
  d->opened.reset();
  dbcwire::TWriter w;
  w.Put<uint8_t>(qcomwire::opOpenRecords);
  w.Put<int32_t>(handle_);
  w.PutStr(request.toStdString());
  if (!link_->Send(w))
    return 0;
  return link_->Wait(lock, [&] { return d->opened.has_value(); }) && *d->opened ? 1 : 0;
}

// Returns the zero-based number that ReadValue takes, or -1; of equal names the first wins.
int32_t TQcomRecordSet::ColumnIndex(const QString& name) const
{
  std::shared_ptr<TRecordData> d = link_->RecordData(handle_);
  std::lock_guard<std::recursive_mutex> read(d->read);
  for (size_t i = 0; i < d->columns.size(); ++i)
    if (QString::fromStdString(d->columns[i]).compare(name, Qt::CaseInsensitive) == 0)
      return int32_t(i);
  return -1;
}

// Gives the server's own result, -1 if the request could not be sent, or -2 if no answer came. The
// records travel in separate messages, so acceptance does not mean they are there yet.
int32_t TQcomRecordSet::RequestRecords(int32_t count)
{
  std::shared_ptr<TRecordData> d = link_->RecordData(handle_);
  std::unique_lock<std::mutex> lock(link_->mutex);
  d->ack.reset();
  dbcwire::TWriter w;
  w.Put<uint8_t>(qcomwire::opRequest);
  w.Put<int32_t>(handle_);
  w.Put<int32_t>(count);
  if (!link_->Send(w))
    return -1;
  return link_->Wait(lock, [&] { return d->ack.has_value(); }) ? *d->ack : -2;
}

// Three records give 1 and 3; an empty set gives 1 and 0.
void TQcomRecordSet::RecordRange(int32_t& first, int32_t& last) const
{
  std::shared_ptr<TRecordData> d = link_->RecordData(handle_);
  std::lock_guard<std::recursive_mutex> read(d->read);
  first = d->first;
  last = d->first + int32_t(d->records.size()) - 1;
}

// Asks the server on each call. A failed send or a missing answer also gives 0, so 0 alone does
// not prove that the load has finished.
int32_t TQcomRecordSet::StillLoading()
{
  std::shared_ptr<TRecordData> d = link_->RecordData(handle_);
  std::unique_lock<std::mutex> lock(link_->mutex);
  d->loading.reset();
  dbcwire::TWriter w;
  w.Put<uint8_t>(qcomwire::opPollLoading);
  w.Put<int32_t>(handle_);
  if (!link_->Send(w))
    return 0;
  return link_->Wait(lock, [&] { return d->loading.has_value(); }) && *d->loading ? 1 : 0;
}

// Keeps the reader thread from changing the records across several reads. The lock is recursive,
// so ReadValue and the other getters can take it again on this thread. Each call needs one EndRead
// on the same thread.
void TQcomRecordSet::BeginRead()
{
  link_->RecordData(handle_)->read.lock();
}

void TQcomRecordSet::EndRead()
{
  link_->RecordData(handle_)->read.unlock();
}

bool TQcomRecordSet::ReadValue(int32_t record, int32_t column, double& value) const
{
  std::shared_ptr<TRecordData> d = link_->RecordData(handle_);
  std::lock_guard<std::recursive_mutex> read(d->read);
  const int64_t at = int64_t(record) - d->first;
  if (at < 0 || at >= int64_t(d->records.size()) || column < 0 || column >= int32_t(d->columns.size()))
    return false;
  const TRecord& r = d->records[size_t(at)];
  // Bit n of readable belongs to column n: a value of 5 opens columns 0 and 2. The test against 32
  // must come before the shift, which is undefined for larger counts.
  if (size_t(column) >= r.values.size() || column >= 32 || !(r.readable & (1u << column)))
    return false;
  value = r.values[size_t(column)];
  return true;
}

// 20240315 splits into 2024, 3 and 15. The day is held to 1 to 31, not to the length of its month.
// On false, handle is left as it was.
bool TQcomRecordSet::RecordTime(int32_t record, bool intraday, TQcomTime& handle) const
{
  std::shared_ptr<TRecordData> d = link_->RecordData(handle_);
  std::lock_guard<std::recursive_mutex> read(d->read);
  const int64_t at = int64_t(record) - d->first;
  if (at < 0 || at >= int64_t(d->records.size()))
    return false;
  const TRecord& r = d->records[size_t(at)];
  const int32_t y = r.date / 10000, m = r.date / 100 % 100, day = r.date % 100;
  if (r.date <= 0 || y < 1 || m < 1 || m > 12 || day < 1 || day > 31)
    return false;
  handle.date = r.date;
  handle.time = intraday ? r.time : 0;
  return true;
}

void TQcomRecordSet::DateParts(const TQcomTime& t, int& year, int& month, int& day)
{
  year = t.date / 10000;
  month = t.date / 100 % 100;
  day = t.date % 100;
}

// 93015 gives 9, 30 and 15; a number outside 0 to 235959 is taken as midnight.
void TQcomRecordSet::TimeParts(const TQcomTime& t, int& hour, int& minute, int& second)
{
  const int32_t v = t.time < 0 || t.time > 235959 ? 0 : t.time;
  hour = v / 10000;
  minute = v / 100 % 100;
  second = v % 100;
}

// One price type is kept for the whole set, so the column makes no difference.
int32_t TQcomRecordSet::PriceType(int32_t) const
{
  std::shared_ptr<TRecordData> d = link_->RecordData(handle_);
  std::lock_guard<std::recursive_mutex> read(d->read);
  return d->priceType;
}

// Splits at the first colon. Without one, item 0 is empty and any other item gives the whole text.
QString TQcomRecordSet::SymbolText(int32_t item) const
{
  std::shared_ptr<TRecordData> d = link_->RecordData(handle_);
  std::lock_guard<std::recursive_mutex> read(d->read);
  const QString text = QString::fromStdString(d->symbolText);
  const qsizetype colon = text.indexOf(QLatin1Char(':'));
  if (item == 0)
    return colon < 0 ? QString() : text.left(colon);
  return colon < 0 ? text : text.mid(colon + 1);
}

// ---- snapshot set

TQcomSnapshotSet::TQcomSnapshotSet(TQcomClient& client) : link_(client.link_), handle_(link_->nextHandle++)
{
  std::lock_guard<std::mutex> lock(link_->mutex);
  link_->snaps[handle_] = std::make_shared<TSnapData>();
  link_->snapSets[handle_] = this;
}

TQcomSnapshotSet::~TQcomSnapshotSet()
{
  dbcwire::TWriter w;
  w.Put<uint8_t>(qcomwire::opCloseSnapshot);
  w.Put<int32_t>(handle_);
  link_->Send(w);
  std::lock_guard<std::mutex> lock(link_->mutex);
  link_->snaps.erase(handle_);
  link_->snapSets.erase(handle_);
}

// Waits in the same way as TQcomRecordSet::Open, with the same rule against calling it while
// reading.
int32_t TQcomSnapshotSet::Open(const QString& symbol)
{
  std::shared_ptr<TSnapData> d = link_->SnapData(handle_);
  std::unique_lock<std::mutex> lock(link_->mutex);
  d->opened.reset();
  dbcwire::TWriter w;
  w.Put<uint8_t>(qcomwire::opOpenSnapshot);
  w.Put<int32_t>(handle_);
  w.PutStr(symbol.toStdString());
  if (!link_->Send(w))
    return 0;
  return link_->Wait(lock, [&] { return d->opened.has_value(); }) && *d->opened ? 1 : 0;
}

// Fields are stored whether started or not; only the event depends on this flag.
void TQcomSnapshotSet::Start()
{
  started_ = true;
}

void TQcomSnapshotSet::Stop()
{
  started_ = false;
}

// Holds off the reader thread so that several fields can be read from the same state; pair it with
// EndRead on the same thread.
void TQcomSnapshotSet::BeginRead()
{
  link_->SnapData(handle_)->read.lock();
}

void TQcomSnapshotSet::EndRead()
{
  link_->SnapData(handle_)->read.unlock();
}

int32_t TQcomSnapshotSet::FieldType(int32_t field) const
{
  std::shared_ptr<TSnapData> d = link_->SnapData(handle_);
  std::lock_guard<std::recursive_mutex> read(d->read);
  auto it = d->fields.find(field);
  return it == d->fields.end() ? 0 : it->second.type;
}

// A field not yet received gives 0.0, the same as a stored zero.
double TQcomSnapshotSet::FieldValue(int32_t field) const
{
  std::shared_ptr<TSnapData> d = link_->SnapData(handle_);
  std::lock_guard<std::recursive_mutex> read(d->read);
  auto it = d->fields.find(field);
  return it == d->fields.end() ? 0.0 : it->second.value;
}

QString TQcomSnapshotSet::FieldText(int32_t field) const
{
  std::shared_ptr<TSnapData> d = link_->SnapData(handle_);
  std::lock_guard<std::recursive_mutex> read(d->read);
  auto it = d->fields.find(field);
  return it == d->fields.end() ? QString() : QString::fromStdString(it->second.text);
}

// 20240315093000 becomes date 20240315 and time 93000; a double holds whole numbers of this size
// exactly. The negated comparison also refuses NaN.
bool TQcomSnapshotSet::FieldTime(int32_t field, TQcomTime& t) const
{
  std::shared_ptr<TSnapData> d = link_->SnapData(handle_);
  std::lock_guard<std::recursive_mutex> read(d->read);
  auto it = d->fields.find(field);
  if (it == d->fields.end() || !(it->second.value > 0) || it->second.value > 99991231235959.0)
    return false;
  // yyyymmddhhmmss as one number.
  const int64_t v = int64_t(it->second.value);
  t.date = int32_t(v / 1000000);
  t.time = int32_t(v % 1000000);
  // A number too short to hold a year is refused after t has been filled: 315093000 leaves date
  // 315 and returns false.
  return t.date / 10000 >= 1;
}

QString TQcomSnapshotSet::Description() const
{
  std::shared_ptr<TSnapData> d = link_->SnapData(handle_);
  std::lock_guard<std::recursive_mutex> read(d->read);
  return QString::fromStdString(d->description);
}
