#pragma once
// Clause markup read into clauses, the three texts of each clause (what the
// sentence shows, the formula text, the markup written back) and the builders
// of the clause types beyond the chart objects' ones.

#include <QString>
#include <cstdint>
#include <vector>

#include "core/time/datetime.h"

enum : char {
  ctPriceBand = 11,
  ctTimeBand = 12,
  ctTimeAndPriceBand = 13,
  ctOperator = 16,
  ctInteger = 17,
  ctPriceTypeCode = 18,
  ctOverUnder = 20,
  ctReal = 21,
  ctSelection = 22,
};

// Separates the pieces inside part 1 of the band clauses.
constexpr char16_t kBandSeparator = 0x0F;
// Placeholder for a number that callers fill in before use.
constexpr char16_t kNumberPlaceholder = 0x13;

struct TClause {
  char Type = 0;
  QString Part1;
  QString Part2;
};

// The clauses of a markup, in order; nested clauses stay inside their parts.
std::vector<TClause> ParseMarkup(const QString& markup);
// Whether the type makes a control (other clauses are dropped).
bool ClauseHasControl(char type);
// Whether the clause's label can be edited.
bool ClauseEditable(char type);

QString ClauseShownText(const TClause& clause);
QString ClauseFormulaText(const TClause& clause);
QString ClauseMarkup(const TClause& clause);

// The concatenated texts of every clause with a control.
QString MarkupShownText(const QString& markup);
QString MarkupFormulaText(const QString& markup);
QString MarkupRebuilt(const QString& markup);

// Date text of markup: mm/dd/yyyy, with " hh:nn" for intraday (band clauses).
QString ClauseDateText(bool intraday, TDateTime date);
// Date text of a date clause: mm/dd/yyyy, with " hh:nnAM" or " hh:nnPM" for intraday.
QString ClauseDateTimeText(bool intraday, TDateTime date);
// Reads a markup date: month/day/year or the yyyy-mm-dd of older markup, with a
// time ("hh:nn" or "h:nnAM/PM") after a blank; false when unreadable.
bool ReadClauseDate(const QString& text, TDateTime& date);

// A price as formula text: general decimal text, 15 significant digits.
QString ClausePriceText(double price);
// The code and shown words of a price-type code list letter.
QString PriceCodeChoices(const QString& letter);

QString MakeSelectionClause(const QString& shownWord, const QString& choices);
QString MakePriceCodeClause(const QString& shownWord, const QString& letter);
QString MakeOverUnderClause(int number);
QString MakeIntegerClause(const QString& numberText);
QString MakeRealClause(double number);
QString MakePriceBandClause(const QString& firstCompare, const QString& secondCompare, int32_t formatCode,
                            float firstPrice, float secondPrice);
QString MakeTimeBandClause(const QString& firstCompare, const QString& secondCompare, bool intraday,
                           TDateTime firstDate, TDateTime secondDate);
QString MakeTimeAndPriceBandClause(bool intraday, int32_t formatCode, float firstPrice, float secondPrice,
                                   TDateTime firstDate, TDateTime secondDate);
// Every number placeholder replaced by the number's decimal text.
QString ReplaceClauseNumber(const QString& markup, double number);
