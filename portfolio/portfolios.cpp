/*
 * Keeps portfolios and their charts as table rows, with a chart-number counter in the ini file
 * that follows the numbers given out. Both saves of the editor end in AddChartsToStore, which uses
 * one transaction per chart, so a chart that fails does not undo the others and its name goes into
 * the caller's failure list. Deleting a whole portfolio runs in a single transaction instead.
 * TPortFolio holds one record and its charts in memory, and TQvPortfolio adds a delete that asks
 * the user first.
 */
#include "portfolio/portfolios.h"

#include "core/files/directories.h"
#include "core/log/log.h"
#include "core/log/messages.h"
#include "core/settings/qvinifile.h"
#include "core/store/recordstore.h"
#include "core/data/pricefile.h"
#include "core/widgets/busycursor.h"
#include "platform/dataset.h"
#include "portfolio/portforms.h"

namespace {

const QString kSequence = QStringLiteral("sequence");
const QString kChartsKey = QStringLiteral("charts");

// The key is copied too, so a caller that wants a new row must reset it, as SavePortfolioAs does.
std::unique_ptr<TChartRec> CopyChart(const TChartRec& c)
{
  auto r = std::make_unique<TChartRec>();
  r->SetName(c.Name());
  r->SetKey(c.Key());
  r->Type = c.Type;
  r->PortfolioNo = c.PortfolioNo;
  r->Vendor = c.Vendor;
  r->Dir = c.Dir;
  r->File = c.File;
  r->Symbol = c.Symbol;
  r->Interval = c.Interval;
  r->AllSessions = c.AllSessions;
  return r;
}

void DeleteStoredCharts(int32_t portfolioNo)
{
  auto stored = TPortfolioRec::GetCharts(portfolioNo);
  for (auto it = stored.rbegin(); it != stored.rend(); ++it)
    (*it)->Delete();
}

// The static inside the function is built on first use, so setting the hook does not depend on
// initialisation order. An empty function means no hook.
std::function<void(int32_t)>& DeleteStepHook()
{
  static std::function<void(int32_t)> hook;
  return hook;
}

}  // namespace

void SetPortfolioDeleteStepHook(std::function<void(int32_t chartNo)> hook) { DeleteStepHook() = std::move(hook); }

void AddFailureOnce(QStringList& failures, const QString& text)
{
  if (!failures.contains(text))
    failures << text;
}

QString PortfolioCaption(const QString& name)
{
  return QStringLiteral("Portfolio - [") + name.trimmed() + QStringLiteral("]");
}

// ---- TPortfolioRec

std::unique_ptr<TPortfolioRec> TPortfolioRec::CreateByKey(int32_t portfolioNo)
{
  auto r = std::make_unique<TPortfolioRec>();
  r->LoadByKey(portfolioNo, kPortfoliosTable);
  return r;
}

QString TPortfolioRec::TableFile() const { return kPortfoliosTable; }

void TPortfolioRec::ReadFields(const TDataSet& dataset)
{
  key_ = dataset.AsInteger("PortfolioNo");
  name_ = dataset.AsString("Name");
}

void TPortfolioRec::WriteFields(TDataSet& dataset) const
{
  // The key is not written here. FindByName cuts its argument to the same 24 characters, so a
  // longer name still finds the row it was saved under.
  dataset.SetFieldValue("Name", name_.left(kPortfolioNameWidth));
}

void TPortfolioRec::Insert()
{
  // A name of blanks alone counts as empty, but the trimming serves only this test: a name that
  // passes keeps its outer blanks.
  if (name_.trimmed().isEmpty())
    throw EDataSetError(QStringLiteral("Field 'Name' must have a value"));
  TQvTabRec::Insert();
}

void TPortfolioRec::Delete()
{
  TDbSession s(GetDbDir());
  OpenStoreTable(s, kPortfoliosTable);
  OpenStoreTable(s, kChartsTable);
  OpenStoreTable(s, kSwingsTable);
  OpenStoreTable(s, kPivotsTable);
  OpenHistogramTables(s);
  // An exception from here on leaves the block before Commit, so the deletions are given up
  // together.
  TDbTransaction t(s);
  TDataSet charts(s, kChartsTable);
  charts.SetFilter("PortfolioNo", key_);
  charts.Open();
  for (int i = charts.RecordCount() - 1; i >= 0; --i) {
    charts.SetRecNo(i);
    const int32_t chartNo = charts.AsInteger("ChartNo");
    TDataSet sets(s, kSwingsTable);
    sets.SetFilter("ChartNo", chartNo);
    sets.Open();
    for (; !sets.Eof(); sets.Next())
      DeleteSwingSetIn(s, sets.AsInteger("SwingsNo"));
    DeleteChartHistogramsIn(s, chartNo);
    if (DeleteStepHook())
      DeleteStepHook()(chartNo);
  }
  // The chart rows go after the loop because it reads the chart numbers from them to find the
  // swing sets and histograms.
  s.DeleteWhere(kChartsTable, "PortfolioNo", key_);
  s.DeleteWhere(kPortfoliosTable, "PortfolioNo", key_);
  t.Commit();
}

std::vector<std::unique_ptr<TChartRec>> TPortfolioRec::GetCharts(int32_t portfolioNo)
{
  std::vector<std::unique_ptr<TChartRec>> list;
  TDbSession s(GetDbDir());
  OpenStoreTable(s, kChartsTable);
  TDataSet ds(s, kChartsTable);
  ds.SetFilter("PortfolioNo", portfolioNo);
  ds.Open();
  for (; !ds.Eof(); ds.Next())
    list.push_back(TChartRec::CreateFromDataSet(ds));
  return list;
}

int32_t TPortfolioRec::FindByName(const QString& name)
{
  const QString cut = name.left(kPortfolioNameWidth);
  TDbSession s(GetDbDir());
  OpenStoreTable(s, kPortfoliosTable);
  TDataSet ds(s, kPortfoliosTable);
  ds.Open();
  // The first match in table order wins. The result 0 can mean "none" because SavePortfolioAs
  // treats numbers of 0 or below as no portfolio.
  for (; !ds.Eof(); ds.Next())
    if (ds.AsString("Name").compare(cut, Qt::CaseInsensitive) == 0)
      return ds.AsInteger("PortfolioNo");
  return 0;
}

// ---- TPortFolio

TPortFolio::TPortFolio() : rec_(std::make_unique<TPortfolioRec>()) {}

TPortFolio::TPortFolio(int32_t portfolioNo) : rec_(std::make_unique<TPortfolioRec>())
{
  Load(portfolioNo);
}

void TPortFolio::Load(int32_t portfolioNo)
{
  // Both reads come before the record is replaced, so if either throws, the object keeps its
  // former record and charts together.
  auto rec = TPortfolioRec::CreateByKey(portfolioNo);
  charts_ = TPortfolioRec::GetCharts(portfolioNo);
  rec_ = std::move(rec);
}

int TPortFolio::IndexOf(const QString& name) const
{
  // The comparison is exact, case included, unlike the search for a portfolio by name.
  for (size_t i = 0; i < charts_.size(); ++i)
    if (charts_[i]->Name() == name)
      return int(i);
  return -1;
}

TQvPortfolio::TQvPortfolio(int32_t portfolioNo, const QString& name) : rowNo_(portfolioNo), rowName_(name) {}

bool TQvPortfolio::Delete()
{
  if (rowNo_ <= 0) {
    ShowMessageBox(QStringLiteral("No portfolio is selected"));
    return false;
  }
  const QString question = QStringLiteral("Do you want to delete the portfolio \"") + rowName_ +
                           QStringLiteral("\"\n\rand all of its work spaces, swing files, etc. ?");
  if (MessageDialog(question, mbYes | mbNo) != mrYes)
    return false;
  TBusyCursor busy;
  // The constructor stores only the row's number and name, so the record must be loaded before its
  // Delete has a key to work with.
  Load(rowNo_);
  TQvMessage wait(QStringLiteral("Deleting all charts in your portfolio.\n\rThis may take a few minutes for "
                                 "large portfolios."));
  wait.show();
  rec_->Delete();
  FreeCharts();
  return true;
}

// ---- chart numbers

int32_t GetChartCounter()
{
  TQvIniFile ini(kSequence, QvIniName());
  ini.Open();
  const int32_t n = ini.Ini()->ReadInteger(kSequence, kChartsKey, 0);
  ini.Close();
  return n;
}

void SetChartCounter(int32_t n)
{
  TQvIniFile ini(kSequence, QvIniName());
  ini.Open();
  ini.Ini()->WriteInteger(kSequence, kChartsKey, n);
  ini.Close();
}

void ResyncChartCounter()
{
  // With a stored maximum of 120 a counter of 100 becomes 120, while a counter of 150 stays.
  const int32_t highest = LastTableKey(kChartsTable, QStringLiteral("ChartNo"));
  if (highest > GetChartCounter())
    SetChartCounter(highest);
}

QChar ChartPeriodOf(const TChartRec& chart)
{
  // These two vendor codes are answered without opening the chart's file, so such a chart gets a
  // letter even if the file is absent.
  if (chart.Vendor.compare(QLatin1String("TC4"), Qt::CaseInsensitive) == 0)
    return QLatin1Char('D');
  if (chart.Vendor.compare(QLatin1String("GT"), Qt::CaseInsensitive) == 0)
    return QLatin1Char('I');
  TMktRequest request = InitMktRequest();
  if (OpenMktFile(chart.Vendor, chart.Dir, chart.File, request) <= 0)
    return QChar();
  MktFileClose();
  const char c = char(request.interval);
  if (c == 'T')
    return QLatin1Char('I');
  // A zero interval gives a null character, which AddChartsToStore treats like a file that did not
  // open: the chart is refused.
  return c ? QChar::fromLatin1(c) : QChar();
}

void AddChartsToStore(const std::vector<TChartRec*>& charts, int32_t portfolioNo, QStringList& failures)
{
  int32_t highest = GetChartCounter();
  TDbSession s(GetDbDir());
  OpenStoreTable(s, kChartsTable);
  for (TChartRec* c : charts) {
    // The try block sits inside the loop, so an error ends only this chart's transaction and the
    // next chart is still attempted.
    try {
      const QChar period = ChartPeriodOf(*c);
      if (period.isNull())
        throw EDataSetError(QStringLiteral("no period"));
      TDbTransaction t(s);
      const int32_t chartNo = s.NextKey(kChartsTable, QStringLiteral("ChartNo"));
      TDataSet ds(s, kChartsTable);
      ds.SetFilter("ChartNo", chartNo);  // reads no rows
      ds.Open();
      ds.Append();
      ds.SetFieldValue("ChartNo", chartNo);
      // The row is filled from a copy, and the caller's chart is updated only after the commit, so
      // a failed chart keeps its old key, portfolio and type.
      TChartRec row = *c;
      row.PortfolioNo = portfolioNo;
      row.Type = period;
      row.WriteFields(ds);
      ds.Post();
      t.Commit();
      c->SetKey(chartNo);
      c->PortfolioNo = portfolioNo;
      c->Type = period;
      highest = std::max(highest, chartNo);
    } catch (const std::exception& e) {
      LogDebug(QStringLiteral("Unable to add chart ") + c->Name() + ". " + QString::fromUtf8(e.what()));
      AddFailureOnce(failures, QStringLiteral("Unable to add chart: ") + c->Name());
    }
  }
  // If charts 51 and 52 were stored and the counter was 50, it becomes 52; if none was stored,
  // nothing is written.
  if (highest > GetChartCounter())
    SetChartCounter(highest);
}

void SavePortfolioCharts(int32_t portfolioNo, const std::vector<TChartRec*>& listed, QStringList& failures)
{
  auto stored = TPortfolioRec::GetCharts(portfolioNo);
  QStringList listedNames;
  for (const TChartRec* c : listed)
    listedNames << c->Name().left(TQvTabRec::kNameWidth);
  QStringList storedNames;
  for (auto it = stored.rbegin(); it != stored.rend(); ++it) {
    const QString name = (*it)->Name().left(TQvTabRec::kNameWidth);
    // Names are compared with case, after both sides are cut to the stored width. With A, B, C
    // stored and B, C, D listed, A is deleted, B and C keep their rows and numbers, and D is added
    // below.
    if (!listedNames.contains(name))
      (*it)->Delete();
    else
      storedNames << name;
  }
  std::vector<TChartRec*> added;
  for (TChartRec* c : listed)
    if (!storedNames.contains(c->Name().left(TQvTabRec::kNameWidth))) {
      // Clearing the key first means that a chart which then fails to be added is left with 0, not
      // with an earlier number.
      c->SetKey(0);
      added.push_back(c);
    }
  AddChartsToStore(added, portfolioNo, failures);
}

int32_t SavePortfolioAs(const QString& name, const std::vector<TChartRec*>& listed,
                        QStringList& failures)
{
  int32_t number = TPortfolioRec::FindByName(name);
  if (number <= 0) {
    TPortfolioRec rec;
    rec.SetName(name);
    rec.Insert();
    number = rec.Key();
  } else {
    // The listed charts are records in memory, so they can still be added after the stored rows
    // are gone, even when this is the portfolio being edited.
    DeleteStoredCharts(number);
  }
  std::vector<std::unique_ptr<TChartRec>> copies;
  std::vector<TChartRec*> added;
  for (TChartRec* c : listed) {
    copies.push_back(CopyChart(*c));
    copies.back()->SetKey(0);
    // The pointer stays valid while the vector grows, because each copy is held by its own
    // unique_ptr.
    added.push_back(copies.back().get());
  }
  AddChartsToStore(added, number, failures);
  // Copies and listed charts share their positions, so results go back by index. A chart that
  // could not be added gets key 0 here and keeps its former portfolio number and type.
  for (size_t i = 0; i < listed.size(); ++i) {
    listed[i]->SetKey(copies[i]->Key());
    listed[i]->PortfolioNo = copies[i]->PortfolioNo;
    listed[i]->Type = copies[i]->Type;
  }
  return number;
}
