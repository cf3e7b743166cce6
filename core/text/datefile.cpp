/*
 * Reads and writes the text of date files, where each line holds a date, a label, a colour name
 * and a line width. The first line that is neither blank nor a comment may give the date format,
 * and DateFileFormat decides whether it does. ParseDateFileText then passes each remaining line to
 * ParseDateFileLine, which splits off the time of day and tries the date layouts in a fixed order.
 * DateFileLine goes the other way and writes one entry in the given format.
 */
#include "core/text/datefile.h"

#include <QDate>
#include <QLocale>
#include <QStringList>
#include <optional>

#include "core/text/texthelpers.h"
#include "core/time/dateformat.h"
#include "core/time/dateutils.h"

namespace {

struct TColorName {
  const char* name;
  TColor color;
  // False for alternative spellings that are accepted when reading but not used when writing:
  // "Grey" is read as 0x808080, which is written back as "Gray".
  bool written;
};

const TColorName kColors[] = {
  {"Black", 0x000000, true},     {"Maroon", 0x000080, true},  {"Green", 0x008000, true},
  {"Olive", 0x008080, true},     {"Navy", 0x800000, true},    {"Purple", 0x800080, true},
  {"Teal", 0x808000, true},      {"Gray", 0x808080, true},    {"Silver", 0xC0C0C0, true},
  {"Red", 0x0000FF, true},       {"Lime", 0x00FF00, true},    {"Yellow", 0x00FFFF, true},
  {"Blue", 0xFF0000, true},      {"Fuchsia", 0xFF00FF, true}, {"Aqua", 0xFFFF00, true},
  {"White", 0xFFFFFF, true},     {"MoneyGreen", 0xC0DCC0, true}, {"SkyBlue", 0xF0CAA6, true},
  {"Cream", 0xF0FBFF, true},     {"MedGray", 0xA4A0A0, true}, {"Grey", 0x808080, false},
  {"LtGray", 0xC0C0C0, false},   {"DkGray", 0x808080, false},
};

// A two-digit year within 50 years of today.
int FullYear(int y, int digits)
{
  // The number of digits typed matters, not just the value: "0080" stays year 80, while "80" is
  // given a century.
  if (digits > 2 || y >= 100)
    return y;
  const int now = QDate::currentDate().year();
  // Starts in the current century and shifts by 100 when that is more than 50 years away. If the
  // current year were 2030, 80 would give exactly 2080 and stay, while 81 would give 2081 and
  // become 1981.
  int full = now / 100 * 100 + y;
  if (full > now + 50)
    full -= 100;
  else if (full < now - 50)
    full += 100;
  return full;
}

// A date text laid out like the format's d, m and y groups around sep.
bool ParseSeparatedDate(const QString& text, const QString& format, QChar sep, TDateTime& out)
{
  const QStringList parts = text.trimmed().split(sep);
  const QStringList fields = format.split(sep);
  if (parts.size() != 3 || fields.size() != 3)
    return false;
  int d = 0, m = 0, y = 0;
  for (int i = 0; i < 3; ++i) {
    bool ok = false;
    const int v = parts[i].trimmed().toInt(&ok);
    if (!ok || fields[i].isEmpty() || parts[i].trimmed().size() > 4)
      return false;
    // The first letter of each format group says what the number at the same position means. With
    // "m/d/yyyy", "3/7/2024" gives month 3, day 7 and year 2024.
    switch (fields[i].at(0).toLower().toLatin1()) {
    case 'd': d = v; break;
    case 'm': m = v; break;
    case 'y': y = FullYear(v, int(parts[i].trimmed().size())); break;
    default: return false;
    }
  }
  if (!IsValidDate(y, m, d))
    return false;
  out = EncodeDate(y, m, d);
  return true;
}

// The first character that is not a letter; null when the format has none, as in "yyyymmdd".
QChar SeparatorOf(const QString& format)
{
  for (const QChar ch : format)
    if (!ch.isLetter())
      return ch;
  return QChar();
}

void SplitDateAndTime(const QString& field, QChar dateSep, QString& date, QString& time)
{
  const QStringList parts = field.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
  // When the format itself uses spaces, the date takes up three words: "3 7 2024 10:30" splits
  // into "3 7 2024" and "10:30". Otherwise the first word is the date and the rest the time.
  const int dateParts = dateSep == QLatin1Char(' ') ? 3 : 1;
  date = parts.mid(0, dateParts).join(QLatin1Char(' '));
  time = parts.mid(dateParts).join(QLatin1Char(' '));
}

// h:mm or h:mm:ss, 24-hour or with AM or PM after it.
std::optional<TDateTime> ParseTimeOfDay(const QString& text)
{
  QString t = text.trimmed();
  // Stays -1 for a 24-hour time; otherwise it holds the hours to add for AM or PM.
  int pmHours = -1;
  if (t.endsWith(QLatin1String("AM"), Qt::CaseInsensitive)) {
    t.chop(2);
    pmHours = 0;
  } else if (t.endsWith(QLatin1String("PM"), Qt::CaseInsensitive)) {
    t.chop(2);
    pmHours = 12;
  }
  const QStringList parts = t.trimmed().split(QLatin1Char(':'));
  if (parts.size() < 2 || parts.size() > 3)
    return std::nullopt;
  int v[3] = {0, 0, 0};
  for (int i = 0; i < int(parts.size()); ++i) {
    bool ok = false;
    v[i] = parts[i].toInt(&ok);
    // The hour may have one digit, but minutes and seconds need two. A text such as "-5" passes
    // the length test, so negative values are refused separately.
    if (!ok || parts[i].isEmpty() || parts[i].size() > 2 || (i > 0 && parts[i].size() != 2) || v[i] < 0)
      return std::nullopt;
  }
  int hour = v[0];
  if (pmHours >= 0) {
    if (hour < 1 || hour > 12)
      return std::nullopt;
    // Taking the hour modulo 12 turns 12 into 0 first: 12 AM becomes 0, 12 PM becomes 12 and 1 PM
    // becomes 13.
    hour = hour % 12 + pmHours;
  }
  if (hour > 23 || v[1] > 59 || v[2] > 59)
    return std::nullopt;
  return EncodeTime(hour, v[1], v[2]);
}

// The system locale's short date order as d, m and y groups with its separator.
QString SystemDateFormat()
{
  QString f;
  // Other letters and spaces are dropped and the rest is put in lower case, so a locale's
  // "dd.MM.yyyy" becomes "dd.mm.yyyy".
  for (const QChar c : QLocale::system().dateFormat(QLocale::ShortFormat)) {
    const QChar l = c.toLower();
    if (l == 'd' || l == 'm' || l == 'y' || (!c.isLetter() && !c.isSpace()))
      f += l;
  }
  return f;
}

// A given format is binding: if the text does not fit it, no other layout is tried. Without one,
// the order is month/day/year with slashes, then ParseFileDateTime, then the system's short date.
// So "3/4/2024" is March 4 whatever the locale, while "25/12/2024" fails as month 25 and goes on
// to the later attempts.
bool ParseDate(const QString& dateText, const QString& format, TDateTime& out)
{
  if (!format.isEmpty()) {
    const QChar sep = SeparatorOf(format).isNull() ? QLatin1Char('/') : SeparatorOf(format);
    if (dateText.contains(sep))
      return ParseSeparatedDate(dateText, format, sep, out);
    // A date typed without the separator is read against the format with its separators removed:
    // "mm/dd/yyyy" becomes "mmddyyyy", which suits "03072024".
    QString digits = format;
    digits.remove(sep);
    try {
      out = ParseShortDate(dateText, digits);
      return true;
    } catch (const std::exception&) {
      return false;
    }
  }
  if (dateText.contains(QLatin1Char('/')) && ParseSeparatedDate(dateText, QStringLiteral("m/d/yyyy"), '/', out))
    return true;
  if (const std::optional<TDateTime> d = ParseFileDateTime(dateText)) {
    out = *d;
    return true;
  }
  const QString sys = SystemDateFormat();
  const QChar sep = SeparatorOf(sys);
  return !sep.isNull() && dateText.contains(sep) && ParseSeparatedDate(dateText, sys, sep, out);
}

bool IsComment(const QString& trimmed) { return trimmed.isEmpty() || trimmed.startsWith(QLatin1Char('\'')); }

}  // namespace

TColor NamedColor(const QString& name, TColor def)
{
  const QString wanted = name.trimmed();
  for (const TColorName& c : kColors)
    if (wanted.compare(QLatin1String(c.name), Qt::CaseInsensitive) == 0)
      return c.color;
  return def;
}

// Returns an empty string for a colour outside the table. All 32 bits are compared, so a value
// with its high byte set does not match either.
QString ColorIdentifier(TColor color)
{
  for (const TColorName& c : kColors)
    if (c.written && c.color == color)
      return QString::fromLatin1(c.name);
  return QString();
}

QString DateFileFormat(const QString& text)
{
  for (const QString& raw : text.split(QLatin1Char('\n'))) {
    const QString t = raw.trimmed();
    if (IsComment(t))
      continue;
    // A leading letter marks a format such as "mm/dd/yyyy"; anything else is already the first
    // entry, and the file has no format line.
    return t.at(0).isLetter() ? t : QString();
  }
  return QString();
}

bool ParseDateFileLine(const QString& line, const QString& format, TColor defaultColor, TDateFileEntry& e)
{
  QString dateField, label, colourName, thickness;
  SplitFourFields(line.trimmed(), dateField, label, colourName, thickness);
  // Clears what the caller's entry held before. After a false return the entry may be partly
  // filled and should not be used.
  e = TDateFileEntry();
  e.Text = label;
  e.Color = NamedColor(colourName, defaultColor);
  bool ok = false;
  e.Width = thickness.toInt(&ok);
  // A width that is not a number or lies outside 1 to 5 becomes 1 rather than the nearest limit,
  // so 7 gives 1.
  if (!ok || e.Width < 1 || e.Width > 5)
    e.Width = 1;
  const QChar sep = format.isEmpty() ? QChar() : SeparatorOf(format);
  QString dateText, timeText;
  SplitDateAndTime(dateField, sep, dateText, timeText);
  TDateTime timeOfDay = 0;
  if (!timeText.isEmpty()) {
    const std::optional<TDateTime> t = ParseTimeOfDay(timeText);
    if (!t)
      return false;
    timeOfDay = *t;
    e.DateOnly = false;
  }
  if (dateText.isEmpty() || !ParseDate(dateText, format, e.Date))
    return false;
  // The time of day is a fraction of a day, so adding it to the date gives the full moment.
  e.Date += timeOfDay;
  return true;
}

std::vector<TDateFileEntry> ParseDateFileText(const QString& text, TColor defaultColor)
{
  const QString format = DateFileFormat(text);
  // Without a format line there is nothing to skip, and the first line that is not a comment is
  // parsed as an entry.
  bool formatSeen = format.isEmpty();
  std::vector<TDateFileEntry> out;
  for (const QString& raw : text.split(QLatin1Char('\n'))) {
    const QString t = raw.trimmed();
    if (IsComment(t))
      continue;
    if (!formatSeen) {
      formatSeen = true;
      continue;
    }
    TDateFileEntry e;
    // Lines that cannot be parsed are left out without an error, so the result may hold fewer
    // entries than the file has lines.
    if (ParseDateFileLine(t, format, defaultColor, e))
      out.push_back(e);
  }
  return out;
}

QString DateFileLine(const TDateFileEntry& e, const QString& format)
{
  QString date;
  if (format.isEmpty()) {
    date = FormatDateTime(QStringLiteral("yyyy-mm-dd"), e.Date);
  } else {
    // The format's letters as digits, its separator kept.
    int y, m, d;
    DecodeDate(e.Date, y, m, d);
    const QString lower = format.toLower();
    QString out;
    // Takes one run of equal characters at a time. Days and months get at least two digits, so 7
    // March 2024 is written as "03/07/2024" for "m/d/yyyy" and as "07.03.24" for "dd.mm.yy".
    for (int i = 0; i < lower.size();) {
      const QChar c = lower[i];
      int n = 1;
      while (i + n < lower.size() && lower[i + n] == c)
        ++n;
      const int width = std::max(n, 2);
      if (c == 'd')
        out += QStringLiteral("%1").arg(d, width, 10, QChar('0'));
      else if (c == 'm')
        out += QStringLiteral("%1").arg(m, width, 10, QChar('0'));
      else if (c == 'y')
        out += n <= 2 ? QStringLiteral("%1").arg(y % 100, 2, 10, QChar('0')) : QString::number(y);
      else
        out += QString(n, c);
      i += n;
    }
    date = out;
  }
  if (!e.DateOnly) {
    int h, n, sec, ms;
    DecodeTime(e.Date, h, n, sec, ms);
    // Seconds are written only when they are not zero; milliseconds are not written.
    date += QLatin1Char(' ') + FormatDateTime(sec ? QStringLiteral("hh:nn:ss") : QStringLiteral("hh:nn"), e.Date);
  }
  // Joined, not formatted: a label may hold "%1".
  return QStringList{date, e.Text, ColorIdentifier(e.Color), QString::number(e.Width)}.join(QLatin1Char(','));
}
