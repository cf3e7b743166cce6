// Price text: the input is read as a price text of every format code, and the
// price it gives (and a price taken from the input's bytes) is written by
// FormatPrice and read back, which must give the price within the code's step.

#include <QString>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/text/priceformat.h"
#include "fuzzsupport.h"

namespace {

// Every code with a text of its own, and unknown codes on both sides.
const int32_t kCodes[] = {0,  1,  2,  3,  4,  5,  6,  7,  10, 100, 1000, 10000, 32,
                          44, -1, -2, -3, -4, -5, -6, -7, -8, -24, -11, 99, -9};

// Smallest step a code's text shows; 0 for codes that write no text.
double ShownStep(int32_t code)
{
  if (code >= 1 && code <= 4)
    return std::pow(10.0, -code);
  if (code == 32 || code == -6)
    return 1.0 / 64;
  if (code == 44)
    return 1.0 / 320;
  if (code >= 5)
    return code == 10 || code == 100 || code == 1000 || code == 10000 ? code : 1e-4;
  if (code <= -1 && code >= -5)
    return std::ldexp(1.0, code);
  if (code == -7)
    return 1.0 / 128;
  if (code == -8)
    return 1.0 / 256;
  if (code == -24)
    return 1.0 / 2000;
  if (code == 0 || code == -11)
    return 1;
  return 0;
}

// Largest distance between a price and what its text reads back as.
double Tolerance(int32_t code, double price)
{
  double t = ShownStep(code) / 2;
  if (code >= 5 && code <= 7)
    t = 1e-5 / 2;  // five decimals at most
  if (code == 32)
    t = 1.0 / 32;  // the 32nds are cut, not rounded
  else if (code == -11)
    t = 1;         // whole part only
  // The text is made from the float, rounded to five decimals first.
  return t + 5e-6 + 1e-7 * std::max(1.0, std::fabs(price));
}

void RoundTrip(float price)
{
  // Beyond this a float's own step is wider than a text's digits can be held to.
  if (!std::isfinite(price) || std::fabs(price) > 1e7f)
    return;
  for (int32_t code : kCodes) {
    if (ShownStep(code) == 0)
      continue;
    for (bool fractionOnly : {false, true}) {
      if (fractionOnly && code == -6)
        continue;  // a count of 32nds past 99 reads as a whole part
      for (bool keepBlanks : {false, true}) {
        const QString text = FormatPrice(code, keepBlanks, fractionOnly, price);
        if (text.isEmpty())
          fuzz::Fail("a known code writes text", QString::number(code));
        const double back = ParsePrice(text, code);
        if (!(std::fabs(back - price) <= Tolerance(code, price)))
          fuzz::Fail("price reads back", QStringLiteral("code %1 price %2 text \"%3\" read %4")
                                             .arg(code)
                                             .arg(double(price), 0, 'g', 9)
                                             .arg(text)
                                             .arg(back, 0, 'g', 17));
        // The edit's form: blanks for the marks.
        QString edited = text;
        edited.replace(kPriceMark, QLatin1Char(' '));
        if (ParsePrice(edited, code) != back)
          fuzz::Fail("edit form reads the same", text);
      }
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
  fuzz::Setup();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data),
                                         static_cast<qsizetype>(size));
  // Each price the text gives under some code, once (a value that is not finite
  // has no text to write back).
  std::vector<float> prices;
  for (int32_t code : kCodes) {
    const double p = ParsePrice(text, code);
    if (std::isfinite(p) && std::find(prices.begin(), prices.end(), float(p)) == prices.end())
      prices.push_back(float(p));
  }
  for (float p : prices)
    RoundTrip(p);
  // The first four bytes as a float, so prices of every magnitude are written.
  if (size >= 4) {
    float f;
    std::memcpy(&f, data, sizeof f);
    RoundTrip(f);
  }
  return 0;
}
