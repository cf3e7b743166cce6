/*
 * Writes what the demo's simulated feed needs: WinRos.Ini with a made-up login, then table rows
 * for exchange groups, daylight time rules and their yearly changeovers. The groups point to the
 * rules by number, and Crossover turns the same number into the dates of each year, so the three
 * places have to agree. Rows are appended without a look at what is there, so the tables have to
 * start empty; mkdemo removes the db folder beforehand.
 */
#include "tools/demo/demofeed.h"

#include <QFile>
#include <cstdio>

#include "core/files/directories.h"
#include "core/time/datetime.h"
#include "feeds/esignal/symbolsettings.h"
#include "platform/dataset.h"

namespace {

// The n-th (1-based; 0 = last) Sunday of a month.
TDateTime Sunday(int year, int month, int n)
{
  // The search from the last day of the month goes back at most six days.
  if (n == 0) {
    TDateTime d = EncodeDate(year, month, DaysInMonth(year, month));
    while (DayOfTheWeek(d) != 1)
      d -= 1.0;
    return d;
  }
  TDateTime d = EncodeDate(year, month, 1);
  while (DayOfTheWeek(d) != 1)
    d += 1.0;
  // Whole weeks are added to the first match, so n = 2 lands seven days after it. The result is
  // not held inside the month: n = 5 can fall into the next one.
  return d + 7.0 * (n - 1);
}

struct TRule {
  int number;
  const char* name;
};

// Start and end of daylight time of a rule in a year (local standard time).
void Crossover(int rule, int y, TDateTime& start, TDateTime& end)
{
  switch (rule) {
  case 1:   // United States
    // Two periods of the rule: from 2007 second Sunday of March to first Sunday of November,
    // before that first Sunday of April to last Sunday of October.
    if (y >= 2007) {
      start = Sunday(y, 3, 2) + EncodeTime(2, 0);
      end = Sunday(y, 11, 1) + EncodeTime(2, 0);
    } else {
      start = Sunday(y, 4, 1) + EncodeTime(2, 0);
      end = Sunday(y, 10, 0) + EncodeTime(2, 0);
    }
    break;
  case 2:   // European Union
    start = Sunday(y, 3, 0) + EncodeTime(1, 0);
    end = Sunday(y, 10, 0) + EncodeTime(1, 0);
    break;
  // Every number other than 1 and 2 lands here, so a new rule in ruleList needs a case of its own.
  // Within one year the end (March or April) comes before the start (October), the reverse of the
  // two northern rules.
  default:  // south-eastern Australia: starts in spring (October), ends next autumn
    start = (y >= 2008 ? Sunday(y, 10, 1) : Sunday(y, 10, 0)) + EncodeTime(2, 0);
    end = (y >= 2008 ? Sunday(y, 4, 1) : Sunday(y, 3, 0)) + EncodeTime(3, 0);
    break;
  }
}

}  // namespace

bool WriteDemoFeed(const QString& root)
{
  // A made-up login: the simulator takes any.
  QFile ini(root + QStringLiteral("WinRos.Ini"));
  if (!ini.open(QIODevice::WriteOnly) ||
      ini.write("[WinRos]\r\nStartPath=bin\r\nInternetAddress=Dfeedsim.invalid\r\n"
                "InternetUserName=demo\r\nInternetPassword=demo-only\r\n") < 0) {
    std::fputs("mkdemo: WinRos.Ini could not be written\n", stderr);
    return false;
  }
  try {
    TDataSet groups(GetDbDir(), SymbolGroupsTableDef());
    groups.Open();
    // open and close are fractions of a day, and stay 0 where allDay is set. rule is a TRule
    // number; 0 goes with dst = false and has no row among the rules.
    struct TGroup {
      int code;
      const char* name;
      const char* base;
      TDateTime open, close;
      int zone;
      bool dst;
      int rule;
      bool allDay;
    };
    const TGroup list[] = {
        {1, "CME Day Session", "G", EncodeTime(8, 30), EncodeTime(15, 15), -6, true, 1, false},
        {2, "Globex 24 Hour", "G", 0, 0, -6, true, 1, true},
        {3, "Forex -FX", "O", 0, 0, 0, false, 0, true},
        {4, "Eurex Day Session", "E", EncodeTime(8, 0), EncodeTime(22, 0), 1, true, 2, false},
        {5, "Sydney Day Session", "M", EncodeTime(10, 0), EncodeTime(16, 0), 10, true, 3, false},
    };
    for (const TGroup& g : list) {
      groups.Append();
      groups.SetFieldValue("Exchange_Code", g.code);
      groups.SetFieldValue("Name", g.name);
      groups.SetFieldValue("Base_Code", g.base);
      groups.SetFieldValue("OpenTime", g.open);
      groups.SetFieldValue("CloseTime", g.close);
      groups.SetFieldValue("TimeZoneOffset", g.zone);
      groups.SetFieldValue("ObserveDST", g.dst);
      groups.SetFieldValue("DSTOffset", g.dst ? 60 : 0);
      groups.SetFieldValue("DaylightSavings_Number", g.rule);
      groups.SetFieldValue("ALL_DAY", g.allDay);
      groups.Post();
    }
    TDataSet rules(GetDbDir(), DaylightSavingsTableDef());
    rules.Open();
    TDataSet cross(GetDbDir(), CrossoversTableDef());
    cross.Open();
    const TRule ruleList[] = {{1, "United States"}, {2, "European Union"}, {3, "Australia South-East"}};
    for (const TRule& r : ruleList) {
      rules.Append();
      rules.SetFieldValue("Record_Number", r.number);
      rules.SetFieldValue("Name", r.name);
      rules.Post();
      // Both end years count: 41 rows for each rule, 123 in all.
      for (int y = 2000; y <= 2040; ++y) {
        TDateTime start = 0, end = 0;
        Crossover(r.number, y, start, end);
        cross.Append();
        cross.SetFieldValue("daylightSavings_Number", r.number);
        cross.SetFieldValue("Year", y);
        cross.SetFieldValue("Daylight_DateTime", start);
        cross.SetFieldValue("Standard_DateTime", end);
        cross.Post();
      }
    }
    TDataSet symbols(GetDbDir(), SymbolsTableDef());   // empty: symbols are assigned when first asked for
    symbols.Open();
  } catch (const EDataSetError& e) {
    std::fprintf(stderr, "mkdemo: %s\n", qPrintable(e.Message()));
    return false;
  }
  return true;
}
