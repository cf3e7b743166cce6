#pragma once
// Calls into the indicator library. Each wrapper passes its arguments through,
// except that first is the 1-based first item to process (the library takes the
// 0-based index), logs a negative result naming the routine, and answers success.

#include <QString>
#include <cstdint>

class TChart;

// True when code >= 0; otherwise logs the error text, " called from " and name as
// one error line, and answers false.
bool CheckMktResult(int32_t code, const QString& name);

// The indicator and operator wrappers answer false, without a log line, when the
// library raises.
bool CallMktIndicatorA(const float* input, float* output, int32_t count, uint8_t kind,
                       int32_t param1, const int32_t* param2, const int32_t* extra,
                       int32_t first);
bool CallMktIndicatorB(const float* series1, float* series2, float* series3, int32_t count,
                       uint8_t kind, const int32_t* param1, int32_t param2, int32_t param3,
                       int32_t param4, int32_t first);
bool CallMktIndicatorC(const float* highs, const float* lows, const float* closes,
                       float* output, int32_t count, uint8_t kind, int32_t param1,
                       int32_t param2, const int32_t* extra, int32_t first);
bool CallMktIndicatorD(const float* series1, float* series2, float* series3, float* series4,
                       float* series5, int32_t count, uint8_t kind, int32_t param1,
                       int32_t param2, int32_t param3, int32_t param4, int32_t first);
bool CallMktOperatorA(const float* input1, const float* input2, float* output, int32_t count,
                      uint8_t kind, int32_t first);

// These two let exceptions through to the caller.
bool CallMktHVR(const float* closes, float* output, int32_t count, const int32_t* shortLength,
                const int32_t* longLength, int32_t first);
// Least-squares line through the prices of the price code over the bars from the
// lower to the higher of bar1 and bar2 (both included).
bool CallMktRegression(const TChart& chart, int32_t bar1, int32_t bar2, uint8_t priceCode,
                       float* slope, float* intercept, float* deviation);
