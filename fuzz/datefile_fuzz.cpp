// Date files: the input is read as a date file, every entry written back as a
// line in the file's format, and the written text read again: the second read
// gives the same entries (for formats whose written years read back whole).

#include <QString>
#include <QStringList>
#include <cmath>
#include <cstdint>

#include "core/text/datefile.h"
#include "core/time/dateutils.h"
#include "fuzzsupport.h"

namespace {

constexpr TColor kDefault = 0x123456;  // no colour name: written empty

bool RereadsWhole(const QString& format)
{
  static const QStringList kFormats = {"", "dd.mm.yyyy", "mm/dd/yyyy", "yyyy-mm-dd", "dd/mm/yyyy",
                                       "ddmmyyyy", "mmddyyyy", "m/d/yyyy", "d.m.yyyy"};
  return kFormats.contains(format.toLower());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
  fuzz::Setup();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  const QString text = QString::fromLocal8Bit(reinterpret_cast<const char*>(data), qsizetype(size));
  const QString format = DateFileFormat(text);
  const std::vector<TDateFileEntry> first = ParseDateFileText(text, kDefault);
  for (const TDateFileEntry& e : first) {
    fuzz::Check(e.Width >= 1 && e.Width <= 5, "thickness stays 1 to 5");
    fuzz::Check(!e.Text.contains(QLatin1Char(',')) && !e.Text.contains(QLatin1Char('\t')),
                "a label holds no separator");
  }
  if (!RereadsWhole(format))
    return 0;
  QString written = format.isEmpty() ? QString() : format + QStringLiteral("\r\n");
  std::vector<TDateFileEntry> kept;
  for (const TDateFileEntry& e : first) {
    const int year = YearOfDate(e.Date);
    if (year < 1000 || year > 9999 || e.Text.startsWith(QLatin1Char('\'')) || e.Text.isEmpty())
      continue;  // four-digit years only; a label never starts a comment
    kept.push_back(e);
    written += DateFileLine(e, format) + QStringLiteral("\r\n");
  }
  const std::vector<TDateFileEntry> second = ParseDateFileText(written, kDefault);
  fuzz::Check(second.size() == kept.size(), "every written line reads back");
  for (size_t i = 0; i < second.size() && i < kept.size(); ++i) {
    fuzz::Check(std::fabs(second[i].Date - kept[i].Date) < 1.0 / 86400, "the same date and time");
    fuzz::Check(second[i].DateOnly == kept[i].DateOnly, "the same date-only mark");
    fuzz::Check(second[i].Text == kept[i].Text, "the same label");
    fuzz::Check(second[i].Color == kept[i].Color, "the same colour");
    fuzz::Check(second[i].Width == kept[i].Width, "the same thickness");
  }
  return 0;
}
