/*
 * Checks the writing of prices as text and the reading of that text, both steered by a numeric
 * code that selects decimals, whole multiples, 32nds or other fractions. Fixed tables pin single
 * texts, then grids and random prices are written, read and compared within the step and tolerance
 * the helpers work out per code. Further tests cover refused texts, infinite values, denominators
 * and tick sizes, fraction reduction and the C locale. Only the locale test changes state outside
 * itself, and it puts that back.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "core/text/priceformat.h"

namespace {

struct FormatCase {
  int32_t code;
  bool keepBlanks;
  bool fractionOnly;
  float price;
  const char* text;
};

// Every code with a text of its own, and one unknown code of 5 or more.
const int32_t kCodes[] = {0,  1,  2,  3,  4,  5,  6,  7,  10, 100, 1000, 10000, 32,
                          44, -1, -2, -3, -4, -5, -6, -7, -8, -24, -11, 99};

// Smallest step a code's text can show.
double ShownStep(int32_t code)
{
  // The code is the number of decimals, so code 2 has a step of 0.01.
  if (code >= 1 && code <= 4)
    return std::pow(10.0, -code);
  if (code >= 5 && code <= 7)
    return 1e-5;  // prices are rounded to five decimals first
  if (code == 99)
    return 1e-4;
  // These codes are their own step: 12346 under code 10 is shown as 1235.
  if (code == 10 || code == 100 || code == 1000 || code == 10000)
    return code;
  // The last digit is 0 or 5, a half of a 32nd: 101165 is 101 + 16.5/32.
  if (code == 32 || code == -6)
    return 1.0 / 64;
  // The last digit counts tenths of a 32nd: 101163 is 101 + 16.3/32.
  if (code == 44)
    return 1.0 / 320;
  // The code is the power of two: -2 gives 1/4 and -5 gives 1/32.
  if (code <= -1 && code >= -5)
    return std::ldexp(1.0, code);
  if (code == -7)
    return 1.0 / 128;
  if (code == -8)
    return 1.0 / 256;
  // The four digits after the mark count 2000ths, so 101.05 is written 101`0100.
  if (code == -24)
    return 1.0 / 2000;
  return 1;  // 0 and -11
}

// Largest distance between a price and the value its text reads back as.
double Tolerance(int32_t code, double price)
{
  // Rounding moves a price by half a step at most. For code 2 and a price of 1 the sum is 0.005 +
  // 0.000005 + 0.000000001; the last part grows with the price to cover floating-point error.
  double t;
  if (code == 32)
    t = 1.0 / 32;  // the 32nds are cut, not rounded
  else if (code == -11)
    t = 1;  // whole part only
  else
    t = ShownStep(code) / 2;
  // plus the rounding to five decimals that comes first
  return t + 5e-6 + 1e-9 * std::max(1.0, std::fabs(price));
}

QString EditForm(QString text)
{
  // The text is passed by value, so the caller's string keeps its marks while the result has
  // blanks: 101`3 becomes 101 3.
  return text.replace(kPriceMark, QLatin1Char(' '));
}

}  // namespace

TEST(PriceFormat, Texts)
{
  // Several rows sit where rounding must carry. 101.875 under -2 is 407.5 quarters, which becomes
  // 408 and so 102`0. Under 44, 15.97 thirty-seconds become 16.0 and give 160, while 31.96 become
  // 32.0 and move into the whole part as 102000. Codes -7 and -8 reduce their fraction and leave
  // out a zero part, hence 3 1/2, 1/4 and 3. Code 99 writes four decimals, while -99 gives an
  // empty text.
  const FormatCase cases[] = {
      {2, false, false, 12.5f, "12.50"},
      {2, true, false, 12.5f, "  12.50"},
      {0, false, false, 12.4f, "12"},
      {1, false, false, 3.26f, "3.3"},
      {3, false, false, -1.5f, "-1.500"},
      {3, true, false, -1.5f, "-   1.500"},
      {4, false, false, 1.23456f, "1.2346"},
      {5, false, false, 1.5f, "1.50000"},
      {6, false, false, 2.5f, "2.500000"},
      {7, false, false, 0.5f, "0.5000000"},
      {99, false, false, 1.5f, "1.5000"},
      {-99, false, false, 1.5f, ""},
      {-99, false, false, -1.5f, ""},
      {10, false, false, 12346.0f, "1235"},
      {100, false, false, 12345.0f, "123"},
      {1000, false, false, 1600.0f, "2"},
      {10000, false, false, 123456.0f, "12"},
      {10000, true, false, 123456.0f, "   12"},
      {-2, false, false, 101.75f, "101`3"},
      {-2, false, false, 101.875f, "102`0"},
      {-2, false, false, -101.75f, "-101`3"},
      {-2, true, false, -5.5f, "-   5`2"},
      {-5, false, false, 99.5f, "99`16"},
      {-5, false, false, 99.03125f, "99`01"},
      {-5, false, false, 1.999f, "2`00"},
      {-4, false, false, 0.0625f, "0`01"},
      {-3, false, false, 12.375f, "12`3"},
      {-1, false, false, 7.5f, "7`1"},
      {-2, false, true, 1.5f, "0`6"},
      {-5, false, true, 2.25f, "0`72"},
      {32, false, false, 101.515625f, "101165"},
      {32, false, false, 101.5f, "101160"},
      {32, true, false, 101.5f, " 101160"},
      {32, false, false, -101.515625f, "-101165"},
      {32, false, false, 0.03125f, "0010"},
      {44, false, false, 101.5f, "101160"},
      {44, false, false, 101.0 + 16.3 / 32, "101163"},
      {44, false, false, 101.0 + 31.96 / 32, "102000"},
      {44, false, false, 101.0 + 15.97 / 32, "101160"},
      {44, false, false, -0.5f, "-0160"},
      {-6, false, false, 101.515625f, "101165"},
      {-6, false, false, 101.51f, "101165"},
      {32, false, false, 101.51f, "101160"},
      {-6, false, false, 101.999f, "102000"},
      {-8, false, false, 3.5f, "3 1/2"},
      {-8, false, false, 0.25f, "1/4"},
      {-8, false, false, 3.001f, "3"},
      {-8, false, false, 0.0f, "0"},
      {-8, false, false, -0.25f, "-1/4"},
      {-8, false, false, 2.0f + 3.0f / 256, "2 3/256"},
      {-7, false, false, 4.999f, "5"},
      {-7, false, false, 1.0f + 6.0f / 128, "1 3/64"},
      {-24, false, false, 101.05f, "101`0100"},
      {-24, false, false, 0.9999f, "1`0000"},
      {-24, false, false, 7.5f, "7`1000"},
      {-11, false, false, 5.75f, "5`"},
      {-11, false, true, -5.75f, "-5`"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FormatPrice(c.code, c.keepBlanks, c.fractionOnly, c.price), QString::fromLatin1(c.text))
        << "code " << c.code << " price " << c.price;
}

TEST(PriceFormat, ReadsTexts)
{
  // The digits after a mark or blank are counted in the code's own fraction: 0`6 under -2 is 6/4,
  // and 12 5 under 2 is 12 + 5/100. A written denominator wins over the code, so 101`3/8 is
  // 101.375 even under -2. Under 32, 160 is a plain number, while -0160 under 44 has a whole part
  // of 0 and reads as -0.5.
  struct Case { const char* text; int32_t code; double value; };
  const Case cases[] = {
      {"101 3", -2, 101.75},      {"101`3/8", -2, 101.375},  {"1.5", -2, 1.5},
      {"-5 2", -2, -5.5},         {"-   5`2", -2, -5.5},     {"  7  ", 0, 7},
      {"3 1/2", -8, 3.5},         {"1/4", -8, 0.25},         {"-1/4", -8, -0.25},
      {"101165", 32, 101.515625}, {"101160", 44, 101.5},     {"101163", 44, 101 + 16.3 / 32},
      {"-0160", 44, -0.5},        {"101165", -6, 101.515625}, {"160", 32, 160},
      {"1235", 10, 12350},        {"1.5", 100, 150},         {"12", 10000, 120000},
      {"101`0100", -24, 101.05},  {"101 0100", -24, 101.05}, {"101` 100", -24, 101.05},
      {"5`", -11, 5},             {"- 12.50", 2, -12.5},     {"1 . 25", 2, 1.25},
      {"12 5", 2, 12.05},         {"0`6", -2, 1.5},          {"", 2, 0},
      {"3/", -8, 3},
  };
  for (const auto& c : cases)
    EXPECT_DOUBLE_EQ(ParsePrice(QString::fromLatin1(c.text), c.code), c.value)
        << "text \"" << c.text << "\" code " << c.code;
}

TEST(PriceFormat, BadTextsGiveZero)
{
  // A refused text gives 0, the same result as an empty text or a real zero price, so a caller
  // can't tell them apart by the value.
  const char* texts[] = {"abc", "1,5", "12a", "1.2.3", "--5", "5-", "+5", "3/0", "1/2/3",
                         "101 3/x", "1`2`3", "1e5", ".", "-", "nan.", "0x10", "1 2-3"};
  for (int32_t code : {2, -2, -8, 32, 44, -24, 100}) {
    for (const char* t : texts)
      EXPECT_EQ(ParsePrice(QString::fromLatin1(t), code), 0.0) << "\"" << t << "\" code " << code;
    // QChar::isDigit accepts these characters, so a reader relying on it alone would let them
    // through.
    EXPECT_EQ(ParsePrice(QString::fromUtf8("\xef\xbc\x91\xef\xbc\x92"), code), 0.0);  // full-width digits
  }
}

// Prices on the step of each code come back exactly, in every text form the
// system writes: blanks removed or kept, and the edit's form with blanks for marks.
TEST(PriceFormat, RoundTripOnTheGrid)
{
  for (int32_t code : kCodes) {
    const double step = ShownStep(code);
    // The codes from 10 up have a step above 1, where 1/step rounds to 0; the lower bound keeps n
    // at 1.
    const double n = std::max(1.0, std::round(1 / step));  // steps per whole unit
    // The multiples lie at zero, around the middle of a unit and on both sides of whole units,
    // where a carry goes wrong first. For code -2, n is 4 and 7 * n + 3 is 31 quarters, or 7.75.
    const double ms[] = {0,         1,          2,           3,           std::floor(n / 2),
                         n - 1,     n,          n + 1,       2 * n - 1,   7 * n + 3,
                         100 * n - 1, 101 * n + std::floor(n / 2), 4095 * n + 1,
                         65535 * n + n - 1, 2097151};
    for (double m : ms) {
      // For code -8 this leaves out 65535 * 256 + 255, which is 16777215.
      if (m >= 4194304)
        continue;  // beyond what a float holds on this step
      for (double sign : {1.0, -1.0}) {
        // With m 0 and sign -1 this is negative zero, which compares equal to 0.
        const float x = float(sign * m * step);
        for (bool keep : {false, true}) {
          const QString text = FormatPrice(code, keep, false, x);
          ASSERT_FALSE(text.isEmpty()) << code;
          const double p = ParsePrice(text, code);
          // Code -11 writes no fraction, so it is held against the whole part. For the others p is
          // narrowed to float first: a decimal such as 0.01 differs as a double from the float
          // nearest to it.
          if (code == -11)
            EXPECT_EQ(p, sign * std::floor(std::fabs(x))) << code << " " << text.toStdString();
          else
            EXPECT_EQ(float(p), x) << "code " << code << " text \"" << text.toStdString() << "\"";
          // Blanks in place of marks must give the very same double, so no tolerance is used.
          EXPECT_EQ(ParsePrice(EditForm(text), code), p) << code << " " << text.toStdString();
        }
      }
    }
  }
}

// Any price reads back within the shown step, and its text is stable: the value
// read back writes a text that reads back as the same value.
TEST(PriceFormat, RoundTripAnyPrice)
{
  // The fixed seed repeats the same prices from run to run, so a failure can be reproduced.
  std::mt19937 gen(20240614);
  std::vector<float> prices;
  std::uniform_real_distribution<double> wide(-20000, 20000), narrow(-3, 3);
  for (int i = 0; i < 300; ++i)
    prices.push_back(float(wide(gen)));
  for (int i = 0; i < 100; ++i)
    prices.push_back(float(narrow(gen)));
  // Just below a whole unit, where rounding carries into the whole part.
  for (float w : {0.0f, 1.0f, 99.0f, 101.0f, 4095.0f})
    for (float d : {0.00001f, 0.0001f, 0.0004f, 0.001f, 0.004f, 0.008f})
      for (float sign : {1.0f, -1.0f})
        prices.push_back(sign * (w + 1.0f - d));

  for (int32_t code : kCodes) {
    for (bool fractionOnly : {false, true}) {
      for (float x : prices) {
        const QString text = FormatPrice(code, false, fractionOnly, x);
        const double p = ParsePrice(text, code);
        EXPECT_NEAR(p, x, Tolerance(code, x))
            << "code " << code << " text \"" << text.toStdString() << "\"";
        // p is already on the code's grid, so a second write and read may not move it by another
        // step; only floating-point error is allowed.
        const double again = ParsePrice(FormatPrice(code, false, fractionOnly, float(p)), code);
        EXPECT_NEAR(again, p, 1e-9 * std::max(1.0, std::fabs(p))) << code << " " << text.toStdString();
        EXPECT_NEAR(ParsePrice(EditForm(text), code), p, 1e-12 * std::max(1.0, std::fabs(p)));
      }
    }
  }
}

// Code -6 with the whole value counted in fractions: every 64th from -320 to
// 320 reads back exactly, with blanks kept or removed.
TEST(PriceFormat, FractionOnlySixtyFourthsReadBack)
{
  // A multiple of 1/64 in this range is exact in both float and double, which allows a comparison
  // without tolerance.
  for (int k = -320 * 64; k <= 320 * 64; ++k) {
    const float x = float(k) / 64.0f;
    for (bool keep : {false, true}) {
      const QString text = FormatPrice(-6, keep, true, x);
      ASSERT_EQ(ParsePrice(text, -6), double(x)) << "text \"" << text.toStdString() << "\"";
    }
  }
  // 5.5 is 176 thirty-seconds: a whole part of 0, then 176, then 0 for no half. In the same way
  // 100 is 3200 thirty-seconds and gives 032000.
  EXPECT_EQ(FormatPrice(-6, false, true, -5.5f), QStringLiteral("-01760"));
  EXPECT_EQ(FormatPrice(-6, false, true, 100.0f), QStringLiteral("032000"));
  EXPECT_EQ(ParsePrice(QStringLiteral("032000"), -6), 100.0);
  // Texts with a whole part keep their reading.
  EXPECT_EQ(ParsePrice(QStringLiteral("101165"), -6), 101.515625);
  EXPECT_EQ(ParsePrice(QStringLiteral("0160"), -6), 0.5);
}

TEST(PriceFormat, ValuesThatAreNotFiniteReadAsZero)
{
  // 400 nines exceed the largest double, about 1.8e308, so the number would become infinite.
  const QString digits(400, QLatin1Char('9'));
  for (int32_t code : {2, 100, 10000, -2, 32}) {
    EXPECT_EQ(ParsePrice(digits, code), 0.0) << code;
    EXPECT_EQ(ParsePrice(QStringLiteral("-") + digits, code), 0.0) << code;
    EXPECT_EQ(ParsePrice(digits + QStringLiteral(".5"), code), 0.0) << code;
  }
  EXPECT_EQ(ParsePrice(QStringLiteral("12"), 100), 1200.0);
}

TEST(PriceFormat, NoTenthsDigitOfTen)
{
  // Every 32nds text ends in two digits of 32nds below 32 and one digit.
  for (int32_t code : {32, 44, -6}) {
    // The prices move by a hundredth of a 32nd from 7 to just under 8, so they pass each point
    // where the last digit rounds up. Near the end the whole part may become 8.
    for (int k = 0; k < 3200; ++k) {
      const float x = 7.0f + k / 3200.0f;
      const QString text = FormatPrice(code, false, false, x);
      ASSERT_GE(text.size(), 4);
      ASSERT_TRUE(text.startsWith(QLatin1String("7")) || text.startsWith(QLatin1String("8")))
          << text.toStdString();
      EXPECT_TRUE(std::all_of(text.begin(), text.end(), [](QChar c) { return c.isDigit(); }))
          << text.toStdString();
      // In 7165 this takes 16, the two digits before the last one.
      const int t = text.mid(text.size() - 3, 2).toInt();
      EXPECT_LT(t, 32) << text.toStdString();
      // A tenths digit printed as 10 would make the text five characters long.
      EXPECT_EQ(text.size(), 4) << "code " << code << " price " << x << " " << text.toStdString();
    }
  }
}

TEST(PriceFormat, DenominatorsAndTicks)
{
  struct Case { int32_t code; int32_t den; float tick; };
  // Code -4 gives 2 to the power 4, so 16 and a tick of 0.0625. The unknown code 12345 gets a
  // denominator of 10 and a tick of 1.
  const Case cases[] = {
      {0, 1, 1},         {1, 10, 0.1f},      {2, 100, 0.01f},   {3, 1000, 0.001f},
      {4, 10000, 0.0001f}, {5, 10, 1},       {7, 10, 1},        {10, 10, 1},
      {100, 10, 100},    {1000, 10, 1000},   {10000, 10, 1},    {32, 32, 1},
      {44, 10, 1},       {-1, 2, 0.5f},      {-4, 16, 0.0625f}, {-6, 64, 1.0f / 64},
      {-7, 128, 1.0f / 128}, {-8, 256, 1.0f / 256}, {-24, 10, 2000}, {-11, 10, 1},
      {12345, 10, 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PriceDenominator(c.code), c.den) << c.code;
    EXPECT_FLOAT_EQ(PriceTickSize(c.code), c.tick) << c.code;
  }
  EXPECT_TRUE(IsFineFraction(-7));
  EXPECT_TRUE(IsFineFraction(-8));
  EXPECT_FALSE(IsFineFraction(-6));
  EXPECT_FALSE(IsFineFraction(7));
}

TEST(PriceFormat, GreatestCommonDivisorAndReduce)
{
  // With a zero argument the result is 1, not the other number as in the usual definition. It fits
  // the last case below, where 0/128 stays as it is instead of becoming 0/1.
  EXPECT_EQ(GreatestCommonDivisor(0, 12), 1);
  EXPECT_EQ(GreatestCommonDivisor(12, 0), 1);
  EXPECT_EQ(GreatestCommonDivisor(96, 256), 32);
  EXPECT_EQ(GreatestCommonDivisor(-18, 24), 6);
  EXPECT_EQ(GreatestCommonDivisor(17, 5), 1);
  int32_t n = 96, d = 256;
  ReduceFraction(n, d);
  EXPECT_EQ(n, 3);
  EXPECT_EQ(d, 8);
  n = 0;
  d = 128;
  ReduceFraction(n, d);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(d, 128);
}

TEST(PriceFormat, IgnoresTheProcessLocale)
{
  // The returned pointer refers to storage that a later setlocale call may overwrite, so the name
  // is copied first.
  const std::string old = std::setlocale(LC_NUMERIC, nullptr);
  bool set = false;
  // setlocale returns null and changes nothing when a locale is not installed, so the loop stops
  // at the first one that works.
  for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "nl_NL.UTF-8"})
    if (std::setlocale(LC_NUMERIC, name)) {
      set = true;
      break;
    }
  if (!set)
    GTEST_SKIP() << "no locale with a decimal comma installed";
  // The results are taken under the comma locale but compared after the old one is back, so the
  // comparisons and later tests don't run under it.
  const QString text = FormatPrice(2, false, false, 12.5f);
  const double value = ParsePrice(QStringLiteral("1.25"), 2);
  const double comma = ParsePrice(QStringLiteral("1,25"), 2);
  std::setlocale(LC_NUMERIC, old.c_str());
  EXPECT_EQ(text, QStringLiteral("12.50"));
  EXPECT_EQ(value, 1.25);
  EXPECT_EQ(comma, 0.0);
}
