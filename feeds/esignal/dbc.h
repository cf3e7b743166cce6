#pragma once
// The eSignal client: the data manager process, four server connections, an
// input thread per connection and the ring buffer each thread fills.

#include <QString>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "core/time/timeconverter.h"
#include "platform/dbcapi.h"

// Server connection kinds.
constexpr int32_t kDataManager = 1;
constexpr int32_t kTickServer = 2;
constexpr int32_t kHistoryServer = 4;
constexpr int32_t kIntlTickServer = 32;

QString ServerKindName(int32_t kind);
QString DataManagerStatusText(int32_t code);
QString ConnectionStatusText(int32_t code);

// One message as the ring buffer keeps it.
struct TMessageBlock {
  int32_t type = 0;
  QString symbol;   // at most 13 characters
  std::vector<uint8_t> data;
};

// Slots of raw messages between an input thread and the main thread. One slot
// always stays free, so equal indexes mean empty. A lossy buffer drops the
// oldest message when full; a lossless one makes the writer wait.
class TMessageHandler {
public:
  TMessageHandler(int32_t capacity, bool lossless);
  // Input thread. False only when a lossless buffer was stopped while waiting.
  bool AddMessage(int32_t type, const QString& symbol, const uint8_t* data, int32_t length);
  // Main thread: the oldest message; false when none waits. Indexes and the
  // pending count change only under the lock.
  bool TakeMessage(TMessageBlock& out);
  // Wakes a waiting writer for good.
  void Stop();
  int32_t Capacity() const { return capacity_; }
  int32_t Pending() const;
  static constexpr int32_t kLargestMessage = 328;

private:
  const int32_t capacity_;
  const bool lossless_;
  mutable std::mutex mutex_;
  std::condition_variable freed_;
  std::vector<std::unique_ptr<TMessageBlock>> slots_;
  int32_t write_ = 0;
  int32_t read_ = 0;
  int32_t pending_ = 0;
  bool stopped_ = false;
};

class TConnection;

// The input thread of a connection: waits on its event, fetches messages into
// the ring buffer; stopped by a flag and joined.
class TDBCMessages {
public:
  explicit TDBCMessages(TConnection& connection);
  ~TDBCMessages();
  void Start();
  void Stop();
  // One fetch (also used by tests): true when a message was handed on.
  bool Fetch();
  int32_t LastStatus() const { return status_; }

private:
  void Run();
  TConnection& connection_;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::vector<uint8_t> buffer_;
  std::atomic<int32_t> status_{0};
};

class TConnection {
public:
  // Opens the connection; raises std::runtime_error "<kind name> Connection
  // failed: error#<n>" for an error other than "not available".
  TConnection(int32_t kind, const QString& address, const QString& user, const QString& password,
              int32_t capacity);
  ~TConnection();
  int32_t Kind() const { return kind_; }
  int32_t Handle() const { return handle_; }
  bool Connected() const { return connected_; }
  int32_t State() const;   // library state, 3 connected
  TDbcEvent& Event() { return event_; }
  TMessageHandler* Messages() { return messages_.get(); }
  void StopInput();

private:
  int32_t kind_;
  int32_t handle_ = 0;
  bool connected_ = false;
  TDbcEvent event_;
  std::unique_ptr<TMessageHandler> messages_;
  std::unique_ptr<TDBCMessages> input_;
};

// What WinRos.Ini holds of the data client.
struct TWinRosSettings {
  QString StartPath;
  QString Address;
  QString UserName;
  QString Password;   // kept for the connection only
};
TWinRosSettings ReadWinRos();

class TDBC {
public:
  TDBC() = default;
  ~TDBC();
  bool Connect(int32_t hourOffsetMinutes);
  void Disconnect();
  // Polls the connection state up to the limit; false (with the message box)
  // on time-out or refusal. Runs a local loop without user input.
  bool WaitConnected(TConnection& connection, const QString& name, int timeoutMs = 30000);
  // True when the tick answer did not arrive in time.
  bool WaitTickData();

  TConnection* DataManager() const { return dataManager_.get(); }
  TConnection* TickServer() const { return tickServer_.get(); }
  TConnection* IntlTickServer() const { return intlTickServer_.get(); }
  TConnection* HistoryServer() const { return historyServer_.get(); }
  // The window of the next history request, in feed time.
  TDateTime requestStart = 0, requestEnd = 0;
  QString Version() const { return version_; }
  QString UserName() const { return settings_.UserName; }

private:
  bool StartDataManager();
  std::unique_ptr<TConnection> Open(int32_t kind, const QString& address, int32_t capacity);

  TWinRosSettings settings_;
  QString version_;
  bool initialized_ = false;
  std::unique_ptr<TConnection> dataManager_, tickServer_, intlTickServer_, historyServer_;
};

// Queues a log line for the main thread.
void LogFromThread(int level, const QString& text);
// Runs the loop without user input until done() or the time is up; false on time-out.
bool WaitLocally(int timeoutMs, const std::function<bool()>& done, int stepMs = 10);
