/*
 * Appends hits to a list, with the kind given directly or derived from a trend code.
 */
#include "analysis/hits.h"

int AddHit(THits& hits, int32_t bar, uint8_t kind) { return hits.Add(bar, kind); }

int AddMappedHit(THits& hits, int32_t bar, uint8_t trendCode)
{
  uint8_t kind = 0;
  if (trendCode == 0)
    kind = 1;
  else if (trendCode == 2)
    kind = 2;
  return hits.Add(bar, kind);
}
