/*
 * Converts between text and numbers without consulting a locale, and tests ranges with bounds in
 * either order. Both reading routes end in the strict ParseCNumber: TryStrToFloatAnySep settles
 * the decimal mark and refuses stray characters, while NumberValue first filters them out through
 * NumberText. Bad text comes back as false from the Try form and as EConvertError from the other
 * two. For output, FiveDecimalsChars fills a caller's buffer and FiveDecimalsText wraps it in a
 * QString.
 */
#include "core/text/numberhelpers.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <cmath>
#include <string>
#include <utility>

EConvertError::EConvertError(const QString& text)
    : std::runtime_error(("'" + text + "' is not a valid floating point value").toStdString())
{
}

namespace {
// Plain decimal text with "." as the mark and an optional exponent; whole text only.
bool ParseCNumber(const QString& text, double& out)
{
  std::string s = text.toStdString();
  if (s.empty())
    return false;
  // std::from_chars accepts no leading plus, so it is stepped over here; a lone "+" is no number.
  size_t start = 0;
  if (s[0] == '+')
    start = 1;
  if (start >= s.size())
    return false;
  // Digits, one point, an exponent: no words such as "inf" or "nan", no hex.
  bool digit = false;
  for (size_t i = start; i < s.size(); ++i) {
    const char c = s[i];
    if (c >= '0' && c <= '9')
      digit = true;
    else if (c != '.' && c != '-' && c != '+' && c != 'e' && c != 'E')
      return false;
  }
  if (!digit)
    return false;
  const char* first = s.data() + start;
  const char* last = s.data() + s.size();
  const auto [ptr, ec] = std::from_chars(first, last, out, std::chars_format::general);
  // Both tests are needed: "1.2.3" parses as 1.2 but leaves ".3" unread, and a value out of range
  // sets ec.
  return ec == std::errc() && ptr == last;
}
}  // namespace

bool TryStrToFloatAnySep(const QString& s, double& value)
{
  QString t = s.trimmed();
  // "1,5" becomes "1.5". Beside a point the commas stay, so "1,234.5" is refused instead of being
  // read as grouped digits.
  if (!t.contains('.') && t.contains(','))
    t.replace(',', '.');
  double v = 0;
  if (!ParseCNumber(t, v) || !std::isfinite(v))
    return false;
  value = v;
  return true;
}

double StrToFloatAnySep(const QString& s)
{
  double v = 0;
  if (!TryStrToFloatAnySep(s, v))
    throw EConvertError(s);
  return v;
}

QString NumberText(const QString& s)
{
  QString t;
  bool point = false;
  bool digitOrSign = false;
  // Characters that do not fit are dropped, not refused: "x-1.2.3" gives "-1.23".
  for (QChar ch : s) {
    if (ch >= '0' && ch <= '9') {
      t += ch;
      digitOrSign = true;
    } else if (ch == '.' && !point) {
      if (!digitOrSign)
        t += '0';
      t += '.';
      point = true;
    } else if (ch == '-' && t.isEmpty()) {
      t += '-';
      digitOrSign = true;
    }
  }
  if (t.isEmpty() || t == QLatin1String("-"))
    return QStringLiteral("0");
  return t;
}

double NumberValue(const QString& s)
{
  const QString t = NumberText(s);
  double v = 0;
  if (!ParseCNumber(t, v))
    throw EConvertError(t);
  return v;
}

bool IntBetween(int32_t x, int32_t a, int32_t b)
{
  // The bounds are copies, so swapping them leaves the caller's values alone. Both ends count as
  // inside.
  if (a > b)
    std::swap(a, b);
  return x >= a && x <= b;
}

bool FloatBetween(double x, double a, double b)
{
  if (a > b)
    std::swap(a, b);
  return x >= a && x <= b;
}

void SwapInts(int32_t& a, int32_t& b) { std::swap(a, b); }
void SwapDoubles(double& a, double& b) { std::swap(a, b); }

double NaturalLog(double x) { return std::log(x); }
double ExpValue(double x) { return std::exp(x); }

int FiveDecimalsChars(double value, char* out)
{
  // Room for the longest double in this form: a sign, 309 digits, the point and five decimals.
  char buf[400];
  const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 5);
  if (r.ec != std::errc()) {
    out[0] = '0';
    return 1;
  }
  int n = int(r.ptr - buf);
  while (n > 0 && buf[n - 1] == '0')
    --n;
  if (n > 0 && buf[n - 1] == '.')
    --n;
  const char* p = buf;
  bool negative = false;
  if (n > 0 && *p == '-') {
    negative = true;
    ++p;
    --n;
  }
  if (n >= 2 && p[0] == '0' && p[1] == '.') {
    ++p;
    --n;
  }
  // -0.000001 is rounded to "-0.00000" and arrives here as "0" with negative set; returning now
  // drops the sign.
  if (n == 0 || (n == 1 && p[0] == '0')) {
    out[0] = '0';
    return 1;
  }
  // Sign and digits together stay within 31 characters of the 32-byte buffer. No terminating zero
  // is written, so callers must use the returned length.
  n = std::min(n, 31 - int(negative));
  int k = 0;
  if (negative)
    out[k++] = '-';
  std::memcpy(out + k, p, size_t(n));
  return k + n;
}

QString FiveDecimalsText(double value)
{
  char buf[32];
  return QString::fromLatin1(buf, FiveDecimalsChars(value, buf));
}

QString ShortestFloatText(float value)
{
  char buf[32];
  const auto end = std::to_chars(buf, buf + sizeof buf, value).ptr;
  return QString::fromLatin1(buf, int(end - buf));
}
