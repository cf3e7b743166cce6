/*
 * Checks the market hours text format: which block a symbol falls into, which line of the block
 * governs a date, and which session of that line is returned. Most tests load text straight into a
 * TMarketHours and call Lookup, which reports separately whether a block was found and whether the
 * market is closed. The last test goes through GetMarketHours, whose copy is shared by the whole
 * program and has to be reset around the test.
 */
#include <gtest/gtest.h>

#include <cstdio>

#include "feeds/hours/markethours.h"
#include "support/testsupport.h"

namespace {

// Two blocks: a futures block with an evening session, a holiday and partial
// days; a stock block with a weekday left out of its default.
const char kFile[] =
  "=  {62[-17:00,16:15,1]}{62[08:30,15:15,2]}\n"
  "20251225H\n"
  "20251224P {62[08:30,12:15,1]}\n"
  "20251120P {62[-17:00,12:00,1]}\n"
  "20251126P\n"
  "20260105 {62[-18:00,17:00,1]}\n"
  ":CME:ES*,CME:NQ#,cbot:ZB??\n"
  "= {46[09:00,17:30,1]}\n"
  "20250601 {x[10:00,16:00,1]}\n"
  ":LSE:*.L\n";

// One lookup and its expected answer. When found is false the remaining expectations are not
// checked; when start is empty only the closed flag is.
struct THoursCase {
  const char* name;
  const char* exchange;
  const char* symbol;
  int year, month, day;
  bool found, closed;
  int startDayShift;   // the session start's day relative to the date
  const char* start;   // h:mm, or "" when unset
  const char* end;
};

// Joins a date and an "h:mm" text into one date-time. A text that does not parse leaves hour and
// minute at 0, which means midnight.
TDateTime At(int y, int m, int d, const char* hm)
{
  int h = 0, mi = 0;
  sscanf(hm, "%d:%d", &h, &mi);
  return EncodeDate(y, m, d) + EncodeTime(h, mi);
}

// Covers block choice and line choice together. For example, 26 November 2025 has a partial line
// without hours and gets 17:00 to 12:00, the hours on the 20251120P line. 7 January 2026 uses the
// line dated 5 January, while 2 January still has the default. In the stock block Tuesday 27 May
// 2025 is found but closed, and Friday 30 May is open.
TEST(MarketHoursTest, LookupTable)
{
  TMarketHours hours;
  hours.LoadText(kFile);
  const THoursCase cases[] = {
    {"default evening start", "CME", "ESH5", 2025, 12, 22, true, false, -1, "17:00", "16:15"},
    {"star matches exact prefix", "cme", "ES", 2025, 12, 22, true, false, -1, "17:00", "16:15"},
    {"partial day with hours", "CME", "ESH6", 2025, 12, 24, true, false, 0, "08:30", "12:15"},
    {"holiday although weekday set", "CME", "ESH6", 2025, 12, 25, true, true, 0, "", ""},
    {"partial without hours takes the next partial", "CME", "ESZ5", 2025, 11, 26, true, false, -1, "17:00", "12:00"},
    {"dated line in force from its date", "CME", "ESH6", 2026, 1, 7, true, false, -1, "18:00", "17:00"},
    {"day before a dated line keeps the default", "CME", "ESH6", 2026, 1, 2, true, false, -1, "17:00", "16:15"},
    {"digit pattern", "CME", "NQ5", 2025, 12, 22, true, false, -1, "17:00", "16:15"},
    {"digit pattern refuses a letter", "CME", "NQH", 2025, 12, 22, false, false, 0, "", ""},
    {"question marks and shorter symbol", "CBOT", "ZB", 2025, 12, 22, false, false, 0, "", ""},
    {"question marks", "CBOT", "ZBH6", 2025, 12, 22, true, false, -1, "17:00", "16:15"},
    {"dot pattern from the dots", "LSE", "VOD.L", 2025, 12, 22, true, false, 0, "10:00", "16:00"},
    {"dot pattern needs a dot", "LSE", "VOD", 2025, 12, 22, false, false, 0, "", ""},
    {"dot pattern other suffix", "LSE", "VOD.X", 2025, 12, 22, false, false, 0, "", ""},
    {"before the dated line the default", "LSE", "VOD.L", 2025, 5, 30, true, false, 0, "09:00", "17:30"},
    {"weekday missing from default", "LSE", "VOD.L", 2025, 5, 27, true, true, 0, "", ""},
    {"partial with hours needs a partial without hours after it", "CME", "ESZ5", 2025, 11, 24, true, false, -1, "17:00", "16:15"},
    {"saturday", "CME", "ESH6", 2025, 12, 27, true, true, 0, "", ""},
    {"sunday even unknown", "XX", "QQQ", 2025, 12, 28, true, true, 0, "", ""},
    {"unknown exchange", "NYSE", "ESH6", 2025, 12, 22, false, false, 0, "", ""},
    {"unknown symbol", "CME", "CLH6", 2025, 12, 22, false, false, 0, "", ""},
  };
  for (const THoursCase& c : cases) {
    SCOPED_TRACE(c.name);
    // -5 is no expected time, and closed starts as the opposite of the expected value, so a lookup
    // that leaves its outputs unset cannot pass.
    TDateTime start = -5, end = -5;
    bool closed = !c.closed;
    // The added 0.4 is a time of day (9:36); the answer must depend on the date alone.
    const bool found = hours.Lookup(c.exchange, c.symbol, 1, start, end, closed, EncodeDate(c.year, c.month, c.day) + 0.4);
    EXPECT_EQ(found, c.found);
    if (!c.found)
      continue;
    EXPECT_EQ(closed, c.closed);
    if (*c.start) {
      // Only the start moves by the day shift. For 22 December 2025 with "17:00" and -1, the
      // session starts on 21 December at 17:00 and ends on the 22nd at 16:15.
      EXPECT_NEAR(start, At(c.year, c.month, c.day, c.start) + c.startDayShift, 1e-9);
      EXPECT_NEAR(end, At(c.year, c.month, c.day, c.end), 1e-9);
    }
  }
}

// The default line holds two sessions for the same days. Asking for kind 2 must give the one from
// 08:30 to 15:15, not the first one listed.
TEST(MarketHoursTest, KindSelectsTheEntry)
{
  TMarketHours hours;
  hours.LoadText(kFile);
  TDateTime start = 0, end = 0;
  bool closed = true;
  ASSERT_TRUE(hours.Lookup("CME", "ESH6", 2, start, end, closed, EncodeDate(2025, 12, 22)));
  EXPECT_FALSE(closed);
  EXPECT_NEAR(start, At(2025, 12, 22, "08:30"), 1e-9);
  // The partial day holds no kind 2 session: that day is closed for it.
  ASSERT_TRUE(hours.Lookup("CME", "ESH6", 2, start, end, closed, EncodeDate(2025, 12, 24)));
  EXPECT_TRUE(closed);
}

// A pattern without wildcards matches as a prefix, so "ES" accepts "ESH5" and the empty pattern
// accepts anything. Lower case is forgiven in the pattern but not in the symbol. In "X*.TO" only
// the part from the dot counts, which is why "RY.TO" matches.
TEST(MarketHoursTest, PatternTable)
{
  const struct {
    const char* pattern;
    const char* symbol;
    bool match;
  } cases[] = {
    {"ES*", "ESH5", true}, {"ES*", "ES", true},      {"ES#", "ES5", true},    {"ES#", "ESH", false},
    {"*.L", "VOD.L", true}, {"*.L", "VOD", false},   {"ES", "ESH5", true},    {"ESH5", "ES", false},
    {"E?H", "EXH5", true},  {"es", "ES", true},      {"ES", "es", false},     {"A.B*", "A.BC", true},
    {"", "ANY", true},      {"*", "", true},         {"X*.TO", "RY.TO", true}, {"*.TO", "RY.T", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(MarketHoursPatternMatches(c.pattern, c.symbol), c.match) << c.pattern << " / " << c.symbol;
}

// Each text spoils the block of symbol Y in one way. The first case also shows that a block does
// not inherit the default line of the block above it.
TEST(MarketHoursTest, BrokenBlocksAnswerNoBlockWithOneLogLine)
{
  const struct {
    const char* name;
    const char* text;
  } cases[] = {
    {"no default line under another block", "=  {62[09:00,17:00,1]}\n:A:X\n20261201 {62[09:00,12:00,1]}\n:A:Y\n"},
    {"no default line at the top", "20261201 {62[09:00,12:00,1]}\n:A:Y\n"},
    {"date that is no date", "= {62[09:00,17:00,1]}\n20251340 {62[09:00,12:00,1]}\n:A:Y\n"},
    {"short date", "= {62[09:00,17:00,1]}\n2025H\n:A:Y\n"},
    {"time that is no time", "= {62[9h,17:00,1]}\n:A:Y\n"},
    {"unclosed group", "= {62[09:00,17:00,1]\n:A:Y\n"},
    {"entry without kind", "= {62[09:00]}\n:A:Y\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TMarketHours hours;
    hours.LoadText(c.text);
    // The capture begins after LoadText, so the one line counted below comes from the lookups, and
    // the second lookup must not repeat it.
    TLogCapture log;
    TDateTime start = 0, end = 0;
    bool closed = false;
    EXPECT_FALSE(hours.Lookup("A", "Y", 1, start, end, closed, EncodeDate(2025, 12, 22)));
    EXPECT_FALSE(hours.Lookup("A", "Y", 1, start, end, closed, EncodeDate(2025, 12, 23)));
    EXPECT_EQ(log.Lines().size(), 1u);
    EXPECT_TRUE(log.Contains("Market hours file"));
  }
}

// A kind that is no digit does not spoil the block: the symbol is still found, but no session fits
// the kind asked for, so the day counts as closed.
TEST(MarketHoursTest, NonDigitKindNeverMatches)
{
  TMarketHours hours;
  hours.LoadText("= {62[09:00,17:00,x]}\n:A:Y\n");
  TDateTime start = 0, end = 0;
  bool closed = false;
  ASSERT_TRUE(hours.Lookup("A", "Y", 1, start, end, closed, EncodeDate(2025, 12, 22)));
  EXPECT_TRUE(closed);
}

TEST(MarketHoursTest, ProgramCopyReadsTheBinFileOnceAndSurvivesItsAbsence)
{
  TTempRoot root;
  // The shared copy may have been filled by an earlier test; without this reset the missing file
  // would not be noticed.
  ResetMarketHours();
  TDateTime start = 0, end = 0;
  bool closed = false;
  {
    // Missing file: no block, one log line, no throw; it is not read again.
    TLogCapture log;
    EXPECT_FALSE(GetMarketHours("CME", "ESH6", 1, start, end, closed, EncodeDate(2025, 12, 22)));
    EXPECT_FALSE(GetMarketHours("CME", "ESH6", 1, start, end, closed, EncodeDate(2025, 12, 23)));
    EXPECT_EQ(log.Lines().size(), 1u);
    EXPECT_TRUE(log.Contains("mkthours.inf"));
  }
  root.WriteFile("bin/mkthours.inf", kFile);
  // The file exists now, yet the failed read is remembered until the reset on the next line.
  EXPECT_FALSE(GetMarketHours("CME", "ESH6", 1, start, end, closed, EncodeDate(2025, 12, 22)));
  ResetMarketHours();
  ASSERT_TRUE(GetMarketHours("CME", "ESH6", 1, start, end, closed, EncodeDate(2025, 12, 22)));
  EXPECT_FALSE(closed);
  // Read once: a changed file is not seen until the program starts again.
  root.WriteFile("bin/mkthours.inf", "");
  EXPECT_TRUE(GetMarketHours("CME", "ESH6", 1, start, end, closed, EncodeDate(2025, 12, 23)));
  // Drops the copy made from this test's temporary root, so that later tests do not see it.
  ResetMarketHours();
}

}  // namespace
