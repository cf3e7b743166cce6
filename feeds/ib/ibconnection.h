#pragma once
// The one connection to the trading workstation: it owns the control, keeps
// the open requests of the live charts and routes the control's events to them.

#include <QString>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>

#include "core/time/datetime.h"

class TTws;

// One chart's request: its history bars, the end of the history and its ticks.
struct TRequest {
  int32_t id = 0;
  std::function<void(double price, TDateTime now)> tick;
  std::function<void()> done;
  std::function<void(double open, double high, double low, double close, int32_t volume, TDateTime date)> bar;
};

class TInteractiveBrokerConnection {
public:
  TInteractiveBrokerConnection();
  ~TInteractiveBrokerConnection();

  // Connects to 127.0.0.1 on [IB] "Port" (7496) with the client id; false
  // when the workstation does not answer.
  bool Connect();
  bool Connected() const;
  // Keeps the request and asks for one day of history, then for market data.
  void Request(int32_t id, const QString& symbol, std::function<void(double, TDateTime)> tick,
               std::function<void()> done,
               std::function<void(double, double, double, double, int32_t, TDateTime)> bar,
               const QString& interval);
  // Cancels history and market data of the id and drops its request.
  void Cancel(int32_t id);
  bool HasRequest(int32_t id) const { return requests_.count(id) != 0; }
  TTws& Control() { return *tws_; }

  // The control's events.
  void HistoricalData(int32_t id, const QString& date, double open, double high, double low, double close,
                      int32_t volume);
  void TickPrice(int32_t id, int32_t tickType, double price);

private:
  std::unique_ptr<TTws> tws_;
  std::map<int32_t, std::unique_ptr<TRequest>> requests_;
};

// The connection; nullptr until the first connect.
TInteractiveBrokerConnection* IBConnection();
// Creates the connection when missing and connects; false (the connection is
// then freed again, with a log line) when the workstation does not answer.
bool ConnectIBConnection();
// Shutdown: cancels nothing, closes the link.
void FreeIBConnection();

// Program start: [IB] "Base Request ID" + 5 becomes the base and is written
// back (0 when the sum passes 2147473647); [IB] "Client ID" is read.
void LoadIBRequestBase();
// The next request id of this run: base + 1, + 2, ...
int32_t NextIBRequestId();
int32_t IBClientId();

// "yyyymmdd h:mm:ss" of a time.
QString IBEndDateText(TDateTime t);
// A bar date of the workstation: "yyyymmdd  hh:mm" (more may follow) or the
// date alone, years from 1900. False for anything else (the closing event's text).
bool ParseIBBarDate(const QString& text, TDateTime& date);
// Sets the clock and tells the workstation (a simulated one sends what fell due).
void AdvanceIBFeedClock(TDateTime localNow);

// The question asked before connecting.
extern const QString kConnectIBQuestion;
