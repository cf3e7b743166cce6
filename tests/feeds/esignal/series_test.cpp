/*
 * Checks the date arithmetic behind chart requests and live bars: how many calendar days of
 * history to ask for, whether the latest bar is still forming, when the next bar ends, and which
 * daylight saving windows apply to a symbol. The tests run tables of named cases. The lookup test
 * also writes its own database tables under a temporary root, sets a manual clock and swaps in a
 * counting dialog, and this has to happen before its first lookup.
 */
#include <gtest/gtest.h>

#include "feeds/esignal/chartliveesignal.h"
#include "feeds/esignal/series.h"
#include "feeds/esignal/symbolsettings.h"
#include "core/files/directories.h"
#include "support/testsupport.h"

using namespace esignal;

TEST(ESignalSeries, HistoryDays)
{
  struct Case {
    const char* name;
    int32_t kind, bars, interval;
    TDateTime start, end;
    bool byDays;
    int32_t days;
    double expected;
  };
  // Turns a count of sessions into calendar days: two more for each full five sessions, at least
  // two, then a further 10 per 365. For 4 sessions that is 4 + 2 = 6, then 6 + 6 / 365 * 10 =
  // 6.16; for 100 it is 140, then 143.84.
  const auto d = [](double c) {
    const double x = c + std::max(1.0, std::floor(c / 5.0)) * 2.0;
    return x + x / 365.0 * 10.0;
  };
  // A weekly bar counts as 5 sessions and a monthly one as 23, so 10 weeks give d(50) and 2 months
  // d(46). With ByDays set, the bar count is 0 and the result comes from the number of days: 3
  // gives 7 and 10 gives 14.
  const Case cases[] = {
      // 405-minute session: 300 bars of 5 minutes are 1500 / 405 + 1 = 4 sessions.
      {"day session", 1, 300, 5, EncodeTime(8, 30), EncodeTime(15, 15), false, 0, d(4)},
      // 17:00 to 16:00 is 23 hours: 1500 / 1380 + 1 = 2.
      {"over midnight", 1, 300, 5, EncodeTime(17, 0), EncodeTime(16, 0), false, 0, d(2)},
      {"zero length is 24 hours", 1, 300, 5, 0, 0, false, 0, d(2)},
      {"daily", 2, 100, 1440, 0, 0, false, 0, d(100)},
      {"weekly", 3, 10, 1440, 0, 0, false, 0, d(50)},
      {"monthly", 4, 2, 1440, 0, 0, false, 0, d(46)},
      {"three days by days", 1, 0, 5, 0, 0, true, 3, 7},
      {"ten days by days", 1, 0, 5, 0, 0, true, 10, 14},
  };
  for (const Case& c : cases) {
    TSeriesRequest r;
    r.Kind = c.kind;
    r.BarCount = c.bars;
    r.Interval = c.interval;
    r.SessionStart = c.start;
    r.SessionEnd = c.end;
    r.ByDays = c.byDays;
    r.NumberOfDays = c.days;
    EXPECT_NEAR(HistoryDays(r), c.expected, 1e-9) << c.name;
  }
}

TEST(ESignalSeries, PeriodStaysOpenOnlyInTheCurrentPeriod)
{
  struct Case {
    const char* name;
    int32_t kind;
    TDateTime last, now;
    bool open;
  };
  // 2024-03-06 is a Wednesday, so the bar of Monday 03-04 belongs to the running week. The last
  // monthly case shows that the year has to match as well as the month.
  const Case cases[] = {
      {"daily today", 2, EncodeDate(2024, 3, 6), EncodeDateTime(2024, 3, 6, 15), true},
      {"daily yesterday", 2, EncodeDate(2024, 3, 5), EncodeDateTime(2024, 3, 6, 15), false},
      {"weekly this Monday, Wednesday", 3, EncodeDate(2024, 3, 4), EncodeDateTime(2024, 3, 6, 15), true},
      // Last week's Friday bar on a Tuesday has a later weekday but a finished week.
      {"weekly last Friday, Tuesday", 3, EncodeDate(2024, 3, 1), EncodeDateTime(2024, 3, 5, 15), false},
      {"monthly same month", 4, EncodeDate(2024, 3, 1), EncodeDateTime(2024, 3, 20, 15), true},
      {"monthly same month last year", 4, EncodeDate(2023, 3, 1), EncodeDateTime(2024, 3, 20, 15), false},
  };
  for (const Case& c : cases) {
    TSeriesRequest r;
    r.Kind = c.kind;
    EXPECT_EQ(IsPeriodOpen(r, c.last, c.now, true), c.open) << c.name;
    // With the last argument false, the same dates must give a closed period even where the row
    // says open.
    EXPECT_FALSE(IsPeriodOpen(r, c.last, c.now, false)) << c.name;
  }
}

TEST(ESignalSeries, PriceTypeOfFormatLetter)
{
  const std::pair<QChar, int32_t> cases[] = {{'A', 10000}, {'e', 0}, {'H', -3}, {'m', 2}, {'O', 4}, {'P', 5},
                                             {'S', 44}, {'s', 4}, {'T', 45}, {'U', 33}, {'V', 46}, {'Z', 4}};
  for (const auto& [letter, code] : cases)
    EXPECT_EQ(PriceTypeOfFormatLetter(letter), code) << QString(letter).toStdString();
}

TEST(ESignalLiveChart, NextBarTimes)
{
  struct Case {
    const char* name;
    QString symbol, interval;
    TDateTime start, end, last, next;
  };
  const TDateTime fri = EncodeDate(2024, 3, 8);
  // Times are days with a fraction, so fri + 3 is Monday. Bars carry their end time: a session
  // opening at 8:30 has its first 5-minute bar at 8:35. Start and end both 0 mean a 24-hour
  // session, where the Sunday restart depends on the symbol, 16:00 for the forex case and 17:00
  // for NQ #F.
  const Case cases[] = {
      {"in session", "ES", "5", EncodeTime(8, 30), EncodeTime(15, 15), fri + EncodeTime(10, 0),
       fri + EncodeTime(10, 5)},
      {"Friday close to Monday", "ES", "5", EncodeTime(8, 30), EncodeTime(15, 15), fri + EncodeTime(15, 15),
       fri + 3 + EncodeTime(8, 35)},
      {"forex Friday to Sunday", "EUR A0-FX", "60", 0, 0, fri + EncodeTime(20, 0), fri + 2 + EncodeTime(16, 0)},
      {"24 hour Friday to Sunday", "NQ #F", "30", 0, 0, fri + EncodeTime(15, 0), fri + 2 + EncodeTime(17, 0)},
      {"24 hour weekday", "NQ #F", "30", 0, 0, fri - 1 + EncodeTime(23, 30), fri},
      // Over midnight: the pause is only between 16:00 and 17:00.
      {"over midnight, night bar", "ES", "5", EncodeTime(17, 0), EncodeTime(16, 0), fri - 1 + EncodeTime(23, 55),
       fri},
      {"over midnight, Thursday close", "ES", "5", EncodeTime(17, 0), EncodeTime(16, 0),
       fri - 1 + EncodeTime(16, 0), fri - 1 + EncodeTime(17, 5)},
      {"over midnight, Friday close", "ES", "5", EncodeTime(17, 0), EncodeTime(16, 0), fri + EncodeTime(16, 0),
       fri + 2 + EncodeTime(17, 5)},
  };
  for (const Case& c : cases) {
    const TDateTime next = ESignalNextBarTime(c.symbol, c.interval, c.start, c.end, c.last);
    // The tolerance of 1e-7 days is about 9 milliseconds, enough for rounding in the fraction of a
    // day.
    EXPECT_NEAR(next, c.next, 1e-7) << c.name;
    EXPECT_NE(DayOfTheWeek(next), 7) << c.name;
  }
  EXPECT_EQ(TChartLiveESignal::MakeChartName("ES", 'I', "5"), "ES-5 min");
  EXPECT_EQ(TChartLiveESignal::MakeChartName("ES", 'D', "Daily"), "ES-D");
}

namespace {
void WriteTables()
{
  TDataSet groups(GetDbDir(), SymbolGroupsTableDef());
  groups.Open();
  const auto group = [&](int code, const char* name, int tz, bool dst, int rule) {
    groups.Append();
    groups.SetFieldValue("Exchange_Code", code);
    groups.SetFieldValue("Name", name);
    groups.SetFieldValue("Base_Code", "G");
    groups.SetFieldValue("OpenTime", EncodeTime(8, 30));
    groups.SetFieldValue("CloseTime", EncodeTime(15, 15));
    groups.SetFieldValue("TimeZoneOffset", tz);
    groups.SetFieldValue("ObserveDST", dst);
    groups.SetFieldValue("DSTOffset", 60);
    groups.SetFieldValue("DaylightSavings_Number", rule);
    groups.SetFieldValue("ALL_DAY", false);
    groups.Post();
  };
  group(1, "CME", -6, true, 1);
  group(2, "ASX", 10, true, 2);
  TDataSet symbols(GetDbDir(), SymbolsTableDef());
  symbols.Open();
  for (auto [s, code] : {std::pair<const char*, int>{"ES", 1}, {"AP", 2}}) {
    symbols.Append();
    symbols.SetFieldValue("Symbol", s);
    symbols.SetFieldValue("Exchange_Code", code);
    symbols.Post();
  }
  TDataSet cross(GetDbDir(), CrossoversTableDef());
  cross.Open();
  // Rule 1 runs from March to November within one year. Rule 2 starts in October and ends in
  // April, so its window takes the start from one year's row and the end from the next year's.
  for (int y = 2022; y <= 2025; ++y) {
    cross.Append();
    cross.SetFieldValue("daylightSavings_Number", 1);
    cross.SetFieldValue("Year", y);
    cross.SetFieldValue("Daylight_DateTime", EncodeDateTime(y, 3, 10, 2));
    cross.SetFieldValue("Standard_DateTime", EncodeDateTime(y, 11, 3, 2));
    cross.Post();
    if (y == 2023)
      continue;   // a missing southern year
    cross.Append();
    cross.SetFieldValue("daylightSavings_Number", 2);
    cross.SetFieldValue("Year", y);
    cross.SetFieldValue("Daylight_DateTime", EncodeDateTime(y, 10, 6, 2));
    cross.SetFieldValue("Standard_DateTime", EncodeDateTime(y, 4, 7, 3));
    cross.Post();
  }
}
}  // namespace

TEST(ESignalSymbols, LookupFindsExchangeAndDaylightWindows)
{
  TTempRoot root;
  WriteTables();
  int dialogs = 0;
  // Counts the requests for a dialog instead of opening one; the former handler is put back at the
  // end.
  const auto old = SetSymbolSettingsDialog([&dialogs](const QString&) { ++dialogs; });
  struct Case {
    const char* name;
    QString symbol;
    TDateTime now;
    TDateTime aStart, aEnd, bStart, bEnd;
    bool missing;
  };
  const Case cases[] = {
      {"northern, lower case", "es", EncodeDateTime(2024, 7, 1, 12), EncodeDateTime(2024, 3, 10, 2),
       EncodeDateTime(2024, 11, 3, 2), EncodeDateTime(2023, 3, 10, 2), EncodeDateTime(2023, 11, 3, 2), false},
      {"southern in December", "AP", EncodeDateTime(2024, 12, 15, 12), EncodeDateTime(2024, 10, 6, 2),
       EncodeDateTime(2025, 4, 7, 3), 0, EncodeDateTime(2024, 4, 7, 3), true},
      {"southern in February", "AP", EncodeDateTime(2025, 2, 15, 12), EncodeDateTime(2024, 10, 6, 2),
       EncodeDateTime(2025, 4, 7, 3), 0, EncodeDateTime(2024, 4, 7, 3), true},
  };
  for (const Case& c : cases) {
    // The clock chooses the window. In December 2024 and February 2025 rule 2 gives the same one,
    // 2024-10-06 to 2025-04-07, although the year has changed.
    SetManualClock(c.now);
    const TSymbolSettings s = LookupSymbolSettings(c.symbol);
    ASSERT_TRUE(s.Success) << c.name;
    EXPECT_EQ(s.BaseCode, QChar('G')) << c.name;
    EXPECT_EQ(s.DaylightMinutes, 60) << c.name;
    EXPECT_DOUBLE_EQ(s.CurrentStart, c.aStart) << c.name;
    EXPECT_DOUBLE_EQ(s.CurrentEnd, c.aEnd) << c.name;
    // Zero marks a start that is not checked: the window that ended in April 2024 would have its
    // start in the 2023 row, which WriteTables leaves out.
    if (c.bStart != 0) {
      EXPECT_DOUBLE_EQ(s.PreviousStart, c.bStart) << c.name;
    }
    EXPECT_DOUBLE_EQ(s.PreviousEnd, c.bEnd) << c.name;
    EXPECT_EQ(s.Message.contains("Cannot find DST dates for \"AP\" for 2023"), c.missing) << c.name;
  }
  SetManualClock(0);
  // Known symbols are settled from the tables without asking. The unknown one below asks once and
  // still fails, as the counting handler adds no data.
  EXPECT_EQ(dialogs, 0);
  const TSymbolSettings unknown = LookupSymbolSettings("ZZ");
  EXPECT_FALSE(unknown.Success);
  EXPECT_EQ(dialogs, 1);
  EXPECT_EQ(unknown.Message, "Exchange data for \"ZZ\" not available");
  SetSymbolSettingsDialog(old);
}
