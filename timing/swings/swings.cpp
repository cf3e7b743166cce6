/*
 * Holds one set of pivots with its header row in memory and writes both to the record store. The
 * pivots come from the store by key, or from a detection tool run over the chart, and later edits
 * raise changed_. Save and SaveAs check alternation and then call Store, which joins the pivots in
 * memory with stored ones beyond the loaded dates and replaces row and pivots in one transaction.
 * Only a committed Store sets the key and clears changed_.
 */
#include "timing/swings/swings.h"

#include "core/data/chart.h"
#include "core/files/directories.h"
#include "core/log/messages.h"
#include "core/store/pivotsrec.h"
#include "core/store/recordstore.h"
#include "core/widgets/busycursor.h"
#include "platform/dataset.h"
#include "timing/swings/swingstool.h"

namespace {

const QString kNotAlternating = QStringLiteral("Pivots do not alternate. Swings not saved");

}  // namespace

TSwings::TSwings(TChart* chart) : chart_(chart), pivots_(std::make_unique<TPivotList>()) {}

TSwings::TSwings(TChart* chart, int32_t swingsNo) : chart_(chart)
{
  header_ = TSwingsRec::CreateByKey(swingsNo);
  pivots_ = chart ? std::make_unique<TPivotList>(swingsNo, *chart) : std::make_unique<TPivotList>();
}

TSwings::~TSwings() = default;

std::unique_ptr<TSwings> TSwings::CreateFromDefinition(TChart* chart, int32_t chartNo, QChar type,
                                                       const TSwingParams& params)
{
  // The constructor is private, so make_unique could not reach it.
  std::unique_ptr<TSwings> s(new TSwings(chart));
  s->header_ = TSwingsRec::CreateFromParams(chartNo, params, type);
  if (chart) {
    std::unique_ptr<TSwingsTool> tool =
        params.IsATR ? std::make_unique<TATRSwingsTool>(chart) : std::make_unique<TSwingsTool>(chart);
    s->pivots_ = tool->Compute(params);
  }
  s->changed_ = true;
  return s;
}

void TSwings::MakeUnsavedCopy()
{
  header_->Clear();
  changed_ = true;
}

void TSwings::RemovePivot(TPivot* pivot)
{
  // The flag rises only when the list reports a removal; a pivot it does not hold leaves the file
  // unchanged.
  if (pivots_->Remove(pivot))
    changed_ = true;
}

bool TSwings::InsertPivot(std::unique_ptr<TPivot> pivot)
{
  // The pivot is owned by the parameter, so each return of false destroys it.
  if (!pivot)
    return false;
  if (pivots_->Count() == 0) {
    pivots_->Add(std::move(pivot));
    changed_ = true;
    return true;
  }
  // In date order; a pivot far from every other one has a place too.
  int32_t lo = 1, hi = pivots_->Count() + 1;
  // Halves the range to the first pivot dated at or after the new one. With dates 10, 20, 30 and a
  // new 25, mid 2 moves lo to 3, mid 3 moves hi to 3, and the pivot goes in at 3.
  while (lo < hi) {
    const int32_t mid = lo + (hi - lo) / 2;
    if (pivots_->Pivot(mid)->Date() >= pivot->Date())
      hi = mid;
    else
      lo = mid + 1;
  }
  // lo may be Count() + 1, meaning behind the last pivot, so the range is tested before the pivot
  // is read.
  if (lo <= pivots_->Count() && pivots_->Pivot(lo)->Date() == pivot->Date())
    return false;
  pivots_->Insert(lo, std::move(pivot));
  changed_ = true;
  return true;
}

TPivot* TSwings::NearestPivot(const TBar& bar) const
{
  return pivots_->Pivot(pivots_->NearestIndex(bar));
}

void TSwings::SetName(const QString& name)
{
  header_->SetName(name);
}

void TSwings::SetUpdateMinBars(int32_t n)
{
  if (header_->UpdateMinBars != n) {
    header_->UpdateMinBars = n;
    changed_ = true;
  }
}

void TSwings::SetUpdatePct(float p)
{
  if (header_->UpdatePct != p) {
    header_->UpdatePct = p;
    changed_ = true;
  }
}

bool TSwings::Store(bool keepOutside)
{
  TBusyCursor busy;
  TDbSession s(GetDbDir());
  OpenStoreTable(s, kSwingsTable);
  OpenStoreTable(s, kPivotsTable);
  TDbTransaction t(s);

  // Stored pivots outside the loaded dates are not in memory; they are kept
  // before and after the pivots in memory.
  std::vector<TPivotsRec> before, after;
  int32_t key = header_->Key();
  if (key > 0 && keepOutside) {
    const bool hasBars = chart_ && chart_->BarCount() > 0;
    const TDateTime first = hasBars ? chart_->Bar(1).Date : 0;
    const TDateTime last = hasBars ? chart_->LastBar().Date : 0;
    TDataSet ds(s, kPivotsTable);
    ds.SetFilter("SwingsNo", key);
    ds.Open();
    for (; !ds.Eof(); ds.Next()) {
      TPivotsRec rec;
      rec.ReadFields(ds);
      if (!hasBars)
        continue;
      // Stored pivots inside the loaded dates are not carried over, since the list in memory
      // replaces them. The second test stops doubles: with bars from 100 and a first pivot in
      // memory at 95, a stored 90 is kept but the stored 95 is not.
      if (rec.Date < first && (pivots_->Count() == 0 || rec.Date < pivots_->Pivot(1)->Date()))
        before.push_back(rec);
      else if (rec.Date > last && (pivots_->Count() == 0 || rec.Date > pivots_->Last()->Date()))
        after.push_back(rec);
    }
  }

  // The whole file must alternate, across both joins too.
  QChar prev;
  // A null prev accepts any first kind. prev moves on even after a mismatch.
  auto step = [&prev](QChar kind) {
    const bool ok = prev.isNull() || kind != prev;
    prev = kind;
    return ok;
  };
  bool alternates = true;
  // step stands left of && so that it runs for every record, also after a failure.
  for (const TPivotsRec& r : before)
    alternates = step(r.Type) && alternates;
  for (int32_t i = 1; i <= pivots_->Count(); ++i)
    alternates = step(pivots_->Pivot(i)->Kind) && alternates;
  for (const TPivotsRec& r : after)
    alternates = step(r.Type) && alternates;
  if (!alternates)
    return false;  // rolled back: nothing written

  TDataSet rows(s, kSwingsTable);
  if (key > 0) {
    rows.SetFilter("SwingsNo", key);
    rows.Open();
    if (rows.Locate("SwingsNo", key)) {
      rows.Edit();
      header_->WriteFields(rows);
      rows.Post();
    } else {
      key = 0;  // the row went meanwhile: stored as a new file, its key is not given again
    }
    // Uses the header's key, because key may just have become 0.
    s.DeleteWhere(kPivotsTable, "SwingsNo", header_->Key());
  }
  if (key == 0) {
    key = s.NextKey(kSwingsTable, "SwingsNo");
    rows.SetFilter("SwingsNo", key);
    rows.Open();
    rows.Append();
    rows.SetFieldValue("SwingsNo", key);
    header_->WriteFields(rows);
    rows.Post();
  }

  TDataSet piv(s, kPivotsTable);
  piv.SetFilter("SwingsNo", key);  // nothing left to read
  piv.Open();
  auto append = [&piv](const TPivotsRec& rec) {
    piv.Append();
    rec.WriteToDataSet(piv);
    piv.Post();
  };
  // Written in the order before, memory, after, which keeps the rows in date order. The kept
  // records take the current key, as it may be new.
  for (TPivotsRec& r : before) {
    r.SwingsNo = key;
    append(r);
  }
  for (int32_t i = 1; i <= pivots_->Count(); ++i)
    append(pivots_->Pivot(i)->ToRecord(key));
  for (TPivotsRec& r : after) {
    r.SwingsNo = key;
    append(r);
  }
  t.Commit();
  // Set only after the commit, so an exception while writing leaves key and flag as they were.
  header_->SetKey(key);
  changed_ = false;
  return true;
}

bool TSwings::Save()
{
  // The list is tested first, which spares opening the store; Store tests again with the kept
  // pivots joined on.
  if (!pivots_->Alternates() || !Store(true)) {
    ShowMessageBox(kNotAlternating);
    return false;
  }
  return true;
}

int32_t TSwings::SaveAs(int32_t chartNo, const QString& name)
{
  if (!pivots_->Alternates()) {
    ShowMessageBox(kNotAlternating);
    return -1;
  }
  int32_t existing = 0;
  {
    // The block closes this session before Store opens its own.
    TDbSession s(GetDbDir());
    OpenStoreTable(s, kSwingsTable);
    TDataSet ds(s, kSwingsTable);
    ds.SetFilter("ChartNo", chartNo);
    ds.Open();
    for (; !ds.Eof(); ds.Next()) {
      if (ds.AsString("Name").compare(name, Qt::CaseInsensitive) == 0) {
        existing = ds.AsInteger("SwingsNo");
        break;
      }
    }
  }
  // Another file's stored pivots are replaced whole; only this file's own
  // stored pivots outside the loaded dates are kept.
  const bool own = existing > 0 && existing == header_->Key();
  header_->SetKey(existing);
  header_->SetName(name);
  header_->ChartNo = chartNo;
  if (!Store(own)) {
    ShowMessageBox(kNotAlternating);
    return -1;
  }
  return header_->Key();
}

void TSwings::Extend()
{
  if (!chart_)
    return;
  const bool was = changed_;
  std::unique_ptr<TSwingsTool> tool =
      IsATR() ? std::make_unique<TATRSwingsTool>(chart_) : std::make_unique<TSwingsTool>(chart_);
  tool->Extend(*this);
  changed_ = was;
}
