#pragma once
// The dual time frame momentum reversal scan: the weekly oscillator state at
// the scan date against the daily crossover of its two averages on that day.

#include <QColor>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "core/time/datetime.h"
#include "formulas/scan/rocscan.h"
#include "formulas/scan/scanrun.h"

class TChart;
class TIniFile;
class TVariables;

struct TQvOscScanOptions {
  TOscSettings weekly, crossover;
  bool assumeWeek = false;
  TDateTime date = 0;
  int32_t portfolio = -1;
  TQvOscScanOptions();
  void Read(const TIniFile& ini);   // [QvOscScan]
  void Write(TIniFile& ini) const;
  // The crossover formula of the daily chart.
  QString CrossoverFormula() const;
};

// The crossover value at a daily bar: +1, -1 or 0.
using TCrossoverAt = std::function<int(int32_t bar)>;

// The daily result of a weekly state and a crossover value: "Bullish
// Reversal", "Bearish Reversal" or empty (no row).
QString QvOscReversal(const QString& weeklyState, int crossover);
// The row of one chart: name, weekly bar date, weekly state, daily result;
// empty when the chart gives no row.
QStringList QvOscScanCells(const TChart& daily, const TChart* weekly, const TQvOscScanOptions& o,
                           const TCrossoverAt& crossover);
// The crossover value through the namespace: bound to the chart, the formula
// files loaded, evaluated at the bar.
int QvOscCrossoverValue(TVariables& ns, TChart& daily, int32_t bar, const TQvOscScanOptions& o);

QStringList QvOscScanHeader();
QColor QvOscCellColour(const QString& text, int column, int row);

// One namespace per worker, made with it and freed with it.
std::unique_ptr<TScanWorker> MakeQvOscScanWorker(const TQvOscScanOptions& options);
