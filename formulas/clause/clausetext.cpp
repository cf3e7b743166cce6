/*
 * Each clause builder ends in MakeClause, which frames a type and two parts with control bytes, so
 * results can be joined end to end into one markup. What part 2 holds depends on the type: the
 * format code of a price, the intraday flag of a date, the shown text of a fixed string.
 * FormatClauseDate alone returns formula text without a clause.
 */
#include "formulas/clause/clausetext.h"

#include "core/text/priceformat.h"
#include "core/time/dateformat.h"
#include "formulas/clause/clausemarkup.h"
#include "formulas/language/parser.h"

namespace {
QString Flag(bool intraday) { return intraday ? QStringLiteral("T") : QStringLiteral("F"); }
}  // namespace

QString MakeClause(char type, const QString& part1, const QString& part2)
{
  return QChar(0x01) + QString(QChar(type)) + part1 + QChar(0x08) + part2 + QChar(0x02);
}

QString FormatClauseDate(bool intraday, TDateTime date) { return FormulaDateText(date, intraday); }

QString MakeBarPriceClause(const QString& word)
{
  return MakeClause(ctFixedText, QStringLiteral("bar("), QString()) +
         MakeClause(ctPriceType, word, QString()) + MakeClause(ctFixedText, QStringLiteral(")"), QString());
}

QString MakeCompareClause(const QString& op) { return MakeClause(ctCompare, op, QString()); }

QString MakeFixedStringClause(const QString& formulaText, const QString& shownText)
{
  return MakeClause(ctFixedString, formulaText, shownText);
}

QString MakePriceClause(int32_t formatCode, float price)
{
  // The code goes along in part 2 because reading the price text back needs the same format.
  return MakeClause(ctPrice, FormatPrice(formatCode, false, false, price), QString::number(formatCode));
}

QString MakeDateTimeClause(bool intraday, TDateTime date)
{
  return MakeClause(ctDateTime, ClauseDateTimeText(intraday, date), Flag(intraday));
}

QString MakeTimeKindClause(bool intraday) { return MakeClause(ctTimeKind, QStringLiteral("time"), Flag(intraday)); }
