/*
 * Checks the path from formula text to tokens and values. Most tests define formulas in a
 * namespace and look at one of three results: the postfix order of the tokens, the code and unread
 * rest of a parse error, or the value on the last bar of a small chart. Others call the name
 * matching and the date, time and number routines directly. Defining a name again replaces its
 * formula, which lets the tests reuse X, Y, N and T.
 */
#include <gtest/gtest.h>

#include <QDate>
#include <QLocale>
#include <QRandomGenerator>

#include "formulas/functions/builtins.h"
#include "formulas/language/formula.h"
#include "formulas/language/nameindex.h"
#include "formulas/language/parser.h"
#include "formulatestsupport.h"

namespace {

// Postfix of a formula as text: literals by value, references by name, operators
// by keyword.
QString Postfix(TVariables& ns, const TFormula* f)
{
  // Indexed by the operator code of a token, so the order must match those codes; the empty entry
  // fills index 0.
  static const char* ops[] = {"", "*", "/", "^", "Mod", "+", "-", "=", "<>", ">", ">=", "<", "<=", "AND", "OR", "XOR"};
  QStringList out;
  for (const TToken& t : f->Tokens()) {
    if (t.Kind == tkOperator)
      out << QString::fromLatin1(ops[t.Op]);
    else if (t.Kind == tkLiteral)
      out << QString::number(t.Value, 'g', 12);
    else if (t.Kind == tkFormulaVar) {
      const QString name = ns.NameOf(t.Ref);
      // A reference without a name in the namespace is shown as "call". Tokens of other kinds are
      // left out of the text.
      out << (name.isEmpty() ? QStringLiteral("call") : name);
    }
  }
  return out.join(QLatin1Char(' '));
}

class ParserTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    // C is missing from the list because it is a built-in constant with the value 3, as O is one
    // with the value 0; they appear as literals in the postfix text.
    for (const char* n : {"A", "B", "D", "E"})
      ns.DefineFormula(QString::fromLatin1(n) + QStringLiteral("=1"));
  }
  QString P(const QString& text) { return Postfix(ns, ns.DefineFormula(QStringLiteral("X=") + text)); }
  // Returns 0 if the text parses, the code of a parse error, or -1 for another formula error. The
  // parse error is caught first to keep its code, and rest is set only in that case.
  int Code(const QString& text, QString* rest = nullptr)
  {
    try {
      ns.DefineFormula(QStringLiteral("Y=") + text);
    } catch (const EParseError& e) {
      if (rest)
        *rest = e.Rest();
      return e.Code();
    } catch (const EFormulaError&) {
      return -1;
    }
    return 0;
  }
  TVariables ns;
};

TEST_F(ParserTest, PostfixOrderFollowsPrecedenceAndParentheses)
{
  // Operators of equal rank group from the left, comparisons bind tighter than AND and OR, and
  // arithmetic binds tighter still. A minus at the start or after an operator belongs to the
  // number, "1/2" is a division and not a date, and "~" leaves no token.
  const struct {
    const char* text;
    const char* postfix;
  } cases[] = {
      {"A + B * E", "A B E * +"},
      {"A * B + E", "A B * E +"},
      {"A + B * (E + D)", "A B E D + * +"},
      {"(A)", "A"},
      {"A - B - (E)", "A B - E -"},
      {"A - B - E", "A B - E -"},
      {"A > B AND A > 10", "A B > A 10 > AND"},
      {"A > B + 2", "A B 2 + >"},
      {"A = B OR D < E * 2", "A B = D E 2 * < OR"},
      {"((A > B) AND (D > E)) OR A", "A B > D E > AND A OR"},
      {"A ^ 2 Mod 3", "A 2 ^ 3 Mod"},
      {"c>o and c>10", "3 0 > 3 10 > AND"},
      {"-5", "-5"},
      {"C * -5", "3 -5 *"},
      {"1030", "1030"},
      {"1/2", "1 2 /"},
      {"A ~ + B", "A B +"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(P(QString::fromLatin1(c.text)), QString::fromLatin1(c.postfix)) << c.text;
}

TEST_F(ParserTest, ErrorsCarryTheirCodeAndTheUnreadRest)
{
  // The rest comes back without blanks, as "- C" shows. A second plus is accepted after an
  // operator, but a plus right after a parenthesis is not. The last two rows look like a date and
  // a time but have impossible values, which is not a parse error.
  const struct {
    const char* text;
    int code;
    const char* rest;
  } cases[] = {
      {"C O", 1, "O"},
      {"C > $", 2, "$"},
      {"C)", 3, ""},
      {"(C", 3, ""},
      {"- C", 8, "-C"},
      {"C + + O", 0, ""},
      {"(+C)", -1, ""},
      {"C , O", -1, ""},
      {"13/45/2004", -1, ""},
      {"25:10", -1, ""},
  };
  for (const auto& c : cases) {
    QString rest;
    EXPECT_EQ(Code(QString::fromLatin1(c.text), &rest), c.code) << c.text;
    // For 0 and -1 the helper leaves rest untouched, so there is nothing to compare.
    if (c.code > 0)
      EXPECT_EQ(rest, QString::fromLatin1(c.rest)) << c.text;
  }
}

TEST_F(ParserTest, NumbersReadWhollyOrFailToParse)
{
  // The largest double is about 1.8e308: 308 nines still fit, 309 do not.
  const QString nines308(308, QLatin1Char('9')), nines309(309, QLatin1Char('9'));
  const struct {
    QString text;
    int code;
    QString rest;
  } errors[] = {
      {QStringLiteral("1.2.3"), 1, QStringLiteral(".3")},
      {QStringLiteral("C + 1..5"), 1, QStringLiteral(".5")},
      {nines309, 10, nines309},
      {QStringLiteral("C * -") + nines309, 10, QStringLiteral("-") + nines309},
      {QStringLiteral("1") + QString(400, QLatin1Char('0')) + QStringLiteral(".5 > C"), 10,
       QStringLiteral("1") + QString(400, QLatin1Char('0')) + QStringLiteral(".5>C")},
  };
  for (const auto& c : errors) {
    QString rest;
    // Only the first 20 characters go into the message, as some texts have hundreds of digits.
    EXPECT_EQ(Code(c.text, &rest), c.code) << c.text.left(20).toStdString();
    EXPECT_EQ(rest, c.rest) << c.text.left(20).toStdString();
  }
  // The largest numbers, leading zeros and the smallest fractions still read.
  EXPECT_EQ(ns.DefineFormula(QStringLiteral("N = ") + nines308)->GetValue(), 1e308);
  // The count of digits does not decide: 400 leading zeros change nothing, and a fraction of about
  // 1e-401 becomes 0 without an error.
  EXPECT_EQ(ns.DefineFormula(QStringLiteral("N = ") + QString(400, QLatin1Char('0')) + QStringLiteral("7.25"))->GetValue(),
            7.25);
  EXPECT_EQ(ns.DefineFormula(QStringLiteral("N = 0.") + QString(400, QLatin1Char('0')) + QStringLiteral("1"))->GetValue(),
            0.0);
  EXPECT_EQ(ns.DefineFormula(QStringLiteral("N = 2.5 + .5 + 1."))->GetValue(), 4.0);
}

TEST_F(ParserTest, ShownErrorMarksTheUnreadPart)
{
  try {
    ns.DefineFormula(QStringLiteral("Y= C > $"));
    FAIL();
  } catch (const EParseError& e) {
    // The shown text keeps the blanks as typed and puts ">>" before the first part that was not
    // read.
    EXPECT_EQ(e.ShownText(), EParseError::CodeText(2) + QStringLiteral("\r\n C > >>$"));
  }
}

TEST_F(ParserTest, CircularReferenceIsRefusedAndTheOldDefinitionStays)
{
  ns.DefineFormula(QStringLiteral("P1 = 5"));
  ns.DefineFormula(QStringLiteral("P2 = P1 + 1"));
  QString rest = QStringLiteral("x");
  try {
    ns.DefineFormula(QStringLiteral("P1 = P2 * 2"));
    FAIL();
  } catch (const EParseError& e) {
    // P1 would need P2, which already needs P1. The refusal has its own code and no unread rest.
    EXPECT_EQ(e.Code(), 4);
    EXPECT_TRUE(e.Rest().isEmpty());
  }
  auto chart = MakeChart(3, Rising);
  ns.SetChart(chart.get());
  // P1 is still 5, so P2 is 5 + 1.
  EXPECT_EQ(ns.Find(QStringLiteral("P2"))->GetValue(), 6.0);
}

TEST_F(ParserTest, NestingBeyondOneHundredLevelsIsAParseError)
{
  QString deep;
  for (int i = 0; i < 101; ++i)
    deep += QLatin1Char('(');
  deep += QLatin1Char('1');
  for (int i = 0; i < 101; ++i)
    deep += QLatin1Char(')');
  EXPECT_EQ(Code(deep), 9);
  // Taking one parenthesis off each end leaves exactly 100 levels, the deepest nesting allowed.
  QString ok = deep.mid(1).chopped(1);
  EXPECT_EQ(Code(ok), 0);
  QString calls;
  for (int i = 0; i < 200; ++i)
    calls += QStringLiteral("Abs(");
  calls += QLatin1Char('1');
  // Calls count as levels too. None of these is closed, yet the depth is reported and not the
  // missing parentheses, so the limit is applied while reading inwards.
  EXPECT_EQ(Code(calls), 9);
  QString many(100000, QLatin1Char('('));
  // With the limit, even a very long run of parentheses ends in an ordinary error instead of
  // exhausting the stack.
  EXPECT_EQ(Code(many), 9);
}

TEST_F(ParserTest, LongestMatchSplitsNamesAsRegistered)
{
  // "CL" is the close; "C" the constant 3; a user name that begins with "CL".
  ns.DefineFormula(QStringLiteral("CLX = 7"));
  auto chart = MakeChart(3, Rising);
  ns.SetChart(chart.get());
  // The last of three bars closes at 103 and opens at 102, and O is 0. So CL>O compares 103 with
  // 0, and cl()-op is 103 - 102 = 1, with names read regardless of case.
  EXPECT_EQ(ns.DefineFormula(QStringLiteral("T=CL"))->GetValue(), 103.0);
  EXPECT_EQ(ns.DefineFormula(QStringLiteral("T=C"))->GetValue(), 3.0);
  EXPECT_EQ(ns.DefineFormula(QStringLiteral("T=CLX+1"))->GetValue(), 8.0);
  EXPECT_EQ(ns.DefineFormula(QStringLiteral("T=CL>O"))->GetValue(), 1.0);
  EXPECT_EQ(ns.DefineFormula(QStringLiteral("T=C<=5"))->GetValue(), 1.0);
  EXPECT_EQ(ns.DefineFormula(QStringLiteral("T=cl()-op"))->GetValue(), 1.0);

  // The result is an index into this list, or -1 for no match. The longest name that begins the
  // text wins, not the first one listed.
  const QStringList names{QStringLiteral("CL("), QStringLiteral("CL"), QStringLiteral("C")};
  EXPECT_EQ(LongestMatch(names, QStringLiteral("CL>O")), 1);
  EXPECT_EQ(LongestMatch(names, QStringLiteral("CL")), 1);
  EXPECT_EQ(LongestMatch(names, QStringLiteral("C>1")), 2);
  EXPECT_EQ(LongestMatch(names, QStringLiteral("CL(1)")), 0);
  EXPECT_EQ(LongestMatch(names, QStringLiteral("X")), -1);
}

TEST_F(ParserTest, RegistrationOrderIsFixed)
{
  const QStringList names = BuiltInNames();
  // The positions are pinned because they are part of what the parser relies on being fixed: a
  // name added, removed or moved fails here.
  ASSERT_EQ(names.size(), 132);
  EXPECT_EQ(names.first(), QStringLiteral("Sum("));
  EXPECT_EQ(names.indexOf(QStringLiteral("CL(")), 9);
  EXPECT_EQ(names.indexOf(QStringLiteral("CL")), 17);
  EXPECT_EQ(names.indexOf(QStringLiteral("RD!(")), 47);
  EXPECT_EQ(names.indexOf(QStringLiteral("RSIMaCrossover!(")), 89);
  EXPECT_EQ(names.indexOf(QStringLiteral("RD(")), 90);
  EXPECT_FALSE(names.contains(QStringLiteral("MAOSC(")));
  EXPECT_EQ(names.last(), QStringLiteral("RSIMaCrossover("));
  // The formulas that SetUp defines are not counted as built in.
  EXPECT_EQ(ns.BuiltInCount(), 132);
}

// The namespace's name index answers as the longest match over the list does,
// for every split of names that begin alike.
TEST(FormulaNameIndex, AnswersAsTheListDoes)
{
  // A fixed seed makes a failing round repeat on every run.
  QRandomGenerator rng(20261227);
  // So few letters make shared beginnings and duplicates frequent. The array also holds a closing
  // zero, which bounded(4) never picks.
  const char letters[] = "CL(X";
  auto word = [&](int most) {
    QString w;
    const int n = 1 + int(rng.bounded(most));
    for (int k = 0; k < n; ++k)
      w += QLatin1Char(letters[rng.bounded(4)]);
    return w;
  };
  for (int round = 0; round < 200; ++round) {
    QStringList names;
    TNameIndex index;
    const int count = 1 + int(rng.bounded(12));
    for (int i = 0; i < count; ++i) {
      names << word(5);
      // A word can be drawn twice; the index must then answer with its first position, as indexOf
      // does.
      index.Add(names.last(), i);
    }
    for (int t = 0; t < 40; ++t) {
      const QString text = word(8);
      // The text is handed over in two pieces, cut anywhere from before the first character to
      // after the last, so a match may cross the cut.
      const int split = int(rng.bounded(int(text.size()) + 1));
      ASSERT_EQ(index.LongestMatch(QStringView(text).left(split), QStringView(text).mid(split)),
                LongestMatch(names, text))
          << names.join(QLatin1Char(' ')).toStdString() << " / " << text.toStdString();
      EXPECT_EQ(index.Exact(text), int(names.indexOf(text)));
    }
  }
}

TEST(FormulaLiterals, DatesAndTimesReadAlikeInEveryLocale)
{
  const int year = QDate::currentDate().year();
  for (const char* locale : {"C", "en_US", "de_DE"}) {
    // The default locale is shared by the whole process, so it is set back after the loop. German
    // would otherwise expect the day first and a decimal comma.
    QLocale::setDefault(QLocale(QString::fromLatin1(locale)));
    double v = 0;
    ASSERT_TRUE(ReadDateLiteral(QStringLiteral("12/31/2004"), v)) << locale;
    EXPECT_EQ(v, EncodeDate(2004, 12, 31));
    EXPECT_FALSE(ReadDateLiteral(QStringLiteral("2004-12-31"), v));
    ASSERT_TRUE(ReadDateLiteral(QStringLiteral("1/2/04"), v));
    EXPECT_EQ(v, EncodeDate(2004, 1, 2));
    // Times are fractions of a day: 12:00AM is 0 and 12:30PM is 12.5 / 24.
    ASSERT_TRUE(ReadTimeLiteral(QStringLiteral("12:00AM"), v));
    EXPECT_EQ(v, 0.0);
    ASSERT_TRUE(ReadTimeLiteral(QStringLiteral("12:30PM"), v));
    EXPECT_DOUBLE_EQ(v, 12.5 / 24.0);
    ASSERT_TRUE(ReadTimeLiteral(QStringLiteral("10:30"), v));
    EXPECT_DOUBLE_EQ(v, 10.5 / 24.0);
    // Text without the shape of a date returns false, so it can be read as something else; a full
    // date with impossible parts throws.
    EXPECT_FALSE(ReadDateLiteral(QStringLiteral("1/2"), v));
    EXPECT_THROW(ReadDateLiteral(QStringLiteral("13/45/2004"), v), EFormulaError);
    // A date with a time is written as a sum in parentheses, which the formula language can read
    // back.
    EXPECT_EQ(FormulaDateText(EncodeDate(2004, 12, 31) + 10.5 / 24.0, true), QStringLiteral("(12/31/2004+10:30AM)"));
    EXPECT_EQ(FormulaDateText(EncodeDate(2004, 1, 2) + 0.25 / 24.0, true), QStringLiteral("(01/02/2004+12:15AM)"));
    EXPECT_EQ(FormulaDateText(EncodeDate(2004, 1, 2) + 12.25 / 24.0, false), QStringLiteral("01/02/2004"));
    EXPECT_EQ(FormulaNumberText(1.5), QStringLiteral("1.5"));
    // Numbers are written with up to 15 significant digits and without an exponent.
    EXPECT_EQ(FormulaNumberText(double(1.2f)), QStringLiteral("1.20000004768372"));
    EXPECT_EQ(FormulaNumberText(1e20), QStringLiteral("100000000000000000000"));
    EXPECT_EQ(FormulaNumberText(1.5e-7), QStringLiteral("0.00000015"));
  }
  QLocale::setDefault(QLocale::c());
  // Two-digit years fall from 50 years before to 49 after the current one.
  double v = 0;
  // If the current year were 2030, 79 would read as 2079 and 80 as 1980. Years 50 after and 50
  // before share their last two digits, so the second case tests the other edge of the window.
  const int yy = (year + 49) % 100;
  ReadDateLiteral(QStringLiteral("1/1/%1").arg(yy, 2, 10, QLatin1Char('0')), v);
  int y, m, d;
  DecodeDate(v, y, m, d);
  EXPECT_EQ(y, year + 49);
  ReadDateLiteral(QStringLiteral("1/1/%1").arg((year + 50) % 100, 2, 10, QLatin1Char('0')), v);
  DecodeDate(v, y, m, d);
  EXPECT_EQ(y, year - 50);
}

TEST_F(ParserTest, DateLiteralsInFormulasCompareWithBarDatesAndArithmeticStaysArithmetic)
{
  auto chart = MakeChart(3, Rising);  // bars dated 45000, 45001, 45002
  ns.SetChart(chart.get());
  int y, m, d;
  DecodeDate(45001.0, y, m, d);
  const QString us = QString::asprintf("%d/%d/%04d", m, d, y);
  // DT(1) is the date one bar before the last, 45001; DT() is that of the last bar, 45002.
  EXPECT_EQ(ns.DefineFormula(QStringLiteral("T = DT(1) = ") + us)->GetValue(), 1.0);
  EXPECT_EQ(ns.DefineFormula(QStringLiteral("T = DT(1) = ") + FormulaDateText(45001.0, false))->GetValue(), 1.0);
  EXPECT_EQ(ns.DefineFormula(QStringLiteral("T = DT() = ") + FormulaDateText(45002.0, true))->GetValue(), 1.0);
  // A date literal is a day number, so taking 1 away gives the day before.
  EXPECT_EQ(ns.DefineFormula(QStringLiteral("T = ") + us + QStringLiteral("-1"))->GetValue(), 45000.0);
  // Numbers joined by "-" are subtractions, whatever their digits.
  const struct {
    const char* text;
    double value;
  } sums[] = {{"1000-10-10", 980.0}, {"2000-13-40", 1947.0}, {"2004-12-31", 1961.0}, {"(2004-12-31+1)", 1962.0}};
  for (const auto& c : sums)
    EXPECT_EQ(ns.DefineFormula(QStringLiteral("T = ") + QString::fromLatin1(c.text))->GetValue(), c.value) << c.text;
}

}  // namespace
