/*
 * Turns a record handed over by another program into a TSharedBar. SharedRecordToBar cleans the
 * text fields with SharedRecordText, copies the prices and picks one of two date sources by the
 * record's kind. A date that does not decode is logged and marked by setting the open to 0, which
 * the test at the end turns into a refusal.
 */
#include "core/data/sharedbar.h"

#include <cmath>

#include "core/log/log.h"
#include "core/text/numberhelpers.h"

TDateTime TradeStationDateTime(int32_t date, int32_t time)
{
  // For example 1240315 and 1430 split into year 124 + 1900, month 3, day 15 and 14:30, giving
  // 2024-03-15 14:30.
  const int year = date / 10000 + 1900;
  const int month = (date % 10000) / 100;
  const int day = date % 100;
  const int hours = time / 100;
  const int minutes = time % 100;
  if (!IsValidDate(year, month, day) || hours < 0 || hours > 23 || minutes < 0 || minutes > 59) {
    LogError(QStringLiteral("Error decoding Tradestation date/time"));
    throw EConvertError(QStringLiteral("%1 %2 is no valid date and time").arg(date).arg(time));
  }
  return EncodeDate(year, month, day) + EncodeTime(hours, minutes);
}

QString SharedRecordText(const QByteArray& field)
{
  qsizetype from = 0;
  qsizetype to = field.size();
  while (from < to && static_cast<unsigned char>(field[from]) <= ' ')
    ++from;
  while (to > from && static_cast<unsigned char>(field[to - 1]) <= ' ')
    --to;
  return QString::fromLatin1(field.constData() + from, to - from).toUpper();
}

bool SharedRecordToBar(const TSharedBarRecord& record, int32_t kind, TSharedBar& out)
{
  // Cleared first so that nothing of an earlier record stays; after a false result the fields may
  // still be partly filled.
  out = TSharedBar{};
  out.NewBar = kind == kSharedBarNewBarKind;
  out.Symbol = SharedRecordText(record.Symbol);
  out.Interval = SharedRecordText(record.Interval);
  out.SeriesName = SharedRecordText(record.SeriesName);
  TBar& bar = out.Bar;
  bar.Open = record.Open;
  bar.High = record.High;
  bar.Low = record.Low;
  bar.Close = record.Close;
  bar.Volume = float(record.Volume);
  bar.OpenInterest = float(record.OpenInterest);
  // Kinds 0 to 2 take the date from the two integers, other kinds, 11 included, from the date-time
  // field.
  if (kind >= 0 && kind <= 2) {
    try {
      bar.Date = TradeStationDateTime(record.TsDate, record.TsTime);
    } catch (const EConvertError&) {
      bar.Open = 0.0f;
    }
  } else if (IsValidDateTime(record.DateTime)) {
    bar.Date = record.DateTime;
  } else {
    LogError(QStringLiteral("Error decoding Tradestation date/time"));
    bar.Open = 0.0f;
  }
  if (bar.Open == 0.0f)
    return false;
  return std::isfinite(bar.Open) && std::isfinite(bar.High) && std::isfinite(bar.Low) &&
         std::isfinite(bar.Close);
}
