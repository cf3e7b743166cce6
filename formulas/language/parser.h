#pragma once
// Reading a definition into a formula's postfix token list.

#include <QString>
#include <QStringList>

class TVariables;
class TFormula;

// The keyword table: texts without case, each to its operator or punctuation.
const QStringList& KeyWords();

// Index of the longest match of text's front in names (upper-cased, in list
// order), or -1. The probe decides how names that begin alike split.
int LongestMatch(const QStringList& upperNames, QStringView upperText);

// Parses the definition into target (postfix order, ready to evaluate). Raises
// EParseError with its code and the unread rest, or EFormulaError for other faults
// (an impossible date, a "," outside a call, an operator right after "(").
bool Parse(TVariables* ns, const QString& definition, TFormula* target);

// Reads a date literal: month/day/year with two or four year digits (two-digit
// years fall from 50 years before to 49 after the current one). Answers false
// for text of another shape; raises for an impossible date.
bool ReadDateLiteral(const QString& text, double& value);
// Reads a time literal ("10:30", "9:05:10", "12:30PM"); false for another shape.
bool ReadTimeLiteral(const QString& text, double& value);
// Formula text of a date, mm/dd/yyyy; intraday "(mm/dd/yyyy+hh:nnAM)".
QString FormulaDateText(double date, bool withTime);
// The time of day as "hh:nnAM" or "hh:nnPM" (twelve-hour clock).
QString FormulaTimeText(double time);
// A number as formula text: "." as decimal mark, 15 significant digits, no exponent.
QString FormulaNumberText(double value);
