// Spans, letters and slots of Interactive Brokers intervals, and the bar dates
// of the workstation.

#include <gtest/gtest.h>

#include "core/time/datetime.h"
#include "feeds/ib/barspan.h"
#include "feeds/ib/ibconnection.h"

// Minutes and SpanEnd differ on purpose for months: "1 month" counts as 30 days, or 43200 minutes,
// but its bar ends on the first of the next calendar month, whatever day and time it started. Days
// and weeks keep the time of day, so a day from 10:00 ends at 10:00.
TEST(IBBarSpan, IntervalsGiveTheirSpanAndLetter)
{
  const TDateTime start = EncodeDateTime(2024, 3, 6, 10, 0);
  struct Case { const char* text; double minutes; char letter; TDateTime end; };
  const Case cases[] = {
      {"1 hour", 60, 'I', EncodeDateTime(2024, 3, 6, 11, 0)},
      {"2 hours", 120, 'I', EncodeDateTime(2024, 3, 6, 12, 0)},
      {"30 secs", 0.5, 'I', EncodeDateTime(2024, 3, 6, 10, 0, 30)},
      {"5 mins", 5, 'I', EncodeDateTime(2024, 3, 6, 10, 5)},
      {"1 min", 1, 'I', EncodeDateTime(2024, 3, 6, 10, 1)},
      {"1 day", 1440, 'D', EncodeDateTime(2024, 3, 7, 10, 0)},
      {"1 week", 7 * 1440, 'W', EncodeDateTime(2024, 3, 13, 10, 0)},
      // A month bar ends where the next calendar month starts.
      {"1 month", 30 * 1440, 'M', EncodeDate(2024, 4, 1)},
      {"2 months", 60 * 1440, 'M', EncodeDate(2024, 5, 1)},
  };
  for (const Case& c : cases) {
    TIBBarSpan span;
    ASSERT_TRUE(ParseIBInterval(c.text, span)) << c.text;
    EXPECT_DOUBLE_EQ(span.Minutes(), c.minutes) << c.text;
    EXPECT_EQ(IBIntervalLetter(c.text), QChar(c.letter)) << c.text;
    EXPECT_NEAR(span.SpanEnd(start), c.end, 1e-9) << c.text;
  }
  for (const char* bad : {"2 fortnights", "5", "", "0 hours"}) {
    TIBBarSpan span;
    // A marker value: a failed parse must leave the caller's span as it was, even for "0 hours",
    // where number and unit can both be read.
    span.count = 42;
    EXPECT_FALSE(ParseIBInterval(bad, span)) << bad;
    EXPECT_EQ(span.count, 42) << "untouched by " << bad;
  }
  // A December month bar ends in January of the next year.
  TIBBarSpan month;
  ASSERT_TRUE(ParseIBInterval("1 month", month));
  EXPECT_NEAR(month.SpanEnd(EncodeDate(2023, 12, 1)), EncodeDate(2024, 1, 1), 1e-9);
}

// Slots within the day are counted in whole spans: 10:14:59 is two full 5-minute spans after
// 10:00, so its slot is 10:10. Days, weeks and months give a plain date without the 10:00 of the
// last bar. Weeks count from the last bar's date, so 14 March falls into the week from Wednesday
// 13 March, seven days after the 6th.
TEST(IBBarSpan, SlotStartOfATick)
{
  const TDateTime last = EncodeDateTime(2024, 3, 6, 10, 0);
  struct Case { const char* interval; TDateTime tick; TDateTime slot; };
  const Case cases[] = {
      {"5 mins", EncodeDateTime(2024, 3, 6, 10, 5, 20), EncodeDateTime(2024, 3, 6, 10, 5)},
      {"5 mins", EncodeDateTime(2024, 3, 6, 10, 14, 59), EncodeDateTime(2024, 3, 6, 10, 10)},
      {"5 mins", EncodeDateTime(2024, 3, 7, 9, 31), EncodeDateTime(2024, 3, 7, 9, 30)},
      {"30 secs", EncodeDateTime(2024, 3, 6, 10, 1, 45), EncodeDateTime(2024, 3, 6, 10, 1, 30)},
      {"2 hours", EncodeDateTime(2024, 3, 6, 13, 10), EncodeDateTime(2024, 3, 6, 12, 0)},
      {"1 day", EncodeDateTime(2024, 3, 7, 9, 31), EncodeDate(2024, 3, 7)},
      {"1 week", EncodeDateTime(2024, 3, 14, 9, 0), EncodeDate(2024, 3, 13)},
      {"1 month", EncodeDateTime(2024, 4, 17, 9, 0), EncodeDate(2024, 4, 1)},
  };
  for (const Case& c : cases) {
    TIBBarSpan span;
    ASSERT_TRUE(ParseIBInterval(c.interval, span));
    EXPECT_NEAR(span.SlotStart(c.tick, last), c.slot, 1e-9) << c.interval;
  }
}

// Seconds may be missing, and a date without a time is a daily bar. Text that only resembles a
// date is refused: 30 February, month 13, hour 25, seven digits, and year 1, although its digits
// are well formed. The "finished-" text must fail too, since it marks the end of the history and
// is no bar.
TEST(IBBarSpan, WorkstationBarDates)
{
  struct Case { const char* text; bool ok; TDateTime date; };
  const Case cases[] = {
      {"20240306  10:05:00", true, EncodeDateTime(2024, 3, 6, 10, 5)},
      {"20240306  10:05:30", true, EncodeDateTime(2024, 3, 6, 10, 5, 30)},
      {"20240306  10:05", true, EncodeDateTime(2024, 3, 6, 10, 5)},
      {"20240306", true, EncodeDate(2024, 3, 6)},   // a daily bar is a date, not the end
      {"finished-20240305  10:00:10-20240306  10:00:10", false, 0},
      {"20240230  10:05:00", false, 0},
      {"20241306  10:05:00", false, 0},
      {"20240306  25:05:00", false, 0},
      {"2024030", false, 0},
      {"00010306  10:05:00", false, 0},
      {"", false, 0},
  };
  for (const Case& c : cases) {
    TDateTime d = -1;
    // Stops at the first wrong verdict; the date is compared only for texts that should parse.
    ASSERT_EQ(ParseIBBarDate(c.text, d), c.ok) << c.text;
    if (c.ok) {
      EXPECT_NEAR(d, c.date, 1e-9) << c.text;
    }
  }
  // The hour has no leading zero, while minutes and seconds are padded to two digits.
  EXPECT_EQ(IBEndDateText(EncodeDateTime(2024, 3, 6, 9, 5, 7)), "20240306 9:05:07");
}
