/*
 * Tests charts from end to end: price files are written to a temporary root, registered as chart
 * records, loaded through TChart::CreateFromRecord and then queried. The fixture's Write must come
 * before Load or LoadOk, and each load adds a new record whose number stays in lastChartNo_ for
 * tests that open the same record again. Further tests combine two files into a spread, compress
 * days into weeks or months, and reload after the file was damaged. The remaining ones cover date
 * lookup, ranges and texts, and a few build lists or charts in memory without a file.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <cmath>
#include <fcntl.h>
#include <functional>
#include <sys/file.h>
#include <unistd.h>

#include "support/chartfixtures.h"
#include "core/data/chart.h"
#include "core/data/pricefile.h"
#include "core/text/priceformat.h"

namespace {

// A Monday, so Weekdays lists counted from here start with a full week: bars 1 to 5 are 1 to 5
// January and bar 6 is Monday the 8th.
const TDateTime kMon1Jan2024 = EncodeDate(2024, 1, 1);

// Holds the temporary root and the holiday setting for the length of one test. Members are
// destroyed in reverse order, so the root goes before the holiday scope ends.
class ChartTest : public ::testing::Test {
protected:
  // Writes the bars as a price file of the temporary root.
  void Write(const QString& file, const std::vector<TFixtureBar>& bars, bool intraday = false)
  {
    root_.WriteFile(file, PriceFileText(bars, intraday));
  }
  // Returns the chart even when loading fails, with the outcome in ok, so that failure tests can
  // inspect what is left. The record type, 'D' or 'I', is separate from the file's contents; the
  // caller has to choose one that fits the test.
  std::unique_ptr<TChart> Load(const QString& file, const TLoadRequest& request, bool& ok,
                               QChar type = QChar('D'))
  {
    lastChartNo_ = AddChartRecord(root_, QStringLiteral("Test ") + file, file, type);
    return TChart::CreateFromRecord(lastChartNo_, ok, request);
  }
  // Uses EXPECT because ASSERT can't be used in a function that returns a value. After a failed
  // load the test goes on with the returned chart.
  std::unique_ptr<TChart> LoadOk(const QString& file, const TLoadRequest& request, QChar type = QChar('D'))
  {
    bool ok = false;
    auto chart = Load(file, request, ok, type);
    EXPECT_TRUE(ok) << file.toStdString();
    return chart;
  }
  // Calendar days of January 2024 (weekends included), first..last.
  static std::vector<TDateTime> JanuaryDays(int first, int last)
  {
    std::vector<TDateTime> days;
    for (int d = first; d <= last; ++d)
      days.push_back(EncodeDate(2024, 1, d));
    return days;
  }

  THolidayScope holidays_{QByteArray()};
  TTempRoot root_;
  int32_t lastChartNo_ = 0;
  // Descriptor that holds the file lock in the reload test, or -1 when no lock is held.
  int locked_ = -1;
};

// Asking for 500 bars of a 300 bar file gives the 300 there are. As many future bars follow the
// real ones, so the total is 600 and the numbering runs on through both parts.
TEST_F(ChartTest, LoadLastBarsOfAShortFileAndReload)
{
  Write("d300.csv", DailyBars(Weekdays(kMon1Jan2024, 300)));
  auto chart = LoadOk("d300.csv", LastBars(500));
  ASSERT_EQ(chart->BarCount(), 300);
  EXPECT_EQ(chart->TotalBarCount(), 600);
  for (int n = 1; n <= chart->TotalBarCount(); ++n)
    ASSERT_EQ(chart->Bar(n).Number, n);
  EXPECT_EQ(chart->StartDate(), kMon1Jan2024);
  EXPECT_EQ(chart->Interval(), 'D');
  EXPECT_EQ(chart->ChartNo(), lastChartNo_);
  EXPECT_EQ(chart->DataFile(), "d300.csv");
  EXPECT_EQ(chart->GetVendor(), "QVI");

  ASSERT_TRUE(chart->Bars()->ReloadCount(10));
  EXPECT_EQ(chart->BarCount(), 10);
  EXPECT_EQ(chart->TotalBarCount(), 20);
  // Fixture closes start at 10 and rise by 1, so 19 is the tenth row of the file. The shorter
  // reload therefore counts forward from the chart's start date; the last ten rows would have
  // ended at 309.
  EXPECT_EQ(chart->Close(10), 19.0f);

  // A mode 2 chart reloads from where its data began.
  TLoadRequest from;
  from.loadMode = 2;
  from.loadCount = 500;
  from.startDate = EncodeDate(2024, 1, 10);
  auto dated = LoadOk("d300.csv", from);
  EXPECT_EQ(dated->StartDate(), EncodeDate(2024, 1, 10));
  // 10 January is the eighth weekday of the file, so rows before it must stay out both on the
  // first load and after the reload.
  const int32_t count = dated->BarCount();
  ASSERT_TRUE(dated->Reload());
  EXPECT_EQ(dated->BarCount(), count);
  EXPECT_EQ(dated->Bar(1).Date, EncodeDate(2024, 1, 10));
}

// A reload that reads nothing keeps the bars the chart had and tells why; the
// next reload of a sound file takes its bars.
TEST_F(ChartTest, FailedReloadKeepsTheBars)
{
  const QString path = root_.FilePath(QStringLiteral("d.csv"));
  // Each case damages the file in its own way and names the load result expected afterwards. An
  // empty file and a bare header both count as no record found, a row cut short is a read error,
  // and a file that can't be opened or is locked gives -1.
  const struct {
    const char* name;
    std::function<void()> damage;
    int32_t result;
  } cases[] = {
      {"emptied", [&] { root_.WriteFile("d.csv", QByteArray()); }, mktRecordNotFound},
      {"only a header", [&] { root_.WriteFile("d.csv", "Date,Open,High,Low,Close\n"); }, mktRecordNotFound},
      {"cut inside the first row", [&] { root_.WriteFile("d.csv", "Date,Open,High,Low,Close\n2024-01-0"); },
       mktFileRead},
      {"gone", [&] { QFile::remove(path); }, -1},
      {"locked by a writer", [&] {
         // A flock lock belongs to the open file description, not to the process. The chart's own
         // open of the same path therefore conflicts with this one, even though both happen in
         // this test.
         const int fd = ::open(path.toUtf8().constData(), O_RDONLY);
         ASSERT_GE(fd, 0);
         ASSERT_EQ(::flock(fd, LOCK_EX), 0);
         // Stored after the lock is taken, so the loop knows it has a descriptor to close.
         locked_ = fd;
       }, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A sound file and a new chart for each case keep one kind of damage from affecting the next.
    Write("d.csv", DailyBars(Weekdays(kMon1Jan2024, 40)));
    auto chart = LoadOk("d.csv", LastBars(500));
    ASSERT_EQ(chart->BarCount(), 40);
    // The values to compare with are taken before the damage. With 40 rows the last close is 49,
    // and the highest high is one above it, 50.
    const float close = chart->Close(40);
    const TDateTime last = chart->LastSlotDate();
    c.damage();
    EXPECT_FALSE(chart->Reload());
    // The result tells of the failed attempt, while the bars, future bars, start date and range
    // checked below still come from the earlier load.
    EXPECT_EQ(chart->Bars()->LoadResult(), c.result);
    EXPECT_EQ(chart->BarCount(), 40);
    EXPECT_EQ(chart->TotalBarCount(), 80);
    EXPECT_EQ(chart->Close(40), close);
    EXPECT_EQ(chart->LastSlotDate(), last);
    EXPECT_EQ(chart->StartDate(), kMon1Jan2024);
    EXPECT_EQ(chart->Interval(), 'D');
    EXPECT_EQ(chart->PriceFormat(), 2);
    EXPECT_EQ(chart->MaxHigh(), close + 1.0f);
    // Closing the descriptor releases the lock. It has to happen before the reload below, which
    // would otherwise meet the lock again.
    if (locked_ >= 0) {
      ::close(locked_);
      locked_ = -1;
    }
    Write("d.csv", DailyBars(Weekdays(kMon1Jan2024, 45)));
    EXPECT_TRUE(chart->Reload());
    EXPECT_EQ(chart->BarCount(), 45);
    // After success the same value holds the number of bars read.
    EXPECT_EQ(chart->Bars()->LoadResult(), 45);
  }
  // The text for -1 depends on the vendor: the QVI one, given here in lower case, speaks of the
  // file, while TXT gets the general text for that code.
  EXPECT_EQ(ReadFailureText(-1, QStringLiteral("qvi")),
            "the data file is missing or in use by another application");
  EXPECT_EQ(ReadFailureText(-1, QStringLiteral("TXT")), "Invalid Param");
  EXPECT_EQ(ReadFailureText(0, QStringLiteral("MS")), "no bars were read");
  EXPECT_EQ(ReadFailureText(mktFileNotFound, QStringLiteral("MS")), "File Not Found");
}

TEST_F(ChartTest, UnreadableFileOrMissingRecordFails)
{
  // Set to true beforehand, so the check proves that the failed load cleared it. The same is done
  // in the other failure tests.
  bool ok = true;
  auto chart = Load("missing.csv", LastBars(100), ok);
  EXPECT_FALSE(ok);
  EXPECT_EQ(chart->BarCount(), 0);

  Write("d.csv", DailyBars(Weekdays(kMon1Jan2024, 3)));
  ok = true;
  // The number lies past the last one added, so no record has it. The chart still keeps the number
  // asked for, but has neither record nor list, and its count and name must cope with that.
  auto unknown = TChart::CreateFromRecord(lastChartNo_ + 50, ok, LastBars(10));
  EXPECT_FALSE(ok);
  EXPECT_EQ(unknown->ChartNo(), lastChartNo_ + 50);
  EXPECT_EQ(unknown->Record(), nullptr);
  EXPECT_EQ(unknown->Bars(), nullptr);
  EXPECT_EQ(unknown->BarCount(), 0);
  EXPECT_EQ(unknown->GetName(), "");

  // Neither this chart nor the loose list below was opened from a record, so there is nothing to
  // read from and the calls must return false.
  TChart bare;
  EXPECT_FALSE(bare.Reload());
  TBarList loose;
  EXPECT_FALSE(loose.Load(1, 10, 0));
  EXPECT_FALSE(loose.Reload(1, 10, 0));
}

// The result is fOuter * (fOwn * own op fOther * other), with the chart's own price on the left.
// For the fifth case that is 0.5 * (3 * 4 - 2 * 1) = 5. An unknown operator leaves the other price
// out: '?' gives 3 * (2 * 4) = 24.
TEST(SpreadPriceTest, OperatorsAndFactors)
{
  struct TCase {
    char op;
    double fOther, fOwn, fOuter;
    float other, own, expected;
  } cases[] = {
      {'+', 1, 1, 1, 2, 3, 5},     {'-', 1, 1, 1, 2, 3, 1},     {'*', 1, 1, 1, 2, 3, 6},
      {'/', 1, 1, 1, 2, 3, 1.5f},  {'-', 2, 3, 0.5, 1, 4, 5},   {'+', 10, 1, -1, 0.5f, 1, -6},
      {'?', 5, 2, 3, 9, 4, 24},    {0, 1, 1, 1, 100, 7, 7},
  };
  for (const TCase& c : cases)
    EXPECT_FLOAT_EQ(SpreadPrice(c.op, c.fOther, c.fOwn, c.fOuter, c.other, c.own), c.expected) << c.op;
}

// The own file covers days 1 to 10 and the other days 3 to 12, so days 3 to 10 remain. A day
// missing from either file drops out, and the bars left are numbered without a gap.
TEST_F(ChartTest, SpreadsKeepTheCommonDates)
{
  // Own closes 1..10 on days 1..10, other closes 3..12 on days 3..12.
  std::vector<TFixtureBar> own, other, ownGap, ownTwice;
  for (int d = 1; d <= 10; ++d) {
    const float c = static_cast<float>(d);
    own.push_back({EncodeDate(2024, 1, d), c, c + 2, c - 2, c, 5});
    if (d != 5)
      ownGap.push_back(own.back());
  }
  for (int d = 3; d <= 12; ++d) {
    // The other close is twice the day number, so the expected spread follows from the day alone:
    // on day 4, minus gives 4 - 8 = -4 and the quotient is 4 / 8 = 0.5.
    const float c = static_cast<float>(d) * 2;
    other.push_back({EncodeDate(2024, 1, d), c, c + 1, c - 1, c, 5});
  }
  Write("own.csv", own);
  Write("other.csv", other);
  Write("gap.csv", ownGap);

  struct TCase {
    const char* file;
    char op;
    std::vector<int> days;
    int format;
  } cases[] = {
      {"own.csv", '-', {3, 4, 5, 6, 7, 8, 9, 10}, 2},
      {"gap.csv", '-', {3, 4, 6, 7, 8, 9, 10}, 2},
      {"own.csv", '/', {3, 4, 5, 6, 7, 8, 9, 10}, 3},
      {"own.csv", '*', {3, 4, 5, 6, 7, 8, 9, 10}, 3},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " " + c.op);
    // The request names the second file by directory, name and vendor. The factors stay at their
    // defaults, which the expected values below take as 1.
    TLoadRequest r = LastBars(100);
    r.isSpread = true;
    r.spreadDir = root_.Path();
    r.spreadFile = "other.csv";
    r.spreadVendor = "QVI";
    r.spreadOp = c.op;
    auto chart = LoadOk(c.file, r);
    ASSERT_EQ(chart->BarCount(), static_cast<int32_t>(c.days.size()));
    // A difference keeps the two decimals format of its files, while quotients and products move
    // to format 3.
    EXPECT_EQ(chart->PriceFormat(), c.format);
    // The start date moves up to the first common day, 3 January, although the own file begins on
    // the 1st.
    EXPECT_EQ(chart->StartDate(), EncodeDate(2024, 1, c.days.front()));
    for (size_t i = 0; i < c.days.size(); ++i) {
      const TBar& b = chart->Bar(static_cast<int32_t>(i + 1));
      const float d = static_cast<float>(c.days[i]);
      EXPECT_EQ(b.Date, EncodeDate(2024, 1, c.days[i]));
      EXPECT_EQ(b.Number, static_cast<int32_t>(i + 1));
      EXPECT_FLOAT_EQ(b.Close, SpreadPrice(c.op, 1, 1, 1, 2 * d, d));
      // Both files open at their close, so the combined open and close must agree too.
      EXPECT_FLOAT_EQ(b.Open, b.Close);
      // The combined highs and lows may cross: the bar spans all four prices.
      const float h = SpreadPrice(c.op, 1, 1, 1, 2 * d + 1, d + 2);
      const float l = SpreadPrice(c.op, 1, 1, 1, 2 * d - 1, d - 2);
      EXPECT_FLOAT_EQ(b.High, std::max({h, l, b.Close, b.Open}));
      EXPECT_FLOAT_EQ(b.Low, std::min({h, l, b.Close, b.Open}));
      // Both files have a volume of 5, but a spread bar carries none.
      EXPECT_EQ(b.Volume, 0.0f);
    }
  }
}

// A series minus itself must give flat zero bars and still load as a valid chart. The second half
// uses prices below zero, where a range that started from 0 would report a high that was never
// reached.
TEST_F(ChartTest, SpreadOfEqualSeriesIsZeroAndNegativeSpreadsGetTheirRange)
{
  std::vector<TFixtureBar> a, b;
  for (int d = 1; d <= 6; ++d) {
    const float c = 10.0f + static_cast<float>(d);
    a.push_back({EncodeDate(2024, 1, d), c, c + 1, c - 1, c, 5});
    // Highs and lows cross here: high minus high is (c + 1) - (c + 22) = -21, but low minus low is
    // (c - 1) - (c + 19) = -20. The bar's high must therefore be -20 and its low -21.
    b.push_back({EncodeDate(2024, 1, d), c + 20, c + 22, c + 19, c + 21, 5});
  }
  Write("a.csv", a);
  Write("b.csv", b);

  TLoadRequest r = LastBars(100);
  r.isSpread = true;
  r.spreadDir = root_.Path();
  r.spreadFile = "a.csv";
  r.spreadVendor = "QVI";
  r.spreadOp = '-';
  auto zero = LoadOk("a.csv", r);
  ASSERT_EQ(zero->BarCount(), 6);
  EXPECT_EQ(zero->PriceFormat(), 2);
  for (int n = 1; n <= 6; ++n) {
    EXPECT_EQ(zero->Open(n), 0.0f);
    EXPECT_EQ(zero->High(n), 0.0f);
    EXPECT_EQ(zero->Low(n), 0.0f);
    EXPECT_EQ(zero->Close(n), 0.0f);
  }

  // a - b lies at -20 and -21: the range is that, not a max high of 0.
  r.spreadFile = "b.csv";
  auto negative = LoadOk("a.csv", r);
  float high, low;
  // Scanning the real bars must give the same range as the one the list keeps.
  negative->HighLowBetween(1, negative->BarCount(), high, low);
  EXPECT_LT(high, 0.0f);
  EXPECT_EQ(negative->MaxHigh(), high);
  EXPECT_EQ(negative->MinLow(), low);
}

// The own file loads well in both cases. In the first the second file does not exist, in the
// second it starts five days after the own file ends. Either way the chart must end up empty, with
// no future bars left over.
TEST_F(ChartTest, SpreadFailsWithoutItsSecondSeriesOrACommonDate)
{
  Write("early.csv", DailyBars(JanuaryDays(1, 5)));
  Write("late.csv", DailyBars(JanuaryDays(10, 15)));
  struct TCase {
    const char* other;
  } cases[] = {{"nowhere.csv"}, {"late.csv"}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.other);
    TLoadRequest r = LastBars(100);
    r.isSpread = true;
    r.spreadDir = root_.Path();
    r.spreadFile = c.other;
    r.spreadVendor = "QVI";
    r.spreadOp = '+';
    bool ok = true;
    auto chart = Load("early.csv", r, ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(chart->BarCount(), 0);
    EXPECT_EQ(chart->TotalBarCount(), 0);
  }
}

// A weekly bar takes the first open, the extreme high and low, the last close and the sum of the
// volumes. Its date is the last day traded in that week, not always a Friday.
TEST_F(ChartTest, WeeklyCompressionOverHolidaysAndMissingWeeks)
{
  // Week 1: Mon 8 - Fri 12 Jan; week 2: Wed 17 - Fri 19 (Monday and Tuesday
  // closed); then Mon 22, and Tue 30 after a missing week; Fri 2 Feb, Thu 8 Feb.
  const std::vector<TDateTime> days = {
      EncodeDate(2024, 1, 8),  EncodeDate(2024, 1, 9),  EncodeDate(2024, 1, 10), EncodeDate(2024, 1, 11),
      EncodeDate(2024, 1, 12), EncodeDate(2024, 1, 17), EncodeDate(2024, 1, 18), EncodeDate(2024, 1, 19),
      EncodeDate(2024, 1, 22), EncodeDate(2024, 1, 30), EncodeDate(2024, 2, 2),  EncodeDate(2024, 2, 8)};
  Write("w.csv", DailyBars(days));
  TLoadRequest r = LastBars(100);
  r.compression = 'W';
  auto chart = LoadOk("w.csv", r);
  EXPECT_EQ(chart->Interval(), 'W');

  // Daily closes run from 10 to 21, with the open 0.5 below, the high and low 1 away and volumes
  // in steps of 100. The first week holds closes 10 to 14, hence open 9.5, high 15, low 9 and
  // volume 1500. Tuesday 30 January and Friday 2 February share a week across the month's end,
  // while the empty week before them gives no bar.
  struct TWeek {
    TDateTime date;
    float open, high, low, close, volume;
  } weeks[] = {
      {EncodeDate(2024, 1, 12), 9.5f, 15, 9, 14, 100 + 200 + 300 + 400 + 500},
      {EncodeDate(2024, 1, 19), 14.5f, 18, 14, 17, 600 + 700 + 800},
      {EncodeDate(2024, 1, 22), 17.5f, 19, 17, 18, 900},
      {EncodeDate(2024, 2, 2), 18.5f, 21, 18, 20, 1000 + 1100},
      {EncodeDate(2024, 2, 8), 20.5f, 22, 20, 21, 1200},
  };
  ASSERT_EQ(chart->BarCount(), 5);
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    const TBar& b = chart->Bar(i + 1);
    EXPECT_EQ(b.Number, i + 1);
    EXPECT_EQ(b.Date, weeks[i].date);
    EXPECT_FLOAT_EQ(b.Open, weeks[i].open);
    EXPECT_FLOAT_EQ(b.High, weeks[i].high);
    EXPECT_FLOAT_EQ(b.Low, weeks[i].low);
    EXPECT_FLOAT_EQ(b.Close, weeks[i].close);
    EXPECT_FLOAT_EQ(b.Volume, weeks[i].volume);
  }
  // Future bars follow on Fridays.
  EXPECT_EQ(chart->Bar(6).Date, EncodeDate(2024, 2, 16));
  EXPECT_EQ(chart->Bar(7).Date, EncodeDate(2024, 2, 23));
}

// February 2023 is followed directly by February 2024. Comparing the month alone would merge them,
// so the year has to count as well.
TEST_F(ChartTest, MonthlyCompressionJoinsTheSameMonthOfTheSameYearOnly)
{
  const std::vector<TDateTime> days = {
      EncodeDate(2023, 1, 29), EncodeDate(2023, 1, 30), EncodeDate(2023, 1, 31), EncodeDate(2023, 2, 1),
      EncodeDate(2023, 2, 2),  EncodeDate(2023, 2, 27), EncodeDate(2023, 2, 28), EncodeDate(2024, 2, 1),
      EncodeDate(2024, 2, 2),  EncodeDate(2024, 2, 28), EncodeDate(2024, 2, 29), EncodeDate(2024, 3, 1)};
  Write("m.csv", DailyBars(days));
  TLoadRequest r = LastBars(100);
  r.compression = 'M';
  auto chart = LoadOk("m.csv", r);
  EXPECT_EQ(chart->Interval(), 'M');
  const TDateTime dates[] = {EncodeDate(2023, 1, 31), EncodeDate(2023, 2, 28), EncodeDate(2024, 2, 29),
                             EncodeDate(2024, 3, 1)};
  // Closes again run from 10 to 21 in file order. February 2023 holds 13 to 16, giving open 12.5
  // and close 16; February 2024 holds 17 to 20.
  const float opens[] = {9.5f, 12.5f, 16.5f, 20.5f};
  const float closes[] = {12, 16, 20, 21};
  const float volumes[] = {600, 400 + 500 + 600 + 700, 800 + 900 + 1000 + 1100, 1200};
  ASSERT_EQ(chart->BarCount(), 4);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(chart->Bar(i + 1).Date, dates[i]) << i;
    EXPECT_EQ(chart->Bar(i + 1).Open, opens[i]) << i;
    EXPECT_EQ(chart->Bar(i + 1).Close, closes[i]) << i;
    EXPECT_EQ(chart->Bar(i + 1).Volume, volumes[i]) << i;
  }
  // The next month bar is the last trading day of April 2024 (Tuesday 30th).
  EXPECT_EQ(chart->Bar(5).Date, EncodeDate(2024, 4, 30));

  // Only daily files are compressed.
  std::vector<TFixtureBar> hourly;
  for (int h = 10; h <= 15; ++h)
    hourly.push_back({EncodeDateTime(2024, 1, 2, h), 1, 2, 0.5f, 1.5f, 1});
  Write("h.csv", hourly, true);
  // The request still asks for months, but the record type is intraday, so the six hourly bars
  // come through unchanged.
  auto intraday = LoadOk("h.csv", r, QChar('I'));
  EXPECT_EQ(intraday->Interval(), 'I');
  EXPECT_EQ(intraday->BarCount(), 6);
}

// A compressed copy of a loaded daily chart is the chart its file gives when
// opened compressed: every bar, the future bars, the interval and the record.
TEST_F(ChartTest, CompressedCopyEqualsTheFileOpenedCompressed)
{
  // Sparse days with missing weeks and a change of year, so that periods begin and end at
  // irregular places.
  const std::vector<TDateTime> gaps = {
      EncodeDate(2023, 12, 29), EncodeDate(2024, 1, 2),  EncodeDate(2024, 1, 8),  EncodeDate(2024, 1, 12),
      EncodeDate(2024, 1, 17), EncodeDate(2024, 1, 30), EncodeDate(2024, 2, 2),  EncodeDate(2024, 2, 29),
      EncodeDate(2024, 3, 1)};
  Write("gaps.csv", DailyBars(gaps));
  Write("long.csv", DailyBars(Weekdays(kMon1Jan2024, 700)));
  std::vector<TFixtureBar> hourly;
  for (int h = 10; h <= 15; ++h)
    hourly.push_back({EncodeDateTime(2024, 1, 2, h), 1, 2, 0.5f, 1.5f, 1});
  Write("h.csv", hourly, true);
  // A count of 15700 is far more than the 700 rows of the long file, while 333 is fewer and makes
  // the data start partway through it. Both routes then have to begin at the same daily bar to
  // give equal weeks and months.
  struct TCase {
    const char* file;
    QChar type;
    int32_t count;
  } cases[] = {{"gaps.csv", 'D', 100}, {"long.csv", 'D', 15700}, {"long.csv", 'D', 333}, {"h.csv", 'I', 100}};
  for (const TCase& c : cases)
    for (char compression : {char(0), 'W', 'M'}) {
      SCOPED_TRACE(std::string(c.file) + " " + std::to_string(c.count) + " " + std::string(1, compression ? compression : '-'));
      // LoadOk adds the record and leaves its number in lastChartNo_. The second chart opens that
      // same record, which is why the chart numbers and names can be compared.
      auto daily = LoadOk(c.file, LastBars(c.count), c.type);
      TLoadRequest r = LastBars(c.count);
      r.compression = compression;
      bool ok = false;
      auto read = TChart::CreateFromRecord(lastChartNo_, ok, r);
      ASSERT_TRUE(ok);
      // With compression 0 this is a plain copy. The hourly chart must also accept 'W' and 'M' and
      // keep its bars, just as its file does when opened that way.
      auto copy = daily->CompressedCopy(compression, ok);
      ASSERT_TRUE(ok);
      EXPECT_EQ(copy->ChartNo(), read->ChartNo());
      EXPECT_EQ(copy->GetName(), read->GetName());
      EXPECT_EQ(copy->Interval(), read->Interval());
      ASSERT_EQ(copy->BarCount(), read->BarCount());
      ASSERT_EQ(copy->TotalBarCount(), read->TotalBarCount());
      for (int32_t n = 1; n <= read->TotalBarCount(); ++n) {
        const TBar &x = copy->Bar(n), &y = read->Bar(n);
        // Exact float equality on purpose: both routes should do the same sums in the same order,
        // so even rounding must agree.
        ASSERT_TRUE(x.Number == y.Number && x.Date == y.Date && x.Open == y.Open && x.High == y.High &&
                    x.Low == y.Low && x.Close == y.Close && x.Volume == y.Volume)
            << "bar " << n;
      }
      EXPECT_EQ(copy->Bars()->MaxHigh(), read->Bars()->MaxHigh());
      EXPECT_EQ(copy->Bars()->MinLow(), read->Bars()->MinLow());
    }
  // A chart that is itself compressed is not compressed again.
  TLoadRequest weekly = LastBars(100);
  weekly.compression = 'W';
  auto w = LoadOk("gaps.csv", weekly);
  bool ok = true;
  w->CompressedCopy('M', ok);
  EXPECT_FALSE(ok);
}

// Both ends of the range must be taken from the bars, not from fixed starting values. With closes
// from -49 to -45 the highest high is -44, which a maximum starting at 0 would miss. Prices near
// 2e8 do the same for a minimum starting at 1e8.
TEST(BarListRangeTest, RangeStartsFromTheFirstBar)
{
  THolidayScope holidays{QByteArray()};
  TBarList list;
  FillList(list, 'D', Weekdays(EncodeDate(2024, 1, 1), 5), -50.0f);   // closes -49..-45
  EXPECT_FLOAT_EQ(list.MaxHigh(), -44.0f);
  EXPECT_FLOAT_EQ(list.MinLow(), -50.0f);

  FillList(list, 'D', Weekdays(EncodeDate(2024, 1, 1), 5), 2e8f);
  EXPECT_GT(list.MinLow(), 1e8f);

  // Without bars there is nothing to start from, and the range falls back to 0 and 1e8. Callers
  // see a low above the high.
  list.ClearBars();
  list.ComputeRange();
  EXPECT_EQ(list.MaxHigh(), 0.0f);
  EXPECT_EQ(list.MinLow(), 1e8f);
}

// The chart and its list treat a bad number differently. The chart clamps it to the nearest slot
// and logs nothing; the list below it hands out the dummy and writes an error line.
TEST_F(ChartTest, BarAccessClampsAndEmptyChartsGiveTheDummyQuietly)
{
  TLogCapture log;
  TChart empty;
  EXPECT_EQ(&empty.Bar(1), &DummyBar());
  EXPECT_EQ(&empty.LastBar(), &DummyBar());
  EXPECT_EQ(empty.BarCount(), 0);
  EXPECT_EQ(empty.TotalBarCount(), 0);
  EXPECT_EQ(empty.BarAtOrBefore(kMon1Jan2024), nullptr);
  EXPECT_FALSE(log.Contains("Invalid bar request"));

  Write("d.csv", DailyBars(Weekdays(kMon1Jan2024, 20)));
  auto chart = LoadOk("d.csv", LastBars(100));
  const int32_t total = chart->TotalBarCount();
  ASSERT_EQ(total, 40);
  EXPECT_EQ(chart->Bar(0).Number, 1);
  EXPECT_EQ(chart->Bar(-3).Number, 1);
  // Clamping goes up to the last future bar, 40, while LastBar stops at the last real one, 20.
  EXPECT_EQ(chart->Bar(total + 5).Number, total);
  EXPECT_EQ(chart->LastSlotDate(), chart->Bar(total).Date);
  EXPECT_EQ(chart->LastBar().Number, 20);
  EXPECT_FALSE(log.Contains("Invalid bar request"));

  EXPECT_EQ(&chart->Bars()->Bar(total + 1), &DummyBar());
  EXPECT_TRUE(log.Contains("Invalid bar request"));
}

// The lookup gives the nearest bar, future bars included, and clamps dates outside the chart. On a
// daily chart a date within a bar's day belongs to that bar before distance counts: 4 January plus
// 0.7 is closer to the 5th but gives bar 4.
TEST_F(ChartTest, BarOfDateOnDailyAndIntradayCharts)
{
  const std::vector<TDateTime> days = Weekdays(kMon1Jan2024, 10);   // 1..5, 8..12 Jan
  Write("d.csv", DailyBars(days));
  auto daily = LoadOk("d.csv", LastBars(100));
  const int32_t total = daily->TotalBarCount();
  // Sunday the 7th plus 0.6 lies 2.6 days after Friday and 0.4 before Monday, so it goes to bar 6.
  // Saturday is one day from Friday and two from Monday, so it goes to bar 5.
  struct TCase {
    TDateTime date;
    int32_t bar;
  } dailyCases[] = {
      {kMon1Jan2024 - 30, 1},
      {kMon1Jan2024, 1},
      {EncodeDate(2024, 1, 4), 4},
      {EncodeDate(2024, 1, 4) + 0.7, 4},             // a time of the bar's day
      {EncodeDate(2024, 1, 9) + 0.01, 7},
      {EncodeDate(2024, 1, 6), 5},                    // Saturday: nearer Friday
      {EncodeDate(2024, 1, 7) + 0.6, 6},              // Sunday afternoon: nearer Monday
      {EncodeDate(2024, 1, 15), 11},                  // first future bar
      {daily->LastSlotDate(), total},
      {daily->LastSlotDate() + 100, total},
  };
  for (const TCase& c : dailyCases)
    EXPECT_EQ(daily->BarOfDate(c.date), c.bar) << c.date;

  // Hourly bars 10:00..15:00 on two days.
  std::vector<TFixtureBar> hourly;
  for (int d : {2, 3})
    for (int h = 10; h <= 15; ++h)
      hourly.push_back({EncodeDateTime(2024, 1, d, h), 1, 2, 0.5f, 1.5f, 1});
  Write("h.csv", hourly, true);
  auto intraday = LoadOk("h.csv", LastBars(100), QChar('I'));
  ASSERT_EQ(intraday->Interval(), 'I');
  // Here the time of day decides: 12:20 is nearest to 12:00, bar 3, and 12:40 to 13:00, bar 4. At
  // 22:00 the last bar is 7 hours back and the next one 12 hours ahead, so the earlier wins.
  TCase intradayCases[] = {
      {EncodeDateTime(2024, 1, 2, 9), 1},
      {EncodeDateTime(2024, 1, 2, 12), 3},
      {EncodeDateTime(2024, 1, 2, 12, 20), 3},
      {EncodeDateTime(2024, 1, 2, 12, 40), 4},
      {EncodeDateTime(2024, 1, 2, 22), 6},     // nearer 15:00 than next 10:00
      {EncodeDateTime(2024, 1, 3, 8), 7},
      {EncodeDateTime(2024, 1, 3, 15), 12},
  };
  for (const TCase& c : intradayCases)
    EXPECT_EQ(intraday->BarOfDate(c.date), c.bar) << c.date;
}

// BarAtOrBefore never picks a later bar, except that a date before the first bar gives bar 1. It
// also leaves out future bars, so a date in March still gives bar 10.
TEST_F(ChartTest, BarAtOrBeforeAndPriceTradedBetween)
{
  const std::vector<TDateTime> days = Weekdays(kMon1Jan2024, 10);
  std::vector<TFixtureBar> bars = DailyBars(days);   // closes 10..19, high c+1, low c-1
  bars.back().high = 100;                             // only the last bar reaches 100
  Write("d.csv", bars);
  auto chart = LoadOk("d.csv", LastBars(100));

  struct TCase {
    TDateTime date;
    int32_t bar;
  } cases[] = {
      {kMon1Jan2024 - 5, 1},
      {EncodeDate(2024, 1, 3), 3},
      {EncodeDate(2024, 1, 6), 5},           // Saturday: Friday
      {EncodeDate(2024, 1, 8) - 0.01, 5},    // just before Monday
      {EncodeDate(2024, 1, 12), 10},
      {EncodeDate(2024, 3, 1), 10},          // after the last real bar
  };
  for (const TCase& c : cases) {
    const TBar* b = chart->BarAtOrBefore(c.date);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->Number, c.bar) << c.date;
  }

  const TDateTime first = days.front(), last = days.back();
  // The two price and date pairs may come in either order of time, as the later date is given
  // first here. The end bar is part of the search; if it were left out, no bar would reach 95.
  EXPECT_TRUE(chart->PriceTradedBetween(95, last, 100, first));   // the last bar counts
  // Bar 3 spans 11 to 13 and so contains 12.5. In the next check the dates stop at bar 2, whose
  // high is 12, and the answer turns to false.
  EXPECT_TRUE(chart->PriceTradedBetween(12.5f, first, 12.6f, days[3]));
  EXPECT_FALSE(chart->PriceTradedBetween(12.5f, first, 12.6f, days[1]));
  EXPECT_FALSE(chart->PriceTradedBetween(200, first, 300, last));
  EXPECT_FALSE(chart->PriceTradedBetween(0, first, 5, last));
}

// HighLowBetween includes both ends: bars 2 to 4 close at 11, 12 and 13, so the high is 14 and the
// low 10.
TEST_F(ChartTest, HighLowBetweenAndChange)
{
  const std::vector<TDateTime> days = Weekdays(kMon1Jan2024, 5);
  Write("d.csv", DailyBars(days));
  auto daily = LoadOk("d.csv", LastBars(100));
  float high = 0, low = 0;
  daily->HighLowBetween(2, 4, high, low);
  EXPECT_EQ(high, 14.0f);
  EXPECT_EQ(low, 10.0f);
  // A reversed range visits no bar and returns the starting values, with the high far below the
  // low. Callers can tell from this that nothing was found.
  daily->HighLowBetween(4, 2, high, low);
  EXPECT_EQ(high, -1e8f);
  EXPECT_EQ(low, 1e8f);
  EXPECT_FLOAT_EQ(daily->Change(1), 0.5f);   // close - open of bar 1
  // Later daily bars compare with the close before: 12 - 11 = 1. The first bar has none and uses
  // its own open instead.
  EXPECT_FLOAT_EQ(daily->Change(3), 1.0f);

  // Intraday: against the last close of the day before.
  std::vector<TFixtureBar> bars;
  // Three bars on each of two days. The day before the second one closes at 12, so bars 5 and 6
  // both measure from 12, not from the bar next to them.
  const float closes[] = {10, 11, 12, 20, 25, 30};
  for (int i = 0; i < 6; ++i) {
    const int day = i < 3 ? 2 : 3;
    bars.push_back({EncodeDateTime(2024, 1, day, 10 + i % 3), closes[i], closes[i] + 1, closes[i] - 1,
                    closes[i], 1});
  }
  Write("i.csv", bars, true);
  auto intraday = LoadOk("i.csv", LastBars(100), QChar('I'));
  EXPECT_FLOAT_EQ(intraday->Change(3), 2.0f);    // same day all along: bar 1
  EXPECT_FLOAT_EQ(intraday->Change(5), 13.0f);   // 25 - 12
  EXPECT_FLOAT_EQ(intraday->Change(6), 18.0f);
}

// The same intraday file is opened under two record types. Under 'I' the texts carry the time,
// under 'D' most show just the day, although the bars themselves have times.
TEST_F(ChartTest, DateTextsFollowTheRecordTypeAndTheGivenSettings)
{
  std::vector<TFixtureBar> bars = {{EncodeDateTime(2024, 1, 5, 9, 30), 1, 2, 0.5f, 1.5f, 1},
                                   {EncodeDateTime(2024, 1, 5, 9, 35), 1, 2, 0.5f, 1.5f, 1},
                                   {EncodeDateTime(2024, 1, 5, 9, 40), 1, 2, 0.5f, 1.5f, 1}};
  Write("i.csv", bars, true);
  auto intraday = LoadOk("i.csv", LastBars(10), QChar('I'));
  auto asDaily = LoadOk("i.csv", LastBars(10), QChar('D'));   // the record's type decides
  const TDateTime t = EncodeDateTime(2024, 1, 5, 9, 30);

  EXPECT_EQ(intraday->BarDateText(1), "5Ja9:30");
  EXPECT_EQ(intraday->DateText(EncodeDateTime(2024, 12, 25, 16, 5)), "25Dc16:05");
  EXPECT_EQ(intraday->LongDateText(t), "5-Jan-24 Fri 9:30");
  EXPECT_EQ(intraday->MediumDateText(t), "5-Jan-24 9:30");
  EXPECT_EQ(asDaily->BarDateText(1), "5Jan24");
  EXPECT_EQ(asDaily->BarLongDateText(1), "Fri 5-Jan-2024");
  EXPECT_EQ(asDaily->MediumDateText(t), "Fri 5-Jan-24");
  EXPECT_EQ(asDaily->ShortDateTimeText(2), "1/5/2024 9:35");

  TFormatSettings fs = DefaultFormatSettings();
  // This array counts days from Sunday as 0, so index 5 is Friday.
  fs.ShortDayNames[5] = "Freitagnachmittag";
  fs.ShortDateFormat = "dd.mm.yyyy";
  // The name takes 17 characters, so a blank, the day and one dash fill the 20 and the rest of the
  // date is lost.
  EXPECT_EQ(asDaily->LongDateText(t, fs), "Freitagnachmittag 5-");   // cut to 20
  EXPECT_EQ(asDaily->ShortDateTimeText(1, fs), "05.01.2024 9:30");
  EXPECT_EQ(DefaultFormatSettings().LongTimeFormat, "h:mm:ss AMPM");

  EXPECT_EQ(TwoLetterMonth(6), "Jn");
  // Months outside 1 to 12 give an empty text instead of reading past the table.
  EXPECT_EQ(TwoLetterMonth(0), "");
  EXPECT_EQ(TwoLetterMonth(13), "");
}

// The prices are exact in binary, so the texts show formatting and not rounding noise. The first
// change is close minus open, 101.5 - 101.25 = 0.25; the second is against the close before,
// 102.75 - 101.5 = 1.25.
TEST_F(ChartTest, PriceTextsUseTheListsFormat)
{
  std::vector<TFixtureBar> bars = {{EncodeDate(2024, 1, 2), 101.25f, 102.5f, 100.75f, 101.5f, 1},
                                   {EncodeDate(2024, 1, 3), 101.5f, 103, 101, 102.75f, 1}};
  Write("p.csv", bars);
  auto chart = LoadOk("p.csv", LastBars(10));
  ASSERT_EQ(chart->PriceFormat(), 2);
  EXPECT_EQ(chart->OpenText(1), "O 101.25");
  EXPECT_EQ(chart->HighText(1), "H 102.50");
  EXPECT_EQ(chart->LowText(2), "L 101.00");
  EXPECT_EQ(chart->CloseText(2), "C 102.75");
  EXPECT_EQ(chart->RangeText(1), "R 1.75");
  EXPECT_EQ(chart->ChangeText(2), "1.25");
  EXPECT_EQ(chart->ChangeText(1), "0.25");
  EXPECT_EQ(chart->FormatPrice(false, false, 7.5f), FormatPrice(2, false, false, 7.5f));
  // Written out, 1e30 has 31 digits before the point, so the text is cut to 20 characters.
  EXPECT_EQ(chart->FormatPrice(false, false, 1e30f).size(), 20);
  EXPECT_FLOAT_EQ(chart->TickSize(), PriceTickSize(2));
  EXPECT_EQ(chart->PriceDenominator(), PriceDenominator(2));
}

TEST_F(ChartTest, IdentityAnswersOfAFileChart)
{
  Write("d.csv", DailyBars(Weekdays(kMon1Jan2024, 3)));
  bool ok = false;
  auto chart = TChart::CreateFromRecord(AddChartRecord(root_, "Crude Oil Cont", "d.csv"), ok, LastBars(10));
  ASSERT_TRUE(ok);
  EXPECT_FALSE(chart->IsLive());
  EXPECT_FALSE(chart->AllSessions());
  EXPECT_EQ(chart->FeedKind(), 0);
  EXPECT_EQ(chart->SymbolText(), "Crude Oil Cont");
  EXPECT_EQ(chart->IntervalText(), "D");
  EXPECT_EQ(chart->IntervalDescription(), "D");
  EXPECT_FALSE(chart->HasSwingsManager());
  // Start values other than -1 prove that the call sets both results even when it returns false.
  int32_t next = 0, prev = 0;
  EXPECT_FALSE(chart->PivotsAround(1, 2, next, prev));
  EXPECT_EQ(next, -1);
  EXPECT_EQ(prev, -1);
  TBar tick;
  tick.Date = 45000.25;
  EXPECT_EQ(chart->TickDate(tick), 45000.25);

  // The name is compared in upper case but the search text is taken as given, so "OIL" is found
  // and "oil" is not. Callers have to raise the text themselves.
  struct TCase {
    const char* text;
    bool matches;
  } cases[] = {{"OIL", true}, {"oil", false}, {"CRUDE OIL", true}, {"GOLD", false},
               {"12", false}, {"0", false},  {"-1", false},       {"", false}};
  for (const TCase& c : cases)
    EXPECT_EQ(chart->MatchesText(c.text), c.matches) << c.text;

  // A negative number is searched for as text, so it matches here through the name, while the
  // crude oil chart above has no "-1" in its name.
  auto spread = TChart::CreateFromRecord(AddChartRecord(root_, "-1 Spread", "d.csv"), ok, LastBars(10));
  ASSERT_TRUE(ok);
  EXPECT_TRUE(spread->MatchesText("-1"));   // -1 is no chart number
}

// A synthetic chart needs neither file nor record. It holds the given bar twice under the same
// date, and two future bars bring the total to 4.
TEST(SyntheticChartTest, TwoEqualBarsAndTheirFutureBars)
{
  const TDateTime d = EncodeDateTime(2024, 3, 4, 10, 15);
  auto chart = TChart::CreateSynthetic(d, 1, 4, 0.5f, 3, 900, 12);
  ASSERT_EQ(chart->BarCount(), 2);
  EXPECT_EQ(chart->TotalBarCount(), 4);
  for (int n = 1; n <= 2; ++n) {
    const TBar& b = chart->Bar(n);
    EXPECT_EQ(b.Number, n);
    EXPECT_EQ(b.Date, d);
    EXPECT_EQ(b.Open, 1.0f);
    EXPECT_EQ(b.High, 4.0f);
    EXPECT_EQ(b.Low, 0.5f);
    EXPECT_EQ(b.Close, 3.0f);
    EXPECT_EQ(b.Volume, 900.0f);
    EXPECT_EQ(b.OpenInterest, 12.0f);
  }
  EXPECT_EQ(chart->Bar(4).Number, 4);
  // Future bars carry the last real close forward.
  EXPECT_EQ(chart->Bar(4).Close, 3.0f);
  EXPECT_EQ(chart->MaxHigh(), 4.0f);
  EXPECT_EQ(chart->Bars()->GenTick().bars, 0);
  EXPECT_EQ(chart->GetName(), "");
  // With no record behind the chart, there is nothing to reload from.
  EXPECT_FALSE(chart->Reload());
}

}  // namespace
