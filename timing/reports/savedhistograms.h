#pragma once
// Saved score histograms of the time projection reports: one row per histogram
// in HISTGRMS.cds and one row per bin in HSTSCORS.cds, both in the db folder.

#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

#include "core/data/bar.h"
#include "timing/reports/histogram.h"

struct TSavedHistogram {
  int32_t number = 0;
  QString name;
  int32_t chartNo = 0;
  int32_t reportType = 0;
};

// Whether a stored histogram name is the one typed: the first 24 characters,
// without regard to case, as the name dialog asks before replacing.
bool SameHistogramName(const QString& stored, const QString& typed);

// The histograms of a chart and report type, ordered by name.
std::vector<TSavedHistogram> ChartHistogramList(int32_t chartNo, int32_t reportType);
QStringList ChartHistogramNames(int32_t chartNo, int32_t reportType);

// Writes the bins under the name in one transaction over both tables: the
// histogram of that name, chart and type is removed, a row with a key never
// given before is added with one score row per bin. A failure raises and
// leaves both tables as they were. replacedNo is the number of the removed
// histogram, 0 when there was none. Returns the new number.
int32_t WriteReportHistogram(const QString& name, int32_t chartNo, int32_t reportType,
                             const std::vector<THistogramBin>& bins, int32_t& replacedNo);

// The number of the chart's histogram of that name and type; 0 when none.
int32_t FindChartHistogram(const QString& name, int32_t chartNo, int32_t reportType);

// The bins of a saved histogram in date order (text in "c", bar 0).
std::vector<THistogramBin> ReadHistogramScores(int32_t number);
