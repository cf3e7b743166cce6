/*
 * Converts condition markup to text and back. A clause runs from character 0x01 to its matching
 * 0x02 and holds a type character, Part1 and, after an 0x08, Part2. ParseMarkup cuts the markup
 * up; ClauseShownText, ClauseFormulaText and ClauseMarkup then give the display text, the formula
 * text and fresh markup of one clause, and the Markup functions join these over the clauses that
 * ClauseHasControl admits. The meaning of the parts depends on the type, so a changed layout has
 * to be changed in those three functions and in the matching Make function.
 */
#include "formulas/clause/clausemarkup.h"

#include <QRegularExpression>
#include <QStringList>
#include <cmath>

#include "core/log/log.h"
#include "core/text/numberhelpers.h"
#include "core/text/priceformat.h"
#include "formulas/clause/clausetext.h"
#include "formulas/language/parser.h"

namespace {
QString Flag(bool intraday) { return intraday ? QStringLiteral("T") : QStringLiteral("F"); }

QStringList Pieces(const QString& part1) { return part1.split(QChar(kBandSeparator)); }

// Short bands are tolerated: a piece that is not there reads as empty text.
QString Piece(const QStringList& p, int i) { return i < p.size() ? p[i] : QString(); }

QString CompareFormula(const QString& op)
{
  // The two-character operators become words set off by blanks; others, such as <, pass through
  // unchanged.
  if (op == QLatin1String(">="))
    return QStringLiteral(" GTEQ ");
  if (op == QLatin1String("<="))
    return QStringLiteral(" LTEQ ");
  return op;
}

int32_t FormatCode(const QString& part2)
{
  bool ok = false;
  const int32_t code = part2.trimmed().toInt(&ok);
  // Text that is not a whole number, empty text included, falls back to code 2.
  return ok ? code : 2;
}

// The formula text of a date read from markup. A date that does not read is
// logged and written between "?" marks, which no formula reads: the condition
// fails to parse and shows the date.
QString DateFormula(const QString& text, bool intraday)
{
  TDateTime d = 0;
  if (ReadClauseDate(text, d))
    return FormatClauseDate(intraday, d);
  LogError(QStringLiteral("The date \"%1\" of a condition cannot be read; set the date again.").arg(text));
  return QLatin1Char('?') + text + QLatin1Char('?');
}

QString SingleText(float v) { return ClausePriceText(double(v)); }

// Fixed strings written before dates in formula text were m/d/yyyy held bar
// dates as BarNumber(yyyy-mm-dd) or BarNumber((yyyy-mm-dd+hh:nn)), which now
// read as subtraction; they are given the date form the formula reads.
QString WithFormulaDates(const QString& text)
{
  // Group 1 is the inner parenthesis, groups 2 to 4 the date, 5 and 6 the time.
  // BarNumber((2024-03-05+09:30)) matches with a time, BarNumber(2024-03-05) without.
  static const QRegularExpression old(
      QStringLiteral(R"(BarNumber\((\()?(\d{4})-(\d{2})-(\d{2})(?:\+(\d{2}):(\d{2})\))?\))"));
  QString out;
  qsizetype from = 0;
  for (auto it = old.globalMatch(text); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    const bool withTime = m.capturedLength(1) > 0;
    // The inner parenthesis and the time must come together. A skipped match does not move from,
    // so its text is copied unchanged with the next piece.
    if (withTime != (m.capturedLength(5) > 0))
      continue;
    const int y = m.captured(2).toInt(), mo = m.captured(3).toInt(), d = m.captured(4).toInt();
    const int h = m.captured(5).toInt(), mi = m.captured(6).toInt();
    if (!IsValidDate(y, mo, d) || h > 23 || mi > 59)
      continue;
    TDateTime date = EncodeDate(y, mo, d);
    if (withTime)
      date += EncodeTime(h, mi);
    out += text.mid(from, m.capturedStart() - from);
    out += QStringLiteral("BarNumber(") + FormatClauseDate(withTime, date) + QLatin1Char(')');
    from = m.capturedEnd();
  }
  return from == 0 ? text : out + text.mid(from);
}

struct TChoice {
  QString Word, Code;
};

std::vector<TChoice> Choices(const QString& list)
{
  std::vector<TChoice> out;
  for (const QString& pair : list.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
    const int semi = int(pair.indexOf(QLatin1Char(';')));
    // open;o gives the word open and the code o; an entry without a semicolon serves as both.
    out.push_back(semi < 0 ? TChoice{pair, pair} : TChoice{pair.left(semi), pair.mid(semi + 1)});
  }
  return out;
}

QString ChoiceCode(const QString& list, const QString& word)
{
  const auto choices = Choices(list);
  for (const TChoice& c : choices)
    if (c.Word == word)
      return c.Code;
  // An unknown word takes the code of the first choice, so the order of a list matters.
  return choices.empty() ? QString() : choices.front().Code;
}

QString OverUnderWord(const QString& p)
{
  if (p == QLatin1String("0"))
    return QStringLiteral("either");
  if (p == QLatin1String("1"))
    return QStringLiteral("up");
  return QStringLiteral("down");
}

float PieceSingle(const QString& text, int32_t code) { return float(ParsePrice(text, code)); }
}  // namespace

std::vector<TClause> ParseMarkup(const QString& markup)
{
  std::vector<TClause> clauses;
  int i = 0;
  const int n = int(markup.size());
  while (i < n) {
    // Text outside clauses is skipped and does not reach the result.
    while (i < n && markup[i] != QChar(0x01))
      ++i;
    if (i >= n)
      break;
    // level counts clauses nested inside this one, so that an inner 0x02 does not end the outer
    // clause. Without a closing 0x02, j stops at n and the clause takes the rest of the markup.
    int j = i + 1, level = 0;
    for (; j < n; ++j) {
      if (markup[j] == QChar(0x01))
        ++level;
      else if (markup[j] == QChar(0x02)) {
        if (level == 0)
          break;
        --level;
      }
    }
    const QString text = markup.mid(i + 1, j - i - 1);
    i = j + 1;
    if (text.isEmpty())
      continue;
    TClause c;
    // A type beyond ASCII becomes 0, which ClauseHasControl refuses.
    c.Type = char(text[0].unicode() < 128 ? text[0].unicode() : 0);
    // The search starts after the type character. Type 6 followed by 1.25, 0x08 and 2 has sep 5,
    // so Part1 is 1.25 and Part2 is 2.
    const int sep = int(text.indexOf(QChar(0x08), 1));
    c.Part1 = sep < 0 ? text.mid(1) : text.mid(1, sep - 1);
    c.Part2 = sep < 0 ? QString() : text.mid(sep + 1);
    clauses.push_back(c);
  }
  return clauses;
}

// Decides which clauses the Markup functions keep; a type without a case here vanishes from shown
// text, formula and rebuilt markup alike.
bool ClauseHasControl(char type)
{
  switch (type) {
  case 3:
  case 5:
  case 6:
  case 7:
  case 9:
  case 10:
  case 11:
  case 12:
  case 13:
  case 16:
  case 17:
  case 18:
  case 20:
  case 21:
  case 22:
    return true;
  default:
    return false;
  }
}

// Narrower than ClauseHasControl: types 3, 10, 13 and 16 pass there but not here.
bool ClauseEditable(char type)
{
  switch (type) {
  case 5:
  case 6:
  case 7:
  case 9:
  case 11:
  case 12:
  case 17:
  case 18:
  case 20:
  case 21:
  case 22:
    return true;
  default:
    return false;
  }
}

QString ClauseShownText(const TClause& c)
{
  switch (c.Type) {
  case 3:
    return c.Part2;
  case 10:
    return QStringLiteral("time");
  case 11:
  case 12: {
    // The pieces are first bound, second bound, first comparison, second comparison: 10, 20, < and
    // <= show as 10<P<=20 for type 11.
    const QStringList p = Pieces(c.Part1);
    return Piece(p, 0) + Piece(p, 2) + (c.Type == 11 ? QStringLiteral("P") : QStringLiteral("T")) + Piece(p, 3) +
           Piece(p, 1);
  }
  case 13: {
    // Here the pieces are two dates, the intraday flag, two prices and the format code; the flag
    // and the code are not shown.
    const QStringList p = Pieces(c.Part1);
    return QStringLiteral("(%1< T <%2) AND (%3< P <%4)").arg(Piece(p, 0), Piece(p, 1), Piece(p, 3), Piece(p, 4));
  }
  case 16:
    return QString();
  case 20:
    return OverUnderWord(c.Part1);
  default:
    return ClauseHasControl(c.Type) ? c.Part1 : QString();
  }
}

QString ClauseFormulaText(const TClause& c)
{
  switch (c.Type) {
  case 3:
    // Part1 is the formula and Part2 the shown text, so older dates are converted only in the
    // former.
    return WithFormulaDates(c.Part1);
  case 5:
    // The first two letters in lower case are the formula's word: Close gives cl.
    return c.Part1.left(2).toLower();
  case 6:
    return ClausePriceText(ParsePrice(c.Part1, FormatCode(c.Part2)));
  case 7:
    return CompareFormula(c.Part1);
  case 9:
    return DateFormula(c.Part1, c.Part2 == QLatin1String("T"));
  case 10:
    return QStringLiteral("DT()");
  case 11: {
    // Only the two bounds go into range; the comparison pieces 2 and 3 are used for display and
    // rebuilding.
    const QStringList p = Pieces(c.Part1);
    const int32_t code = FormatCode(c.Part2);
    return QStringLiteral("range(CL(),") + SingleText(PieceSingle(Piece(p, 0), code)) + QLatin1Char(',') +
           SingleText(PieceSingle(Piece(p, 1), code)) + QLatin1Char(')');
  }
  case 12: {
    const QStringList p = Pieces(c.Part1);
    const bool intraday = c.Part2 == QLatin1String("T");
    return QStringLiteral("range(DT(),") + DateFormula(Piece(p, 0), intraday) + QLatin1Char(',') +
           DateFormula(Piece(p, 1), intraday) + QLatin1Char(')');
  }
  case 13: {
    const QStringList p = Pieces(c.Part1);
    const bool intraday = Piece(p, 2) == QLatin1String("T");
    const int32_t code = FormatCode(Piece(p, 5));
    return QStringLiteral("range(DT(),") + DateFormula(Piece(p, 0), intraday) + QLatin1Char(',') +
           DateFormula(Piece(p, 1), intraday) + QStringLiteral(") and range(CL(),") +
           SingleText(PieceSingle(Piece(p, 3), code)) + QLatin1Char(',') +
           SingleText(PieceSingle(Piece(p, 4), code)) + QLatin1Char(')');
  }
  case 16:
    return QString();
  case 17: {
    bool ok = false;
    const int v = c.Part1.trimmed().toInt(&ok);
    return QString::number(ok ? v : 0);
  }
  case 18:
    // Part2 is the letter that selects the list, Part1 the chosen word: A with close gives c. Type
    // 22 carries its own list in Part2 instead.
    return ChoiceCode(PriceCodeChoices(c.Part2), c.Part1);
  case 20:
    return c.Part1;
  case 21: {
    double v = 0;
    if (!TryStrToFloatAnySep(c.Part1.trimmed(), v))
      v = 0;
    return FormulaNumberText(v);
  }
  case 22:
    return ChoiceCode(c.Part2, c.Part1);
  default:
    return QString();
  }
}

QString ClauseMarkup(const TClause& c)
{
  switch (c.Type) {
  case 3:
    return MakeFixedStringClause(WithFormulaDates(c.Part1), c.Part2);
  case 5:
    return MakeBarPriceClause(c.Part1);
  case 6: {
    const int32_t code = FormatCode(c.Part2);
    return MakePriceClause(code, float(ParsePrice(c.Part1, code)));
  }
  case 7:
    return MakeCompareClause(c.Part1);
  case 9: {
    TDateTime d = 0;
    // Encoding the unread 0 as a date would lose the text; kept, it still shows up between
    // question marks in the formula.
    if (!ReadClauseDate(c.Part1, d))
      return MakeClause(c.Type, c.Part1, c.Part2);  // kept as stored
    return MakeDateTimeClause(c.Part2 == QLatin1String("T"), d);
  }
  case 10:
    return MakeTimeKindClause(c.Part2 == QLatin1String("T"));
  case 11: {
    const QStringList p = Pieces(c.Part1);
    const int32_t code = FormatCode(c.Part2);
    return MakePriceBandClause(Piece(p, 2), Piece(p, 3), code, PieceSingle(Piece(p, 0), code),
                               PieceSingle(Piece(p, 1), code));
  }
  case 12: {
    const QStringList p = Pieces(c.Part1);
    TDateTime d1 = 0, d2 = 0;
    // One unreadable date is enough to keep the whole band as it was.
    if (!ReadClauseDate(Piece(p, 0), d1) || !ReadClauseDate(Piece(p, 1), d2))
      return MakeClause(c.Type, c.Part1, c.Part2);  // kept as stored
    return MakeTimeBandClause(Piece(p, 2), Piece(p, 3), c.Part2 == QLatin1String("T"), d1, d2);
  }
  case 13: {
    const QStringList p = Pieces(c.Part1);
    TDateTime d1 = 0, d2 = 0;
    if (!ReadClauseDate(Piece(p, 0), d1) || !ReadClauseDate(Piece(p, 1), d2))
      return MakeClause(c.Type, c.Part1, c.Part2);  // kept as stored
    const int32_t code = FormatCode(Piece(p, 5));
    return MakeTimeAndPriceBandClause(Piece(p, 2) == QLatin1String("T"), code, PieceSingle(Piece(p, 3), code),
                                      PieceSingle(Piece(p, 4), code), d1, d2);
  }
  case 17:
    return MakeIntegerClause(c.Part1);
  case 18:
    return MakePriceCodeClause(c.Part1, c.Part2);
  case 20:
    // Any text but 0 and 1 becomes 2, in step with OverUnderWord, which shows it as down.
    return MakeOverUnderClause(c.Part1 == QLatin1String("0") ? 0 : c.Part1 == QLatin1String("1") ? 1 : 2);
  case 21: {
    double v = 0;
    if (!TryStrToFloatAnySep(c.Part1.trimmed(), v))
      v = 0;
    return MakeRealClause(v);
  }
  case 22:
    return MakeSelectionClause(c.Part1, c.Part2);
  default:
    return QString();
  }
}

QString MarkupShownText(const QString& markup)
{
  QString out;
  for (const TClause& c : ParseMarkup(markup))
    if (ClauseHasControl(c.Type))
      out += ClauseShownText(c);
  return out;
}

QString MarkupFormulaText(const QString& markup)
{
  QString out;
  for (const TClause& c : ParseMarkup(markup))
    if (ClauseHasControl(c.Type))
      out += ClauseFormulaText(c);
  return out;
}

// What lies outside clauses or has a type without control is not carried over, so the result can
// be shorter than the input.
QString MarkupRebuilt(const QString& markup)
{
  QString out;
  for (const TClause& c : ParseMarkup(markup))
    if (ClauseHasControl(c.Type))
      out += ClauseMarkup(c);
  return out;
}

QString ClauseDateText(bool intraday, TDateTime date)
{
  int y, m, d, h, n, s, ms;
  DecodeDate(date, y, m, d);
  // 5 March 2024, 09:30:45 gives 03/05/2024 09:30 with intraday and 03/05/2024 without; the
  // seconds are dropped.
  QString text = QString::asprintf("%02d/%02d/%04d", m, d, y);
  if (intraday) {
    DecodeTime(date, h, n, s, ms);
    text += QString::asprintf(" %02d:%02d", h, n);
  }
  return text;
}

QString ClauseDateTimeText(bool intraday, TDateTime date)
{
  const QString day = ClauseDateText(false, date);
  return intraday ? day + QLatin1Char(' ') + FormulaTimeText(date) : day;
}

bool ReadClauseDate(const QString& raw, TDateTime& date)
{
  const QString text = raw.trimmed();
  const int blank = int(text.indexOf(QLatin1Char(' ')));
  const QString datePart = blank < 0 ? text : text.left(blank);
  // Blanks inside the time are removed: 03/05/2024 9:30 AM splits into 03/05/2024 and 9:30AM.
  const QString timePart = blank < 0 ? QString() : text.mid(blank + 1).trimmed().remove(QLatin1Char(' '));
  double d = 0, t = 0;
  try {
    // Markup written before holds yyyy-mm-dd.
    static const QRegularExpression iso(QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})$"));
    const QRegularExpressionMatch m = iso.match(datePart);
    if (m.hasMatch()) {
      const int y = m.captured(1).toInt(), mo = m.captured(2).toInt(), dd = m.captured(3).toInt();
      // Checked before encoding, because the pattern also admits 2024-02-30.
      if (!IsValidDate(y, mo, dd))
        return false;
      d = EncodeDate(y, mo, dd);
    } else if (!ReadDateLiteral(datePart, d)) {
      return false;
    }
    if (!timePart.isEmpty() && !ReadTimeLiteral(timePart, t))
      return false;
  } catch (const std::exception&) {
    return false;
  }
  // Written only on success; after a false return the caller's date is as it was.
  date = d + t;
  return true;
}

QString ClausePriceText(double price)
{
  return FormulaNumberText(price);
}

QString PriceCodeChoices(const QString& letter)
{
  // Only the first letter counts, in either case, and one without a list of its own gets the four
  // plain prices. The first entry of each list is what ChoiceCode falls back to.
  const QString l = letter.left(1).toUpper();
  if (l == QLatin1String("A"))
    return QStringLiteral("open;o,close;c");
  if (l == QLatin1String("C"))
    return QStringLiteral("high;h,low;l,close;c");
  if (l == QLatin1String("D"))
    return QStringLiteral("close;c,hlc;hlc");
  if (l == QLatin1String("E"))
    return QStringLiteral("close;c,hl;hl,hlc;hlc");
  if (l == QLatin1String("F"))
    return QStringLiteral("high;h,low;l,close;c,hl;hl,hlc;hlc");
  if (l == QLatin1String("G"))
    return QStringLiteral("close;c,h and l;hl,hlc;hlc");
  if (l == QLatin1String("H"))
    return QStringLiteral("close;c,high;hl,hlc;hlc");
  if (l == QLatin1String("I"))
    return QStringLiteral("close;c,low;hl,hlc;hlc");
  return QStringLiteral("open;o,high;h,low;l,close;c");
}

QString MakeSelectionClause(const QString& shownWord, const QString& choices)
{
  return MakeClause(ctSelection, shownWord, choices);
}

QString MakePriceCodeClause(const QString& shownWord, const QString& letter)
{
  return MakeClause(ctPriceTypeCode, shownWord, letter);
}

QString MakeOverUnderClause(int number) { return MakeClause(ctOverUnder, QString::number(number), QString()); }

QString MakeIntegerClause(const QString& numberText) { return MakeClause(ctInteger, numberText, QStringLiteral("0")); }

QString MakeRealClause(double number) { return MakeClause(ctReal, FormulaNumberText(number), QStringLiteral("0")); }

QString MakePriceBandClause(const QString& firstCompare, const QString& secondCompare, int32_t formatCode,
                            float firstPrice, float secondPrice)
{
  const QChar s(kBandSeparator);
  // The piece order is the one that the type 11 cases read back. The prices are written with
  // formatCode, which travels in Part2 so that they can be parsed with the same code.
  return MakeClause(ctPriceBand,
                    FormatPrice(formatCode, false, false, firstPrice) + s +
                        FormatPrice(formatCode, false, false, secondPrice) + s + firstCompare + s + secondCompare,
                    QString::number(formatCode));
}

QString MakeTimeBandClause(const QString& firstCompare, const QString& secondCompare, bool intraday,
                           TDateTime firstDate, TDateTime secondDate)
{
  const QChar s(kBandSeparator);
  return MakeClause(ctTimeBand,
                    ClauseDateText(intraday, firstDate) + s + ClauseDateText(intraday, secondDate) + s +
                        firstCompare + s + secondCompare,
                    Flag(intraday));
}

QString MakeTimeAndPriceBandClause(bool intraday, int32_t formatCode, float firstPrice, float secondPrice,
                                   TDateTime firstDate, TDateTime secondDate)
{
  const QChar s(kBandSeparator);
  // Part2 stays empty: the flag is piece 2 and the format code piece 5, where the type 13 cases
  // look for them.
  return MakeClause(ctTimeAndPriceBand,
                    ClauseDateText(intraday, firstDate) + s + ClauseDateText(intraday, secondDate) + s +
                        Flag(intraday) + s + FormatPrice(formatCode, false, false, firstPrice) + s +
                        FormatPrice(formatCode, false, false, secondPrice) + s + QString::number(formatCode),
                    QString());
}

QString ReplaceClauseNumber(const QString& markup, double number)
{
  QString out = markup;
  // Each placeholder in the markup gets the same number; markup without one comes back unchanged.
  out.replace(QChar(kNumberPlaceholder), FormulaNumberText(number));
  return out;
}
