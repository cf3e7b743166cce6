/*
 * Feeds single values to the general column reduction as bars whose four prices are equal, and
 * sends collected lines to the painter in one call.
 */
#include "chart/columnreduce.h"

#include <QPainter>
#include <algorithm>

void ReduceColumns(std::span<const float> values, std::span<const int32_t> columns,
                   std::vector<TColumnBar>& out)
{
  // The shorter span sets the count.
  const auto n = int32_t(std::min(values.size(), columns.size()));
  ReduceColumns(
      0, n - 1, [&](int32_t i) { return columns[size_t(i)]; },
      [&](int32_t i) {
        const float v = values[size_t(i)];
        return TBarValues{v, v, v, v};
      },
      out);
}

void TLineBatch::Flush(QPainter& painter)
{
  if (!lines_.isEmpty())
    painter.drawLines(lines_);
  lines_.erase(lines_.begin(), lines_.end());  // keeps the allocation
}
