#pragma once
// A bar record shared by another program, read into a bar: texts trimmed and
// upper-cased, the date from the TradeStation integers or the date-time.

#include <QString>
#include <cstdint>

#include "core/data/bar.h"
#include "platform/sharedbarframes.h"

constexpr int32_t kSharedBarNewBarKind = 11;

// (year - 1900) * 10000 + month * 100 + day and hours * 100 + minutes as a
// date-time; logs "Error decoding Tradestation date/time" and raises
// EConvertError for an impossible date or time.
TDateTime TradeStationDateTime(int32_t date, int32_t time);

// A text field without the blanks and control characters around it, upper-cased.
QString SharedRecordText(const QByteArray& field);

struct TSharedBar {
  QString Symbol;
  QString Interval;
  QString SeriesName;
  TBar Bar;
  bool NewBar = false;   // kind 11
};

// The record of this kind as a bar; false when it is to be ignored: an open of
// 0 (also what a date that does not decode leaves), or a price or date-time
// that is no number.
bool SharedRecordToBar(const TSharedBarRecord& record, int32_t kind, TSharedBar& out);
