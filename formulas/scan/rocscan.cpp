/*
 * Builds an eight-column row per chart: name, monthly, weekly and daily oscillator states, then up
 * to four rates of change. The worker opens the daily chart and makes weekly and monthly copies
 * only when their oscillators are in use; rates of change are taken from daily bars even for week
 * and month units. Oscillator settings are indexed daily, weekly, monthly, while their columns run
 * the other way. The worker flags the row of the "standard" window, and RocCellColour measures
 * other rows against the row right below the header.
 */
#include "formulas/scan/rocscan.h"

#include <algorithm>
#include <cmath>

#include "analysis/calc/indicatorcalcs.h"
#include "core/data/chart.h"
#include "core/time/dateutils.h"
#include "formulas/scan/scanrun.h"
#include "formulas/scan/scanutils.h"
#include "platform/inifile.h"

namespace {

const QString kSection = QStringLiteral("ROCScan");
const char* const kGroups[3] = {"Daily", "Weekly", "Monthly"};
const char* const kUnits[3] = {"Days", "Weeks", "Months"};

bool SameDay(TDateTime a, TDateTime b) { return DateOf(a) == DateOf(b); }

std::unique_ptr<TChart> OpenChart(const TScanItem& item, bool& ok)
{
  TLoadRequest request;
  request.loadMode = 1;
  request.loadCount = 15700;
  auto chart = OpenItemChart(item, request, ok);
  // The short circuit keeps a failed open from touching the chart. A chart without bars counts as
  // failed too, so callers can rely on at least one bar.
  ok = ok && chart->BarCount() > 0;
  return chart;
}

// The daily chart compressed, as opening its file compressed would give.
std::unique_ptr<TChart> Compressed(const TChart& daily, char compression, bool& ok)
{
  auto chart = daily.CompressedCopy(compression, ok);
  ok = ok && chart->BarCount() > 0;
  return chart;
}

}  // namespace

QString TOscSettings::StateAt(const TChart& chart, int32_t n) const
{
  return QvOscillatorState(chart, n, rsi, stoch, ma1, ma2, float(upper), float(lower));
}

QString TRocColumn::Header() const
{
  // The clamp keeps the index within the three names: a unit of 5 would read as "Months".
  return QStringLiteral("%1 %2").arg(barsBack).arg(QLatin1String(kUnits[std::clamp(unit, 0, 2)]));
}

// By default only the first column, one week back, is shown; the others are preset to two weeks,
// three weeks and one month.
TRocScanOptions::TRocScanOptions()
{
  const int32_t back[4] = {1, 2, 3, 1};
  const int unit[4] = {ruWeeks, ruWeeks, ruWeeks, ruMonths};
  for (int k = 0; k < 4; ++k)
    roc[size_t(k)] = {k == 0, back[k], unit[k]};
  date = TodayDate();
}

void TRocScanOptions::Read(const TIniFile& ini)
{
  // Fresh options supply the defaults, so a missing key falls back to the constructor's value and
  // not to what this object held before. Keys count from 1, "Show1" to "Show4".
  const TRocScanOptions d;
  for (int k = 0; k < 4; ++k) {
    TRocColumn& c = roc[size_t(k)];
    const QString n = QString::number(k + 1);
    c.show = ini.ReadBool(kSection, QStringLiteral("Show") + n, d.roc[size_t(k)].show);
    c.barsBack = ini.ReadInteger(kSection, QStringLiteral("Barsback") + n, d.roc[size_t(k)].barsBack);
    c.unit = std::clamp(int(ini.ReadInteger(kSection, QStringLiteral("Interval") + n, d.roc[size_t(k)].unit)), 0, 2);
  }
  for (int g = 0; g < 3; ++g) {
    TOscSettings& s = osc[size_t(g)];
    const QString p = QLatin1String(kGroups[g]);
    // The bare group name is itself the key of the used flag, so "Weekly" stands beside
    // "WeeklyRSILength".
    s.used = ini.ReadBool(kSection, p, false);
    s.rsi = ini.ReadInteger(kSection, p + QStringLiteral("RSILength"), 13);
    s.stoch = ini.ReadInteger(kSection, p + QStringLiteral("StochLength"), 8);
    s.ma1 = ini.ReadInteger(kSection, p + QStringLiteral("MA1Length"), 5);
    s.ma2 = ini.ReadInteger(kSection, p + QStringLiteral("MA2Length"), 5);
    s.upper = ini.ReadInteger(kSection, p + QStringLiteral("UpperPct"), 80);
    s.lower = ini.ReadInteger(kSection, p + QStringLiteral("LowerPct"), 20);
  }
}

void TRocScanOptions::Write(TIniFile& ini) const
{
  for (int k = 0; k < 4; ++k) {
    const TRocColumn& c = roc[size_t(k)];
    const QString n = QString::number(k + 1);
    ini.WriteBool(kSection, QStringLiteral("Show") + n, c.show);
    ini.WriteInteger(kSection, QStringLiteral("Barsback") + n, c.barsBack);
    ini.WriteInteger(kSection, QStringLiteral("Interval") + n, c.unit);
  }
  for (int g = 0; g < 3; ++g) {
    const TOscSettings& s = osc[size_t(g)];
    const QString p = QLatin1String(kGroups[g]);
    ini.WriteBool(kSection, p, s.used);
    ini.WriteInteger(kSection, p + QStringLiteral("RSILength"), s.rsi);
    ini.WriteInteger(kSection, p + QStringLiteral("StochLength"), s.stoch);
    ini.WriteInteger(kSection, p + QStringLiteral("MA1Length"), s.ma1);
    ini.WriteInteger(kSection, p + QStringLiteral("MA2Length"), s.ma2);
    ini.WriteInteger(kSection, p + QStringLiteral("UpperPct"), s.upper);
    ini.WriteInteger(kSection, p + QStringLiteral("LowerPct"), s.lower);
  }
}

// A date after the last bar gives -1, so a chart that is not up to date does not pass off its last
// bar as current. A date within the chart that has no bar, such as a Sunday, falls back to the bar
// before it.
int32_t RocScanBar(const TChart& chart, TDateTime date)
{
  const int32_t last = chart.BarCount();
  if (last < 1 || DateOf(date) > DateOf(chart.Bar(last).Date))
    return -1;
  const TBar* bar = chart.BarAtOrBefore(DateOf(date) + 0.99999);
  return bar && bar->Number >= 1 ? bar->Number : -1;
}

// Days step back n bars. Weeks and months walk back counting changes of period and answer the last
// bar of the nth earlier one: two months back from March 10 passes March to February, then
// February to January, and gives January's last bar. A result of -1 means the chart does not reach
// that far, or that b was already -1.
int32_t RocReferenceBar(const TChart& chart, int32_t b, int32_t n, int unit)
{
  if (b < 1 || n < 0)
    return -1;
  if (unit == ruDays)
    return b - n >= 1 ? b - n : -1;
  auto key = [&](int32_t i) {
    // The year is weighted by 100 so that equal months of different years differ: January 2024 is
    // 202401, January 2023 is 202301.
    const TDateTime d = chart.Bar(i).Date;
    return unit == ruWeeks ? WeekNumber(d) + 100 * YearOfDate(d) : MonthOfDate(d) + 100 * YearOfDate(d);
  };
  if (n == 0)
    return b;
  int32_t changes = 0;
  // Stops at bar 2 because each step also reads the bar before it.
  for (int32_t i = b; i > 1; --i)
    if (key(i) != key(i - 1) && ++changes == n)
      return i - 1;
  return -1;
}

// A close of 110 against a reference of 100 gives "10.0%". The zero test prevents the division,
// and the finite test catches prices that are themselves not finite.
QString RocText(const TChart& chart, TDateTime date, const TRocColumn& column)
{
  const int32_t b = RocScanBar(chart, date);
  const int32_t r = RocReferenceBar(chart, b, column.barsBack, column.unit);
  if (b < 1 || r < 1)
    return QStringLiteral("NA");
  const double ref = chart.Close(r);
  if (ref == 0.0)
    return QStringLiteral("NA");
  const double v = (double(chart.Close(b)) - ref) / ref * 100.0;
  if (!std::isfinite(v))
    return QStringLiteral("NA");
  return QString::number(v, 'f', 1) + QLatin1Char('%');
}

QStringList RocScanHeader(const TRocScanOptions& o)
{
  QStringList h{QString(), o.osc[2].used ? QStringLiteral("Monthly Osc") : QString(),
                QStringLiteral("Weekly Osc"), QStringLiteral("Daily Osc")};
  // A hidden column still adds an empty caption, so the header keeps eight entries and lines up
  // with the cells.
  for (const TRocColumn& c : o.roc)
    h << (c.show ? c.Header() : QString());
  return h;
}

QStringList RocScanCells(const TChart& daily, const TChart* weekly, const TChart* monthly,
                         const TRocScanOptions& o)
{
  QStringList cells(8);
  cells[0] = daily.GetName();
  for (int k = 0; k < 4; ++k)
    if (o.roc[size_t(k)].show)
      cells[4 + k] = RocText(daily, o.date, o.roc[size_t(k)]);
  if (o.osc[0].used) {
    const int32_t b = RocScanBar(daily, o.date);
    // The oscillator needs a bar on the scan date itself, whereas the rates of change above accept
    // the last bar before it.
    cells[3] = b < 1 || !SameDay(daily.Bar(b).Date, o.date) ? QStringLiteral("NA") : o.osc[0].StateAt(daily, b);
  }
  // A null chart leaves the cell empty; "NA" is for a chart that has no bar for the date.
  if (o.osc[1].used && weekly) {
    const int32_t w = FindBarForDate(*weekly, o.assumeWeek, o.date);
    cells[2] = w < 1 ? QStringLiteral("NA") : o.osc[1].StateAt(*weekly, w);
  }
  if (o.osc[2].used && monthly) {
    const int32_t m = FindMonthlyBarForDate(*monthly, o.assumeMonth, o.date);
    cells[1] = m < 1 ? QStringLiteral("NA") : o.osc[2].StateAt(*monthly, m);
  }
  return cells;
}

QColor RocCellColour(const std::vector<QStringList>& rows, int column, int row, bool standardRow)
{
  if (row == 0 || column == 0)
    return QColor(0xF0, 0xF0, 0xF0);   // button face
  const QString text = row < int(rows.size()) ? rows[size_t(row)].value(column) : QString();
  if (column < 4 || column > 7 || !standardRow || text.isEmpty() || rows.size() < 2)
    return Qt::white;
  bool ok = false, okStd = false;
  // The comparison uses the displayed text, rounded to one decimal: 2.36 against a standard of
  // 2.44 both read "2.4%" and give green. The standard row equals itself, so its own numbers are
  // green too.
  const double v = QString(text).remove(QLatin1Char('%')).toDouble(&ok);
  const double s = QString(rows[1].value(column)).remove(QLatin1Char('%')).toDouble(&okStd);
  if (!ok || !okStd)
    return Qt::white;   // "NA" on either side
  return v >= s ? QColor(Qt::green) : QColor(Qt::red);
}

namespace {

class TRocScanWorker : public TScanWorker {
public:
  explicit TRocScanWorker(const TRocScanOptions& o) : o_(o) {}

  void Scan(TScanItem& item, TScanOutcome& out) override
  {
    bool ok = false;
    auto daily = OpenChart(item, ok);
    if (!ok) {
      out.errors << QStringLiteral("Unable to open chart #%1").arg(item.chartNo);
      return;
    }
    std::unique_ptr<TChart> weekly, monthly;
    if (o_.osc[1].used) {
      weekly = Compressed(*daily, 'W', ok);
      // RocScanCells tests only the pointer, so a failed or empty copy must become null here.
      if (!ok)
        weekly.reset();
    }
    if (o_.osc[2].used) {
      monthly = Compressed(*daily, 'M', ok);
      if (!ok)
        monthly.reset();
    }
    TScanRow row;
    row.cells = RocScanCells(*daily, weekly.get(), monthly.get(), o_);
    row.chartNo = item.chartNo;
    const bool standard = item.windowId == QLatin1String("standard");
    // The flag travels with the row as its first data entry, so the row can still be told apart
    // once it is in the results.
    row.data << standard;
    out.rows.push_back(std::move(row));
    if (standard) {
      TScanRow gap;
      // The blank row after the standard one has the full eight cells, so it is as wide as the
      // others.
      gap.cells = QStringList(8);
      out.rows.push_back(std::move(gap));
    }
  }

private:
  TRocScanOptions o_;
};

}  // namespace

std::unique_ptr<TScanWorker> MakeRocScanWorker(const TRocScanOptions& options)
{
  return std::make_unique<TRocScanWorker>(options);
}
