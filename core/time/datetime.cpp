/*
 * Converts between civil dates, clock times, Qt's date types and a double that counts days from
 * 1899-12-30. Day arithmetic runs through two inverse helpers based on 1970-01-01, and a constant
 * moves their result to the 1899 base. Splitting a value starts at DateOf, which settles the day;
 * TimeOf and the decoders build on it, so date and time agree near midnight. The current time is
 * the atomic manual clock when that is non-zero, otherwise the system's local time.
 */
#include "core/time/datetime.h"

#include <atomic>

#include <cmath>

namespace {
// Days from 1970-01-01 (H. Hinnant's civil-day algorithm).
int64_t DaysFromCivil1970(int64_t y, unsigned m, unsigned d)
{
  // Years are counted from March, so a leap day is the last day of its year and January and
  // February belong to the year before. For 1970-01-01 y becomes 1969, era 4, yoe 369, doy 306 and
  // doe 135080, and 4 * 146097 + 135080 - 719468 gives 0.
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

void CivilFromDays1970(int64_t z, int64_t& y, unsigned& m, unsigned& d)
{
  z += 719468;
  // Integer division truncates toward zero, so the subtraction makes negative day numbers round
  // down to the right 400-year era.
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  y = static_cast<int64_t>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  y += m <= 2;
}

constexpr int64_t kEpochOffset = 25569;   // 1899-12-30 .. 1970-01-01
}  // namespace

int32_t DaysFromCivil(int year, int month, int day)
{
  return static_cast<int32_t>(DaysFromCivil1970(year, static_cast<unsigned>(month),
                                                static_cast<unsigned>(day)) + kEpochOffset);
}

void CivilFromDays(int32_t days, int& year, int& month, int& day)
{
  int64_t y;
  unsigned m, d;
  CivilFromDays1970(static_cast<int64_t>(days) - kEpochOffset, y, m, d);
  year = static_cast<int>(y);
  month = static_cast<int>(m);
  day = static_cast<int>(d);
}

bool IsLeapYear(int year)
{
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInMonth(int year, int month)
{
  static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12)
    return 0;
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

bool IsValidDate(int year, int month, int day)
{
  return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 &&
         day <= DaysInMonth(year, month);
}

TDateTime EncodeDate(int year, int month, int day)
{
  if (!IsValidDate(year, month, day))
    return 0.0;
  return static_cast<double>(DaysFromCivil(year, month, day));
}

TDateTime EncodeTime(int hour, int minute, int second, int msec)
{
  return (((hour * 60.0 + minute) * 60.0 + second) * 1000.0 + msec) / kMsecPerDay;
}

TDateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second,
                         int msec)
{
  return EncodeDate(year, month, day) + EncodeTime(hour, minute, second, msec);
}

TDateTime DateOf(TDateTime t)
{
  // The half millisecond lets a value that rounding left just below midnight count as the next
  // day; floor keeps days before 1899-12-30 right, as -1.25 is day -2 plus 0.75.
  return std::floor(t + 0.5 / kMsecPerDay);
}

TDateTime TimeOf(TDateTime t)
{
  const double frac = t - DateOf(t);
  // Negative when DateOf rounded up to the next day; that instant is midnight.
  return frac < 0 ? 0.0 : frac;
}

bool IsValidDateTime(TDateTime t)
{
  if (!std::isfinite(t))
    return false;
  const double day = DateOf(t);
  return day >= kMinDate && day <= kMaxDate;
}

void DecodeDate(TDateTime t, int& year, int& month, int& day)
{
  if (!IsValidDateTime(t)) {
    year = month = day = 0;
    return;
  }
  // The check above must come first, because converting an out-of-range double to an integer is
  // undefined.
  CivilFromDays(static_cast<int32_t>(DateOf(t)), year, month, day);
}

void DecodeTime(TDateTime t, int& hour, int& minute, int& second, int& msec)
{
  if (!std::isfinite(t)) {
    hour = minute = second = msec = 0;
    return;
  }
  int64_t ms = std::llround(TimeOf(t) * kMsecPerDay);
  if (ms >= static_cast<int64_t>(kMsecPerDay))
    ms = static_cast<int64_t>(kMsecPerDay) - 1;
  hour = static_cast<int>(ms / 3600000);
  minute = static_cast<int>(ms / 60000 % 60);
  second = static_cast<int>(ms / 1000 % 60);
  msec = static_cast<int>(ms % 1000);
}

int DayOfTheWeek(TDateTime t)
{
  // 1899-12-30 was a Saturday (7).
  const int64_t d = IsValidDateTime(t) ? static_cast<int64_t>(DateOf(t)) : 0;
  // Adding 7 before the second remainder keeps earlier days in 0 to 6: day 0 gives 6, and day -7
  // gives -1, then 6, both Saturday.
  int w = static_cast<int>(((d + 6) % 7 + 7) % 7);   // 0 = Sunday
  return w + 1;
}

QDate DateTimeToQDate(TDateTime t)
{
  int y, m, d;
  DecodeDate(t, y, m, d);
  return QDate(y, m, d);
}

QTime DateTimeToQTime(TDateTime t)
{
  int h, n, s, ms;
  DecodeTime(t, h, n, s, ms);
  return QTime(h, n, s, ms);
}

QDateTime DateTimeToQDateTime(TDateTime t)
{
  return QDateTime(DateTimeToQDate(t), DateTimeToQTime(t), Qt::UTC);
}

TDateTime QDateToDateTime(const QDate& d)
{
  return d.isValid() ? EncodeDate(d.year(), d.month(), d.day()) : 0.0;
}

TDateTime QDateTimeToDateTime(const QDateTime& dt)
{
  const QTime tm = dt.time();
  return QDateToDateTime(dt.date()) +
         EncodeTime(tm.hour(), tm.minute(), tm.second(), tm.msec());
}

namespace {
std::atomic<double> gManualClock{0.0};
}

void SetManualClock(TDateTime localNow)
{
  gManualClock.store(localNow);
}

bool ManualClockActive()
{
  return gManualClock.load() != 0.0;
}

TDateTime NowDateTime()
{
  // Read once, so that a clock reset from another thread cannot slip in between the test and the
  // return.
  const double manual = gManualClock.load();
  if (manual != 0.0)
    return manual;
  return QDateTimeToDateTime(QDateTime::currentDateTime());
}

TDateTime TodayDate()
{
  return DateOf(NowDateTime());
}
