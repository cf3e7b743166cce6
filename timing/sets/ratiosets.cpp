/*
 * Loads, checks and saves sets of ratios, counts and weights as delimited text, and remembers the
 * last choices in an ini file. A table of kinds drives the rest: it supplies the extensions,
 * column count, value type and ini key for a kind number. Reading joins quoted line breaks first,
 * then finds the separator from two lines, then splits the lines; writing quotes by the same
 * separator list, so the two sides must change together. File failures are thrown, while a bad
 * cell is reported by position so that the caller can point at it.
 */
#include "timing/sets/ratiosets.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include "core/files/directories.h"
#include "core/files/safefilename.h"
#include "core/settings/qvinifile.h"
#include "core/settings/vuzezoini.h"
#include "core/text/numberhelpers.h"

namespace {

// The row position is the TSetKind value, so a new kind needs its row at the same place as its
// enum entry. Index 3, for example, is skBLR and must stay the BLR row.
const TSetKindInfo kKinds[skKindCount] = {
    {"TCR", ".tcr", ".TCR", true, 12, 18, "LastTRCFile"},
    {"CD", ".cd", ".CD", false, 10, 30, "LastCDFile"},
    {"TD", ".td", ".TD", false, 10, 30, "LastTDFile"},
    {"BLR", ".blr", ".BLR", true, 6, 18, "LastBLRFile"},
    {"BLC", ".blc", ".BLC", false, 15, 30, "LastBLCFile"},
    {"BLT", ".blt", ".BLT", false, 15, 30, "LastBLTFile"},
    {"CT2", ".ct2", ".ct2", true, 4, 18, "LastCT2File"},
    {"CT3", ".ct3", ".ct3", true, 4, 18, "LastCT3File"},
    {"CTC", ".ctc", ".ctc", false, 4, 30, "LastCTCFile"},
    {"CTT", ".ctt", ".ctt", false, 4, 30, "LastCTTFile"},
};

const QString kSets = QStringLiteral("Sets");

// Decimals such as "12.5" and blank text fail, and value is then 0.
bool IsInteger(const QString& text, int& value)
{
  bool ok = false;
  value = text.trimmed().toInt(&ok);
  return ok;
}

// The order settles ties in DetectSetSeparator: with equal counts the earlier character wins.
// QuoteCell uses the same list, so a character added here is also quoted on writing.
const QChar kSeparators[] = {',', ';', '#', '\t', '|'};

// Cells with a quote, a line break or any character the reader may take for
// the separator are quoted, so the file reads back with commas as the separator.
QString QuoteCell(const QString& cell)
{
  bool plain = !cell.contains('"') && !cell.contains('\n') && !cell.contains('\r');
  for (QChar c : kSeparators)
    plain = plain && !cell.contains(c);
  if (plain)
    return cell;
  QString q = cell;
  // Inner quotes are doubled before the outer pair is added: a"b becomes "a""b", which
  // SplitSetLine turns back into a"b.
  q.replace('"', QStringLiteral("\"\""));
  return '"' + q + '"';
}

}  // namespace

const TSetKindInfo& SetKindInfo(int kind)
{
  // An unknown kind gets the TCR row, so the returned reference is valid for every int.
  return kKinds[(kind >= 0 && kind < skKindCount) ? kind : 0];
}

// The base class carries a narrow copy for what(), while message_ keeps the QString for display.
ESetFileError::ESetFileError(const QString& message) : std::runtime_error(message.toStdString()), message_(message) {}

// A separator qualifies when both lines hold it equally often and at least once; the highest count
// wins. With "1,5;2" and "3;4" the comma counts 1 and 0 and drops out, while the semicolon counts
// 1 and 1 and is chosen.
QChar DetectSetSeparator(const QString& line1, const QString& line2)
{
  QChar best;
  int bestCount = 0;
  // Separators inside quoted cells do not count.
  auto count = [](const QString& line, QChar c) {
    int n = 0;
    bool quoted = false;
    for (QChar ch : line) {
      // A doubled quote flips the state twice, so it leaves the quoted stretch as it was.
      if (ch == '"')
        quoted = !quoted;
      else if (ch == c && !quoted)
        ++n;
    }
    return n;
  };
  for (QChar c : kSeparators) {
    const int n = count(line1, c);
    if (n > 0 && n == count(line2, c) && n > bestCount) {
      best = c;
      bestCount = n;
    }
  }
  return best;
}

QStringList SplitSetLine(const QString& line, QChar separator)
{
  // A quote anywhere opens or closes a quoted stretch, as the separator search
  // and the line reader count them; a doubled quote inside one is a quote.
  QStringList cells;
  QString cell;
  bool quoted = false;
  const int n = int(line.size());
  for (int i = 0; i < n; ++i) {
    const QChar c = line[i];
    if (c == '"') {
      // The second quote of the pair is skipped here; otherwise it would close the stretch and a
      // later separator would split the cell.
      if (quoted && i + 1 < n && line[i + 1] == '"') {
        cell += '"';
        ++i;
      } else {
        quoted = !quoted;
      }
    } else if (!quoted && !separator.isNull() && c == separator) {
      cells << cell;
      cell.clear();
    } else {
      cell += c;
    }
  }
  // The last cell has no separator after it. An empty line therefore gives one empty cell, and a
  // trailing separator gives an empty last cell.
  cells << cell;
  return cells;
}

TSetTable ReadSetFile(const QString& path)
{
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly))
    throw ESetFileError("Cannot open file " + path);
  const QString text = QString::fromUtf8(f.readAll());
  // Logical lines: a line break inside a quoted cell belongs to the cell.
  QStringList lines;
  QString line;
  bool quoted = false;
  for (int i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    // The quotes stay in the line, because the separator search and SplitSetLine still need them.
    if (c == '"')
      quoted = !quoted;
    if (!quoted && (c == '\n' || c == '\r')) {
      // CR LF counts as one break; without the skip, each such line end would add an empty row.
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
        ++i;
      lines << line;
      line.clear();
      continue;
    }
    line += c;
  }
  // Keeps a last line that has no line end. A file that does end in a break gets no extra row.
  if (!line.isEmpty())
    lines << line;
  // value() gives an empty string for a missing line. With a single line no separator can match,
  // so the whole line becomes one cell.
  const QChar sep = DetectSetSeparator(lines.value(0), lines.value(1));
  TSetTable table;
  for (const QString& l : lines)
    table.push_back(SplitSetLine(l, sep));
  return table;
}

void WriteSetFile(const QString& path, const TSetTable& table)
{
  // QSaveFile writes to a temporary file and swaps it in on commit(). Throwing before that leaves
  // the old set untouched.
  QSaveFile f(path);
  if (!f.open(QIODevice::WriteOnly))
    throw ESetFileError("Cannot Create file " + path);
  QByteArray out;
  for (const QStringList& row : table) {
    QStringList cells;
    for (const QString& c : row)
      cells << QuoteCell(c);
    out += cells.join(',').toUtf8() + "\r\n";
  }
  if (f.write(out) != out.size() || !f.commit())
    throw ESetFileError("Cannot Create file " + path);
}

QString SetCell(const TSetTable& table, int row, int col)
{
  if (row < 0 || row >= int(table.size()))
    return QString();
  // value() returns an empty string for a column the row lacks, so short rows need no padding.
  return table[size_t(row)].value(col);
}

int SetCellInt(const TSetTable& table, int row, int col)
{
  const QString t = SetCell(table, row, col).trimmed();
  if (t.isEmpty())
    return 0;
  int v = 0;
  if (!IsInteger(t, v))
    throw ESetFileError(QStringLiteral("Cell does not contain integer value"));
  return v;
}

double SetCellReal(const TSetTable& table, int row, int col)
{
  double v = 0;
  // The result is a plain 0 on failure, so callers cannot tell unreadable text from a real zero.
  if (!TryStrToFloatAnySep(SetCell(table, row, col).trimmed(), v))
    return 0;
  return v;
}

// Scans row by row past the header row and the label column, and leaves row and col unchanged if
// nothing fails. Blank integer cells fail here although SetCellInt reads them as 0, and so do
// cells missing from a short row. A table with just a header passes.
bool FindInvalidSetCell(int kind, const TSetTable& table, int& row, int& col)
{
  const TSetKindInfo& info = SetKindInfo(kind);
  for (int r = 1; r < int(table.size()); ++r) {
    for (int c = 1; c < info.columns; ++c) {
      const QString t = SetCell(table, r, c).trimmed();
      bool ok = false;
      int n = 0;
      if (c == 1) {
        if (info.ratio) {
          double v = 0;
          ok = TryStrToFloatAnySep(t, v) && v >= 0;
        } else {
          ok = IsInteger(t, n) && n >= 0;
        }
      } else if (c == 2) {
        // Column 2 takes 0 to 4 and the columns after it 0 to 3, the two limits named in
        // InvalidSetMessage.
        ok = IsInteger(t, n) && n >= 0 && n <= 4;
      } else {
        ok = IsInteger(t, n) && n >= 0 && n <= 3;
      }
      if (!ok) {
        row = r;
        col = c;
        return true;
      }
    }
  }
  return false;
}

QString InvalidSetMessage()
{
  return QStringLiteral("Distributions must be between 0 and 4.\nWeights must be between 0 and 3.\nGrid not saved.");
}

bool IsDefaultSetName(const QString& name)
{
  return name.trimmed().toUpper() == QStringLiteral("DEFAULT");
}

QString SetPathForName(int kind, const QString& name, QString& message)
{
  const QString file = name + SetKindInfo(kind).editorExtension;
  if (SafeFileNameInFolder(GetSetsDir(), file, message).isEmpty())
    return QString();
  // A set of that name in any case is the one to replace.
  return ResolveNoCase(GetSetsDir(), file);
}

QString SetNameOfPath(const QString& path)
{
  const QString file = QFileInfo(path).fileName();
  // Cuts at the first dot, so "my.set.tcr" shows as "my".
  const int dot = int(file.indexOf('.'));
  return dot >= 0 ? file.left(dot) : file;
}

QString ReadLastSetFile(int kind)
{
  const TSetKindInfo& info = SetKindInfo(kind);
  const QString def = QStringLiteral("default") + info.extension;
  const QString v = ReadIniString(QvIniName(), kSets, info.iniKey, def);
  // A bare file name belongs to the sets folder; a value with either slash is taken as a path. No
  // slash is added when joining, so GetSetsDir() has to end with one.
  if (!v.contains('/') && !v.contains('\\'))
    return GetSetsDir() + v;
  return v;
}

void WriteLastSetFile(int kind, const QString& path)
{
  // Also records the kind, so ReadLastSetType follows the last set stored.
  WriteIniInteger(QvIniName(), kSets, QStringLiteral("LastSet"), kind);
  WriteIniString(QvIniName(), kSets, SetKindInfo(kind).iniKey, path);
}

int ReadLastSetType()
{
  const int k = ReadIniInteger(QvIniName(), kSets, QStringLiteral("LastSet"), 0);
  // A number outside the table, such as 12 in an edited ini file, falls back to kind 0.
  return k >= 0 && k < skKindCount ? k : 0;
}

void WriteLastSetType(int kind)
{
  WriteIniInteger(QvIniName(), kSets, QStringLiteral("LastSet"), kind);
}

int ReadLastReportType()
{
  // The stored number is returned unchecked; ReportTypeCode answers an unknown one with an empty
  // string.
  return ReadIniInteger(QvIniName(), kSets, QStringLiteral("LastReport"), 0);
}

void WriteLastReportType(int type)
{
  WriteIniInteger(QvIniName(), kSets, QStringLiteral("LastReport"), type);
}

void SetLastReportType(int type)
{
  WriteLastReportType(type);
}

QString ReportTypeCode(int type)
{
  switch (type) {
  case 0: return QStringLiteral("VTP");
  case 1: return QStringLiteral("FTB");
  case 2: return QStringLiteral("CTP");
  default: return QString();
  }
}

bool WriteCT2RatiosFromTable(const TSetTable& table, bool useInternal)
{
  TVuZezoIni ini;
  // Starts from the stored record, so fields not assigned below keep their values when it is
  // written back.
  TCT2Ratios r = ini.ReadCT2Ratios();
  for (int n = 1; n <= TCT2Ratios::RowCount; ++n) {
    if (n < int(table.size())) {
      const QString text = SetCell(table, n, 1).trimmed();
      // Table row n goes to Rows[n - 1], since row 0 is the header. The prefix is 1 for a positive
      // ratio and 0 otherwise: "1.25" is stored as "1,1.25" and "0" as "0,0".
      r.Rows[size_t(n - 1)] = (SetCellReal(table, n, 1) > 0 ? QStringLiteral("1,") : QStringLiteral("0,")) + text;
    } else {
      // Rows beyond the table are emptied, so a shorter set leaves no ratios from the previous
      // one.
      r.Rows[size_t(n - 1)].clear();
    }
  }
  r.UseInternal = useInternal;
  r.UseLongLines = false;
  r.ShowLabels = true;
  return ini.WriteCT2Ratios(r);
}

bool ReadCT2UseInternal()
{
  return TVuZezoIni().ReadCT2Ratios().UseInternal;
}
