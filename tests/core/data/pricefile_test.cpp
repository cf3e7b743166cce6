/*
 * Price files are read into bar lists through vendor codes, and the bars, return values, warnings
 * and locks are checked. Fixtures and temporary files exercise the real readers, while a scripted
 * reader put in place of the reader calls covers results that no text file can produce. A read
 * returns the number of bars kept or a negative code, and the tests of refused reads check that
 * the list still holds what it had. The scripted reader and the warning capture keep static state,
 * so a test must set them up anew before it relies on them.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <chrono>
#include <future>
#include <sys/stat.h>
#include <QtGlobal>
#include <QStringList>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <vector>

#include "core/data/barlist.h"
#include "core/data/pricefile.h"
#include "support/testsupport.h"
#include "tools/pricegen/metastockwriter.h"

namespace {

QString FixtureDir()
{
  return FixturePath("prices");
}

std::vector<float> Closes(const TBarList& list)
{
  // Goes by Count() from bar 1, so a bar too many in the list would show as well as a missing one.
  std::vector<float> out;
  for (int i = 1; i <= list.Count(); ++i)
    out.push_back(list.Bar(i).Close);
  return out;
}

// A reader that serves scripted records, for the paths a text file cannot reach.
struct TFakeReader {
  // The reader calls are plain function pointers without a context argument, so the script has to
  // live in static members. What the reader will report and what it was asked are kept apart, to
  // check both directions.
  static inline int32_t openResult = 1;
  static inline TMktRequest reported{};
  static inline TMktRequest received{};
  static inline std::vector<TMktBarRecord> records;
  static inline size_t next = 0;
  static inline int opens = 0;
  static inline int closes = 0;

  static int32_t Open(const char*, const char*, const char*, TMktRequest* r)
  {
    ++opens;
    // The request must be copied before the fields below are overwritten, or the test would see
    // the reader's answer instead of the caller's settings.
    received = *r;
    r->priceFormat = reported.priceFormat;
    r->barCount = reported.barCount;
    r->interval = reported.interval;
    // Opening rewinds the script, so the same records can be served again to a second read.
    next = 0;
    return openResult;
  }
  static int32_t Read(TMktBarRecord* b)
  {
    // 0 means the end and 1 a record. The end comes from the records present and not from the
    // reported bar count, so a test can let the two disagree.
    if (next >= records.size())
      return 0;
    *b = records[next++];
    return 1;
  }
  static void Close() { ++closes; }
};

class PriceFileFake : public ::testing::Test {
protected:
  void SetUp() override
  {
    // The static script survives from test to test and is reset before the calls are installed.
    // The last request and the position are left out because Open sets both.
    TFakeReader::openResult = 1;
    TFakeReader::reported = InitMktRequest();
    TFakeReader::records.clear();
    TFakeReader::opens = TFakeReader::closes = 0;
    previous_ = SetMktReaderCalls({&TFakeReader::Open, &TFakeReader::Read, &TFakeReader::Close});
  }
  // The real reader calls have to come back, or later tests in the same process would read the
  // script instead of files.
  void TearDown() override { SetMktReaderCalls(previous_); }
  TMktReaderCalls previous_;
};

// Mode 0 takes the first bars, mode 1 the last ones. Mode 2 takes the last ones too and then drops
// those before the start date. With 5 and 11 January the window is closes 6 to 10, and 6 and 7
// fall away. The count limits the window, so an early date does not bring more bars.
TEST(PriceFileTest, ReadModesAndTheirEdges)
{
  const TDateTime jan11 = EncodeDate(2024, 1, 11);
  struct TCase {
    int32_t mode, count;
    TDateTime start;
    std::vector<float> closes;
  } cases[] = {
      {0, 3, 0, {1, 2, 3}},
      {0, 50, 0, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
      {1, 3, 0, {8, 9, 10}},
      {1, 50, 0, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},    // larger than the file: from the first
      {2, 5, jan11, {8, 9, 10}},                       // from the date
      {2, 5, EncodeDate(2023, 6, 1), {6, 7, 8, 9, 10}}, // date before the window of the last 5
      {2, 50, EncodeDate(2024, 1, 9) + 0.5, {7, 8, 9, 10}},
      {2, 5, EncodeDate(2024, 2, 1), {}},              // after the last record
      {7, 4, jan11, {1, 2, 3, 4}},                     // any other mode: the first bars
  };
  for (const TCase& c : cases) {
    TBarList list;
    const int32_t n = ReadDataFile(list, FixtureDir(), "daily10.csv", c.count, c.start, c.mode, "QVI");
    EXPECT_EQ(n, static_cast<int32_t>(c.closes.size())) << "mode " << c.mode << " count " << c.count;
    EXPECT_EQ(Closes(list), c.closes) << "mode " << c.mode << " count " << c.count;
    // Numbering starts at 1 in the list even when the read began in the middle of the file.
    for (int i = 1; i <= list.Count(); ++i)
      EXPECT_EQ(list.Bar(i).Number, i);
  }
}

TEST(PriceFileTest, BarsCarryTheFileValues)
{
  TBarList list;
  // The vendor code is accepted in lower case.
  ASSERT_EQ(ReadDataFile(list, FixtureDir(), "daily10", 2, 0, 0, "qlk"), 2);   // QLK adds .csv
  EXPECT_EQ(list.Interval(), 'D');
  EXPECT_EQ(list.PriceFormat(), 2);
  const TBar& b = list.Bar(2);
  EXPECT_EQ(b.Date, EncodeDate(2024, 1, 3));
  EXPECT_EQ(b.Open, 1.5f);
  EXPECT_EQ(b.High, 2.5f);
  EXPECT_EQ(b.Low, 1.25f);
  EXPECT_EQ(b.Close, 2.0f);
  EXPECT_EQ(b.Volume, 200.0f);
  EXPECT_EQ(b.OpenInterest, 20.0f);
}

TEST(PriceFileTest, TickFileIsIntradayWithRoundedTimes)
{
  TBarList list;
  // Fewer rows than the 100 asked for is no error; the return value tells how many came.
  ASSERT_EQ(ReadDataFile(list, FixtureDir(), "tick.csv", 100, 0, 0, "TXT"), 3);
  EXPECT_EQ(list.Interval(), 'I');
  const TDateTime day = EncodeDate(2024, 3, 1);
  EXPECT_EQ(list.Bar(1).Date, day + EncodeTime(10, 14));
  EXPECT_EQ(list.Bar(2).Date, day + EncodeTime(10, 15));
  EXPECT_EQ(list.Bar(3).Date, day + EncodeTime(11, 0));

  // The start date of mode 2 is compared with the rounded time.
  TBarList from;
  // The bar exactly on the start date is included, so two of the three remain.
  ASSERT_EQ(ReadDataFile(from, FixtureDir(), "tick.csv", 100, day + EncodeTime(10, 15), 2, "TXT"), 2);
  EXPECT_EQ(from.Bar(1).Close, 101.5f);
  EXPECT_EQ(from.Bar(1).Number, 1);
}

TEST(PriceFileTest, BrokenOrTruncatedFileKeepsTheGoodRows)
{
  TBarList list;
  // A bad row ends the read but is not reported as a failure: the result is the number of rows
  // before it.
  EXPECT_EQ(ReadDataFile(list, FixtureDir(), "broken.csv", 100, 0, 0, "QVI"), 2);
  EXPECT_EQ(Closes(list), (std::vector<float>{10.5f, 11.5f}));

  TBarList cut;
  EXPECT_EQ(ReadDataFile(cut, FixtureDir(), "truncated.csv", 100, 0, 1, "QVI"), 3);
  EXPECT_EQ(cut.Bar(3).Close, 4098.5f);
  EXPECT_EQ(cut.Interval(), 'I');

  // Nothing readable: the reader's failure code, the list as it was.
  TTempRoot root;
  root.WriteFile("junk.csv", "Date,Open,High,Low,Close\nthis is not a price file\n");
  TBarList kept;
  ASSERT_EQ(ReadDataFile(kept, FixtureDir(), "daily10.csv", 2, 0, 0, "QVI"), 2);
  const int32_t rc = ReadDataFile(kept, root.Path(), "junk.csv", 100, 0, 0, "QVI");
  EXPECT_EQ(rc, mktFileRead);
  EXPECT_EQ(MktErrorText(rc), "File Read");
  EXPECT_EQ(kept.Count(), 2);
}

// Collects the warnings written while it lives.
class TWarningCapture {
public:
  // The message handler is global to the process, so captures should not overlap: a second one
  // would clear the texts of the first. The list is static for the same reason and must be emptied
  // on every start.
  TWarningCapture() { previous_ = qInstallMessageHandler(&Handler); texts().clear(); }
  ~TWarningCapture() { qInstallMessageHandler(previous_); }
  static QStringList& texts()
  {
    static QStringList list;
    return list;
  }

private:
  static void Handler(QtMsgType type, const QMessageLogContext&, const QString& text)
  {
    // Other message types are dropped, not passed on to the previous handler, so they do not
    // appear in the test output while a capture lives.
    if (type == QtWarningMsg)
      texts() << text;
  }
  QtMessageHandler previous_;
};

TEST(PriceFileTest, LinesLongerThanTheReadBufferAreParsedWhole)
{
  TTempRoot root;
  const QByteArray head = "Date,Open,High,Low,Close\n2024-01-02,1,2,0.5,1.5\n2024-01-03,2,3,1.5,2.5\n";
  const QByteArray tail = "2024-01-05,4,5,3.5,4.5\n";
  // A good row padded with 5 MiB of blanks: every row reads, no warning.
  root.WriteFile("pad.csv", head + "2024-01-04,3,4,2.5,3.5" + QByteArray(5 << 20, ' ') + "\n" + tail);
  // A 5 MiB line of junk: the rows before it, and the warning naming it.
  root.WriteFile("junk.csv", head + QByteArray(5 << 20, 'x') + "\n" + tail);
  TWarningCapture warnings;
  TBarList list;
  EXPECT_EQ(ReadDataFile(list, root.Path(), "pad.csv", 100, 0, 0, "QVI"), 4);
  EXPECT_EQ(Closes(list), (std::vector<float>{1.5f, 2.5f, 3.5f, 4.5f}));
  EXPECT_TRUE(TWarningCapture::texts().isEmpty()) << TWarningCapture::texts().join('\n').toStdString();
  // The good row after the junk is not picked up again: the read stops at the first line it cannot
  // parse, which leaves 2 bars.
  EXPECT_EQ(ReadDataFile(list, root.Path(), "junk.csv", 100, 0, 0, "QVI"), 2);
  ASSERT_EQ(TWarningCapture::texts().size(), 1);
  EXPECT_TRUE(TWarningCapture::texts()[0].contains("line 4")) << TWarningCapture::texts()[0].toStdString();
}

// Dates ascend: a row or record dated before the one above it ends the read
// with a warning naming it, and a read from a start date finds the bars after it.
TEST(PriceFileTest, DateGoingBackEndsTheRead)
{
  TTempRoot root;
  QByteArray text = "Date,Open,High,Low,Close\n";
  for (int i = 0; i < 10; ++i) {
    const int day = i == 6 ? 3 : 2 + i;   // the seventh row goes back to the second's day
    text += QString::asprintf("2024-01-%02d,%d,%d,%d,%d\n", day, i + 1, i + 2, i, i + 1).toLatin1();
  }
  root.WriteFile("back.csv", text);

  // The slash at the end matters, because the data file name is appended to this string directly.
  const std::string ms = root.FilePath("ms/").toStdString();
  QDir().mkpath(QString::fromStdString(ms));
  TMsGenSecurity security;
  security.symbol = "BACK";
  security.name = "Back";
  security.prices.bars = 10;
  security.prices.year = 2010;
  ASSERT_TRUE(WriteMetaStockFolder(ms, {security}));
  QFile data(QString::fromStdString(ms + "F1.DAT"));
  ASSERT_TRUE(data.open(QIODevice::ReadWrite));
  QByteArray bytes = data.readAll();
  const int length = 28;   // seven fields
  // Ten bars and one leading record of the same length. Bar n therefore starts at n * 28, with its
  // date in the first four bytes.
  ASSERT_EQ(bytes.size(), 11 * length);
  bytes.replace(7 * length, 4, bytes.mid(2 * length, 4));   // record 7 takes record 2's date
  // Reading moved the position to the end, so without the seek the changed bytes would be appended
  // instead of replacing the old ones.
  data.seek(0);
  data.write(bytes);
  // Closing flushes the change to disk before the reader opens the file by name.
  data.close();

  const struct {
    const char* vendor;
    QString dir, file;
    const char* warning;
  } cases[] = {{"QVI", root.Path(), "back.csv", "line 8 is dated before the row above it"},
               {"TXT", root.Path(), "back.csv", "line 8 is dated before the row above it"},
               {"MS", QString::fromStdString(ms), "F1.DAT", "record 7 is dated before the record above it"}};
  for (const auto& c : cases) {
    TWarningCapture warnings;
    TBarList all;
    // The three rows or records after the faulty one have later dates again but are not taken
    // either.
    EXPECT_EQ(ReadDataFile(all, c.dir, c.file, 100, 0, 0, c.vendor), 6) << c.vendor;
    ASSERT_EQ(TWarningCapture::texts().size(), 1) << c.vendor;
    EXPECT_TRUE(TWarningCapture::texts()[0].contains(c.warning)) << TWarningCapture::texts()[0].toStdString();
    ASSERT_EQ(all.RealCount(), 6) << c.vendor;
    for (int i = 2; i <= all.RealCount(); ++i)
      EXPECT_LT(all.Bar(i - 1).Date, all.Bar(i).Date) << c.vendor << " bar " << i;

    TBarList from;
    // Starting from bar 4 leaves bars 4, 5 and 6, so the break in the dates limits a read by start
    // date in the same way as a full one.
    EXPECT_EQ(ReadDataFile(from, c.dir, c.file, 100, all.Bar(4).Date, 2, c.vendor), 3) << c.vendor;
    EXPECT_EQ(from.Bar(1).Date, all.Bar(4).Date) << c.vendor;
    EXPECT_EQ(from.Bar(3).Close, all.Bar(6).Close) << c.vendor;
  }
}

// A pipe (no writer) in place of a price file: refused at once by every vendor,
// never waited on.
TEST(PriceFileTest, PipeIsNoDataFile)
{
  TTempRoot root;
  const QByteArray fifo = root.FilePath("p.csv").toUtf8();
  ASSERT_EQ(::mkfifo(fifo.constData(), 0600), 0);
  const struct {
    const char* vendor;
    const char* file;
  } cases[] = {{"QVI", "p.csv"}, {"QLK", "p"}, {"TXT", "p.csv"}};
  for (const auto& c : cases) {
    // Opening a pipe for reading normally blocks until a writer comes. The read runs in its own
    // thread so that a hang becomes a failed check instead of a stopped test run.
    auto read = std::async(std::launch::async, [&] {
      TBarList list;
      return ReadDataFile(list, root.Path(), c.file, 10, 0, 0, c.vendor);
    });
    if (read.wait_for(std::chrono::seconds(3)) != std::future_status::ready) {
      // Let the hung open go so that the test can end.
      const int w = ::open(fifo.constData(), O_WRONLY);
      ::close(w);
      // The future returned by std::async waits for its thread when it is destroyed, so leaving
      // the test here works only because the writer opened above has released the read.
      FAIL() << c.vendor << ": the read waits on the pipe";
    }
    EXPECT_EQ(read.get(), mktCantAccessFile) << c.vendor;
  }
  // Neither a valid handle nor the failure value, so the -1 checked below must have been written
  // by the call.
  int handle = -2;
  const auto t0 = std::chrono::steady_clock::now();
  // True says that the vendor has a lock test, not that the lock was obtained; the handle tells
  // that. Five attempts 200 ms apart would wait 800 ms, so staying under 150 ms proves that a pipe
  // is refused without any retry.
  EXPECT_TRUE(LockDataFile("QVI", root.Path(), "p.csv", handle, 5, 200));
  EXPECT_EQ(handle, -1);
  EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(150));
}

TEST(PriceFileTest, RefusedFiles)
{
  TTempRoot root;
  TBarList list;
  // An unknown vendor is refused even though the file exists.
  EXPECT_EQ(ReadDataFile(list, FixtureDir(), "daily10.csv", 10, 0, 0, "XYZ"), mktInvalidParam);
  EXPECT_EQ(ReadDataFile(list, root.Path(), "missing.csv", 10, 0, 0, "TXT"), mktFileNotFound);
  // An own data type that cannot be opened is reported like a locked one.
  EXPECT_EQ(ReadDataFile(list, root.Path(), "missing", 10, 0, 0, "QLK"), -1);
  // None of the refusals may leave a bar or an interval behind in a new list.
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.Interval(), 0);
}

TEST(PriceFileTest, LockTestTakesASharedLock)
{
  TTempRoot root;
  root.WriteFile("a.csv", "Date,Open,High,Low,Close\n2024-01-02,1,2,0.5,1.5\n");
  const QByteArray path = root.FilePath("a.csv").toUtf8();

  int handle = -2;
  // False means that this vendor takes no lock at all, and the handle is still set to -1.
  EXPECT_FALSE(LockDataFile("TXT", root.Path(), "a.csv", handle));
  EXPECT_EQ(handle, -1);

  // Other readers do not keep it out.
  const int reader = ::open(path.constData(), O_RDONLY);
  // Locks taken with flock belong to the opened file, not to the process, so separate opens within
  // this one test compete like separate programs.
  ASSERT_EQ(::flock(reader, LOCK_SH | LOCK_NB), 0);
  EXPECT_TRUE(LockDataFile("qvi", root.Path(), "a.csv", handle, 5, 1));
  EXPECT_GE(handle, 0);
  // While the read holds it, a writer cannot take it.
  const int writer = ::open(path.constData(), O_RDWR);
  EXPECT_NE(::flock(writer, LOCK_EX | LOCK_NB), 0);
  UnlockDataFile(handle);
  ::close(reader);
  // Both shared locks have to be gone first, the one from the call and the one of the reader just
  // closed.
  EXPECT_EQ(::flock(writer, LOCK_EX | LOCK_NB), 0);

  // A writer holding the exclusive lock: every attempt fails.
  EXPECT_TRUE(LockDataFile("QLK", root.Path(), "a", handle, 5, 1));
  EXPECT_EQ(handle, -1);
  // The vendors without a lock test read regardless.
  TBarList list;
  EXPECT_EQ(ReadDataFile(list, root.Path(), "a.csv", 10, 0, 0, "TXT"), 1);
  ::close(writer);
}

TEST(PriceFileTest, LockedOwnFileAnswersMinusOneAfterTheRetries)
{
  TTempRoot root;
  root.WriteFile("a.csv", "Date,Open,High,Low,Close\n2024-01-02,1,2,0.5,1.5\n");
  const int writer = ::open(root.FilePath("a.csv").toUtf8().constData(), O_RDWR);
  ASSERT_EQ(::flock(writer, LOCK_EX | LOCK_NB), 0);
  TBarList list;
  // Gives the list three bars, so that the locked read can be seen to leave them alone.
  ASSERT_EQ(ReadDataFile(list, FixtureDir(), "daily10.csv", 3, 0, 0, "QVI"), 3);

  const auto t0 = std::chrono::steady_clock::now();
  EXPECT_EQ(ReadDataFile(list, root.Path(), "a", 10, 0, 0, "QLK"), -1);
  const auto waited = std::chrono::steady_clock::now() - t0;
  // Five attempts have four pauses between them, 4 * 500 = 2000 ms. The limit is a little lower to
  // allow for timer inaccuracy.
  EXPECT_GE(waited, std::chrono::milliseconds(1900));   // four waits of 500 ms
  EXPECT_EQ(list.Count(), 3);                            // untouched
  ::close(writer);

  // Released: the file reads, and the read leaves no lock behind.
  EXPECT_EQ(ReadDataFile(list, root.Path(), "a", 10, 0, 0, "QLK"), 1);
  // A new exclusive lock without waiting succeeds only if the read has released its shared one.
  const int again = ::open(root.FilePath("a.csv").toUtf8().constData(), O_RDWR);
  EXPECT_EQ(::flock(again, LOCK_EX | LOCK_NB), 0);
  ::close(again);
}

TEST(PriceFileTest, ResultTexts)
{
  // Texts exist for 0 down to -22. Positive values and those below the range give "Unknown"
  // instead of reading outside the table.
  const struct {
    int32_t code;
    const char* text;
  } cases[] = {
      {0, "Successful"},     {-1, "Invalid Param"}, {-2, "Can't access data file"},
      {-14, "StackUnderflow"}, {-21, "Truncated Match Found"}, {-22, "Unknown"},
      {5, "Unknown"},        {1, "Unknown"},        {-23, "Unknown"}, {-40, "Unknown"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(MktErrorText(c.code), QString(c.text)) << c.code;
  // No text in the range may be longer than 24 characters.
  for (int32_t code = -22; code <= 0; ++code)
    EXPECT_LE(MktErrorText(code).size(), 24);
}

// Format 15 prices are multiplied by 100 and the list is given format 3, so 1.375 becomes 137.5.
// Volume and open interest are no prices and keep their values.
TEST_F(PriceFileFake, FormatFifteenIsScaledIntoThreeDecimals)
{
  TFakeReader::reported.priceFormat = 15;
  TFakeReader::reported.barCount = 2;
  TFakeReader::reported.interval = 'D';
  TFakeReader::records = {{45293.0, 1.25f, 1.5f, 1.0f, 1.375f, 7.5f, 3.25f},
                          {45294.0, 2.0f, 2.5f, 1.75f, 2.125f, 8.0f, 4.0f}};
  TBarList list;
  ASSERT_EQ(ReadDataFile(list, "d", "f", 10, 0, 0, "TXT"), 2);
  EXPECT_EQ(list.PriceFormat(), 3);
  EXPECT_FLOAT_EQ(list.Bar(1).Open, 125.0f);
  EXPECT_FLOAT_EQ(list.Bar(1).High, 150.0f);
  EXPECT_FLOAT_EQ(list.Bar(1).Low, 100.0f);
  EXPECT_FLOAT_EQ(list.Bar(1).Close, 137.5f);
  EXPECT_EQ(list.Bar(1).Volume, 7.5f);        // not scaled
  EXPECT_EQ(list.Bar(1).OpenInterest, 3.25f);
  EXPECT_FLOAT_EQ(list.Bar(2).Close, 212.5f);
  // A read that was opened must be closed exactly once.
  EXPECT_EQ(TFakeReader::closes, 1);
}

TEST_F(PriceFileFake, OtherFormatsAreCopiedAndTickBecomesIntraday)
{
  // A format other than 15 reaches the list as it is, and the prices are not recalculated, so the
  // exact comparison of 1.2345 holds. The reader's interval 'T' is stored as 'I'.
  TFakeReader::reported.priceFormat = 4;
  TFakeReader::reported.barCount = 1;
  TFakeReader::reported.interval = 'T';
  TFakeReader::records = {{45293.5, 1.2345f, 1.5f, 1.0f, 1.375f, 0, 0}};
  TBarList list;
  ASSERT_EQ(ReadDataFile(list, "d", "f", 10, 0, 0, "TXT"), 1);
  EXPECT_EQ(list.PriceFormat(), 4);
  EXPECT_EQ(list.Interval(), 'I');
  EXPECT_EQ(list.Bar(1).Open, 1.2345f);
}

TEST_F(PriceFileFake, EarlyEndKeepsTheBarsRead)
{
  // Five bars are promised and two delivered. The list must end at the second, without empty bars
  // for the rest, and the reader is still closed.
  TFakeReader::reported.barCount = 5;
  TFakeReader::reported.interval = 'D';
  TFakeReader::records = {{45293.0, 1, 1, 1, 1, 0, 0}, {45294.0, 2, 2, 2, 2, 0, 0}};
  TBarList list;
  EXPECT_EQ(ReadDataFile(list, "d", "f", 10, 0, 0, "TXT"), 2);
  EXPECT_EQ(Closes(list), (std::vector<float>{1, 2}));
  EXPECT_EQ(TFakeReader::closes, 1);
}

TEST_F(PriceFileFake, RefusalLeavesTheListAndSkipsTheClose)
{
  TBarList list;
  // The list starts with its own interval and one bar, so any change made by a refused read would
  // show.
  list.SetIntervalAndFormat('W', 2);
  TBar b;
  b.Number = 1;
  list.AddBar(b);
  // Zero and a negative code both end the read before any record, and the reader is not closed
  // because it never opened. They differ in the request: a failure clears its interval, while an
  // empty result leaves the 'D' from the reader.
  for (int32_t rc : {0, -11}) {
    TFakeReader::openResult = rc;
    TFakeReader::reported.interval = 'D';
    TMktRequest request = InitMktRequest();
    EXPECT_EQ(ReadBars(list, "d", "f", 10, 0, 0, request, "TXT"), rc);
    EXPECT_EQ(request.interval, rc < 0 ? 0 : 'D');
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(list.Interval(), 'W');
  }
  EXPECT_EQ(TFakeReader::closes, 0);
}

TEST_F(PriceFileFake, RequestCarriesTheGenTickSettings)
{
  TBarList list;
  list.SetGenTick({true, false, true, 77, 300});
  // With a result of 0 the call ends after opening, which is enough because the request is
  // recorded there.
  TFakeReader::openResult = 0;
  ReadDataFile(list, "dir", "file", 10, 0, 0, "GT");
  const TMktRequest& r = TFakeReader::received;
  // The bar count comes from the list's settings, 77, and not from the count of 10 in the call.
  EXPECT_EQ(r.barCount, 77);
  EXPECT_EQ(r.genTickIsDay, 1);
  EXPECT_EQ(r.genTickIsEvening, 0);
  EXPECT_EQ(r.genTickIsBarsPerDay, 1);
  // The field is one byte wide, so 300 arrives as 300 - 256 = 44.
  EXPECT_EQ(r.genTickExtendPct, 300 & 0xFF);
  // Format and interval are left at zero for the reader to fill in, and the reserved bytes must be
  // zero as well.
  EXPECT_EQ(r.priceFormat, 0);
  EXPECT_EQ(r.interval, 0);
  for (uint8_t byte : r.reserved8)
    EXPECT_EQ(byte, 0);
}

TEST_F(PriceFileFake, TextsTooLongForTheReaderAreRefused)
{
  TBarList list;
  // The limits are 59 characters for the file, 255 for the folder and 15 for the vendor. One more
  // is refused rather than cut, as a shortened name could mean another file.
  const QString longName(60, 'f');
  EXPECT_EQ(ReadDataFile(list, "d", longName, 10, 0, 0, "TXT"), mktInvalidParam);
  EXPECT_EQ(ReadDataFile(list, QString(256, 'd'), "f", 10, 0, 0, "TXT"), mktInvalidParam);
  EXPECT_EQ(ReadDataFile(list, "d", "f", 10, 0, 0, QString(16, 'V')), mktInvalidParam);
  // The lengths are checked before the reader is called, so nothing has been opened up to here.
  EXPECT_EQ(TFakeReader::opens, 0);
  // The longest texts that fit reach the reader (which reports an empty file).
  EXPECT_EQ(ReadDataFile(list, QString(255, 'd'), QString(59, 'f'), 10, 0, 0, QString(15, 'V')), 0);
  EXPECT_EQ(TFakeReader::opens, 1);
}

}  // namespace
