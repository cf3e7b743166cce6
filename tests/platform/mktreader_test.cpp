#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <atomic>
#include <charconv>
#include <cstring>
#include <fcntl.h>
#include <thread>
#include <unistd.h>
#include <random>
#include <string>
#include <vector>

#include "core/time/datetime.h"
#include "platform/mktreader.h"
#include "support/testsupport.h"

namespace {

TMktParseResult Parse(const std::string& text, bool blanks = false)
{
  return ParseMktText(text.data(), text.size(), blanks);
}

TEST(MktReaderTest, LayoutsIntervalsAndFormats)
{
  const struct {
    const char* name;
    std::string text;
    bool blanks;
    char interval;
    int32_t format;
    size_t count;
    TDateTime firstDate;
  } cases[] = {
      {"iso daily", "Date,Open,High,Low,Close,Volume,OI\n2024-01-02,1.5,2.25,1,2,10,5\n"
                    "2024-01-03,2,3,1.75,2.5,11,6\n2024-01-04,2,3,1,2,1,1\n",
       false, 'D', 2, 3, EncodeDate(2024, 1, 2)},
      {"us daily, no volume", "Date,Open,High,Low,Close\n1/2/2024,10,11,9,10\n01/03/2024,10,11,9,10.125\n",
       false, 'D', 3, 2, EncodeDate(2024, 1, 2)},
      {"compact weekly", "Date,O,H,L,C\n20240105,1,1,1,1\n20240112,1,1,1,1\n20240119,1,1,1,1\n",
       false, 'W', 0, 3, EncodeDate(2024, 1, 5)},
      {"monthly", "Date,O,H,L,C\n2024-01-31,1,1,1,1\n2024-02-29,1,1,1,1\n2024-03-28,1,1,1,1\n",
       false, 'M', 0, 3, EncodeDate(2024, 1, 31)},
      {"yearly", "Date,O,H,L,C\n2021-12-31,1,1,1,1\n2022-12-30,1,1,1,1\n", false, 'A', 0, 2,
       EncodeDate(2021, 12, 31)},
      {"intraday", "Date,Time,O,H,L,C,V\r\n2024-01-02,09:30,1.0,1,1,1,5\r\n2024-01-02,09:35:00,1,1,1,1,5\r\n",
       false, 'I', 1, 2, EncodeDateTime(2024, 1, 2, 9, 30)},
      {"tick by seconds", "Date,Time,O,H,L,C\n2024-01-02,9:30:05,1,1,1,1\n2024-01-02,9:30:09,1,1,1,1\n",
       false, 'T', 0, 2, EncodeDateTime(2024, 1, 2, 9, 30, 5)},
      {"tick by repeats", "Date,Time,O,H,L,C\n2024-01-02,09:30,1,1,1,1\n2024-01-02,09:30,1,1,1,1\n",
       false, 'T', 0, 2, EncodeDateTime(2024, 1, 2, 9, 30)},
      {"midnight times are daily", "Date,Time,O,H,L,C\n2024-01-02,00:00,1,1,1,1\n2024-01-03,00:00,1,1,1,1\n",
       false, 'D', 0, 2, EncodeDate(2024, 1, 2)},
      {"tabs", "Date\tOpen\tHigh\tLow\tClose\n2024-01-02\t1.25\t2\t1\t2\n", true, 'D', 2, 1,
       EncodeDate(2024, 1, 2)},
      {"blanks", "Date Open High Low Close\n  2024-01-02   1.25  2 1    2  \n", true, 'D', 2, 1,
       EncodeDate(2024, 1, 2)},
      {"spaces around commas", "\xEF\xBB\xBF" "Date,Open,High,Low,Close\n2024-01-02 , 1 , 2 , 0.5 , 1.5\n",
       false, 'D', 1, 1, EncodeDate(2024, 1, 2)},
      {"no header", "2024-01-02,1,2,0.5,1.5\n", false, 'D', 1, 1, EncodeDate(2024, 1, 2)},
      {"eight decimals cap at seven", "Date,O,H,L,C\n2024-01-02,0.12345678,1,0,1\n", false, 'D', 7, 1,
       EncodeDate(2024, 1, 2)},
  };
  for (const auto& c : cases) {
    const TMktParseResult r = Parse(c.text, c.blanks);
    EXPECT_EQ(r.result, mktSuccessful) << c.name;
    EXPECT_EQ(r.badLine, 0u) << c.name;
    EXPECT_EQ(r.interval, c.interval) << c.name;
    EXPECT_EQ(r.priceFormat, c.format) << c.name;
    ASSERT_EQ(r.records.size(), c.count) << c.name;
    EXPECT_NEAR(r.records[0].date, c.firstDate, 1e-9) << c.name;
  }
}

TEST(MktReaderTest, RecordValues)
{
  const TMktParseResult r = Parse("Date,Time,O,H,L,C,V,OI\n2024-01-02,13:45,101.25,102.5,-0.75,1e2,12345,678\n"
                                  "2024-01-02,13:50,1,2,0,1,,\n");
  ASSERT_EQ(r.records.size(), 2u);
  const TMktBarRecord& a = r.records[0];
  EXPECT_EQ(a.date, EncodeDate(2024, 1, 2) + (13 * 60 + 45) * 60 / 86400.0);
  EXPECT_EQ(a.open, 101.25f);
  EXPECT_EQ(a.high, 102.5f);
  EXPECT_EQ(a.low, -0.75f);
  EXPECT_EQ(a.close, 100.0f);
  EXPECT_EQ(a.volume, 12345.0f);
  EXPECT_EQ(a.openInterest, 678.0f);
  EXPECT_EQ(r.records[1].volume, 0.0f);   // empty fields
  EXPECT_EQ(r.records[1].openInterest, 0.0f);
}

// Every price text reads as the exactly rounded float, whichever way the reader
// takes it (its quick decimal path or the exact one).
TEST(MktReaderTest, PricesReadAsExactlyRoundedFloats)
{
  std::vector<std::string> texts = {
      "0", "-0", ".5", "5.", "007.250", "-0.0001", "123456789012345", "1234567890123456",
      "0.1", "16777217", "16777219", "33554435.0", "1.00000005960464477539", "1e2", "-2.5E-1",
      "3.4e38", "0.000000000000000000000000000000000000012", "99999.99999", "1.17549435e-38",
  };
  std::mt19937 rng(12345);
  for (int i = 0; i < 20000; ++i) {
    const int decimals = int(rng() % 8);
    const uint64_t scaled = rng() % 1000000000000ull;
    std::string t = std::to_string(scaled);
    if (decimals > 0) {
      t.insert(0, std::string(size_t(std::max(0, decimals + 1 - int(t.size()))), '0'));
      t.insert(t.size() - size_t(decimals), ".");
    }
    texts.push_back(rng() % 5 == 0 ? "-" + t : t);
  }
  std::string csv = "Date,O,H,L,C\n";
  for (const std::string& t : texts)
    csv += "2024-01-02," + t + "," + t + "," + t + "," + t + "\n";
  const TMktParseResult r = Parse(csv);
  ASSERT_EQ(r.records.size(), texts.size());
  for (size_t i = 0; i < texts.size(); ++i) {
    float expected = 0;
    std::from_chars(texts[i].data(), texts[i].data() + texts[i].size(), expected);
    EXPECT_EQ(r.records[i].close, expected) << texts[i];
    EXPECT_EQ(r.records[i].open, expected) << texts[i];
  }
}

TEST(MktReaderTest, BadRowsEndTheRead)
{
  const std::string head = "Date,Open,High,Low,Close\n2024-01-02,1,2,0.5,1.5\n";
  const struct {
    const char* name;
    std::string tail;
  } cases[] = {
      {"impossible date", "2023-02-29,1,1,1,1\n"},
      {"month 13", "2024-13-01,1,1,1,1\n"},
      {"too few prices", "2024-01-03,1,2,0.5\n"},
      {"text price", "2024-01-03,1,abc,0.5,1\n"},
      {"not a number", "2024-01-03,1,nan,0.5,1\n"},
      {"infinite", "2024-01-03,1,inf,0.5,1\n"},
      {"junk after a number", "2024-01-03,1,2x,0.5,1\n"},
      {"truncated", "2024-01-03,1,2,0."},
      {"blanks without the TXT vendor", "2024-01-03 1 2 0.5 1\n"},
  };
  for (const auto& c : cases) {
    const TMktParseResult r = Parse(head + c.tail + "2024-01-04,1,2,0.5,1.5\n");
    EXPECT_EQ(r.result, mktSuccessful) << c.name;
    EXPECT_EQ(r.records.size(), 1u) << c.name;
    EXPECT_EQ(r.badLine, 3u) << c.name;
    EXPECT_FALSE(r.backwards) << c.name;
  }
  // A row dated before the one above it ends the read the same way; a repeated
  // date does not.
  const TMktParseResult back = Parse(head + "2024-01-01,1,1,1,1\n2024-01-04,1,2,0.5,1.5\n");
  EXPECT_EQ(back.records.size(), 1u);
  EXPECT_EQ(back.badLine, 3u);
  EXPECT_TRUE(back.backwards);
  const TMktParseResult early = Parse("Date,Time,O,H,L,C\n2024-01-02,10:00,1,1,1,1\n2024-01-02,09:59,1,1,1,1\n");
  EXPECT_EQ(early.records.size(), 1u);
  EXPECT_TRUE(early.backwards);
  EXPECT_EQ(Parse(head + "2024-01-02,1,1,1,1\n").records.size(), 2u);
  EXPECT_EQ(Parse("Date,Open,High,Low,Close\n").result, mktRecordNotFound);
  EXPECT_EQ(Parse("").result, mktRecordNotFound);
  EXPECT_EQ(Parse("Date,Open\n12:00,x\n").result, mktFileRead);
  const std::string binary("\x00\xff\x01\n\x02,\x03\n", 8);
  EXPECT_NE(Parse(binary).result, mktSuccessful);
}

class MktFileTest : public ::testing::Test {
protected:
  void TearDown() override { MktFileClose(); }
  TTempRoot root_;
};

TEST_F(MktFileTest, VendorsChooseThePath)
{
  root_.WriteFile("es.csv", "Date,O,H,L,C\n2024-01-02,1,2,0.5,1.5\n2024-01-03,1,2,0.5,1.5\n");
  const std::string dir = root_.Path().toStdString();
  const struct {
    const char* vendor;
    const char* file;
    int32_t result;
  } cases[] = {
      {"QLK", "es", 1},         {"qlk", "es", 1},          {"QVI", "es.csv", 1},
      {"TXT", "es.csv", 1},     {"QLK", "es.csv", mktFileNotFound}, {"QVI", "es", mktFileNotFound},
      {"MS", "es.csv", mktFileNotFound}, {"GT", "es.csv", mktInvalidParam}, {"AIQ", "es.csv", mktInvalidParam},
      {"", "es.csv", mktInvalidParam},
      {"QVI", "", mktInvalidParam},
  };
  for (const auto& c : cases) {
    TMktRequest req{};
    EXPECT_EQ(MktFileOpen(c.vendor, dir.c_str(), c.file, &req), c.result) << c.vendor << " " << c.file;
    if (c.result > 0) {
      EXPECT_EQ(req.barCount, 2);
      EXPECT_EQ(req.interval, 'D');
      EXPECT_EQ(req.priceFormat, 1);
    }
    MktFileClose();
  }
  EXPECT_EQ(MktFilePath("QLK", "a/b/", "c"), "a/b/c.csv");
  EXPECT_EQ(MktFilePath("QVI", "a/b", "c.prn"), "a/b/c.prn");
  EXPECT_EQ(MktFilePath("XYZ", "a", "c"), "");
}

TEST_F(MktFileTest, ListingOfTextFolders)
{
  root_.WriteFile("es.csv", "Date,O,H,L,C\n2024-01-02,1,2,0.5,1.5\n");
  root_.WriteFile("nq.prn", "Date,O,H,L,C\n2024-01-02,1,2,0.5,1.5\n");
  root_.WriteFile("tabs.txt", "Date\tO\tH\tL\tC\n2024-01-02\t1\t2\t0.5\t1.5\n");
  root_.WriteFile("notes.csv", "not a price file\nat all\n");
  root_.WriteFile("ticks.csv", "2024-01-02,09:30,1.5\n");
  const std::string dir = root_.Path().toStdString();
  auto list = [&](const char* vendor) {
    std::vector<std::string> items;
    const int32_t n = MktGetItemList(
        vendor, dir.c_str(),
        [](const TMktItem& item, void* c) {
          static_cast<std::vector<std::string>*>(c)->push_back(std::string(item.name) + "|" + item.file);
        },
        &items);
    EXPECT_EQ(n, int32_t(items.size())) << vendor;
    return items;
  };
  EXPECT_EQ(list("QLK"), (std::vector<std::string>{"es|es"}));
  EXPECT_EQ(list("QVI"), (std::vector<std::string>{"es.csv|es.csv", "nq.prn|nq.prn"}));
  EXPECT_EQ(list("TXT"), (std::vector<std::string>{"es.csv|es.csv", "nq.prn|nq.prn", "tabs.txt|tabs.txt"}));
  EXPECT_EQ(list("GT"), (std::vector<std::string>{"ticks.csv|ticks.csv"}));
  EXPECT_EQ(MktGetItemList("QVI", (dir + "none/").c_str(), [](const TMktItem&, void*) {}, nullptr),
            mktInvalidPath);
}

TEST_F(MktFileTest, OneFileAtATimeAndReadsInOrder)
{
  root_.WriteFile("a.csv", "Date,O,H,L,C\n2024-01-02,1,2,0.5,1.5\n2024-01-03,2,3,1.5,2.5\n");
  const std::string dir = root_.Path().toStdString();
  TMktRequest req{};
  ASSERT_GT(MktFileOpen("QVI", dir.c_str(), "a.csv", &req), 0);
  TMktRequest other{};
  EXPECT_EQ(MktFileOpen("QVI", dir.c_str(), "a.csv", &other), mktFileAlreadyOpen);
  TMktBarRecord bar{};
  ASSERT_NE(MktReadBar(&bar), 0);
  EXPECT_EQ(bar.close, 1.5f);
  ASSERT_NE(MktReadBar(&bar), 0);
  EXPECT_EQ(bar.close, 2.5f);
  EXPECT_EQ(MktReadBar(&bar), 0);
  MktFileClose();
  EXPECT_EQ(MktReadBar(&bar), 0);
  EXPECT_EQ(MktFileOpen("QVI", dir.c_str(), "a.csv", nullptr), mktInvalidParam);
  EXPECT_EQ(MktFileOpen("QVI", dir.c_str(), ".", &req), mktCantAccessFile);   // a folder
}

// Each thread has its own open file: a scan worker opening a chart while
// another worker reads one gets its own bars, never "File Already Open".
TEST_F(MktFileTest, EachThreadHasItsOwnOpenFile)
{
  root_.WriteFile("a.csv", "Date,O,H,L,C\n2024-01-02,1,2,0.5,1.5\n2024-01-03,2,3,1.5,2.5\n");
  root_.WriteFile("b.csv", "Date,O,H,L,C\n2024-01-02,1,9,0.5,7.5\n2024-01-03,2,9,1.5,8.5\n");
  const std::string dir = root_.Path().toStdString();
  TMktRequest req{};
  ASSERT_GT(MktFileOpen("QVI", dir.c_str(), "a.csv", &req), 0);
  TMktBarRecord bar{};
  ASSERT_NE(MktReadBar(&bar), 0);
  EXPECT_EQ(bar.close, 1.5f);
  std::vector<float> other;
  int32_t otherOpen = 0;
  std::thread t([&] {
    TMktRequest r{};
    otherOpen = MktFileOpen("QVI", dir.c_str(), "b.csv", &r);
    TMktBarRecord b{};
    while (otherOpen > 0 && MktReadBar(&b))
      other.push_back(b.close);
    MktFileClose();
  });
  t.join();
  EXPECT_GT(otherOpen, 0);
  EXPECT_EQ(other, (std::vector<float>{7.5f, 8.5f}));
  // This thread's file is still open where it was.
  ASSERT_NE(MktReadBar(&bar), 0);
  EXPECT_EQ(bar.close, 2.5f);
  EXPECT_EQ(MktReadBar(&bar), 0);
  MktFileClose();
}

// A file is read through a buffer of a few megabytes: rows that straddle the
// buffer's end, a last row without its line feed and a bad row past the first
// buffer all read as when the whole text is parsed at once.
TEST_F(MktFileTest, LargeFilesReadAsTheirWholeText)
{
  std::string text = "\xEF\xBB\xBF" "Date,Time,O,H,L,C,V,OI\r\n";
  for (int i = 0; i < 180000; ++i) {
    const int minute = i % 1440;
    text += "2024-" + std::to_string(1 + i / 1440 / 28 % 12) + "-" +
            std::to_string(1 + i / 1440 % 28) + "," + std::to_string(minute / 60) + ":" +
            (minute % 60 < 10 ? "0" : "") + std::to_string(minute % 60) + "," +
            std::to_string(1000 + i % 977) + "." + std::to_string(i % 100) + ",1999.5,3.25," +
            std::to_string(i % 1500) + ".125," + std::to_string(i) + "," +
            std::string(size_t(i % 7), ' ') + "12\r\n";
  }
  ASSERT_GT(text.size(), size_t(9) << 20);
  const std::string dir = root_.Path().toStdString();
  for (const std::string& tail : {std::string("2025-01-02,10:00,1,2,0,1,5,6"),
                                  std::string("2025-01-02,10:00,1,x,0,1\n2025-01-03,1,1,1,1\n")}) {
    const std::string whole = text + tail;
    root_.WriteFile("big.csv", QByteArray::fromStdString(whole));
    const TMktParseResult expected = Parse(whole);
    TMktRequest req{};
    ASSERT_GT(MktFileOpen("QVI", dir.c_str(), "big.csv", &req), 0);
    ASSERT_EQ(req.barCount, int32_t(expected.records.size()));
    EXPECT_EQ(req.interval, expected.interval);
    EXPECT_EQ(req.priceFormat, expected.priceFormat);
    TMktBarRecord bar{};
    for (const TMktBarRecord& want : expected.records) {
      ASSERT_NE(MktReadBar(&bar), 0);
      ASSERT_EQ(bar.date, want.date);
      ASSERT_EQ(bar.open, want.open);
      ASSERT_EQ(bar.close, want.close);
      ASSERT_EQ(bar.volume, want.volume);
      ASSERT_EQ(bar.openInterest, want.openInterest);
    }
    EXPECT_EQ(MktReadBar(&bar), 0);
    MktFileClose();
  }
  // The parse itself: 180,000 rows, plus the unterminated last one.
  EXPECT_EQ(Parse(text + "2025-01-02,10:00,1,2,0,1,5,6").records.size(), 180001u);
}

// Another program cutting the file short and writing it again while it is read
// must not bring the reader down: each open reads whole rows or reports a failure.
TEST_F(MktFileTest, FileRewrittenWhileReadIsSurvived)
{
  std::string text = "Date,O,H,L,C\n";
  for (int i = 0; i < 40000; ++i)
    text += "2024-01-02,1.25,2.5,0.75,1.5\n";
  root_.WriteFile("busy.csv", QByteArray::fromStdString(text));
  const std::string dir = root_.Path().toStdString();
  const int fd = ::open((dir + "/busy.csv").c_str(), O_WRONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  std::atomic<bool> stop{false};
  std::thread writer([&] {
    while (!stop) {
      if (::ftruncate(fd, 0) != 0 ||
          ::pwrite(fd, text.data(), text.size(), 0) != static_cast<ssize_t>(text.size()))
        break;
    }
  });
  for (int i = 0; i < 200; ++i) {
    TMktRequest req{};
    const int32_t rc = MktFileOpen("QVI", dir.c_str(), "busy.csv", &req);
    if (rc > 0) {
      EXPECT_LE(req.barCount, 40000);
      TMktBarRecord bar{};
      ASSERT_NE(MktReadBar(&bar), 0);
      EXPECT_EQ(bar.close, 1.5f);
      MktFileClose();
    } else {
      EXPECT_TRUE(rc == mktRecordNotFound || rc == mktFileRead) << rc;
    }
  }
  stop = true;
  writer.join();
  ::close(fd);
}

#ifdef TESS_PRICEGEN
QByteArray RunPricegen(const QStringList& args)
{
  QProcess p;
  p.start(QStringLiteral(TESS_PRICEGEN), args);
  EXPECT_TRUE(p.waitForFinished(30000));
  EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
  QFile f(args.last());
  EXPECT_TRUE(f.open(QIODevice::ReadOnly));
  return f.readAll();
}

TEST_F(MktFileTest, GeneratedFilesAreDeterministicAndReadBack)
{
  const struct {
    const char* interval;
    const char* decimals;
    const char* extra;
    const char* extraValue;
    bool blanks;
  } cases[] = {
      {"D", "2", "--date", "iso", false}, {"W", "4", "--date", "us", false},
      {"M", "0", "--date", "compact", false}, {"I", "2", "--minutes", "5", false},
      {"D", "3", "--separator", "tab", true},
  };
  for (const auto& c : cases) {
    const QString out = root_.FilePath(QString("gen_%1_%2.txt").arg(c.interval, c.extraValue));
    const QStringList args = {"--seed", "42", "--interval", c.interval, "--bars", "300", "--decimals",
                              c.decimals, c.extra, c.extraValue, "--out", out};
    const QByteArray first = RunPricegen(args);
    EXPECT_EQ(RunPricegen(args), first) << c.interval;
    QStringList reseeded = args;
    reseeded[1] = "43";
    EXPECT_NE(RunPricegen(reseeded), first) << c.interval;

    const TMktParseResult r = ParseMktText(first.constData(), static_cast<size_t>(first.size()), c.blanks);
    EXPECT_EQ(r.result, mktSuccessful) << c.interval;
    EXPECT_EQ(r.badLine, 0u) << c.interval;
    EXPECT_EQ(r.records.size(), 300u) << c.interval;
    EXPECT_EQ(r.interval, c.interval[0]) << c.interval;
    EXPECT_EQ(r.priceFormat, QByteArray(c.decimals).toInt()) << c.interval;
    bool sane = true;
    for (size_t i = 0; i < r.records.size(); ++i) {
      const TMktBarRecord& b = r.records[i];
      sane = sane && b.low > 0 && b.low <= std::min(b.open, b.close) &&
             b.high >= std::max(b.open, b.close) && b.volume > 0 &&
             (i == 0 || b.date > r.records[i - 1].date);
    }
    EXPECT_TRUE(sane) << c.interval;
  }
}
#endif

}  // namespace

namespace {

TMktTxtLayout Layout(const std::string& text)
{
  TMktTxtLayout l;
  EXPECT_TRUE(ParseMktTxtLayout(text.data(), text.size(), l)) << text;
  return l;
}

std::vector<TMktBarRecord> ReadTxt(const std::string& dir, const char* file, int32_t& opened, TMktRequest& req)
{
  req = TMktRequest{};
  opened = MktFileOpen("TXT", dir.c_str(), file, &req);
  std::vector<TMktBarRecord> bars;
  TMktBarRecord r{};
  while (opened > 0 && MktReadBar(&r))
    bars.push_back(r);
  MktFileClose();
  return bars;
}

}  // namespace

TEST(MktTxtLayoutTest, RowsReadByEveryDateAndTimeFormat)
{
  const struct {
    const char* dateFormat;
    const char* date;
  } dates[] = {
      {"YYMMDD", "240307"},         {"CCYYMMDD", "20240307"},     {"MMDDYY", "030724"},
      {"MMDDCCYY", "03072024"},     {"DDMMYY", "070324"},         {"DDMMCCYY", "07032024"},
      {"YY_MM_DD", "24/03/07"},     {"CCYY_MM_DD", "2024/3/7"},   {"MM_DD_YY", "3/7/24"},
      {"MM_DD_CCYY", "03/07/2024"}, {"DD_MM_YY", "07/03/24"},     {"DD_MM_CCYY", "7/03/2024"},
  };
  for (const auto& d : dates) {
    // Close first, date third: the columns are the layout's, counted from 1.
    const TMktTxtLayout l =
        Layout(std::string("delimit = ;\nskip = 1\ndt = 3\ncl = 1\nhi = 2\nlo = 4\nop = 0\ndtformat = ") +
               d.dateFormat + "\ncf = -5\n");
    const std::string text = std::string("header;line\n10.5;11;") + d.date + ";9.25\n";
    const TMktParseResult r = ParseMktTextWithLayout(text.data(), text.size(), l);
    ASSERT_EQ(r.records.size(), 1u) << d.dateFormat;
    EXPECT_EQ(r.records[0].date, EncodeDate(2024, 3, 7)) << d.dateFormat;
    EXPECT_EQ(r.records[0].open, 10.5f);  // no open column: the close
    EXPECT_EQ(r.records[0].high, 11.0f);
    EXPECT_EQ(r.records[0].low, 9.25f);
    EXPECT_EQ(r.priceFormat, -5);
  }
  const struct {
    const char* timeFormat;
    const char* first;
    const char* second;
  } times[] = {
      {"HHMM", "930", "0945"}, {"HH_MM", "9:30", "09:45"}, {"HH_MM_SS", "09:30:00", "09:45:00"},
      {"HHMMSS", "093000", "094500"},
  };
  for (const auto& t : times) {
    const TMktTxtLayout l = Layout(std::string("delimit = _\ndt = 1\nti = 2\ncl = 3\nvol = 4\ntiformat = ") +
                                   t.timeFormat + "\n");
    const std::string text = std::string("2024-03-07  ") + t.first + "  10  500\n2024-03-07 " + t.second + " 11\n";
    const TMktParseResult r = ParseMktTextWithLayout(text.data(), text.size(), l);
    ASSERT_EQ(r.records.size(), 2u) << t.timeFormat;
    EXPECT_EQ(r.interval, 'I') << t.timeFormat;
    EXPECT_NEAR(r.records[1].date - r.records[0].date, 15.0 / 1440, 1e-9) << t.timeFormat;
    EXPECT_EQ(r.records[0].volume, 500.0f);
    EXPECT_EQ(r.records[1].volume, 0.0f);  // absent at the end of the row
  }
  // A date the format cannot read ends the read there.
  const TMktTxtLayout l = Layout("delimit = ,\ndt = 1\ncl = 2\ndtformat = MM_DD_CCYY\n");
  const std::string text = "03/07/2024,1\n2024-03-08,2\n03/09/2024,3\n";
  const TMktParseResult r = ParseMktTextWithLayout(text.data(), text.size(), l);
  EXPECT_EQ(r.records.size(), 1u);
  EXPECT_EQ(r.badLine, 2u);
}

TEST(MktTxtLayoutTest, LayoutTextThatCannotBeUsed)
{
  // Keys are found with any blanks around "="; unknown price codes read as 4.
  const TMktTxtLayout l = Layout("delimit=;\r\n  dt   =   2 \r\ncl= 5\r\ncf = 77\r\n");
  EXPECT_EQ(l.delimiter, ';');
  EXPECT_EQ(l.date, 2);
  EXPECT_EQ(l.close, 5);
  EXPECT_EQ(l.priceCode, 4);
  for (const char* bad : {"", "dt = 1\n", "cl = 1\n", "dt = 1\ncl = 100\n", "dt = -1\ncl = 2\n",
                          "dt = x\ncl = 2\n", "dt = 1\ncl = 2\nskip = 1000\n", "dt = 1\ncl = 2\ndtformat = YYYY\n",
                          "dt = 1\ncl = 2\ntiformat = HH\n"}) {
    TMktTxtLayout out;
    EXPECT_FALSE(ParseMktTxtLayout(bad, std::strlen(bad), out)) << bad;
  }
}

TEST_F(MktFileTest, TextFilesAreReadThroughTheFirstLayoutFound)
{
  // Semicolons and day-first dates: without a layout the columns are not found.
  root_.WriteFile("Data/Sub/ES.asc", "07/03/2024;12;10;11;9\n08/03/2024;13;11;12;10\n");
  const std::string sub = root_.FilePath("Data/Sub").toStdString();
  int32_t opened = 0;
  TMktRequest req{};
  ReadTxt(sub, "ES.asc", opened, req);
  EXPECT_LE(opened, 0);

  const std::string good = "delimit = ;\ndt = 1\nhi = 2\nlo = 3\ncl = 4\nop = 5\ndtformat = DD_MM_CCYY\n";
  MktSetRootDirFn([] { return qEnvironmentVariable("TESSALINE_ROOT").toStdString(); });
  // Each place in turn: the root, the parent, the folder, the file's own; then a
  // layout that cannot be used, which leaves the columns to be found.
  const struct {
    const char* rel;
    const char* text;
    size_t bars;
  } steps[] = {
      {"txtinfo.inf", good.c_str(), 2},
      {"Data/txtinfo.inf", "dt = 1\ncl = 4\nskip = 1\ndtformat = DD_MM_CCYY\ndelimit = ;\n", 1},
      {"Data/Sub/txtinfo.inf", "dt = 1\ncl = 4\nskip = 2\ndtformat = DD_MM_CCYY\ndelimit = ;\n", 0},
      {"Data/Sub/ES.inf", good.c_str(), 2},
  };
  for (const auto& s : steps) {
    root_.WriteFile(s.rel, s.text);
    EXPECT_EQ(FindMktTxtLayout(sub, "ES.asc"), root_.FilePath(s.rel).toStdString());
    const std::vector<TMktBarRecord> bars = ReadTxt(sub, "ES.asc", opened, req);
    EXPECT_EQ(bars.size(), s.bars) << s.rel;
    if (!bars.empty()) {
      EXPECT_EQ(bars.back().date, EncodeDate(2024, 3, 8)) << s.rel;
      EXPECT_EQ(bars.back().close, 12.0f) << s.rel;
    }
  }
  EXPECT_EQ(ReadTxt(sub, "ES.asc", opened, req)[0].open, 9.0f);
  root_.WriteFile("Data/Sub/ES.inf", "dt = 1\n");  // no close column
  ReadTxt(sub, "ES.asc", opened, req);
  EXPECT_LE(opened, 0);
  MktSetRootDirFn(nullptr);
}
