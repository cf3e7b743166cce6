#pragma once
// The rate-of-change and oscillator scan: per daily chart the oscillator state
// on monthly, weekly and daily bars and up to four rates of change at a date,
// optionally against a standard chart.

#include <QColor>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/time/datetime.h"
#include "formulas/scan/scanrun.h"

class TChart;
class TIniFile;

// The lengths and bands of one oscillator group.
struct TOscSettings {
  bool used = false;
  int32_t rsi = 13, stoch = 8, ma1 = 5, ma2 = 5, upper = 80, lower = 20;
  // The state at bar n of the chart.
  QString StateAt(const TChart& chart, int32_t n) const;
};

enum TRocUnit : int { ruDays, ruWeeks, ruMonths };

struct TRocColumn {
  bool show = false;
  int32_t barsBack = 1;
  int unit = ruWeeks;
  QString Header() const;
};

struct TRocScanOptions {
  std::array<TRocColumn, 4> roc;
  std::array<TOscSettings, 3> osc;   // daily, weekly, monthly
  bool assumeWeek = false, assumeMonth = false;
  TDateTime date = 0;
  TRocScanOptions();   // the defaults of [ROCScan]
  void Read(const TIniFile& ini);
  void Write(TIniFile& ini) const;
};

// The bar of the scan date: the last real bar dated on or before it; -1 when
// there is none or the date lies after the last real bar's day.
int32_t RocScanBar(const TChart& chart, TDateTime date);
// The reference bar n days, weeks or months before bar b; -1 when it lies
// before bar 1.
int32_t RocReferenceBar(const TChart& chart, int32_t b, int32_t n, int unit);
// "5.3%" (C locale) or "NA".
QString RocText(const TChart& chart, TDateTime date, const TRocColumn& column);

// Header row and the cells of one chart (weekly and monthly may be null).
QStringList RocScanHeader(const TRocScanOptions& o);
QStringList RocScanCells(const TChart& daily, const TChart* weekly, const TChart* monthly,
                         const TRocScanOptions& o);
// Colour of a cell: rows holds the grid with its header as row 0; the
// standard's row is row 1 when standardRow is set.
QColor RocCellColour(const std::vector<QStringList>& rows, int column, int row, bool standardRow);

// Opens each chart as daily bars, and weekly and monthly when used. An item
// whose window id is "standard" is the standard chart: its row carries true
// and is followed by an empty row.
std::unique_ptr<TScanWorker> MakeRocScanWorker(const TRocScanOptions& options);
