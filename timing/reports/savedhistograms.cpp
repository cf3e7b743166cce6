/*
 * Keeps score histograms in two tables: a head row with name, chart and report type, and score
 * rows tied to it by HistogramNumber. Writing first looks for a head row of the same chart and
 * type whose name matches, deletes that histogram, then adds the new head and its scores in one
 * transaction. The number it returns, or one looked up by name, is what the reader needs to fetch
 * the bins. Saving and finding share one name comparison, so both agree on which names are equal.
 */
#include "timing/reports/savedhistograms.h"

#include <algorithm>

#include "core/files/directories.h"
#include "core/store/recordstore.h"
#include "core/time/dateformat.h"
#include "platform/dataset.h"

namespace {

constexpr int kNameWidth = 24;

}  // namespace

// Both sides are cut, so a typed name of 30 characters still finds the row that was stored with
// its first 24.
bool SameHistogramName(const QString& stored, const QString& typed)
{
  return stored.left(kNameWidth).compare(typed.left(kNameWidth), Qt::CaseInsensitive) == 0;
}

std::vector<TSavedHistogram> ChartHistogramList(int32_t chartNo, int32_t reportType)
{
  TDbSession s(GetDbDir());
  OpenStoreTable(s, kHistogramsTable);
  TDataSet ds(s, kHistogramsTable);
  ds.SetFilter("ChartNo", chartNo);
  ds.AddFilter("ReportType", TDataSet::foEqual, reportType);
  ds.SetIndexFieldName("Name");
  ds.Open();
  std::vector<TSavedHistogram> list;
  for (; !ds.Eof(); ds.Next())
    list.push_back({ds.AsInteger("HistogramNumber"), ds.AsString("Name"), chartNo, reportType});
  return list;
}

QStringList ChartHistogramNames(int32_t chartNo, int32_t reportType)
{
  QStringList names;
  for (const TSavedHistogram& h : ChartHistogramList(chartNo, reportType))
    names << h.name;
  return names;
}

int32_t FindChartHistogram(const QString& name, int32_t chartNo, int32_t reportType)
{
  for (const TSavedHistogram& h : ChartHistogramList(chartNo, reportType))
    if (SameHistogramName(h.name, name))
      return h.number;
  return 0;
}

int32_t WriteReportHistogram(const QString& name, int32_t chartNo, int32_t reportType,
                             const std::vector<THistogramBin>& bins, int32_t& replacedNo)
{
  replacedNo = 0;
  const QString stored = name.left(kNameWidth);
  TDbSession s(GetDbDir());
  OpenHistogramTables(s);
  TDbTransaction t(s);
  {
    // The scope ends this data set before DeleteHistogramIn works on the same tables.
    TDataSet ds(s, kHistogramsTable);
    ds.SetFilter("ChartNo", chartNo);
    ds.AddFilter("ReportType", TDataSet::foEqual, reportType);
    ds.Open();
    for (; !ds.Eof(); ds.Next()) {
      if (SameHistogramName(ds.AsString("Name"), stored)) {
        replacedNo = ds.AsInteger("HistogramNumber");
        break;
      }
    }
  }
  if (replacedNo > 0)
    DeleteHistogramIn(s, replacedNo, reportType);
  const int32_t number = s.NextKey(kHistogramsTable, "HistogramNumber");
  {
    TDataSet ds(s, kHistogramsTable);
    // Real numbers are above 0, so this filter matches no row and the data set opens empty, ready
    // for appending.
    ds.SetFilter("HistogramNumber", -1);
    ds.Open();
    ds.Append();
    ds.SetFieldValue("HistogramNumber", number);
    ds.SetFieldValue("Name", stored);
    ds.SetFieldValue("ChartNo", chartNo);
    ds.SetFieldValue("ReportType", reportType);
    ds.Post();
  }
  {
    TDataSet ds(s, kHistogramScoresTable);
    ds.SetFilter("HistogramNumber", -1);
    ds.Open();
    // Only date and score are stored. With no bins the head row stands alone, and reading it back
    // gives an empty list.
    for (const THistogramBin& b : bins) {
      ds.Append();
      ds.SetFieldValue("HistogramNumber", number);
      ds.SetFieldValue("Date", b.date);
      ds.SetFieldValue("Score", b.score);
      ds.Post();
    }
  }
  t.Commit();
  return number;
}

std::vector<THistogramBin> ReadHistogramScores(int32_t number)
{
  TDbSession s(GetDbDir());
  OpenStoreTable(s, kHistogramScoresTable);
  TDataSet ds(s, kHistogramScoresTable);
  ds.SetFilter("HistogramNumber", number);
  ds.Open();
  std::vector<THistogramBin> bins;
  for (; !ds.Eof(); ds.Next()) {
    THistogramBin b;
    b.date = ds.AsDouble("Date");
    // The text is not in the table, so it is rebuilt from the date on each read.
    b.text = FormatDateTime(QStringLiteral("c"), b.date);
    b.score = ds.AsInteger("Score");
    bins.push_back(b);
  }
  // No index is set on the data set, so the date order is made here; bins of equal date keep the
  // order in which they were read.
  std::stable_sort(bins.begin(), bins.end(),
                   [](const THistogramBin& a, const THistogramBin& b) { return a.date < b.date; });
  return bins;
}
