// Ratio, count and weight set files: the input is read as a set file (the
// separator found from its first two lines, quoted cells with separators,
// quotes and line breaks), written back, and read again: the second read gives
// the same table. The set checks and the cell readers run on every cell.

#include <QFileInfo>
#include <QString>
#include <cstdint>

#include "fuzzsupport.h"
#include "timing/sets/ratiosets.h"

namespace {

QString gRoot;

QString TableText(const TSetTable& table)
{
  QString text;
  for (const QStringList& row : table) {
    for (const QString& cell : row)
      text += '[' + cell + ']';
    text += '\n';
  }
  return text;
}

void ReadCells(const TSetTable& table)
{
  int budget = 4000;  // cell reads per input
  for (int r = 0; r < int(table.size()) && budget > 0; ++r)
    for (int c = 0; c < int(table[size_t(r)].size()) && budget > 0; ++c, --budget) {
      try {
        SetCellInt(table, r, c);
      } catch (const ESetFileError& e) {
        fuzz::Check(!e.Message().isEmpty(), "a refused integer cell says why");
      }
      SetCellReal(table, r, c);
    }
  for (int kind = 0; kind < skKindCount; ++kind) {
    int row = -1, col = -1;
    if (FindInvalidSetCell(kind, table, row, col))
      fuzz::Check(row >= 1 && row < int(table.size()) && col >= 1 &&
                      col < SetKindInfo(kind).columns,
                  "the invalid cell lies in the data rows");
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
  // The writer syncs each file it saves: a scratch root in memory keeps that cheap.
  if (QFileInfo("/dev/shm").isWritable())
    qputenv("TMPDIR", "/dev/shm");
  gRoot = fuzz::Setup();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  const QByteArray input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const QString path = gRoot + "input.tcr";
  fuzz::WriteFile(path, input);
  const TSetTable table = ReadSetFile(path);
  fuzz::Check(fuzz::ReadFile(path) == input, "reading leaves the file");
  ReadCells(table);

  const QString saved = gRoot + "saved.tcr";
  WriteSetFile(saved, table);
  const TSetTable again = ReadSetFile(saved);
  fuzz::Check(again == table, "a written set reads back the same",
              TableText(table) + "--- read back as\n" + TableText(again));

  // A second write of the same table gives the same bytes.
  const QByteArray first = fuzz::ReadFile(saved);
  WriteSetFile(saved, again);
  fuzz::Check(fuzz::ReadFile(saved) == first, "a set writes the same twice");
  return 0;
}
