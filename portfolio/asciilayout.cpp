/*
 * Turns a TAsciiLayout into the "key = value" lines of a .inf file and back, and saves and locates
 * such files. AsciiLayoutLines and ParseAsciiLayout mirror each other: display names become
 * characters or numeric codes on the way out and are looked up again on the way in, so a key added
 * to one needs its counterpart in the other. The name lists also fill the boxes of the dialog, and
 * a stored date or time format is checked against them.
 */
#include "portfolio/asciilayout.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <utility>

namespace {

// Decimals are coded by their number of places and 1/2^n as -n, so 1/32 is -5; hundreds and
// thousands carry 100 and 1000. The codes must stay unique for PriceFormatName to find the right
// name, and the order is that of the dialog's box.
const std::pair<const char*, int> kPriceFormats[] = {
    {"0.0000", 4}, {"0.000", 3},  {"0.00", 2},   {"0.0", 1},    {"0", 0},
    {"1/2", -1},   {"1/4", -2},   {"1/8", -3},   {"1/16", -4},  {"1/32", -5},
    {"1/64", -6},  {"1/128", -7}, {"1/256", -8}, {"hundreds", 100}, {"thousands", 1000},
};

// Pads the key to 8 characters, so "dt" and "vol" get their "=" in the same column as "dtformat",
// which fills the width.
QString Line(const char* key, const QString& value)
{
  return QString::fromLatin1(key).leftJustified(8, QLatin1Char(' ')) + QStringLiteral(" = ") + value;
}

QString Listed(const QStringList& list, const QString& value)
{
  return list.contains(value) ? value : QString();
}

}  // namespace

const QStringList& AsciiDelimiterNames()
{
  static const QStringList names = {"Spaces", "Comma", "Semicolon"};
  return names;
}

const QStringList& AsciiDateFormats()
{
  static const QStringList names = {"YYMMDD",   "CCYYMMDD",   "MMDDYY",   "MMDDCCYY",   "DDMMYY",   "DDMMCCYY",
                                    "YY/MM/DD", "CCYY/MM/DD", "MM/DD/YY", "MM/DD/CCYY", "DD/MM/YY", "DD/MM/CCYY"};
  return names;
}

const QStringList& AsciiTimeFormats()
{
  static const QStringList names = {"HHMM", "HH:MM", "HH:MM:SS", "HHMMSS"};
  return names;
}

const QStringList& AsciiPriceFormatNames()
{
  static const QStringList names = [] {
    QStringList n;
    for (const auto& [name, code] : kPriceFormats)
      n << QString::fromLatin1(name);
    return n;
  }();
  return names;
}

QString DelimiterChar(const QString& name)
{
  if (name == QLatin1String("Comma"))
    return QStringLiteral(",");
  if (name == QLatin1String("Semicolon"))
    return QStringLiteral(";");
  // The underscore stands for a blank, which ParseAsciiLayout would trim away from the value.
  return QStringLiteral("_");
}

QString DelimiterName(const QString& ch)
{
  if (ch == QLatin1String(","))
    return QStringLiteral("Comma");
  if (ch == QLatin1String(";"))
    return QStringLiteral("Semicolon");
  return QStringLiteral("Spaces");
}

int PriceFormatCode(const QString& name)
{
  for (const auto& [n, code] : kPriceFormats)
    if (name == QLatin1String(n))
      return code;
  return 4;
}

QString PriceFormatName(int code)
{
  for (const auto& [n, c] : kPriceFormats)
    if (c == code)
      return QString::fromLatin1(n);
  return QStringLiteral("0.0000");
}

QStringList AsciiLayoutLines(const TAsciiLayout& l)
{
  QString dt = l.dateFormat, ti = l.timeFormat;
  // MM/DD/CCYY is stored as MM_DD_CCYY and HH:MM as HH_MM. No listed format contains an
  // underscore, so the parser can turn each one back.
  dt.replace(QLatin1Char('/'), QLatin1Char('_'));
  ti.replace(QLatin1Char(':'), QLatin1Char('_'));
  return {Line("delimit", DelimiterChar(l.delimiter)),
          Line("skip", QString::number(l.skip)),
          Line("dt", QString::number(l.date)),
          Line("ti", QString::number(l.time)),
          Line("op", QString::number(l.open)),
          Line("hi", QString::number(l.high)),
          Line("lo", QString::number(l.low)),
          Line("cl", QString::number(l.close)),
          Line("vol", QString::number(l.volume)),
          Line("oi", QString::number(l.openInt)),
          Line("dtformat", dt),
          Line("tiformat", ti),
          Line("ext", l.extension),
          Line("cf", QString::number(PriceFormatCode(l.priceFormat)))};
}

TAsciiLayout ParseAsciiLayout(const QStringList& lines, const TAsciiLayout& defaults)
{
  TAsciiLayout l = defaults;
  for (const QString& raw : lines) {
    // The first "=" splits the line and lines without one are skipped. Unknown keys are ignored,
    // and a repeated key overwrites the earlier value.
    const int eq = raw.indexOf(QLatin1Char('='));
    if (eq < 0)
      continue;
    const QString key = raw.left(eq).trimmed().toLower();
    const QString value = raw.mid(eq + 1).trimmed();
    // A value that is not a whole number leaves a numeric field at its default; for cf it counts
    // as code 4 instead. So "cf = -3" reads as 1/8 and "cf = abc" as 0.0000.
    bool ok = false;
    const int n = value.toInt(&ok);
    auto number = [&](int& field) {
      if (ok)
        field = n;
    };
    if (key == QLatin1String("delimit"))
      l.delimiter = DelimiterName(value);
    else if (key == QLatin1String("skip"))
      number(l.skip);
    else if (key == QLatin1String("dt"))
      number(l.date);
    else if (key == QLatin1String("ti"))
      number(l.time);
    else if (key == QLatin1String("op"))
      number(l.open);
    else if (key == QLatin1String("hi"))
      number(l.high);
    else if (key == QLatin1String("lo"))
      number(l.low);
    else if (key == QLatin1String("cl"))
      number(l.close);
    else if (key == QLatin1String("vol"))
      number(l.volume);
    else if (key == QLatin1String("oi"))
      number(l.openInt);
    else if (key == QLatin1String("dtformat"))
      l.dateFormat = Listed(AsciiDateFormats(), QString(value).replace(QLatin1Char('_'), QLatin1Char('/')));
    else if (key == QLatin1String("tiformat"))
      l.timeFormat = Listed(AsciiTimeFormats(), QString(value).replace(QLatin1Char('_'), QLatin1Char(':')));
    else if (key == QLatin1String("ext"))
      l.extension = value;
    else if (key == QLatin1String("cf"))
      l.priceFormat = PriceFormatName(ok ? n : 4);
  }
  return l;
}

bool SaveLayoutFile(const QString& path, const QStringList& lines)
{
  QSaveFile f(path);
  if (!f.open(QIODevice::WriteOnly))
    return false;
  // Without text mode the CR LF pairs are written as they stand. A failed write makes commit()
  // return false and leaves an existing file as it was.
  f.write((lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8());
  return f.commit();
}

QString FindLayoutFile(const QString& folder, const QString& base, const QString& root)
{
  QStringList candidates;
  const QString dir = QDir(folder).absolutePath() + QLatin1Char('/');
  if (!base.isEmpty())
    candidates << dir + base + QStringLiteral(".inf");
  // With the folder /data/asc the second of these is /data/txtinfo.inf, since cleanPath folds the
  // ".." away.
  candidates << dir + QStringLiteral("txtinfo.inf")
             << QDir::cleanPath(dir + QStringLiteral("../txtinfo.inf"))
             << QDir(root).absolutePath() + QStringLiteral("/txtinfo.inf");
  for (const QString& c : candidates)
    if (QFileInfo(c).isFile())
      return c;
  return QString();
}
