#pragma once
// The span of one bar of an Interactive Brokers chart, read from its interval
// text ("5 mins", "1 hour", "2 hours", "30 secs", "1 day", "1 week", "1 month").

#include <QChar>
#include <QString>
#include <cstdint>

#include "core/time/datetime.h"
#include "platform/twswire.h"

struct TIBBarSpan {
  int32_t count = 1;
  twswire::TBarUnit unit = twswire::buMinutes;

  // Minutes of one bar (weeks are 7 days; months count 30 days here, their
  // bars end at the calendar month, see SpanEnd).
  double Minutes() const;
  // The end of the bar that starts at barStart: start + the span, or for
  // months the first day of the month count months after barStart's month.
  TDateTime SpanEnd(TDateTime barStart) const;
  // Start of the slot that holds t: minute spans from midnight, days at
  // midnight, weeks in 7-day steps from the last bar's day, months at the
  // first of t's month.
  TDateTime SlotStart(TDateTime t, TDateTime lastBarStart) const;
};

// False (with span untouched) for an unknown unit or a count below 1.
bool ParseIBInterval(const QString& text, TIBBarSpan& span);
// 'D' when the text holds "day", else 'W' for "week", 'M' for "month", else 'I'.
QChar IBIntervalLetter(const QString& text);
