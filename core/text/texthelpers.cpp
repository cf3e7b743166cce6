/*
 * Small text routines that cut, clean, split, compare and sort strings. Most of them return a new
 * string and leave their input alone; NextToken and CutHead instead shorten the string passed to
 * them, so repeated calls walk through a line. SplitFourFields is built on that walk.
 */
#include "core/text/texthelpers.h"

#include <QLocale>
#include <algorithm>

namespace {
QString UpToNul(const QString& s)
{
  // Text without a character code 0 is used whole.
  const int nul = s.indexOf(QChar(0));
  return nul < 0 ? s : s.left(nul);
}
}  // namespace

QString RemoveChar(const QString& s, QChar ch)
{
  QString t = s;
  t.remove(ch);
  return t;
}

QString ReplaceChar(const QString& s, QChar ch, QChar by)
{
  QString t = s;
  t.replace(ch, by);
  return t;
}

QString RemoveBlanks(const QString& s) { return RemoveChar(s, ' '); }

QString StripChar(QChar ch, const QString& s) { return RemoveChar(s, ch); }

QString RemoveCharFrom(const QString& s, QChar ch) { return RemoveChar(UpToNul(s), ch); }

QString RemoveBlanksFrom(const QString& s) { return RemoveChar(UpToNul(s), ' '); }

QString ByteToStr(uint8_t b) { return QString::number(b); }
QString ByteToStr(bool b) { return b ? QStringLiteral("1") : QStringLiteral("0"); }

QString FileNameNoExt(const QString& path)
{
  // Without a slash of either kind this is -1, and mid(0) then takes the whole path.
  const int slash = std::max(path.lastIndexOf('/'), path.lastIndexOf('\\'));
  QString name = path.mid(slash + 1);
  // The first dot counts, not the last: "b.tar.gz" gives "b", and ".cfg" gives empty text.
  const int dot = name.indexOf('.');
  if (dot >= 0)
    name.truncate(dot);
  return name;
}

QString CommaIfNotEmpty(const QString& s)
{
  return RemoveBlanks(s).isEmpty() ? QString() : QStringLiteral(",");
}

void SplitAtFirst(const QString& s, QChar sep, QString& head, QString& tail)
{
  const int at = s.indexOf(sep);
  if (at < 0) {
    head = s;
    tail.clear();
    return;
  }
  // s is read again on the next line, so head must not be the same string as s.
  head = s.left(at);
  tail = s.mid(at + 1);
}

QStringList SplitString(const QString& s, QChar sep)
{
  QStringList parts;
  if (s.isEmpty())
    return parts;
  parts = s.split(sep);
  // Only one empty part is dropped: "a,," gives "a" and an empty part.
  if (s.endsWith(sep))
    parts.removeLast();
  return parts;
}

QString NextToken(QString& s, const QString& charSet)
{
  // A tab is also trimmed as white space, so when tabs are separators, leading ones vanish without
  // yielding empty tokens, whereas "a,,b" does yield an empty second token.
  s = s.trimmed();
  for (int i = 0; i < s.size(); ++i) {
    if (charSet.contains(s[i])) {
      const QString token = s.left(i);
      s = s.mid(i + 1);
      return token;
    }
  }
  const QString token = s;
  s.clear();
  return token;
}

bool SplitFourFields(const QString& line, QString& first, QString& second, QString& third,
                     QString& fourth)
{
  const QString seps = QStringLiteral("\t,");
  QString rest = line;
  // Each call continues where the last one stopped. Missing fields come out empty, and anything
  // after the fourth is ignored.
  first = NextToken(rest, seps).trimmed();
  second = NextToken(rest, seps).trimmed();
  third = NextToken(rest, seps).trimmed();
  fourth = NextToken(rest, seps).trimmed();
  return true;
}

QString CutHead(QString& s, QChar ch)
{
  const int at = s.indexOf(ch);
  if (s.size() < 2 || at < 1)
    return QString();
  const QString head = s.left(at);
  s = s.mid(at + 1);
  return head;
}

int ComparePrefix(const QString& a, const QString& b)
{
  // An empty text has length 0 here and so matches any other text.
  const int n = static_cast<int>(std::min(a.size(), b.size()));
  return QStringView(a).left(n).compare(QStringView(b).left(n), Qt::CaseInsensitive);
}

QStringList SortIntervalNames(const QStringList& names)
{
  struct Item {
    int group;  // 0 number, 1 DAILY, 2 other word, 3 MONTHLY
    double number;
    QString upper;
    QString text;
  };
  std::vector<Item> items;
  for (const QString& name : names) {
    // Duplicates are judged on the trimmed upper-case form, but the first spelling met is the one
    // returned.
    const QString upper = name.trimmed().toUpper();
    bool dup = false;
    for (const Item& it : items)
      dup = dup || it.upper == upper;
    if (dup)
      continue;
    bool isNumber = false;
    const double number = QLocale::c().toDouble(upper, &isNumber);
    int group = 2;
    if (isNumber)
      group = 0;
    else if (upper == QLatin1String("DAILY"))
      group = 1;
    else if (upper == QLatin1String("MONTHLY"))
      group = 3;
    items.push_back({group, isNumber ? number : 0.0, upper, name});
  }
  // Numbers compare by value, so "5" precedes "15". The stable sort keeps equal values such as "5"
  // and "5.0" in input order.
  std::stable_sort(items.begin(), items.end(), [](const Item& x, const Item& y) {
    if (x.group != y.group)
      return x.group < y.group;
    if (x.group == 0)
      return x.number < y.number;
    return x.upper < y.upper;
  });
  QStringList out;
  for (const Item& it : items)
    out << it.text;
  return out;
}
