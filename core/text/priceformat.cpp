/*
 * Writes a price as text in the notation chosen by a format code and reads such text back.
 * FormatPrice rounds the value, splits it into whole part and fraction, and lets the code pick the
 * branch that builds the body; sign and blanks are settled last. ParsePrice goes the other way: it
 * takes off the sign, ReadUnsigned recognises the notation mostly from the text itself, and the
 * divisor codes are scaled back up. The two directions must change together, because the digit
 * counts written by one are the positions cut by the other. No state is kept between calls.
 */
#include "core/text/priceformat.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace {

// printf-style "%<width>.<decimals>f" without the locale.
QString FixedText(double v, int width, int decimals)
{
  char buf[512];
  const auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
  // A failed conversion leaves no usable characters, so it counts as empty text and only the
  // padding remains.
  QString s = QString::fromLatin1(buf, res.ec == std::errc() ? int(res.ptr - buf) : 0);
  if (s.size() < width)
    s.prepend(QString(width - s.size(), QLatin1Char(' ')));
  return s;
}

// A whole number zero-padded to at least the given digits ("%.2d").
QString PaddedWhole(double n, int digits)
{
  QString s = FixedText(n, 0, 0);
  if (s.size() < digits)
    s.prepend(QString(digits - s.size(), QLatin1Char('0')));
  return s;
}

bool IsDivisorCode(int32_t code)
{
  return code == 10 || code == 100 || code == 1000 || code == 10000;
}

// Codes whose texts are the whole part, two digits of 32nds and one digit more.
bool IsThirtySecondsCode(int32_t code)
{
  return code == 32 || code == 44 || code == -6;
}

// Denominator of a numerator written without "/".
double FractionDenominator(int32_t code)
{
  // PriceDenominator would answer its default of 10 for -24, so the 2000ths are supplied here.
  return code == -24 ? 2000.0 : double(PriceDenominator(code));
}

bool IsDigits(QStringView s)
{
  for (QChar c : s)
    if (c < QLatin1Char('0') || c > QLatin1Char('9'))
      return false;
  return true;
}

// Digits as a number; empty text counts as 0.
bool ReadDigits(QStringView s, double& value)
{
  value = 0;
  if (s.isEmpty())
    return true;
  if (!IsDigits(s))
    return false;
  const QByteArray b = s.toLatin1();
  const auto res = std::from_chars(b.constData(), b.constData() + b.size(), value);
  return res.ec == std::errc() && res.ptr == b.constData() + b.size();
}

// Unsigned decimal text with "." as the mark.
bool ReadDecimal(const QString& s, double& value)
{
  // Checking the first character keeps out signs and the words "inf" and "nan", which
  // std::from_chars would accept.
  if (s.isEmpty() || !(s[0].isDigit() || s[0] == QLatin1Char('.')))
    return false;
  const QByteArray b = s.toLatin1();
  const auto res = std::from_chars(b.constData(), b.constData() + b.size(), value);
  return res.ec == std::errc() && res.ptr == b.constData() + b.size() && std::isfinite(value);
}

// "n/d" with either part possibly empty (0 and 1).
bool ReadFraction(QStringView s, double& value)
{
  // Callers have already found a "/". A second one lands in the denominator part, where ReadDigits
  // refuses it.
  const qsizetype slash = s.indexOf(QLatin1Char('/'));
  double n, d;
  if (!ReadDigits(s.left(slash), n) || !ReadDigits(s.mid(slash + 1), d))
    return false;
  // An empty denominator was read as 0; it becomes 1 before the zero test, so "3/" gives 3 while
  // "3/0" is refused.
  if (s.mid(slash + 1).isEmpty())
    d = 1;
  if (d == 0)
    return false;
  value = n / d;
  return true;
}

// A price text without its sign.
bool ReadUnsigned(const QString& t, int32_t code, double& value)
{
  // A point settles the notation whatever the code is, so plain decimals can be read under a
  // fraction code too.
  if (t.contains(QLatin1Char('.'))) {
    QString s = t;
    s.remove(QLatin1Char(' '));
    return ReadDecimal(s, value);
  }
  qsizetype sep = t.indexOf(QLatin1Char(' '));
  if (sep < 0)
    sep = t.indexOf(kPriceMark);
  if (sep < 0) {
    if (t.contains(QLatin1Char('/')))
      return ReadFraction(t, value);
    if (IsThirtySecondsCode(code) && t.size() >= 4 && IsDigits(t)) {
      double whole, t32, last;
      const qsizetype n = t.size();
      // A whole part of 0 followed by more than two digits of 32nds: the whole
      // value counted in 32nds (a fraction-only text).
      if (n > 4 && t[0] == QLatin1Char('0')) {
        // "01005" is 100 and a 5 in the last place: 100.5 / 32 = 3.140625.
        if (!ReadDigits(QStringView(t).mid(1, n - 2), t32) ||
            !ReadDigits(QStringView(t).right(1), last))
          return false;
        value = (t32 + last / 10.0) / 32.0;
        return true;
      }
      // The last three characters are fixed places, and everything before them is the whole part:
      // "101165" is 101 + 16.5 / 32 = 101.515625.
      if (!ReadDigits(QStringView(t).left(n - 3), whole) ||
          !ReadDigits(QStringView(t).mid(n - 3, 2), t32) ||
          !ReadDigits(QStringView(t).right(1), last))
        return false;
      value = whole + (t32 + last / 10.0) / 32.0;
      return true;
    }
    return ReadDigits(t, value) && !t.isEmpty();
  }
  // With a separator the head is the whole part, and an empty tail counts as 0, so "101`" reads as
  // 101.
  QStringView head = QStringView(t).left(sep);
  // An old text may hold the mark followed by blanks ("101` 100").
  if (head.endsWith(kPriceMark))
    head.chop(1);
  QString tail = t.mid(sep + 1);
  tail.remove(QLatin1Char(' '));
  if (tail.contains(kPriceMark))
    return false;
  double whole, fraction;
  if (!ReadDigits(head, whole))
    return false;
  if (tail.contains(QLatin1Char('/'))) {
    if (!ReadFraction(tail, fraction))
      return false;
  } else {
    if (!ReadDigits(tail, fraction))
      return false;
    // A bare numerator gets its denominator from the code: "101`3" under -3 is 101 + 3 / 8 =
    // 101.375.
    fraction /= FractionDenominator(code);
  }
  value = whole + fraction;
  return true;
}

}  // namespace

QString FormatPrice(int32_t code, bool keepBlanks, bool fractionOnly, float price)
{
  double v = price;
  if (!std::isfinite(v))
    return std::isnan(v) ? QStringLiteral("nan") : (v < 0 ? QStringLiteral("-inf") : QStringLiteral("inf"));
  // Beyond this a float holds no fraction of five decimals to round.
  if (std::fabs(v) < 1e10)
    v = std::round(v * 1e5) / 1e5;
  // The sign is taken after the rounding, so a price such as -0.000001, which has become zero,
  // gets no minus.
  const bool negative = v < 0;
  v = std::fabs(v);

  double w, f;
  // -11 shows the whole part only, so it never counts in fractions.
  if (code < 0 && code != -7 && code != -8 && code != -11 && fractionOnly) {
    // The whole value stays in f, so the numerator may exceed the denominator: 3.5 under -3 is
    // written with 28 eighths.
    w = 0;
    f = v;
  } else {
    w = std::floor(v);
    f = v - w;
  }

  QString body;
  if (code >= -5 && code <= -1) {
    const double den = std::ldexp(1.0, -code);
    double n = std::round(f * den);
    // Rounding can fill the fraction up. 5.9 in halves gives n = 2, which must be carried to 6 and
    // 0.
    if (n == den) {
      w += 1;
      n = 0;
    }
    body = FixedText(w, 4, 0) + kPriceMark + PaddedWhole(n, code <= -4 ? 2 : 1);
  } else if (code == -6) {
    // Rounded to 64ths, written as 32nds and a half digit.
    double n = std::round(f * 64);
    if (n == 64) {
      w += 1;
      n = 0;
    }
    // An odd count of 64ths leaves a half 32nd: 101.515625 gives n = 33, so t = 16 and the text is
    // "101165".
    const double t = std::floor(n / 2);
    body = FixedText(w, 4, 0) + PaddedWhole(t, 2) + QLatin1Char(n - 2 * t > 0 ? '5' : '0');
  } else if (code == 32 || code == 44) {
    double t = std::floor(f * 32);
    if (t >= 32) {
      t = 0;
      w += 1;
    }
    int last;
    if (code == 32) {
      // Only a remainder near half a 32nd earns the 5; others are cut to 0. The tolerance also
      // absorbs the rounding to five decimals, which turns 1/64 into 0.01563, or 0.50016 of a
      // 32nd.
      last = std::fabs(f * 32 - t - 0.5) < 0.1 ? 5 : 0;
    } else {
      // Tenths of a 32nd beyond t. For 5.0312, t is 0 and the tenths round to 10, so the carry
      // below gives "5010".
      last = int(std::round((f - t / 32) * 320));
      if (last < 0)
        last = 0;
      if (last >= 10) {  // carry: a tenths digit is 0..9
        last = 0;
        t += 1;
        if (t >= 32) {
          t = 0;
          w += 1;
        }
      }
    }
    body = FixedText(w, 4, 0) + PaddedWhole(t, 2) + QChar(u'0' + last);
  } else if (code == -7 || code == -8) {
    const int32_t den = code == -7 ? 128 : 256;
    if (v == 0) {
      body = QStringLiteral("0");
    } else if (f < 1.0 / den / 2) {
      // Less than half a step would round to 0, so only the whole part is written.
      body = FixedText(w, 4, 0);
    } else {
      int32_t n = int32_t(std::round(f * den));
      int32_t d = den;
      ReduceFraction(n, d);
      // A fraction rounded up to the full denominator reduces to 1/1: 5.999 in 128ths is 128/128
      // and is written as 6.
      if (n == 1 && d == 1) {
        w += 1;
        n = 0;
      }
      if (n == 0)
        body = FixedText(w, 4, 0);
      else if (w != 0)
        body = FixedText(w, 0, 0) + QLatin1Char(' ') + QString::number(n) + QLatin1Char('/') +
               QString::number(d);
      else
        body = QString::number(n) + QLatin1Char('/') + QString::number(d);
    }
  } else if (code == -24) {
    double n = std::round(f * 2000);
    if (n == 2000) {
      w += 1;
      n = 0;
    }
    body = FixedText(w, 4, 0) + kPriceMark + PaddedWhole(n, 4);
  } else if (code == -11) {
    body = FixedText(w, 4, 0) + kPriceMark;
  } else if (code >= 0 && code <= 7) {
    static const int widths[8] = {6, 6, 7, 8, 9, 10, 10, 9};
    body = FixedText(v, widths[code], code);
  } else if (code == 10 || code == 100 || code == 1000) {
    body = FixedText(v / code, 4, 0);
  } else if (code == 10000) {
    body = FixedText(v / 10000, 5, 0);
  } else if (code >= 5) {
    // Codes with a branch of their own were caught above, so this takes the remaining codes above
    // 7.
    body = FixedText(v, 9, 4);
  } else {
    return QString();
  }

  QString text = negative ? QStringLiteral("-") + body : body;
  if (!keepBlanks) {
    qsizetype i = 0;
    // The scan stops at the first digit, so the blank inside "3 1/2" survives while "-   5"
    // becomes "-5".
    while (i < text.size() && !text[i].isDigit()) {
      if (text[i] == QLatin1Char(' '))
        text.remove(i, 1);
      else
        ++i;
    }
  }
  return text;
}

double ParsePrice(const QString& text, int32_t code)
{
  QString t = text.trimmed();
  bool negative = false;
  if (t.startsWith(QLatin1Char('-'))) {
    negative = true;
    // Trimmed again because FormatPrice with keepBlanks leaves padding between the minus and the
    // digits.
    t = t.mid(1).trimmed();
  }
  if (t.isEmpty())
    return 0;
  double value;
  if (!ReadUnsigned(t, code, value))
    return 0;
  // The text is in shown units: "12" under code 100 is 1200.
  if (IsDivisorCode(code))
    value *= code;
  // Digits beyond the range of a double are text that cannot be read.
  if (!std::isfinite(value))
    return 0;
  return negative ? -value : value;
}

int32_t PriceDenominator(int32_t code)
{
  switch (code) {
  case 0: return 1;
  case 2: return 100;
  case 3: return 1000;
  case 4: return 10000;
  case 32: return 32;
  case -1: return 2;
  case -2: return 4;
  case -3: return 8;
  case -4: return 16;
  case -5: return 32;
  case -6: return 64;
  case -7: return 128;
  case -8: return 256;
  default: return 10;
  }
}

bool IsFineFraction(int32_t code)
{
  return code == -7 || code == -8;
}

float PriceTickSize(int32_t code)
{
  switch (code) {
  case 1: return 0.1f;
  case 2: return 0.01f;
  case 3: return 0.001f;
  case 4: return 0.0001f;
  case 100: return 100.0f;
  case 1000: return 1000.0f;
  case -24: return 2000.0f;
  default:
    if (code <= -1 && code >= -8)
      return float(1.0 / PriceDenominator(code));
    return 1.0f;
  }
}

int32_t GreatestCommonDivisor(int32_t a, int32_t b)
{
  if (a == 0 || b == 0)
    return 1;
  // Widened to 64 bits because the absolute value of the smallest int32_t does not fit in 32.
  int64_t x = std::llabs(int64_t(a)), y = std::llabs(int64_t(b));
  while (y != 0) {
    const int64_t r = x % y;
    x = y;
    y = r;
  }
  return int32_t(x);
}

void ReduceFraction(int32_t& numerator, int32_t& denominator)
{
  // With a zero part the divisor is 1, so 0/128 stays as it is and no division by zero can happen
  // here.
  const int32_t g = GreatestCommonDivisor(numerator, denominator);
  numerator /= g;
  denominator /= g;
}
