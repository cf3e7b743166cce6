/*
 * Checks small helpers for numbers and strings: tolerant and strict number reading, ranges and
 * swaps, removal of characters, splitting, prefix comparison and the sorting of interval names.
 * The number reading tests keep a TCommaLocale object alive from start to end, so their results
 * are taken with it in place. Some helpers return a new string, while NextToken and CutHead also
 * shorten the string they are given, which makes the order of those calls matter.
 */
#include "core/text/numberhelpers.h"
#include "core/text/texthelpers.h"

#include <gtest/gtest.h>

#include "support/commalocale.h"

namespace {
TEST(NumberHelpers, StrToFloatAnySepInAnyLocale)
{
  const TCommaLocale comma;
  // Either a comma or a point may be the decimal separator.
  struct Case {
    const char* text;
    double value;
  } good[] = {{"1,25", 1.25}, {"1.25", 1.25}, {" -0,5 ", -0.5}, {"+3", 3.0}, {"2e3", 2000.0},
              {".5", 0.5}};
  for (const Case& c : good)
    EXPECT_DOUBLE_EQ(StrToFloatAnySep(c.text), c.value) << c.text;
  // Two separators are refused even when one could be for grouping, and so are inf, nan and 0x10,
  // which strtod would accept.
  for (const char* bad : {"1.000,5", "1.2.3", "1,2,3", "", "abc", "1x", "inf", "nan", "0x10", "-"})
    EXPECT_THROW(StrToFloatAnySep(bad), EConvertError) << bad;
  // The conversion error is a standard exception.
  EXPECT_THROW(StrToFloatAnySep("x"), std::exception);
}

TEST(NumberHelpers, NumberTextAndValue)
{
  const TCommaLocale comma;
  // Characters that don't belong to a number are dropped, the comma too. A minus counts only
  // before the first digit, so 12-3 gives 123, and a second point is skipped: 12.5.3 gives 12.53.
  // Text without digits becomes 0.
  struct Case {
    const char* text;
    const char* number;
  } cases[] = {{"abc-12.5.3x", "-12.53"}, {".5", "0.5"}, {"x", "0"}, {"-", "0"},
               {"", "0"},                 {"a-b-7", "-7"}, {"12-3", "123"}, {"-.5", "-.5"},
               {"$1,234.50", "1234.50"}};
  for (const Case& c : cases)
    EXPECT_EQ(NumberText(c.text), QString(c.number)) << c.text;
  EXPECT_DOUBLE_EQ(NumberValue("abc-12.5.3x"), -12.53);
  EXPECT_DOUBLE_EQ(NumberValue("-.5"), -0.5);
  EXPECT_DOUBLE_EQ(NumberValue("x"), 0.0);
  // A minus and a point with no digit are an error, unlike x, which counts as 0.
  EXPECT_THROW(NumberValue("-."), EConvertError);
}

TEST(NumberHelpers, RangesAndSwaps)
{
  // The value comes first; the two bounds may stand in either order and both belong to the range.
  EXPECT_TRUE(IntBetween(5, 10, 5));
  EXPECT_TRUE(IntBetween(5, 5, 10));
  EXPECT_FALSE(IntBetween(11, 10, 5));
  EXPECT_FALSE(IntBetween(4, 5, 10));
  EXPECT_TRUE(FloatBetween(-1.5, -1.0, -2.0));
  EXPECT_FALSE(FloatBetween(-2.01, -1.0, -2.0));
  int32_t a = 1, b = -2;
  SwapInts(a, b);
  EXPECT_EQ(a, -2);
  EXPECT_EQ(b, 1);
  // The sizes are so far apart that a swap done by adding and subtracting would lose the 0.25.
  double x = 0.25, y = 1e300;
  SwapDoubles(x, y);
  EXPECT_EQ(x, 1e300);
  EXPECT_EQ(y, 0.25);
  EXPECT_DOUBLE_EQ(NaturalLog(1.0), 0.0);
  EXPECT_NEAR(NaturalLog(10.0), 2.302585092994046, 1e-12);
  EXPECT_NEAR(ExpValue(1.0), 2.718281828459045, 1e-12);
  EXPECT_NEAR(ExpValue(-2.0), 0.1353352832366127, 1e-12);
  EXPECT_DOUBLE_EQ(ExpValue(NaturalLog(123.5)), 123.5);
}

TEST(TextHelpers, CleaningAndNames)
{
  EXPECT_EQ(RemoveChar("a%b%%c", '%'), "abc");
  EXPECT_EQ(ReplaceChar("a,b,c", ',', '.'), "a.b.c");
  EXPECT_EQ(RemoveBlanks(" 1 2 % "), "12%");
  EXPECT_EQ(StripChar('-', "-1-2-"), "12");
  // These two stop at the first null character, so the c behind it is lost.
  EXPECT_EQ(RemoveCharFrom(QString("a-b") + QChar(0) + "-c", '-'), "ab");
  EXPECT_EQ(RemoveBlanksFrom(QString(" a b") + QChar(0) + " c"), "ab");
  EXPECT_EQ(ByteToStr(uint8_t(255)), "255");
  EXPECT_EQ(ByteToStr(true), "1");
  EXPECT_EQ(ByteToStr(false), "0");
  // The name is cut at its first point, not its last, and points in a folder name don't count.
  EXPECT_EQ(FileNameNoExt("C:\\data\\ES.day.csv"), "ES");
  EXPECT_EQ(FileNameNoExt("/x.y/chart"), "chart");
  EXPECT_EQ(FileNameNoExt("noext"), "noext");
  EXPECT_EQ(CommaIfNotEmpty("  "), "");
  EXPECT_EQ(CommaIfNotEmpty(" a"), ",");
}

TEST(TextHelpers, Splitting)
{
  struct SplitCase {
    const char* text;
    // A separator at the end adds no empty part, but one at the start or a doubled one does. A
    // lone separator gives one empty part and an empty text gives none.
    QStringList parts;
  } splits[] = {{"a;b;", {"a", "b"}}, {";a", {"", "a"}}, {"", {}}, {"a;;b", {"a", "", "b"}},
                {";", {""}}, {"abc", {"abc"}}};
  for (const SplitCase& c : splits)
    EXPECT_EQ(SplitString(c.text, ';'), c.parts) << c.text;

  QString head, tail;
  SplitAtFirst("k=v=w", '=', head, tail);
  EXPECT_EQ(head, "k");
  EXPECT_EQ(tail, "v=w");
  // Without a separator the tail must be cleared, as it still holds v=w from the call before.
  SplitAtFirst("kv", '=', head, tail);
  EXPECT_EQ(head, "kv");
  EXPECT_EQ(tail, "");

  QString s = "  ab,cd\tef ";
  EXPECT_EQ(NextToken(s, "\t,"), "ab");
  EXPECT_EQ(NextToken(s, "\t,"), "cd");
  EXPECT_EQ(NextToken(s, "\t,"), "ef");
  EXPECT_EQ(s, "");

  QString first, second, third, fourth;
  // The tab is trimmed as a blank, the doubled comma leaves the third field empty, and the fifth
  // value is ignored.
  EXPECT_TRUE(SplitFourFields(" 1 ,\t2,,3 ,4", first, second, third, fourth));
  EXPECT_EQ(QStringList({first, second, third, fourth}), QStringList({"1", "2", "", "3"}));

  struct CutCase {
    const char* text;
    const char* head;
    const char* rest;
  } cuts[] = {{"=x", "", "=x"}, {"a=b=c", "a", "b=c"}, {"a", "", "a"}, {"ab", "", "ab"},
              {"a=", "a", ""}};
  // The separator is removed only when something stands before it; otherwise the head is empty and
  // the text stays whole.
  for (const CutCase& c : cuts) {
    QString t = c.text;
    EXPECT_EQ(CutHead(t, '='), QString(c.head)) << c.text;
    EXPECT_EQ(t, QString(c.rest)) << c.text;
  }
}

TEST(TextHelpers, ComparePrefixAndIntervals)
{
  // Only the length of the shorter text is compared, without regard to case, so an empty text
  // matches anything.
  EXPECT_EQ(ComparePrefix("Abs", "ABSOLUTE"), 0);
  EXPECT_EQ(ComparePrefix("absolute", "ABS"), 0);
  EXPECT_EQ(ComparePrefix("", "x"), 0);
  EXPECT_NE(ComparePrefix("Abt", "ABSOLUTE"), 0);
  EXPECT_NE(ComparePrefix("b", "a"), 0);

  // Numbers come first and sort by value, so 5 stands before 60, and a repeat is dropped. In the
  // next call Daily and daily count as repeats and the earlier spelling stays.
  EXPECT_EQ(SortIntervalNames({"MONTHLY", "60", "DAILY", "5", "WEEKLY", "60"}),
            QStringList({"5", "60", "DAILY", "WEEKLY", "MONTHLY"}));
  EXPECT_EQ(SortIntervalNames({"monthly", "yearly", "120", "Daily", "15", "quarterly", "daily"}),
            QStringList({"15", "120", "Daily", "quarterly", "yearly", "monthly"}));
}
}  // namespace
