/*
 * Holds projected prices as rows and condenses them into price bins with a count each. Rows come
 * in through AddRow, while the bins follow only when BuildHistogram or SetBinWidth runs, so adding
 * rows alone leaves the bins as they were. A selected bin is remembered as a price range, from
 * which the highlighted row indexes are worked out again when the rows are sorted.
 */
#include "drawing/cpp/cpplist.h"

#include <algorithm>
#include <cmath>


// Takes a comma as the decimal sign: "12,5" reads as 12.5. Empty or non-numeric text counts as 0,
// so such a row is still sorted and binned.
double TCppRow::Price() const
{
  QString t = RawPrice.trimmed();
  t.replace(QLatin1Char(','), QLatin1Char('.'));
  bool ok = false;
  const double v = t.toDouble(&ok);
  return ok ? v : 0.0;
}

void TCppList::AddProjection(const QString& priceText, const QString& type, const QString& rawPrice,
                             const QString& ratio, const QString& projectDate,
                             const QString& projectPrice, const QString& projectHL,
                             const QString& firstDate, const QString& firstPrice,
                             const QString& firstHL, const QString& secondDate,
                             const QString& secondPrice, const QString& secondHL)
{
  TCppRow row;
  // The cells follow the column order, with ratio before type, not the order of the parameters.
  row.Cells = {priceText,  ratio,     type,       projectDate, projectPrice, projectHL,
               firstDate,  firstPrice, firstHL,   secondDate,  secondPrice,  secondHL};
  row.RawPrice = rawPrice;
  AddRow(row);
}

void TCppList::AddRow(const TCppRow& row)
{
  rows_.push_back(row);
  modified_ = true;
  DropSelection();
  Changed();
}

void TCppList::SortByPrice()
{
  std::stable_sort(rows_.begin(), rows_.end(), [this](const TCppRow& a, const TCppRow& b) {
    return descending_ ? a.Price() > b.Price() : a.Price() < b.Price();
  });
  // The rows have moved, so the old indexes are stale; the selected price range still holds.
  FindHighlighted();
  Changed();
}

void TCppList::BuildHistogram()
{
  if (binWidth_ == 0) {
    bins_.clear();
    Changed();
    return;
  }
  bins_.clear();
  std::vector<double> prices;
  prices.reserve(rows_.size());
  for (const TCppRow& r : rows_)
    prices.push_back(r.Price());
  std::sort(prices.begin(), prices.end());
  // At width 10 the prices 100, 105 and 130 give the intervals 90..110, 94.5..115.5 and 117..143.
  // The second starts below 110 and extends the first bin to 90..115.5 with count 2; the third
  // starts above 115.5 and opens a new bin.
  for (const double p : prices) {
    // Spreads may be negative: the half-width is always positive.
    const double e = std::fabs(p) * binWidth_ / 100.0;
    if (!bins_.empty()) {
      TCppBin& last = bins_.back();
      if (p - e < last.High && last.High <= p + e) {
        ++last.Count;
        if (last.High < p + e)
          last.High = p + e;
        continue;
      }
    }
    bins_.push_back({p - e, p + e, 1});
  }
  Changed();
}

void TCppList::SetBinWidth(double percent)
{
  binWidth_ = percent;
  BuildHistogram();
}

void TCppList::Clear()
{
  rows_.clear();
  bins_.clear();
  modified_ = false;
  name_.clear();
  DropSelection();
  Changed();
}

bool TCppList::SelectBinAt(double price)
{
  DropSelection();
  for (const TCppBin& b : bins_)
    if (b.Low <= price && price <= b.High) {
      // FindHighlighted tests prices against these three fields, so they must be set before it
      // runs.
      selected_ = true;
      selLow_ = b.Low;
      selHigh_ = b.High;
      FindHighlighted();
      Changed();
      return true;
    }
  Changed();
  return false;
}

void TCppList::DropSelection()
{
  // The old price bounds stay behind, but IsHighlighted ignores them while selected_ is false.
  // Listeners are not told here; the callers in this class do that.
  selected_ = false;
  firstHighlighted_ = lastHighlighted_ = -1;
}

bool TCppList::IsHighlighted(int row) const
{
  if (!selected_ || row < 0 || row >= int(rows_.size()))
    return false;
  const double p = rows_[size_t(row)].Price();
  return selLow_ <= p && p <= selHigh_;
}

void TCppList::FindHighlighted()
{
  firstHighlighted_ = lastHighlighted_ = -1;
  if (!selected_)
    return;
  for (int i = 0; i < int(rows_.size()); ++i)
    if (IsHighlighted(i)) {
      if (firstHighlighted_ < 0)
        firstHighlighted_ = i;
      lastHighlighted_ = i;
    }
}

void TCppList::RemoveHighlightedRows()
{
  std::vector<TCppRow> kept;
  for (int i = 0; i < int(rows_.size()); ++i)
    if (!IsHighlighted(i))
      kept.push_back(rows_[size_t(i)]);
  rows_ = std::move(kept);
  modified_ = true;
  DropSelection();
  BuildHistogram();
}

void TCppList::KeepOnlyHighlightedRows()
{
  if (firstHighlighted_ < 0)
    return;
  // Works on the index span: with rows 2 and 5 highlighted, rows 3 and 4 stay too, even if their
  // prices lie outside the bin. The + 1 is needed because the end iterator is exclusive.
  rows_ = std::vector<TCppRow>(rows_.begin() + firstHighlighted_, rows_.begin() + lastHighlighted_ + 1);
  modified_ = true;
  DropSelection();
  BuildHistogram();
}

int32_t TCppList::MaxCount() const
{
  int32_t m = 0;
  for (const TCppBin& b : bins_)
    m = std::max(m, b.Count);
  return m;
}

void TCppList::Changed()
{
  if (OnChanged)
    OnChanged();
}
