/*
 * Checks the date helpers: taking dates apart, week numbers, format texts, strict parsing, slot
 * starts, session membership, the daylight shift and the zone bias. A TDateTime counts days in its
 * whole part and holds the time of day in its fraction, so day + Hm(10, 7) is 10:07 on that day
 * and Hm alone is a time without a date. Several tests walk a table of cases and print the input
 * of a failing one. The last two change process-wide state, the global offset and TZ, and put it
 * back before they end.
 */
#include <gtest/gtest.h>

#include <QTimeZone>

#include "core/time/dateutils.h"
#include "core/time/timeconverter.h"

namespace {
TDateTime Hm(int h, int m, int s = 0, int ms = 0) { return EncodeTime(h, m, s, ms); }
}

TEST(DateUtils, PartsOfADate)
{
  const TDateTime t = EncodeDateTime(2024, 3, 15, 9, 47, 59, 999);
  EXPECT_EQ(MinutesOfDay(t), 9 * 60 + 47);
  EXPECT_EQ(DayOfDate(t), 15);
  EXPECT_EQ(MonthOfDate(t), 3);
  EXPECT_EQ(YearOfDate(t), 2024);
  // Truncation drops the 59.999 seconds and must not round up to 09:48.
  EXPECT_EQ(TruncToMinute(t), EncodeDateTime(2024, 3, 15, 9, 47));
  EXPECT_EQ(DateFromYmd(20011225), EncodeDate(2001, 12, 25));
  // 2023 is no leap year, so 29 February does not exist and the answer is 0 rather than 1 March.
  EXPECT_EQ(DateFromYmd(20230229), 0.0);
}

TEST(DateUtils, WeeksRunSaturdayToFriday)
{
  const TDateTime sat = EncodeDate(2024, 3, 16);
  // Sunday noon to Friday noon share Saturday's number; the half day shows that the time of day
  // has no effect.
  for (int i = 1; i < 7; ++i)
    EXPECT_EQ(WeekNumber(sat + i + 0.5), WeekNumber(sat)) << i;
  EXPECT_EQ(WeekNumber(sat - 1), WeekNumber(sat) - 1);
  EXPECT_EQ(WeekNumber(sat + 7), WeekNumber(sat) + 1);
}

TEST(DateUtils, FormatHelpers)
{
  struct Case { const char* format; const char* fourDigit; QChar separator; };
  // A year of two letters grows to four and comes out in lower case, while one that already has
  // four is left alone. A format without a separator answers '/'.
  const Case cases[] = {
      {"yy/MM/dd", "yyyy/MM/dd", '/'},
      {"dd/MM/yy", "dd/MM/yyyy", '/'},
      {"d.M.yyyy", "d.M.yyyy", '.'},
      {"YY-mm-dd", "yyyy-mm-dd", '-'},
      {"yyyymmdd", "yyyymmdd", '/'},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FourDigitYearFormat(c.format), QString(c.fourDigit)) << c.format;
    EXPECT_EQ(DateSeparatorOf(c.format), c.separator) << c.format;
  }
  EXPECT_EQ(MinutesToTimeText(0), QString("0:00"));
  // 570 = 9 * 60 + 30; the hour has no leading zero, the minutes have two digits.
  EXPECT_EQ(MinutesToTimeText(570), QString("9:30"));
  EXPECT_EQ(MinutesToTimeText(1439), QString("23:59"));
}

TEST(DateUtils, ParseShortDate)
{
  EXPECT_EQ(ParseShortDate("20011225", "yyyymmdd"), EncodeDate(2001, 12, 25));
  EXPECT_EQ(ParseShortDate("25122001", "DDMMYYYY"), EncodeDate(2001, 12, 25));
  EXPECT_EQ(ParseShortDate("12252001", "mmddyyyy"), EncodeDate(2001, 12, 25));

  struct Bad { const char* text; const char* format; };
  // Text with separators is refused even when the format has the same ones. The others fail on
  // length (seven digits, none), on a blank among the digits, on month 13 and on 29 February of a
  // common year.
  const Bad bad[] = {
      {"2001/12/25", "yyyymmdd"}, {"2001/12/25", "yyyy/mm/dd"}, {"2001/12/25", "m/d/yyyy"},
      {"2001122", "yyyymmdd"},    {"20011325", "yyyymmdd"},     {"20010229", "yyyymmdd"},
      {"2001 225", "yyyymmdd"},   {"", "yyyymmdd"},
  };
  for (const auto& b : bad) {
    try {
      ParseShortDate(b.text, b.format);
      // Reached only when the parse did not throw, so a silently accepted text fails the test too.
      ADD_FAILURE() << "no error for " << b.text << " as " << b.format;
    } catch (const EDateTimeFormatError& e) {
      EXPECT_EQ(e.Message(), QString("Invalide Date Time Format: ") + b.text);
      EXPECT_EQ(std::string(e.what()), e.Message().toStdString());
    }
  }
}

TEST(DateUtils, SlotStart)
{
  const TDateTime day = EncodeDate(2024, 3, 15);
  struct Case { int minutes; TDateTime time, session, expected; };
  // Slots are counted from the session's time of day, in both directions: with 60 minutes from
  // 9:30, 9:29 belongs to the slot that began at 8:30. A time exactly on a boundary starts its own
  // slot. The last case gives the session another date, which has no influence.
  const Case cases[] = {
      {15, day + Hm(10, 7), Hm(9, 30), day + Hm(10, 0)},
      {15, day + Hm(10, 0), Hm(9, 30), day + Hm(10, 0)},
      {60, day + Hm(9, 29), Hm(9, 30), day + Hm(8, 30)},
      {5, day + Hm(15, 59, 59), EncodeDate(2000, 1, 1) + Hm(8, 0), day + Hm(15, 55)},
  };
  for (const auto& c : cases)
    EXPECT_NEAR(SlotStart(c.minutes, c.time, c.session), c.expected, 1e-9) << c.minutes;
  // A slot length of 0 cannot divide the day, so the session value comes back as it was given,
  // without the day.
  EXPECT_EQ(SlotStart(0, day + Hm(10, 7), Hm(9, 30)), Hm(9, 30));
}

TEST(DateUtils, CompareTimeAndSessions)
{
  const TDateTime day = EncodeDate(2024, 3, 15);
  // The answer is the sign of second minus first. With false the dates are ignored, and 50 ms
  // apart still counts as equal while 150 ms does not. With true the date counts, so a bare 10:00
  // lies before 10:00 on a real day.
  EXPECT_EQ(CompareTime(false, Hm(10, 0), day + Hm(10, 0, 0, 50)), 0);
  EXPECT_EQ(CompareTime(false, Hm(10, 0), day + Hm(10, 0, 0, 150)), 1);
  EXPECT_EQ(CompareTime(false, day + Hm(10, 0), Hm(9, 59, 59, 800)), -1);
  EXPECT_EQ(CompareTime(true, day + Hm(10, 0), Hm(10, 0)), -1);

  struct Case { TDateTime time, start, end; bool in; };
  // The start belongs to the session and the end does not, both with the small tolerance:
  // 17:59:59.950 already counts as 18:00 and is in, 3:59:59.950 counts as 4:00 and is out. A start
  // later than the end means a session across midnight, so 23:59 and 1:00 are both inside 18:00 to
  // 4:00.
  const Case cases[] = {
      {Hm(1, 0), Hm(18, 0), Hm(4, 0), true},
      {Hm(5, 0), Hm(18, 0), Hm(4, 0), false},
      {Hm(17, 59, 59, 950), Hm(18, 0), Hm(4, 0), true},
      {Hm(17, 59, 59, 800), Hm(18, 0), Hm(4, 0), false},
      {Hm(23, 59), Hm(18, 0), Hm(4, 0), true},
      {Hm(3, 59, 59, 950), Hm(18, 0), Hm(4, 0), false},
      {day + Hm(12, 0), Hm(9, 30), Hm(16, 0), true},
      {Hm(16, 0), Hm(9, 30), Hm(16, 0), false},
      {Hm(9, 29, 59, 950), Hm(9, 30), Hm(16, 0), true},
      {Hm(9, 0), Hm(9, 30), Hm(16, 0), false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(TimeInSession(c.time, c.start, c.end), c.in) << c.time << " " << c.start;
}

TEST(DateUtils, DaylightShift)
{
  TDaylightRecord rec;
  rec.DaylightMinutes = -60;
  rec.WindowAStart = EncodeDate(2024, 3, 10);
  rec.WindowAEnd = EncodeDate(2024, 11, 3);
  rec.WindowBStart = EncodeDate(2023, 3, 12);
  rec.WindowBEnd = EncodeDate(2023, 11, 5);
  const double hour = 1.0 / 24;

  struct Case { TDateTime t; bool shifted; };
  // Either window makes the shift apply; its first day is inside, its end day outside. 2022 lies
  // in neither window.
  const Case cases[] = {
      {EncodeDate(2024, 6, 1), true},   {EncodeDate(2023, 6, 1), true},
      {EncodeDate(2023, 12, 1), false}, {EncodeDate(2024, 11, 3), false},
      {EncodeDate(2022, 6, 1), false},  {EncodeDate(2024, 3, 10), true},
  };
  for (const auto& c : cases) {
    // With false the -60 minutes are added, with true they are taken away, so the two directions
    // undo each other.
    EXPECT_NEAR(ApplyDaylightShift(false, rec, c.t), c.t - (c.shifted ? hour : 0), 1e-9) << c.t;
    EXPECT_NEAR(ApplyDaylightShift(true, rec, c.t), c.t + (c.shifted ? hour : 0), 1e-9) << c.t;
  }
  EXPECT_TRUE(InDateRange(rec, EncodeDate(2024, 6, 1)));
  // InDateRange looks at window A alone, though the shift above also honours window B.
  EXPECT_FALSE(InDateRange(rec, EncodeDate(2023, 6, 1)));
  EXPECT_FALSE(InDateRange(rec, rec.WindowAEnd));

  rec.DaylightMinutes = 0;
  EXPECT_EQ(ApplyDaylightShift(false, rec, EncodeDate(2024, 6, 1)), EncodeDate(2024, 6, 1));
}

TEST(DateUtils, NowOffsetTimeUsesTheGlobalOffset)
{
  const int32_t old = GlobalOffsetMinutes();
  SetGlobalOffsetMinutes(-330);
  // The clock moves on during the test, so the shifted time is held between a reading before it
  // and one after it.
  const TDateTime before = NowDateTime();
  const TDateTime shifted = NowOffsetTime();
  const TDateTime after = NowDateTime();
  SetGlobalOffsetMinutes(old);
  const double offset = -330 / kMinutesPerDay;
  EXPECT_GE(shifted, before + offset - 1e-9);
  EXPECT_LE(shifted, after + offset + 1e-9);
}

TEST(DateUtils, TimeZoneBiasIsStandardTime)
{
  const QByteArray old = qgetenv("TZ");
  struct Case { const char* zone; int32_t minutes; int32_t hours; };
  // The bias is what must be added to local time to reach UTC, so zones east of it are negative.
  // New York gives 300 in summer too, as daylight time is left out. Hours are cut toward zero:
  // -570 / 60 = -9.5 becomes -9.
  const Case cases[] = {{"Asia/Kolkata", -330, -5}, {"America/New_York", 300, 5},
                        {"UTC", 0, 0}, {"Australia/Adelaide", -570, -9}};
  // This check runs before TZ is touched, because a skip leaves the test at once and would pass
  // over the restore below.
  for (const auto& c : cases)
    if (!QTimeZone::isTimeZoneIdAvailable(c.zone))
      GTEST_SKIP() << "no time zone data for " << c.zone;
  for (const auto& c : cases) {
    qputenv("TZ", c.zone);
    EXPECT_EQ(TimeZoneBiasMinutes(), c.minutes) << c.zone;
    EXPECT_EQ(TimeZoneBiasHours(), c.hours) << c.zone;
  }
  // qgetenv answers an empty array for an unset variable, so an empty old value is put back by
  // unsetting TZ.
  if (old.isEmpty())
    qunsetenv("TZ");
  else
    qputenv("TZ", old);
}
