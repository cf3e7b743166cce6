/*
 * Owns the single link to the workstation and passes its events to the charts. ConnectIBConnection
 * creates the global object, charts then register handlers under an id from NextIBRequestId, and
 * each event finds its handlers through that id. History has no separate end signal here: an event
 * whose date cannot be parsed closes it. Request ids start from a base kept in the settings, so a
 * new run starts from a different base than the last.
 */
#include "feeds/ib/ibconnection.h"

#include <QDate>
#include <cmath>
#include <limits>

#include "core/log/log.h"
#include "core/settings/qvinifile.h"
#include "core/time/dateutils.h"
#include "platform/twscontrol.h"

const QString kConnectIBQuestion =
    QStringLiteral("Connect to Interactive Brokers?\n(Trader Workstation must be running)");

namespace {

const QString kSection = QStringLiteral("IB");
// Highest base accepted; it leaves 10000 ids before the 32-bit maximum.
constexpr int64_t kRequestIdLimit = 2147473647;

std::unique_ptr<TInteractiveBrokerConnection> gConnection;
bool gBaseLoaded = false;
int32_t gBase = 0;
int32_t gIssued = 0;
int32_t gClientId = 1;

int64_t WallSeconds(TDateTime local)
{
  // A TDateTime counts days, so the difference is scaled to seconds and rounded against float
  // noise. Local time is used as it stands, without a zone shift.
  return std::llround((local - kUnixEpochDate) * kSecondsPerDay);
}

}  // namespace

void LoadIBRequestBase()
{
  // Added in 64 bits so that a large stored value cannot overflow before the limit is tested. A
  // stored 100 gives base 105, and the first id is 106.
  const int64_t sum = int64_t(ReadGlobalInt(kSection, QStringLiteral("Base Request ID"), 0)) + 5;
  gBase = sum > kRequestIdLimit || sum < 0 ? 0 : int32_t(sum);
  WriteGlobalInt(kSection, QStringLiteral("Base Request ID"), gBase);
  gClientId = ReadGlobalInt(kSection, QStringLiteral("Client ID"), 1);
  gIssued = 0;
  gBaseLoaded = true;
}

int32_t NextIBRequestId()
{
  if (!gBaseLoaded)
    LoadIBRequestBase();
  ++gIssued;
  // Within one run the ids never leave the positive range.
  if (int64_t(gBase) + gIssued > std::numeric_limits<int32_t>::max()) {
    gBase = 0;
    gIssued = 1;
  }
  return gBase + gIssued;
}

int32_t IBClientId()
{
  if (!gBaseLoaded)
    LoadIBRequestBase();
  return gClientId;
}

QString IBEndDateText(TDateTime t)
{
  int y = 0, m = 0, d = 0;
  DecodeDate(t, y, m, d);
  const int64_t seconds = std::llround(TimeOf(t) * kSecondsPerDay) % 86400;
  return QStringLiteral("%1%2%3 %4:%5:%6")
      .arg(y, 4, 10, QChar('0'))
      .arg(m, 2, 10, QChar('0'))
      .arg(d, 2, 10, QChar('0'))
      .arg(seconds / 3600)
      .arg(seconds / 60 % 60, 2, 10, QChar('0'))
      .arg(seconds % 60, 2, 10, QChar('0'));
}

bool ParseIBBarDate(const QString& text, TDateTime& date)
{
  // Reads n digits at a fixed position and fails on short text or any other character. On failure
  // out may hold the digits read so far.
  const auto number = [&text](int from, int n, int& out) {
    if (text.size() < from + n)
      return false;
    out = 0;
    for (int i = from; i < from + n; ++i) {
      if (!text[i].isDigit())
        return false;
      out = out * 10 + text[i].digitValue();
    }
    return true;
  };
  int y = 0, mo = 0, d = 0, h = 0, mi = 0;
  if (!number(0, 4, y) || !number(4, 2, mo) || !number(6, 2, d))
    return false;
  if (mo < 1 || mo > 12 || d < 1 || d > 31 || y < 1900)
    return false;
  // Needs the month check above, and catches dates such as 30 February.
  if (d > QDate(y, mo, 1).daysInMonth())
    return false;
  if (text.size() == 8) {
    date = EncodeDate(y, mo, d);   // a daily (or longer) bar
    return true;
  }
  // In "20240105  09:30:00" two blanks follow the date, so the hour starts at position 10 and the
  // minute at 13. The separators themselves are not checked.
  if (!number(10, 2, h) || !number(13, 2, mi) || h > 23 || mi > 59)
    return false;
  int s = 0;
  // Seconds are optional. Unreadable ones count as 0, which also discards a digit that number()
  // may have left behind.
  if (text.size() >= 18 && !number(16, 2, s))
    s = 0;
  date = EncodeDateTime(y, mo, d, h, mi, std::min(s, 59));
  return true;
}

// ---- connection

TInteractiveBrokerConnection::TInteractiveBrokerConnection() : tws_(std::make_unique<TTws>())
{
  // The handlers capture this, which is sound because the control is owned by this object and goes
  // with it.
  tws_->OnHistoricalData = [this](int32_t id, const QString& date, double o, double h, double l, double c,
                                  int32_t volume, int32_t, double, int32_t) {
    HistoricalData(id, date, o, h, l, c, volume);
  };
  tws_->OnTickPrice = [this](int32_t id, int32_t type, double price, int32_t) { TickPrice(id, type, price); };
  tws_->OnTickSize = [](int32_t id, int32_t type, int32_t size) {
    LogDebug(QStringLiteral("ASize %1 %2 %3").arg(id).arg(type).arg(size));
  };
  // Errors are only logged; no request is ended or told about them.
  tws_->OnErrMsg = [](int32_t id, int32_t code, const QString& text) {
    LogWarning(text.isEmpty() ? QStringLiteral("Interactive Brokers error %1 for request %2").arg(code).arg(id)
                              : text);
  };
  tws_->OnConnectionClosed = [] { LogWarning(QStringLiteral("Connection Closed")); };
  tws_->OnContractDetails = [](const QString& text) { LogDebug(QStringLiteral("contract details ") + text); };
}

// Defined here because the header only declares TTws, and unique_ptr needs the full type to delete
// it.
TInteractiveBrokerConnection::~TInteractiveBrokerConnection() = default;

bool TInteractiveBrokerConnection::Connect()
{
  const int32_t port = ReadGlobalInt(kSection, QStringLiteral("Port"), 7496);
  if (!tws_->Connect(QString(), port, IBClientId()))
    return false;
  // Under a manual clock the control must share the program's time, as AdvanceIBFeedClock later
  // keeps it.
  if (ManualClockActive())
    tws_->SetClock(WallSeconds(NowDateTime()));
  return true;
}

bool TInteractiveBrokerConnection::Connected() const
{
  return tws_->IsConnected();
}

void TInteractiveBrokerConnection::Request(int32_t id, const QString& symbol,
                                           std::function<void(double, TDateTime)> tick, std::function<void()> done,
                                           std::function<void(double, double, double, double, int32_t, TDateTime)> bar,
                                           const QString& interval)
{
  auto r = std::make_unique<TRequest>();
  r->id = id;
  r->tick = std::move(tick);
  r->done = std::move(done);
  r->bar = std::move(bar);
  // Stored before anything is sent, so an answer that arrives during the calls below finds its
  // handlers. An id already in use loses its old request.
  requests_[id] = std::move(r);
  tws_->ReqHistoricalData(id, symbol, QStringLiteral("STK"), QStringLiteral("SMART"), QStringLiteral("USD"),
                          IBEndDateText(NowDateTime()), QStringLiteral("1 D"), interval, QStringLiteral("MIDPOINT"),
                          1, 1);
  tws_->ReqMktData(id, symbol, QStringLiteral("STK"), QStringLiteral("SMART"), QStringLiteral("SUPERSOES"),
                   QStringLiteral("USD"), QStringLiteral("100,101,104,106,162,165,221,225"), 0);
}

void TInteractiveBrokerConnection::Cancel(int32_t id)
{
  tws_->CancelHistoricalData(id);
  tws_->CancelMktData(id);
  // Events for this id that still arrive find no entry and are ignored.
  requests_.erase(id);
}

void TInteractiveBrokerConnection::HistoricalData(int32_t id, const QString& date, double open, double high,
                                                  double low, double close, int32_t volume)
{
  auto it = requests_.find(id);
  if (it == requests_.end()) {
    LogDebug(QStringLiteral("No request for %1").arg(id));
    return;
  }
  TDateTime when = 0;
  // The handlers may cancel their own request: they run from copies.
  if (!ParseIBBarDate(date, when)) {
    // This is how the end of the history arrives. The copy matters because done may lead to
    // Cancel, which destroys the stored function while it would still be running.
    const auto done = it->second->done;
    if (done)
      done();
    return;
  }
  const auto bar = it->second->bar;
  if (bar)
    bar(open, high, low, close, volume, when);
}

void TInteractiveBrokerConnection::TickPrice(int32_t id, int32_t tickType, double price)
{
  // Type 4 is the last traded price; bid, ask and other prices do not reach the charts.
  if (tickType != 4)
    return;
  auto it = requests_.find(id);
  if (it == requests_.end())
    return;
  const auto tick = it->second->tick;
  if (tick)
    tick(price, NowDateTime());
}

// ---- the global connection

TInteractiveBrokerConnection* IBConnection()
{
  return gConnection.get();
}

bool ConnectIBConnection()
{
  // An existing object that has lost its link is used again, together with its open requests.
  if (!gConnection)
    gConnection = std::make_unique<TInteractiveBrokerConnection>();
  if (gConnection->Connected())
    return true;
  if (gConnection->Connect()) {
    LogDebug(QStringLiteral("Interactive Brokers connection time ") + gConnection->Control().ConnectionTime());
    return true;
  }
  const int32_t port = ReadGlobalInt(kSection, QStringLiteral("Port"), 7496);
  LogError(QStringLiteral("Cannot connect to Trader Workstation on port %1").arg(port));
  // Frees the requests too, and IBConnection() returns null afterwards, so pointers taken earlier
  // must not be kept.
  gConnection.reset();
  return false;
}

void FreeIBConnection()
{
  // Bar lists destroyed later see a null connection and skip their Cancel.
  gConnection.reset();
}

void AdvanceIBFeedClock(TDateTime localNow)
{
  // The program's clock moves first, because ticks sent while the control's clock is set are
  // stamped with NowDateTime().
  SetManualClock(localNow);
  if (gConnection && gConnection->Connected())
    gConnection->Control().SetClock(WallSeconds(localNow));
}
