#pragma once
// Number conversion that tolerates either decimal mark, range tests and swaps.
// Conversions never depend on the process or Qt locale.

#include <QString>
#include <cstdint>
#include <stdexcept>

// Raised for text that is no number.
class EConvertError : public std::runtime_error {
public:
  explicit EConvertError(const QString& text);
};

// "." is the decimal mark when s holds one, else ","; blanks around s are
// ignored. Raises EConvertError for anything that is no number.
double StrToFloatAnySep(const QString& s);
// The same conversion without raising: false (value untouched) for no number.
bool TryStrToFloatAnySep(const QString& s, double& value);

// The number found in s: its digits, the first "." (after a "0" when no digit
// or sign came before it) and a "-" only when nothing was kept before it;
// "0" when nothing or only "-" remains.
QString NumberText(const QString& s);
// NumberText converted with "." as the decimal mark; raises EConvertError
// when that text is no number.
double NumberValue(const QString& s);

bool IntBetween(int32_t x, int32_t a, int32_t b);
bool FloatBetween(double x, double a, double b);
void SwapInts(int32_t& a, int32_t& b);
void SwapDoubles(double& a, double& b);

double NaturalLog(double x);
double ExpValue(double x);

// The pattern "#.#####" with "." as decimal mark: at most five decimals, no
// trailing zeros, no leading zero (0.5 gives ".5"); 0 gives "0".
QString FiveDecimalsText(double value);
// The same into out (at least 32 bytes); answers the length.
int FiveDecimalsChars(double value, char* out);
// The shortest text that reads back as the same float ("." as decimal mark).
QString ShortestFloatText(float value);
