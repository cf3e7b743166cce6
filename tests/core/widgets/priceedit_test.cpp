/*
 * Checks three price editors. TSimplePriceEdit is one text field that filters what is typed and
 * reads it by a price format code. TPriceEditValue holds a price as a whole part and a fraction
 * counted in units of a denominator, with rounding, limits and spinning but no widgets. TPriceEdit
 * puts two text fields and spin buttons on top of such a model, so its tests compare the fields
 * with the model's state.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QLabel>
#include <QTest>
#include <QToolButton>

#include "core/widgets/priceedit.h"
#include "core/text/priceformat.h"

TEST(SimplePriceEdit, StartsEmptyWithCodeOne)
{
  TSimplePriceEdit edit;
  EXPECT_EQ(edit.PriceFormat(), 1);
  EXPECT_TRUE(edit.text().isEmpty());
  EXPECT_EQ(edit.GetPrice(), 0.0);
}

TEST(SimplePriceEdit, ShowsPricesWithBlanksForMarks)
{
  struct Case { int32_t code; float price; const char* shown; };
  // The code decides what the digits after the blank mean: for -2 they are quarters, so 101.75 is
  // "101 3"; for -5 they are thirty-seconds, so a half is 16. Code 32 runs the parts together:
  // 101165 is 101 and 16.5 / 32 = 0.515625.
  const Case cases[] = {
      {-2, 101.75f, "101 3"},       {-5, -99.5f, "-99 16"},   {-8, 3.5f, "3 1/2"},
      {32, 101.515625f, "101165"},  {2, -12.5f, "-12.50"},    {-24, 101.05f, "101 0100"},
  };
  TSimplePriceEdit edit;
  for (const auto& c : cases) {
    edit.SetPrice(c.code, c.price);
    EXPECT_EQ(edit.PriceFormat(), c.code);
    EXPECT_EQ(edit.text(), QString::fromLatin1(c.shown)) << c.code;
    // Compared as float, since the price went in as one and 101.05 has no exact binary form.
    EXPECT_FLOAT_EQ(float(edit.GetPrice()), c.price) << c.code;
  }
}

TEST(SimplePriceEdit, TypedPrices)
{
  struct Case { int32_t code; const char* typed; const char* kept; double value; };
  // Letters, a repeated mark and a minus past the start are dropped while typing. The comma is
  // dropped too, so "1,25" becomes 125 and not 1.25. With a minus the fraction counts away from
  // zero: "-5 2" is -5.5.
  const Case cases[] = {
      {-2, "101 3", "101 3", 101.75},
      {-2, "-5 2", "-5 2", -5.5},
      {-2, "1..5//2", "1.5/2", 0.0},  // a decimal text with a "/" reads as nothing
      {-8, "3  1//2", "3 1/2", 3.5},
      {32, "101165", "101165", 101.515625},
      {44, "-101163", "-101163", -(101 + 16.3 / 32)},
      {2, "1a2-.5x", "12.5", 12.5},
      {2, "1,25", "125", 125},
      {100, "15", "15", 1500},
  };
  for (const auto& c : cases) {
    TSimplePriceEdit edit;
    // Sets the format code, which the filter and the reading depend on; the price text it writes
    // is then cleared so that only typed characters remain.
    edit.SetPrice(c.code, 0);
    edit.clear();
    QTest::keyClicks(&edit, QString::fromLatin1(c.typed));
    EXPECT_EQ(edit.text(), QString::fromLatin1(c.kept)) << c.typed;
    EXPECT_DOUBLE_EQ(edit.GetPrice(), c.value) << c.typed;
  }
}

TEST(SimplePriceEdit, CaretStaysWhereTheDroppedCharacterWas)
{
  TSimplePriceEdit edit;
  edit.SetPrice(-2, 0);
  edit.clear();
  QTest::keyClicks(&edit, "1013");
  edit.setCursorPosition(3);
  // The refused x must not push the caret to the end, or the blank typed next would land behind
  // the 3 and the price would read differently.
  QTest::keyClicks(&edit, "x");
  EXPECT_EQ(edit.text(), QStringLiteral("1013"));
  EXPECT_EQ(edit.cursorPosition(), 3);
  QTest::keyClicks(&edit, " ");
  EXPECT_EQ(edit.text(), QStringLiteral("101 3"));
  EXPECT_EQ(edit.cursorPosition(), 4);
  EXPECT_DOUBLE_EQ(edit.GetPrice(), 101.75);
}

TEST(SimplePriceEdit, ChangeSignalCarriesTheFilteredText)
{
  TSimplePriceEdit edit;
  QStringList seen;
  QObject::connect(&edit, &QLineEdit::textChanged, [&](const QString& t) { seen << t; });
  QTest::keyClicks(&edit, "7q");
  // Without this the loop below could pass with nothing to look at.
  ASSERT_FALSE(seen.isEmpty());
  for (const QString& t : seen)
    EXPECT_FALSE(t.contains(QLatin1Char('q'))) << t.toStdString();
  EXPECT_EQ(edit.text(), QStringLiteral("7"));
}

TEST(PriceEditValue, ValueAndDenominator)
{
  struct Case { double value; int32_t denominator; const char* whole; const char* fraction; double back; };
  // The fraction is rounded to whole units: 0.515625 * 64 = 33, and 0.999 * 64 = 63.9 becomes 64,
  // which carries to -8 and 0. Denominators 100 and 1000 show leading zeros ("05"), 8 and 64 do
  // not. The sign stands in the whole text and covers the fraction as well.
  const Case cases[] = {
      {1.2, 100, "1", "20", 1.2},
      {2.9999998, 100, "3", "00", 3.0},   // a fraction that rounds up carries
      {-1.25, 100, "-1", "25", -1.25},
      {-0.001, 100, "0", "00", 0.0},       // rounds to nothing: no sign
      {5.05, 100, "5", "05", 5.05},
      {3.625, 8, "3", "5", 3.625},
      {101.515625, 64, "101", "33", 101.515625},
      {-7.999, 64, "-8", "0", -8.0},
      {7.4, 1, "7", "0", 7.0},
      {12.3456, 1000, "12", "346", 12.346},
  };
  for (const auto& c : cases) {
    TPriceEditValue v;
    // The denominator goes in first, so the value is rounded in the units of the case.
    v.SetDenominator(c.denominator);
    v.SetValue(c.value);
    EXPECT_EQ(v.WholeText(), QString::fromLatin1(c.whole)) << c.value << " " << c.denominator;
    EXPECT_EQ(v.FractionText(), QString::fromLatin1(c.fraction)) << c.value << " " << c.denominator;
    EXPECT_NEAR(v.Value(), c.back, 1e-9) << c.value << " " << c.denominator;
  }
}

TEST(PriceEditValue, DenominatorChangeKeepsTheValue)
{
  TPriceEditValue v;
  v.SetValue(1.2);
  v.SetDenominator(32);
  EXPECT_EQ(v.WholeValue(), 1);
  // 0.2 * 32 = 6.4 is rounded to 6, so the value is kept only as closely as the new units allow.
  EXPECT_EQ(v.FractionValue(), 6);   // 6/32 = 0.1875
  EXPECT_FALSE(v.DecimalStyle());
  v.SetDenominator(0);
  // A denominator of 0 leaves no unit to count in, and Value answers 0 instead of dividing by it.
  EXPECT_EQ(v.Value(), 0.0);
}

TEST(PriceEditValue, Spins)
{
  enum Op { WholeUp, WholeDown, FractionUp, FractionDown };
  struct Case { int32_t whole, fraction, maxWhole; bool carry; Op op; int32_t wantWhole, wantFraction; };
  // With carry, passing 99 or 0 moves the whole part along; without it the fraction just goes
  // round. At 0 there is nothing to borrow, so 0.00 spun down becomes 0.99. A MaxWhole of 0 means
  // no upper limit, which is why 9 goes on to 10.
  const Case cases[] = {
      {2, 99, 0, true, FractionUp, 3, 0},
      {2, 99, 0, false, FractionUp, 2, 0},
      {2, 0, 0, true, FractionDown, 1, 99},
      {2, 0, 0, false, FractionDown, 2, 99},
      {0, 0, 0, true, FractionDown, 0, 99},
      {2, 40, 0, true, FractionUp, 2, 41},
      {5, 0, 5, true, WholeUp, 0, 0},      // wraps at MaxWhole
      {4, 0, 5, true, WholeUp, 5, 0},
      {9, 0, 0, true, WholeUp, 10, 0},
      {0, 10, 0, true, WholeDown, 0, 10},  // never below 0
  };
  for (const auto& c : cases) {
    TPriceEditValue v;
    // The limit is set before the whole value, which is held to it.
    v.SetMaxWhole(c.maxWhole);
    v.SetWholeValue(c.whole);
    v.SetFractionValue(c.fraction);
    v.SpinWithCarry = c.carry;
    int changes = 0;
    // Hooked up after the setters, so only the spin's own calls are counted.
    v.OnChange = [&] { ++changes; };
    switch (c.op) {
    case WholeUp: v.SpinWhole(true); break;
    case WholeDown: v.SpinWhole(false); break;
    case FractionUp: v.SpinFraction(true); break;
    case FractionDown: v.SpinFraction(false); break;
    }
    EXPECT_EQ(v.WholeValue(), c.wantWhole) << int(&c - cases);
    EXPECT_EQ(v.FractionValue(), c.wantFraction) << int(&c - cases);
    // Holds for the spin down at 0 as well: OnChange runs even when the numbers stay the same.
    EXPECT_GT(changes, 0) << int(&c - cases);
  }
}

TEST(PriceEditValue, Limits)
{
  TPriceEditValue v;
  v.SetWholeValue(-3);
  // The setter for the whole part stops at 0; negative prices come in through SetValue.
  EXPECT_EQ(v.WholeValue(), 0);
  v.SetWholeValue(40);
  v.SetMaxWhole(12);
  // Lowering the limit also pulls down a value that is already set.
  EXPECT_EQ(v.WholeValue(), 12);
  v.SetFractionValue(250);
  // The highest fraction is one unit below the denominator, 99 for the starting 100.
  EXPECT_EQ(v.FractionValue(), 99);
  v.SetFractionValue(-1);
  EXPECT_EQ(v.FractionValue(), 0);
}

TEST(PriceEdit, StartsAtOnePointTwoInDecimalStyle)
{
  TPriceEdit edit;
  EXPECT_EQ(edit.height(), 22);
  EXPECT_EQ(edit.WholeEdit()->text(), QStringLiteral("1"));
  EXPECT_EQ(edit.FractionEdit()->text(), QStringLiteral("20"));
  EXPECT_EQ(edit.Separator()->text(), QStringLiteral("."));
  EXPECT_TRUE(edit.toolTip().isEmpty());
  // 0.20 becomes 6/32, and the separator and tool tip follow, as this is no longer a decimal
  // style.
  edit.SetDenominator(32);
  EXPECT_EQ(edit.FractionEdit()->text(), QStringLiteral("6"));
  EXPECT_EQ(edit.Separator()->text(), QStringLiteral("'"));
  EXPECT_EQ(edit.toolTip(), QStringLiteral("1/32"));
}

TEST(PriceEdit, TypingKeepsDigitsAndALeadingMinus)
{
  TPriceEdit edit;
  QSignalSpy changed(&edit, &TPriceEdit::Changed);
  edit.FractionEdit()->clear();
  QTest::keyClicks(edit.FractionEdit(), QStringLiteral("1a2"));
  EXPECT_EQ(edit.FractionEdit()->text(), QStringLiteral("12"));
  // The typed text and the model differ until TakeTypedFraction runs.
  EXPECT_EQ(edit.Model().FractionValue(), 20);   // taken when the edit is left
  edit.TakeTypedFraction();
  EXPECT_EQ(edit.Model().FractionValue(), 12);

  edit.WholeEdit()->clear();
  QTest::keyClicks(edit.WholeEdit(), QStringLiteral("-4x-2"));
  EXPECT_EQ(edit.WholeEdit()->text(), QStringLiteral("-42"));
  // The minus belongs to the whole price, so -42 and 12 make -42.12, not -41.88.
  EXPECT_NEAR(edit.Value(), -42.12, 1e-9);
  EXPECT_GT(changed.count(), 0);

  // A spin takes the typed fraction first.
  edit.FractionEdit()->setText(QStringLiteral("99"));
  // 99 plus one carries into the whole part. The count runs away from zero for a negative price,
  // so -42.99 becomes -43.00.
  edit.FractionUp()->click();
  EXPECT_EQ(edit.WholeEdit()->text(), QStringLiteral("-43"));
  EXPECT_EQ(edit.FractionEdit()->text(), QStringLiteral("00"));
}
