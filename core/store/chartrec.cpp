/*
 * Moves chart records between memory and the charts table, and removes a chart together with what
 * hangs on it. Single loads, bulk loads and dataset loads fill the same fields, and ReadFields and
 * WriteFields must agree on the column names for a record to survive a save and reload. A live
 * chart's record is built from arguments without touching the table.
 */
#include "core/store/chartrec.h"

#include <QDir>
#include <QFileInfo>
#include <unordered_map>

#include "core/files/directories.h"
#include "core/log/log.h"
#include "core/store/recordstore.h"
#include "core/store/swingsrec.h"

std::unique_ptr<TChartRec> TChartRec::CreateByKey(int32_t chartNo)
{
  auto r = std::make_unique<TChartRec>();
  r->LoadByKey(chartNo, kChartsTable);
  return r;
}

std::unique_ptr<TChartRec> TChartRec::CreateFromDataSet(const TDataSet& dataset)
{
  auto r = std::make_unique<TChartRec>();
  r->ReadFields(dataset);
  return r;
}

std::vector<std::unique_ptr<TChartRec>> TChartRec::CreateManyByKey(const std::vector<int32_t>& chartNos)
{
  std::vector<std::unique_ptr<TChartRec>> records(chartNos.size());
  if (chartNos.empty())
    return records;
  // Maps each chart number to every position that asked for it: keys 7, 3, 7 give 7 -> {0, 2} and
  // 3 -> {1}, so a repeated key gets a record at each place.
  std::unordered_map<int32_t, std::vector<size_t>> wanted;
  for (size_t i = 0; i < chartNos.size(); ++i)
    wanted[chartNos[i]].push_back(i);
  try {
    const QString file = StoreTableFile(kChartsTable);
    if (!QFileInfo::exists(QDir(GetDbDir()).filePath(file)))
      return records;   // nothing made where no table is
    TDbSession s(GetDbDir());
    OpenStoreTable(s, file);
    TDataSet ds(s, file);
    ds.Open();
    for (; !ds.Eof(); ds.Next()) {
      const auto it = wanted.find(ds.AsInteger(QStringLiteral("ChartNo")));
      // The first position doubles as the mark that a key is done, so if two rows carry the same
      // number the earlier one wins.
      if (it == wanted.end() || records[it->second.front()])
        continue;
      auto r = CreateFromDataSet(ds);
      // The copies for repeated keys are made before the move below, which leaves r null. Each
      // position owns its own record.
      for (size_t k = 1; k < it->second.size(); ++k)
        records[it->second[k]] = std::make_unique<TChartRec>(*r);
      records[it->second.front()] = std::move(r);
    }
  } catch (const std::exception&) {
    // A failure midway also drops the records already read, but the vector keeps its length, so
    // positions still match chartNos.
    for (auto& r : records)
      r.reset();
  }
  return records;
}

std::unique_ptr<TChartRec> TChartRec::CreateLive(const QString& name, const QString& vendor, bool allSessions,
                                                 const QString& interval, const QString& symbol, QChar type)
{
  auto r = std::make_unique<TChartRec>();
  r->SetName(name);
  // Only the vendor is cut, to 16 characters; the other texts are kept as passed.
  r->Vendor = vendor.left(kVendorWidth);
  r->PortfolioNo = 0;
  r->Dir = QStringLiteral("X");
  r->File = QStringLiteral("X");
  r->Symbol = symbol;
  r->Interval = interval;
  r->AllSessions = allSessions;
  r->Type = type;
  return r;
}

std::vector<std::unique_ptr<TSwingsRec>> TChartRec::SwingSetsOfChart(int32_t chartNo)
{
  // Nothing is caught here, so a read error reaches the caller, unlike in CreateManyByKey.
  TDbSession s(GetDbDir());
  OpenStoreTable(s, kSwingsTable);
  TDataSet ds(s, kSwingsTable);
  ds.SetFilter("ChartNo", chartNo);
  ds.Open();
  std::vector<std::unique_ptr<TSwingsRec>> sets;
  for (; !ds.Eof(); ds.Next())
    sets.push_back(TSwingsRec::CreateFromDataSet(ds));
  return sets;
}

QString TChartRec::TableFile() const
{
  return kChartsTable;
}

void TChartRec::ReadFields(const TDataSet& dataset)
{
  TQvTabRec::ReadFields(dataset);
  Type = CharField(dataset, "Type");
  PortfolioNo = dataset.AsInteger("PortfolioNo");
  Vendor = dataset.AsString("Vendor");
  Dir = dataset.AsString("Dir");
  File = dataset.AsString("File");
  Symbol = dataset.AsString("Symbol");
  Interval = dataset.AsString("Interval");
  AllSessions = dataset.AsBoolean("AllSessions");
}

void TChartRec::WriteFields(TDataSet& dataset) const
{
  TQvTabRec::WriteFields(dataset);
  dataset.SetFieldValue("Type", CharText(Type));
  dataset.SetFieldValue("PortfolioNo", PortfolioNo);
  dataset.SetFieldValue("Vendor", Vendor);
  dataset.SetFieldValue("Dir", Dir);
  dataset.SetFieldValue("File", File);
  dataset.SetFieldValue("Symbol", Symbol);
  dataset.SetFieldValue("Interval", Interval);
  dataset.SetFieldValue("AllSessions", AllSessions);
}

void TChartRec::Delete()
{
  TDbSession s(GetDbDir());
  OpenStoreTable(s, kChartsTable);
  OpenStoreTable(s, kSwingsTable);
  OpenStoreTable(s, kPivotsTable);
  OpenHistogramTables(s);
  try {
    TDbTransaction t(s);
    TDataSet sets(s, kSwingsTable);
    sets.SetFilter("ChartNo", key_);
    sets.Open();
    // Swing sets are found by chart number but deleted by their own SwingsNo, while the chart row
    // that ties them together still exists.
    for (; !sets.Eof(); sets.Next())
      DeleteSwingSetIn(s, sets.AsInteger("SwingsNo"));
    DeleteChartHistogramsIn(s, key_);
    s.DeleteWhere(kChartsTable, "ChartNo", key_);
    // Reached only when every delete succeeded; an exception skips it, is logged and goes on to
    // the caller.
    t.Commit();
  } catch (const std::exception& e) {
    LogError("Unable to delete from " + kChartsTable + ". " + QString::fromUtf8(e.what()));
    throw;
  }
}
