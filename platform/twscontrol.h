#pragma once
// The trading workstation control: connects to the workstation on a port of
// 127.0.0.1, sends its requests and raises its events on the thread that owns
// it, queued through the event loop in the order they arrived.

#include <QObject>
#include <QString>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>

#include "platform/twswire.h"

class QSocketNotifier;

class TTws : public QObject {
public:
  explicit TTws(QObject* parent = nullptr);
  ~TTws() override;

  // Connects and waits (up to waitMs) for the workstation's welcome. An empty
  // host is 127.0.0.1; other hosts are refused. False when nobody answers.
  bool Connect(const QString& host, int32_t port, int32_t clientId, int waitMs = 3000);
  void Disconnect();
  bool IsConnected() const { return fd_ >= 0 && welcomed_; }
  // The workstation's time of the connection, as it sent it.
  QString ConnectionTime() const { return connectionTime_; }

  void ReqHistoricalData(int32_t id, const QString& symbol, const QString& secType, const QString& exchange,
                         const QString& currency, const QString& endDateTime, const QString& duration,
                         const QString& barSize, const QString& whatToShow, int32_t useRTH, int32_t formatDate);
  void ReqMktData(int32_t id, const QString& symbol, const QString& secType, const QString& exchange,
                  const QString& primaryExchange, const QString& currency, const QString& genericTicks,
                  int32_t snapshot);
  void CancelHistoricalData(int32_t id);
  void CancelMktData(int32_t id);
  // Tells the workstation the wall-clock time (seconds, read as UTC): it sends
  // what fell due by then. False when not connected.
  bool SetClock(int64_t wallSeconds);

  // Events.
  std::function<void(int32_t reqId, const QString& date, double open, double high, double low, double close,
                     int32_t volume, int32_t barCount, double wap, int32_t hasGaps)>
      OnHistoricalData;
  std::function<void(int32_t id, int32_t tickType, double price, int32_t canAutoExecute)> OnTickPrice;
  std::function<void(int32_t id, int32_t tickType, int32_t size)> OnTickSize;
  std::function<void(int32_t id, int32_t errorCode, const QString& errorMsg)> OnErrMsg;
  std::function<void()> OnConnectionClosed;
  std::function<void(const QString& text)> OnContractDetails;

private:
  bool Send(const twswire::TRequest& request);
  // Sends while connected; a link that cannot take the request is dropped.
  // False when it was not sent.
  bool Request(const twswire::TRequest& request);
  void Readable();
  // Reads what the socket holds; false when the link ended or broke.
  bool Pull();
  void Drain();
  void Dispatch(const twswire::TEvent& e);
  void Drop();

  int fd_ = -1;
  bool welcomed_ = false;
  bool draining_ = false;
  bool closedPending_ = false;
  QString connectionTime_;
  twswire::TFrameSplitter splitter_;
  std::deque<twswire::TEvent> events_;
  QSocketNotifier* notifier_ = nullptr;
};
