/*
 * Keeps a sorted list of holiday texts read from a file and tests dates against it. IsTradingDay
 * goes through the shared list, whose first use loads the file; lookups need the order that
 * loading sets up.
 */
#include "core/time/holidays.h"

#include <QFile>
#include <algorithm>

#include "core/files/directories.h"
#include "core/log/log.h"

namespace {
QString YmdText(TDateTime date)
{
  int y, m, d;
  DecodeDate(date, y, m, d);
  // Fixed width and zero padding make the texts sort in date order.
  return QString::asprintf("%04d%02d%02d", y, m, d);
}
}  // namespace

QString HolidaysFilePath()
{
  return ResolveNoCase(GetRootDir(), QStringLiteral("Holidays.Qv"));
}

bool THolidayList::LoadFromFile(const QString& path)
{
  lines_.clear();
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    LogError(QStringLiteral("Unable to load Holidays file."));
    return false;
  }
  const QByteArray data = file.readAll();
  if (file.error() != QFileDevice::NoError) {
    LogError(QStringLiteral("Unable to load Holidays file."));
    return false;
  }
  for (const QByteArray& raw : data.split('\n')) {
    const QString line = QString::fromLatin1(raw).trimmed();
    if (!line.isEmpty())
      lines_.append(line);
  }
  // Lookups are binary searches; a file out of order would miss holidays.
  std::sort(lines_.begin(), lines_.end());
  return true;
}

bool THolidayList::Reload()
{
  return LoadFromFile(HolidaysFilePath());
}

bool THolidayList::IsHoliday(TDateTime date) const
{
  return std::binary_search(lines_.begin(), lines_.end(), YmdText(date));
}

THolidayList& Holidays()
{
  static THolidayList list;
  // Runs once, so a failed load is not repeated here; the list stays empty until a later load
  // succeeds.
  static const bool loaded = list.Reload();
  (void)loaded;
  return list;
}

bool IsTradingDay(TDateTime date)
{
  const int weekday = DayOfTheWeek(date);   // 1 = Sunday
  // The weekday test comes first, so a weekend date never touches the list.
  return weekday >= 2 && weekday <= 6 && !Holidays().IsHoliday(date);
}
