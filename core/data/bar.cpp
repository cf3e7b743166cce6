#include "core/data/bar.h"

#include <cmath>

int TBar::Day() const
{
  int y, m, d;
  DecodeDate(Date, y, m, d);
  return d;
}

int TBar::Month() const
{
  int y, m, d;
  DecodeDate(Date, y, m, d);
  return m;
}

int TBar::Year() const
{
  int y, m, d;
  DecodeDate(Date, y, m, d);
  return y;
}

int TBar::DayOfWeek() const
{
  return DayOfTheWeek(Date);
}

void TBar::Assign(const TBar& src)
{
  Number = src.Number;
  Date = src.Date;
  Open = src.Open;
  High = src.High;
  Low = src.Low;
  Close = src.Close;
  Volume = src.Volume;
  OpenInterest = src.OpenInterest;
}

void TBar::SetNumber(int32_t n)
{
  Number = n;
  // Whole seconds of the day as DecodeTime gives them; a second of 30 or more
  // raises the minute, and 24:00 becomes midnight of the next day.
  const TDateTime day = DateOf(Date);
  int64_t ms = std::llround(TimeOf(Date) * kMsecPerDay);
  if (ms >= static_cast<int64_t>(kMsecPerDay))
    ms = static_cast<int64_t>(kMsecPerDay) - 1;
  const int64_t minutes = (ms / 1000 + 30) / 60;
  Date = minutes >= 1440 ? day + 1.0 : day + EncodeTime(int(minutes / 60), int(minutes % 60));
}

const TBar& DummyBar()
{
  static const TBar dummy = [] {
    TBar b;
    b.Date = NowDateTime();
    return b;
  }();
  return dummy;
}

namespace {
// Dated when the program starts, not at first use.
[[maybe_unused]] const TBar& gDummyAtStart = DummyBar();
}  // namespace
