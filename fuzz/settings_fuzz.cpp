// Settings files: the input is a section name, a key and a value, each ended by a
// backslash and one more character ("\\" is a backslash inside them), then the
// file's bytes. The file is parsed and read whole (plain reads, typed reads,
// lists and the global options), the key is written once, and the file is read
// again: the key reads back as written and every other line is unchanged. A write
// that answers false leaves the file's bytes as they were.

#include <QList>
#include <QStringList>
#include <cstdint>
#include <fuzzer/FuzzedDataProvider.h>

#include "core/settings/qvinifile.h"
#include "core/text/numberhelpers.h"
#include "fuzzsupport.h"
#include "platform/inifile.h"

namespace {

QString gRoot;

// Lines without their line feed; a last line without one counts the same.
QList<QByteArray> Lines(const QByteArray& data, bool dropCr)
{
  QList<QByteArray> rows = data.split('\n');
  if (data.endsWith('\n') || data.isEmpty())
    rows.removeLast();
  if (dropCr)
    for (QByteArray& r : rows)
      if (r.endsWith('\r'))
        r.chop(1);
  return rows;
}

// CR LF when any line of the file ends in one, else LF.
QByteArray FileLineEnd(const QByteArray& data)
{
  for (const QByteArray& row : data.split('\n'))
    if (row.endsWith('\r'))
      return "\r\n";
  return "\n";
}

bool MixedLineEnds(const QByteArray& data)
{
  bool cr = false, lf = false;
  const QList<QByteArray> rows = Lines(data, false);
  for (qsizetype i = 0; i < rows.size(); ++i) {
    if (i + 1 == rows.size() && !data.endsWith('\n'))
      break;  // the last line has no line end
    (rows[i].endsWith('\r') ? cr : lf) = true;
  }
  return cr && lf;
}

// Text that a line of the file cannot hold.
bool Unwritable(const QString& section, const QString& key, const QString& value)
{
  for (const QString* s : {&section, &key, &value})
    if (s->contains('\n') || s->contains('\r') || s->contains(QChar(0)))
      return true;
  // A byte order mark that starts a line is not read as part of it.
  const QString k = key.trimmed();
  return k.isEmpty() || k.contains('=') || k.startsWith('[') || k.startsWith(';') ||
         k.startsWith(QChar(0xFEFF)) || section.contains(']');
}

QString LineText(const QByteArray& raw)
{
  QByteArray body = raw;
  if (body.startsWith("\xEF\xBB\xBF"))
    body = body.mid(3);
  if (body.endsWith('\r'))
    body.chop(1);
  return QString::fromUtf8(body).trimmed();
}

bool IsKeyLine(const QByteArray& raw, const QString& key)
{
  const QString t = LineText(raw);
  const int eq = t.indexOf('=');
  return eq > 0 && !t.startsWith(';') && !t.startsWith('[') &&
         t.left(eq).trimmed().compare(key.trimmed(), Qt::CaseInsensitive) == 0;
}

// Reads everything the file offers; checks that the readers agree.
void ReadAll(const TIniFile& ini)
{
  const QStringList sections = ini.ReadSections();
  for (qsizetype i = 0; i < sections.size() && i < 64; ++i) {
    const QString& s = sections[i];
    fuzz::Check(ini.SectionExists(s), "listed section exists", s);
    const QStringList keys = ini.ReadSection(s);
    const QStringList values = ini.ReadSectionValues(s);
    fuzz::Check(keys.size() == values.size(), "keys and key=value lines agree", s);
    for (qsizetype k = 0; k < keys.size() && k < 64; ++k) {
      fuzz::Check(ini.ValueExists(s, keys[k]), "listed key exists", keys[k]);
      ini.ReadString(s, keys[k], QString());
      ini.ReadInteger(s, keys[k], 0);
      ini.ReadBool(s, keys[k], false);
      try {
        IniReadFloat(ini, s, keys[k], 0.0);
      } catch (const EConvertError&) {
      }
      // The option records of the section wrapper, each kind once.
      const QByteArray name = keys[k].toUtf8();
      TQvIniFile q(s, QvIniName());
      q.Open();
      for (uint8_t kind : {uint8_t(0), uint8_t(okPercent), uint8_t(okReal)}) {
        const TOptionRec option{kind, name.constData(), 15};
        q.ReadOptionInt(option);
        q.ReadOptionReal(option);
        q.ReadOptionText(option);
        q.ReadOptionFlag(option);
      }
    }
    QStringList list;
    LoadIniList(s, list);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
  gRoot = fuzz::Setup();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  FuzzedDataProvider fdp(data, size);
  const QString section = QString::fromStdString(fdp.ConsumeRandomLengthString(64));
  const QString key = QString::fromStdString(fdp.ConsumeRandomLengthString(64));
  const QString value = QString::fromStdString(fdp.ConsumeRandomLengthString(128));
  const std::string rest = fdp.ConsumeRemainingBytesAsString();
  const QByteArray before(rest.data(), static_cast<qsizetype>(rest.size()));

  const QString path = gRoot + QvIniName();
  fuzz::WriteFile(path, before);
  {
    TIniFile ini(path);
    ReadAll(ini);
    LoadQvGlobals();
  }

  TIniFile ini(path);
  const bool written = ini.WriteString(section, key, value);
  const QByteArray after = fuzz::ReadFile(path);
  if (!written) {
    fuzz::Check(after == before, "a refused write leaves the file");
    return 0;
  }
  if (Unwritable(section, key, value))
    return 0;  // no line can hold this text; such writes are to be refused

  TIniFile fresh(path);
  fuzz::Check(fresh.ReadString(section, key, QStringLiteral("\x01missing")) == value.trimmed(),
              "written value reads back", value);
  ReadAll(fresh);

  // The lines before and after the change are the old ones, byte for byte; the
  // change is one key line replaced, or a key line (with its section header and a
  // blank line before it when the section is new) inserted. A last line without
  // its line end gets the file's line end from the write. Files that mix CR LF
  // and LF lines are compared without their CRs.
  QByteArray ended = before;
  if (!ended.isEmpty() && !ended.endsWith('\n'))
    ended += ended.endsWith('\r') ? "\n" : FileLineEnd(before);
  const bool dropCr = MixedLineEnds(ended);
  const QList<QByteArray> a = Lines(ended, dropCr);
  const QList<QByteArray> b = Lines(after, dropCr);
  qsizetype head = 0;
  while (head < a.size() && head < b.size() && a[head] == b[head])
    ++head;
  qsizetype tail = 0;
  while (tail < a.size() - head && tail < b.size() - head &&
         a[a.size() - 1 - tail] == b[b.size() - 1 - tail])
    ++tail;
  const qsizetype removed = a.size() - head - tail;
  const qsizetype added = b.size() - head - tail;
  fuzz::Check(removed <= 1 && added <= 3 && (added >= 1 || removed == 0),
              "one key line changed or added", QString::fromUtf8(after));
  if (removed == 1)
    fuzz::Check(IsKeyLine(a[head], key) && added == 1, "the replaced line is the key's",
                QString::fromUtf8(a[head]));
  if (added > 0)
    fuzz::Check(IsKeyLine(b[head + added - 1], key), "the new line is the key's",
                QString::fromUtf8(after));
  for (qsizetype i = head; i + 1 < head + added; ++i) {
    const QString t = LineText(b[i]);
    fuzz::Check(t.isEmpty() || t.startsWith('['), "only a blank line and a header come with it",
                QString::fromUtf8(after));
  }
  return 0;
}
