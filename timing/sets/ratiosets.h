#pragma once
// Ratio, count and weight sets of the time projection reports: the ten set
// kinds, their text files in the sets folder, the checks before a save, and the
// record of the last set of each kind and of the last report type in QV.INI.

#include <QString>
#include <QStringList>
#include <stdexcept>
#include <vector>

enum TSetKind : int {
  skTCR = 0, skCD = 1, skTD = 2, skBLR = 3, skBLC = 4, skBLT = 5,
  skCT2 = 6, skCT3 = 7, skCTC = 8, skCTT = 9, skKindCount = 10,
};

struct TSetKindInfo {
  const char* name;       // "TCR"
  const char* extension;  // ".tcr" (file names)
  const char* editorExtension;  // ".TCR" (the editor's save-as label)
  bool ratio;             // value column holds reals; else integer counts
  int columns;            // grid columns, the label column 0 included
  int rows;               // rows of a new grid, the header row included
  const char* iniKey;     // QV.INI [Sets]
};

const TSetKindInfo& SetKindInfo(int kind);

// Raised by the file operations with the text shown to the user.
class ESetFileError : public std::runtime_error {
public:
  explicit ESetFileError(const QString& message);
  QString Message() const { return message_; }

private:
  QString message_;
};

// The cells of a set, line by line; line 0 is the header row.
using TSetTable = std::vector<QStringList>;

// Reads a set file; the separator is found from its first two lines. Raises
// "Cannot open file " + path.
TSetTable ReadSetFile(const QString& path);
// Writes the table with commas, quoting cells that need it; CR LF line ends.
// Raises "Cannot Create file " + path. The old file is replaced only whole.
void WriteSetFile(const QString& path, const TSetTable& table);
// The separator of a set text's first two lines; QChar() when none qualifies.
QChar DetectSetSeparator(const QString& line1, const QString& line2);
QStringList SplitSetLine(const QString& line, QChar separator);

// Cell (row, col) as an integer; empty or blank counts as 0. Raises "Cell does
// not contain integer value" for other text.
int SetCellInt(const TSetTable& table, int row, int col);
// Cell as a real with either decimal mark; empty, blank or unreadable give 0.
double SetCellReal(const TSetTable& table, int row, int col);
QString SetCell(const TSetTable& table, int row, int col);

// The first failing cell of the data rows (row and column of the table); false
// when every cell holds a value of its column.
bool FindInvalidSetCell(int kind, const TSetTable& table, int& row, int& col);
// The message of a failed check, three lines.
QString InvalidSetMessage();

// Whether the set name (file name without folder and extension) is the
// protected default set.
bool IsDefaultSetName(const QString& name);
// The file of a typed set name in the sets folder with the kind's extension:
// an existing file whose name matches without regard to case, else the name
// with the editor's extension; empty, with the reason in message, for names
// with separators or "..".
QString SetPathForName(int kind, const QString& name, QString& message);
// The set name shown for a path: file name without folder and from its first ".".
QString SetNameOfPath(const QString& path);

// QV.INI [Sets].
QString ReadLastSetFile(int kind);  // a full path
void WriteLastSetFile(int kind, const QString& path);
int ReadLastSetType();
void WriteLastSetType(int kind);
int ReadLastReportType();
void WriteLastReportType(int type);
void SetLastReportType(int type);
QString ReportTypeCode(int type);

// [CT2Ratios] of VuZezo.Ini from a CT2 table and the internal-ratios flag.
bool WriteCT2RatiosFromTable(const TSetTable& table, bool useInternal);
bool ReadCT2UseInternal();
