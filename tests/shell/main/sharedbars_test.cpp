// The main window's intake of shared bars: the array index, where a bar goes,
// the endpoint's handling of broken frames and the quote collector's
// registration.

#include <gtest/gtest.h>

#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <QThread>

#include "core/data/bar.h"
#include "core/data/sharedbar.h"
#include "platform/sharedbarendpoint.h"
#include "shell/main/sharedbars.h"
#include "support/testsupport.h"

namespace {

// One call of the chart route with the values as the route received them, so a test can check what
// was made of the raw record.
struct TChartCall {
  QString series;
  TBar bar;
  bool newBar;
};
// One call of the alert route. It takes symbol and interval apart, where the chart route takes the
// joined series name.
struct TAlertCall {
  QString symbol, interval;
  TBar bar;
};

// The blanks and lower case in the names are deliberate: the routed values must come out as "ES",
// "5" and "ES 5". The open is a parameter because a bar with open 0 is not routed at all.
QByteArray RecordBytes(float open = 10.5f, const QByteArray& series = " es 5 ")
{
  TSharedBarRecord r;
  r.Symbol = "es ";
  r.Interval = " 5";
  r.SeriesName = series;
  r.Open = open;
  r.High = 11.0f;
  r.Low = 10.0f;
  r.Close = 10.75f;
  r.TsDate = 1240102;
  r.TsTime = 1005;
  r.DateTime = EncodeDateTime(2024, 1, 2, 10, 5);
  return EncodeSharedBarRecord(r);
}

// An event as the endpoint would hand it on, so that the routing can be tested without a socket.
TSharedBarFrameEvent BarFrame(int32_t kind, int32_t index, const QByteArray& record = RecordBytes())
{
  TSharedBarFrameEvent e;
  e.Bar = true;
  e.Kind = kind;
  e.Index = index;
  e.Record = record;
  return e;
}

class SharedBarsTest : public ::testing::Test {
protected:
  // The lambdas keep the fixture's address and read its flags at each call, so a test may change
  // chartsTake or throwFromCharts after it has built its TSharedBars.
  TSharedBarRoutes Routes()
  {
    return TSharedBarRoutes{
        [this](const QString& s, const TBar& b, bool n) {
          // The throw comes before the recording, so a call that fails leaves no entry in charts.
          if (throwFromCharts)
            throw std::runtime_error("boom");
          charts.push_back({s, b, n});
          return chartsTake;
        },
        [this](const QString& s, const QString& i, const TBar& b) { alerts.push_back({s, i, b}); }};
  }
  QString Name(const char* leaf) const { return dir.path() + QLatin1Char('/') + QLatin1String(leaf); }

  QTemporaryDir dir;
  TLogCapture log;
  std::vector<TChartCall> charts;
  std::vector<TAlertCall> alerts;
  bool chartsTake = true;
  bool throwFromCharts = false;
};

// A collector on its own thread (the registration waits for its answers).
class TFakeCollector {
public:
  // Returns only once the thread has tried to listen, so a registration made right afterwards
  // finds the socket. The server is created inside the thread that uses it and needs no event loop
  // there, because it works with the blocking wait calls.
  TFakeCollector(const QString& name, const QByteArray& answer)
  {
    std::atomic<bool> ready = false;
    thread_ = QThread::create([this, name, answer, &ready] {
      QLocalServer server;
      const bool listening = server.listen(name);
      // Set whether or not listening succeeded, otherwise the constructor would spin forever. The
      // flag is a local of the constructor, so the thread must not touch it after this line.
      ready = true;
      if (!listening)
        return;
      while (!stop_) {
        // The short timeout lets the loop look at stop_ about every 50 ms, which bounds how long
        // the destructor waits for an idle collector.
        if (!server.waitForNewConnection(50))
          continue;
        std::unique_ptr<QLocalSocket> s(server.nextPendingConnection());
        QByteArray line;
        // One line is expected for each connection. A partial read is continued until the newline
        // comes or the sender is silent for a second.
        while (!line.contains('\n') && s->waitForReadyRead(1000))
          line += s->readAll();
        {
          // The line is stored before the answer goes out, so a caller that has waited for the
          // answer already finds its line in Lines().
          std::lock_guard<std::mutex> lock(mutex_);
          lines_ << QString::fromUtf8(line).trimmed();
        }
        s->write(answer);
        s->waitForBytesWritten(1000);
        s->disconnectFromServer();
      }
    });
    thread_->start();
    while (!ready)
      std::this_thread::yield();
  }
  ~TFakeCollector()
  {
    // The thread uses the members, so it must have ended before they go. Its server is destroyed
    // with it, which frees the name for the next collector.
    stop_ = true;
    thread_->wait();
    delete thread_;
  }
  QStringList Lines()
  {
    std::lock_guard<std::mutex> lock(mutex_);
    return lines_;
  }

private:
  QThread* thread_ = nullptr;
  std::atomic<bool> stop_ = false;
  std::mutex mutex_;
  QStringList lines_;
};

}  // namespace

TEST_F(SharedBarsTest, IndexesUpTo50AreProcessedOthersLogged)
{
  TSharedBars bars(Routes());
  struct TCase {
    int32_t index;
    bool processed;
  };
  // Both ends of the range count: 0 and 50 are taken, 51 and -1 are not.
  for (const TCase c : {TCase{0, true}, TCase{50, true}, TCase{51, false}, TCase{-1, false}, TCase{1 << 30, false}}) {
    charts.clear();
    log.Clear();
    bars.TakeFrame(BarFrame(11, c.index));
    EXPECT_EQ(charts.size(), c.processed ? 1u : 0u) << c.index;
    const QString line = QStringLiteral("Tradestation index of ouf range. Is %1, Max 50 ").arg(c.index);
    EXPECT_EQ(log.Contains(line), !c.processed) << c.index;
  }
  // An index in range keeps its record for the next announcement of it.
  EXPECT_EQ(bars.Record(50), RecordBytes());
  charts.clear();
  // No record comes with this call, so the bar is built from the one kept at index 50. Kind 3
  // reaches the chart with newBar false, where kind 11 gives true.
  bars.HandleBarUpdate(3, 50);
  ASSERT_EQ(charts.size(), 1u);
  EXPECT_FALSE(charts[0].newBar);
}

// The series name (trimmed, upper case) picks the chart; a bar no chart takes
// goes to the alerts of its symbol and interval.
TEST_F(SharedBarsTest, ABarGoesToTheChartsElseToTheAlerts)
{
  TSharedBars bars(Routes());
  bars.TakeFrame(BarFrame(11, 4));
  ASSERT_EQ(charts.size(), 1u);
  EXPECT_EQ(charts[0].series, QStringLiteral("ES 5"));
  EXPECT_TRUE(charts[0].newBar);
  EXPECT_DOUBLE_EQ(charts[0].bar.Date, EncodeDateTime(2024, 1, 2, 10, 5));
  EXPECT_EQ(charts[0].bar.Close, 10.75f);
  EXPECT_TRUE(alerts.empty());

  // The charts are still asked first, so their list grows to two as well; the refusal is what
  // sends the bar on to the alerts.
  chartsTake = false;
  bars.TakeFrame(BarFrame(0, 4));
  ASSERT_EQ(charts.size(), 2u);
  EXPECT_FALSE(charts[1].newBar);
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_EQ(alerts[0].symbol, QStringLiteral("ES"));
  EXPECT_EQ(alerts[0].interval, QStringLiteral("5"));
  EXPECT_EQ(alerts[0].bar.High, 11.0f);

  // Open 0: neither hears of it.
  bars.TakeFrame(BarFrame(11, 4, RecordBytes(0.0f)));
  EXPECT_EQ(charts.size(), 2u);
  EXPECT_EQ(alerts.size(), 1u);
  // An index never written holds a zero record: nothing either.
  bars.HandleBarUpdate(11, 9);
  EXPECT_EQ(charts.size(), 2u);
}

TEST_F(SharedBarsTest, AnExceptionWhileRoutingIsLoggedAndTheNextBarArrives)
{
  TSharedBars bars(Routes());
  throwFromCharts = true;
  // The exception must not leave TakeFrame. The log line names the array index and the exception's
  // text.
  bars.TakeFrame(BarFrame(11, 7));
  EXPECT_TRUE(log.Contains(QStringLiteral("Exception processing Trade Station Data. ArrayIndex 7, boom")));
  throwFromCharts = false;
  bars.TakeFrame(BarFrame(11, 7));
  // One entry, not two: the first call threw before it was recorded.
  EXPECT_EQ(charts.size(), 1u);
}

// Through a socket: broken frames are logged and dropped, the endpoint stays
// up, and the good frame after them arrives; a sender that stops mid-frame is
// logged too.
TEST_F(SharedBarsTest, TheEndpointDropsBrokenFramesAndKeepsListening)
{
  TSharedBars bars(Routes());
  ASSERT_TRUE(bars.OpenEndpoint(Name("bars")));
  // Only its owner may open the socket.
  const QFile::Permissions p = QFile::permissions(bars.EndpointName());
  EXPECT_FALSE(p & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther));

  QLocalSocket s;
  s.connectToServer(bars.EndpointName());
  ASSERT_TRUE(s.waitForConnected(2000));
  // The logged sizes count 8 bytes besides the record: 50 + 8 gives 58. The next frame's 116 is a
  // record of 104 bytes, the 4 of "more" and the same 8.
  s.write(EncodeSharedBarFrame(11, 1, RecordBytes().left(50)));
  s.write(EncodeSharedBarFrame(11, 1, RecordBytes() + "more"));
  s.write(EncodeSharedBarFrame(40, 1, RecordBytes()));
  // This frame is well formed and is refused only by the index check, with the same log line as a
  // frame passed in directly.
  s.write(EncodeSharedBarFrame(11, 51, RecordBytes()));
  s.write(EncodeSharedBarFrame(11, 2, RecordBytes(1.0f, "GOOD")));
  s.flush();
  // The frames are handled in the order of writing, so once the good one has reached the charts
  // the four before it have been dealt with and their log lines can be checked without more
  // waiting.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !charts.empty(); }, 5000)) << [&] {
    std::string all;
    for (const TCapturedLine& l : log.Lines())
      all += l.text.toStdString() + "\n";
    return all;
  }();
  ASSERT_EQ(charts.size(), 1u);
  EXPECT_EQ(charts[0].series, QStringLiteral("GOOD"));
  EXPECT_TRUE(log.Contains(QStringLiteral("short frame of 58 bytes dropped")));
  EXPECT_TRUE(log.Contains(QStringLiteral("frame of 116 bytes dropped: too long")));
  EXPECT_TRUE(log.Contains(QStringLiteral("frame of unknown kind 40 dropped")));
  EXPECT_TRUE(log.Contains(QStringLiteral("Tradestation index of ouf range. Is 51, Max 50 ")));

  // 30 bytes are less than a whole frame, so the endpoint can only wait for the rest; the
  // disconnect is what shows that none will come.
  s.write(EncodeSharedBarFrame(11, 3, RecordBytes()).left(30));
  s.flush();
  s.disconnectFromServer();
  ASSERT_TRUE(QTest::qWaitFor([&] { return log.Contains(QStringLiteral("frame cut short")); }, 5000));

  // A fresh connection shows that the cut frame affected neither the listening socket nor the
  // reading of the next sender's frames.
  QLocalSocket again;
  again.connectToServer(bars.EndpointName());
  ASSERT_TRUE(again.waitForConnected(2000));
  again.write(EncodeSharedBarFrame(3, 0, RecordBytes()));
  again.flush();
  EXPECT_TRUE(QTest::qWaitFor([&] { return charts.size() == 2; }, 5000));
}

// A second program over the same installation does not take the first one's
// endpoint; an endpoint closed with its program leaves nothing behind.
TEST_F(SharedBarsTest, AnEndpointInUseIsNotTakenOver)
{
  // Held by pointer so that the test can end this program before its own end and look for the
  // socket file afterwards.
  auto first = std::make_unique<TSharedBars>(Routes());
  ASSERT_TRUE(first->OpenEndpoint(Name("bars")));
  {
    // The second one is destroyed at the end of this block. The connection made after it shows
    // that its failed attempt and its end left the first one's socket in place.
    TSharedBars second(Routes());
    EXPECT_FALSE(second.OpenEndpoint(Name("bars")));
    EXPECT_TRUE(log.Contains(QStringLiteral("Shared bars are not received")));
  }
  QLocalSocket s;
  s.connectToServer(first->EndpointName());
  ASSERT_TRUE(s.waitForConnected(2000));
  s.write(EncodeSharedBarFrame(11, 0, RecordBytes()));
  s.flush();
  EXPECT_TRUE(QTest::qWaitFor([&] { return charts.size() == 1; }, 5000));
  s.abort();
  // The name is copied because it is still needed after the object is gone.
  const QString name = first->EndpointName();
  first.reset();
  EXPECT_FALSE(QFile::exists(name));
}

// A program that ended without closing leaves its socket file; the next start
// listens there again.
TEST_F(SharedBarsTest, ASocketLeftByAProgramThatEndedIsReplaced)
{
  const QByteArray path = QFile::encodeName(Name("bars"));
  // Binding creates the socket file and closing the descriptor does not remove it, which leaves
  // the state of a program that ended abruptly: a file with nobody listening.
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  // The zeroed structure supplies the terminator after the copied path, which has to be shorter
  // than sun_path.
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::memcpy(addr.sun_path, path.constData(), size_t(path.size()));
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ::close(fd);
  ASSERT_TRUE(QFile::exists(Name("bars")));

  TSharedBars bars(Routes());
  ASSERT_TRUE(bars.OpenEndpoint(Name("bars")));
  QLocalSocket s;
  s.connectToServer(bars.EndpointName());
  ASSERT_TRUE(s.waitForConnected(2000));
  s.write(EncodeSharedBarFrame(11, 0, RecordBytes()));
  s.flush();
  EXPECT_TRUE(QTest::qWaitFor([&] { return charts.size() == 1; }, 5000));
}

TEST_F(SharedBarsTest, TheCollectorIsToldOnlyWhenItsEndpointExists)
{
  TSharedBars bars(Routes());
  ASSERT_TRUE(bars.OpenEndpoint(Name("bars")));
  bars.SetCollectorEndpoint(Name("collector"));
  // Nothing listens under the collector's name yet, so the attempt must leave the program
  // unregistered and able to try again below.
  bars.RegisterWithCollector();
  EXPECT_FALSE(bars.CollectorRegistered());

  struct TCase {
    QByteArray answer;
    bool notices;
  };
  // An answer of 0 still counts as registered but turns both notices off. It comes second, so the
  // notices switched on by the first round must also be reset.
  for (const TCase& c : {TCase{"1\n", true}, TCase{"0\n", false}}) {
    TFakeCollector collector(Name("collector"), c.answer);
    bars.RegisterWithCollector();
    EXPECT_TRUE(bars.CollectorRegistered());
    EXPECT_EQ(bars.FileNotices(), c.notices);
    EXPECT_EQ(bars.RecordNotices(), c.notices);
    bars.UnregisterFromCollector();
    EXPECT_FALSE(bars.CollectorRegistered());
    bars.UnregisterFromCollector();   // told once only
    const QString handle = bars.EndpointName();
    // Two registrations but a single unregistration line, for the file updates. Each line carries
    // the endpoint name of the program that registers.
    EXPECT_EQ(collector.Lines(),
              QStringList({"TALLYGATHER_REGISTER_FOR_FILE_UPDATES 0 " + handle,
                           "TALLYGATHER_REGISTER_FOR_RECORD_UPDATES 0 " + handle,
                           "TALLYGATHER_UNREGISTER_FOR_FILE_UPDATES 0 " + handle}));
  }
}
