/*
 * Turns a bar size into time arithmetic: how long a bar lasts, where it ends, and which slot a
 * time falls into. Live charts use SpanEnd to see whether a tick still belongs to the last bar and
 * SlotStart to date the bar that follows.
 */
#include "feeds/ib/barspan.h"

#include <cmath>

#include "core/time/dateutils.h"

double TIBBarSpan::Minutes() const
{
  switch (unit) {
  case twswire::buSeconds: return count / 60.0;
  case twswire::buMinutes: return count;
  case twswire::buHours: return count * 60.0;
  case twswire::buDays: return count * kMinutesPerDay;
  case twswire::buWeeks: return count * 7 * kMinutesPerDay;
  case twswire::buMonths: return count * 30 * kMinutesPerDay;
  }
  return count;
}

TDateTime TIBBarSpan::SpanEnd(TDateTime barStart) const
{
  if (unit != twswire::buMonths)
    return barStart + Minutes() / kMinutesPerDay;
  int y = 0, m = 0, d = 0;
  DecodeDate(barStart, y, m, d);
  // Months are counted from zero: December 2024 plus 1 is 24300, which divides back into 2025 and
  // January.
  const int months = y * 12 + (m - 1) + count;
  return EncodeDate(months / 12, months % 12 + 1, 1);
}

TDateTime TIBBarSpan::SlotStart(TDateTime t, TDateTime lastBarStart) const
{
  switch (unit) {
  case twswire::buSeconds:
  case twswire::buMinutes:
  case twswire::buHours: {
    // Whole seconds of the day, so that float noise never moves a slot.
    const double seconds = std::round(TimeOf(t) * kSecondsPerDay);
    const double step = Minutes() * 60.0;
    // With 5 minute bars, 9:33:20 is second 34400; 114 whole steps of 300 give 34200, which is
    // 9:30.
    return DateOf(t) + std::floor(seconds / step) * step / kSecondsPerDay;
  }
  case twswire::buDays:
    return DateOf(t);
  case twswire::buWeeks: {
    const double step = 7.0 * count;
    const double anchor = DateOf(lastBarStart);
    // Nine days after the anchor falls into the slot at anchor + 7. The floor also keeps times
    // before the anchor in the right slot.
    return anchor + std::floor((DateOf(t) - anchor) / step) * step;
  }
  case twswire::buMonths: {
    int y = 0, m = 0, d = 0;
    DecodeDate(t, y, m, d);
    return EncodeDate(y, m, 1);
  }
  }
  return t;
}

bool ParseIBInterval(const QString& text, TIBBarSpan& span)
{
  twswire::TBarSize size;
  // Parsed into a local so that a failure leaves span as it was.
  if (!twswire::ParseBarSize(text.toStdString(), size))
    return false;
  span.count = size.count;
  span.unit = size.unit;
  return true;
}

QChar IBIntervalLetter(const QString& text)
{
  if (text.contains(QLatin1String("day"), Qt::CaseInsensitive))
    return QChar('D');
  if (text.contains(QLatin1String("week"), Qt::CaseInsensitive))
    return QChar('W');
  if (text.contains(QLatin1String("month"), Qt::CaseInsensitive))
    return QChar('M');
  return QChar('I');
}
