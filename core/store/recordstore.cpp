/*
 * Holds the column layouts of the db folder's tables and builds on them the helpers that hand out
 * keys and find, count or delete rows. Lookups and deletes that start from a table name or a
 * number open their own session over GetDbDir() and get their tables through OpenStoreTable, which
 * takes the layout from StoreTableDef. The helpers whose names end in In work in the caller's
 * session and never commit, so several can share one transaction. Histograms and swing sets have
 * dependent rows in other tables, which are deleted by the same number as the main row.
 */
#include "core/store/recordstore.h"

#include "core/files/directories.h"
#include "core/log/log.h"

namespace {

using F = TFieldType;

// Builds the list afresh on each call. The vector is sized up front and filled by index, so a new
// table needs a larger size as well as its own slot.
std::vector<TTableDef> KnownTables()
{
  std::vector<TTableDef> t(8);
  t[0] = {kChartsTable,
          {{"ChartNo", F::Integer}, {"Name", F::Text, 60}, {"Type", F::Text, 1}, {"PortfolioNo", F::Integer},
           {"Vendor", F::Text, 16}, {"Dir", F::Text, 254}, {"File", F::Text, 60}, {"Symbol", F::Text},
           {"Interval", F::Text}, {"AllSessions", F::Boolean}}};
  t[1] = {kSwingsTable,
          {{"SwingsNo", F::Integer}, {"Name", F::Text, 60}, {"ChartNo", F::Integer}, {"Type", F::Text, 1},
           {"TriggerBars", F::Integer}, {"MinBars", F::Integer}, {"SwingPct", F::Float}, {"UpdatePct", F::Float},
           {"UpdateMinBars", F::Integer}, {"UseCloses", F::Boolean}, {"IsATR", F::Boolean},
           {"ATRLength", F::Integer}, {"ATRFactor", F::Double}}};
  // BarNo is written by the portfolio manager only.
  t[2] = {kPivotsTable,
          {{"SwingsNo", F::Integer}, {"BarNo", F::Integer, 0, true}, {"Date", F::DateTime}, {"Price", F::Float},
           {"Type", F::Text, 1}, {"PriceType", F::Text, 1}, {"High", F::Float}, {"Low", F::Float},
           {"Open", F::Float}, {"Close", F::Float}}};
  t[3] = {kPortfoliosTable, {{"PortfolioNo", F::Integer}, {"Name", F::Text, 24}}};
  t[4] = {kHistogramsTable,
          {{"HistogramNumber", F::Integer}, {"Name", F::Text, 24}, {"ChartNo", F::Integer},
           {"ReportType", F::Integer}, {"CPPBinWidth", F::Double}}};
  t[5] = {kHistogramScoresTable, {{"HistogramNumber", F::Integer}, {"Date", F::DateTime}, {"Score", F::Integer}}};
  // One row per custom price projection: the grid's column texts.
  t[6] = {kCppLinesTable,
          {{"HistogramNumber", F::Integer}, {"RAW_PRICE", F::Text, 40}, {"PRICE", F::Text, 40},
           {"TYPE", F::Text, 40}, {"RATIO", F::Text, 40}, {"PROJECT_DATE", F::Text, 40},
           {"PROJECT_PRICE", F::Text, 40}, {"PROJECT_HL", F::Text, 40}, {"FIRST_DATE", F::Text, 40},
           {"FIRST_PRICE", F::Text, 40}, {"FIRST_HL", F::Text, 40}, {"SECOND_DATE", F::Text, 40},
           {"SECOND_PRICE", F::Text, 40}, {"SECOND_HL", F::Text, 40}}};
  // One row per auto-swing scenario, with nine degree column sets.
  t[7] = {kAutoSwingsTable, {{"scenarioNo", F::Integer}, {"DegreeCount", F::Integer}, {"ATRLength", F::Integer}}};
  // Adds 27 columns, grouped by name and then by number: MinBars1 to MinBars9, Factor1 to Factor9,
  // Visible1 to Visible9. The first letter picks the type, so Factor3 is a Double and Visible3 a
  // Boolean; a new name needs a first letter of its own or it falls into one of these cases.
  for (const char* name : {"MinBars", "Factor", "Visible"})
    for (int n = 1; n <= 9; ++n)
      t[7].fields.push_back({QString::fromLatin1(name) + QString::number(n),
                             name[0] == 'M' ? F::Integer : name[0] == 'F' ? F::Double : F::Boolean});
  t[7].fields.push_back({"PrimaryDegree", F::Integer});
  t[7].fields.push_back({"ReferenceDegree", F::Integer});
  return t;
}

}  // namespace

// Any dot counts as an extension: "Charts" becomes "Charts.cds", while "Charts.cds" passes through
// unchanged.
QString StoreTableFile(const QString& table)
{
  return table.contains('.') ? table : table + ".cds";
}

TTableDef StoreTableDef(const QString& table, const QStringList& fields)
{
  const QString file = StoreTableFile(table);
  for (const TTableDef& d : KnownTables())
    if (d.fileName.compare(file, Qt::CaseInsensitive) == 0)
      return d;
  // For an unknown table only the columns the caller asks for are described, typed as integers,
  // which is enough for key lookups and for deletes by number.
  TTableDef d;
  d.fileName = file;
  d.createWhenMissing = false;
  for (const QString& f : fields)
    d.fields.push_back({f, F::Integer});
  return d;
}

bool OpenStoreTable(TDbSession& session, const QString& table, const QStringList& fields)
{
  // The error is logged here and then raised again unchanged, so callers still have to handle it.
  try {
    return session.OpenTable(StoreTableDef(table, fields));
  } catch (const EDataSetError& e) {
    LogError(e.Message());
    throw;
  }
}

QString PortfoliosTablePath() { return GetDbDir() + kPortfoliosTable; }
QString ChartsTablePath() { return GetDbDir() + kChartsTable; }
QString SwingsTablePath() { return GetDbDir() + kSwingsTable; }

int32_t LastTableKey(const QString& table, const QString& keyField)
{
  TDbSession s(GetDbDir());
  // A missing file counts as a table without rows and gives 0. NextTableKey raises instead,
  // because the keys it gives out are recorded in the table's file.
  if (!OpenStoreTable(s, table, {keyField}))
    return 0;
  return s.MaxValue(StoreTableFile(table), keyField);
}

int32_t NextTableKey(const QString& table, const QString& keyField)
{
  TDbSession s(GetDbDir());
  if (!OpenStoreTable(s, table, {keyField}))
    throw EDataSetError("Table file \"" + s.FilePath(StoreTableFile(table)) + "\" not found");
  return s.NextKey(StoreTableFile(table), keyField);
}

void DeleteRowsWhere(TDataSet& dataset, const QString& field, int32_t value)
{
  // Joins a transaction already running in the dataset's session, leaving the commit to whoever
  // started it. Otherwise it starts its own, so that the rows go together or not at all.
  std::unique_ptr<TDbTransaction> own;
  if (!dataset.Session().InTransaction())
    own = std::make_unique<TDbTransaction>(dataset.Session());
  // Runs from the last row to the first, because a deletion moves up only the rows behind it.
  // Going forward, deleting row 2 would bring row 3 into its place and the loop would step past
  // it.
  for (int i = dataset.RecordCount() - 1; i >= 0; --i) {
    dataset.SetRecNo(i);
    if (dataset.AsInteger(field) == value)
      dataset.Delete();
  }
  if (own)
    own->Commit();
  // The loop has moved the cursor, so it is put back on the first row; the caller's former
  // position is not kept.
  dataset.First();
}

void DeleteTableRows(const QString& table, const QString& field, int32_t value)
{
  try {
    TDbSession s(GetDbDir());
    // A table file that does not exist has nothing to delete, so this is not logged as an error.
    if (!OpenStoreTable(s, table, {field}))
      return;
    s.DeleteWhere(StoreTableFile(table), field, value);
  } catch (const std::exception& e) {
    LogError("Unable to delete from " + table + ". " + QString::fromUtf8(e.what()));
  }
}

// Looks only among the chart's own sets, so the same name under another chart is not found.
// Returns 0 when there is no match, the value that also marks a record as not stored.
int32_t FindSwingsNo(int32_t chartNo, const QString& name)
{
  TDbSession s(GetDbDir());
  OpenStoreTable(s, kSwingsTable);
  TDataSet ds(s, kSwingsTable);
  ds.SetFilter("ChartNo", chartNo);
  ds.Open();
  return ds.Locate("Name", name) ? ds.AsInteger("SwingsNo") : 0;
}

int32_t CountChartSwingSets(int32_t chartNo)
{
  TDbSession s(GetDbDir());
  OpenStoreTable(s, kSwingsTable);
  TDataSet ds(s, kSwingsTable);
  ds.SetFilter("ChartNo", chartNo);
  ds.Open();
  return ds.RecordCount();
}

// Goes through DeleteTableRows, so a failure only reaches the log and the caller is not told.
void DeleteSwingPivots(int32_t swingsNo)
{
  DeleteTableRows("Pivots", "SwingsNo", swingsNo);
}

void OpenHistogramTables(TDbSession& session)
{
  OpenStoreTable(session, kHistogramsTable);
  OpenStoreTable(session, kHistogramScoresTable);
  OpenStoreTable(session, kCppLinesTable);
}

int32_t HistogramReportType(int32_t histogramNo)
{
  TDbSession s(GetDbDir());
  OpenStoreTable(s, kHistogramsTable);
  TDataSet ds(s, kHistogramsTable);
  ds.SetFilter("HistogramNumber", histogramNo);
  ds.Open();
  return ds.RecordCount() > 0 ? ds.AsInteger("ReportType") : -1;
}

// The report type decides where the dependent rows are: CPPLines.cds for kCppReportType, the score
// table for any other value, including -1. The type must therefore be read before the histogram's
// own row is deleted.
void DeleteHistogramIn(TDbSession& session, int32_t histogramNo, int32_t reportType)
{
  if (reportType == kCppReportType) {
    // CPPLines.cds may be absent from the caller's session; the other two tables are used without
    // a check and must be open.
    if (session.HasTable(kCppLinesTable))
      session.DeleteWhere(kCppLinesTable, "HistogramNumber", histogramNo);
  } else {
    session.DeleteWhere(kHistogramScoresTable, "HistogramNumber", histogramNo);
  }
  session.DeleteWhere(kHistogramsTable, "HistogramNumber", histogramNo);
}

void DeleteHistogram(int32_t histogramNo)
{
  TDbSession s(GetDbDir());
  OpenHistogramTables(s);
  TDbTransaction t(s);
  TDataSet ds(s, kHistogramsTable);
  ds.SetFilter("HistogramNumber", histogramNo);
  ds.Open();
  // Read in this session and transaction rather than through HistogramReportType, which would open
  // a second session. Without a row the type is -1, and DeleteHistogramIn then clears the score
  // rows with that number.
  const int32_t type = ds.RecordCount() > 0 ? ds.AsInteger("ReportType") : -1;
  DeleteHistogramIn(s, histogramNo, type);
  t.Commit();
}

// Deletes at most one histogram, the first row of the chart that passes both tests. An empty name
// matches any name and kAnyReportType any type.
void DeleteChartHistogram(const QString& name, int32_t chartNo, int32_t reportType)
{
  TDbSession s(GetDbDir());
  OpenHistogramTables(s);
  TDbTransaction t(s);
  TDataSet ds(s, kHistogramsTable);
  ds.SetFilter("ChartNo", chartNo);
  ds.Open();
  for (; !ds.Eof(); ds.Next()) {
    if (!name.isEmpty() && ds.AsString("Name") != name)
      continue;
    if (reportType != kAnyReportType && ds.AsInteger("ReportType") != reportType)
      continue;
    DeleteHistogramIn(s, ds.AsInteger("HistogramNumber"), ds.AsInteger("ReportType"));
    break;
  }
  t.Commit();
}

// Passes each row's own report type on, since one chart can have histograms of both kinds. Nothing
// is committed here.
void DeleteChartHistogramsIn(TDbSession& session, int32_t chartNo)
{
  TDataSet ds(session, kHistogramsTable);
  ds.SetFilter("ChartNo", chartNo);
  ds.Open();
  for (; !ds.Eof(); ds.Next())
    DeleteHistogramIn(session, ds.AsInteger("HistogramNumber"), ds.AsInteger("ReportType"));
}

void DeleteChartHistograms(int32_t chartNo)
{
  TDbSession s(GetDbDir());
  OpenHistogramTables(s);
  TDbTransaction t(s);
  DeleteChartHistogramsIn(s, chartNo);
  t.Commit();
}

// Needs both tables open in the session. The pivots are found by SwingsNo alone, so the set's row
// need not exist.
void DeleteSwingSetIn(TDbSession& session, int32_t swingsNo)
{
  session.DeleteWhere(kPivotsTable, "SwingsNo", swingsNo);
  session.DeleteWhere(kSwingsTable, "SwingsNo", swingsNo);
}
