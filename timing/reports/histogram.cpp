/*
 * Sums the scores of time projection hits into bins one minute wide, sorted by date, and turns
 * them into grid rows and chart bars. SetChart has to come before BuildHistogram, since the chart
 * and the calendar flag decide how a bin is dated. RemoveScoresUpTo belongs after it, when the
 * parts of different hits have been added up.
 */
#include "timing/reports/histogram.h"

#include <algorithm>
#include <cmath>

#include "core/data/chart.h"
#include "core/time/dateformat.h"

namespace {

// Minutes as an integer, so bins are matched without comparing doubles: 0.5 day gives 720.
int64_t MinuteKey(TDateTime t) { return int64_t(std::llround(t * 1440.0)); }

// Halves go to the even neighbour under the default rounding mode: 2.5 gives 2 and 3.5 gives 4.
int NearestEven(double v) { return int(std::nearbyint(v)); }

}  // namespace

TDateTime HistogramMinute(TDateTime t) { return double(MinuteKey(t)) / 1440.0; }

double TScoreHistogram::SpreadFactor(int dist, int k)
{
  // Rows are codes 2 to 4, columns are distances 1 to 3; a zero means no part at that distance.
  static const double kFactors[3][3] = {{0.67, 0, 0}, {0.67, 0.33, 0}, {0.67, 0.33, 0.17}};
  if (dist < 2 || dist > 4 || k < 1 || k > 3)
    return 0;
  return kFactors[dist - 2][k - 1];
}

QStringList TScoreHistogram::Captions()
{
  return {QStringLiteral("Day"), QStringLiteral("Target Date"), QStringLiteral("Score"), QString()};
}

void TScoreHistogram::SetChart(const TChart* chart, bool calendarDays)
{
  chart_ = chart;
  calendarDays_ = calendarDays;
}

TDateTime TScoreHistogram::BinDateOfBar(int32_t bar) const
{
  return chart_ ? HistogramMinute(chart_->Bar(bar).Date) : 0;
}

// Adds to the bin of the same minute or creates one. An existing bin keeps the text and bar it was
// created with.
void TScoreHistogram::AddToHistogram(int32_t bar, int score, TDateTime date)
{
  THistogramBin bin;
  if (calendarDays_ || !chart_) {
    bin.date = HistogramMinute(date);
    bin.text = FormatDateTime(QStringLiteral("c"), bin.date);
  } else {
    bin.date = BinDateOfBar(bar);
    bin.text = chart_->ShortDateTimeText(bar);
  }
  const int64_t key = MinuteKey(bin.date);
  for (THistogramBin& b : bins_) {
    if (MinuteKey(b.date) == key) {
      b.score += score;
      return;
    }
  }
  bin.score = score;
  bin.bar = bar;
  bins_.push_back(bin);
}

void TScoreHistogram::BuildHistogram(const std::vector<TTimeHit>& hits)
{
  bins_.clear();
  const bool daily = chart_ && chart_->Interval() == 'D';
  // A part dated by its bar is dropped when that bar lies outside the chart,
  // future bars included.
  const int32_t lastBar = chart_ ? chart_->TotalBarCount() : 0;
  const bool datedByBar = !daily || !calendarDays_;
  auto onChart = [&](int32_t bar) { return !datedByBar || (bar >= 1 && bar <= lastBar); };
  for (const TTimeHit& h : hits) {
    AddToHistogram(h.targetBar, h.score, h.date);
    if (h.dist < 2 || h.dist > 4)
      continue;
    for (int k = 1; k <= 3; ++k) {
      // A score of 10 with code 4 gives 7, 3 and 2 at distances 1, 2 and 3, on both sides. Parts
      // that round to 0 create no bin.
      const int part = NearestEven(h.score * SpreadFactor(h.dist, k));
      if (part <= 0)
        continue;
      for (const int side : {-1, 1}) {
        const int32_t bar = h.targetBar + side * k;
        if (!onChart(bar))
          continue;
        // Daily charts step by days. Without a chart no part gets this far, because lastBar is 0
        // and onChart rejects every bar.
        if (daily)
          AddToHistogram(bar, part, h.date + side * k);
        else if (chart_)
          // Bars away on any other chart, whichever way the bins are dated.
          AddToHistogram(bar, part, chart_->Bar(bar).Date);
      }
    }
  }
  std::stable_sort(bins_.begin(), bins_.end(),
                   [](const THistogramBin& a, const THistogramBin& b) { return a.date < b.date; });
}

void TScoreHistogram::RemoveScoresUpTo(int threshold)
{
  bins_.erase(std::remove_if(bins_.begin(), bins_.end(),
                             [threshold](const THistogramBin& b) { return b.score <= threshold; }),
              bins_.end());
}

// Starts at 0, so an empty histogram gives 0.
int TScoreHistogram::MaxScore() const
{
  int m = 0;
  for (const THistogramBin& b : bins_)
    m = std::max(m, b.score);
  return m;
}

std::vector<QStringList> TScoreHistogram::GridRows() const
{
  std::vector<QStringList> rows{Captions()};
  for (const THistogramBin& b : bins_)
    rows.push_back({FormatDateTime(QStringLiteral("ddd"), b.date), b.text, QString::number(b.score),
                    QString::number(b.bar)});
  return rows;
}

std::vector<THistogramBar> TScoreHistogram::ChartBars(int& barWidth) const
{
  // With a largest score of 12, 10.8 rounds to 11 and bars from 11 up are red.
  const int red = NearestEven(MaxScore() * 0.9);
  std::vector<THistogramBar> bars;
  bars.reserve(bins_.size());
  for (const THistogramBin& b : bins_)
    bars.push_back({b.date, b.score, b.score >= red});
  barWidth = bins_.size() > 66 ? 3 : 5;
  return bars;
}
