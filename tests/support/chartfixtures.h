#pragma once
// Small price files and bar lists for the chart and future-bar tests.

#include <QByteArray>
#include <QString>
#include <vector>

#include "core/data/barlist.h"
#include "core/data/chart.h"
#include "core/store/chartrec.h"
#include "core/time/holidays.h"
#include "support/testsupport.h"

struct TFixtureBar {
  TDateTime date;
  float open, high, low, close;
  float volume = 0.0f;
};

// Text of a price file with the given bars (a time column when intraday).
inline QByteArray PriceFileText(const std::vector<TFixtureBar>& bars, bool intraday)
{
  QByteArray text = intraday ? "Date,Time,Open,High,Low,Close,Volume,OpenInterest\n"
                             : "Date,Open,High,Low,Close,Volume,OpenInterest\n";
  for (const TFixtureBar& b : bars) {
    int y, m, d, h, n, s, ms;
    DecodeDate(b.date, y, m, d);
    DecodeTime(b.date, h, n, s, ms);
    text += QString::asprintf("%04d-%02d-%02d", y, m, d).toLatin1();
    if (intraday)
      text += QString::asprintf(",%02d:%02d", h, n).toLatin1();
    text += QString::asprintf(",%.2f,%.2f,%.2f,%.2f,%.0f,0\n", b.open, b.high, b.low, b.close, b.volume)
                .toLatin1();
  }
  return text;
}

// Bars on the given days with close = base + index, high/low one either side.
inline std::vector<TFixtureBar> DailyBars(const std::vector<TDateTime>& days, float base = 10.0f)
{
  std::vector<TFixtureBar> bars;
  for (size_t i = 0; i < days.size(); ++i) {
    const float c = base + static_cast<float>(i);
    bars.push_back({days[i], c - 0.5f, c + 1.0f, c - 1.0f, c, 100.0f * static_cast<float>(i + 1)});
  }
  return bars;
}

// Every Monday-to-Friday from first, count of them.
inline std::vector<TDateTime> Weekdays(TDateTime first, int count)
{
  std::vector<TDateTime> days;
  for (TDateTime d = first; static_cast<int>(days.size()) < count; d += 1.0) {
    const int wd = DayOfTheWeek(d);
    if (wd >= 2 && wd <= 6)
      days.push_back(d);
  }
  return days;
}

// Stores a chart record for a price file of the root; returns its chart number.
inline int32_t AddChartRecord(const TTempRoot& root, const QString& name, const QString& file,
                              QChar type = QChar('D'), const QString& vendor = QStringLiteral("QVI"))
{
  TChartRec r;
  r.SetName(name);
  r.Type = type;
  r.Vendor = vendor;
  r.Dir = root.Path();
  r.File = file;
  r.Insert();
  return r.Key();
}

inline TLoadRequest LastBars(int32_t count)
{
  TLoadRequest r;
  r.loadMode = 1;
  r.loadCount = count;
  return r;
}

// A list filled by hand, finished with its future bars.
inline void FillList(TBarList& list, char interval, const std::vector<TDateTime>& dates, float base = 10.0f)
{
  list.ClearBars();
  list.SetIntervalAndFormat(interval, 2);
  int32_t n = 0;
  for (TDateTime d : dates) {
    TBar b;
    b.Number = ++n;
    b.Date = d;
    b.Close = base + static_cast<float>(n);
    b.Open = b.Close - 0.5f;
    b.High = b.Close + 1.0f;
    b.Low = b.Close - 1.0f;
    b.Volume = 10.0f;
    list.AddBar(b);
  }
  list.Finish();
}

// Sets the global holiday list to the given yyyymmdd days for one test.
class THolidayScope {
public:
  explicit THolidayScope(const QByteArray& lines)
  {
    root_.WriteFile("Holidays.Qv", lines.isEmpty() ? QByteArray("\n") : lines);
    Holidays().Reload();
  }
  ~THolidayScope() { Holidays().LoadFromFile(root_.FilePath("Holidays.Qv.none")); }

private:
  TTempRoot root_;
  TLogCapture quiet_;
};
