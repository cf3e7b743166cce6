/*
 * Measures the pivots of a swing series against their neighbours and turns them into sortable
 * lists and percentile bounds. A TPivotInfo copies what it needs from the swings manager when it
 * is built, so lists and statistics no longer use the manager afterwards. Sorting by a measure
 * rewrites the key text and number of the items before reordering them, so the keys belong to the
 * measure sorted last. The bounds of TSwStatList are read from those keys: sort first, then ask
 * for the texts.
 */
#include "timing/stats/swstats.h"

#include <algorithm>
#include <cmath>

#include "timing/swings/swingsmanager.h"

namespace {

// Halves go to the even day under the default rounding mode: 2.5 gives 2, 3.5 gives 4.
int32_t RoundDays(double days)
{
  return int32_t(std::nearbyint(days));
}

double MinutesOfDay(TDateTime t)
{
  int h, m, s, ms;
  DecodeTime(t, h, m, s, ms);
  return h * 60 + m;
}

}  // namespace

// The sort is stable, so equal numbers stay as the previous sort left them: SortByDays after
// SortByDate keeps swings of the same length in date order.
template <class T>
void TKeyedList<T>::SortByOrder()
{
  std::stable_sort(items_.begin(), items_.end(), [](const TItem& a, const TItem& b) { return a.order < b.order; });
}

template class TKeyedList<TPivotInfo>;
template class TKeyedList<TSwingStat>;

// ---- one pivot

TPivotInfo::TPivotInfo(int32_t i, int32_t series, const TSwingsManager& manager, const TFormatSettings& fs)
    : fs_(fs)
{
  const int32_t first = manager.FirstSwingIndex(series);
  const int32_t last = manager.LastSwingIndex(series);
  Index = i;
  BarType = manager.SeriesBarType(series);
  const TSwingPoint s = manager.GetSwing(series, i);
  // Index and BarType are set before this test, so a missing swing leaves a pivot without a kind
  // and with its date, price and measures at zero.
  if (!s.Exists())
    return;
  Date = s.Bar->Date;
  Price = s.Price;
  Kind = s.Kind;
  if (i > first) {
    const TSwingPoint p = manager.GetSwing(series, i - 1);
    if (p.Exists()) {
      // Changes carry a sign and percentages refer to the earlier price: from 110 down to 99 gives
      // -11 and -10 percent.
      ChangeFromPrevious = Price - p.Price;
      DaysFromPrevious = RoundDays(Date - p.Bar->Date);
      BarsFromPrevious = s.Bar->Number - p.Bar->Number;
      if (p.Price != 0)
        PercentFromPrevious = float(double(ChangeFromPrevious) * 100 / double(p.Price));
    }
  }
  if (i < last) {
    const TSwingPoint n = manager.GetSwing(series, i + 1);
    if (n.Exists()) {
      ChangeToNext = n.Price - Price;
      DaysToNext = RoundDays(n.Bar->Date - Date);
      BarsToNext = n.Bar->Number - s.Bar->Number;
    }
  }
}

QString TPivotInfo::DateKey() const
{
  return FormatDateTime(QStringLiteral("yyyy-mm-dd hh:nn"), Date, fs_);
}

QString TPivotInfo::LongDateText() const
{
  if (!Intraday())
    return FormatDateTime(QStringLiteral("mmm-dd-yy (ddd)"), Date, fs_);
  QString t = FormatDateTime(QStringLiteral("ddd hh:nn dmmmyy "), Date, fs_);
  const int blank = t.indexOf(' ');
  if (blank > 0) {
    // With English day names Monday becomes "M 09:30" and Tuesday "Tu09:30": the second letter
    // takes the place of the blank, which tells Tuesday from Thursday at the same width.
    if (t.startsWith('T', Qt::CaseInsensitive))
      t = t.left(2) + t.mid(blank + 1);
    else
      t = t.left(1) + t.mid(blank);
  }
  return t;
}

QString TPivotInfo::ShortDateText() const
{
  if (!Intraday())
    return FormatDateTime(QStringLiteral("dmmmyy"), Date, fs_);
  // With three-letter month names "5 Mar09:30" has its blank at 1, and removing two characters
  // from 3 leaves "5 M09:30".
  QString t = FormatDateTime(QStringLiteral("d mmmhh:nn"), Date, fs_);
  const int blank = t.indexOf(' ');
  if (blank >= 0)
    t.remove(blank + 2, 2);
  return t;
}

QString TPivotInfo::KindText() const
{
  if (IsHigh())
    return QStringLiteral("High");
  if (IsLow())
    return QStringLiteral("Low ");
  return QStringLiteral("??  ");
}

QString TPivotInfo::PercentText() const
{
  return QString::asprintf("%8.2f%%", double(PercentFromPrevious));
}

QString TPivotInfo::DaysText() const
{
  return QString::asprintf("%5d", DaysFromPrevious);
}

QString TPivotInfo::BarsText() const
{
  return QString::asprintf("%5d", BarsFromPrevious);
}

QString TPivotInfo::PricePerDayText() const
{
  return QString::asprintf("%8.2f", DaysFromPrevious ? double(ChangeFromPrevious) / DaysFromPrevious : 0.0);
}

QString TPivotInfo::PricePerBarText() const
{
  return QString::asprintf("%8.2f", BarsFromPrevious ? double(ChangeFromPrevious) / BarsFromPrevious : 0.0);
}

// ---- pivot list

TPivotInfoList::TPivotInfoList(int32_t first, int32_t series, const TSwingsManager& manager, int32_t last)
{
  // A first below the start of the series is raised to it, and FirstIndex records the raised
  // value.
  first = std::max(first, manager.FirstSwingIndex(series));
  for (int32_t i = first + 1; i <= last; ++i)
    AddInfo(std::make_unique<TPivotInfo>(i, series, manager));
  FirstIndex = first;
  LastIndex = last;
}

void TPivotInfoList::AddInfo(std::unique_ptr<TPivotInfo> info)
{
  QString key = info->DateKey();
  const double order = info->Date;
  Add(std::move(key), order, std::move(info));
}

// Walks both series backwards. A reference pivot of the sought kind starts a segment and the later
// pivot of the other kind ends it; the primary swing from p - 1 to p is taken when both its ends
// lie within these dates. With H sought, a reference high on day 100 and a low on day 130, primary
// pivots on days 100, 112, 118, 130 and 140 yield 130, 118 and 112. Items are thus added newest
// first.
std::unique_ptr<TPivotInfoList> TPivotInfoList::CreateSegments(int32_t first, const TSwingsManager& manager,
                                                               int32_t last, QChar sought)
{
  auto list = std::make_unique<TPivotInfoList>();
  const int32_t primary = manager.PrimarySeries();
  const int32_t reference = manager.ReferenceSeries();
  int32_t p = manager.LastSwingIndex(primary);
  int32_t r = manager.LastSwingIndex(reference);
  const TSwingPoint lastRef = manager.GetSwing(reference, r);
  if (lastRef.Exists()) {
    TDateTime end = lastRef.Bar->Date;
    while (r > 1) {
      --r;
      const TSwingPoint rs = manager.GetSwing(reference, r);
      if (!rs.Exists())
        break;
      if (rs.Kind == sought) {
        const TDateTime start = rs.Bar->Date;
        TSwingPoint c = manager.GetSwing(primary, p);
        // p is not reset between segments: it stops at the first primary pivot on or before start,
        // and the next older segment carries on from there.
        while (p > 1 && c.Exists() && c.Bar->Date > start) {
          const TSwingPoint b = manager.GetSwing(primary, p - 1);
          if (b.Exists() && c.Bar->Date <= end && b.Bar->Date >= start && p - 1 >= first && p <= last)
            list->AddInfo(std::make_unique<TPivotInfo>(p, primary, manager));
          --p;
          c = manager.GetSwing(primary, p);
        }
      } else {
        end = rs.Bar->Date;
      }
    }
  }
  list->FirstIndex = first;
  list->LastIndex = last;
  return list;
}

std::unique_ptr<TPivotInfoList> TPivotInfoList::CreateBearSegments(int32_t first, const TSwingsManager& manager,
                                                                   int32_t last)
{
  return CreateSegments(first, manager, last, QChar('H'));
}

std::unique_ptr<TPivotInfoList> TPivotInfoList::CreateBullSegments(int32_t first, const TSwingsManager& manager,
                                                                   int32_t last)
{
  return CreateSegments(first, manager, last, QChar('L'));
}

// Scans the whole list because it may be sorted by something other than date. An empty list gives
// null, which makes DateRangeText a lone "-".
TPivotInfo* TPivotInfoList::Earliest() const
{
  TPivotInfo* best = nullptr;
  for (const TItem& it : items_)
    if (!best || it.object->Date < best->Date)
      best = it.object.get();
  return best;
}

TPivotInfo* TPivotInfoList::Latest() const
{
  TPivotInfo* best = nullptr;
  for (const TItem& it : items_)
    if (!best || it.object->Date > best->Date)
      best = it.object.get();
  return best;
}

QString TPivotInfoList::FirstDateText() const
{
  const TPivotInfo* p = Earliest();
  return p ? p->ShortDateText() : QString();
}

QString TPivotInfoList::LastDateText() const
{
  const TPivotInfo* p = Latest();
  return p ? p->ShortDateText() : QString();
}

QString TPivotInfoList::DateRangeText() const
{
  return FirstDateText() + "-" + LastDateText();
}

void TPivotInfoList::SortByDate()
{
  for (TItem& it : items_) {
    it.key = it.object->DateKey();
    it.order = it.object->Date;
  }
  SortByOrder();
}

void TPivotInfoList::SortByDays()
{
  for (TItem& it : items_) {
    it.key = it.object->DaysText();
    it.order = it.object->DaysFromPrevious;
  }
  SortByOrder();
}

void TPivotInfoList::SortByBars()
{
  for (TItem& it : items_) {
    it.key = it.object->BarsText();
    it.order = it.object->BarsFromPrevious;
  }
  SortByOrder();
}

void TPivotInfoList::SortByPercent()
{
  for (TItem& it : items_) {
    // The offset leaves the order alone but keeps the key texts positive for values above -100000:
    // -3.25 becomes 99996.75 and 4.5 becomes 100004.50.
    const double v = double(it.object->PercentFromPrevious) + 100000;
    it.key = QString::asprintf("%12.2f", v);
    it.order = v;
  }
  SortByOrder();
}

void TPivotInfoList::SortByChange()
{
  for (TItem& it : items_) {
    const double v = double(it.object->ChangeFromPrevious) + 100000;
    it.key = QString::asprintf("%12.2f", v);
    it.order = v;
  }
  SortByOrder();
}

void TPivotInfoList::SortByTime(int mode)
{
  for (TItem& it : items_) {
    const TPivotInfo& p = *it.object;
    const double minutes = MinutesOfDay(p.Date);
    if (mode <= 0) {
      it.key = FormatDateTime(QStringLiteral("hh:nn"), p.Date);
      it.order = minutes;
    } else if (mode == 1) {
      // Day 1 is a Sunday and gives 1, day 0 gives 7; adding 7 corrects the negative remainder of
      // earlier days.
      const int64_t day = int64_t(std::floor(p.Date));
      const int wd = int(((day - 1) % 7 + 7) % 7) + 1;  // 1 = Sunday
      it.key = QString::number(wd) + FormatDateTime(QStringLiteral("hh:nn"), p.Date);
      it.order = wd * 1440.0 + minutes;
    } else {
      int y, m, d;
      DecodeDate(p.Date, y, m, d);
      it.key = FormatDateTime(QStringLiteral("mm-dd-yyyy hh:nn"), p.Date);
      // The factors exceed the day, a year of up to five digits and the minutes, so month and day
      // decide before the year: 31 March gives 127 and 1 April 129.
      it.order = ((m * 32.0 + d) * 100000.0 + y) * 1440.0 + minutes;
    }
  }
  SortByOrder();
}

// ---- swing statistics

TSwingStat::TSwingStat(const TPivotInfo& info)
{
  // Signs are turned so that a move in the swing's own direction is positive: a low reached by -20
  // and followed by +5 gives move 20, next 5 and a retracement of 25 percent.
  float move, next;
  if (info.IsHigh()) {
    move = info.ChangeFromPrevious;
    next = -info.ChangeToNext;
    Percent = info.PercentFromPrevious;
  } else {
    move = -info.ChangeFromPrevious;
    next = info.ChangeToNext;
    Percent = -info.PercentFromPrevious;
  }
  Retracement = move != 0 ? float(double(next) * 100 / double(move)) : 0.0f;
  int32_t nextDuration;
  if (info.Intraday()) {
    Duration = info.BarsFromPrevious;
    nextDuration = info.BarsToNext;
  } else {
    Duration = info.DaysFromPrevious;
    nextDuration = info.DaysToNext;
  }
  TimeRetracement = Duration != 0 ? float(double(nextDuration) * 100 / Duration) : 0.0f;
}

QString TSwingStat::PercentText() const { return QString::asprintf("%6.1f", double(Percent)); }
QString TSwingStat::RetracementText() const { return QString::asprintf("%6.1f", double(Retracement)); }
QString TSwingStat::DurationText() const { return QString::asprintf("%4d", Duration); }
QString TSwingStat::TimeRetracementText() const { return QString::asprintf("%6.1f", double(TimeRetracement)); }

TSwStatList::TSwStatList(float percentile) : Percentile(std::clamp(percentile, 1.0f, 100.0f)) {}

// The binary search needs the list in order of Percent, so add the stats before sorting by another
// measure. Equal values go behind those already present.
void TSwStatList::AddStat(std::unique_ptr<TSwingStat> stat)
{
  TItem item{stat->PercentText(), double(stat->Percent), std::move(stat)};
  auto at = std::upper_bound(items_.begin(), items_.end(), item.order,
                             [](double v, const TItem& it) { return v < it.order; });
  items_.insert(at, std::move(item));
}

// Rank among count + 1, truncated, less one for the zero-based index. For 10 percent, 24 values
// give 2.5, rank 2, index 1; 5 values give 0.6, rank 0, and the clamp lifts -1 to the minimum at
// index 0.
int32_t TSwStatList::LowerIndex() const
{
  const int32_t count = Count();
  int32_t i = int32_t(std::trunc(float(count + 1) * (Percentile / 100.0f))) - 1;
  return std::clamp(i, 0, std::max(count - 1, 0));
}

// The mirror image of LowerIndex: at 10 percent, 24 values give 22.5, rank 22, index 21.
int32_t TSwStatList::UpperIndex() const
{
  const int32_t count = Count();
  int32_t i = int32_t(std::trunc(float(count + 1) * ((100.0f - Percentile) / 100.0f))) - 1;
  return std::clamp(i, 0, std::max(count - 1, 0));
}

// An even count takes the lower of the two middle values, not their mean: 6 values give index 2,
// as 5 do.
int32_t TSwStatList::MedianIndex() const
{
  return std::max((Count() + 1) / 2 - 1, 0);
}

// An empty list arrives with index 0, or -1 from MaxText, and yields an empty text.
QString TSwStatList::KeyAt(int32_t i) const
{
  return i >= 0 && i < Count() ? Key(i) : QString();
}

QString TSwStatList::MinText() const { return KeyAt(0); }
QString TSwStatList::LowerText() const { return KeyAt(LowerIndex()); }
QString TSwStatList::MedianText() const { return KeyAt(MedianIndex()); }
QString TSwStatList::UpperText() const { return KeyAt(UpperIndex()); }
QString TSwStatList::MaxText() const { return KeyAt(Count() - 1); }

void TSwStatList::SortByRetracement()
{
  for (TItem& it : items_) {
    it.key = it.object->RetracementText();
    it.order = it.object->Retracement;
  }
  SortByOrder();
}

void TSwStatList::SortByDuration()
{
  for (TItem& it : items_) {
    it.key = it.object->DurationText();
    it.order = it.object->Duration;
  }
  SortByOrder();
}

void TSwStatList::SortByTimeRetracement()
{
  for (TItem& it : items_) {
    it.key = it.object->TimeRetracementText();
    it.order = it.object->TimeRetracement;
  }
  SortByOrder();
}
