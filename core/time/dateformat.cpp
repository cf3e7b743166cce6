/*
 * Turns a TDateTime into text under a format pattern and reads dates back from text.
 * FormatDateTime decodes the value once into TParts, and Append walks the pattern, calling itself
 * for specifiers that stand for a whole format from the settings. Reading has two separate routes:
 * ParseFileDateTime accepts two fixed layouts, while ParseShortDate follows the field order of a
 * given pattern and fills in the year from today's date. Both reading routes answer nullopt for
 * text they cannot read or a date that does not exist.
 */
#include "core/time/dateformat.h"

#include <QRegularExpression>
#include <QStringList>

namespace {
TFormatSettings MakeDefaultSettings()
{
  TFormatSettings fs;
  fs.ShortDateFormat = QStringLiteral("m/d/yyyy");
  fs.LongDateFormat = QStringLiteral("dddd, mmmm d, yyyy");
  fs.ShortTimeFormat = QStringLiteral("h:mm AMPM");
  fs.LongTimeFormat = QStringLiteral("h:mm:ss AMPM");
  fs.DateSeparator = '/';
  fs.TimeSeparator = ':';
  fs.TimeAMString = QStringLiteral("AM");
  fs.TimePMString = QStringLiteral("PM");
  static const char* const kMonths[12] = {"January", "February", "March",     "April",
                                          "May",     "June",     "July",      "August",
                                          "September", "October", "November", "December"};
  // Sunday must stay first: Append looks names up with weekday - 1, so weekday 1 is Sunday.
  static const char* const kDays[7] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                       "Thursday", "Friday", "Saturday"};
  for (int i = 0; i < 12; ++i) {
    fs.LongMonthNames[i] = QString::fromLatin1(kMonths[i]);
    fs.ShortMonthNames[i] = fs.LongMonthNames[i].left(3);
  }
  for (int i = 0; i < 7; ++i) {
    fs.LongDayNames[i] = QString::fromLatin1(kDays[i]);
    fs.ShortDayNames[i] = fs.LongDayNames[i].left(3);
  }
  return fs;
}

struct TParts {
  int year, month, day, hour, minute, second, msec, weekday;
  bool hasDate, hasTime;
};

QString Num(int value, int width)
{
  // The width is a minimum; longer numbers are not cut.
  return QString::number(value).rightJustified(width, '0');
}

bool StartsWithNoCase(const QString& s, int pos, QLatin1String what)
{
  // Near the end of s the slice is shorter than what, so it compares unequal and needs no bounds
  // check.
  return QStringView(s).mid(pos, what.size()).compare(what, Qt::CaseInsensitive) == 0;
}

// Length of the am/pm specifier at pos (0 when none).
int AmPmLength(const QString& f, int pos)
{
  if (StartsWithNoCase(f, pos, QLatin1String("am/pm")))
    return 5;
  if (StartsWithNoCase(f, pos, QLatin1String("a/p")))
    return 3;
  if (StartsWithNoCase(f, pos, QLatin1String("ampm")))
    return 4;
  return 0;
}

// True when an am/pm specifier follows pos outside quoted text.
bool TwelveHourAhead(const QString& f, int pos)
{
  // A null quote means the scan is outside quoted text. Inside, only the same quote character ends
  // it, so an am/pm in a literal does not switch the hour.
  QChar quote;
  for (int i = pos; i < f.size(); ++i) {
    const QChar c = f[i];
    if (!quote.isNull()) {
      if (c == quote)
        quote = QChar();
    } else if (c == '\'' || c == '"') {
      quote = c;
    } else if (AmPmLength(f, i) > 0) {
      return true;
    }
  }
  return false;
}

void Append(QString& out, const QString& f, const TParts& p, const TFormatSettings& fs,
            int depth)
{
  // The settings' own formats may contain specifiers that expand again, even to themselves; the
  // limit ends such recursion.
  if (depth > 2)
    return;
  bool afterHour = false;
  int i = 0;
  while (i < f.size()) {
    const QChar c = f[i];
    if (c == '\'' || c == '"') {
      const int close = f.indexOf(c, i + 1);
      // An unclosed quote takes the rest of the pattern as literal text.
      const int end = close < 0 ? f.size() : close;
      out += f.mid(i + 1, end - i - 1);
      i = end + 1;
      continue;
    }
    const QChar u = c.toUpper();
    int count = 1;
    // For these letters the run length selects the form, so the whole run is consumed as one
    // specifier.
    if (QStringLiteral("DMYHNSZT").contains(u))
      while (i + count < f.size() && f[i + count].toUpper() == u)
        ++count;
    switch (u.unicode()) {
    case 'C':
      // The date is left out only for a bare time; a value with neither part still prints its
      // date. A time of exactly midnight is not written.
      if (p.hasDate || !p.hasTime)
        Append(out, fs.ShortDateFormat, p, fs, depth + 1);
      if (p.hasTime) {
        if (p.hasDate)
          out += ' ';
        Append(out, fs.LongTimeFormat, p, fs, depth + 1);
      }
      break;
    case 'D':
      if (count <= 2)
        out += Num(p.day, count);
      else if (count == 3)
        out += fs.ShortDayNames[p.weekday - 1];
      else if (count == 4)
        out += fs.LongDayNames[p.weekday - 1];
      else if (count == 5)
        Append(out, fs.ShortDateFormat, p, fs, depth + 1);
      else
        Append(out, fs.LongDateFormat, p, fs, depth + 1);
      break;
    case 'M':
      // "m" is ambiguous: in "h:mm" it means minutes, in "m/d" the month. Three or more letters
      // are a month name even after an hour.
      if (afterHour && count <= 2)
        out += Num(p.minute, count);
      else if (count <= 2)
        out += Num(p.month, count);
      else if (count == 3)
        out += fs.ShortMonthNames[p.month - 1];
      else
        out += fs.LongMonthNames[p.month - 1];
      break;
    case 'Y':
      out += count <= 2 ? Num(p.year % 100, 2) : Num(p.year, 4);
      break;
    case 'H': {
      int hour = p.hour;
      // Looks only further along in this pattern, so a marker before the hour does not count. On
      // the 12-hour clock 0 and 12 both show as 12, and 13 as 1.
      if (TwelveHourAhead(f, i + count)) {
        hour %= 12;
        if (hour == 0)
          hour = 12;
      }
      out += Num(hour, count >= 2 ? 2 : 1);
      break;
    }
    case 'N':
      out += Num(p.minute, count >= 2 ? 2 : 1);
      break;
    case 'S':
      out += Num(p.second, count >= 2 ? 2 : 1);
      break;
    case 'Z':
      out += Num(p.msec, count >= 3 ? 3 : 1);
      break;
    case 'T':
      Append(out, count == 1 ? fs.ShortTimeFormat : fs.LongTimeFormat, p, fs, depth + 1);
      break;
    case 'A': {
      const int len = AmPmLength(f, i);
      const bool pm = p.hour >= 12;
      // For "am/pm" and "a/p" the letters are copied from the pattern, which keeps their case;
      // "ampm" takes the settings' strings instead.
      if (len == 5)
        out += pm ? f.mid(i + 3, 2) : f.mid(i, 2);
      else if (len == 3)
        out += pm ? f[i + 2] : f[i];
      else if (len == 4)
        out += pm ? fs.TimePMString : fs.TimeAMString;
      else
        out += c;
      // The whole marker is skipped, otherwise its "m" would be read as a month or minute. A lone
      // "a" is an ordinary character.
      count = len > 0 ? len : 1;
      break;
    }
    case '/':
      out += fs.DateSeparator;
      break;
    case ':':
      out += fs.TimeSeparator;
      break;
    default:
      out += c;
      break;
    }
    // Separators and plain characters leave the flag alone, so the minutes are still recognised
    // after the ":" in "h:mm". Another specifier clears it.
    if (u == 'H')
      afterHour = true;
    else if (QStringLiteral("CDMYNSZT").contains(u) || (u == 'A' && AmPmLength(f, i) > 0))
      afterHour = false;
    i += count;
  }
}
}  // namespace

const TFormatSettings& DefaultFormatSettings()
{
  static const TFormatSettings settings = MakeDefaultSettings();
  return settings;
}

QString FormatDateTime(const QString& format, TDateTime t, const TFormatSettings& settings)
{
  // A date outside the years 1 to 9999 has no text.
  if (!IsValidDateTime(t))
    return QString();
  TParts p;
  DecodeDate(t, p.year, p.month, p.day);
  DecodeTime(t, p.hour, p.minute, p.second, p.msec);
  p.weekday = DayOfTheWeek(t);
  // Day 0 counts as no date, which lets "c" show a bare time.
  p.hasDate = DateOf(t) != 0.0;
  p.hasTime = p.hour != 0 || p.minute != 0 || p.second != 0 || p.msec != 0;
  QString out;
  Append(out, format.isEmpty() ? QStringLiteral("c") : format, p, settings, 0);
  return out;
}

std::optional<TDateTime> ParseFileDateTime(const QString& text)
{
  // Both patterns keep hour, minute and second in groups 4 to 6, so one piece of code below reads
  // the time for either.
  static const QRegularExpression kIso(QStringLiteral(
      "^(\\d{4})-(\\d{2})-(\\d{2})(?: (\\d{1,2}):(\\d{2})(?::(\\d{2}))?)?$"));
  static const QRegularExpression kOld(QStringLiteral(
      "^(\\d{1,2})/(\\d{1,2})/(\\d{4})(?: (\\d{1,2}):(\\d{2})(?::(\\d{2}))?)?$"));
  const QString s = text.trimmed();
  int year, month, day;
  QRegularExpressionMatch m = kIso.match(s);
  if (m.hasMatch()) {
    year = m.captured(1).toInt();
    month = m.captured(2).toInt();
    day = m.captured(3).toInt();
  } else {
    m = kOld.match(s);
    if (!m.hasMatch())
      return std::nullopt;
    // In the slashed layout the month comes first: "3/7/2024" is March 7.
    month = m.captured(1).toInt();
    day = m.captured(2).toInt();
    year = m.captured(3).toInt();
  }
  // Groups that took no part are empty and convert to 0, so a date alone means midnight and
  // missing seconds are 0.
  const int hour = m.captured(4).toInt();
  const int minute = m.captured(5).toInt();
  const int second = m.captured(6).toInt();
  // The expressions only check digit counts; "2024-02-30" or an hour of 24 gets this far and is
  // refused here.
  if (!IsValidDate(year, month, day) || hour > 23 || minute > 59 || second > 59)
    return std::nullopt;
  return EncodeDateTime(year, month, day, hour, minute, second);
}

QChar ShortDateSeparator(const QString& pattern)
{
  // "yyyy-mm-dd" gives "-"; a pattern of letters alone falls back to "/".
  for (const QChar c : pattern) {
    if (!c.isLetter())
      return c;
  }
  return QLatin1Char('/');
}

std::optional<TDateTime> ParseShortDate(const QString& text, const QString& pattern,
                                        QChar separator)
{
  // Field order from the pattern: 'd', 'm' and 'y' by first appearance.
  QString order;
  // Repeated letters count once, so "dd.mm.yyyy" gives "dmy". A pattern lacking one of the three
  // falls back to month, day, year.
  for (const QChar c : pattern.toLower()) {
    if ((c == 'd' || c == 'm' || c == 'y') && !order.contains(c))
      order += c;
  }
  if (order.size() != 3)
    order = QStringLiteral("mdy");
  const QStringList fields = text.trimmed().split(separator);
  if (fields.size() != 2 && fields.size() != 3)
    return std::nullopt;
  int year = 0, month = 0, day = 0;
  int today = 0, thisMonth = 0, thisYear = 0;
  DecodeDate(TodayDate(), thisYear, thisMonth, today);
  int f = 0;
  for (const QChar part : order) {
    // Two fields are day and month in the pattern's order; the year is the current one and
    // consumes no field, which keeps f within the list.
    if (part == 'y' && fields.size() == 2) {
      year = thisYear;
      continue;
    }
    bool ok = false;
    const QString field = fields.at(f++).trimmed();
    const int value = field.toInt(&ok);
    // An empty field fails too, so "1/2/" is refused instead of being taken as a date without a
    // year.
    if (!ok || field.isEmpty() || value < 0)
      return std::nullopt;
    if (part == 'd')
      day = value;
    else if (part == 'm')
      month = value;
    else
      year = value;
  }
  // A year below 100 is moved into the hundred years from thisYear - 49 to thisYear + 50. With
  // 2024 as the current year, 74 becomes 2074 and 75 becomes 1975; in 2060, 5 becomes 2105.
  if (fields.size() == 3 && year < 100) {
    year += (thisYear / 100) * 100;
    if (year > thisYear + 50)
      year -= 100;
    else if (year <= thisYear - 50)
      year += 100;
  }
  // Checked last, once the year is final, because whether February 29 exists depends on it.
  if (!IsValidDate(year, month, day))
    return std::nullopt;
  return EncodeDate(year, month, day);
}
