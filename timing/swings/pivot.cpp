/*
 * Makes pivots from chart bars or stored rows and keeps those of one swing file in a list. Loading
 * takes only rows within the chart's dates and sorts them; later inserts go where the caller says,
 * so the caller must keep the date order. Positions count from 1 for callers and are shifted by
 * one to reach the vector.
 */
#include "timing/swings/pivot.h"

#include <algorithm>
#include <cmath>

#include "core/data/chart.h"
#include "core/files/directories.h"
#include "core/store/pivotsrec.h"
#include "core/store/recordstore.h"
#include "core/widgets/busycursor.h"
#include "platform/dataset.h"

namespace {

std::unique_ptr<TPivot> MakePivot(const TBar& bar, QChar kind, bool onCloses)
{
  auto p = std::make_unique<TPivot>();
  p->Bar.Assign(bar);
  p->Kind = kind;
  // For a bar with high 105 and close 103, a high pivot gets type 'H' and price 105, or type 'C'
  // and price 103 on closes.
  p->PriceType = onCloses ? QChar('C') : kind;
  p->Price = onCloses ? bar.Close : (kind == QChar('H') ? bar.High : bar.Low);
  return p;
}

}  // namespace

std::unique_ptr<TPivot> TPivot::CreateHigh(const TBar& bar, bool onCloses)
{
  return MakePivot(bar, QChar('H'), onCloses);
}

std::unique_ptr<TPivot> TPivot::CreateLow(const TBar& bar, bool onCloses)
{
  return MakePivot(bar, QChar('L'), onCloses);
}

std::unique_ptr<TPivot> TPivot::CreateFromRecord(const TPivotsRec& rec, const TChart& chart)
{
  auto p = std::make_unique<TPivot>();
  // ToRecord stores no bar number, so it is found again from the date in the present chart.
  p->Bar.Number = chart.BarOfDate(rec.Date);
  p->Bar.Date = rec.Date;
  p->Bar.Open = rec.Open;
  p->Bar.High = rec.High;
  p->Bar.Low = rec.Low;
  p->Bar.Close = rec.Close;
  p->Kind = rec.Type;
  p->PriceType = rec.PriceType;
  p->Price = rec.Price;
  return p;
}

TPivotsRec TPivot::ToRecord(int32_t swingsNo) const
{
  TPivotsRec rec;
  rec.SwingsNo = swingsNo;
  rec.Date = Date();
  rec.Price = Price;
  rec.Type = Kind;
  rec.PriceType = PriceType;
  rec.High = Bar.High;
  rec.Low = Bar.Low;
  rec.Open = Bar.Open;
  rec.Close = Bar.Close;
  return rec;
}

// ---- list

TPivotList::TPivotList(int32_t swingsNo, const TChart& chart)
{
  // Bar(1) and LastBar() below need at least one bar; without any the list stays empty.
  if (chart.BarCount() < 1)
    return;
  TDbSession s(GetDbDir());
  OpenStoreTable(s, kPivotsTable);
  TDataSet ds(s, kPivotsTable);
  ds.SetFilter("SwingsNo", swingsNo);
  ds.AddFilter("Date", TDataSet::foGreaterEqual, chart.Bar(1).Date);
  ds.AddFilter("Date", TDataSet::foLessEqual, chart.LastBar().Date);
  ds.Open();
  for (; !ds.Eof(); ds.Next()) {
    TPivotsRec rec;
    rec.ReadFields(ds);
    items_.push_back(TPivot::CreateFromRecord(rec, chart));
  }
  // The searches need date order, whatever order the rows were stored in.
  std::stable_sort(items_.begin(), items_.end(),
                   [](const std::unique_ptr<TPivot>& a, const std::unique_ptr<TPivot>& b) { return a->Date() < b->Date(); });
}

TPivot* TPivotList::Pivot(int32_t i) const
{
  return i >= 1 && i <= Count() ? items_[size_t(i - 1)].get() : nullptr;
}

void TPivotList::Insert(int32_t i, std::unique_ptr<TPivot> pivot)
{
  // Positions out of range are clamped: with 3 pivots, 0 becomes 1 and 9 becomes 4, which appends.
  if (i < 1)
    i = 1;
  if (i > Count() + 1)
    i = Count() + 1;
  items_.insert(items_.begin() + (i - 1), std::move(pivot));
}

bool TPivotList::Remove(const TPivot* pivot)
{
  for (auto it = items_.begin(); it != items_.end(); ++it) {
    // Matches the object itself, not its date. Erasing frees it, so the caller's pointer is
    // invalid afterwards.
    if (it->get() == pivot) {
      items_.erase(it);
      return true;
    }
  }
  return false;
}

void TPivotList::TrimToDates(TDateTime firstDate, TDateTime lastDate)
{
  // Runs backwards so that erasing doesn't shift entries still to be checked. Pivots on either
  // boundary date stay.
  for (int32_t i = Count(); i >= 1; --i) {
    const TDateTime d = items_[size_t(i - 1)]->Date();
    if (d < firstDate || d > lastDate)
      items_.erase(items_.begin() + (i - 1));
  }
}

int32_t TPivotList::IndexOfDate(const TBar& bar) const
{
  // Dates are floating-point days, so they are compared with a tolerance of just under a
  // millisecond.
  for (int32_t i = 1; i <= Count(); ++i)
    if (std::fabs(items_[size_t(i - 1)]->Date() - bar.Date) < 1e-8)
      return i;
  return -1;
}

int32_t TPivotList::NearestIndex(const TBar& bar) const
{
  int32_t best = 0;
  double dist = 10000;
  for (int32_t i = 1; i <= Count(); ++i) {
    const double d = std::fabs(items_[size_t(i - 1)]->Date() - bar.Date);
    // With pivots on days 10 and 14 and a bar on day 12, the strict comparison keeps the one on
    // day 10.
    if (d < dist) {
      dist = d;
      best = i;
    }
  }
  return best;
}

bool TPivotList::Alternates() const
{
  // A list with fewer than two pivots counts as alternating.
  for (size_t i = 1; i < items_.size(); ++i)
    if (items_[i]->Kind == items_[i - 1]->Kind)
      return false;
  return true;
}

void TPivotList::SaveFrom(int32_t i, int32_t swingsNo) const
{
  TBusyCursor busy;
  TDbSession s(GetDbDir());
  OpenStoreTable(s, kPivotsTable);
  // The rows are committed together after the loop. Rows already stored under the key aren't
  // removed here, so i should be the first pivot not yet saved.
  TDbTransaction t(s);
  TDataSet ds(s, kPivotsTable);
  ds.SetFilter("SwingsNo", -1);  // appends only: no rows need reading
  ds.Open();
  for (int32_t k = std::max(i, 1); k <= Count(); ++k) {
    const TPivotsRec rec = items_[size_t(k - 1)]->ToRecord(swingsNo);
    ds.Append();
    rec.WriteToDataSet(ds);
    ds.Post();
  }
  t.Commit();
}
