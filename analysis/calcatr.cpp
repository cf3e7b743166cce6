#include "analysis/calcatr.h"

#include "core/mktcalls.h"
#include "core/pricearray.h"
#include "platform/indicalc.h"

bool CalcATR(const TChart& chart, TPriceArray& array, int32_t count, int32_t length)
{
  if (count < 0 || array.Count() < count)
    return false;
  THLCArray hlc = THLCArray::CreateFromChart(chart, 1, count);
  const bool ok = CallMktIndicatorC(hlc.ItemAddress(pcHigh, 1), hlc.ItemAddress(pcLow, 1),
                                    hlc.ItemAddress(pcClose, 1), array.ItemAddress(1), count,
                                    1, MktMaSimple, length, nullptr, 1);
  array.SetFirstValid(length + 1);
  return ok && !array.Empty();
}
