#pragma once
// The score histogram of a time projection report: every hit adds its score to
// the bin of its target day and, by its distribution code, parts of it to the
// bins one, two and three days (or bars) away. Bins are matched at minute
// resolution and kept sorted by date.

#include <QColor>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

#include "core/data/bar.h"
#include "timing/reports/timeprojection.h"

class TChart;

struct THistogramBin {
  TDateTime date = 0;  // rounded to the minute
  QString text;        // the "Target Date" cell
  int score = 0;
  int32_t bar = 0;     // the bar the bin was created with
};

// One bar of the histogram chart.
struct THistogramBar {
  TDateTime date = 0;
  int score = 0;
  bool red = false;
};

class TScoreHistogram {
public:
  // The fraction of a score spread k = 1..3 away for a distribution code.
  static double SpreadFactor(int dist, int k);
  // Grid captions: "Day", "Target Date", "Score" and the hidden bar column.
  static QStringList Captions();

  // How bins are dated: with calendarDays the hit's date, else the date of
  // its bar on the chart.
  void SetChart(const TChart* chart, bool calendarDays);

  void Clear() { bins_.clear(); }
  // Rebuilds the bins from the hits and sorts them by date.
  void BuildHistogram(const std::vector<TTimeHit>& hits);
  void AddToHistogram(int32_t bar, int score, TDateTime date);
  // Deletes every bin whose score is not above the threshold.
  void RemoveScoresUpTo(int threshold);

  const std::vector<THistogramBin>& Bins() const { return bins_; }
  void SetBins(std::vector<THistogramBin> bins) { bins_ = std::move(bins); }
  bool Empty() const { return bins_.empty(); }
  int MaxScore() const;

  // Grid rows: the captions, then "ddd", the bin text, the score and the bar.
  std::vector<QStringList> GridRows() const;
  // The bars of the chart: red from the nearest integer to 0.9 x the largest
  // score (halves to even); barWidth 3 pixels above 66 bins, else 5.
  std::vector<THistogramBar> ChartBars(int& barWidth) const;

private:
  TDateTime BinDateOfBar(int32_t bar) const;

  const TChart* chart_ = nullptr;
  bool calendarDays_ = true;
  std::vector<THistogramBin> bins_;
};

// Minute rounding of the bin dates.
TDateTime HistogramMinute(TDateTime t);
