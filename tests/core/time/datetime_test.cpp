/*
 * Checks date values that count days from 1899-12-30, with the time of day as the fraction. Known
 * day numbers are encoded and decoded, one value goes to QDateTime and back, and values beyond the
 * years 1 to 9999 must be refused without leaving outputs unset.
 */
#include <gtest/gtest.h>

#include "core/time/datetime.h"
#include "core/time/dateformat.h"

#include <cmath>

TEST(DateTime, KnownDayNumbers)
{
  // Weekdays run from 1 for Sunday to 7 for Saturday.
  struct Case { int y, m, d; double serial; int weekday; };
  const Case cases[] = {
      {1899, 12, 30, 0, 7}, {1900, 1, 1, 2, 2}, {1970, 1, 1, 25569, 5},
      {2000, 2, 29, 36585, 3}, {2001, 12, 25, 37250, 3}, {2024, 3, 1, 45352, 6},
  };
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(EncodeDate(c.y, c.m, c.d), c.serial) << c.y << "-" << c.m << "-" << c.d;
    int y, m, d;
    // The added fraction is a time of 18:00 and must not change the date.
    DecodeDate(c.serial + 0.75, y, m, d);
    EXPECT_EQ(y, c.y);
    EXPECT_EQ(m, c.m);
    EXPECT_EQ(d, c.d);
    EXPECT_EQ(DayOfTheWeek(c.serial + 0.5), c.weekday);
  }
  // An impossible date gives 0, which is also the number of 1899-12-30.
  EXPECT_EQ(EncodeDate(2023, 2, 29), 0.0);
}

TEST(DateTime, TimeRoundTripAndQtConversion)
{
  // In the last millisecond of a day a small rounding error would carry into the next date.
  const TDateTime t = EncodeDateTime(2024, 6, 14, 23, 59, 59, 999);
  int h, n, s, ms;
  DecodeTime(t, h, n, s, ms);
  EXPECT_EQ(h, 23);
  EXPECT_EQ(n, 59);
  EXPECT_EQ(s, 59);
  EXPECT_EQ(ms, 999);
  const QDateTime q = DateTimeToQDateTime(t);
  EXPECT_EQ(q.date(), QDate(2024, 6, 14));
  EXPECT_EQ(q.time(), QTime(23, 59, 59, 999));
  EXPECT_NEAR(QDateTimeToDateTime(q), t, 1e-9);
}

TEST(DateTime, DatesOutsideTheYearsOneToNineThousandNineHundredNinetyNine)
{
  EXPECT_TRUE(IsValidDateTime(kMinDate));
  EXPECT_TRUE(IsValidDateTime(kMaxDate + 0.999));
  EXPECT_DOUBLE_EQ(EncodeDate(1, 1, 1), kMinDate);
  EXPECT_DOUBLE_EQ(EncodeDate(9999, 12, 31), kMaxDate);
  const double refused[] = {std::nan(""), HUGE_VAL, -HUGE_VAL, 1e300, -1e300, 3e9, -3e9,
                            kMaxDate + 1, kMinDate - 0.25};
  for (double t : refused) {
    SCOPED_TRACE(t);
    EXPECT_FALSE(IsValidDateTime(t));
    // The outputs start at -1 to prove that each call writes them.
    int y = -1, m = -1, d = -1, h = -1, n = -1, s = -1, ms = -1;
    DecodeDate(t, y, m, d);
    EXPECT_EQ(y, 0);
    EXPECT_EQ(m, 0);
    EXPECT_EQ(d, 0);
    DecodeTime(t, h, n, s, ms);
    EXPECT_GE(h, 0);
    EXPECT_LT(h, 24);
    const int w = DayOfTheWeek(t);
    EXPECT_GE(w, 1);
    EXPECT_LE(w, 7);
    EXPECT_FALSE(DateTimeToQDate(t).isValid());
    EXPECT_TRUE(FormatDateTime(QStringLiteral("yyyy-mm-dd hh:nn"), t).isEmpty());
  }
}
