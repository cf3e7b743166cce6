/*
 * Learns at which minutes of the day bars occur and dates future bars from them. Times are reduced
 * to whole-minute keys, which fill either a counting histogram or a sorted template of slots.
 * NextTime walks that template, keeping its position in the slot index between calls, so that
 * index must stand on the right slot before a run of dates begins. NextTradingDay supplies the day
 * change and skips days that are not trading days.
 */
#include "core/data/futurebars.h"

#include <algorithm>
#include <cmath>

#include "core/time/holidays.h"

namespace {

// Ten years of days: no holiday list can hold more in a row.
constexpr int kMaxDaySteps = 3660;

// A millionth of a day is under 0.09 seconds: it absorbs floating-point noise, yet slots a minute
// apart (about 0.000694) stay distinct.
double RoundMillionth(double t)
{
  return std::round(t * 1e6) / 1e6;
}

}  // namespace

int32_t MinuteKeyOf(TDateTime t)
{
  int h, n, s, ms;
  DecodeTime(t, h, n, s, ms);
  // DecodeTime rounds to the millisecond; 23:59:59.9996 reads as the next midnight.
  return std::clamp(h * 60 + n, 0, 1439);
}

QString MinuteKeyText(int32_t minute)
{
  return QStringLiteral("%1:%2")
      .arg(minute / 60, 2, 10, QChar('0'))
      .arg(minute % 60, 2, 10, QChar('0'));
}

void TBarListHisto::AddTime(TDateTime t)
{
  const int32_t key = MinuteKeyOf(t);
  THistoBin& bin = bins_[key];
  bin.Time = key / kMinutesPerDay;
  ++bin.Count;
}

THistoBin TBarListHisto::MostFrequent() const
{
  THistoBin best;
  bool any = false;
  for (const auto& [key, bin] : bins_) {
    // Strictly greater, so on a tie the earlier minute, met first in the map's order, stays.
    if (!any || bin.Count > best.Count) {
      best = bin;
      any = true;
    }
  }
  return best;
}

void TVirBarTemplate::AddSlot(TDateTime t)
{
  const int32_t key = MinuteKeyOf(t);
  THistoBin bin;
  bin.Time = key / kMinutesPerDay;
  auto pos = std::lower_bound(slots_.begin(), slots_.end(), bin.Time,
                              [](const THistoBin& b, double v) { return b.Time < v; });
  if (pos != slots_.end() && MinuteKeyOf(pos->Time) == key)
    return;
  slots_.insert(pos, bin);
}

QString TVirBarTemplate::Key(int32_t i) const
{
  return MinuteKeyText(MinuteKeyOf(SlotTime(i)));
}

double TVirBarTemplate::SlotTime(int32_t i) const
{
  if (i < 0 || i >= Count())
    return 0.0;
  return slots_[static_cast<size_t>(i)].Time;
}

int32_t TVirBarTemplate::SlotAfter(double timeOfDay) const
{
  const double t = RoundMillionth(timeOfDay);
  for (int32_t i = 0; i < Count(); ++i) {
    if (RoundMillionth(slots_[static_cast<size_t>(i)].Time) > t)
      return i;
  }
  // No later slot today: index 0 makes NextTime move on to the next trading day.
  return 0;
}

TDateTime TVirBarTemplate::NextTime(TDateTime t)
{
  if (slots_.empty())
    return t;
  if (slotIndex_ < 0 || slotIndex_ >= Count())
    slotIndex_ = 0;
  TDateTime base = DateOf(t);
  // With slots 09:30 and 16:00 and index 0, a Friday t gives Monday 09:30 if Monday trades; the
  // next call, given that result, gives Monday 16:00.
  if (slotIndex_ == 0)
    base = NextTradingDay(base);
  const TDateTime result = base + slots_[static_cast<size_t>(slotIndex_)].Time;
  if (++slotIndex_ >= Count())
    slotIndex_ = 0;
  return result;
}

int LastTradingDayOfMonth(int month, int year)
{
  const int last = DaysInMonth(year, month);
  for (int day = std::min(31, last); day >= 1; --day) {
    if (IsTradingDay(EncodeDate(year, month, day)))
      return day;
  }
  return last;
}

TDateTime NextTradingDay(TDateTime t)
{
  const TDateTime day = DateOf(t);
  for (int i = 1; i <= kMaxDaySteps; ++i) {
    if (IsTradingDay(day + i))
      return day + i;
  }
  return day + 1;
}
