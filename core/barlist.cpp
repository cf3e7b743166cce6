/*
 * Keeps the bars in a vector, bar n at index n - 1; AddBar and ClearBars change realCount_
 * together with the vector, so both counts stay equal.
 */
#include "core/barlist.h"

#include "core/log.h"

void TBarList::SetIntervalAndFormat(char interval, int32_t format)
{
  interval_ = interval;
  priceFormat_ = format;
}

void TBarList::SetCapacity(int32_t n)
{
  if (n > 0)
    bars_.reserve(static_cast<size_t>(n));
}

void TBarList::AddBar(const TBar& bar)
{
  bars_.push_back(bar);
  ++realCount_;
}

void TBarList::ClearBars()
{
  bars_.clear();
  realCount_ = 0;
}

const TBar& TBarList::Bar(int32_t n) const
{
  if (n >= 1 && n <= Count())
    return bars_[static_cast<size_t>(n - 1)];
  if (realCount_ > 0)
    LogError("Invalid bar request");
  return DummyBar();
}
