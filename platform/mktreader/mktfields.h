#pragma once
// Field readers shared by the reader's text formats: dates, times and prices.

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <system_error>

namespace mktfields {

static inline bool IsBlank(char c)
{
  return c == ' ' || c == '\t';
}

static inline bool IsDigit(char c)
{
  return c >= '0' && c <= '9';
}


// Days from 1970-01-01 of a proleptic Gregorian date.
static inline int64_t CivilToUnixDays(int y, int m, int d)
{
  y -= m <= 2 ? 1 : 0;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t mp = m > 2 ? m - 3 : m + 9;
  const int64_t doy = (153 * mp + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

static inline bool ValidCivil(int y, int m, int d)
{
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (y < 1 || y > 9999 || m < 1 || m > 12 || d < 1)
    return false;
  int dim = kDays[m - 1];
  if (m == 2 && (y % 4 == 0 && (y % 100 != 0 || y % 400 == 0)))
    dim = 29;
  return d <= dim;
}

// Reads 1..maxDigits digits at p.
static inline bool ReadNumber(const char*& p, const char* e, int minDigits, int maxDigits, int& value)
{
  int n = 0;
  int v = 0;
  while (p < e && IsDigit(*p) && n < maxDigits) {
    v = v * 10 + (*p - '0');
    ++p;
    ++n;
  }
  if (n < minDigits)
    return false;
  value = v;
  return true;
}

// yyyy-mm-dd, mm/dd/yyyy or yyyymmdd; the day count from 1970-01-01.
static inline bool ParseDate(const char* b, const char* e, int64_t& days)
{
  int y = 0, m = 0, d = 0;
  const char* p = b;
  const char* q = b;
  while (q < e && IsDigit(*q))
    ++q;
  const long lead = q - b;
  if (lead == 8 && q == e) {
    if (!ReadNumber(p, e, 4, 4, y) || !ReadNumber(p, e, 2, 2, m) || !ReadNumber(p, e, 2, 2, d))
      return false;
  } else if (lead == 4 && q < e && *q == '-') {
    ReadNumber(p, e, 4, 4, y);
    ++p;
    if (!ReadNumber(p, e, 1, 2, m) || p >= e || *p != '-')
      return false;
    ++p;
    if (!ReadNumber(p, e, 1, 2, d))
      return false;
  } else if ((lead == 1 || lead == 2) && q < e && *q == '/') {
    if (!ReadNumber(p, e, 1, 2, m) || p >= e || *p != '/')
      return false;
    ++p;
    if (!ReadNumber(p, e, 1, 2, d) || p >= e || *p != '/')
      return false;
    ++p;
    if (!ReadNumber(p, e, 4, 4, y))
      return false;
  } else {
    return false;
  }
  if (p != e || !ValidCivil(y, m, d))
    return false;
  days = CivilToUnixDays(y, m, d);
  return true;
}

// hh:mm or hh:mm:ss; seconds of the day.
static inline bool ParseTime(const char* b, const char* e, int& seconds)
{
  int h = 0, m = 0, s = 0;
  const char* p = b;
  if (!ReadNumber(p, e, 1, 2, h) || p >= e || *p != ':')
    return false;
  ++p;
  if (!ReadNumber(p, e, 2, 2, m))
    return false;
  if (p < e) {
    if (*p != ':')
      return false;
    ++p;
    if (!ReadNumber(p, e, 2, 2, s))
      return false;
  }
  if (p != e || h > 23 || m > 59 || s > 59)
    return false;
  seconds = (h * 60 + m) * 60 + s;
  return true;
}

static inline bool ParseFloatSlow(const char* b, const char* e, float& v)
{
  if (b == e)
    return false;
  const auto r = std::from_chars(b, e, v);
  return r.ec == std::errc() && r.ptr == e && std::isfinite(v);
}

// Reads [-]digits[.digits] (at most 15 digits, the usual price text) from p,
// stopping at the first other character; p is left there. The value goes
// through an exact double (an integer below 10^15 over an exact power of ten,
// so the quotient is correctly rounded) and then to float. A double that lies
// exactly between two floats could round differently from a direct
// conversion; that rare text, and every other form, answers false for
// from_chars to read.
static inline bool ScanDecimal(const char*& p, const char* e, float& v, int& decimals)
{
  static constexpr double kPow10[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                      1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  const char* q = p;
  const bool negative = q < e && *q == '-';
  if (negative)
    ++q;
  const char* digitsStart = q;
  uint64_t mantissa = 0;
  while (q < e && IsDigit(*q))
    mantissa = mantissa * 10 + uint64_t(*q++ - '0');
  const long whole = q - digitsStart;
  long fraction = 0;
  if (q < e && *q == '.') {
    const char* f = ++q;
    while (q < e && IsDigit(*q))
      mantissa = mantissa * 10 + uint64_t(*q++ - '0');
    fraction = q - f;
  }
  const long digits = whole + fraction;
  if (digits == 0 || digits > 15 || (q < e && (*q == 'e' || *q == 'E')))
    return false;
  const double d = double(mantissa) / kPow10[fraction];
  if (d != 0.0) {
    uint64_t bits;
    std::memcpy(&bits, &d, sizeof bits);
    // Below the smallest normal float, or bits past a float's precision of
    // exactly one half: leave it to the exact reader.
    if (d < 1.2e-38 || (bits & 0x1FFFFFFFu) == 0x10000000u)
      return false;
  }
  const float f = float(d);
  v = negative ? -f : f;
  decimals = int(fraction);
  p = q;
  return true;
}

static inline int Decimals(const char* b, const char* e)
{
  const char* p = b;
  while (p < e && *p != '.')
    ++p;
  if (p == e)
    return 0;
  const char* q = ++p;
  while (q < e && IsDigit(*q))
    ++q;
  return static_cast<int>(q - p);
}

}  // namespace mktfields
