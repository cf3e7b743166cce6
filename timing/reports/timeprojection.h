#pragma once
// Time projection reports: time spans between the pivots of the primary swing
// file, multiplied by the ratios of a ratio set or extended by the day counts
// of a count set, projected forward from a pivot; every projected day inside
// the projection range is a hit, scored by the weight of its set cell.

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <vector>

#include "core/data/bar.h"
#include "core/time/dateformat.h"
#include "timing/sets/ratiosets.h"

class TChart;
class TSwingsManager;

// Report types computed here.
enum TTimeReportType : int { trVanticTime = 0, trFibTimeBlitz = 1, trCustomTime = 2, trCustomPrice = 3 };

// One projection added from the custom time projection builder.
struct TCustomTimeRow {
  int32_t barA = 0, barB = 0, barC = 0;
  int setKind = skCT2;  // skCT2, skCT3, skCTC or skCTT
  QString setPath;
};

// Column indexes of a hit row.
enum THitColumn : int {
  hcTargetDate = 0, hcScore = 1, hcRatio = 2, hcType = 3, hcProjFrom = 4, hcProjFromHL = 5,
  hcFirstDate = 6, hcFirstHL = 7, hcSecondDate = 8, hcSecondHL = 9, hcDist = 10, hcTargetBar = 11,
  hcColumnCount = 12,
};

struct TTimeHit {
  TDateTime date = 0;  // the hit date the row is ordered by
  int32_t targetBar = 0;
  int score = 0;
  int dist = 0;
  QStringList cells;   // hcColumnCount texts
};

class TTimeProjectionReport {
public:
  // Inputs of a run.
  int reportType = trVanticTime;
  TBar markerBar;
  TDateTime beginDate = 0, endDate = 0;
  bool calendarDays = true;  // X of a bar is its date, else its number
  std::array<bool, 9> tcrSwitches{};
  std::array<bool, 12> tradingDaySwitches{};
  std::array<bool, 12> calendarDaySwitches{};
  // The set of each kind by path; empty: ReadLastSetFile of the kind.
  std::array<QString, skKindCount> setPaths;
  // Date texts of the table; the year is always shown with four digits.
  TFormatSettings formatSettings = DefaultFormatSettings();

  void AddCustomTimeRow(int32_t barA, int32_t barB, int setKind, int32_t barC);
  void ClearCustomTimeRows() { customRows_.clear(); }
  const std::vector<TCustomTimeRow>& CustomTimeRows() const { return customRows_; }

  // Every switch on (report types 0 and 1 run with all relations).
  void SetAllSwitches();

  // Clears the hits and computes them. False when there is no hit (message
  // "No hits within projection range.") or a set could not be read (its
  // error as message); the hits are then sorted by date.
  bool Run(const TChart& chart, const TSwingsManager& manager, QString& message);

  const std::vector<TTimeHit>& Hits() const { return hits_; }
  static QStringList Captions();

private:
  struct TContext;
  void RunVantic(TContext& c);
  void RunBlitz(TContext& c);
  void RunCustom(TContext& c);
  TSetTable ReadSet(int kind, const QString& path = QString()) const;

  std::vector<TCustomTimeRow> customRows_;
  std::vector<TTimeHit> hits_;
};
