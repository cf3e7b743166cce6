#pragma once
// Daylight record kept with each eSignal series: the exchange's hour offset and
// its daylight shift with the two windows in which the shift applies (the current
// and the previous daylight period).

#include <cstdint>

#include "core/time/datetime.h"

struct TDaylightRecord {
  int32_t HourOffset = 0;       // exchange hour offset
  int32_t DaylightMinutes = 0;  // shift in minutes; 0 = no shift
  TDateTime WindowAStart = 0.0;
  TDateTime WindowAEnd = 0.0;
  TDateTime WindowBStart = 0.0;
  TDateTime WindowBEnd = 0.0;
};
