#pragma once
// Small date and time services: parts of a date, minutes of the day, compact
// date texts, session and daylight tests for the live feeds.

#include <QChar>
#include <QString>
#include <cstdint>
#include <stdexcept>

#include "core/time/dateformat.h"
#include "core/time/datetime.h"
#include "core/time/daylightrecord.h"

// Raised for a date text that cannot be read.
class EDateTimeFormatError : public std::runtime_error {
public:
  explicit EDateTimeFormatError(const QString& message);
  QString Message() const { return message_; }

private:
  QString message_;
};

int32_t MinutesOfDay(TDateTime t);   // hour * 60 + minute
int DayOfDate(TDateTime t);
int MonthOfDate(TDateTime t);
int YearOfDate(TDateTime t);
// Whole days of t div 7: equal numbers are the same Saturday-to-Friday week.
int32_t WeekNumber(TDateTime t);

// First character of a date format that is not a letter; '/' when there is none.
QChar DateSeparatorOf(const QString& format);
// The first y (any case) becomes "yyyy", later ones are dropped.
QString FourDigitYearFormat(const QString& format);
// "h:mm" text of a number of minutes of the day.
QString MinutesToTimeText(int32_t minutes);

// Date of a digits-only text laid out like `format` (D, M and Y letters, any
// case, take the digit at their position). Raises EDateTimeFormatError with
// "Invalide Date Time Format: " + text on a length mismatch, a non-digit or an
// impossible date.
TDateTime ParseShortDate(const QString& text,
                         const QString& format = DefaultFormatSettings().ShortDateFormat);

// The system's standard time zone bias (UTC - local) in minutes, and in whole
// hours (toward zero).
int32_t TimeZoneBiasMinutes();
int32_t TimeZoneBiasHours();

// Date of an integer yyyymmdd; 0 for an impossible date.
TDateTime DateFromYmd(int32_t ymd);
TDateTime TruncToMinute(TDateTime t);

// Start of the slot of `minutes` (counted from the session start) that holds time,
// on the day of time; the session start itself when minutes is 0.
TDateTime SlotStart(int32_t minutes, TDateTime time, TDateTime sessionStart);

// 0 when a and b differ by less than 0.1 s, 1 when b is later, -1 when earlier;
// only the times of day count unless fullDateTime.
int CompareTime(bool fullDateTime, TDateTime a, TDateTime b);
// Times of day only; a session whose start is later than its end runs over
// midnight. Start and end carry a 0.1 s tolerance.
bool TimeInSession(TDateTime time, TDateTime start, TDateTime end);

// Now shifted by the global offset of the time converters.
TDateTime NowOffsetTime();

// t shifted by the record's daylight minutes (back: subtracted) when it lies in a
// daylight window.
TDateTime ApplyDaylightShift(bool back, const TDaylightRecord& record, TDateTime t);
// Window A's start <= t < window A's end.
bool InDateRange(const TDaylightRecord& record, TDateTime t);
