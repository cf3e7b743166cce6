/*
 * Starts the local data manager, opens up to four server connections and moves their messages from
 * input threads into queues for a reader. Each connection owns a queue and a thread: the thread
 * waits for the event, fetches a message and adds it, and the reader takes messages out under the
 * same mutex. TDBC::Connect brings the parts up in order and polls each connection's state.
 * Shutdown goes the other way: threads end before handles are closed, and the library is released
 * last.
 */
#include "feeds/esignal/dbc.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <chrono>
#include <stdexcept>

#include "core/files/directories.h"
#include "core/log/log.h"
#include "core/log/messages.h"
#include "core/settings/qvinifile.h"

QString ServerKindName(int32_t kind)
{
  // Each kind is a single bit and is matched exactly, so a combination such as 3 gives the unknown
  // name.
  switch (kind) {
  case 1: return QStringLiteral("Data Manager");
  case 2: return QStringLiteral("Tick Server");
  case 4: return QStringLiteral("History Server");
  case 8: return QStringLiteral("News Server");
  case 16: return QStringLiteral("Level-2 Server");
  case 32: return QStringLiteral("Intl. Tick Server");
  default: return QStringLiteral("Unknown Server");
  }
}

QString DataManagerStatusText(int32_t code)
{
  static const char* const texts[] = {"OK", "Adjust", "No Data", "No Data Manager", "No Heartbeat", "Wait"};
  // The upper limit must follow the table: six texts allow the codes 0 to 5, and others give
  // "Failure".
  return code >= 0 && code <= 5 ? QString::fromLatin1(texts[code]) : QStringLiteral("Failure");
}

QString ConnectionStatusText(int32_t code)
{
  switch (code) {
  case 0: return QStringLiteral("Connection has been established.");
  case -1:
  case -113: return QStringLiteral("Connection to server refused, server is busy.");
  case -2: return QStringLiteral("Connection to server refused, to many users.");
  case -3:
  case -4: return QStringLiteral("Connection to server refused, protocol error.");
  case -5: return QStringLiteral("Client software not compatible with server, please upgrade.");
  case -6: return QStringLiteral("Connection to server refused, user is already connected.");
  case -7: return QStringLiteral("Connection to server refused, invalid username or password.");
  case -8: return QStringLiteral("Connection to server closed by administrator.");
  case -10: return QStringLiteral("Server is not responding, connection was closed.");
  case -11: return QStringLiteral("Not entitled for this service.");
  case -12: return QStringLiteral("User has connected from another terminal, this connection was closed.");
  case -13: return QStringLiteral("User is only entitled for end of day service, connection closed.");
  case -112: return QStringLiteral("Invalid host name or IP Address.");
  case -114: return QStringLiteral("Winsock error, connection could not be established.");
  case -115: return QStringLiteral("Proxy server error, connection refused.");
  default: return QStringLiteral("Unknown error");
  }
}

void LogFromThread(int level, const QString& text)
{
  AddLogLine(level, text, false);   // lines of other threads reach the main thread
}

bool WaitLocally(int timeoutMs, const std::function<bool()>& done, int stepMs)
{
  QDeadlineTimer deadline(timeoutMs);
  // The condition is tested before the deadline, so one that already holds succeeds even with a
  // timeout of 0.
  while (!done()) {
    if (deadline.hasExpired())
      return false;
    // Keeps timers and posted events running but holds back clicks and keys, so the user cannot
    // start something else in mid-wait. stepMs limits the time spent on events; the short sleep
    // stops an idle loop from using a full processor core.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, stepMs);
    QThread::msleep(1);
  }
  return true;
}

// ---- ring buffer

TMessageHandler::TMessageHandler(int32_t capacity, bool lossless)
    : capacity_(std::max<int32_t>(capacity, 2)), lossless_(lossless)
{
}

bool TMessageHandler::AddMessage(int32_t type, const QString& symbol, const uint8_t* data, int32_t length)
{
  // The block is built before the lock is taken and copies the data, because Fetch uses its buffer
  // again for the next message.
  auto block = std::make_unique<TMessageBlock>();
  block->type = type;
  block->symbol = symbol.left(13);
  if (length > 0)
    block->data.assign(data, data + length);
  std::unique_lock<std::mutex> lock(mutex_);
  if (lossless_) {
    // One slot stays free, since equal read and write positions mean empty. With capacity 3 a
    // lossless queue holds 2 messages, and a third waits until TakeMessage frees a slot or Stop is
    // called.
    freed_.wait(lock, [this] { return stopped_ || pending_ < capacity_ - 1; });
    if (stopped_)
      return false;
  }
  if (int32_t(slots_.size()) < capacity_)
    slots_.resize(size_t(capacity_));
  slots_[size_t(write_)] = std::move(block);
  write_ = (write_ + 1) % capacity_;
  ++pending_;
  // Reached only by a queue that may lose messages: the oldest is given up. With capacity 4,
  // reading at 0 and writing at 3, the new block fills slot 3, writing wraps to 0 and reading
  // moves on to 1, so 3 messages remain.
  if (write_ == read_) {
    const int32_t at = write_;
    read_ = (read_ + 1) % capacity_;
    --pending_;
    // Released before logging so that the reader is not held up; the position was copied for this
    // reason.
    lock.unlock();
    LogFromThread(llInfo, QStringLiteral("*Overrun* %1").arg(at));
  }
  return true;
}

bool TMessageHandler::TakeMessage(TMessageBlock& out)
{
  std::lock_guard<std::mutex> lock(mutex_);
  // Does not wait: an empty queue gives false at once. A slot without a block is logged and
  // skipped, and the search goes on with the next.
  while (read_ != write_) {
    std::unique_ptr<TMessageBlock>& slot = slots_[size_t(read_)];
    const bool empty = !slot;
    if (!empty)
      out = std::move(*slot);
    slot.reset();
    read_ = (read_ + 1) % capacity_;
    --pending_;
    // Wakes an AddMessage that is waiting for room in a lossless queue.
    freed_.notify_one();
    if (empty) {
      LogFromThread(llError, QStringLiteral("GetNextPriceRecord - no buffer"));
      continue;
    }
    return true;
  }
  return false;
}

void TMessageHandler::Stop()
{
  std::lock_guard<std::mutex> lock(mutex_);
  // Set under the mutex, so a writer about to wait cannot miss it. Messages already queued can
  // still be taken.
  stopped_ = true;
  freed_.notify_all();
}

int32_t TMessageHandler::Pending() const
{
  std::lock_guard<std::mutex> lock(mutex_);
  return pending_;
}

// ---- input thread

TDBCMessages::TDBCMessages(TConnection& connection) : connection_(connection), buffer_(2048) {}

TDBCMessages::~TDBCMessages()
{
  Stop();
}

void TDBCMessages::Start()
{
  // Assigning to a std::thread that is still joinable would terminate the program, so a second
  // Start does nothing.
  if (!thread_.joinable())
    thread_ = std::thread([this] { Run(); });
}

void TDBCMessages::Stop()
{
  // The order matters: the flag ends the loop, and stopping the queue frees a thread blocked in
  // AddMessage on a full lossless queue. Without that the join could wait forever. The input
  // thread must not call this itself.
  stop_ = true;
  if (connection_.Messages())
    connection_.Messages()->Stop();
  if (thread_.joinable())
    thread_.join();
}

bool TDBCMessages::Fetch()
{
  int32_t type = -1, status = 0;
  char text[256];
  int32_t textLength = sizeof text;
  int32_t length = int32_t(buffer_.size());
  int32_t result = DbcGetMessageEx(connection_.Handle(), type, status, text, textLength, buffer_.data(), length);
  // The buffer was too small and length now holds the size needed: a message of 5000 bytes makes
  // the initial 2048 grow to 5000. The text length is set again because the first call may have
  // changed it. The call is repeated only once, and the buffer keeps its new size.
  if (result == -4) {
    buffer_.resize(size_t(length));
    textLength = sizeof text;
    result = DbcGetMessageEx(connection_.Handle(), type, status, text, textLength, buffer_.data(), length);
  }
  if (result != 0)
    return false;
  status_ = status;
  // Connect and disconnect notices are logged here and do not enter the queue.
  if (type == 0 || type == 1) {
    LogFromThread(llTrace, QStringLiteral("%1%2-%3")
                                 .arg(type == 0 ? QStringLiteral("Connect: ") : QStringLiteral("Disconnect: "),
                                      QTime::currentTime().toString(QStringLiteral("hh:mm:ss")),
                                      ConnectionStatusText(status)));
    return true;
  }
  if (type == -1 || !connection_.Messages())
    return false;
  return connection_.Messages()->AddMessage(type, QString::fromLatin1(text, textLength), buffer_.data(), length);
}

void TDBCMessages::Run()
{
  while (!stop_) {
    const int rounds = std::max(1, QvGlobals.CPUSharing);
    // The stop flag is tested before each wait of at most 30 ms, so a quiet thread notices Stop
    // soon. CPUSharing sets how many waits come before a pause.
    for (int i = 0; i < rounds && !stop_; ++i) {
      try {
        switch (connection_.Event().Wait(30)) {
        case TDbcEvent::wrSignaled:
          Fetch();
          break;
        case TDbcEvent::wrAbandoned:
          return;
        case TDbcEvent::wrTimeout:
          break;
        }
      } catch (const std::exception& e) {
        // Caught inside the loop so that one bad message does not end the input; an exception
        // leaving the thread function would end the program.
        LogFromThread(llError, QStringLiteral("INPUT DATA THREAD:") + QString::fromUtf8(e.what()));
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(std::max(1, QvGlobals.CPUSleep)));
  }
}

// ---- connection

TConnection::TConnection(int32_t kind, const QString& address, const QString& user, const QString& password,
                         int32_t capacity)
    : kind_(kind)
{
  const int32_t result = DbcOpenConnection(address, user, password, kind, handle_, &event_, 0, 0, 0);
  // This result is not treated as an error: the object stays without queue and thread, and
  // TDBC::Connect skips the wait for a tick or history server that is not connected.
  if (result == -108)
    return;
  if (result != 0)
    throw std::runtime_error(
        (ServerKindName(kind) + QStringLiteral(" Connection failed: error#%1").arg(result)).toStdString());
  // History answers are drained while their requester waits: never drop one.
  messages_ = std::make_unique<TMessageHandler>(capacity, kind == kHistoryServer);
  // The queue must exist before the thread starts, as Fetch discards what it has read when there
  // is none.
  input_ = std::make_unique<TDBCMessages>(*this);
  input_->Start();
  connected_ = true;
}

TConnection::~TConnection()
{
  // The input thread uses the handle in Fetch, so it must have ended before the handle is closed.
  StopInput();
  if (handle_)
    DbcCloseConnection(handle_);
}

void TConnection::StopInput()
{
  event_.Close();
  if (input_)
    input_->Stop();
}

int32_t TConnection::State() const
{
  int32_t status[27];
  DbcGetStatus(handle_, status);
  // The last of the 27 values is the connection state; WaitConnected takes 3 as connected and 4 as
  // refused.
  return status[26];
}

// ---- client

TWinRosSettings ReadWinRos()
{
  const QString file = QStringLiteral("WinRos.Ini");
  const QString section = QStringLiteral("winros");
  TWinRosSettings s;
  s.StartPath = ReadIniString(file, section, QStringLiteral("StartPath"), QString());
  s.Address = ReadIniString(file, section, QStringLiteral("InternetAddress"), QString());
  // Drops one leading D in either case, so "Dfeed" becomes "feed".
  if (s.Address.startsWith(QLatin1Char('D'), Qt::CaseInsensitive))
    s.Address.remove(0, 1);
  s.UserName = ReadIniString(file, section, QStringLiteral("InternetUserName"), QString());
  s.Password = ReadIniString(file, section, QStringLiteral("InternetPassword"), QString());
  return s;
}

TDBC::~TDBC()
{
  Disconnect();
}

bool TDBC::StartDataManager()
{
  QString folder = settings_.StartPath;
  // An empty StartPath counts as relative too and leads to the root folder. The two parts are
  // simply joined, so the root must end with a separator.
  if (QDir::isRelativePath(folder))
    folder = GetRootDir() + folder;
  const QString program = QDir(folder).filePath(QStringLiteral("feedsim"));
  const QString socket =
      ReadIniString(QvIniName(), QStringLiteral("Simulator"), QStringLiteral("Socket"), QString()).trimmed();
  // Must come before the arguments are built, because DbcEndpointPath is passed on to the program
  // and also names the file awaited below.
  if (!socket.isEmpty())
    DbcSetEndpoint(socket);
  QStringList args{QStringLiteral("--socket"), DbcEndpointPath(), QStringLiteral("--exit-when-idle")};
  // Extra simulator options (refusals, errors, answer limits) for trials.
  args << ReadIniString(QvIniName(), QStringLiteral("Simulator"), QStringLiteral("Arguments"), QString())
              .split(QLatin1Char(' '), Qt::SkipEmptyParts);
  const QString tickFile =
      ReadIniString(QvIniName(), QStringLiteral("Simulator"), QStringLiteral("TickFile"), QString()).trimmed();
  if (!tickFile.isEmpty())
    args << QStringLiteral("--ticks") << (QDir::isRelativePath(tickFile) ? GetRootDir() + tickFile : tickFile);
  else
    args << QStringLiteral("--seed")
         << QString::number(ReadGlobalInt(QStringLiteral("Simulator"), QStringLiteral("Seed"), 1));
  // Tested before the old socket file is removed, so a missing program leaves that file alone.
  if (!QFileInfo(program).isExecutable()) {
    LogError(QStringLiteral("Error:2-Could not find feedsim"));
    return false;
  }
  // A new data manager takes the socket name over; wait until it listens.
  QFile::remove(DbcEndpointPath());
  if (!QProcess::startDetached(program, args)) {
    LogError(QStringLiteral("Error:31-Error loading feedsim"));
    return false;
  }
  // A successful start does not yet mean that the program is listening. As the old file is gone,
  // its return shows that the new program has created it; after 5 seconds without it the start
  // counts as failed.
  return WaitLocally(5000, [] { return QFileInfo::exists(DbcEndpointPath()); }, 20);
}

std::unique_ptr<TConnection> TDBC::Open(int32_t kind, const QString& address, int32_t capacity)
{
  return std::make_unique<TConnection>(kind, address, settings_.UserName, settings_.Password, capacity);
}

bool TDBC::Connect(int32_t hourOffsetMinutes)
{
  // Read first, since the start path, address and login are all used further down.
  settings_ = ReadWinRos();
  SetGlobalOffsetMinutes(hourOffsetMinutes);
  if (!StartDataManager())
    return false;
  if (settings_.UserName.isEmpty() || settings_.Password.isEmpty()) {
    LogError(QStringLiteral("Missing User Name or Password"));
    return false;
  }
  TDbcAppRecord app{QStringLiteral("Qv4"), 7, 11, 2003};
  QString version;
  if (DbcInitializeEx(77, app, version) != 0) {
    ShowMessageBox(QStringLiteral("DBCAPI.DLL Initialization Failed"));
    return false;
  }
  // Tells Disconnect that the library must be cleaned up, also when one of the connections below
  // fails.
  initialized_ = true;
  version_ = version + QStringLiteral("[%1]").arg(app.Number);
  try {
    dataManager_ = Open(kDataManager, QStringLiteral("localhost"), QvGlobals.MessageQueueSize);
    if (!WaitConnected(*dataManager_, ServerKindName(kDataManager)))
      return false;
    tickServer_ = Open(kTickServer, settings_.Address, QvGlobals.TickServerQueueSize);
    // A tick or history server that did not connect is passed over, but one that did must reach
    // the connected state, or the whole attempt fails.
    if (tickServer_->Connected() && !WaitConnected(*tickServer_, ServerKindName(kTickServer)))
      return false;
    intlTickServer_ = Open(kIntlTickServer, settings_.Address, QvGlobals.TickServerQueueSize);
    if (intlTickServer_->Connected() && !WaitConnected(*intlTickServer_, ServerKindName(kIntlTickServer)))
      return false;
    // The queue is very short: it holds 2 messages, and further ones wait for the reader.
    historyServer_ = Open(kHistoryServer, settings_.Address, 3);
    if (historyServer_->Connected() && !WaitConnected(*historyServer_, ServerKindName(kHistoryServer)))
      return false;
  } catch (const std::exception& e) {
    ShowMessageBox(QString::fromUtf8(e.what()));
    return false;
  }
  return true;
}

bool TDBC::WaitConnected(TConnection& connection, const QString& name, int timeoutMs)
{
  bool refused = false;
  const bool ok = WaitLocally(timeoutMs, [&] {
    const int32_t state = connection.State();
    refused = state == 4;
    // A refusal ends the wait early instead of using up the timeout; the flag then tells it apart
    // from success.
    return state == 3 || refused;
  }, 50);
  if (ok && !refused)
    return true;
  if (refused)
    LogError(name + QStringLiteral(": ") + ConnectionStatusText(-7));
  else
    ShowMessageBox(QStringLiteral("Time out waiting for connection to ") + name);
  return false;
}

void TDBC::Disconnect()
{
  // All input threads are stopped before the first connection is destroyed, and cleanup follows
  // once all are gone. A second call, such as the one from the destructor, finds empty pointers
  // and a cleared flag and does nothing.
  for (auto* c : {&dataManager_, &tickServer_, &intlTickServer_, &historyServer_})
    if (*c)
      (*c)->StopInput();
  dataManager_.reset();
  tickServer_.reset();
  intlTickServer_.reset();
  historyServer_.reset();
  if (initialized_)
    DbcCleanup();
  initialized_ = false;
}
