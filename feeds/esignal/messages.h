#pragma once
// Raw feed messages into price records (for the bar builders) and history
// records (collected per request in the stream store), the answer flags that
// waiting requests look at, and the two waits.

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <map>
#include <vector>

#include "core/time/datetime.h"

class TConnection;
class TDBC;
struct TMessageBlock;

struct TPriceRecord {
  uint8_t Kind = 0;   // 0 nothing left, 1 nothing usable, 3 trade, 4 quote, 5 both,
                      // 6 history written, 7 accumulated ticks, 8 history bar
  int32_t RequestId = 0;
  char Symbol[32] = {};
  TDateTime Time = 0;
  float Open = 0, High = 0, Low = 0, Close = 0, Volume = 0;
  float NetChange = 0;
  float Bid = 0, Ask = 0, BidSize = 0, AskSize = 0;
  float Last = 0;
  float DayOpen = 0, DayHigh = 0, DayLow = 0;
  uint8_t Flag = 0;
  uint8_t More = 0;

  QString SymbolText() const { return QString::fromLatin1(Symbol); }
  void SetSymbol(const QString& s);
};

struct THistoryRecord {
  double Time, Open, High, Low, Close, Volume;
};

// Answer flags (the program's named events) and what goes with them.
struct TFeedEvents {
  bool FileReady = false;
  bool SnapReady = false;
  bool TickReady = false;
  bool ServerError = false;
  int32_t ExpectedRequest = -1;
  QString LastServerMessage;
};
TFeedEvents& FeedEvents();

// History answers by key (symbol + request number), one stream a message under
// a name whose text order is time order.
class TStreamManager {
public:
  bool Has(const QString& key) const;
  QByteArray& AddStream(const QString& key, const QString& name);
  // The streams of the key joined in name order.
  std::vector<THistoryRecord> Records(const QString& key) const;
  int StreamCount(const QString& key) const;
  void Remove(const QString& key);
  void Clear() { keys_.clear(); }

private:
  std::map<QString, std::map<QString, QByteArray>> keys_;
};
TStreamManager& StreamManager();
QString StreamKey(const QString& symbol, int32_t request);

// Translates one message into the record (Kind 1 when it yields nothing usable).
void TranslateMessage(int32_t type, const QString& symbol, const uint8_t* data, size_t length, TPriceRecord& rec);
// The next usable record of the connection's buffer, Kind 0 when none is left.
void GetNextPriceRecord(TConnection& connection, TPriceRecord& rec);

enum class THistoryWait { Complete, TimedOut, NoData };
// kind 1 asks minute bars of the request window, other kinds daily history
// (period kind - 2); waits WaitSeconds for the answer.
THistoryWait WaitForHistory(TDBC& dbc, const QString& symbol, int32_t kind, bool adjust, int32_t request);
// WaitSeconds of [eSignal] as read at connect.
int32_t WaitSeconds();
void SetWaitSeconds(int32_t seconds);
