#pragma once
// Dating of future bars: the intraday session template learnt from a bar list,
// the time histograms it is built from, and the last trading day of a month.

#include <QString>
#include <cstdint>
#include <map>
#include <vector>

#include "core/time/datetime.h"

// One histogram bin or template slot: a count and a time of day truncated to the
// whole minute.
class THistoBin {
public:
  int32_t Count = 0;
  double Time = 0.0;
};

// Minute of the day of t (0..1439), truncated to the whole minute.
int32_t MinuteKeyOf(TDateTime t);
// "hh:mm" text of a minute of the day.
QString MinuteKeyText(int32_t minute);

// A histogram of times of day keyed "hh:mm".
class TBarListHisto {
public:
  void AddTime(TDateTime t);
  bool IsEmpty() const { return bins_.empty(); }
  int32_t Count() const { return static_cast<int32_t>(bins_.size()); }
  // The bin with the highest count; on equal counts the earliest key. A default
  // bin for an empty histogram.
  THistoBin MostFrequent() const;

private:
  std::map<int32_t, THistoBin> bins_;   // by minute of the day: same order as the keys
};

// The intraday session template of one bar list: its slots sorted by time of day,
// no duplicates, and the slot that dates the next future bar.
class TVirBarTemplate {
public:
  // Adds the slot of t's time of day (truncated to the minute) unless present.
  void AddSlot(TDateTime t);
  int32_t Count() const { return static_cast<int32_t>(slots_.size()); }
  QString Key(int32_t i) const;           // "hh:mm" of slot i (0-based)
  double SlotTime(int32_t i) const;       // time of day of slot i

  int32_t SlotIndex() const { return slotIndex_; }
  void SetSlotIndex(int32_t i) { slotIndex_ = i; }

  // Index of the first slot later than timeOfDay (both rounded to a millionth of
  // a day); 0 when there is none.
  int32_t SlotAfter(double timeOfDay) const;
  // Date of the slot at the current index on the day of t, or on the next trading
  // day when the index is the first slot; the index then moves on (and wraps).
  TDateTime NextTime(TDateTime t);

private:
  std::vector<THistoBin> slots_;   // sorted by time
  int32_t slotIndex_ = 0;
};

// Day of the month of the last Monday-to-Friday non-holiday of the month; the
// month's last day when every day of it is a holiday.
int LastTradingDayOfMonth(int month, int year);

// The trading day after the day of t (time 0). Bounded: after ten years of
// holidays the next calendar day is taken.
TDateTime NextTradingDay(TDateTime t);
