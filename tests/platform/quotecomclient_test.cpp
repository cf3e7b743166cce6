/*
 * Checks the quote link at two levels: the byte messages by themselves, and a client talking to a
 * simulator process. The message tests encode bodies, damage or split some, and look at what comes
 * back. The simulator tests are built only where TESS_FEEDSIM is defined, since it names the
 * program to run. They share a fixture that starts the process, waits for its socket file and then
 * makes the client; connecting is left to each test. Waiting goes through Until, which keeps the
 * Qt event loop turning, and moving the client's clock makes bars change without waiting real
 * minutes.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <functional>
#include <memory>

#include "platform/quotecomclient.h"
#include "platform/quotecomwire.h"

// POSIX leaves this declaration to the program; posix_spawn gets it so that the simulator inherits
// the test's environment.
extern char** environ;

namespace {

// Date and time are packed decimal digits: 20240306 with 155500 is 6 March 2024, 15:55:00.
qcomwire::TRecord Rec(int32_t date, int32_t time, std::vector<double> values)
{
  qcomwire::TRecord r;
  r.date = date;
  r.time = time;
  r.values = std::move(values);
  return r;
}

// Takes the bytes off the end, so drop must not exceed the size of the body.
std::vector<uint8_t> Cut(const dbcwire::TWriter& w, size_t drop)
{
  return std::vector<uint8_t>(w.bytes.begin(), w.bytes.end() - long(drop));
}

}  // namespace

TEST(QuoteComWire, RecordsAndChangesDecodeAsEncoded)
{
  const std::vector<qcomwire::TRecord> recs{Rec(20240306, 155500, {1, 2, 0.5, 1.5, 10}),
                                            Rec(20240306, 160000, {1.5, 3, 1, 2.5, 4})};
  const dbcwire::TWriter w = qcomwire::Records(7, 1, recs, 5);
  qcomwire::TMessage m;
  ASSERT_TRUE(qcomwire::Decode(w.bytes.data(), w.bytes.size(), m));
  EXPECT_EQ(m.op, qcomwire::msRecords);
  EXPECT_EQ(m.handle, 7);
  ASSERT_EQ(m.records.size(), 2u);
  EXPECT_EQ(m.records[1].time, 160000);
  EXPECT_EQ(m.records[1].values, recs[1].values);
  const dbcwire::TWriter c = qcomwire::RecordChange(7, 1, 2, recs[1], 5);
  // The same m takes all three messages, so Decode has to replace what the last one left: number2
  // is 2 here and 32 after the next.
  ASSERT_TRUE(qcomwire::Decode(c.bytes.data(), c.bytes.size(), m));
  EXPECT_EQ(m.number, 1);
  EXPECT_EQ(m.number2, 2);
  const dbcwire::TWriter o = qcomwire::Opened(3, true, "CME:ES", 32, {"Open", "Close"});
  ASSERT_TRUE(qcomwire::Decode(o.bytes.data(), o.bytes.size(), m));
  EXPECT_EQ(m.text, "CME:ES");
  EXPECT_EQ(m.number2, 32);
  EXPECT_EQ(m.columns, (std::vector<std::string>{"Open", "Close"}));
}

TEST(QuoteComWire, DamagedMessagesAreRefused)
{
  const std::vector<qcomwire::TRecord> recs{Rec(20240306, 155500, {1, 2, 0.5, 1.5, 10})};
  dbcwire::TWriter hugeCount;
  hugeCount.Put<uint8_t>(qcomwire::msRecords);
  hugeCount.Put<int32_t>(1);
  hugeCount.Put<int32_t>(1);
  hugeCount.Put<uint8_t>(5);
  // Four million records are announced, but the body ends here after 14 bytes. The count has to be
  // held against the bytes that are left.
  hugeCount.Put<uint32_t>(4000000);
  // Record numbers start at 1, so 0 names no record and the change is refused.
  dbcwire::TWriter zeroNumber = qcomwire::RecordChange(1, 1, 0, recs[0], 5);
  dbcwire::TWriter manyColumns = qcomwire::Records(1, 1, recs, 40);
  dbcwire::TWriter unknown;
  unknown.Put<uint8_t>(99);
  const struct {
    const char* name;
    std::vector<uint8_t> body;
  } cases[] = {
      {"records cut short", Cut(qcomwire::Records(1, 1, recs, 5), 3)},
      {"a count the body cannot hold", hugeCount.bytes},
      {"record number 0", zeroNumber.bytes},
      {"more columns than a set may have", manyColumns.bytes},
      {"an unknown operation", unknown.bytes},
      {"an empty body", {}},
      {"a state without its code", {qcomwire::msState, 3}},
  };
  for (const auto& c : cases) {
    qcomwire::TMessage m;
    EXPECT_FALSE(qcomwire::Decode(c.body.data(), c.body.size(), m)) << c.name;
  }
}

TEST(QuoteComWire, FrameBufferJoinsPiecesAndBreaksOnAnOversizedLength)
{
  dbcwire::TWriter a, b;
  a.Put<uint8_t>(qcomwire::msReady);
  b.Put<uint8_t>(qcomwire::msState);
  b.Put<int32_t>(3);
  std::vector<uint8_t> stream = a.Frame();
  const std::vector<uint8_t> fb = b.Frame();
  stream.insert(stream.end(), fb.begin(), fb.end());
  qcomwire::TFrameBuffer frames;
  std::vector<uint8_t> body;
  std::vector<std::vector<uint8_t>> got;
  for (uint8_t byte : stream) {
    frames.Append(&byte, 1);
    // Drained after each byte: Next gives a body only once its last byte is in, and says no at
    // every byte before that.
    while (frames.Next(body))
      got.push_back(body);
  }
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0], a.bytes);
  EXPECT_EQ(got[1], b.bytes);
  // Read low byte first, the length is 2147483647. The buffer must give up on the length alone, as
  // just two more bytes follow.
  const uint8_t oversized[] = {0xff, 0xff, 0xff, 0x7f, 1, 2};
  frames.Append(oversized, sizeof oversized);
  EXPECT_FALSE(frames.Next(body));
  EXPECT_TRUE(frames.Broken());
  // Broken is final: whole frames that were accepted above yield nothing now, because the place
  // where a frame starts is lost.
  frames.Append(stream.data(), stream.size());
  EXPECT_FALSE(frames.Next(body));
}

#ifdef TESS_FEEDSIM
namespace {

// 2024-03-06 16:02:30 UTC, a Wednesday.
constexpr int64_t kStart = 1709740950;

// Polls done until it holds or ms have passed. Each round handles pending Qt events, without which
// the client's callbacks could not arrive, then sleeps 5 ms. The condition is tested before the
// clock, so it gets one more look after the last sleep. It runs many times, and a caller may use
// it to collect samples on the way.
bool Until(int ms, const std::function<bool()>& done)
{
  QElapsedTimer t;
  t.start();
  while (!done()) {
    if (t.elapsed() > ms)
      return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(5);
  }
  return true;
}

// One simulator on a private socket, ended by its time limit at the latest.
class QuoteComSim : public ::testing::Test {
protected:
  void Start(const QStringList& extra)
  {
    // Counts starts over the whole process, so a test that starts twice gets a new socket each
    // time; the process id keeps parallel runs apart.
    static int serial = 0;
    socket_ = QcomEndpointPath(
        QStringLiteral("tess-qcom-test-%1-%2").arg(QCoreApplication::applicationPid()).arg(++serial));
    const QStringList args =
        QStringList{"--quotecom", "--socket", socket_, "--seed", "5", "--time-limit", "60", "--exit-when-idle"} + extra;
    // posix_spawn rather than QProcess: the thread checker's build cannot follow a fork.
    std::vector<QByteArray> bytes{QByteArrayLiteral(TESS_FEEDSIM)};
    for (const QString& a : args)
      bytes.push_back(a.toLocal8Bit());
    std::vector<char*> argv;
    // By reference, so that data() points into the arrays held in bytes. A copy would die at the
    // end of its pass and leave argv dangling.
    for (QByteArray& b : bytes)
      argv.push_back(b.data());
    // The argument list handed to posix_spawn must end with a null pointer.
    argv.push_back(nullptr);
    // posix_spawn returns the error number itself, with 0 for success, and takes argv[0] as a path
    // without searching PATH.
    ASSERT_EQ(posix_spawn(&pid_, argv[0], nullptr, nullptr, argv.data(), environ), 0);
    // A started process is not yet listening, so the client is made only after the socket file has
    // appeared.
    ASSERT_TRUE(Until(5000, [&] { return QFileInfo::exists(socket_); }));
    client_ = std::make_unique<TQcomClient>(socket_);
  }
  void TearDown() override
  {
    // The client goes first: the simulator leaves only when idle, and with a client still attached
    // Reap would run to its limit and kill it.
    client_.reset();
    Reap();
  }
  // Waits for the simulator to leave once idle; ends it after 3 s.
  void Reap()
  {
    if (pid_ <= 0)
      return;
    // With WNOHANG, waitpid gives 0 while the child still runs and its id once it is collected.
    // 300 rounds of 10 ms make the 3 s.
    for (int i = 0; i < 300 && waitpid(pid_, nullptr, WNOHANG) == 0; ++i)
      QThread::msleep(10);
    // Signal 0 sends nothing and only asks whether the process exists. After a timeout it does, so
    // it is killed and then collected, leaving no zombie.
    if (kill(pid_, 0) == 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    // Makes a second call harmless, as when a test reaps by itself and TearDown follows.
    pid_ = -1;
  }
  void ConnectAndWait()
  {
    ASSERT_NE(client_->Connect(), 0);
    ASSERT_TRUE(Until(3000, [&] { return client_->State() == 3; }));
  }

  QString socket_;
  pid_t pid_ = -1;
  std::unique_ptr<TQcomClient> client_;
};

TEST_F(QuoteComSim, ConnectWalksTheStatesAndTellsTheEvents)
{
  Start({"--state-delay", "60", "--better-server"});
  std::vector<int32_t> seen;
  QString status;
  int ready = 0, better = 0;
  client_->OnStatusMessage = [&](const QString& t) { status = t; };
  client_->OnReady = [&] { ++ready; };
  client_->OnBetterServer = [&] { ++better; };
  ASSERT_NE(client_->Connect(), 0);
  ASSERT_TRUE(Until(3000, [&] {
    // Keeps a state only when it differs from the last one kept, so samples 2, 2, 8 are stored as
    // 2, 8.
    if (seen.empty() || seen.back() != client_->State())
      seen.push_back(client_->State());
    return client_->State() == 3 && ready > 0 && better > 0;
  }));
  // Connecting, logging on and logged on come before connected, in order.
  std::vector<int32_t> order;
  for (int32_t s : seen)
    if (s == 2 || s == 8 || s == 6 || s == 3)
      order.push_back(s);
  EXPECT_EQ(order, (std::vector<int32_t>{2, 8, 6, 3}));
  EXPECT_TRUE(status.startsWith("Connected to"));
  const QString first = client_->ServerName();
  EXPECT_FALSE(first.isEmpty());
  EXPECT_GT(client_->ResponseTime(), 0);
  client_->NextServer();
  // NextServer does not switch at once; the new name comes with later events, so it is compared
  // with the copy taken before.
  ASSERT_TRUE(Until(2000, [&] { return client_->ServerName() != first; }));
}

TEST_F(QuoteComSim, RefusedLogOnAndADroppedLink)
{
  Start({"--refuse-logon"});
  ASSERT_NE(client_->Connect(), 0);
  EXPECT_TRUE(Until(3000, [&] { return client_->State() == 7; }));

  // The same order as in TearDown, by hand, because Start replaces client_ and pid_ and the first
  // simulator must be gone by then.
  client_.reset();
  Reap();
  Start({"--drop-after", "0.3"});
  int dropped = 0;
  // Set before connecting, so that a link dropped soon after cannot go by uncounted.
  client_->OnDisconnected = [&] { ++dropped; };
  ConnectAndWait();
  EXPECT_TRUE(Until(3000, [&] { return dropped > 0; }));
  EXPECT_EQ(client_->State(), 5);
  EXPECT_EQ(dropped, 1);
}

TEST_F(QuoteComSim, ConnectToAMissingServerFails)
{
  // Nothing listens under this name. Start is not called either, so TearDown meets a null client
  // and pid -1, and both are fine.
  TQcomClient nowhere(QcomEndpointPath(QStringLiteral("tess-qcom-nobody-%1").arg(QCoreApplication::applicationPid())));
  EXPECT_EQ(nowhere.Connect(), 0);
}

TEST_F(QuoteComSim, RecordSetNamesItsExchangeLoadsAfterPollsAndReportsChanges)
{
  Start({"--loading-polls", "3", "--exchange", "ES=CME", "--default-exchange", "NYSE"});
  // The record times checked below depend on this clock: at 16:02:30 the five-minute bar in
  // progress is the one from 16:00.
  client_->SetClock(kStart);
  ConnectAndWait();
  TQcomRecordSet set(*client_);
  ASSERT_NE(set.Open("ES,5"), 0);
  EXPECT_EQ(set.SymbolText(0), "CME");
  EXPECT_EQ(set.SymbolText(-1), "ES");
  EXPECT_EQ(set.ColumnIndex("Close"), 3);
  EXPECT_EQ(set.ColumnIndex("OpenInt"), -1);
  EXPECT_GT(set.RequestRecords(50), 0);
  int polls = 0;
  // No events are handled here, so each call is one poll: it answers nonzero three times, then 0.
  while (set.StillLoading())
    ++polls;
  EXPECT_EQ(polls, 3);
  int32_t first = 0, last = 0;
  set.RecordRange(first, last);
  ASSERT_EQ(last - first + 1, 50);
  // Five-minute records in order, the last one the bar in progress.
  TQcomTime t;
  // Records carry the time their bar starts, so the last one reads 16:00 and the one before it
  // 15:55.
  ASSERT_TRUE(set.RecordTime(last, true, t));
  int y, m, d, h, n, s;
  TQcomRecordSet::DateParts(t, y, m, d);
  TQcomRecordSet::TimeParts(t, h, n, s);
  EXPECT_EQ(QDate(y, m, d), QDate(2024, 3, 6));
  EXPECT_EQ(QTime(h, n, s), QTime(16, 0));
  ASSERT_TRUE(set.RecordTime(last - 1, true, t));
  TQcomRecordSet::TimeParts(t, h, n, s);
  EXPECT_EQ(QTime(h, n, s), QTime(15, 55));
  double close = 0;
  set.BeginRead();
  EXPECT_TRUE(set.ReadValue(last, 3, close));
  EXPECT_FALSE(set.ReadValue(last + 1, 3, close));
  set.EndRead();

  std::vector<std::pair<int32_t, int32_t>> changes;
  set.OnDataChange = [&](TQcomRecordSet* sender, int32_t p1, int32_t p2) {
    EXPECT_EQ(sender, &set);
    changes.push_back({p1, p2});
  };
  // Two minutes on: the bar in progress changes; five more: a new record.
  client_->SetClock(kStart + 120);
  ASSERT_TRUE(Until(3000, [&] { return !changes.empty(); }));
  EXPECT_EQ(changes.front(), std::make_pair(1, last));
  // 16:09:30 lies in the bar from 16:05, so a record is added: 0 with number 51, as the 50 loaded
  // ones are 1 to 50.
  client_->SetClock(kStart + 420);
  ASSERT_TRUE(Until(3000, [&] { return changes.back().first == 0; }));
  EXPECT_EQ(changes.back(), std::make_pair(0, last + 1));
  set.RecordRange(first, last);
  EXPECT_EQ(last, 51);
}

TEST_F(QuoteComSim, NeverAcknowledgedAndRefusedRequests)
{
  Start({"--never-ack", "--refuse-open", "BAD"});
  ConnectAndWait();
  TQcomRecordSet bad(*client_);
  EXPECT_EQ(bad.Open("BAD,5"), 0);
  TQcomRecordSet odd(*client_);
  EXPECT_EQ(odd.Open("ES,fortnightly"), 0);
  TQcomRecordSet set(*client_);
  ASSERT_NE(set.Open("ES,Daily:255"), 0);
  EXPECT_GT(set.RequestRecords(10), 0);
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(set.StillLoading(), 0);
  // Both start at 0, which would not pass as empty, so RecordRange has to write an empty range
  // itself.
  int32_t first = 0, last = 0;
  set.RecordRange(first, last);
  EXPECT_LT(last, first);
}

TEST_F(QuoteComSim, SnapshotTellsChangedFieldsOnlyWhenStarted)
{
  Start({"--price-type", "15"});
  client_->SetClock(kStart);
  ConnectAndWait();
  TQcomSnapshotSet snap(*client_);
  ASSERT_NE(snap.Open("ES"), 0);
  EXPECT_EQ(snap.Description(), "ES simulated");
  int changes = 0;
  snap.OnChangedFields = [&] { ++changes; };
  client_->SetClock(kStart + 60);
  // A plain wait of 300 ms that still handles events, giving an unwanted call time to show up.
  Until(300, [] { return false; });
  EXPECT_EQ(changes, 0);
  snap.Start();
  client_->SetClock(kStart + 120);
  ASSERT_TRUE(Until(3000, [&] { return changes > 0; }));
  snap.BeginRead();
  EXPECT_EQ(snap.FieldType(3), 15);
  EXPECT_GT(snap.FieldValue(3), 0);
  TQcomTime t;
  ASSERT_TRUE(snap.FieldTime(27, t));
  EXPECT_EQ(t.date, 20240306);
  // The clock began at 16:02:30 and has moved to 16:03:30 and 16:04:30, so a time from before the
  // moves fails here.
  EXPECT_GE(t.time, 160300);
  snap.EndRead();
}

}  // namespace
#endif
