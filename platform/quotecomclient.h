#pragma once
// The QuoteCom client controls over a local socket to the simulated servers
// (tools/feedsim --quotecom): the client control holds the connection, a record
// set delivers the bars of one symbol and interval, a snapshot set the current
// quote of one symbol. One reader thread a client takes the server's messages;
// every event reaches the main thread queued, through the client's object.

#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

namespace qcomwire { struct TMessage; }

// A record or field time.
struct TQcomTime {
  int32_t date = 0;   // yyyymmdd
  int32_t time = 0;   // hhmmss
};

struct TQcomLink;
class TQcomRecordSet;
class TQcomSnapshotSet;

// A relative name lies in the temporary folder.
QString QcomEndpointPath(const QString& name);

class TQcomClient : public QObject {
public:
  explicit TQcomClient(const QString& endpointPath, QObject* parent = nullptr);
  ~TQcomClient() override;

  // Non-zero = the attempt started (the socket is open and the log-on walk
  // asked for); the states follow as the server answers.
  int32_t Connect();
  // State code: 0 unknown, 2 connecting, 3 connected, 5 disconnected, 6 logged
  // on, 7 log on failed, 8 logging on, ... (the server's).
  int32_t State() const;
  QString ServerName() const;
  // Divided by 2000 gives seconds.
  int32_t ResponseTime() const;
  void NextServer();
  void Disconnect();
  // The simulated servers' clock (Unix seconds); they send what fell due.
  void SetClock(int64_t unixSeconds);
  QString EndpointPath() const { return path_; }

  // Events, on the main thread.
  std::function<void(const QString&)> OnStatusMessage;
  std::function<void()> OnBetterServer;
  std::function<void()> OnReady;
  std::function<void()> OnDisconnected;

  // Longest wait for an answer of the server (ms).
  static constexpr int kAnswerWaitMs = 3000;

private:
  friend class TQcomRecordSet;
  friend class TQcomSnapshotSet;
  void Dispatch(const qcomwire::TMessage& m);   // reader thread
  void ReadLoop();
  std::shared_ptr<TQcomLink> link_;
  QString path_;
};

class TQcomRecordSet {
public:
  explicit TQcomRecordSet(TQcomClient& client);
  ~TQcomRecordSet();
  TQcomRecordSet(const TQcomRecordSet&) = delete;
  TQcomRecordSet& operator=(const TQcomRecordSet&) = delete;

  // request: symbol, ",", interval, optionally ":255"; non-zero = opened.
  int32_t Open(const QString& request);
  bool IndexingMode = false;
  int32_t ColumnIndex(const QString& name) const;
  // Above 0 = accepted; 0 or less = the error number.
  int32_t RequestRecords(int32_t count);
  // First and last record number (last < first when there is none).
  void RecordRange(int32_t& first, int32_t& last) const;
  // Non-zero while the server has not finished.
  int32_t StillLoading();
  void BeginRead();
  void EndRead();
  bool ReadValue(int32_t record, int32_t column, double& value) const;
  bool RecordTime(int32_t record, bool intraday, TQcomTime& handle) const;
  static void DateParts(const TQcomTime& t, int& year, int& month, int& day);
  static void TimeParts(const TQcomTime& t, int& hour, int& minute, int& second);
  int32_t PriceType(int32_t column) const;
  // "EXCH:SYM": item 0 the exchange, item -1 the symbol.
  QString SymbolText(int32_t item) const;

  // (sender, param1, param2): param1 0 a new record numbered param2, above 0
  // record param2 changed.
  std::function<void(TQcomRecordSet*, int32_t, int32_t)> OnDataChange;

private:
  friend class TQcomClient;
  std::shared_ptr<TQcomLink> link_;
  int32_t handle_ = 0;
};

class TQcomSnapshotSet {
public:
  explicit TQcomSnapshotSet(TQcomClient& client);
  ~TQcomSnapshotSet();
  TQcomSnapshotSet(const TQcomSnapshotSet&) = delete;
  TQcomSnapshotSet& operator=(const TQcomSnapshotSet&) = delete;

  // Non-zero = opened.
  int32_t Open(const QString& symbol);
  // Changes are told only between Start and Stop.
  void Start();
  void Stop();
  void BeginRead();
  void EndRead();
  int32_t FieldType(int32_t field) const;
  double FieldValue(int32_t field) const;
  QString FieldText(int32_t field) const;
  bool FieldTime(int32_t field, TQcomTime& t) const;
  QString Description() const;

  std::function<void()> OnChangedFields;

private:
  friend class TQcomClient;
  std::shared_ptr<TQcomLink> link_;
  int32_t handle_ = 0;
  bool started_ = false;
};
