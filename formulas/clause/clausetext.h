#pragma once
// Builders of clause markup: each clause is 0x01, a type byte, part 1, 0x08,
// part 2 and 0x02. Chart objects build their alert conditions with these.

#include <QString>

#include "core/time/datetime.h"

enum : char {
  ctFixedString = 3,
  ctFixedText = 4,
  ctPriceType = 5,
  ctPrice = 6,
  ctCompare = 7,
  ctDateTime = 9,
  ctTimeKind = 10,
};

// One clause of the type with its two parts.
QString MakeClause(char type, const QString& part1, const QString& part2);

// The formula text of a date: "(mm/dd/yyyy+hh:nnAM)" for intraday, else mm/dd/yyyy.
QString FormatClauseDate(bool intraday, TDateTime date);
// Three clauses: "bar(", the price word, ")".
QString MakeBarPriceClause(const QString& word);
QString MakeCompareClause(const QString& op);
QString MakeFixedStringClause(const QString& formulaText, const QString& shownText);
// The price in the format code's text, part 2 the code.
QString MakePriceClause(int32_t formatCode, float price);
// The date as mm/dd/yyyy (" hh:nnAM" or " hh:nnPM" after it for intraday);
// part 2 "T" for intraday, else "F".
QString MakeDateTimeClause(bool intraday, TDateTime date);
QString MakeTimeKindClause(bool intraday);
