#pragma once
// The one date-time formatter for Delphi-style patterns, driven by an explicit
// set of format settings (never by a global format), and the reader of the date
// forms stored in files.

#include <QString>
#include <optional>

#include "core/time/datetime.h"

struct TFormatSettings {
  QString ShortDateFormat;
  QString LongDateFormat;
  QString ShortTimeFormat;
  QString LongTimeFormat;
  QChar DateSeparator;
  QChar TimeSeparator;
  QString TimeAMString;
  QString TimePMString;
  QString ShortMonthNames[12];
  QString LongMonthNames[12];
  QString ShortDayNames[7];  // Sunday first
  QString LongDayNames[7];
};

// English settings: "m/d/yyyy", "h:mm:ss AMPM", '/' and ':'.
const TFormatSettings& DefaultFormatSettings();

// Pattern letters (case-blind): c, d, dd, ddd, dddd, ddddd, dddddd, m, mm, mmm,
// mmmm (m or mm right after an h specifier means minutes), yy, yyyy, h, hh, n, nn,
// s, ss, z, zzz, t, tt, am/pm, a/p, ampm, '/' and ':' (the separators), and
// literal text in single or double quotes. An empty pattern means "c".
QString FormatDateTime(const QString& format, TDateTime t,
                       const TFormatSettings& settings = DefaultFormatSettings());

// Dates read from files: "yyyy-mm-dd", "yyyy-mm-dd hh:mm", "yyyy-mm-dd hh:mm:ss"
// and the older "mm/dd/yyyy" (also with a time). None for anything else.
std::optional<TDateTime> ParseFileDateTime(const QString& text);

// A date typed in a short date pattern: the order of day, month and year is
// that of the pattern's first d, m and y; the fields are split at `separator`.
// Two fields take the current year; a year below 100 lies within 50 years of
// today. None when the text is no such date.
std::optional<TDateTime> ParseShortDate(const QString& text, const QString& pattern,
                                        QChar separator);
// The separator of a short date pattern: its first character that is not a
// letter, '/' when it has none.
QChar ShortDateSeparator(const QString& pattern);
