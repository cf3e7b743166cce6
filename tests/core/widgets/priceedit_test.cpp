#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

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
  const Case cases[] = {
      {-2, 101.75f, "101 3"},       {-5, -99.5f, "-99 16"},   {-8, 3.5f, "3 1/2"},
      {32, 101.515625f, "101165"},  {2, -12.5f, "-12.50"},    {-24, 101.05f, "101 0100"},
  };
  TSimplePriceEdit edit;
  for (const auto& c : cases) {
    edit.SetPrice(c.code, c.price);
    EXPECT_EQ(edit.PriceFormat(), c.code);
    EXPECT_EQ(edit.text(), QString::fromLatin1(c.shown)) << c.code;
    EXPECT_FLOAT_EQ(float(edit.GetPrice()), c.price) << c.code;
  }
}

TEST(SimplePriceEdit, TypedPrices)
{
  struct Case { int32_t code; const char* typed; const char* kept; double value; };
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
  ASSERT_FALSE(seen.isEmpty());
  for (const QString& t : seen)
    EXPECT_FALSE(t.contains(QLatin1Char('q'))) << t.toStdString();
  EXPECT_EQ(edit.text(), QStringLiteral("7"));
}
