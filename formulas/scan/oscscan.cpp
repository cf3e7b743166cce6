/*
 * Sets a chart's weekly oscillator state against its daily crossover value and gives a table row
 * when the two make a reversal, or an "NA" row when the daily chart has no bar on the scan date.
 * The worker opens the daily chart, compresses it to weeks and passes both to QvOscScanCells,
 * along with a callback that evaluates the crossover formula only once the daily bar is found. The
 * formula namespace lives as long as the worker and is bound to one chart after another.
 */
#include "formulas/scan/oscscan.h"

#include <QLocale>
#include <cmath>

#include "core/data/chart.h"
#include "core/files/directories.h"
#include "formulas/language/formula.h"
#include "formulas/scan/scanutils.h"
#include "platform/inifile.h"

namespace {

const QString kSection = QStringLiteral("QvOscScan");

// The prefix separates two sets within one section: empty gives "RSILength", "Crossover" gives
// "CrossoverRSILength". The used flag is not stored; the options' constructor turns it on for both
// sets.
void ReadGroup(const TIniFile& ini, const QString& prefix, TOscSettings& s)
{
  s.rsi = ini.ReadInteger(kSection, prefix + QStringLiteral("RSILength"), 13);
  s.stoch = ini.ReadInteger(kSection, prefix + QStringLiteral("StochLength"), 8);
  s.ma1 = ini.ReadInteger(kSection, prefix + QStringLiteral("MA1Length"), 5);
  s.ma2 = ini.ReadInteger(kSection, prefix + QStringLiteral("MA2Length"), 5);
  s.upper = ini.ReadInteger(kSection, prefix + QStringLiteral("UpperPct"), 80);
  s.lower = ini.ReadInteger(kSection, prefix + QStringLiteral("LowerPct"), 20);
}

void WriteGroup(TIniFile& ini, const QString& prefix, const TOscSettings& s)
{
  ini.WriteInteger(kSection, prefix + QStringLiteral("RSILength"), s.rsi);
  ini.WriteInteger(kSection, prefix + QStringLiteral("StochLength"), s.stoch);
  ini.WriteInteger(kSection, prefix + QStringLiteral("MA1Length"), s.ma1);
  ini.WriteInteger(kSection, prefix + QStringLiteral("MA2Length"), s.ma2);
  ini.WriteInteger(kSection, prefix + QStringLiteral("UpperPct"), s.upper);
  ini.WriteInteger(kSection, prefix + QStringLiteral("LowerPct"), s.lower);
}

}  // namespace

TQvOscScanOptions::TQvOscScanOptions() : date(TodayDate())
{
  weekly.used = crossover.used = true;
}

// The date and assumeWeek are not stored, so they keep the values they had before the call.
void TQvOscScanOptions::Read(const TIniFile& ini)
{
  ReadGroup(ini, QString(), weekly);
  ReadGroup(ini, QStringLiteral("Crossover"), crossover);
  portfolio = ini.ReadInteger(kSection, QStringLiteral("Portfolio"), -1);
}

void TQvOscScanOptions::Write(TIniFile& ini) const
{
  WriteGroup(ini, QString(), weekly);
  WriteGroup(ini, QStringLiteral("Crossover"), crossover);
  ini.WriteInteger(kSection, QStringLiteral("Portfolio"), portfolio);
}

QString TQvOscScanOptions::CrossoverFormula() const
{
  const TOscSettings& c = crossover;
  // The lower limit goes before the upper. With the default settings the text is "formulaX =
  // QvOscCrossover1(SIGNED,13,8,5,5,avg1,avg2,20,80,0,0)".
  return QStringLiteral("formulaX = ") +
         QString::asprintf("QvOscCrossover1(SIGNED,%d,%d,%d,%d,avg1,avg2,%d,%d,0,0)", c.rsi, c.stoch, c.ma1,
                           c.ma2, c.lower, c.upper);
}

// State and crossover must point the same way: "BearOS" with 1 is bullish and "BullOB" with -1
// bearish, while "BullOB" with 1 gives an empty text, which drops the chart from the results.
QString QvOscReversal(const QString& state, int v)
{
  if (v == 1 && (state == QLatin1String("Bull") || state == QLatin1String("BearOS")))
    return QStringLiteral("Bullish Reversal");
  if (v == -1 && (state == QLatin1String("BullOB") || state == QLatin1String("Bear")))
    return QStringLiteral("Bearish Reversal");
  return QString();
}

QStringList QvOscScanCells(const TChart& daily, const TChart* weekly, const TQvOscScanOptions& o,
                           const TCrossoverAt& crossover)
{
  if (!weekly || weekly->BarCount() < 1)
    return {};
  const TDateTime d = DateOf(o.date);
  if (d > weekly->Bar(weekly->BarCount()).Date)
    return {};   // after the last weekly bar: "NA", no row
  const int32_t w = FindBarForDate(*weekly, o.assumeWeek, d);
  if (w < 1)
    return {};
  const QString state = o.weekly.StateAt(*weekly, w);
  const QString examined =
      QLocale::c().toString(DateTimeToQDate(weekly->Bar(w).Date), QStringLiteral("ddd M/d/yy"));
  QString result;
  const int32_t last = daily.BarCount();
  // d is midnight, so adding almost a day takes in bars with a time of day; 15:30 is d + 0.646.
  // The date test below then rejects a bar from an earlier day.
  const TBar* bar = last >= 1 ? daily.BarAtOrBefore(d + 0.99999) : nullptr;
  // The order matters: the empty chart is ruled out before its last bar is read, and a null bar
  // before its fields are.
  if (last < 1 || d > DateOf(daily.Bar(last).Date) || !bar || bar->Number < 1 || DateOf(bar->Date) != d) {
    result = QStringLiteral("NA");
  } else {
    result = QvOscReversal(state, crossover(bar->Number));
    if (result.isEmpty())
      return {};
  }
  return {daily.GetName(), examined, state, result};
}

int QvOscCrossoverValue(TVariables& ns, TChart& daily, int32_t bar, const TQvOscScanOptions& o)
{
  // The chart is bound and the formula files loaded before the formula is defined, since it is
  // resolved against that namespace. Chart bars count from 1 and the namespace gets one less, so
  // bar 1 is passed as 0.
  ns.SetChart(&daily);
  ns.LoadFormulaFiles(GetFormulasDir());
  ns.SetBarNumber(bar - 1);
  TFormula* f = ns.DefineFormula(o.CrossoverFormula());
  // Rounding keeps a value such as 0.9999999 from being cut to 0. A formula that cannot be defined
  // also counts as 0, which means no reversal.
  return f ? int(std::lround(f->GetValue())) : 0;
}

QStringList QvOscScanHeader()
{
  return {QString(), QStringLiteral("Date of Weekly Scan"), QStringLiteral("Weekly Oscillator"),
          QStringLiteral("Daily Crossover")};
}

QColor QvOscCellColour(const QString& text, int column, int row)
{
  if (row == 0 || column == 0)
    return QColor(0xF0, 0xF0, 0xF0);
  if (text.isEmpty())
    return Qt::white;
  // Colours follow the expected turn and not the trend's name: "BullOB" is red and "BearOS" green,
  // like the pairs in QvOscReversal. Other non-empty states are yellow.
  if (column == 2) {
    const QString u = text.toUpper();
    if (u == QLatin1String("BULL") || u == QLatin1String("BULLOS") || u == QLatin1String("BEAROS"))
      return Qt::green;
    if (u == QLatin1String("BEAR") || u == QLatin1String("BEAROB") || u == QLatin1String("BULLOB"))
      return Qt::red;
    return Qt::yellow;
  }
  if (column == 3) {
    if (text.contains(QLatin1String("Bullish Reversal")))
      return Qt::green;
    if (text.contains(QLatin1String("Bearish Reversal")))
      return Qt::red;
  }
  return Qt::white;
}

namespace {

class TQvOscScanWorker : public TScanWorker {
public:
  explicit TQvOscScanWorker(const TQvOscScanOptions& o) : o_(o), ns_(std::make_unique<TVariables>()) {}

  void Scan(TScanItem& item, TScanOutcome& out) override
  {
    TLoadRequest request;
    request.loadMode = 1;
    request.loadCount = 15700;
    bool ok = false;
    auto daily = OpenItemChart(item, request, ok);
    if (!ok) {
      out.errors << QStringLiteral("Unable to open chart #%1").arg(item.chartNo);
      return;
    }
    // When compression fails, the weekly chart becomes null; QvOscScanCells then answers no cells
    // and the chart is left out without an error entry.
    auto weekly = daily->CompressedCopy('W', ok);
    if (!ok)
      weekly.reset();
    QStringList cells;
    // A standard exception from the formula becomes a report for this chart and does not leave
    // Scan.
    try {
      cells = QvOscScanCells(*daily, weekly.get(), o_, [&](int32_t bar) {
        return QvOscCrossoverValue(*ns_, *daily, bar, o_);
      });
    } catch (const std::exception& e) {
      out.reports << QString::fromUtf8(e.what());
      cells.clear();
    }
    // Reached after success and after a caught exception alike. The daily chart is destroyed on
    // return while the namespace lives on, so the binding must be dropped first.
    ns_->SetChart(nullptr);
    if (cells.isEmpty())
      return;
    TScanRow row;
    row.cells = cells;
    row.chartNo = item.chartNo;
    out.rows.push_back(std::move(row));
  }

private:
  TQvOscScanOptions o_;
  std::unique_ptr<TVariables> ns_;
};

}  // namespace

std::unique_ptr<TScanWorker> MakeQvOscScanWorker(const TQvOscScanOptions& options)
{
  return std::make_unique<TQvOscScanWorker>(options);
}
