// feedsim --quotecom: simulated QuoteCom servers on a local socket. A client
// walks "Connecting", "Logging on", "Logged on" to "Connected"; record sets
// serve the bars of a symbol and interval, snapshot sets its quote, both priced
// from the same source and clock as the eSignal mode.

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QStringList>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>

#include "platform/feedsimdata.h"
#include "platform/quotecomwire.h"
#include "tools/feedsim/serveturn.h"

namespace {

using dbcwire::TReader;
using dbcwire::TWriter;
using qcomwire::TRecord;

// Plays quote servers to clients from a poll loop on a Unix socket. RunQuoteComSimulator parses
// the switches into gOpt, picks a price source and listens; ServeTurn then passes received bytes
// on, and Handle answers one frame at a time, changing that client's state, record sets and
// snapshots. After the turn, Step sends the logon states that are due and Emit folds new trades
// into what the client has open. The options, the price source and the manual clock are shared by
// all clients. A client must reach state 3 before an open succeeds, and a record set must be
// opened before it is requested.
struct TOptions {
  QString socket;
  uint64_t seed = 1;
  QString tickFile;
  double timeLimit = 0;
  bool exitWhenIdle = false;
  int stateDelayMs = 20;
  bool refuseLogon = false;
  double dropAfter = 0;   // seconds after "Connected"; 0 = never
  bool betterServer = false;
  int loadingPolls = 0;
  bool neverAck = false;
  int32_t refuseRequest = 0;
  QStringList refuseOpen;
  std::map<QString, QString> exchanges;
  QString defaultExchange = QStringLiteral("CME");
  int32_t priceType = 2;
  std::vector<std::string> columns{"Open", "High", "Low", "Close", "Volume"};
  int sessionStart = -1, sessionEnd = -1;   // seconds of the day; -1 = every minute
};

TOptions gOpt;
std::unique_ptr<TFeedSource> gSource;
// Seconds set by a clock message from any client, and 0 while none has come. Once set it stands
// still until the next such message, so trades appear only when a client moves it on.
double gManualClock = 0;
const char* const kServers[] = {"sim-east.quotes.invalid", "sim-west.quotes.invalid"};

double Now()
{
  return gManualClock != 0 ? gManualClock : double(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
}

// Ignores the manual clock, so the logon steps, the drop timer and the time limit keep running
// while the feed's clock stands still.
double WallNow()
{
  return double(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
}

// Period of a record set: seconds for intraday, or a calendar unit.
struct TPeriod {
  char unit = 'I';      // 'I', 'D', 'W', 'M'
  int64_t seconds = 60;
  // Rounds down to the period's start in UTC. The double remainder keeps times before 1970 right,
  // where C++ gives a negative one: for 60 seconds, -10 has remainder -10, then 50, and starts at
  // -60. With 300 seconds, 1000 starts at 900.
  int64_t Start(double t) const
  {
    const int64_t s = int64_t(std::floor(t));
    if (unit == 'I')
      return s - ((s % seconds) + seconds) % seconds;
    const int64_t day = s - ((s % 86400) + 86400) % 86400;
    const QDate d = QDateTime::fromSecsSinceEpoch(day, Qt::UTC).date();
    if (unit == 'W')
      return day - int64_t(d.dayOfWeek() - 1) * 86400;
    if (unit == 'M')
      return QDateTime(QDate(d.year(), d.month(), 1), QTime(0, 0), Qt::UTC).toSecsSinceEpoch();
    return day;
  }
  double Length() const { return unit == 'I' ? double(seconds) : unit == 'D' ? 86400.0 : unit == 'W' ? 7 * 86400.0 : 31 * 86400.0; }
};

// One open record set, kept under the handle the client chose. requested lets polls deliver it,
// sent marks that its bars have gone out and lets Emit push changes, and upTo is the feed time its
// bars reach.
struct TSet {
  std::string symbol;
  TPeriod period;
  bool allSessions = false;
  bool requested = false;
  bool sent = false;
  int pollsLeft = 0;
  std::vector<TSimBar> bars;
  double upTo = 0;
};

struct TSnap {
  std::string symbol;
  double upTo = 0;
  int64_t day = -1;
  double open = 0, high = 0, low = 0, last = 0, volume = 0;
  double time = 0;
};

struct TClient {
  int fd = -1;
  qcomwire::TFrameBuffer frames;
  int server = 0;
  int32_t state = 0;
  double connectedAt = 0;
  std::vector<std::pair<double, int32_t>> walk;   // (wall time, state) still to send
  std::map<int32_t, TSet> sets;
  std::map<int32_t, TSnap> snaps;
};

// send may take only part of the frame, so the loop goes on from where it stopped. MSG_NOSIGNAL
// turns a vanished peer into an error return instead of a signal that would end the process.
void Send(TClient& c, const TWriter& w)
{
  if (c.fd < 0)
    return;
  const std::vector<uint8_t> f = w.Frame();
  size_t done = 0;
  while (done < f.size()) {
    const ssize_t n = ::send(c.fd, f.data() + done, f.size() - done, MSG_NOSIGNAL);
    if (n <= 0)
      return;
    done += size_t(n);
  }
}

TWriter Op(uint8_t op)
{
  TWriter w;
  w.bytes.push_back(op);
  return w;
}

void SendState(TClient& c, int32_t state)
{
  c.state = state;
  TWriter w = Op(qcomwire::msState);
  w.Put<int32_t>(state);
  Send(c, w);
}

void SendServer(TClient& c)
{
  TWriter w = Op(qcomwire::msServer);
  w.PutStr(kServers[c.server]);
  w.Put<int32_t>(c.server == 0 ? 300 : 900);
  Send(c, w);
}

void SendText(TClient& c, const std::string& text)
{
  TWriter w = Op(qcomwire::msStatusText);
  w.PutStr(text);
  Send(c, w);
}

// The session is half-open and measured in seconds of the UTC day: 08:30-15:15 gives 30600 to
// 54900, so a trade at 15:15:00 is out. Without a session, or for a set opened for all sessions,
// every trade counts.
bool InSession(const TSet& s, double t)
{
  if (s.allSessions || gOpt.sessionStart < 0)
    return true;
  const int64_t sod = ((int64_t(std::floor(t)) % 86400) + 86400) % 86400;
  return sod >= gOpt.sessionStart && sod < gOpt.sessionEnd;
}

// Folds the trades into the set's bars, extending the last one or starting new.
// Returns how many bars were added; changedLast tells whether the bar that was
// last before changed.
int Fold(TSet& s, const std::vector<TSimTrade>& trades, bool& changedLast)
{
  int added = 0;
  changedLast = false;
  for (const TSimTrade& t : trades) {
    if (!InSession(s, t.time))
      continue;
    const int64_t start = s.period.Start(t.time);
    // Compares with the last bar only, so trades must come in time order; an older one would open
    // a second bar for the same start.
    if (s.bars.empty() || s.bars.back().start != start) {
      s.bars.push_back({start, t.price, t.price, t.price, t.price, 0});
      ++added;
    } else if (added == 0) {
      changedLast = true;
    }
    TSimBar& b = s.bars.back();
    b.high = std::max(b.high, t.price);
    b.low = std::min(b.low, t.price);
    b.close = t.price;
    b.volume += t.size;
  }
  return added;
}

TRecord RecordOf(const TSimBar& b)
{
  TRecord r;
  const QDateTime dt = QDateTime::fromSecsSinceEpoch(b.start, Qt::UTC);
  // Packs the bar's UTC start into decimal digits: 5 March 2024, 09:35:00 becomes 20240305 and
  // 93500.
  r.date = dt.date().year() * 10000 + dt.date().month() * 100 + dt.date().day();
  r.time = dt.time().hour() * 10000 + dt.time().minute() * 100 + dt.time().second();
  for (const std::string& col : gOpt.columns) {
    const QString c = QString::fromStdString(col).toLower();
    r.values.push_back(c == "open" ? b.open : c == "high" ? b.high : c == "low" ? b.low : c == "close" ? b.close
                       : c == "volume"                                              ? b.volume
                                                                                    : 0.0);
  }
  return r;
}

// The last count bars up to now.
void Fill(TSet& s, int32_t count, double now)
{
  s.bars.clear();
  // The factor 1.6 and the four spare days leave room for times without trades. Ten monthly bars
  // start with 10 * 31 * 1.6 + 4 = 500 days.
  double lookback = double(count) * s.period.Length() * 1.6 + 4 * 86400.0;
  std::vector<TSimTrade> trades;
  for (;;) {
    s.bars.clear();
    trades.clear();
    gSource->Trades(s.symbol, now - lookback, now, trades);
    bool changed = false;
    Fold(s, trades, changed);
    // Otherwise the window doubles and is read again from scratch. The check follows the read, so
    // the last window may exceed the limit of 1098 days, and a symbol with few trades ends with
    // fewer bars than asked, even none.
    if (int32_t(s.bars.size()) >= count || lookback > 3 * 366 * 86400.0)
      break;
    lookback *= 2;
  }
  if (int32_t(s.bars.size()) > count)
    s.bars.erase(s.bars.begin(), s.bars.end() - count);
  s.upTo = now;
}

void SendBars(TClient& c, int32_t handle, const TSet& s)
{
  std::vector<TRecord> records;
  records.reserve(s.bars.size());
  for (const TSimBar& b : s.bars)
    records.push_back(RecordOf(b));
  Send(c, qcomwire::Records(handle, 1, records, gOpt.columns.size()));
}

QString ExchangeOf(const QString& symbol)
{
  auto it = gOpt.exchanges.find(symbol.toUpper());
  return it != gOpt.exchanges.end() ? it->second : gOpt.defaultExchange;
}

// Reads a named period or a number of minutes above 0 and up to 1440, and returns false for
// anything else. A decimal comma is accepted: "2,5" becomes 2.5 minutes and 150 seconds. Shorter
// periods are raised to one minute, so "0.5" gives 60 seconds.
bool ParsePeriod(QString text, TPeriod& p)
{
  const QString lower = text.trimmed().toLower();
  if (lower == "daily") { p.unit = 'D'; return true; }
  if (lower == "weekly") { p.unit = 'W'; return true; }
  if (lower == "monthly") { p.unit = 'M'; return true; }
  bool ok = false;
  const double minutes = text.replace(',', '.').toDouble(&ok);
  if (!ok || !(minutes > 0) || minutes > 1440)
    return false;
  p.unit = 'I';
  p.seconds = std::max<int64_t>(60, std::llround(minutes * 60.0));
  return true;
}

std::vector<qcomwire::TField> SnapFieldsOf(const TSnap& q)
{
  const auto price = [&](int32_t field, double v) {
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", v);
    return qcomwire::TField{field, gOpt.priceType, v, text};
  };
  const QDateTime dt = QDateTime::fromSecsSinceEpoch(int64_t(q.time), Qt::UTC);
  const double stamp = double(dt.date().year() * 10000 + dt.date().month() * 100 + dt.date().day()) * 1e6 +
                       double(dt.time().hour() * 10000 + dt.time().minute() * 100 + dt.time().second());
  char vol[32];
  std::snprintf(vol, sizeof vol, "%.0f", q.volume);
  // Fields 6 and 7 are derived from the last price, a quarter below and above it: 100.00 gives
  // 99.75 and 100.25.
  return {price(0, q.open), price(1, q.high), price(2, q.low), price(3, q.last), price(6, q.last - 0.25),
          price(7, q.last + 0.25), {10, 0, q.volume, vol}, {27, 0, stamp, dt.toString(Qt::ISODate).toStdString()}};
}

// Folds trades into the day's quote; true when any came.
bool AdvanceSnap(TSnap& q, double now)
{
  std::vector<TSimTrade> trades;
  gSource->Trades(q.symbol, q.upTo, now, trades);
  q.upTo = now;
  for (const TSimTrade& t : trades) {
    const int64_t day = int64_t(std::floor(t.time / 86400.0));
    // A trade on another UTC day restarts open, high, low and volume. When one read spans
    // midnight, the quote ends up holding just the later day.
    if (day != q.day) {
      q.day = day;
      q.open = q.high = q.low = t.price;
      q.volume = 0;
    }
    q.high = std::max(q.high, t.price);
    q.low = std::min(q.low, t.price);
    q.last = t.price;
    q.volume += t.size;
    q.time = t.time;
  }
  return !trades.empty();
}

void Handle(TClient& c, const std::vector<uint8_t>& body)
{
  TReader r(body.data(), body.size());
  const uint8_t op = r.Get<uint8_t>();
  const double now = Now();
  switch (op) {
  case qcomwire::opConnect: {
    if (c.state == 3)
      break;
    const double t = WallNow();
    const double d = gOpt.stateDelayMs / 1000.0;
    // With the default 20 ms delay, states 2, 8, 6 and 3 fall due at 0, 20, 40 and 60 ms. A
    // refused logon ends in state 7 at 40 ms and never gets to 3.
    c.walk = {{t, 2}, {t + d, 8}};
    if (gOpt.refuseLogon)
      c.walk.push_back({t + 2 * d, 7});
    else
      c.walk.insert(c.walk.end(), {{t + 2 * d, 6}, {t + 3 * d, 3}});
    SendServer(c);
    break;
  }
  case qcomwire::opNextServer:
    c.server = (c.server + 1) % 2;
    SendServer(c);
    break;
  case qcomwire::opDisconnect:
    SendState(c, 14);
    break;
  case qcomwire::opClock: {
    const int64_t t = r.Get<int64_t>();
    if (r.ok && t > 0)
      gManualClock = double(t);
    break;
  }
  case qcomwire::opOpenRecords: {
    const int32_t handle = r.Get<int32_t>();
    QString request = QString::fromStdString(r.GetStr());
    if (!r.ok)
      break;
    TSet s;
    // The suffix must go before the period is parsed: "ES,5:255" becomes "ES,5" with all sessions
    // on.
    if (request.endsWith(":255")) {
      s.allSessions = true;
      request.chop(4);
    }
    const QString symbol = request.section(',', 0, 0).trimmed().toUpper();
    // Taking all sections from 1 keeps everything after the first comma, so a decimal comma in the
    // period survives. A refused open leaves a set already under this handle as it was.
    const bool ok = c.state == 3 && !symbol.isEmpty() && !gOpt.refuseOpen.contains(symbol) &&
                    ParsePeriod(request.section(',', 1), s.period);
    s.symbol = symbol.toStdString();
    if (ok)
      c.sets[handle] = s;
    Send(c, qcomwire::Opened(handle, ok, (ExchangeOf(symbol) + ':' + symbol).toStdString(), gOpt.priceType,
                             gOpt.columns));
    break;
  }
  case qcomwire::opRequest: {
    const int32_t handle = r.Get<int32_t>();
    const int32_t count = r.Get<int32_t>();
    auto it = c.sets.find(handle);
    // A failure gives -1 and a configured refusal its negative code. Both skip the block that
    // fills the set, so it->second is not touched for an unknown handle.
    const int32_t result = !r.ok || it == c.sets.end() ? -1 : gOpt.refuseRequest != 0 ? gOpt.refuseRequest
                                                          : std::max(1, count);
    if (result > 0) {
      TSet& s = it->second;
      const bool again = s.sent;
      // With --never-ack the request is still acknowledged, but requested stays false, so no bars
      // go out and polls answer that nothing is loading.
      s.requested = !gOpt.neverAck;
      s.pollsLeft = again ? 0 : gOpt.loadingPolls;
      Fill(s, std::clamp(count, 1, 100000), now);
      // Without polls to wait (or asked again for more) the records go before the answer.
      if (s.requested && s.pollsLeft == 0) {
        s.sent = true;
        SendBars(c, handle, s);
      }
    }
    TWriter w = Op(qcomwire::msRequestAck);
    w.Put<int32_t>(handle);
    w.Put<int32_t>(result);
    Send(c, w);
    break;
  }
  case qcomwire::opPollLoading: {
    const int32_t handle = r.Get<int32_t>();
    auto it = c.sets.find(handle);
    bool loading = false;
    if (it != c.sets.end() && it->second.requested && !it->second.sent) {
      TSet& s = it->second;
      // With two loading polls the first two answer 1, and the third sends the records and then
      // answers 0, so the client has the bars before it hears that loading is over.
      if (s.pollsLeft > 0) {
        --s.pollsLeft;
        loading = true;
      } else {
        s.sent = true;
        SendBars(c, handle, s);
      }
    }
    TWriter w = Op(qcomwire::msLoading);
    w.Put<int32_t>(handle);
    w.Put<uint8_t>(loading ? 1 : 0);
    Send(c, w);
    break;
  }
  case qcomwire::opCloseRecords:
    c.sets.erase(r.Get<int32_t>());
    break;
  case qcomwire::opOpenSnapshot: {
    const int32_t handle = r.Get<int32_t>();
    const QString symbol = QString::fromStdString(r.GetStr()).trimmed().toUpper();
    const bool ok = r.ok && c.state == 3 && !symbol.isEmpty() && !gOpt.refuseOpen.contains(symbol);
    TWriter w = Op(qcomwire::msSnapOpened);
    w.Put<int32_t>(handle);
    w.Put<uint8_t>(ok ? 1 : 0);
    w.PutStr((symbol + " simulated").toStdString());
    Send(c, w);
    if (ok) {
      TSnap q;
      q.symbol = symbol.toStdString();
      // Reads back one day, so a quote exists at once if the symbol traded in that time; otherwise
      // last stays 0 and no fields are sent until a trade comes.
      q.upTo = now - 86400.0;
      AdvanceSnap(q, now);
      c.snaps[handle] = q;
      if (q.last > 0)
        Send(c, qcomwire::SnapFields(handle, SnapFieldsOf(q)));
    }
    break;
  }
  case qcomwire::opCloseSnapshot:
    c.snaps.erase(r.Get<int32_t>());
    break;
  default:
    break;
  }
}

void Emit(TClient& c, double now)
{
  std::vector<TSimTrade> trades;
  for (auto& [handle, s] : c.sets) {
    // Sets whose bars have not gone out are left alone, as a change would refer to records the
    // client lacks. A clock that was set back also waits here until it passes upTo.
    if (!s.sent || now <= s.upTo)
      continue;
    trades.clear();
    gSource->Trades(s.symbol, s.upTo, now, trades);
    s.upTo = now;
    const int32_t before = int32_t(s.bars.size());
    bool changed = false;
    const int added = Fold(s, trades, changed);
    // Record numbers count from 1. With 50 bars before and two added, a change to the old last bar
    // goes out first as number 50, then the new bars as 51 and 52.
    if (changed && before > 0)
      Send(c, qcomwire::RecordChange(handle, 1, before, RecordOf(s.bars[size_t(before - 1)]), gOpt.columns.size()));
    for (int i = 0; i < added; ++i) {
      const int32_t number = before + i + 1;
      Send(c, qcomwire::RecordChange(handle, 0, number, RecordOf(s.bars[size_t(number - 1)]), gOpt.columns.size()));
    }
  }
  for (auto& [handle, q] : c.snaps)
    if (now > q.upTo && AdvanceSnap(q, now))
      Send(c, qcomwire::SnapFields(handle, SnapFieldsOf(q)));
}

void Step(TClient& c)
{
  const double wall = WallNow();
  // Sends every state that is due, in order, so a slow turn delays steps but loses none.
  while (!c.walk.empty() && c.walk.front().first <= wall) {
    const int32_t state = c.walk.front().second;
    c.walk.erase(c.walk.begin());
    SendState(c, state);
    if (state == 3) {
      c.connectedAt = wall;
      SendText(c, std::string("Connected to ") + kServers[c.server]);
      Send(c, Op(qcomwire::msReady));
      if (gOpt.betterServer)
        Send(c, Op(qcomwire::msBetterServer));
    }
  }
  if (c.state == 3 && gOpt.dropAfter > 0 && wall - c.connectedAt >= gOpt.dropAfter) {
    SendState(c, 5);
    ::close(c.fd);
    c.fd = -1;
  }
}

// Removes any file left at the path first, since bind fails on an existing one. The new socket
// file's inode goes back to the caller for the check at shutdown; -1 means no socket.
int Listen(const QString& path, ino_t& inode)
{
  const QByteArray p = path.toLocal8Bit();
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  if (size_t(p.size()) >= sizeof(addr.sun_path))
    return -1;
  std::memcpy(addr.sun_path, p.constData(), size_t(p.size()));
  ::unlink(p.constData());
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 16) != 0)
    return -1;
  struct stat st {};
  if (::stat(p.constData(), &st) == 0)
    inode = st.st_ino;
  return fd;
}

// "17:30" gives 63000 and "24:00" gives 86400, so a session can run to the end of the day. Text
// that is not two numbers in range gives -1.
int SecondsOfDay(const QString& hm)
{
  const QStringList parts = hm.trimmed().split(':');
  bool okH = false, okM = false;
  const int h = parts.value(0).toInt(&okH), m = parts.value(1).toInt(&okM);
  return okH && okM && parts.size() == 2 && h >= 0 && h <= 24 && m >= 0 && m < 60 ? h * 3600 + m * 60 : -1;
}

void Usage()
{
  std::fputs("usage: feedsim --quotecom --socket NAME [--seed N | --ticks FILE] [--time-limit SECONDS]\n"
             "               [--exit-when-idle] [--state-delay MS] [--refuse-logon] [--drop-after SECONDS]\n"
             "               [--better-server] [--loading-polls N] [--never-ack] [--refuse-request CODE]\n"
             "               [--refuse-open SYMBOL] [--exchange SYMBOL=EXCH] [--default-exchange EXCH]\n"
             "               [--price-type N] [--columns A,B,...] [--session HH:MM-HH:MM]\n",
             stderr);
}

}  // namespace

int RunQuoteComSimulator(const QStringList& a)
{
  for (int i = 1; i < a.size(); ++i) {
    const QString k = a[i];
    // A switch at the end of the list gets an empty value. Switches that use v also step i over
    // it, or the value would be taken as an unknown switch and end in usage.
    const QString v = i + 1 < a.size() ? a[i + 1] : QString();
    if (k == "--quotecom") continue;
    else if (k == "--socket") gOpt.socket = v, ++i;
    else if (k == "--seed") gOpt.seed = v.toULongLong(), ++i;
    else if (k == "--ticks") gOpt.tickFile = v, ++i;
    else if (k == "--time-limit") gOpt.timeLimit = v.toDouble(), ++i;
    else if (k == "--exit-when-idle") gOpt.exitWhenIdle = true;
    else if (k == "--state-delay") gOpt.stateDelayMs = std::max(0, v.toInt()), ++i;
    else if (k == "--refuse-logon") gOpt.refuseLogon = true;
    else if (k == "--drop-after") gOpt.dropAfter = v.toDouble(), ++i;
    else if (k == "--better-server") gOpt.betterServer = true;
    else if (k == "--loading-polls") gOpt.loadingPolls = std::max(0, v.toInt()), ++i;
    else if (k == "--never-ack") gOpt.neverAck = true;
    else if (k == "--refuse-request") gOpt.refuseRequest = std::min(0, v.toInt()), ++i;
    else if (k == "--refuse-open") gOpt.refuseOpen << v.toUpper(), ++i;
    else if (k == "--exchange") gOpt.exchanges[v.section('=', 0, 0).toUpper()] = v.section('=', 1), ++i;
    else if (k == "--default-exchange") gOpt.defaultExchange = v, ++i;
    else if (k == "--price-type") gOpt.priceType = v.toInt(), ++i;
    else if (k == "--columns") {
      gOpt.columns.clear();
      for (const QString& c : v.split(',', Qt::SkipEmptyParts))
        gOpt.columns.push_back(c.trimmed().toStdString());
      ++i;
    } else if (k == "--session") {
      gOpt.sessionStart = SecondsOfDay(v.section('-', 0, 0));
      gOpt.sessionEnd = SecondsOfDay(v.section('-', 1));
      if (gOpt.sessionStart < 0 || gOpt.sessionEnd <= gOpt.sessionStart) {
        Usage();
        return 2;
      }
      ++i;
    } else {
      Usage();
      return 2;
    }
  }
  if (gOpt.socket.isEmpty() || gOpt.columns.empty() || gOpt.columns.size() > qcomwire::kMaxColumns) {
    Usage();
    return 2;
  }
  if (!gOpt.tickFile.isEmpty()) {
    auto replay = std::make_unique<TReplayFeed>();
    QString error;
    if (!replay->Load(gOpt.tickFile, error)) {
      std::fprintf(stderr, "feedsim: %s: %s\n", qPrintable(gOpt.tickFile), qPrintable(error));
      return 1;
    }
    gSource = std::move(replay);
  } else {
    gSource = std::make_unique<TGeneratedFeed>(gOpt.seed);
  }
  const QString path = gOpt.socket.startsWith('/') ? gOpt.socket : QDir::tempPath() + '/' + gOpt.socket;
  ino_t inode = 0;
  const int server = Listen(path, inode);
  if (server < 0) {
    std::fprintf(stderr, "feedsim: cannot listen on %s\n", qPrintable(path));
    return 1;
  }
  const double started = WallNow();
  std::vector<std::unique_ptr<TClient>> clients;
  bool served = false;
  for (;;) {
    // Waits for a first client, or the simulator would exit before one could connect.
    if (gOpt.exitWhenIdle && served && clients.empty())
      break;
    if (gOpt.timeLimit > 0 && WallNow() - started > gOpt.timeLimit)
      break;
    if (ServeTurn(server, clients, 10, [](TClient& c, const uint8_t* data, size_t size) {
          c.frames.Append(data, size);
          std::vector<uint8_t> body;
          while (c.fd >= 0 && c.frames.Next(body))
            Handle(c, body);
          if (c.frames.Broken() && c.fd >= 0) {
            ::close(c.fd);
            c.fd = -1;
          }
        }))
      served = true;
    // Read after the turn, so a clock message just handled already moves the trades sent below.
    const double now = Now();
    for (auto& c : clients) {
      if (c->fd < 0)
        continue;
      Step(*c);
      if (c->fd >= 0)
        Emit(*c, now);
    }
    // Clients are erased only between turns, because ServeTurn pairs poll results with clients by
    // position.
    DropClosed(clients);
  }
  struct stat st {};
  // The inode tells whether the file is still this run's own; a simulator started later on the
  // same path would have replaced it, and its socket must stay.
  if (::stat(path.toLocal8Bit().constData(), &st) == 0 && st.st_ino == inode)
    ::unlink(path.toLocal8Bit().constData());
  return 0;
}
