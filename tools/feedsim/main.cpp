// feedsim: a data manager for the eSignal client layer on a local socket.
// Serves quotes of subscribed symbols as the clock passes, minute bars, ticks
// and daily history from a seeded generator or a replay file.

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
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
#include <random>
#include <set>

#include "platform/dbcwire.h"
#include "platform/feedsimdata.h"
#include "tools/feedsim/serveturn.h"
#include "tools/feedsim/tws.h"

namespace {

using namespace dbcwire;

// One connection. The bytes in "in" wait there until a whole frame has arrived, and hello turns
// true only when a greeting was accepted. An fd of -1 marks the connection as closed.
struct TClient {
  int fd = -1;
  int32_t kind = 0;
  bool hello = false;
  std::vector<uint8_t> in;
  std::map<std::string, double> symbols;   // symbol -> time emitted up to
};

struct TOptions {
  QString socket;
  uint64_t seed = 1;
  QString tickFile;
  double timeLimit = 0;
  std::map<int32_t, int32_t> refuse;       // kind -> code
  std::map<std::string, int32_t> errors;   // symbol -> server error
  bool noAnswer = false;
  bool exitWhenIdle = false;
  long answerLimit = -1;                   // history requests answered; -1 = all
  bool shuffle = false;
  long exitAfter = 0;                      // frames; 0 = never
  QString user, password;                  // checked when set
};

TOptions gOpt;
// Chosen once in main, before any client is served, and shared by all of them; in the --tws mode
// it is handed on to RunTws.
std::unique_ptr<TFeedSource> gSource;
// One clock for all clients. Once a client has set it, time stands still between two opClock
// messages, and there is no way back to the wall clock, since Handle takes only values above 0.
double gManualClock = 0;   // Unix seconds; 0 = wall clock
long gFramesSent = 0;
// The fixed seed makes --shuffle repeat the same cuts and order for the same requests.
std::mt19937 gRandom(7);
ino_t gSocketInode = 0;

double Now()
{
  return gManualClock != 0 ? gManualClock : double(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
}

void SendFrame(TClient& c, const TWriter& w)
{
  const std::vector<uint8_t> f = w.Frame();
  size_t done = 0;
  // send may take only a part of the frame, so the loop goes on from where it stopped.
  // MSG_NOSIGNAL turns a vanished reader into an error result; without it the signal would end the
  // whole simulator.
  while (done < f.size()) {
    const ssize_t n = ::send(c.fd, f.data() + done, f.size() - done, MSG_NOSIGNAL);
    if (n <= 0)
      return;
    done += size_t(n);
  }
  // Frames to all clients count together, and only when a limit is set. With a limit of 3 the
  // process ends right after the third complete frame, without running any cleanup.
  if (gOpt.exitAfter > 0 && ++gFramesSent >= gOpt.exitAfter)
    ::_exit(0);   // stops mid-stream
}

void SendMessage(TClient& c, int32_t type, int32_t status, const std::string& text,
                 const std::vector<uint8_t>& data)
{
  // The order of these fields is the message format, so it may change only together with the
  // reading side.
  TWriter w;
  w.Put<uint8_t>(opMessage);
  w.Put<int32_t>(type);
  w.Put<int32_t>(status);
  w.PutStr(text);
  w.PutBytes(data);
  SendFrame(c, w);
}

int32_t Pack(double price)
{
  // Hundredths as a whole number, rounded to the nearest: 95.57 is sent as 9557, where cutting off
  // could give 9556 if the product falls just short. The result fits up to a price of about 21.4
  // million.
  return int32_t(std::llround(price * 100.0));
}

void EmitQuotes(TClient& c, double now)
{
  std::vector<TSimTrade> trades;
  for (auto& [symbol, upTo] : c.symbols) {
    // Each symbol remembers how far it was served. After the clock is set back nothing is sent
    // until it passes that time again; after a jump ahead the trades in between go out in one
    // turn.
    if (now <= upTo)
      continue;
    trades.clear();
    gSource->Trades(symbol, upTo, now, trades);
    upTo = now;
    for (const TSimTrade& t : trades) {
      // The braces zero the fields that are not set below, so no stray memory reaches the client.
      TQuoteData q{};
      q.time = t.time;
      q.last = Pack(t.price);
      q.size = t.size;
      q.base = '2';
      q.flags = kQuoteTrade;
      std::vector<uint8_t> data(sizeof q);
      std::memcpy(data.data(), &q, sizeof q);
      SendMessage(c, kMsgQuote, 0, symbol, data);
    }
  }
}

// Records split over messages; the last one sent carries the flag.
template <class R>
void SendAnswer(TClient& c, int32_t type, const std::string& symbol, int32_t request, const std::vector<R>& recs)
{
  // Pairs of first record and count. Without --shuffle 900 records make chunks of 400, 400 and
  // 100; with it each chunk has 1 to 50 records.
  std::vector<std::pair<size_t, size_t>> chunks;
  size_t at = 0;
  while (at < recs.size()) {
    size_t n = gOpt.shuffle ? size_t(1 + gRandom() % 50) : size_t(400);
    n = std::min(n, recs.size() - at);
    chunks.push_back({at, n});
    at += n;
  }
  // An empty result still sends one message with no records, because the client needs the closing
  // flag to know that the answer is over.
  if (chunks.empty())
    chunks.push_back({0, 0});
  // Whole chunks change places while the records inside each keep their order, so the flagged
  // message need not hold the latest records.
  if (gOpt.shuffle)
    std::shuffle(chunks.begin(), chunks.end(), gRandom);
  for (size_t i = 0; i < chunks.size(); ++i) {
    TWriter w;
    TAnswerHeader h{request, 0, uint8_t(i + 1 == chunks.size() ? 1 : 0), uint16_t(chunks[i].second)};
    w.Put(h);
    for (size_t k = 0; k < chunks[i].second; ++k)
      w.Put(recs[chunks[i].first + k]);
    SendMessage(c, type, 0, symbol, w.bytes);
  }
}

void SendError(TClient& c, int32_t type, const std::string& symbol, int32_t request, int32_t error)
{
  // An answer with no records and the closing flag set, so the request ends with it. The error
  // travels in this header and the message status stays 0.
  TWriter w;
  w.Put(TAnswerHeader{request, error, 1, 0});
  SendMessage(c, type, 0, symbol, w.bytes);
}

int32_t Ymd(int64_t unix)
{
  // The day is taken in UTC: 1141171200 gives 20060301.
  const QDate d = QDateTime::fromSecsSinceEpoch(unix, Qt::UTC).date();
  return d.year() * 10000 + d.month() * 100 + d.day();
}

int64_t UnixOfYmd(int32_t ymd)
{
  // The reverse of Ymd: 20060301 splits into 2006, 3 and 1 and gives the UTC midnight of that day.
  // An impossible date gives 0.
  const QDate d(ymd / 10000, ymd / 100 % 100, ymd % 100);
  return d.isValid() ? QDateTime(d, QTime(0, 0), Qt::UTC).toSecsSinceEpoch() : 0;
}

void Handle(TClient& c, const uint8_t* body, size_t size)
{
  TReader r(body, size);
  const uint8_t op = r.Get<uint8_t>();
  const double now = Now();
  if (op == opHello) {
    c.kind = r.Get<int32_t>();
    const std::string user = r.GetStr(), password = r.GetStr();
    int32_t code = 0;
    // A refusal set for this kind of connection goes before the login test. The login is compared
    // only when --user was given.
    if (auto it = gOpt.refuse.find(c.kind); it != gOpt.refuse.end())
      code = it->second;
    else if (!gOpt.user.isEmpty() && (user != gOpt.user.toStdString() || password != gOpt.password.toStdString()))
      code = -7;
    // After a refusal the client may greet again, but the test below drops its other messages.
    c.hello = code == 0;
    SendMessage(c, kMsgConnect, code, std::string(), {});
    return;
  }
  if (!c.hello)
    return;
  switch (op) {
  case opAddSymbol: {
    const std::string s = r.GetStr();
    // emplace leaves a symbol that is already there untouched, so a second subscription neither
    // repeats nor skips trades. A new one starts at the present moment and gets no past trades.
    if (r.ok)
      c.symbols.emplace(s, now);
    break;
  }
  case opDelSymbol:
    c.symbols.erase(r.GetStr());
    break;
  case opClock: {
    const int64_t t = r.Get<int64_t>();
    if (r.ok && t > 0)
      gManualClock = double(t);
    break;
  }
  case opBarRequest:
  case opTicRequest:
  case opHistRequest: {
    const std::string symbol = r.GetStr();
    if (!r.ok || gOpt.noAnswer)
      break;
    // Counts bar and history requests, not ticks. With a limit of 2 the counter goes 2, 1, 0 and
    // the third request gets no answer. It is put back to 0 each time, because -1 would mean no
    // limit.
    if (op != opTicRequest && gOpt.answerLimit >= 0 && gOpt.answerLimit-- == 0) {
      gOpt.answerLimit = 0;
      break;
    }
    const int32_t type = op == opBarRequest ? kMsgBars : op == opTicRequest ? kMsgTicks : kMsgHistory2;
    int64_t start = 0, end = 0;
    int32_t period = 0, request = 0;
    if (op == opHistRequest) {
      start = UnixOfYmd(r.Get<int32_t>());
      // One day is added so that the last day is covered to its end.
      end = UnixOfYmd(r.Get<int32_t>()) + 86400;
      period = r.Get<int32_t>();
    } else {
      start = r.Get<int64_t>();
      end = r.Get<int64_t>();
    }
    request = r.Get<int32_t>();
    // One test after all the reads is enough to drop a request that was cut short.
    if (!r.ok)
      break;
    if (auto it = gOpt.errors.find(symbol); it != gOpt.errors.end() && op != opTicRequest) {
      SendError(c, type, symbol, request, it->second);
      break;
    }
    // The span is moved back half a second at its start and cut at the current time, so a request
    // that reaches into the future gets only what has happened by now.
    std::vector<TSimTrade> trades;
    // Lists such as "$TSDAYS" are answered empty; no answer reaches back more than three years.
    if (symbol.empty() || symbol[0] != '$')
      gSource->Trades(symbol, std::max(double(start), now - 3 * 366 * 86400.0) - 0.5, std::min(double(end), now),
                      trades);
    if (op == opTicRequest) {
      std::vector<TTickRecord> ticks;
      for (const TSimTrade& t : trades)
        ticks.push_back({t.time, t.price, t.size, 1});
      SendAnswer(c, type, symbol, request, ticks);
    } else if (op == opBarRequest) {
      std::vector<TBarRecord> bars;
      // Drops a minute that began before the asked start: with a start of 09:30:20 the bar of
      // 09:30 is left out. The half second added in front can bring in such a bar too.
      for (const TSimBar& b : FoldTrades(trades, 60))
        if (b.start >= start)
          bars.push_back({b.start, float(b.open), float(b.high), float(b.low), float(b.close), float(b.volume)});
      // Unlike ticks and daily history, which are answered with no records, an empty bar result is
      // sent as error -11.
      if (bars.empty())
        SendError(c, type, symbol, request, -11);
      else
        SendAnswer(c, type, symbol, request, bars);
    } else {
      std::vector<THistRecord> days;
      for (const TSimBar& b : FoldTrades(trades, 86400)) {
        const int32_t ymd = Ymd(b.start);
        const QDate d(ymd / 10000, ymd / 100 % 100, ymd % 100);
        // The date that stands for the period: the Monday of the week for 1, the first of the
        // month for 2, otherwise the day itself. Wednesday 1 March 2006 gives 20060227 for weeks
        // and 20060301 for months.
        const int32_t key = period == 1 ? Ymd(b.start - int64_t(d.dayOfWeek() - 1) * 86400)
                            : period == 2 ? ymd / 100 * 100 + 1
                                          : ymd;
        // Comparing with the last record is enough as long as the days come in rising order. The
        // open stays that of the first day, the close becomes that of the latest, and the volumes
        // add up.
        if (!days.empty() && days.back().date == key) {
          THistRecord& h = days.back();
          h.high = std::max(h.high, float(b.high));
          h.low = std::min(h.low, float(b.low));
          h.close = float(b.close);
          h.volume += float(b.volume);
        } else {
          days.push_back({key, float(b.open), float(b.high), float(b.low), float(b.close), float(b.volume)});
        }
      }
      SendAnswer(c, type, symbol, request, days);
    }
    break;
  }
  default:
    break;
  }
}

int Listen(const QString& name)
{
  // A bare name goes into the temporary folder. The cleanup at the end of main builds the path by
  // the same rule, and both have to stay alike.
  const QString path = name.startsWith('/') ? name : QDir::tempPath() + '/' + name;
  const QByteArray p = path.toLocal8Bit();
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  // A path that just fills the field is turned away too, since one byte must remain for the
  // closing zero that the zeroed addr provides.
  if (size_t(p.size()) >= sizeof(addr.sun_path))
    return -1;
  std::memcpy(addr.sun_path, p.constData(), size_t(p.size()));
  ::unlink(p.constData());
  // The path was unlinked first because bind fails when a file of that name exists, for example
  // one left by a run that stopped early.
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 16) != 0)
    return -1;
  struct stat st {};
  if (::stat(p.constData(), &st) == 0)
    gSocketInode = st.st_ino;
  return fd;
}

void Usage()
{
  std::fputs(
      "usage: feedsim --socket NAME [--seed N | --ticks FILE] [--time-limit SECONDS]\n"
      "               [--refuse KIND=CODE] [--error SYMBOL=CODE] [--no-answer] [--shuffle]\n"
      "               [--exit-after FRAMES] [--exit-when-idle] [--answer-limit N]\n"
      "               [--user NAME --password TEXT]\n"
      "       feedsim --tws [--port N (0: any, printed)] [--seed N | --ticks FILE] [--time-limit SECONDS]\n"
      "               [--unknown SYMBOL] [--drop-after EVENTS] [--close-delay SECONDS]\n"
      "       feedsim --quotecom --socket NAME ... (the QuoteCom servers; feedsim --quotecom --help)\n",
      stderr);
}

}  // namespace

// The QuoteCom servers' mode (quotecom.cpp).
int RunQuoteComSimulator(const QStringList& args);

int main(int argc, char** argv)
{
  QCoreApplication app(argc, argv);
  const QStringList a = app.arguments();
  // Tested before the option loop, which would reject --quotecom and the options that belong to it
  // as unknown.
  if (a.contains(QStringLiteral("--quotecom")))
    return RunQuoteComSimulator(a);
  bool tws = false;
  TTwsOptions twsOptions;
  for (int i = 1; i < a.size(); ++i) {
    const QString k = a[i];
    // The following word, or an empty text at the end of the line. Options that use it step over
    // it with ++i; plain switches do not.
    const QString v = i + 1 < a.size() ? a[i + 1] : QString();
    // Splits at the equals sign: ABC=-5 gives ABC and -5. A missing or unreadable number becomes
    // 0.
    const auto pair = [&](QString& left, int32_t& right) {
      left = v.section('=', 0, 0);
      right = v.section('=', 1).toInt();
    };
    if (k == "--socket") gOpt.socket = v, ++i;
    else if (k == "--seed") gOpt.seed = v.toULongLong(), ++i;
    else if (k == "--ticks") gOpt.tickFile = v, ++i;
    else if (k == "--time-limit") gOpt.timeLimit = v.toDouble(), ++i;
    else if (k == "--exit-after") gOpt.exitAfter = v.toLong(), ++i;
    else if (k == "--user") gOpt.user = v, ++i;
    else if (k == "--password") gOpt.password = v, ++i;
    else if (k == "--no-answer") gOpt.noAnswer = true;
    else if (k == "--shuffle") gOpt.shuffle = true;
    else if (k == "--exit-when-idle") gOpt.exitWhenIdle = true;
    else if (k == "--answer-limit") gOpt.answerLimit = v.toLong(), ++i;
    else if (k == "--tws") tws = true;
    else if (k == "--port") twsOptions.port = v.toInt(), ++i;
    else if (k == "--unknown") twsOptions.unknown.insert(v.toStdString()), ++i;
    else if (k == "--drop-after") twsOptions.dropAfter = v.toLong(), ++i;
    else if (k == "--close-delay") twsOptions.closeDelay = v.toDouble(), ++i;
    else if (k == "--refuse" || k == "--error") {
      QString left;
      int32_t code = 0;
      pair(left, code);
      if (k == "--refuse") gOpt.refuse[left.toInt()] = code;
      else gOpt.errors[left.toStdString()] = code;
      ++i;
    } else {
      Usage();
      return 2;
    }
  }
  if (gOpt.socket.isEmpty() && !tws) {
    Usage();
    return 2;
  }
  // A replay file goes before the seed when both are given.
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
  if (tws) {
    twsOptions.timeLimit = gOpt.timeLimit;
    return RunTws(twsOptions, std::move(gSource));
  }
  const int server = Listen(gOpt.socket);
  if (server < 0) {
    std::fprintf(stderr, "feedsim: cannot listen on %s\n", qPrintable(gOpt.socket));
    return 1;
  }
  // Taken from the wall clock and not from Now(), because a client can stop or move the simulated
  // time and the limit has to hold all the same.
  const double started = double(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
  std::vector<std::unique_ptr<TClient>> clients;
  // Keeps --exit-when-idle from ending the program before there was anything to serve.
  bool served = false;
  for (;;) {
    if (gOpt.exitWhenIdle && served && clients.empty())
      break;
    if (gOpt.timeLimit > 0 && double(QDateTime::currentMSecsSinceEpoch()) / 1000.0 - started > gOpt.timeLimit)
      break;
    if (ServeTurn(server, clients, 100, [](TClient& c, const uint8_t* data, size_t size) {
          c.in.insert(c.in.end(), data, data + size);
          // A stream does not keep message borders, so one delivery can hold several frames or a
          // part of one. Of 10 bytes whose first length is 3, 7 are used up and 3 wait for the
          // rest of the next length.
          for (;;) {
            if (c.in.size() < 4)
              break;
            uint32_t len = 0;
            std::memcpy(&len, c.in.data(), 4);
            // A length above the limit ends the connection, as the bytes after it could not be
            // split into frames any more and waiting for them would let the buffer grow. The fd of
            // -1 marks the client for DropClosed.
            if (len > kMaxFrame) {
              ::close(c.fd);
              c.fd = -1;
              break;
            }
            if (c.in.size() < 4 + size_t(len))
              break;
            // The frame is copied out and removed before Handle runs, so the buffer already starts
            // at the next frame.
            std::vector<uint8_t> body(c.in.begin() + 4, c.in.begin() + 4 + len);
            c.in.erase(c.in.begin(), c.in.begin() + 4 + len);
            Handle(c, body.data(), body.size());
          }
        }))
      served = true;
    DropClosed(clients);
    // Read once for the turn, so all clients are served up to the same moment.
    const double now = Now();
    for (auto& c : clients)
      if (c->hello && c->kind == 1)
        EmitQuotes(*c, now);
  }
  // The name is ours to remove only while no later simulator took it over.
  const QString path = gOpt.socket.startsWith('/') ? gOpt.socket : QDir::tempPath() + '/' + gOpt.socket;
  struct stat now {};
  if (::stat(path.toLocal8Bit().constData(), &now) == 0 && now.st_ino == gSocketInode)
    ::unlink(path.toLocal8Bit().constData());
  return 0;
}
