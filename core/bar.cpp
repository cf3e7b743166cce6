/*
 * Gives the calendar parts of a bar's date, copies bars and rounds a bar's time to the minute when
 * it is numbered.
 */
#include "core/bar.h"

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
  int h, m, s, ms;
  DecodeTime(Date, h, m, s, ms);
  // The carry runs into the hour: 14:59:45 becomes 15:00, while 23:59:45 reaches hour 24, which
  // the last line turns into the next day.
  if (s >= 30) {
    ++m;
    if (m == 60) {
      m = 0;
      ++h;
    }
  }
  const TDateTime day = DateOf(Date);
  Date = h >= 24 ? day + 1.0 : day + EncodeTime(h, m);
}

const TBar& DummyBar()
{
  // The local static is built on the first call, so the bar exists even when another file's
  // start-up code asks for it first.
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
