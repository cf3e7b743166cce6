#pragma once
// The end-of-wave scan: pattern tests over the latest swings of a series, and
// the scan worker that runs them over charts (ATR degrees and manual swing
// files), with the day studies as bar patterns.

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "formulas/scan/scanrun.h"

class TIniFile;

enum TWavePattern : int { wpW2, wpW3, wpW4, wpW5, wpWC, wpGartley, wpButterfly, kWavePatternCount };

// The percentage ranges of [WaveScan], by range id (see WaveRangeKey).
enum TWaveRange : int {
  wrW2P1, wrW2T1, wrW3P1, wrW3P2, wrW3T1, wrW4P1, wrW4P2, wrW4T1, wrW4T2,
  wrW5P1, wrW5P2, wrW5P3, wrW5T1, wrW5T2, wrW5T3, wrWCP1, wrWCP2, wrWCT1,
  wrGP1, wrGP2, wrGP3, wrGT3, wrBP1, wrBP2, wrBP3, wrBT3, kWaveRangeCount
};

struct TWaveRanges {
  std::array<int32_t, kWaveRangeCount> low{}, high{};
  TWaveRanges();   // the defaults
  // Reads [WaveScan]; missing keys keep their defaults.
  void Read(const TIniFile& ini);
};
// The "...Low" key of a range, and its "...High" key (empty: no upper bound).
QString WaveRangeLowKey(int range);
QString WaveRangeHighKey(int range);

// The swings of one series, from the last back: price and bar number of Sw(n).
struct TWaveSwings {
  std::vector<double> price;
  std::vector<double> bar;
  bool lastButOneIsHigh = true;   // Sw(1) is a high
  int Count() const { return int(price.size()); }
};

// Whether the pattern holds on the swings; price and time: which ratio tests run.
bool WavePatternHolds(int pattern, const TWaveSwings& s, const TWaveRanges& r, bool price, bool time);

// What a run tests.
struct TWaveScanOptions {
  std::array<bool, 4> sw{};        // Sw1..Sw4
  std::array<bool, 3> ed{};        // Ed1..Ed3
  bool price = true, time = false;
  std::array<bool, kWavePatternCount> patterns{};
  std::vector<int> dayStudies;     // TDayStudy kinds checked, in list order
  int32_t barsBack = 0;
  TWaveRanges ranges;
  bool CanScan() const;
};

// Names of the day studies in list order, and the grid's header.
QStringList WaveDayStudyNames();
QStringList WaveScanHeader();

// The worker of a run: opens each chart from its record (or takes the copy),
// attaches its own ATR swings and manual swing managers and adds a row per
// series that matched. Columns: the 14 of the grid (12 chart number, 13 degree).
std::unique_ptr<TScanWorker> MakeWaveScanWorker(const TWaveScanOptions& options);
