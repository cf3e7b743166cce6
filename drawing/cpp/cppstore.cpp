/*
 * Writes a price projection list to the record store and reads it back. A save removes the chart's
 * study of the same name, then adds a header record and one line record per row, all inside one
 * transaction. A load empties the list, adds the stored rows, and then sorts and bins them.
 * Exceptions derived from std::exception are logged and turned into a failure result, so callers
 * need to check what comes back.
 */
#include "drawing/cpp/cppstore.h"

#include <exception>

#include "core/files/directories.h"
#include "core/log/log.h"
#include "core/store/recordstore.h"
#include "drawing/cpp/cpplist.h"
#include "timing/reports/savedhistograms.h"

namespace {

// Shared by all saves and kept until it is replaced; an empty function turns it off.
std::function<void(int)> gRowHook;

// CPPLines.cds fields in the order of the grid's columns 0 .. 11.
const char* const kColumnFields[12] = {"PRICE",       "RATIO",      "TYPE",          "PROJECT_DATE",
                                       "PROJECT_PRICE", "PROJECT_HL", "FIRST_DATE",    "FIRST_PRICE",
                                       "FIRST_HL",    "SECOND_DATE", "SECOND_PRICE", "SECOND_HL"};

}  // namespace

void SetCppSaveRowHook(std::function<void(int)> hook) { gRowHook = std::move(hook); }

int32_t SaveCppStudy(TCppList& list, const QString& name, int32_t chartNo)
{
  int32_t number = -1;
  try {
    TDbSession s(GetDbDir());
    OpenStoreTable(s, kHistogramsTable);
    OpenStoreTable(s, kHistogramScoresTable);
    OpenStoreTable(s, kCppLinesTable);
    TDbTransaction t(s);
    {
      // A study matches only when chart, name and report type agree, so a histogram of another
      // type may share the name. The loop stops after the deletion and does not step on through a
      // table it has just changed.
      TDataSet old(s, kHistogramsTable);
      old.SetFilter("ChartNo", chartNo);
      old.Open();
      for (; !old.Eof(); old.Next())
        if (SameHistogramName(old.AsString("Name"), name) && old.AsInteger("ReportType") == kCppReportType) {
          DeleteHistogramIn(s, old.AsInteger("HistogramNumber"), kCppReportType);
          break;
        }
    }
    number = s.NextKey(kHistogramsTable, "HistogramNumber");
    TDataSet h(s, kHistogramsTable);
    h.Open();
    h.Append();
    h.SetFieldValue("HistogramNumber", number);
    h.SetFieldValue("Name", name);
    h.SetFieldValue("ChartNo", chartNo);
    h.SetFieldValue("ReportType", kCppReportType);
    h.SetFieldValue("CPPBinWidth", list.BinWidth());
    h.Post();
    TDataSet lines(s, kCppLinesTable);
    lines.Open();
    const auto& rows = list.Rows();
    // Rows go in from last to first. Loading sorts them stably by price, so the stored order can
    // matter only among equal prices.
    for (int i = int(rows.size()) - 1; i >= 0; --i) {
      // An exception thrown by the hook leaves before Commit and ends in the handler below.
      if (gRowHook)
        gRowHook(i);
      const TCppRow& row = rows[size_t(i)];
      lines.Append();
      lines.SetFieldValue("HistogramNumber", number);
      lines.SetFieldValue("RAW_PRICE", row.RawPrice);
      for (int c = 0; c < 12; ++c)
        lines.SetFieldValue(kColumnFields[c], row.Cells[size_t(c)].trimmed());
      lines.Post();
    }
    t.Commit();
  } catch (const std::exception& e) {
    LogError(QStringLiteral("The CPP study \"%1\" could not be saved: %2").arg(name, QString::fromUtf8(e.what())));
    // number may already hold a new key here, so -1 is returned outright. The list keeps its name
    // and modified flag.
    return -1;
  }
  list.SetName(name);
  list.SetModified(false);
  return number;
}

bool LoadCppStudy(TCppList& list, int32_t histogramNo)
{
  list.Clear();
  double width = 0;
  QString name;
  try {
    TDbSession s(GetDbDir());
    OpenStoreTable(s, kHistogramsTable);
    if (OpenStoreTable(s, kCppLinesTable)) {
      TDataSet lines(s, kCppLinesTable);
      lines.SetFilter("HistogramNumber", histogramNo);
      lines.Open();
      for (; !lines.Eof(); lines.Next()) {
        TCppRow row;
        row.RawPrice = lines.AsString("RAW_PRICE");
        for (int c = 0; c < 12; ++c)
          row.Cells[size_t(c)] = lines.AsString(kColumnFields[c]);
        // AddRow marks the list as modified, which is why the flag is reset at the very end.
        list.AddRow(row);
      }
    }
    TDataSet h(s, kHistogramsTable);
    h.SetFilter("HistogramNumber", histogramNo);
    h.Open();
    if (h.RecordCount() > 0) {
      width = h.AsDouble("CPPBinWidth");
      name = h.AsString("Name");
    }
  } catch (const std::exception& e) {
    LogError(QStringLiteral("CPP study %1 could not be read: %2").arg(histogramNo).arg(QString::fromUtf8(e.what())));
    // Rows read before the failure are dropped, so the caller gets an empty list and not half a
    // study.
    list.Clear();
    return false;
  }
  list.SortByPrice();
  // Setting the width also builds the bins, so it comes after all rows are in.
  list.SetBinWidth(width);
  list.SetName(name);
  list.SetModified(false);
  return true;
}
