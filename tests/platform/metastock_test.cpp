// MetaStock and CompuTrac folders through the reader's calls.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QtGlobal>
#include <cfloat>
#include <cmath>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <thread>
#include <string>
#include <vector>

#include "core/time/datetime.h"
#include "platform/mktreader.h"
#include "platform/mktreader/metastock.h"
#include "support/testsupport.h"
#include "tools/pricegen/metastockwriter.h"

namespace {

// Keeps the warnings written while it lives, instead of printing them.
class TWarnings {
public:
  // Saves the handler it replaces so that the destructor can put it back. Clearing the shared list
  // first keeps texts of an earlier object out of this one. Because the list is shared, a second
  // object made while one is alive would wipe what the first has collected.
  TWarnings() { texts().clear(); previous_ = qInstallMessageHandler(&Keep); }
  ~TWarnings() { qInstallMessageHandler(previous_); }
  // Static because a Qt message handler is a plain function without a context pointer, so Keep has
  // no object to write to. The texts outlive the object and stay until the next constructor clears
  // them.
  static std::vector<std::string>& texts()
  {
    static std::vector<std::string> list;
    return list;
  }
  bool Contains(const std::string& part) const
  {
    for (const std::string& t : texts())
      if (t.find(part) != std::string::npos)
        return true;
    return false;
  }

private:
  static void Keep(QtMsgType type, const QMessageLogContext&, const QString& text)
  {
    // Messages of other types are dropped, neither kept nor passed on to the previous handler.
    if (type == QtWarningMsg)
      texts().push_back(text.toStdString());
  }
  QtMessageHandler previous_;
};

// Reads exactly four bytes. The text takes 11 characters and a terminator, which fits the 16 of
// the buffer. Comparing texts instead of arrays makes a failed check print the bytes in stored
// order.
std::string Hex(const uint8_t* b)
{
  char text[16];
  std::snprintf(text, sizeof text, "%02X %02X %02X %02X", b[0], b[1], b[2], b[3]);
  return text;
}

TEST(MetaStockTest, MbfBothWays)
{
  // The last byte is the exponent, the top bit of the third byte the sign, the rest the mantissa,
  // low byte first. 12.375 is 1.546875 * 2^3: the exponent byte is 0x81 + 3 = 0x84, and 0.546875 *
  // 128 = 70 = 0x46 goes into the third byte.
  const struct {
    float value;
    uint8_t mbf[4];
  } cases[] = {
      {0.0f, {0x00, 0x00, 0x00, 0x00}},
      {1.0f, {0x00, 0x00, 0x00, 0x81}},
      {-1.0f, {0x00, 0x00, 0x80, 0x81}},
      {0.5f, {0x00, 0x00, 0x00, 0x80}},
      {12.375f, {0x00, 0x00, 0x46, 0x84}},
      {1e6f, {0x00, 0x24, 0x74, 0x94}},
      {-1e6f, {0x00, 0x24, 0xF4, 0x94}},
      {FLT_MIN, {0x00, 0x00, 0x00, 0x03}},   // the smallest normal float
      {std::nextafter(FLT_MIN, 1.0f), {0x01, 0x00, 0x00, 0x03}},
      {0x1.fffffep+126f, {0xFF, 0xFF, 0x7F, 0xFF}},   // the largest that MBF holds
      {-0x1.fffffep+126f, {0xFF, 0xFF, 0xFF, 0xFF}},
  };
  for (const auto& c : cases) {
    // Filled with a pattern so that a byte FloatToMbf leaves unwritten shows up, above all in the
    // row for 0.
    uint8_t out[4] = {0xAA, 0xAA, 0xAA, 0xAA};
    EXPECT_TRUE(FloatToMbf(c.value, out)) << c.value;
    EXPECT_EQ(Hex(out), Hex(c.mbf)) << c.value;
    // Compared exactly: both formats carry 24 significant bits, so nothing is rounded within the
    // common range.
    EXPECT_EQ(MbfToFloat(c.mbf), c.value) << Hex(c.mbf);
  }
  // MBF exponents 0 to 2 are 0 whatever the mantissa.
  for (uint8_t e : {0, 1, 2}) {
    // The mantissa and sign bits are set on purpose, so that the exponent alone can make the value
    // 0. Exponent 3 is FLT_MIN, 2^-126, so 1 and 2 would fall below the normal floats.
    const uint8_t b[4] = {0x12, 0x34, 0xD6, e};
    EXPECT_EQ(MbfToFloat(b), 0.0f) << int(e);
  }
  // Beyond MBF's range: refused, 0 written. Subnormal floats become 0.
  for (float v : {FLT_MAX, 0x1p+127f, std::numeric_limits<float>::infinity(),
                  std::numeric_limits<float>::quiet_NaN()}) {
    uint8_t out[4] = {1, 2, 3, 4};
    // 2^127 would need the exponent 0x81 + 127 = 256, one more than a byte holds.
    EXPECT_FALSE(FloatToMbf(v, out)) << v;
    EXPECT_EQ(Hex(out), "00 00 00 00");
  }
  uint8_t out[4];
  // Too small counts as converted while too large is refused, yet both write four zero bytes. A
  // caller can tell them apart by the return value alone.
  EXPECT_TRUE(FloatToMbf(FLT_MIN / 4, out));
  EXPECT_EQ(Hex(out), "00 00 00 00");
}

TEST(MetaStockTest, DatesAndTimes)
{
  // The daily layout has no time field, so its time offset is -1 and must not be used to index a
  // record.
  const TMsLayout daily = MsLayoutOf(msDate | msHigh | msLow | msClose);
  const TMsLayout intraday = MsLayoutOf(msDate | msTime | msHigh | msLow | msClose);
  // A date is (year - 1900) * 10000 + month * 100 + day, so 1240229 is 124, 02, 29: 29 February
  // 2024. A time is hours, minutes and seconds as digits: 93000 is 9:30:00, while 96000 has minute
  // 60 and 95960 has second 60. The halves in 1000103.5 and 93000.5 are exact in a float, so those
  // rows really test a fraction.
  const struct {
    float date;
    float time;   // < 0: daily record
    bool ok;
    TDateTime want;
  } cases[] = {
      {991231.0f, -1, true, EncodeDate(1999, 12, 31)},
      {1000103.0f, -1, true, EncodeDate(2000, 1, 3)},
      {1240229.0f, -1, true, EncodeDate(2024, 2, 29)},
      {101.0f, -1, true, EncodeDate(1900, 1, 1)},
      {1230229.0f, -1, false, 0},   // no 29 February in 2023
      {991232.0f, -1, false, 0},
      {1001301.0f, -1, false, 0},
      {1000100.0f, -1, false, 0},
      {0.0f, -1, false, 0},
      {-991231.0f, -1, false, 0},
      {1000103.5f, -1, false, 0},
      {1000103.0f, 93000.0f, true, EncodeDateTime(2000, 1, 3, 9, 30)},
      {1000103.0f, 235959.0f, true, EncodeDateTime(2000, 1, 3, 23, 59, 59)},
      {1000103.0f, 0.0f, true, EncodeDate(2000, 1, 3)},
      {1000103.0f, 240000.0f, false, 0},
      {1000103.0f, 96000.0f, false, 0},
      {1000103.0f, 95960.0f, false, 0},
      {1000103.0f, 93000.5f, false, 0},
  };
  for (const auto& c : cases) {
    const TMsLayout& l = c.time < 0 ? daily : intraday;
    // Exactly one record long. The price fields stay 0, which must not keep the date from
    // converting.
    std::vector<uint8_t> rec(static_cast<size_t>(l.length), 0);
    ASSERT_TRUE(FloatToMbf(c.date, rec.data() + l.date));
    if (c.time >= 0) {
      ASSERT_TRUE(FloatToMbf(c.time, rec.data() + l.time));
    }
    double date = -1;
    EXPECT_EQ(MsRecordDate(l, rec.data(), date), c.ok) << c.date << " " << c.time;
    if (c.ok) {
      // The unit is a day, so 1e-9 is about 0.09 milliseconds, far less than the one second that
      // separates two stored times.
      EXPECT_NEAR(date, c.want, 1e-9) << c.date << " " << c.time;
    }
  }
}

// A record of every set of the optional fields converts each field where it
// belongs, whatever bytes follow the record in its buffer.
TEST(MetaStockTest, RecordsOfEveryFieldSetConvert)
{
  // The four fields present in every record here. The other four are switched by the bits of the
  // loop counter, which gives 16 sets: optional = 5, for example, adds the time and the volume.
  constexpr uint8_t kNeeded = msDate | msHigh | msLow | msClose;
  for (uint8_t optional = 0; optional < 16; ++optional) {
    const uint8_t bits = kNeeded | (optional & 1 ? msTime : 0) | (optional & 2 ? msOpen : 0) |
                         (optional & 4 ? msVolume : 0) | (optional & 8 ? msOpenInterest : 0);
    SCOPED_TRACE(int(bits));
    const TMsLayout l = MsLayoutOf(bits);
    for (uint8_t fill : {0x00, 0xFF}) {
      // The 32 spare bytes lie behind the record. With 0xFF they read as the most negative MBF
      // number, so a missing field taken from them would show up as a huge value instead of 0.
      std::vector<uint8_t> buffer(size_t(l.length) + 32, fill);
      // Field k holds k + 1.5 (the date and time are not converted here).
      const int8_t at[] = {l.date, l.time, l.open, l.high, l.low, l.close, l.volume, l.openInterest};
      for (int k = 0; k < 8; ++k)
        if (at[k] >= 0) {
          // The values follow the order of the array above: open is 2 + 1.5 = 3.5, high 4.5, low
          // 5.5, close 6.5, volume 7.5 and open interest 8.5. Each field has its own value, so a
          // swapped pair is noticed.
          ASSERT_TRUE(FloatToMbf(k + 1.5f, buffer.data() + at[k]));
        }
      TMktBarRecord bar{};
      // A marker: MsConvertPrices fills the prices and must leave the date to its caller.
      bar.date = 7;
      MsConvertPrices(l, buffer.data(), bar);
      EXPECT_EQ(bar.date, 7);
      // Without an open field the bar takes the close, 6.5.
      EXPECT_EQ(bar.open, bits & msOpen ? 3.5f : 6.5f);
      EXPECT_EQ(bar.high, 4.5f);
      EXPECT_EQ(bar.low, 5.5f);
      EXPECT_EQ(bar.close, 6.5f);
      EXPECT_EQ(bar.volume, bits & msVolume ? 7.5f : 0.0f);
      EXPECT_EQ(bar.openInterest, bits & msOpenInterest ? 8.5f : 0.0f);
    }
  }
}

TEST(MetaStockTest, FieldBitsOfCounts)
{
  // The second argument says whether the records are intraday, and it changes what a count means:
  // five fields are date, high, low, close and volume in a daily file, but date, time, high, low
  // and close in an intraday one.
  EXPECT_EQ(MsFieldBitsForCount(5, false), msDate | msHigh | msLow | msClose | msVolume);
  EXPECT_EQ(MsFieldBitsForCount(6, false), 0x3F);
  EXPECT_EQ(MsFieldBitsForCount(7, false), 0x7F);
  EXPECT_EQ(MsFieldBitsForCount(8, false), 0xFF);
  EXPECT_EQ(MsFieldBitsForCount(7, true), msDate | msTime | msOpen | msHigh | msLow | msClose | msVolume);
  EXPECT_EQ(MsFieldBitsForCount(5, true), msDate | msTime | msHigh | msLow | msClose);
  // Stored order: date, time, open, high, low, close, volume, open interest.
  const TMsLayout l = MsLayoutOf(0xFF);
  // Eight fields of four bytes each.
  EXPECT_EQ(l.length, 32);
  EXPECT_EQ(std::vector<int>({l.date, l.time, l.open, l.high, l.low, l.close, l.volume, l.openInterest}),
            std::vector<int>({0, 4, 8, 12, 16, 20, 24, 28}));
  const TMsLayout five = MsLayoutOf(MsFieldBitsForCount(5, false));
  // A missing field has the offset -1 and takes no room, so the fields after it move up: without
  // time and open the high follows the date at 4.
  EXPECT_EQ(std::vector<int>({five.date, five.time, five.open, five.high, five.low, five.close, five.volume,
                              five.openInterest}),
            std::vector<int>({0, -1, -1, 4, 8, 12, 16, -1}));
  // The number decides the extension: .DAT up to 255, .MWD above.
  EXPECT_EQ(MsDataFileName(12), "F12.DAT");
  EXPECT_EQ(MsDataFileName(300), "F300.MWD");
  // The way back ignores case. 0 means that the name is not an F, digits and an extension, as with
  // a missing number, a letter among the digits or a plain symbol.
  EXPECT_EQ(MsFileNumberOf("f12.dat"), 12);
  EXPECT_EQ(MsFileNumberOf("F300.Mwd"), 300);
  EXPECT_EQ(MsFileNumberOf("F.DAT"), 0);
  EXPECT_EQ(MsFileNumberOf("F1x.DAT"), 0);
  EXPECT_EQ(MsFileNumberOf("SYM12"), 0);
}

// Describes one security whose texts and seed all derive from the file number, so each has its own
// prices and they are the same on every run: file 1 uses seed 101. Tests change single members
// afterwards where they need something special.
TMsGenSecurity Security(int32_t fileNo, int fields = 7, char interval = 'D', int64_t bars = 40)
{
  TMsGenSecurity s;
  s.fileNo = fileNo;
  s.symbol = "SYM" + std::to_string(fileNo);
  s.name = "Short " + std::to_string(fileNo);
  s.longName = "Long name of security " + std::to_string(fileNo);
  s.fields = fields;
  s.prices.seed = static_cast<uint64_t>(100 + fileNo);
  s.prices.interval = interval;
  s.prices.bars = bars;
  s.prices.year = 2001;
  return s;
}

// Owns its strings, so a collected list stays usable after the listing call has returned. The
// equality lets a test compare whole lists, order included.
struct TItem {
  std::string name, file;
  bool operator==(const TItem& o) const { return name == o.name && file == o.file; }
};

// The callback given to MktGetItemList. The context must be the vector that List passes, since the
// cast cannot check it.
void Collect(const TMktItem& item, void* context)
{
  static_cast<std::vector<TItem>*>(context)->push_back({item.name, item.file});
}

class MetaStockFolderTest : public ::testing::Test {
protected:
  // The reader's calls take no handle, so an open file is state shared between tests. Closing here
  // keeps one test from leaving it to the next.
  void TearDown() override { MktFileClose(); }

  // Ends in a slash because the tests form paths by plain joining, as in dir + "F1.DAT".
  std::string Folder(const std::string& name)
  {
    const QString path = root_.FilePath(QString::fromStdString(name));
    QDir().mkpath(path);
    return path.toStdString() + "/";
  }

  std::string Write(const std::string& name, const std::vector<TMsGenSecurity>& list, bool emaster = true)
  {
    const std::string dir = Folder(name);
    // EXPECT and not ASSERT, because an ASSERT returns without a value and does not compile in a
    // function that returns one.
    EXPECT_TRUE(WriteMetaStockFolder(dir, list, emaster));
    return dir;
  }

  // Every bar of an open; the request in req.
  std::vector<TMktBarRecord> ReadAll(const char* vendor, const std::string& dir, const char* file,
                                     int32_t& rc, TMktRequest& req)
  {
    req = TMktRequest{};
    std::vector<TMktBarRecord> bars;
    // A positive result means the file is open and must be read and closed; errors are negative
    // and leave nothing to close here.
    rc = MktFileOpen(vendor, dir.c_str(), file, &req);
    if (rc > 0) {
      TMktBarRecord b{};
      while (MktReadBar(&b))
        bars.push_back(b);
      MktFileClose();
    }
    return bars;
  }

  // Goes through ReadAll so that the file is read to its end and closed again before the next
  // open.
  int32_t OpenResult(const char* vendor, const std::string& dir, const char* file)
  {
    TMktRequest req{};
    int32_t rc = 0;
    ReadAll(vendor, dir, file, rc, req);
    return rc;
  }

  // The return value of the listing is the number of items or a negative error code. It is handed
  // out only when the caller asks for it.
  std::vector<TItem> List(const char* vendor, const std::string& dir, int32_t* rc = nullptr)
  {
    std::vector<TItem> items;
    const int32_t n = MktGetItemList(vendor, dir.c_str(), &Collect, &items);
    if (rc)
      *rc = n;
    return items;
  }

  TTempRoot root_;
};

TEST_F(MetaStockFolderTest, RecordsOfEveryFieldCountCarryTheGeneratorValues)
{
  std::vector<TMsGenSecurity> list;
  int32_t no = 1;
  // Gives the numbers 1 to 4 to daily files of five to eight fields and 5 to 8 to the intraday
  // ones.
  for (char interval : {'D', 'I'})
    for (int fields = 5; fields <= 8; ++fields)
      list.push_back(Security(no++, fields, interval));
  const std::string dir = Write("ms", list);
  for (const TMsGenSecurity& s : list) {
    std::vector<TGenBar> want;
    // Runs the generator again with the same settings and seed, so the expected bars do not pass
    // through the files under test.
    GenerateBars(s.prices, [&](const TGenBar& b) { want.push_back(b); });
    const uint8_t bits = MsFieldBitsForCount(s.fields, s.prices.interval == 'I');
    int32_t rc = 0;
    TMktRequest req{};
    const std::string file = MsDataFileName(s.fileNo);
    const std::vector<TMktBarRecord> bars = ReadAll("MS", dir, file.c_str(), rc, req);
    SCOPED_TRACE(file + " fields " + std::to_string(s.fields) + " " + s.prices.interval);
    ASSERT_EQ(rc, 1);
    EXPECT_EQ(req.interval, s.prices.interval);
    EXPECT_EQ(req.priceFormat, 2);
    ASSERT_EQ(req.barCount, int32_t(want.size()));
    ASSERT_EQ(bars.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
      const TGenBar& w = want[i];
      const bool hasTime = bits & msTime;
      // The minute counts from midnight and becomes a fraction of a day: 9:30 is 570 / 1440.
      // Records without a time field carry the bare date.
      const TDateTime date = EncodeDate(w.day.y, w.day.m, w.day.d) + (hasTime ? w.minute / 1440.0 : 0.0);
      ASSERT_NEAR(bars[i].date, date, 1e-9) << i;
      // The generator works in doubles and the file holds 24-bit values. Narrowing the expected
      // value the same way allows an exact comparison.
      const float close = static_cast<float>(w.close);
      EXPECT_EQ(bars[i].close, close) << i;
      EXPECT_EQ(bars[i].high, static_cast<float>(w.high)) << i;
      EXPECT_EQ(bars[i].low, static_cast<float>(w.low)) << i;
      // A missing open takes the close; missing volume or interest is 0.
      EXPECT_EQ(bars[i].open, bits & msOpen ? static_cast<float>(w.open) : close) << i;
      EXPECT_EQ(bars[i].volume, bits & msVolume ? static_cast<float>(w.volume) : 0.0f) << i;
      EXPECT_EQ(bars[i].openInterest, bits & msOpenInterest ? static_cast<float>(w.openInterest) : 0.0f) << i;
    }
  }
}

TEST_F(MetaStockFolderTest, CodesIndexesAndListings)
{
  std::vector<TMsGenSecurity> list = {Security(1), Security(2), Security(300), Security(301)};
  list[1].longName.clear();   // no long name: the MASTER name stays
  const std::string dir = Write("ms", list);

  // Open by file name in any case, or by symbol.
  for (const char* vendor : {"MS", "MSA", "MSFL", "MSFLS", "ms"}) {
    EXPECT_EQ(OpenResult(vendor, dir, "F1.DAT"), 1) << vendor;
    EXPECT_EQ(OpenResult(vendor, dir, "f2.dat"), 1) << vendor;
    EXPECT_EQ(OpenResult(vendor, dir, "F300.MWD"), 1) << vendor;
    EXPECT_EQ(OpenResult(vendor, dir, "sym301"), 1) << vendor;
    // The indexes were read but have no such entry, hence mktRecordNotFound. mktFileNotFound is
    // the answer when the index or the data file itself is absent.
    EXPECT_EQ(OpenResult(vendor, dir, "F7.DAT"), mktRecordNotFound) << vendor;
    EXPECT_EQ(OpenResult(vendor, dir, "NOSUCH"), mktRecordNotFound) << vendor;
  }
  // CompuTrac reads MASTER alone: nothing above 255, no long names.
  EXPECT_EQ(OpenResult("CT", dir, "F2.DAT"), 1);
  EXPECT_EQ(OpenResult("CT", dir, "F300.MWD"), mktRecordNotFound);

  // Long names come from EMASTER, which covers 1 to 255. 300 and 301 therefore keep their short
  // names although the generator was given long ones.
  const std::vector<TItem> byName = {{"Long name of security 1", "F1.DAT"},
                                     {"Short 2", "F2.DAT"},
                                     {"Short 300", "F300.MWD"},
                                     {"Short 301", "F301.MWD"}};
  const std::vector<TItem> bySymbol = {
      {"SYM1", "F1.DAT"}, {"SYM2", "F2.DAT"}, {"SYM300", "F300.MWD"}, {"SYM301", "F301.MWD"}};
  int32_t rc = 0;
  EXPECT_EQ(List("MS", dir, &rc), byName);
  EXPECT_EQ(rc, 4);
  EXPECT_EQ(List("MSFL", dir), byName);
  EXPECT_EQ(List("MSA", dir), bySymbol);
  EXPECT_EQ(List("MSFLS", dir), bySymbol);
  EXPECT_EQ(List("CT", dir), (std::vector<TItem>{{"Short 1", "F1.DAT"}, {"Short 2", "F2.DAT"}}));

  // A listed security whose data file is gone is not offered.
  QFile::remove(QString::fromStdString(dir + "F2.DAT"));
  EXPECT_EQ(List("MSA", dir).size(), 3u);
  // The index still lists the security, so the missing thing is the file and not the record.
  EXPECT_EQ(OpenResult("MS", dir, "F2.DAT"), mktFileNotFound);

  // An unknown vendor code is refused before any item is handed to the callback.
  EXPECT_EQ(List("XYZ", dir, &rc).size(), 0u);
  EXPECT_EQ(rc, mktInvalidParam);
  List("MS", Folder("empty"), &rc);
  EXPECT_EQ(rc, mktFileNotFound);
  EXPECT_EQ(OpenResult("MS", Folder("empty"), "F1.DAT"), mktFileNotFound);
  EXPECT_EQ(OpenResult("MS", dir + "missing/", "F1.DAT"), mktFileNotFound);
}

TEST_F(MetaStockFolderTest, NamesAreFoundWithoutRegardToCase)
{
  const std::string dir = Write("ms", {Security(1), Security(2), Security(256)});
  QDir d(QString::fromStdString(dir));
  ASSERT_TRUE(d.rename("MASTER", "Master"));
  ASSERT_TRUE(d.rename("EMASTER", "emaster"));
  ASSERT_TRUE(d.rename("XMASTER", "XMaster"));
  ASSERT_TRUE(d.rename("F1.DAT", "f1.dat"));
  ASSERT_TRUE(d.rename("F2.DAT", "F2.mwd"));       // either extension
  ASSERT_TRUE(d.rename("F256.MWD", "F256.dat"));
  for (const char* file : {"F1.DAT", "f1.dat", "F2.DAT", "F256.MWD", "SYM256"})
    EXPECT_EQ(OpenResult("MS", dir, file), 1) << file;
  EXPECT_EQ(List("MS", dir).size(), 3u);
  EXPECT_EQ(List("MS", dir)[0].name, "Long name of security 1");

  // The exact spelling first where two differ only in case.
  std::vector<TMsGenSecurity> other = {Security(1, 7, 'D', 5)};
  const std::string two = Write("two", other);
  // Puts a file of 40 bars beside the one of 5, their names differing in case. Reading 5 bars
  // proves that the exact spelling was chosen. This needs a file system that tells case apart, as
  // the copy does not overwrite an existing file.
  ASSERT_TRUE(QFile::copy(QString::fromStdString(dir + "f1.dat"), QString::fromStdString(two + "f1.DAT")));
  TMktRequest req{};
  int32_t rc = 0;
  EXPECT_EQ(ReadAll("MS", two, "F1.DAT", rc, req).size(), 5u);
}

TEST_F(MetaStockFolderTest, TimeFramesAndDecimals)
{
  std::vector<TMsGenSecurity> list = {Security(1), Security(2), Security(3), Security(4), Security(5)};
  // Sets the time frame letter of the index apart from the interval of the prices. 'Y' must come
  // back as 'A', and 'Q' is refused with mktInvalidParam.
  list[0].timeFrame = 'Y';
  list[1].timeFrame = 'Q';
  list[2].prices.interval = 'W';
  list[3].prices.interval = 'M';
  list[3].prices.decimals = 0;
  list[4].prices.decimals = 4;
  list[4].prices.startPrice = 1.5;
  const std::string dir = Write("ms", list);
  const struct {
    const char* file;
    int32_t rc;
    char interval;
    int32_t format;
  } cases[] = {{"F1.DAT", 1, 'A', 2},
               {"F2.DAT", mktInvalidParam, 0, 0},
               {"F3.DAT", 1, 'W', 2},
               {"F4.DAT", 1, 'M', 0},
               {"F5.DAT", 1, 'D', 4}};
  for (const auto& c : cases) {
    TMktRequest req{};
    int32_t rc = 0;
    ReadAll("MS", dir, c.file, rc, req);
    EXPECT_EQ(rc, c.rc) << c.file;
    // After a refused open the request is not examined, so the zeros in the row of F2.DAT are
    // fillers.
    if (rc > 0) {
      EXPECT_EQ(req.interval, c.interval) << c.file;
      EXPECT_EQ(req.priceFormat, c.format) << c.file;
    }
  }
}

std::string ReadBytes(const std::string& path)
{
  QFile f(QString::fromStdString(path));
  f.open(QIODevice::ReadOnly);
  return f.readAll().toStdString();
}

// Truncates and rewrites the existing file instead of replacing it, which
// ChangedIndexIsSeenOnTheNextOpen relies on.
void WriteBytes(const std::string& path, const std::string& bytes)
{
  QFile f(QString::fromStdString(path));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(bytes.data(), static_cast<qint64>(bytes.size()));
}

// One price written with more decimals anywhere in a long file raises the
// format; a volume never does, nor a field after the close when there is no open.
TEST_F(MetaStockFolderTest, OnePriceSetsTheDecimals)
{
  // The generated prices have two decimals, so 99.5 leaves the format at 2, while 99.125 raises it
  // to 3 and 7.0625 to 4. Record 1200 is the last one, which shows that the scan reaches the end
  // of the file.
  const struct {
    int fields;
    size_t record;   // 1-based
    int field;       // 0 open, 1 high, 2 low, 3 close, 4 volume
    float value;
    int32_t format;
  } cases[] = {
      {7, 1100, 3, 12.345f, 3}, {7, 3, 0, 12.3456f, 4}, {7, 1200, 1, 99.5f, 2},
      {5, 700, 4, 0.125f, 2},   {5, 1200, 1, 99.125f, 3}, {6, 513, 2, 7.0625f, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.fields) + " fields, record " + std::to_string(c.record));
    // The position of the case in the table names the folder, so each case gets a fresh one.
    const std::string dir = Write("d" + std::to_string(&c - cases), {Security(1, c.fields, 'D', 1200)});
    const TMsLayout l = MsLayoutOf(MsFieldBitsForCount(c.fields, false));
    const int8_t at[] = {l.open, l.high, l.low, l.close, l.volume};
    ASSERT_GE(at[c.field], 0);
    std::string bytes = ReadBytes(dir + "F1.DAT");
    ASSERT_EQ(bytes.size(), 1201 * size_t(l.length));
    // The header takes the room of one record, so the 1-based record r starts at r * length. With
    // five fields, 20 bytes, the volume of record 700 is at 700 * 20 + 16 = 14016.
    ASSERT_TRUE(FloatToMbf(c.value, reinterpret_cast<uint8_t*>(bytes.data()) + c.record * l.length + at[c.field]));
    WriteBytes(dir + "F1.DAT", bytes);
    TMktRequest req{};
    int32_t rc = 0;
    EXPECT_EQ(ReadAll("MS", dir, "F1.DAT", rc, req).size(), 1200u);
    EXPECT_EQ(req.priceFormat, c.format);
  }
}

TEST_F(MetaStockFolderTest, IndexesThatDisagree)
{
  const std::string dir = Write("ms", {Security(1), Security(2), Security(3), Security(300)});
  // EMASTER: its entry 2 now names file 9 (gone from MASTER); 3's record is cut.
  std::string e = ReadBytes(dir + "EMASTER");
  // Records of EMASTER are 192 bytes and the first is the header, so entry 2 starts at 384 and its
  // file number is the byte at 386. Cutting at 576 keeps the header and the entries 1 and 2.
  e[192 * 2 + 2] = 9;
  e.resize(192 * 3);
  WriteBytes(dir + "EMASTER", e);
  EXPECT_EQ(List("MS", dir), (std::vector<TItem>{{"Long name of security 1", "F1.DAT"},
                                                  {"Short 2", "F2.DAT"},
                                                  {"Short 3", "F3.DAT"},
                                                  {"Short 300", "F300.MWD"}}));

  // A damaged EMASTER or XMASTER is skipped with a warning; the other indexes
  // still serve.
  TWarnings warnings;
  // 100 bytes are less than one 192-byte record.
  WriteBytes(dir + "EMASTER", std::string(100, '\0'));
  std::string x = ReadBytes(dir + "XMASTER");
  x[0] = 'X';
  WriteBytes(dir + "XMASTER", x);
  // Security 300 was listed in XMASTER alone and disappears with it. The names fall back to the
  // short ones of MASTER.
  EXPECT_EQ(List("MS", dir).size(), 3u);
  EXPECT_EQ(List("MS", dir)[0].name, "Short 1");
  EXPECT_TRUE(warnings.Contains("EMASTER is damaged"));
  EXPECT_TRUE(warnings.Contains("XMASTER is damaged"));
  EXPECT_EQ(OpenResult("MS", dir, "F1.DAT"), 1);
  EXPECT_EQ(OpenResult("MS", dir, "F300.MWD"), mktRecordNotFound);

  // Without MASTER, EMASTER stands for 1 to 255; XMASTER alone for the rest.
  const std::string alone = Write("alone", {Security(4), Security(400)});
  QFile::remove(QString::fromStdString(alone + "MASTER"));
  EXPECT_EQ(List("MS", alone), (std::vector<TItem>{{"Long name of security 4", "F4.DAT"},
                                                    {"Short 400", "F400.MWD"}}));
  EXPECT_EQ(OpenResult("MS", alone, "F4.DAT"), 1);
  // CompuTrac does not turn to EMASTER, so without MASTER the folder has no index for it.
  EXPECT_EQ(OpenResult("CT", alone, "F4.DAT"), mktFileNotFound);
  QFile::remove(QString::fromStdString(alone + "EMASTER"));
  EXPECT_EQ(OpenResult("MS", alone, "F400.MWD"), 1);
  // XMASTER still makes this a readable folder, so the answer is a missing record and not a
  // missing file.
  EXPECT_EQ(OpenResult("MS", alone, "F4.DAT"), mktRecordNotFound);
}

TEST_F(MetaStockFolderTest, DamagedDataFiles)
{
  const std::string dir = Write("ms", {Security(1, 7, 'D', 10)});
  const std::string good = ReadBytes(dir + "F1.DAT");
  const size_t len = 28;
  ASSERT_EQ(good.size(), 11 * len);
  // Replaces the data file and reads it again. The indexes stay as they are, so a change in the
  // result comes from the data file.
  auto count = [&](const std::string& bytes, int32_t& rc) {
    WriteBytes(dir + "F1.DAT", bytes);
    TMktRequest req{};
    return ReadAll("MS", dir, "F1.DAT", rc, req).size();
  };
  int32_t rc = 0;
  // A header with no records answers as a text file with only a header does.
  std::string headerOnly = good.substr(0, len);
  // Bytes 2 and 3 of the header hold the number of records, low byte first, with the header
  // counted in: 11 for ten bars. A count of 1 therefore means no bars, and the 4 set further down
  // means three.
  headerOnly[2] = 1;
  headerOnly[3] = 0;
  EXPECT_EQ(count(headerOnly, rc), 0u);
  EXPECT_EQ(rc, mktRecordNotFound);
  // Shorter than one record.
  EXPECT_EQ(count(good.substr(0, len - 1), rc), 0u);
  EXPECT_EQ(rc, mktFileRead);
  // A header count beyond the file: the records that are there.
  std::string cut = good.substr(0, 6 * len + 10);
  EXPECT_EQ(count(cut, rc), 5u);
  EXPECT_EQ(rc, 1);
  // A header count below the file: that many.
  std::string fewer = good;
  fewer[2] = 4;
  EXPECT_EQ(count(fewer, rc), 3u);
  // A record whose date does not convert ends the read, the bars before it kept.
  std::string bad = good;
  // Four bytes 0x7F read as a number just below 0.5, which is no date. It lands in record 4, so
  // the three bars before it remain.
  std::memset(&bad[4 * len], 0x7F, 4);
  TWarnings warnings;
  EXPECT_EQ(count(bad, rc), 3u);
  EXPECT_EQ(rc, 1);
  EXPECT_TRUE(warnings.Contains("record 4 has no valid date"));
  // Dates near the month of the records before them that are no dates.
  const float before = MbfToFloat(reinterpret_cast<const uint8_t*>(good.data()) + 3 * len);
  const float monthBase = std::floor(before / 100) * 100;
  for (float date : {monthBase + 32, monthBase, before + 0.5f, -before, monthBase + 100 + 32}) {
    bad = good;
    ASSERT_TRUE(FloatToMbf(date, reinterpret_cast<uint8_t*>(bad.data()) + 4 * len));
    EXPECT_EQ(count(bad, rc), 3u) << date;
  }
  bad = good;
  // With the very first date invalid there is no bar to keep, so the open fails instead of
  // succeeding with none.
  std::memset(&bad[len], 0, 4);
  EXPECT_EQ(count(bad, rc), 0u);
  EXPECT_EQ(rc, mktFileRead);
}

// Every prefix of every file of a folder, and bytes flipped at random: the reader
// answers, never reads past what it has (the sanitizer build checks that).
TEST_F(MetaStockFolderTest, CutAndDamagedFoldersNeverCrash)
{
  const std::string dir = Write("ms", {Security(1, 5, 'D', 6), Security(2, 8, 'I', 6), Security(260, 6, 'D', 6)});
  // Takes up the many warnings that the damaged files cause; their texts are not checked.
  TWarnings quiet;
  for (const char* name : {"MASTER", "EMASTER", "XMASTER", "F1.DAT", "F2.DAT", "F260.MWD"}) {
    const std::string whole = ReadBytes(dir + name);
    for (size_t n = 0; n <= whole.size(); ++n) {
      WriteBytes(dir + name, whole.substr(0, n));
      for (const char* file : {"F1.DAT", "F2.DAT", "F260.MWD"}) {
        TMktRequest req{};
        int32_t rc = 0;
        const size_t bars = ReadAll("MSFL", dir, file, rc, req).size();
        // Either the open succeeds with 1 and delivers exactly the announced number of bars, at
        // least one, or it fails with a negative code. A result of 0 is not accepted.
        ASSERT_TRUE(rc == 1 ? bars == size_t(req.barCount) && bars > 0 : rc < 0) << name << " " << n;
      }
      List("MS", dir);
    }
    // Restores the file so that one file at a time is damaged.
    WriteBytes(dir + name, whole);
  }
  // The fixed seed repeats the same damage on every run, so the round number in a failure is
  // enough to find the case again.
  pricegen::TRandom rnd(5);
  for (int round = 0; round < 300; ++round) {
    const char* names[] = {"MASTER", "EMASTER", "XMASTER", "F1.DAT", "F2.DAT", "F260.MWD"};
    const std::string name = names[rnd.Next() % 6];
    const std::string whole = ReadBytes(dir + name);
    std::string damaged = whole;
    // Two of the four writes may hit the same byte or write the value already there, so a round
    // can change fewer than four bytes.
    for (int k = 0; k < 4; ++k)
      damaged[rnd.Next() % damaged.size()] = static_cast<char>(rnd.Next());
    WriteBytes(dir + name, damaged);
    for (const char* file : {"F1.DAT", "F2.DAT", "F260.MWD", "SYM2"}) {
      TMktRequest req{};
      int32_t rc = 0;
      const size_t bars = ReadAll("MS", dir, file, rc, req).size();
      ASSERT_TRUE(rc == 1 ? bars == size_t(req.barCount) : rc < 0) << name << " round " << round;
    }
    List("MSA", dir);
    WriteBytes(dir + name, whole);
  }
}

// The folder's indexes are kept between opens: an index rewritten in place,
// with its size unchanged and even its modification time put back, is read
// again on the next open.
TEST_F(MetaStockFolderTest, ChangedIndexIsSeenOnTheNextOpen)
{
  const std::string dir = Write("ms", {Security(1), Security(2), Security(300)});
  const std::string other = Write("other", {Security(1), Security(3), Security(301)});
  // Brings in the data files that the other indexes name, so that the results below depend on the
  // indexes and not on missing files.
  for (const char* data : {"F3.DAT", "F301.MWD"})
    WriteBytes(dir + data, ReadBytes(other + data));
  const char* const indexes[] = {"MASTER", "EMASTER", "XMASTER"};
  // Equal sizes are the point of the test: a changed index must not be given away by its length.
  for (const char* index : indexes)
    ASSERT_EQ(ReadBytes(dir + index).size(), ReadBytes(other + index).size()) << index;
  // Past the span within which a fresh file time is not trusted.
  const auto settle = [] { std::this_thread::sleep_for(std::chrono::milliseconds(300)); };
  settle();

  const auto opens = [&] {
    std::vector<int32_t> rc;
    for (const char* file : {"F2.DAT", "F3.DAT", "SYM300", "SYM301"})
      rc.push_back(OpenResult("MS", dir, file));
    return rc;
  };
  // The first indexes list 2 and 300, the others 3 and 301, so each swap turns all four answers
  // around. The files are asked for by name and the extended ones by symbol, which covers both
  // ways of looking up.
  const std::vector<int32_t> first = {1, mktRecordNotFound, 1, mktRecordNotFound};
  const std::vector<int32_t> second = {mktRecordNotFound, 1, mktRecordNotFound, 1};
  EXPECT_EQ(opens(), first);
  EXPECT_EQ(opens(), first);
  EXPECT_EQ(List("MSA", dir)[1].name, "SYM2");

  std::vector<std::string> before;
  for (const char* index : indexes) {
    before.push_back(ReadBytes(dir + index));
    WriteBytes(dir + index, ReadBytes(other + index));
  }
  EXPECT_EQ(opens(), second);
  EXPECT_EQ(List("MSA", dir)[1].name, "SYM3");

  // Back to the first indexes, each keeping the modification time it had.
  settle();
  // Reads the indexes once more after the pause, so that what the reader keeps belongs to settled
  // file times before they are put back.
  EXPECT_EQ(opens(), second);
  for (size_t i = 0; i < 3; ++i) {
    const std::string path = dir + indexes[i];
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    WriteBytes(path, before[i]);
    // Once the times are restored, neither the size nor the modification time differs from what
    // the reader saw at its last open. utimensat cannot set the change time of the inode, which
    // moves on.
    const timespec times[2] = {st.st_atim, st.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
  }
  EXPECT_EQ(opens(), first);

  // A data file that appears later is found by the next open.
  QFile::remove(QString::fromStdString(dir + "F2.DAT"));
  EXPECT_EQ(OpenResult("MS", dir, "F2.DAT"), mktFileNotFound);
  settle();
  // Asked twice, with a pause between, so that a remembered failure would be in place when the
  // file appears.
  EXPECT_EQ(OpenResult("MS", dir, "F2.DAT"), mktFileNotFound);
  // Any valid data file will do here, since the index entry for 2 is unchanged and only the file
  // was absent.
  WriteBytes(dir + "F2.DAT", ReadBytes(other + "F1.DAT"));
  EXPECT_EQ(OpenResult("MS", dir, "F2.DAT"), 1);
}

}  // namespace
