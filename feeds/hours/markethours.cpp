/*
 * Answers which trading session a symbol has on a date, working from text lines that are kept
 * trimmed and in upper case. Loading only stores the lines. A lookup then finds the block's header
 * going down, picks one line going up from it, and parses the sessions of that line alone, so a
 * malformed line shows up only when a lookup reaches it. GetMarketHours puts one shared, lazily
 * loaded object in front of this, and ResetMarketHours empties it.
 */
#include "feeds/hours/markethours.h"

#include <QFile>

#include "core/files/directories.h"
#include "core/log/log.h"

namespace {

// Only the pattern character is folded to upper case, so letters of the symbol match only when
// they arrive in upper case.
bool CharMatches(QChar p, QChar s)
{
  if (p == u'?')
    return true;
  if (p == u'#')
    return s >= u'0' && s <= u'9';
  return p.toUpper() == s;
}

// Plain prefix match; a "*" takes the rest.
bool PrefixMatches(const QString& pattern, const QString& symbol)
{
  for (qsizetype i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == u'*')
      return true;
    // A symbol shorter than the pattern fails here, while a longer one passes: "ES" accepts "ESZ5"
    // but "ESZ5" does not accept "ES". An empty pattern accepts everything.
    if (i >= symbol.size() || !CharMatches(pattern[i], symbol[i]))
      return false;
  }
  return true;
}

// One bracketed session. The mask holds weekday bits as WeekdayBit builds them, and 255 covers
// every day. Times are fractions of a day, and kind -1 means that no digit closed the entry.
struct TEntry {
  int32_t mask = 255;
  bool startBefore = false;
  TDateTime start = 0, end = 0;
  int32_t kind = -1;
};

// h:mm or h:mm:ss; false when the text is no time of day.
bool ParseTime(QString text, TDateTime& t)
{
  text = text.trimmed();
  const QStringList parts = text.split(u':');
  if (parts.size() < 2 || parts.size() > 3)
    return false;
  int v[3] = {0, 0, 0};
  for (qsizetype i = 0; i < parts.size(); ++i) {
    bool ok = false;
    v[i] = parts[i].trimmed().toInt(&ok);
    if (!ok || v[i] < 0)
      return false;
  }
  // 24:00 is accepted as the end of a day and gives 1.0, but 24:01 is refused.
  if (v[0] > 24 || v[1] > 59 || v[2] > 59 || (v[0] == 24 && (v[1] || v[2])))
    return false;
  // 9:30 becomes 34200 / 86400, about 0.396, which can be added directly to a date.
  t = (v[0] * 3600.0 + v[1] * 60.0 + v[2]) / 86400.0;
  return true;
}

// The entries of a line's groups, in order; false when an entry cannot be read.
bool ParseSessions(const QString& line, QList<TEntry>& entries)
{
  qsizetype pos = 0;
  while (true) {
    // A line without any brace is valid and leaves the list empty, which Lookup then treats as
    // closed.
    const qsizetype open = line.indexOf(u'{', pos);
    if (open < 0)
      return true;
    const qsizetype close = line.indexOf(u'}', open);
    if (close < 0)
      return false;
    const QString group = line.mid(open + 1, close - open - 1);
    qsizetype from = 0;
    while (from < group.size()) {
      const qsizetype lb = group.indexOf(u'[', from);
      if (lb < 0) {
        // Only blanks may follow the last bracket of a group; other text makes the whole line
        // unreadable.
        if (!group.mid(from).trimmed().isEmpty())
          return false;
        break;
      }
      const qsizetype rb = group.indexOf(u']', lb);
      if (rb < 0)
        return false;
      TEntry e;
      bool ok = false;
      // The number in front of the bracket is the weekday mask. 62 is 32+16+8+4+2, Monday to
      // Friday; a missing or unreadable number means every day.
      const int32_t m = group.mid(from, lb - from).trimmed().toInt(&ok);
      e.mask = ok ? (m & 0xFF) : 255;
      const QString inner = group.mid(lb + 1, rb - lb - 1);
      const QStringList parts = inner.split(u',');
      if (parts.size() < 3)
        return false;
      QString start = parts[0].trimmed();
      // A leading minus moves the start to the previous calendar day and must go before ParseTime
      // sees the text.
      if (start.startsWith(u'-')) {
        e.startBefore = true;
        start.remove(0, 1);
      }
      if (!ParseTime(start, e.start) || !ParseTime(parts[1], e.end))
        return false;
      // The kind is the very last character inside the brackets, so a blank before the closing
      // bracket gives -1.
      const QChar k = inner.isEmpty() ? QChar() : inner.back();
      e.kind = k.isDigit() ? k.digitValue() : -1;
      entries.append(e);
      from = rb + 1;
    }
    pos = close + 1;
  }
}

// yyyymmdd from the first eight characters.
bool ParseLineDate(const QString& line, TDateTime& date)
{
  if (line.size() < 8)
    return false;
  for (int i = 0; i < 8; ++i) {
    if (line[i] < u'0' || line[i] > u'9')
      return false;
  }
  const int year = line.left(4).toInt();
  const int month = line.mid(4, 2).toInt();
  const int day = line.mid(6, 2).toInt();
  if (!IsValidDate(year, month, day))
    return false;
  date = EncodeDate(year, month, day);
  return true;
}

int32_t WeekdayBit(TDateTime date)
{
  // 1 = Sunday ... 7 = Saturday; Sunday 64 down to Saturday 1.
  return 1 << (7 - DayOfTheWeek(date));
}

TMarketHours& Global()
{
  static TMarketHours hours;
  return hours;
}

} // namespace

bool MarketHoursPatternMatches(const QString& pattern, const QString& symbol)
{
  const qsizetype star = pattern.indexOf(u'*');
  if (star < 0)
    return PrefixMatches(pattern, symbol);
  const qsizetype firstDot = pattern.indexOf(u'.');
  // Without a "." behind the star, or with one in front of it, the text before the star is a plain
  // prefix. Otherwise both sides are compared from their first ".", so "*.NY" accepts "IBM.NY".
  if (pattern.indexOf(u'.', star) < 0 || (firstDot >= 0 && firstDot < star))
    return PrefixMatches(pattern.left(star), symbol);
  const qsizetype symbolDot = symbol.indexOf(u'.');
  if (symbolDot < 0)
    return false;
  return PrefixMatches(pattern.mid(firstDot), symbol.mid(symbolDot));
}

bool TMarketHours::Load(const QString& path)
{
  lines_.clear();
  reportedBlocks_.clear();
  // Set before the file is opened, so a failed read is not repeated at every lookup;
  // ResetMarketHours allows a new try.
  loaded_ = true;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    LogError(QStringLiteral("Market hours file %1 cannot be read: %2").arg(path, file.errorString()));
    return false;
  }
  LoadText(file.readAll());
  return true;
}

void TMarketHours::LoadText(const QByteArray& text)
{
  lines_.clear();
  reportedBlocks_.clear();
  loaded_ = true;
  for (const QByteArray& raw : text.split('\n')) {
    // Upper case lets Lookup compare exchanges and the H and P marks directly. Blank lines are
    // dropped, so line numbers in the log count only the lines kept.
    const QString line = QString::fromLatin1(raw).trimmed().toUpper();
    if (!line.isEmpty())
      lines_.append(line);
  }
}

bool TMarketHours::Lookup(const QString& exchange, const QString& symbol, int32_t kind, TDateTime& sessionStart,
                          TDateTime& sessionEnd, bool& closed, TDateTime date) const
{
  date = DateOf(date);
  const int dow = DayOfTheWeek(date);
  // Decided before any block is searched, so a weekend gives true and closed even for an unknown
  // symbol.
  if (dow == 1 || dow == 7) {
    closed = true;
    return true;
  }
  const QString exch = exchange.toUpper();
  qsizetype header = -1;
  for (qsizetype i = 0; i < lines_.size() && header < 0; ++i) {
    const QString& line = lines_[i];
    // A cheap filter only; the exact comparison of the exchange follows for each item. The first
    // matching header in the file wins.
    if (line.size() <= 1 || !line.startsWith(u':') || !line.contains(exch))
      continue;
    for (const QString& item : line.mid(1).split(u',')) {
      const qsizetype colon = item.indexOf(u':');
      if (colon < 0)
        continue;
      if (item.left(colon).trimmed() == exch && MarketHoursPatternMatches(item.mid(colon + 1).trimmed(), symbol)) {
        header = i;
        break;
      }
    }
  }
  if (header < 0)
    return false;

  // Logs once per header, since the same block may be asked for again and again. The list of
  // reported headers is mutable because Lookup is const.
  auto broken = [&](qsizetype at, const QString& why) {
    if (!reportedBlocks_.contains(int(header))) {
      reportedBlocks_.append(int(header));
      LogError(QStringLiteral("Market hours file: the block of line %1 (%2) cannot be read: %3")
                 .arg(header + 1)
                 .arg(lines_[header], why.arg(at + 1)));
    }
    return false;
  };

  const QString* use = nullptr;
  bool partialWithoutHours = false;
  // Going up, the first line in force wins, so later dates must stand nearer the header. With
  // 20240101 above 20240601, both with sessions, a date in March skips the June line and takes
  // January's.
  for (qsizetype i = header - 1; i >= 0 && !use; --i) {
    const QString& line = lines_[i];
    if (line.startsWith(u'=')) {
      use = &line;
      break;
    }
    TDateTime lineDate = 0;
    if (!ParseLineDate(line, lineDate))
      return broken(i, QStringLiteral("line %1 is neither a default line nor a dated line"));
    const bool holiday = line.size() > 8 && line[8] == u'H';
    const bool partial = line.size() > 8 && line[8] == u'P';
    const bool hasSessions = line.contains(u'{');
    if (lineDate == date) {
      if (holiday) {
        closed = true;
        return true;
      }
      if (partial) {
        if (hasSessions) {
          use = &line;
          break;
        }
        // A partial day without its own hours borrows the next line above that has sessions and is
        // not later than the date, and from here on that may be another partial line.
        partialWithoutHours = true;
        continue;
      }
    }
    if (date >= lineDate && hasSessions && (!partial || partialWithoutHours))
      use = &line;
  }
  if (!use)
    return broken(0, QStringLiteral("no default line above it (reached line %1)"));

  QList<TEntry> entries;
  if (!ParseSessions(*use, entries))
    return broken(qsizetype(use - lines_.data()), QStringLiteral("the sessions of line %1 cannot be read"));
  const int32_t bit = WeekdayBit(date);
  for (const TEntry& e : entries) {
    if ((e.mask & bit) && e.kind == kind) {
      closed = false;
      // For "-18:00" on a Monday the start is Sunday 18:00; the end stays on the date itself. The
      // first entry that fits both day and kind is taken.
      sessionStart = date - (e.startBefore ? 1.0 : 0.0) + e.start;
      sessionEnd = date + e.end;
      return true;
    }
  }
  closed = true;
  return true;
}

bool GetMarketHours(const QString& exchange, const QString& symbol, int32_t kind, TDateTime& sessionStart,
                    TDateTime& sessionEnd, bool& closed, TDateTime date)
{
  TMarketHours& hours = Global();
  // Tested here as well so that a weekend query does not read the file.
  const int dow = DayOfTheWeek(DateOf(date));
  if (dow == 1 || dow == 7) {
    closed = true;
    return true;
  }
  if (!hours.Loaded())
    hours.Load(GetBinDir() + QStringLiteral("mkthours.inf"));
  return hours.Lookup(exchange, symbol, kind, sessionStart, sessionEnd, closed, date);
}

// Also clears the reported headers, so a block that is still unreadable is logged again.
void ResetMarketHours() { Global() = TMarketHours(); }
