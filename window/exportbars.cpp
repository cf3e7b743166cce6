/*
 * Renders a range of chart bars as CSV text in memory, then hands it on as lines or saves it.
 * BarsCsvBytes does all the formatting, and BarsCsvLines and WriteBarsCsv both start from its
 * result, so they agree on the text. ExportBarsToCsv only adds the file dialog.
 */
#include "window/exportbars.h"

#include <QSaveFile>
#include <algorithm>
#include <charconv>
#include <cstdio>

#include "core/data/chart.h"
#include "core/files/directories.h"
#include "core/files/filedialogs.h"
#include "core/log/log.h"
#include "core/text/numberhelpers.h"
#include "core/time/datetime.h"

QByteArray BarsCsvBytes(const TChart& chart, int32_t first, int32_t last)
{
  const bool intraday = chart.Interval() == 'I';
  if (first == -1)
    first = 1;
  if (last == -1)
    last = chart.BarCount();
  // Clamps to the bars that exist, counted from 1: with 10 bars, 0..50 becomes 1..10, while 12..50
  // becomes 12..10 and leaves just the header.
  first = std::max(first, 1);
  last = std::min(last, chart.BarCount());
  QByteArray out(intraday ? "Date,Time" : "Date");
  out += ",Open,High,Low,Close,Change,Range,Volume,Op Int\n";
  out.reserve(out.size() + qsizetype(std::max(0, last - first + 1)) * 80);
  char line[512];
  for (int32_t n = first; n <= last; ++n) {
    const TBar& b = chart.Bar(n);
    int y = 0, mo = 0, d = 0;
    DecodeDate(b.Date, y, mo, d);
    int k = std::snprintf(line, 32, "%04d-%02d-%02d", y, mo, d);
    if (intraday) {
      int h = 0, mi = 0, s = 0, ms = 0;
      DecodeTime(b.Date, h, mi, s, ms);
      k += std::snprintf(line + k, 32, ",%d:%02d", h, mi);
    }
    for (double v : {double(b.Open), double(b.High), double(b.Low), double(b.Close), double(chart.Change(n)),
                     double(b.High) - double(b.Low)}) {
      line[k++] = ',';
      k += FiveDecimalsChars(v, line + k);
    }
    for (float v : {b.Volume, b.OpenInterest}) {
      line[k++] = ',';
      // to_chars ignores the locale and writes no terminator, so the length comes from the
      // returned end pointer.
      k += int(std::to_chars(line + k, line + k + 32, v).ptr - (line + k));
    }
    line[k++] = '\n';
    out.append(line, k);
  }
  return out;
}

QStringList BarsCsvLines(const TChart& chart, int32_t first, int32_t last)
{
  QStringList lines = QString::fromLatin1(BarsCsvBytes(chart, first, last)).split(QLatin1Char('\n'));
  // The text ends in '\n', so the split leaves an empty last entry to drop.
  lines.removeLast();
  return lines;
}

bool WriteBarsCsv(const TChart& chart, int32_t first, int32_t last, const QString& path)
{
  const QByteArray data = BarsCsvBytes(chart, first, last);
  // QSaveFile replaces the target only in commit, so a failed write leaves an existing file as it
  // was.
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit()) {
    LogError(QStringLiteral("Unable to write \"%1\": %2").arg(path, file.errorString()));
    return false;
  }
  return true;
}

bool ExportBarsToCsv(QWidget* owner, const TChart& chart, int32_t first, int32_t last)
{
  const QString path = ExecuteSaveDialog(owner, GetExportDir(), QStringLiteral("csv files (*.csv)|*.csv"),
                                         QString(), QStringLiteral("csv"));
  if (path.isEmpty())
    return false;
  return WriteBarsCsv(chart, first, last, path);
}
