/*
 * Builds the message texts of the formula errors. A parse error keeps its code, the definition and
 * the unread rest, so it carries a one-line bracketed message and can also work out on demand
 * where reading stopped.
 */
#include "formulas/language/formulaerrors.h"

namespace {
QString ParseMessage(int code, const QString& definition, const QString& rest)
{
  return EParseError::CodeText(code) + QStringLiteral("\r\n") + definition + QStringLiteral(" [") +
         rest + QLatin1Char(']');
}
}  // namespace

// The base class is built before the members, so the message is made from the parameters.
EParseError::EParseError(int code, const QString& definition, const QString& rest)
    : EFormulaError(ParseMessage(code, definition, rest)), code_(code), definition_(definition),
      rest_(rest)
{
}

QString EParseError::CodeText(int code)
{
  // Codes without a case, such as 5 and 6, give "Undefined".
  switch (code) {
  case 1:
    return QStringLiteral("An operator was expected.  See if a keyword or operator or ',' is missing");
  case 2:
    return QStringLiteral("The next word or symbol was not recognized as an operator, keyword or variable");
  case 3:
    return QStringLiteral("Parentheses don't match.  Try adding or removing a parenthesis.");
  case 4:
    return QStringLiteral("A circular reference was found.  That is a variable defined by itself.");
  case 7:
    return QStringLiteral("Too many or too few parameters for function. Be sure to separate parameters with a ','");
  case 8:
    return QStringLiteral("A formula can't begin with an operator.");
  case 9:
    return QStringLiteral("The formula is nested too deeply.  Use at most 100 levels of parentheses and calls.");
  case 10:
    return QStringLiteral("The number is too large.  Numbers must stay below 1.7E308.");
  default:
    return QStringLiteral("Undefined");
  }
}

QString EParseError::ShownText() const
{
  // Count back from the end as many non-blank characters as the rest holds.
  int need = 0;
  // Blanks are left out of the count, so the rest may be spaced differently from the definition.
  for (QChar c : rest_)
    if (!c.isSpace())
      ++need;
  int pos = int(definition_.size());
  // For "C + * 2" with rest "*2", need is 2 and pos stops at 4, giving "C + >>* 2".
  while (need > 0 && pos > 0) {
    --pos;
    if (!definition_.at(pos).isSpace())
      --need;
  }
  if (rest_.isEmpty())
    pos = int(definition_.size());
  return CodeText(code_) + QStringLiteral("\r\n") + definition_.left(pos) + QStringLiteral(">>") +
         definition_.mid(pos);
}

// Each half is filled separately, so a "%1" within owner is not replaced by the count.
EParamsIncorrect::EParamsIncorrect(const QString& owner, int count)
    : EFormulaError(QStringLiteral("%1 requires ").arg(owner) + QStringLiteral("%1 parameters.").arg(count))
{
}
