#include "analysis/calc/calcatr.h"

#include "core/data/chart.h"
#include "core/data/mktcalls.h"
#include "core/data/pricearray.h"
#include "platform/indicalc.h"

bool CalcATR(const TChart& chart, TPriceArray& array, int32_t count, int32_t length)
{
  if (count < 0 || array.Count() < count || count > chart.TotalBarCount())
    return false;
  // The input arrays are kept between calls: a long chart is recomputed often,
  // and fresh arrays of its length cost more than the computation.
  static thread_local THLCArray hlc(0);
  hlc.Resize(count);
  hlc.Fill(chart, 1);
  const bool ok = CallMktIndicatorC(hlc.ItemAddress(pcHigh, 1), hlc.ItemAddress(pcLow, 1),
                                    hlc.ItemAddress(pcClose, 1), array.ItemAddress(1), count,
                                    1, MktMaSimple, length, nullptr, 1);
  // Valid items are counted within the count computed, not the array's size.
  const int64_t first = int64_t(length) + 1;
  const bool any = first <= count;
  array.SetFirstValid(any ? int32_t(first) : array.Count() + 1);
  return ok && any;
}
