// Ratio-set files of the ratio table editor (XML): the input is read for a
// two-field table with widths and colours. A refused file gives no rows; an
// accepted one is written back, read again and gives the same rows.

#include <QStringList>
#include <cstdint>

#include "drawing/ratios/ratiosetfile.h"
#include "fuzzsupport.h"

namespace {

QString gRoot;

QString Text(const std::vector<TRatioSetRow>& rows)
{
  QString out;
  for (const TRatioSetRow& r : rows)
    out += QString("%1|%2|%3|%4\n").arg(r.Selected).arg(QStringList(r.Values.begin(), r.Values.end()).join(QChar(0x78))).arg(r.Width).arg(r.Color);
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
  gRoot = fuzz::Setup();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  const TRatioSetShape shape{2, true, true};
  const QString path = gRoot + "input.ga";
  fuzz::WriteFile(path, QByteArray(reinterpret_cast<const char*>(data), int(size)));
  std::vector<TRatioSetRow> rows;
  const TRatioSetRead result = ReadRatioSetFile(path, shape, 36, rows);
  if (result != TRatioSetRead::kRead) {
    fuzz::Check(rows.empty(), "a refused set file gives no rows");
    return 0;
  }
  fuzz::Check(rows.size() <= 36, "no more rows than the table has");
  const QString copy = gRoot + "copy.ga";
  fuzz::Check(WriteRatioSetFile(copy, shape, rows), "a read set writes");
  std::vector<TRatioSetRow> again;
  fuzz::Check(ReadRatioSetFile(copy, shape, 36, again) == TRatioSetRead::kRead, "a written set reads");
  fuzz::Check(Text(again) == Text(rows), "a written set reads back the same rows", Text(again) + "\n" + Text(rows));
  return 0;
}
