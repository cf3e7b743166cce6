#pragma once
// GenTick tick files: text lines "date,time,price[,volume]" in time order, an
// optional header line and an optional line "session,hh:mm,hh:mm" for the day
// session (otherwise the earliest to the latest tick time of the file). The
// reader turns the ticks into bars by bars per day or minutes per bar.

#include <cstddef>
#include <cstdint>
#include <vector>

struct TMktBarRecord;

struct TGenTickParams {
  bool isDay = true;          // ticks inside the day session
  bool isEvening = false;     // ticks outside it
  bool isBarsPerDay = false;  // bars: bars per session; else minutes per bar
  int32_t bars = 1;
  int32_t extendPct = 0;      // a session's short last bar joins the one before; 0 never
};

struct TGenTickResult {
  int32_t result = 0;                 // mktSuccessful or a failure code
  std::vector<TMktBarRecord> bars;
  int32_t priceFormat = 0;            // decimals of the prices, at most 4
  size_t badLine = 0;                 // 1-based line that ended the read; 0 = none
};

// Builds the bars of a tick file's text.
TGenTickResult BuildGenTickBars(const char* data, size_t size, const TGenTickParams& params);

// Whether the first data line of the text (after a header or session line)
// is a tick.
bool IsGenTickText(const char* data, size_t size);
