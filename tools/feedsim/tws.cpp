// feedsim --tws: a trading workstation on a port of 127.0.0.1. History
// requests get the bars of their duration from the shared price source, then
// the closing event whose date is no date; market data requests get a last
// price tick (type 4) and a size tick for every trade as the clock passes.
// Times are wall-clock times read as UTC (the workstation's local time).

#include "tools/feedsim/tws.h"
#include "tools/feedsim/serveturn.h"

#include <QDate>
#include <QDateTime>
#include <QStringList>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <set>

#include "platform/feedsimdata.h"
#include "platform/twswire.h"

namespace {

using namespace twswire;

// Serves workstation clients from a loop that waits at most 50 ms per turn. RunTws takes the
// options and the price source, listens and prints the port; received bytes are split into frames
// and decoded by Handle, which ignores requests until the client has sent its connect message.
// History answers from past trades at once, and may leave its closing event in c.held. After the
// turn, ReleaseHeld sends the closings that are due and EmitTicks the trades since a
// subscription's upTo. The options, the price source and the manual clock are shared by all
// clients.
struct TSubscription {
  std::string symbol;
  double upTo = 0;   // wall seconds emitted up to
};

struct THeldClose {
  int32_t id = 0;
  std::string text;
  double due = 0;    // steady seconds
};

// hello opens the gate for requests. After dropped is set the write side is shut, but the socket
// stays open for reading until the client closes it; fd is -1 once it is closed here.
struct TClient {
  int fd = -1;
  bool hello = false;
  TFrameSplitter in;
  std::map<int32_t, TSubscription> market;
  std::vector<THeldClose> held;
  long sent = 0;
  bool dropped = false;
};

TTwsOptions gTws;
std::unique_ptr<TFeedSource> gPrices;
double gClock = 0;   // manual wall seconds; 0 = the machine's wall clock

// Ignores the manual clock, so held closings and the time limit run on while the feed's clock
// stands still.
double SteadyNow()
{
  return double(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
}

// The machine's local time as seconds of a zone-less clock.
double WallNow()
{
  if (gClock != 0)
    return gClock;
  const QDateTime local = QDateTime::currentDateTime();
  // Relabels the local date and time as UTC without converting: 09:30 local stays 09:30 when
  // DateText formats it in UTC.
  return double(QDateTime(local.date(), local.time(), Qt::UTC).toMSecsSinceEpoch()) / 1000.0;
}

std::string DateText(int64_t wall, bool withTime)
{
  const QDateTime t = QDateTime::fromSecsSinceEpoch(wall, Qt::UTC);
  return (withTime ? t.toString(QStringLiteral("yyyyMMdd  hh:mm:ss")) : t.toString(QStringLiteral("yyyyMMdd")))
      .toStdString();
}

// "yyyymmdd h:mm:ss" (or with two blanks, or the date alone); -1 when unreadable.
int64_t ParseWall(const std::string& text)
{
  // simplified folds the two blanks into one, so the time is in parts[1]; further parts are
  // ignored. Empty text fails the length check.
  const QStringList parts = QString::fromStdString(text).simplified().split(QLatin1Char(' '));
  if (parts.isEmpty() || parts[0].size() != 8)
    return -1;
  const QDate d = QDate::fromString(parts[0], QStringLiteral("yyyyMMdd"));
  QTime t(0, 0);
  if (parts.size() > 1) {
    t = QTime::fromString(parts[1], QStringLiteral("h:mm:ss"));
    if (!t.isValid())
      t = QTime::fromString(parts[1], QStringLiteral("hh:mm:ss"));
  }
  if (!d.isValid() || !t.isValid())
    return -1;
  return QDateTime(d, t, Qt::UTC).toSecsSinceEpoch();
}

// A failed send closes the socket and sets fd to -1, so callers that go on with c must look at fd
// again. With a drop after 3 events, the third still goes out whole before the write side shuts.
void Send(TClient& c, const TEvent& e)
{
  if (c.fd < 0 || c.dropped)
    return;
  const std::vector<uint8_t> f = Frame(EncodeEvent(e));
  size_t done = 0;
  while (done < f.size()) {
    const ssize_t n = ::send(c.fd, f.data() + done, f.size() - done, MSG_NOSIGNAL);
    if (n <= 0) {
      ::close(c.fd);
      c.fd = -1;
      return;
    }
    done += size_t(n);
  }
  // A link that drops after so many events: nothing more is sent, and the
  // socket closes once the client has read what came before.
  if (gTws.dropAfter > 0 && ++c.sent >= gTws.dropAfter) {
    ::shutdown(c.fd, SHUT_WR);
    c.dropped = true;
  }
}

void SendError(TClient& c, int32_t id, int32_t code, const std::string& text)
{
  TEvent e;
  e.op = evErrMsg;
  e.id = id;
  e.code = code;
  e.text = text;
  Send(c, e);
}

bool Known(const std::string& symbol)
{
  return !symbol.empty() && gTws.unknown.count(symbol) == 0;
}

// Start of the bar that holds the wall time t.
int64_t BarStart(int64_t t, const TBarSize& size)
{
  const QDate d = QDateTime::fromSecsSinceEpoch(t, Qt::UTC).date();
  const auto dayStart = [](const QDate& day) { return QDateTime(day, QTime(0, 0), Qt::UTC).toSecsSinceEpoch(); };
  switch (size.unit) {
  case buSeconds: return t / size.count * size.count;
  // Integer division rounds down to a multiple of the bar: 5 minutes are 300 seconds, so 1000 /
  // 300 * 300 gives 900.
  case buMinutes: return t / (60 * size.count) * (60 * size.count);
  case buHours: return t / (3600 * size.count) * (3600 * size.count);
  case buDays: return dayStart(d);
  case buWeeks: return dayStart(d.addDays(1 - d.dayOfWeek()));
  case buMonths: return dayStart(QDate(d.year(), d.month(), 1));
  }
  return t;
}

void History(TClient& c, const THistoricalRequest& h)
{
  if (!Known(h.symbol)) {
    SendError(c, h.id, 200, "No security definition has been found for the request");
    return;
  }
  TBarSize size;
  if (!ParseBarSize(h.barSize, size)) {
    SendError(c, h.id, 321, "Error validating request: invalid bar size " + h.barSize);
    return;
  }
  int64_t end = ParseWall(h.endDateTime);
  if (end < 0) {
    SendError(c, h.id, 321, "Error validating request: invalid end date " + h.endDateTime);
    return;
  }
  // Caps the end at the feed's present, so a request for a later end gets no trades from the
  // future.
  end = std::min<int64_t>(end, int64_t(WallNow()));
  int days = 1;
  {
    const QStringList d = QString::fromStdString(h.duration).simplified().split(QLatin1Char(' '));
    // Only a count with D is read; other durations, such as "2 W", get one day, and long ones stop
    // at 400 days.
    if (d.size() == 2 && d[1] == QLatin1String("D") && d[0].toInt() > 0)
      days = std::min(d[0].toInt(), 400);
  }
  std::vector<TSimTrade> trades;
  gPrices->Trades(h.symbol, double(end - int64_t(days) * 86400), double(end), trades);
  std::vector<std::pair<int64_t, TSimBar>> bars;
  for (const TSimTrade& t : trades) {
    const int64_t start = BarStart(int64_t(std::floor(t.time)), size);
    // Compares with the last bar only, so the trades have to come in time order.
    if (bars.empty() || bars.back().first != start)
      bars.push_back({start, TSimBar{start, t.price, t.price, t.price, t.price, 0}});
    TSimBar& b = bars.back().second;
    b.high = std::max(b.high, t.price);
    b.low = std::min(b.low, t.price);
    b.close = t.price;
    b.volume += t.size;
  }
  const bool withTime = size.unit == buSeconds || size.unit == buMinutes || size.unit == buHours;
  for (const auto& [start, b] : bars) {
    TEvent e;
    e.op = evHistoricalData;
    e.id = h.id;
    e.text = DateText(start, withTime);
    e.open = b.open;
    e.high = b.high;
    e.low = b.low;
    e.close = b.close;
    e.volume = int32_t(b.volume);
    e.barCount = 1;
    // A plain midpoint, not weighted by volume: high 101 and low 99 give 100.
    e.wap = (b.high + b.low) / 2;
    Send(c, e);
  }
  const std::string done = "finished-" + DateText(end - int64_t(days) * 86400, true) + "-" + DateText(end, true);
  // A cancel that arrives during the delay removes the held closing, so it is never sent; without
  // a delay it follows the bars at once.
  if (gTws.closeDelay > 0)
    c.held.push_back({h.id, done, SteadyNow() + gTws.closeDelay});
  else {
    TEvent e;
    e.op = evHistoricalData;
    e.id = h.id;
    e.text = done;
    e.open = e.high = e.low = e.close = e.wap = -1;
    e.volume = e.barCount = -1;
    Send(c, e);
  }
}

void Handle(TClient& c, const std::vector<uint8_t>& body)
{
  TRequest q;
  if (!DecodeRequest(body.data(), body.size(), q)) {
    SendError(c, -1, 505, "Fatal error: unknown message");
    return;
  }
  if (q.op == rqConnect) {
    c.hello = true;
    TEvent e;
    e.op = evConnected;
    e.text = DateText(int64_t(WallNow()), true) + " EST";
    Send(c, e);
    return;
  }
  // Requests before the connect message are dropped without an answer.
  if (!c.hello)
    return;
  switch (q.op) {
  case rqHistorical:
    History(c, q.history);
    break;
  case rqMarketData:
    // A subscription starts at the present time, so it brings no earlier trades. Using an id again
    // replaces its subscription.
    if (!Known(q.market.symbol))
      SendError(c, q.market.id, 200, "No security definition has been found for the request");
    else
      c.market[q.market.id] = {q.market.symbol, WallNow()};
    break;
  case rqCancelMarketData:
    c.market.erase(q.id);
    break;
  case rqCancelHistorical:
    c.held.erase(std::remove_if(c.held.begin(), c.held.end(), [&](const THeldClose& h) { return h.id == q.id; }),
                 c.held.end());
    break;
  case rqClock:
    if (q.clock > 0)
      gClock = double(q.clock);
    break;
  default:
    break;
  }
}

void EmitTicks(TClient& c)
{
  const double now = WallNow();
  std::vector<TSimTrade> trades;
  for (auto& [id, s] : c.market) {
    if (now <= s.upTo)
      continue;
    trades.clear();
    gPrices->Trades(s.symbol, s.upTo, now, trades);
    s.upTo = now;
    for (const TSimTrade& t : trades) {
      TEvent p;
      p.op = evTickPrice;
      p.id = id;
      p.tickType = 4;
      p.price = t.price;
      Send(c, p);
      TEvent z;
      z.op = evTickSize;
      z.id = id;
      z.tickType = 5;
      z.size = int32_t(t.size);
      Send(c, z);
      // Send may have closed the connection or reached the drop limit, and then the rest of the
      // trades has nowhere to go.
      if (c.fd < 0 || c.dropped)
        return;
    }
  }
}

void ReleaseHeld(TClient& c)
{
  const double now = SteadyNow();
  for (size_t i = 0; i < c.held.size();) {
    if (c.held[i].due > now) {
      ++i;
      continue;
    }
    TEvent e;
    e.op = evHistoricalData;
    e.id = c.held[i].id;
    e.text = c.held[i].text;
    e.open = e.high = e.low = e.close = e.wap = -1;
    e.volume = e.barCount = -1;
    // The erase moves the next entry to position i, so i does not advance. The event has its own
    // copy of the text by now.
    c.held.erase(c.held.begin() + std::ptrdiff_t(i));
    Send(c, e);
  }
}

// Port 0 lets the system choose a free port, which getsockname then reports in bound. The address
// is loopback, so other machines cannot connect.
int ListenTcp(int port, int& bound)
{
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0)
    return -1;
  const int one = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(uint16_t(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 8) != 0) {
    ::close(fd);
    return -1;
  }
  socklen_t len = sizeof addr;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  bound = ntohs(addr.sin_port);
  return fd;
}

}  // namespace

int RunTws(const TTwsOptions& options, std::unique_ptr<TFeedSource> prices)
{
  gTws = options;
  gPrices = std::move(prices);
  int port = 0;
  const int server = ListenTcp(gTws.port, port);
  if (server < 0) {
    std::fprintf(stderr, "feedsim: cannot listen on 127.0.0.1:%d\n", gTws.port);
    return 1;
  }
  // The chosen port, for callers that asked for any free one.
  std::printf("port %d\n", port);
  // Output to a pipe is buffered, so without the flush a caller waiting for the port would not see
  // it.
  std::fflush(stdout);
  const double started = SteadyNow();
  std::vector<std::unique_ptr<TClient>> clients;
  for (;;) {
    if (gTws.timeLimit > 0 && SteadyNow() - started > gTws.timeLimit)
      break;
    ServeTurn(server, clients, 50, [](TClient& c, const uint8_t* data, size_t size) {
      c.in.Append(data, size);
      std::vector<uint8_t> body;
      for (;;) {
        const TFrameSplitter::TResult r = c.in.Next(body);
        if (r == TFrameSplitter::frMore)
          break;
        if (r == TFrameSplitter::frBroken) {
          ::close(c.fd);
          c.fd = -1;
          break;
        }
        // Frames of a dropped client are still taken out but not acted on; reading goes on so that
        // its closing is noticed.
        if (!c.dropped)
          Handle(c, body);
        if (c.fd < 0)
          break;
      }
    });
    for (auto& c : clients) {
      if (c->fd >= 0 && c->hello && !c->dropped) {
        ReleaseHeld(*c);
        EmitTicks(*c);
      }
    }
    DropClosed(clients);
  }
  for (auto& c : clients)
    if (c->fd >= 0)
      ::close(c->fd);
  ::close(server);
  return 0;
}
