/*
 * Works out date parts, compact date texts, time slots, session membership and daylight shifts on
 * top of the day-count conversions. The functions keep no state of their own; the clock, the
 * system time zone and the global converter offset are read when needed. Session tests go through
 * CompareTime, so its tolerance decides both borders.
 */
#include "core/time/dateutils.h"

#include <QDateTime>
#include <QTimeZone>
#include <cmath>

#include "core/time/timeconverter.h"

namespace {
constexpr double kTenthSecond = 0.1 / kSecondsPerDay;
constexpr double kOneSecond = 1.0 / kSecondsPerDay;

double Frac(double x)
{
  return x - std::floor(x);
}
}  // namespace

EDateTimeFormatError::EDateTimeFormatError(const QString& message)
    : std::runtime_error(message.toStdString()), message_(message)
{
}

int32_t MinutesOfDay(TDateTime t)
{
  int h, n, s, ms;
  DecodeTime(t, h, n, s, ms);
  return h * 60 + n;
}

int DayOfDate(TDateTime t)
{
  int y, m, d;
  DecodeDate(t, y, m, d);
  return d;
}

int MonthOfDate(TDateTime t)
{
  int y, m, d;
  DecodeDate(t, y, m, d);
  return m;
}

int YearOfDate(TDateTime t)
{
  int y, m, d;
  DecodeDate(t, y, m, d);
  return y;
}

int32_t WeekNumber(TDateTime t)
{
  return static_cast<int32_t>(std::trunc(t)) / 7;
}

QChar DateSeparatorOf(const QString& format)
{
  for (const QChar c : format) {
    const char16_t u = c.unicode();
    if (!((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z')))
      return c;
  }
  return '/';
}

QString FourDigitYearFormat(const QString& format)
{
  QString out;
  bool done = false;
  for (const QChar c : format) {
    if (c == 'y' || c == 'Y') {
      if (!done)
        out += QStringLiteral("yyyy");
      done = true;
    } else {
      out += c;
    }
  }
  return out;
}

QString MinutesToTimeText(int32_t minutes)
{
  return QStringLiteral("%1:%2").arg(minutes / 60).arg(minutes % 60, 2, 10, QChar('0'));
}

// Walks text and format in step and throws on failure. Each character must be a digit, even where
// the format has a separator, whose digit is dropped: "yyyymmdd" reads 20240229 as 2024, 02 and
// 29.
TDateTime ParseShortDate(const QString& text, const QString& format)
{
  const auto fail = [&text]() {
    return EDateTimeFormatError(QStringLiteral("Invalide Date Time Format: ") + text);
  };
  if (text.size() != format.size())
    throw fail();
  QString day, month, year;
  for (int i = 0; i < format.size(); ++i) {
    const QChar c = text[i];
    if (c < '0' || c > '9')
      throw fail();
    switch (format[i].toUpper().unicode()) {
    case 'D': day += c; break;
    case 'M': month += c; break;
    case 'Y': year += c; break;
    default: break;
    }
  }
  if (day.isEmpty() || month.isEmpty() || year.isEmpty())
    throw fail();
  const int d = day.toInt(), m = month.toInt(), y = year.toInt();
  if (!IsValidDate(y, m, d))
    throw fail();
  return EncodeDate(y, m, d);
}

int32_t TimeZoneBiasMinutes()
{
  const QTimeZone zone = QTimeZone::systemTimeZone();
  // Qt gives seconds east of UTC without daylight time, so two hours east is 7200 and becomes
  // -120.
  return -zone.standardTimeOffset(QDateTime::currentDateTime()) / 60;
}

int32_t TimeZoneBiasHours()
{
  return TimeZoneBiasMinutes() / 60;
}

TDateTime DateFromYmd(int32_t ymd)
{
  return EncodeDate(ymd / 10000, ymd / 100 % 100, ymd % 100);
}

TDateTime TruncToMinute(TDateTime t)
{
  int h, n, s, ms;
  DecodeTime(t, h, n, s, ms);
  return DateOf(t) + EncodeTime(h, n);
}

TDateTime SlotStart(int32_t minutes, TDateTime time, TDateTime sessionStart)
{
  if (minutes == 0)
    return sessionStart;
  const double slot = minutes / kMinutesPerDay;
  const double count = (TimeOf(time) - TimeOf(sessionStart)) / slot;
  // Rounding to six decimals first keeps a time on a slot border from falling into the slot before
  // through floating-point error. With 5-minute slots from 9:30, 9:47 gives 3.4, so slot 3 at
  // 9:45; 9:28 gives -0.4, so slot -1 at 9:25.
  const double n = std::floor(std::round(count * 1e6) / 1e6);
  return DateOf(time) + TimeOf(sessionStart) + n * slot;
}

int CompareTime(bool fullDateTime, TDateTime a, TDateTime b)
{
  if (!fullDateTime) {
    a = TimeOf(a);
    b = TimeOf(b);
  }
  const double diff = b - a;
  if (std::fabs(diff) < kTenthSecond)
    return 0;
  return diff > 0 ? 1 : -1;
}

bool TimeInSession(TDateTime time, TDateTime start, TDateTime end)
{
  time = TimeOf(time);
  start = TimeOf(start);
  end = TimeOf(end);
  if (start > end) {
    // Moves the start to one second past midnight so that the session no longer wraps: 22:00 to
    // 06:00 becomes 00:00:01 to 08:00:01, and 23:30 becomes 01:30:01. The spare second leaves room
    // for a time within the tolerance before the start.
    const double shift = 1.0 - start + kOneSecond;
    time = Frac(time + shift);
    start = Frac(start + shift);
    end = Frac(end + shift);
  }
  // The end is exclusive: a time less than 0.1 s before it is already outside.
  return CompareTime(false, start, time) != -1 && CompareTime(false, end, time) == -1;
}

TDateTime NowOffsetTime()
{
  return NowDateTime() + GlobalOffsetMinutes() / kMinutesPerDay;
}

TDateTime ApplyDaylightShift(bool back, const TDaylightRecord& record, TDateTime t)
{
  // Window B's start bounds both windows: a time before it stays unshifted even inside window A.
  if (record.DaylightMinutes != 0 && t >= record.WindowBStart &&
      (t < record.WindowBEnd || InDateRange(record, t))) {
    const double shift = record.DaylightMinutes / kMinutesPerDay;
    return back ? t - shift : t + shift;
  }
  return t;
}

bool InDateRange(const TDaylightRecord& record, TDateTime t)
{
  return record.WindowAStart <= t && t < record.WindowAEnd;
}
