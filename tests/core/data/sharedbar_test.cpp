// A shared bar record read into a bar: its date by kind, trimmed texts and the
// records that are ignored.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/data/sharedbar.h"
#include "core/text/numberhelpers.h"
#include "support/testsupport.h"

namespace {

// Baseline record that the tests below copy and alter. The TradeStation integers and DateTime name
// different moments (4 March 2005 14:35 and 1 June 2011 9:30), so the date of the resulting bar
// tells which of the two was read; keep them different. The prices are exact in binary floating
// point, so they can be compared with EXPECT_EQ.
TSharedBarRecord ValidRecord()
{
  TSharedBarRecord r;
  r.Symbol = "ES";
  r.Interval = "5";
  r.SeriesName = "ES 5";
  r.Open = 100.5f;
  r.High = 102.0f;
  r.Low = 99.25f;
  r.Close = 101.0f;
  r.Volume = 700;
  r.OpenInterest = 12;
  // Years since 1900, then two digits each for month and day: 105, 3 and 4 give 1050304, which is
  // 4 March 2005.
  r.TsDate = 105 * 10000 + 3 * 100 + 4;
  // Hour times 100 plus minute, so 14:35 is 1435.
  r.TsTime = 14 * 100 + 35;
  r.DateTime = EncodeDateTime(2011, 6, 1, 9, 30);
  return r;
}

}  // namespace

TEST(TradeStationDateTime, DecodesValidAndRaisesOnImpossible)
{
  struct TCase {
    int32_t date, time;
    bool valid;
    int y, mo, d, h, mi;
  };
  // The rows marked false leave out the expected parts, which become zero and are not read. A
  // six-digit date is a year before 2000: 991231 has 99 for its year, so 1999, while 1000229 has
  // 100, the leap year 2000.
  const TCase cases[] = {
      {1050304, 1435, true, 2005, 3, 4, 14, 35},
      {991231, 2359, true, 1999, 12, 31, 23, 59},
      {1000229, 0, true, 2000, 2, 29, 0, 0},
      {1240101, 930, true, 2024, 1, 1, 9, 30},
      {1010229, 1200, false},   // no 29 February in 2001
      {1051304, 1200, false},   // month 13
      {1050300, 1200, false},   // day 0
      {1050304, 2400, false},
      {1050304, 1460, false},
      {1050304, -5, false},
      {-1050304, 1200, false},
      {0, 0, false},
  };
  for (const TCase& c : cases) {
    TLogCapture log;
    if (c.valid) {
      EXPECT_EQ(TradeStationDateTime(c.date, c.time), EncodeDateTime(c.y, c.mo, c.d, c.h, c.mi))
          << c.date << " " << c.time;
      EXPECT_TRUE(log.Lines().empty());
    } else {
      // An impossible value has to do both: raise EConvertError for the caller and leave a line in
      // the log.
      EXPECT_THROW(TradeStationDateTime(c.date, c.time), EConvertError) << c.date << " " << c.time;
      EXPECT_TRUE(log.Contains(QStringLiteral("Error decoding Tradestation date/time"))) << c.date;
    }
  }
}

// Kinds 0 to 2 take the TradeStation integers, 3 and above the date-time; 11
// alone is a new bar.
TEST(SharedRecordToBar, TheKindChoosesTheDateAndTheNewBarFlag)
{
  const TDateTime ts = EncodeDateTime(2005, 3, 4, 14, 35);
  const TDateTime dt = EncodeDateTime(2011, 6, 1, 9, 30);
  struct TCase {
    int32_t kind;
    TDateTime date;
    bool newBar;
  };
  // Kinds 2 and 3 sit on either side of the change of date source, 10 and 11 on either side of the
  // new bar flag.
  const TCase cases[] = {{0, ts, false}, {1, ts, false}, {2, ts, false},
                         {3, dt, false}, {10, dt, false}, {11, dt, true}};
  for (const TCase& c : cases) {
    TSharedBar out;
    ASSERT_TRUE(SharedRecordToBar(ValidRecord(), c.kind, out)) << c.kind;
    EXPECT_DOUBLE_EQ(out.Bar.Date, c.date) << c.kind;
    EXPECT_EQ(out.NewBar, c.newBar) << c.kind;
    EXPECT_EQ(out.Bar.Open, 100.5f);
    EXPECT_EQ(out.Bar.High, 102.0f);
    EXPECT_EQ(out.Bar.Low, 99.25f);
    EXPECT_EQ(out.Bar.Close, 101.0f);
    EXPECT_EQ(out.Bar.Volume, 700.0f);
    EXPECT_EQ(out.Bar.OpenInterest, 12.0f);
  }
}

TEST(SharedRecordToBar, TextsLoseTheBlanksAndControlsAroundThemOnly)
{
  struct TCase {
    QByteArray stored;
    const char* text;
  };
  // Letters come out in upper case, and the blank inside "e s" stays. The second row passes its
  // length of 14 because the constructor would otherwise stop at the first of the two trailing
  // zero bytes.
  const TCase cases[] = {
      {QByteArray("  es                      "), "ES"},
      {QByteArray("\x01\tes 5 min\r\n\0\0", 14), "ES 5 MIN"},
      {QByteArray("e s"), "E S"},
      {QByteArray(26, ' '), ""},
      {QByteArray(26, '\0'), ""},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(SharedRecordText(c.stored), QString::fromLatin1(c.text));
    TSharedBarRecord r = ValidRecord();
    r.SeriesName = c.stored;
    r.Symbol = c.stored;
    TSharedBar out;
    ASSERT_TRUE(SharedRecordToBar(r, 11, out));
    EXPECT_EQ(out.SeriesName, QString::fromLatin1(c.text));
    EXPECT_EQ(out.Symbol, QString::fromLatin1(c.text));
  }
}

// An open of 0 is ignored, as is a record whose date does not decode or whose
// numbers are no numbers.
TEST(SharedRecordToBar, RecordsThatAreIgnored)
{
  // The changes are captureless lambdas, which convert to a plain function pointer.
  struct TCase {
    const char* name;
    int32_t kind;
    void (*change)(TSharedBarRecord&);
  };
  // A spoiled date must be the one its kind reads, or the record would be accepted: TsDate and
  // TsTime for kinds 1 and 2, DateTime for 3 and 11. 1051399 means month 13, day 99 of 2005, and
  // 2575 means hour 25, minute 75.
  const TCase cases[] = {
      {"open 0", 11, [](TSharedBarRecord& r) { r.Open = 0.0f; }},
      {"open 0 with the TradeStation date", 0, [](TSharedBarRecord& r) { r.Open = 0.0f; }},
      {"impossible TradeStation date", 1, [](TSharedBarRecord& r) { r.TsDate = 1051399; }},
      {"impossible TradeStation time", 2, [](TSharedBarRecord& r) { r.TsTime = 2575; }},
      {"date-time not a number", 11, [](TSharedBarRecord& r) { r.DateTime = std::nan(""); }},
      {"date-time past the last year", 3, [](TSharedBarRecord& r) { r.DateTime = 1e12; }},
      {"close not a number", 11, [](TSharedBarRecord& r) { r.Close = std::numeric_limits<float>::quiet_NaN(); }},
      {"high infinite", 0, [](TSharedBarRecord& r) { r.High = std::numeric_limits<float>::infinity(); }},
  };
  for (const TCase& c : cases) {
    TLogCapture log;
    // Built anew for each row, so one row's change cannot make the next row fail for the wrong
    // reason.
    TSharedBarRecord r = ValidRecord();
    c.change(r);
    TSharedBar out;
    EXPECT_FALSE(SharedRecordToBar(r, c.kind, out)) << c.name;
  }
  // The same records otherwise are taken.
  for (int32_t kind : {0, 3, 11}) {
    TSharedBar out;
    EXPECT_TRUE(SharedRecordToBar(ValidRecord(), kind, out)) << kind;
  }
}
