/*
 * Keeps swing samples in an ordered, owning list and picks out its range once a share of each end
 * is discarded. Add puts every sample at its sorted place, so ComputeBounds can read the bounds by
 * position alone; it has to run after the samples are in and while the list is in value order. The
 * bounds are plain pointers to owned samples, so a later re-order moves positions but leaves the
 * bounds and the Trimmed flags with the same samples.
 */
#include "timing/zones/rzstats.h"

#include <algorithm>
#include <cmath>

#include "chart/box/chartbox.h"
#include "chart/view/chartview.h"
#include "chart/view/qvstate.h"
#include "core/data/chart.h"
#include "core/time/dateformat.h"
#include "timing/stats/swstats.h"
#include "timing/swings/swingsmanager.h"

// ---- one sample

TRZSwingStat::TRZSwingStat(TChartView* view, const TPivotInfo& /*from*/, const TPivotInfo& sample)
    : view_(view), manager_(view && view->Box() ? view->Box()->SwingsManager() : nullptr)
{
  // Both dates start at the sample's own date, so Value gives 0 until EndDate is set.
  SampleIndex = sample.Index;
  StartDate = sample.Date;
  EndDate = sample.Date;
}

TChart* TRZSwingStat::Chart() const { return view_ ? view_->Chart() : nullptr; }

int32_t TRZSwingStat::Value() const
{
  const TChart* chart = Chart();
  // A null view also gives a null chart, so testing the chart first keeps view_ from being
  // dereferenced.
  if (!chart || view_->State().CalendarDays())
    return int32_t(std::trunc(EndDate) - std::trunc(StartDate));
  return chart->BarOfDate(EndDate) - chart->BarOfDate(StartDate);
}

QString TRZSwingStat::DateText(TDateTime date) const
{
  const TChart* chart = Chart();
  if (chart && chart->Interval() == 'I')
    return FormatDateTime(QStringLiteral("dd-mmm-yy dddh:mm"), date);
  return FormatDateTime(QStringLiteral("dd-mmm-yy"), date);
}

QString TRZSwingStat::StartDateText() const { return DateText(StartDate); }
QString TRZSwingStat::EndDateText() const { return DateText(EndDate); }

QString TRZSwingStat::StartDateKey() const
{
  return FormatDateTime(QStringLiteral("yyyy-mm-dd hh:nn"), StartDate);
}

QString TPRZSwingStat::RangeProjectionText() const
{
  const TChart* chart = Chart();
  return chart ? chart->FormatPrice(false, false, RangeProjection) : QString::number(RangeProjection);
}

QString TPRZSwingStat::PercentProjectionText() const
{
  const TChart* chart = Chart();
  return chart ? chart->FormatPrice(false, false, PercentProjection) : QString::number(PercentProjection);
}

QString TTRZSwingStat::ValueText() const { return QString::number(Value()); }

// Padding makes text order agree with number order: 42 becomes 00042 and sorts before 00100.
QString TTRZSwingStat::SortKey() const
{
  QString key = ValueText();
  while (key.size() < 5)
    key.prepend(QLatin1Char('0'));
  return key + StartDateKey();
}

// ---- the list

TRZStatList::TRZStatList(TChartView* view, int32_t discardPercent)
    : DiscardPercent(discardPercent), view_(view)
{
}

// The binary search needs the list in SortValue order, so call SortByValue first if it was sorted
// otherwise. The sample's projection or dates must be final, and the bounds stay as they were
// until ComputeBounds.
void TRZStatList::Add(std::unique_ptr<TRZSwingStat> stat)
{
  const double v = stat->SortValue();
  const TDateTime d = stat->StartDate;
  auto at = std::upper_bound(items_.begin(), items_.end(), std::pair(v, d),
                             [](const std::pair<double, TDateTime>& k, const std::unique_ptr<TRZSwingStat>& it) {
                               const double iv = it->SortValue();
                               return k.first < iv || (k.first == iv && k.second < it->StartDate);
                             });
  items_.insert(at, std::move(stat));
}

int32_t TRZStatList::IndexOf(const TRZSwingStat* stat) const
{
  for (int32_t i = 0; i < Count(); ++i)
    if (items_[size_t(i)].get() == stat)
      return i;
  return -1;
}

int32_t TRZStatList::TrimCount() const
{
  const int32_t count = Count();
  const float fraction = float(DiscardPercent) / 100.0f;
  int32_t k = int32_t(std::trunc(float(count) * fraction));
  if (k < 0)
    k = 0;
  // With 100 percent of 25 samples k is 25 and becomes 24; an empty list gives -1, which the last
  // line lifts to 0.
  if (k >= count)
    k = count - 1;
  return std::max(k, 0);
}

// The share comes off each end: 10 samples at 20 percent give k = 2, so items 2 and 7 are the
// bounds and 0, 1, 8 and 9 are trimmed.
void TRZStatList::ComputeBounds()
{
  const int32_t count = Count();
  if (count == 0) {
    minimum_ = lower_ = median_ = upper_ = maximum_ = nullptr;
    boundsTrim_ = 0;
    return;
  }
  const int32_t k = TrimCount();
  boundsTrim_ = k;
  lower_ = Item(k);
  upper_ = Item(std::clamp(count - k - 1, 0, count - 1));
  minimum_ = Item(0);
  maximum_ = Item(count - 1);
  // An even count takes the lower of the two middle samples, for 10 samples item 4.
  median_ = Item((count + 1) / 2 - 1);
  for (int32_t i = 0; i < count; ++i)
    Item(i)->Trimmed = i < k || i > count - k - 1;
}

template <class Key>
void TRZStatList::SortBy(Key key)
{
  std::stable_sort(items_.begin(), items_.end(),
                   [&key](const std::unique_ptr<TRZSwingStat>& a, const std::unique_ptr<TRZSwingStat>& b) {
                     const double ka = key(*a), kb = key(*b);
                     if (ka != kb)
                       return ka < kb;
                     return a->StartDate < b->StartDate;
                   });
}

void TRZStatList::SortByValue()
{
  SortBy([](const TRZSwingStat& s) { return s.SortValue(); });
}

// The cast is unchecked, so the list may hold only TPRZSwingStat samples.
void TRZStatList::SortByPercentProjection()
{
  SortBy([](const TRZSwingStat& s) { return double(static_cast<const TPRZSwingStat&>(s).PercentProjection); });
}

void TRZStatList::SortByStartDate()
{
  SortBy([](const TRZSwingStat& s) { return double(s.StartDate); });
}
