#pragma once
// The eSignal data client's calls, served by a local socket to the simulated
// data manager (tools/feedsim). Every connection is one socket with a reader
// thread that queues the incoming messages and sets the connection's event.

#include <QString>
#include <condition_variable>
#include <cstdint>
#include <mutex>

// A waitable event: stays set while its connection holds unread messages.
class TDbcEvent {
public:
  enum TWaitResult { wrSignaled, wrTimeout, wrAbandoned };
  void Set();
  void Reset();
  // Abandoned once the event is closed; a closed event stays abandoned.
  void Close();
  TWaitResult Wait(int milliseconds);

private:
  std::mutex mutex_;
  std::condition_variable cv_;
  bool set_ = false;
  bool closed_ = false;
};

struct TDbcAppRecord {
  QString Name;
  int32_t Major = 0, Minor = 0, Year = 0;
  int32_t Number = 0;   // filled by the client
};

// The socket name of the data manager; a relative name lies in the temporary folder.
void DbcSetEndpoint(const QString& name);
QString DbcEndpointPath();

// 0 = success; versionText receives the client's version.
int32_t DbcInitializeEx(int32_t version, TDbcAppRecord& app, QString& versionText);
int32_t DbcCleanup();
// 0 = opened (connected once the data manager answers), -108 = not available,
// else an error number. The event is set whenever messages wait.
int32_t DbcOpenConnection(const QString& address, const QString& user, const QString& password,
                          int32_t kind, int32_t& handle, TDbcEvent* event, int32_t, int32_t, int32_t);
int32_t DbcCloseConnection(int32_t handle);
// status[24] = data manager status, status[26] = connection state (3 connected);
// a zero or unknown handle counts as state 4.
int32_t DbcGetStatus(int32_t handle, int32_t status[27]);
// 0 = a message, -1 = none, -4 = data too small (dataLength then holds the size needed).
int32_t DbcGetMessageEx(int32_t handle, int32_t& type, int32_t& status, char* text, int32_t& textLength,
                        uint8_t* data, int32_t& dataLength);
int32_t DbcAddDMSymbol(int32_t handle, const QString& symbol, int32_t flags);
int32_t DbcDeleteDMSymbol(int32_t handle, const QString& symbol);
int32_t DbcRequestBarData(int32_t handle, const QString& symbol, int64_t start, int64_t end, int32_t one,
                          const QString& format, int32_t request);
int32_t DbcRequestTicDataEx(int32_t handle, const QString& symbol, int64_t start, int64_t end,
                            const QString& format, int32_t seriesId);
int32_t DbcRequestHistDataEx(int32_t handle, const QString& symbol, int32_t start, int32_t end,
                             int32_t period, int32_t flags, const QString& text, int32_t request);
double DbcLongBaseToDouble(int32_t packed, char base);
// 0 = an international symbol (those ending in "-INTL").
int32_t DbcIsInternationalSymbol(const QString& symbol);
// Tells the data manager the time (Unix seconds): it sends what fell due by then.
int32_t DbcSetClock(int64_t unixSeconds);
