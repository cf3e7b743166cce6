/*
 * Checks the holiday list read from a file in the root folder and the trading-day test built on
 * it. A test writes the file into a temporary root and then calls Reload, which replaces the days
 * of the one list that Holidays() hands out. IsTradingDay consults that same list, so Reload has
 * to come before any question.
 */
#include <gtest/gtest.h>

#include <QFile>

#include "core/time/holidays.h"
#include "support/testsupport.h"

namespace {
const TDateTime kChristmas2001 = EncodeDate(2001, 12, 25);   // a Tuesday
}

TEST(Holidays, FileInRootMarksItsDays)
{
  TTempRoot root;
  root.WriteFile("Holidays.Qv", "20010101\r\n20010704\r\n20011225\r\n20020101\r\n");
  TLogCapture log;
  ASSERT_TRUE(Holidays().Reload());
  EXPECT_FALSE(log.ContainsLevel(llError));

  // 0.75 is 18:00: the time of day does not matter to the lookup.
  EXPECT_TRUE(Holidays().IsHoliday(kChristmas2001 + 0.75));
  EXPECT_TRUE(Holidays().IsHoliday(EncodeDate(2001, 7, 4)));
  EXPECT_FALSE(Holidays().IsHoliday(EncodeDate(2001, 12, 24)));
  EXPECT_FALSE(IsTradingDay(kChristmas2001));
  EXPECT_TRUE(IsTradingDay(EncodeDate(2001, 12, 24)));    // Monday
  EXPECT_TRUE(IsTradingDay(EncodeDate(2001, 12, 28)));    // Friday
  EXPECT_FALSE(IsTradingDay(EncodeDate(2001, 12, 29)));   // Saturday
  EXPECT_FALSE(IsTradingDay(EncodeDate(2001, 12, 30)));   // Sunday
}

TEST(Holidays, UnsortedFileStillFindsEveryDay)
{
  TTempRoot root;
  // The days are out of order on purpose, so a search that relies on sorted days works only if
  // loading sorts them.
  const char* days[] = {"20011225", "19990101", "20240704", "20000101", "20011122"};
  QByteArray data;
  for (const char* d : days)
    data += QByteArray(d) + "\n";
  root.WriteFile("holidays.qv", data);   // any spelling of the name
  ASSERT_TRUE(Holidays().Reload());
  for (const char* d : days) {
    const int n = QByteArray(d).toInt();
    // Takes the number apart again: 20240704 / 10000 = 2024, 20240704 / 100 % 100 = 7 and 20240704
    // % 100 = 4.
    EXPECT_TRUE(Holidays().IsHoliday(EncodeDate(n / 10000, n / 100 % 100, n % 100))) << d;
  }
  EXPECT_FALSE(Holidays().IsHoliday(EncodeDate(2011, 12, 25)));
}

TEST(Holidays, MissingFileLogsAndGivesNone)
{
  TTempRoot root;
  root.WriteFile("Holidays.Qv", "20011225\n");
  THolidayList& list = Holidays();
  ASSERT_TRUE(list.Reload());
  // Shows that the day was loaded first; otherwise its absence after the failed reload would prove
  // nothing.
  ASSERT_TRUE(list.IsHoliday(kChristmas2001));
  ASSERT_TRUE(QFile::remove(root.FilePath("Holidays.Qv")));
  // Capturing starts after the good load, so the single expected line can only come from the
  // failed one.
  TLogCapture log;
  EXPECT_FALSE(list.Reload());
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_EQ(log.Lines()[0].level, llError);
  EXPECT_EQ(log.Lines()[0].text, QString("Unable to load Holidays file."));
  // A failed reload must empty the list and not keep the days of the earlier file.
  EXPECT_TRUE(Holidays().Lines().isEmpty());
  EXPECT_FALSE(Holidays().IsHoliday(kChristmas2001));
  EXPECT_TRUE(IsTradingDay(kChristmas2001));
}
