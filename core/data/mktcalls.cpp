/*
 * Hands price buffers and settings to the indicator library and turns its integer results into
 * success or failure. Every wrapper sends the library's code through CheckMktResult, which logs
 * negative codes under the routine's name. The indicator and operator wrappers also turn an
 * exception into false, while the HVR and regression calls let it pass. Regression is the one call
 * that first gathers its own input, copying prices from the chart into a temporary array.
 */
#include "core/data/mktcalls.h"

#include <algorithm>

#include "core/log/log.h"
#include "core/data/pricearray.h"
#include "core/data/pricefile.h"
#include "platform/indicalc.h"

bool CheckMktResult(int32_t code, const QString& name)
{
  // Zero and positive codes both count as success, so MktErrorText is asked only about negative
  // ones.
  if (code >= 0)
    return true;
  LogError(MktErrorText(code) + " called from " + name);
  return false;
}

bool CallMktIndicatorA(const float* input, float* output, int32_t count, uint8_t kind,
                       int32_t param1, const int32_t* param2, const int32_t* extra,
                       int32_t first)
{
  try {
    // The check runs inside the try as well, so an exception raised while logging also ends as
    // false. A first of 1 reaches the library as index 0.
    return CheckMktResult(
        MktIndicatorA(input, output, count, kind, param1, param2, extra, first - 1),
        "Indicator A");
  } catch (...) {
    return false;
  }
}

bool CallMktIndicatorB(const float* series1, float* series2, float* series3, int32_t count,
                       uint8_t kind, const int32_t* param1, int32_t param2, int32_t param3,
                       int32_t param4, int32_t first)
{
  try {
    return CheckMktResult(MktIndicatorB(series1, series2, series3, count, kind, param1, param2,
                                        param3, param4, first - 1),
                          "Indicator B");
  } catch (...) {
    return false;
  }
}

bool CallMktIndicatorC(const float* highs, const float* lows, const float* closes,
                       float* output, int32_t count, uint8_t kind, int32_t param1,
                       int32_t param2, const int32_t* extra, int32_t first)
{
  try {
    return CheckMktResult(MktIndicatorC(highs, lows, closes, output, count, kind, param1,
                                        param2, extra, first - 1),
                          "Indicator C");
  } catch (...) {
    return false;
  }
}

bool CallMktIndicatorD(const float* series1, float* series2, float* series3, float* series4,
                       float* series5, int32_t count, uint8_t kind, int32_t param1,
                       int32_t param2, int32_t param3, int32_t param4, int32_t first)
{
  try {
    return CheckMktResult(MktIndicatorD(series1, series2, series3, series4, series5, count,
                                        kind, param1, param2, param3, param4, first - 1),
                          "Indicator D");
  } catch (...) {
    return false;
  }
}

bool CallMktOperatorA(const float* input1, const float* input2, float* output, int32_t count,
                      uint8_t kind, int32_t first)
{
  try {
    // Both inputs and the output share one count and one start index, so item i of each belongs
    // together.
    return CheckMktResult(MktOperatorA(input1, input2, output, count, kind, first - 1),
                          "OperatorA");
  } catch (...) {
    return false;
  }
}

bool CallMktHVR(const float* closes, float* output, int32_t count, const int32_t* shortLength,
                const int32_t* longLength, int32_t first)
{
  return CheckMktResult(MktHVR(closes, output, count, shortLength, longLength, first - 1),
                        "HVR");
}

bool CallMktRegression(const TChart& chart, int32_t bar1, int32_t bar2, uint8_t priceCode,
                       float* slope, float* intercept, float* deviation)
{
  // The bars may come in either order: 20 and 11 give lo 11 and hi 20, hence 10 prices.
  const int32_t lo = std::min(bar1, bar2);
  const int32_t hi = std::max(bar1, bar2);
  // The array must outlive the library call, which reads straight from its buffer. It holds just
  // the wanted bars, so the start index passed is 0.
  const TPriceArray prices = TPriceArray::CreateFromChart(chart, priceCode, lo, hi - lo + 1);
  return CheckMktResult(
      MktRegression(prices.ItemAddress(1), prices.Count(), 0, slope, intercept, deviation),
      "Regression");
}
