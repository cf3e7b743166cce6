#include "analysis/calcatr.h"

#include "core/data/mktcalls.h"
#include "core/data/pricearray.h"
#include "platform/indicalc.h"

bool CalcATR(const TChart& chart, TPriceArray& array, int32_t count, int32_t length)
{
  if (count < 0 || array.Count() < count)
    return false;
  // The input arrays are kept between calls: a long chart is recomputed often,
  // and fresh arrays of its length cost more than the computation.
  static thread_local THLCArray hlc(0);
  hlc.Resize(count);
  hlc.Fill(chart, 1);
  const bool ok = CallMktIndicatorC(hlc.ItemAddress(pcHigh, 1), hlc.ItemAddress(pcLow, 1),
                                    hlc.ItemAddress(pcClose, 1), array.ItemAddress(1), count,
                                    1, MktMaSimple, length, nullptr, 1);
  array.SetFirstValid(length + 1);
  return ok && !array.Empty();
}
