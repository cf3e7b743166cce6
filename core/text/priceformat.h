#pragma once
// Price text by price format code: decimals, scaled units, 32nds and fractions.
// All text is built and read without the process locale ("." is the decimal mark).
//
// Codes: 0 whole numbers; 1..7 decimals; 10, 100, 1000, 10000 shown divided by
// the code; 32 32nds with a half digit; 44 32nds with a tenths digit; -1..-5
// halves to 32nds after the mark; -6 64ths written as 32nds with a half digit;
// -7, -8 128ths and 256ths as reduced fractions; -24 2000ths after the mark;
// -11 whole part and the mark.

#include <QChar>
#include <QString>
#include <cstdint>

// Between the whole part and the numerator of a fraction text.
constexpr QChar kPriceMark = QChar(0x60);

// Text of a price; never fails. Unknown codes of 5 or more write four decimals,
// unknown codes below 5 give an empty text. Unless keepBlanks, the blanks before
// the first digit are removed. With fractionOnly, codes -1..-6 count the whole
// value in fractions (whole part 0).
QString FormatPrice(int32_t code, bool keepBlanks, bool fractionOnly, float price);

// Reads a price text of the code's format: decimal text when it holds ".",
// otherwise a whole part and a fraction ("101 3", "101`3", "3 1/2", "1/4", the
// digits of the 32nds formats), with an optional leading minus sign. Texts of the
// divisor codes are in the shown units and are multiplied by the code. In the
// 32nds formats a text of digits that starts with 0 and holds more than four
// digits is a whole value counted in 32nds (code -6 with fractionOnly).
// Text that cannot be read, or whose value is not finite, gives 0.
double ParsePrice(const QString& text, int32_t code);

int32_t PriceDenominator(int32_t code);
bool IsFineFraction(int32_t code);
// Price step of a format code, the value a chart gives as its tick size.
float PriceTickSize(int32_t code);

// 1 when either is 0, else the greatest common divisor of |a| and |b|.
int32_t GreatestCommonDivisor(int32_t a, int32_t b);
void ReduceFraction(int32_t& numerator, int32_t& denominator);
