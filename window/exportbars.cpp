#include "window/exportbars.h"

#include <QSaveFile>

#include "core/data/chart.h"
#include "core/files/directories.h"
#include "core/files/filedialogs.h"
#include "core/log/log.h"
#include "core/text/numberhelpers.h"
#include "core/time/datetime.h"

QStringList BarsCsvLines(const TChart& chart, int32_t first, int32_t last)
{
  const bool intraday = chart.Interval() == 'I';
  if (first == -1)
    first = 1;
  if (last == -1)
    last = chart.BarCount();
  first = std::max(first, 1);
  last = std::min(last, chart.BarCount());
  QStringList lines;
  lines.reserve(std::max(0, last - first + 1) + 1);
  lines << QString::fromLatin1(intraday ? "Date,Time" : "Date") +
               QStringLiteral(",Open,High,Low,Close,Change,Range,Volume,Op Int");
  for (int32_t n = first; n <= last; ++n) {
    const TBar& b = chart.Bar(n);
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0, ms = 0;
    DecodeDate(b.Date, y, mo, d);
    QString line = QString::asprintf("%04d-%02d-%02d", y, mo, d);
    if (intraday) {
      DecodeTime(b.Date, h, mi, s, ms);
      line += QString::asprintf(",%d:%02d", h, mi);
    }
    for (double v : {double(b.Open), double(b.High), double(b.Low), double(b.Close), double(chart.Change(n)),
                     double(b.High) - double(b.Low)}) {
      line += QLatin1Char(',');
      line += FiveDecimalsText(v);
    }
    line += QLatin1Char(',') + ShortestFloatText(b.Volume);
    line += QLatin1Char(',') + ShortestFloatText(b.OpenInterest);
    lines << line;
  }
  return lines;
}

bool WriteBarsCsv(const TChart& chart, int32_t first, int32_t last, const QString& path)
{
  const QStringList lines = BarsCsvLines(chart, first, last);
  QByteArray data;
  for (const QString& l : lines) {
    data += l.toUtf8();
    data += '\n';
  }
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
