/*
 * Parses an ini file into a list of lines and answers every read from that list, which is loaded
 * again once the file's stamp on disk differs. Reads go through Current and then FindSection and
 * FindKey, which return line indexes or -1. Writes go through Modify, which loads the file afresh,
 * lets a callback edit the lines and hands them to Store. Store replaces the file and then the
 * cached lines and stamp, so the next read needs no reload. Each line keeps its stored bytes
 * beside the parsed name and value, so lines that were not edited go back unchanged.
 */
#include "platform/inifile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QSet>

#include <sys/stat.h>
#include <time.h>

namespace {
bool SameName(const QString& a, const QString& b)
{
  return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Decimal, "$hex" or "0xhex" text with an optional sign; false for anything else.
bool ParseInteger(const QString& text, int32_t& out)
{
  QString s = text.trimmed();
  if (s.isEmpty())
    return false;
  bool negative = false;
  if (s.startsWith('-') || s.startsWith('+')) {
    negative = s.startsWith('-');
    s = s.mid(1);
  }
  int base = 10;
  if (s.startsWith('$')) {
    base = 16;
    s = s.mid(1);
  } else if (s.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
    base = 16;
    s = s.mid(2);
  }
  if (s.isEmpty())
    return false;
  // Checked by hand because the sign and prefix are already gone: a second sign, as in "--5" or
  // "0x-1", or a blank inside the number must not reach toLongLong, which has its own idea of what
  // to accept.
  for (QChar ch : s) {
    const bool digit = ch >= '0' && ch <= '9';
    const bool hex = (ch >= 'a' && ch <= 'f') || (ch >= 'A' && ch <= 'F');
    if (!digit && !(base == 16 && hex))
      return false;
  }
  bool ok = false;
  const qlonglong v = s.toLongLong(&ok, base);
  if (!ok)
    return false;
  const qlonglong signedV = negative ? -v : v;
  // The two bases have different ranges. Decimal must fit a signed 32-bit value, so "4294967295"
  // is refused, while "$FFFFFFFF" is taken as a bit pattern and gives -1.
  if (base == 10) {
    if (signedV < INT32_MIN || signedV > INT32_MAX)
      return false;
    out = static_cast<int32_t>(signedV);
  } else {
    // Hex text names the 32 bits, as colour values are often written.
    if (v > 0xFFFFFFFFLL)
      return false;
    // Negated in unsigned arithmetic: "-$80000000" is the lowest value, not an overflow.
    const uint32_t bits = static_cast<uint32_t>(v);
    out = static_cast<int32_t>(negative ? 0u - bits : bits);
  }
  return true;
}
}  // namespace

TIniFile::TIniFile(const QString& fileName) : fileName_(fileName) {}

QString TIniFile::ResolvedPath() const
{
  // An exact match wins and costs no listing; the folder is searched only when the name as given
  // does not exist.
  if (fileName_.isEmpty() || QFileInfo::exists(fileName_))
    return fileName_;
  const QFileInfo info(fileName_);
  const QString name = info.fileName();
  const QDir dir = info.dir();
  // Listing the folder on every read is costly; the last answer holds while the
  // folder's stamp is unchanged, once that stamp is a second older than the
  // listing (a folder changed within its clock tick keeps its time).
  // Kept by thread, for settings objects are made and dropped around each read.
  struct TLookup {
    Stamp folder;
    QString resolved;
  };
  thread_local QHash<QString, TLookup> lookups;
  // Taken before the listing, so an entry added while the folder is being listed shows as a
  // different stamp on the next call.
  const Stamp folder = StampOf(dir.path());
  const auto known = lookups.constFind(fileName_);
  if (known != lookups.constEnd() && known->folder == folder)
    return known->resolved;
  QString resolved = fileName_;
  const QStringList entries = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
  for (const QString& e : entries)
    if (SameName(e, name)) {
      resolved = dir.filePath(e);
      break;
    }
  struct timespec now {};
  clock_gettime(CLOCK_REALTIME, &now);
  const int64_t nowNs = static_cast<int64_t>(now.tv_sec) * 1000000000LL + now.tv_nsec;
  // Example: a folder changed at 10.2 s and listed at 10.9 s is not remembered, since another
  // change could still carry the same time; listed at 11.3 s it is.
  if (folder.exists && nowNs - folder.mtimeNs > 1000000000LL) {
    // Bounds the table by dropping it whole; a dropped name costs just one more listing.
    if (lookups.size() > 64)
      lookups.clear();
    lookups.insert(fileName_, {folder, resolved});
  } else {
    // An older answer for this name belongs to a folder state that is gone.
    lookups.remove(fileName_);
  }
  return resolved;
}

TIniFile::Content TIniFile::Parse(const QByteArray& data)
{
  Content c;
  if (data.isEmpty())
    return c;
  // Splitting "a\nb\n" gives "a", "b" and an empty piece. That piece is no line of the file, so it
  // is dropped and finalEol records the line end instead.
  c.finalEol = data.endsWith('\n');
  QList<QByteArray> rows = data.split('\n');
  if (c.finalEol)
    rows.removeLast();
  bool first = true;
  for (qsizetype r = 0; r < rows.size(); ++r) {
    QByteArray& row = rows[r];
    Line line;
    const bool last = r + 1 == rows.size();
    if (row.endsWith('\r')) {
      row.chop(1);
      line.eol = "\r\n";
    } else if (!last || c.finalEol) {
      line.eol = "\n";
    }
    line.raw = row;
    // Only this copy loses the byte order mark; raw keeps it, so it is written back. Left in the
    // copy, it would hide a "[" at the start of the first line.
    QByteArray body = row;
    if (first && body.startsWith("\xEF\xBB\xBF"))
      body = body.mid(3);
    first = false;
    const QString text = QString::fromUtf8(body).trimmed();
    if (text.startsWith('[')) {
      const int close = text.indexOf(']');
      // A "[" without a closing bracket leaves the line as Other: it is kept in the file but
      // starts no section. Text after the first "]" is not part of the name.
      if (close > 0) {
        line.kind = LineKind::Section;
        line.name = text.mid(1, close - 1).trimmed();
      }
    } else if (!text.startsWith(';')) {
      // The first "=" splits the line, so "a = b=c" gives the name "a" and the value "b=c". A line
      // starting with "=" has no key and stays Other.
      const int eq = text.indexOf('=');
      if (eq > 0) {
        line.kind = LineKind::Key;
        line.name = text.left(eq).trimmed();
        line.value = text.mid(eq + 1).trimmed();
        if (line.name.isEmpty())
          line.kind = LineKind::Other;
      }
    }
    c.lines.push_back(std::move(line));
  }
  return c;
}

QByteArray TIniFile::Serialize(const Content& c)
{
  // Each line keeps its own end; a new line takes the end of the line before
  // it (the first known end of the file for a line at the top).
  QByteArray previous = "\n";
  for (const Line& l : c.lines) {
    if (!l.eol.isEmpty()) {
      previous = l.eol;
      break;
    }
  }
  QByteArray out;
  for (size_t i = 0; i < c.lines.size(); ++i) {
    const Line& l = c.lines[i];
    out += l.raw;
    if (!l.eol.isEmpty())
      previous = l.eol;
    // The last line gets an end only when finalEol is set, so a file that lacked one can be
    // written back without it.
    if (i + 1 < c.lines.size() || c.finalEol)
      out += previous;
  }
  return out;
}

QString TIniFile::EntryProblem(const QString& section, const QString& key, const QString& value)
{
  const auto breaks = [](const QString& s) {
    return s.contains(QLatin1Char('\n')) || s.contains(QLatin1Char('\r')) ||
           s.contains(QChar(0));
  };
  const QString where = QStringLiteral(" ([%1] %2)").arg(section, key);
  if (breaks(section) || breaks(key) || breaks(value))
    return QStringLiteral("line break or NUL in a settings entry") + where;
  // Judged after trimming, as Parse trims too: a key of " [x" would otherwise pass here and be
  // read back as a section line.
  const QString k = key.trimmed();
  if (k.isEmpty())
    return QStringLiteral("empty settings key") + where;
  // A byte order mark that starts a line is dropped when the line is read.
  if (k.contains(QLatin1Char('=')) || k.startsWith(QLatin1Char('[')) ||
      k.startsWith(QLatin1Char(';')) || k.startsWith(QChar(0xFEFF)))
    return QStringLiteral("settings key that cannot be read back") + where;
  // Parse ends the name at the first "]", so a section "a]b" would come back as "a".
  if (section.contains(QLatin1Char(']')))
    return QStringLiteral("settings section name holding \"]\"") + where;
  return QString();
}

TIniFile::Stamp TIniFile::StampOf(const QString& path)
{
  // A missing file still gets its path in the stamp. Two such stamps are equal, so the empty
  // content of an absent file is cached like any other until the file appears.
  Stamp s;
  s.path = path;
  struct stat st {};
  if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0)
    return s;
  s.exists = true;
  s.mtimeNs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
  s.size = static_cast<int64_t>(st.st_size);
  // Tells apart a file replaced by another with the same size and time, as happens when a new file
  // is renamed over the old one.
  s.inode = static_cast<uint64_t>(st.st_ino);
  return s;
}

// raw takes the value as passed, while name and value are trimmed as Parse would do, so cached
// lines answer reads like freshly parsed ones. eol stays empty for Serialize to fill in.
TIniFile::Line TIniFile::MakeKeyLine(const QString& key, const QString& value)
{
  Line l;
  l.kind = LineKind::Key;
  l.name = key.trimmed();
  l.value = value.trimmed();
  l.raw = (key + '=' + value).toUtf8();
  return l;
}

TIniFile::Line TIniFile::MakeSectionLine(const QString& section)
{
  Line l;
  l.kind = LineKind::Section;
  l.name = section.trimmed();
  l.raw = ('[' + section + ']').toUtf8();
  return l;
}

int TIniFile::FindSection(const Content& c, const QString& section)
{
  const QString want = section.trimmed();
  for (size_t i = 0; i < c.lines.size(); ++i)
    if (c.lines[i].kind == LineKind::Section && SameName(c.lines[i].name, want))
      return static_cast<int>(i);
  return -1;
}

// Index just past the section's last line: the next header of whatever name, or the number of
// lines. Comments and blank lines before that header count as part of this section.
int TIniFile::SectionEnd(const Content& c, int header)
{
  size_t i = static_cast<size_t>(header) + 1;
  while (i < c.lines.size() && c.lines[i].kind != LineKind::Section)
    ++i;
  return static_cast<int>(i);
}

// Accepts the -1 of FindSection and passes it on, so the two calls can be chained without a check
// between them. Lines above the first header belong to no section and are not found.
int TIniFile::FindKey(const Content& c, int header, const QString& key)
{
  if (header < 0)
    return -1;
  const QString want = key.trimmed();
  const int end = SectionEnd(c, header);
  for (int i = header + 1; i < end; ++i)
    if (c.lines[i].kind == LineKind::Key && SameName(c.lines[i].name, want))
      return i;
  return -1;
}

TIniFile::Content TIniFile::Load(const QString& path, Stamp* stamp, bool* readable) const
{
  if (readable)
    *readable = true;
  // Stamp first: a change made while reading shows as a changed stamp next time.
  *stamp = StampOf(path);
  // A missing file counts as readable and empty, which is what lets Modify create it. A file that
  // exists but fails to open must clear readable, or Modify would replace its content with just
  // the new entry.
  if (!stamp->exists)
    return Content();
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) {
    qWarning("Cannot read settings file %s", qPrintable(path));
    if (readable)
      *readable = false;
    return Content();
  }
  return Parse(f.readAll());
}

// The reference points into cache_, which a later write or a reload replaces; don't hold it, or
// indexes into it, across other calls on this object.
const TIniFile::Content& TIniFile::Current() const
{
  const QString path = ResolvedPath();
  const Stamp now = StampOf(path);
  if (!cached_ || !(now == cacheStamp_)) {
    cache_ = Load(path, &cacheStamp_);
    cached_ = true;
  }
  return cache_;
}

bool TIniFile::Store(const QString& path, const Content& c)
{
  const QFileInfo info(path);
  QDir().mkpath(info.absolutePath());
  // QSaveFile writes to a temporary file and puts it in place on commit, so the old file stays
  // whole if anything fails before that.
  QSaveFile f(path);
  if (!f.open(QIODevice::WriteOnly)) {
    qWarning("Cannot write settings file %s", qPrintable(path));
    return false;
  }
  f.write(Serialize(c));
  if (!f.commit()) {
    qWarning("Cannot write settings file %s", qPrintable(path));
    return false;
  }
  // Updated only after the commit, so a failed write leaves the cache describing the old file. The
  // stamp has to be taken now, because the committed file has a new time and inode.
  cache_ = c;
  cacheStamp_ = StampOf(path);
  cached_ = true;
  return true;
}

QString TIniFile::ReadString(const QString& section, const QString& key, const QString& def) const
{
  const Content& c = Current();
  const int k = FindKey(c, FindSection(c, section), key);
  return k < 0 ? def : c.lines[k].value;
}

int32_t TIniFile::ReadInteger(const QString& section, const QString& key, int32_t def) const
{
  int32_t v = 0;
  return ParseInteger(ReadString(section, key, QString()), v) ? v : def;
}

bool TIniFile::ReadBool(const QString& section, const QString& key, bool def) const
{
  return ReadInteger(section, key, def ? 1 : 0) != 0;
}

// Edits the lines in memory only. Writing y=2 to a new section B after "[A]", "x=1" appends a
// blank line, "[B]" and "y=2"; the blank is left out when the file is empty or already ends in
// one.
void TIniFile::ApplyWrite(Content& c, const QString& section, const QString& key,
                          const QString& value)
{
  const int header = FindSection(c, section);
  if (header < 0) {
    if (!c.lines.empty() && !c.lines.back().raw.trimmed().isEmpty())
      c.lines.push_back(Line());
    c.lines.push_back(MakeSectionLine(section.trimmed()));
    c.lines.push_back(MakeKeyLine(key.trimmed(), value));
  } else {
    const int k = FindKey(c, header, key);
    if (k >= 0) {
      // The stored spelling of the key and its line end stay.
      const QByteArray eol = c.lines[k].eol;
      // Rebuilds the whole line, so blanks around "=" are lost: "Key = 1" set to 2 becomes
      // "Key=2".
      c.lines[k] = MakeKeyLine(c.lines[k].name, value);
      c.lines[k].eol = eol;
    } else {
      // After the section's last non-blank line.
      int at = SectionEnd(c, header);
      while (at > header + 1 && c.lines[at - 1].raw.trimmed().isEmpty())
        --at;
      c.lines.insert(c.lines.begin() + at, MakeKeyLine(key.trimmed(), value));
    }
  }
  c.finalEol = true;
}

bool TIniFile::ApplyErase(Content& c, const QString& section)
{
  int header = FindSection(c, section);
  const bool found = header >= 0;
  while (header >= 0) {
    const int end = SectionEnd(c, header);
    c.lines.erase(c.lines.begin() + header, c.lines.begin() + end);
    // Searched again from the top because the erase shifted the indexes of all later lines.
    header = FindSection(c, section);
  }
  return found;
}

bool TIniFile::Modify(const std::function<bool(Content&)>& change)
{
  const QString path = ResolvedPath();
  Stamp stamp;
  bool readable = false;
  Content c = Load(path, &stamp, &readable);
  if (!readable)
    return false;
  // A change that answers false means there was nothing to do: the file is not rewritten, and the
  // call still counts as a success.
  return change(c) ? Store(path, c) : true;
}

void TIniFile::ForEachKey(const QString& section,
                          const std::function<void(const QString&, const QString&)>& visit) const
{
  // The loop below works on the cached lines directly, so visit must not write through this object
  // or read from it.
  const Content& c = Current();
  const int header = FindSection(c, section);
  if (header < 0)
    return;
  const int end = SectionEnd(c, header);
  for (int i = header + 1; i < end; ++i)
    if (c.lines[i].kind == LineKind::Key)
      visit(c.lines[i].name, c.lines[i].value);
}

bool TIniFile::WriteString(const QString& section, const QString& key, const QString& value)
{
  if (const QString problem = EntryProblem(section, key, value); !problem.isEmpty()) {
    qWarning("Refused: %s in %s", qPrintable(problem), qPrintable(ResolvedPath()));
    return false;
  }
  return Modify([&](Content& c) {
    ApplyWrite(c, section, key, value);
    return true;
  });
}

bool TIniFile::WriteSection(const QString& section, const QList<QPair<QString, QString>>& values,
                            bool eraseFirst)
{
  // All entries are checked before the file is touched, so one bad entry refuses the whole set
  // instead of leaving part of it written.
  for (const auto& kv : values) {
    if (const QString problem = EntryProblem(section, kv.first, kv.second); !problem.isEmpty()) {
      qWarning("Refused: %s in %s", qPrintable(problem), qPrintable(ResolvedPath()));
      return false;
    }
  }
  return Modify([&](Content& c) {
    // An erased section is created anew by the first ApplyWrite, which appends it, so it moves to
    // the end of the file and loses its comments.
    const bool erased = eraseFirst && ApplyErase(c, section);
    for (const auto& kv : values)
      ApplyWrite(c, section, kv.first, kv.second);
    return erased || !values.isEmpty();
  });
}

bool TIniFile::WriteInteger(const QString& section, const QString& key, int32_t value)
{
  return WriteString(section, key, QString::number(value));
}

bool TIniFile::WriteBool(const QString& section, const QString& key, bool value)
{
  return WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

QStringList TIniFile::ReadSection(const QString& section) const
{
  QStringList keys;
  ForEachKey(section, [&](const QString& name, const QString&) { keys << name; });
  return keys;
}

QStringList TIniFile::ReadSections() const
{
  QStringList names;
  QSet<QString> seen;
  for (const Line& l : Current().lines) {
    if (l.kind != LineKind::Section)
      continue;
    // Folded so that "[Main]" and "[MAIN]" count as one section; the list shows the spelling met
    // first.
    const QString folded = l.name.toLower();
    if (seen.contains(folded))
      continue;
    seen.insert(folded);
    names << l.name;
  }
  return names;
}

QStringList TIniFile::ReadSectionValues(const QString& section) const
{
  QStringList values;
  ForEachKey(section, [&](const QString& name, const QString& value) {
    values << name + '=' + value;
  });
  return values;
}

bool TIniFile::SectionExists(const QString& section) const
{
  return FindSection(Current(), section) >= 0;
}

bool TIniFile::ValueExists(const QString& section, const QString& key) const
{
  const Content& c = Current();
  return FindKey(c, FindSection(c, section), key) >= 0;
}

bool TIniFile::EraseSection(const QString& section)
{
  return Modify([&](Content& c) { return ApplyErase(c, section); });
}

bool TIniFile::DeleteKey(const QString& section, const QString& key)
{
  return Modify([&](Content& c) {
    const int header = FindSection(c, section);
    int k = FindKey(c, header, key);
    const bool found = k >= 0;
    while (k >= 0) {
      c.lines.erase(c.lines.begin() + k);
      // The header index stays valid because only lines below it are erased. Repeated lines of the
      // key must all go, or the next one would become the value that is read.
      k = FindKey(c, header, key);
    }
    return found;
  });
}
