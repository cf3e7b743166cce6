#pragma once
// The holiday list: one "yyyymmdd" line per holiday from Holidays.Qv in the
// installation root. A trading day is Monday to Friday and not a holiday.

#include <QString>
#include <QStringList>

#include "core/time/datetime.h"

class THolidayList {
public:
  // Replaces the list by the file's lines, sorted; a missing or unreadable file
  // logs "Unable to load Holidays file." and leaves the list empty.
  bool LoadFromFile(const QString& path);
  // Loads GetRootDir() + "Holidays.Qv".
  bool Reload();
  bool IsHoliday(TDateTime date) const;
  const QStringList& Lines() const { return lines_; }

private:
  QStringList lines_;
};

// The global list, loaded from the installation root on first use.
THolidayList& Holidays();

bool IsTradingDay(TDateTime date);

// Path of the holiday file of the installation root.
QString HolidaysFilePath();
