/*
 * Checks the converter that holds a base time in Unix seconds and shows it moved by a fixed
 * offset. Setters without "Offset" in their name take the base time, those with it take the
 * shifted time and subtract the offset; the Offset getters add it again. The setters whose result
 * is checked answer the base seconds.
 */
#include <gtest/gtest.h>

#include "core/time/timeconverter.h"

namespace {
// 2040-07-01 12:34:56 UTC, past the 32-bit limit of 2038-01-19.
constexpr int64_t kUnix2040 = 2224758896LL;
const TDateTime kDate2040 = EncodeDateTime(2040, 7, 1, 12, 34, 56);
}

TEST(TimeConverter, UnixSecondsPast2038)
{
  TTimeConverter c = TTimeConverter::CreateWithOffset(0);
  EXPECT_EQ(c.SetDateTime(kDate2040), kUnix2040);
  EXPECT_NEAR(c.OffsetTime(), kDate2040, 1e-9);
  c.SetUnixTime(kUnix2040);
  EXPECT_NEAR(c.OffsetTime(), kDate2040, 1e-9);
  EXPECT_EQ(c.OffsetUnixTime(), kUnix2040);
  EXPECT_EQ(c.SetDateTime(kUnixEpochDate), 0);
  // Times before 1970 give negative seconds: one day earlier is -86400.
  EXPECT_EQ(c.SetDateTime(kUnixEpochDate - 1), -86400);
}

TEST(TimeConverter, OffsetRoundTrips)
{
  struct Case { int32_t minutes; int32_t hours; };
  // Hours are the minutes cut toward zero, so -330 gives -5 and -45 gives 0. The minutes carry the
  // exact offset.
  const Case cases[] = {{-330, -5}, {330, 5}, {-300, -5}, {570, 9}, {0, 0}, {-45, 0}};
  for (const auto& c : cases) {
    TTimeConverter conv = TTimeConverter::CreateWithOffsetMinutes(c.minutes);
    EXPECT_EQ(conv.HourOffset(), c.hours) << c.minutes;
    EXPECT_EQ(conv.MinuteOffset(), c.minutes);
    const int64_t offsetSeconds = int64_t(c.minutes) * 60;

    // Feed seconds in, base seconds out, and back.
    EXPECT_EQ(conv.SetOffsetUnixTime(kUnix2040), kUnix2040 - offsetSeconds) << c.minutes;
    EXPECT_EQ(conv.OffsetUnixTime(), kUnix2040) << c.minutes;
    EXPECT_NEAR(conv.OffsetTime(), kDate2040, 1e-9) << c.minutes;

    // Offset date-time in: the base lies one offset earlier.
    EXPECT_EQ(conv.SetOffsetTime(kDate2040), kUnix2040 - offsetSeconds) << c.minutes;
    EXPECT_NEAR(conv.OffsetTime(), kDate2040, 1e-9) << c.minutes;

    // Here the base itself goes in, so the getter adds the offset where the setters above took it
    // away.
    conv.SetUnixTime(kUnix2040);
    EXPECT_EQ(conv.OffsetUnixTime(), kUnix2040 + offsetSeconds) << c.minutes;
  }
  EXPECT_EQ(TTimeConverter::CreateWithOffset(-5).MinuteOffset(), -300);
}

TEST(TimeConverter, BareTimeBelowOffsetMovesToNextDay)
{
  TTimeConverter conv = TTimeConverter::CreateWithOffset(5);
  // 02:00 less five hours would fall before day 0: it is taken from day 1.
  const int64_t s = conv.SetOffsetTime(EncodeTime(2, 0));
  // Day 1 at 02:00 less five hours is three hours before day 1 begins, hence the - 3 * 3600.
  EXPECT_EQ(s, (int64_t(1 - kUnixEpochDate) * 86400) - 3 * 3600);
  EXPECT_NEAR(conv.OffsetTime(), 1.0 + EncodeTime(2, 0), 1e-9);
}

TEST(TimeConverter, DefaultTakesTheGlobalOffset)
{
  const int32_t old = GlobalOffsetMinutes();
  SetGlobalOffsetMinutes(-570);
  TTimeConverter conv;
  // The global value is put back before the checks: the converter took its copy when it was built
  // and must keep -570.
  SetGlobalOffsetMinutes(old);
  EXPECT_EQ(conv.MinuteOffset(), -570);
  EXPECT_EQ(conv.HourOffset(), -9);
  conv.SetDateTime(kDate2040);
  // 12:34:56 less 9 hours 30 minutes shows as 03:04:56 on the same day.
  EXPECT_NEAR(conv.OffsetTime(), kDate2040 - 570 / kMinutesPerDay, 1e-9);
}
