#pragma once
// Painting many bars at the cost of the pixels: consecutive bars on one pixel
// column become one column of first, high, low and last value, and line
// segments are drawn in batches.

#include <QLineF>
#include <QVector>
#include <cstdint>
#include <span>
#include <vector>

class QPainter;

struct TBarValues {
  float open;
  float high;
  float low;
  float close;
};

// One pixel column: the open of its first bar, the highest high, the lowest
// low and the close of its last bar, with the first and last index it holds.
struct TColumnBar {
  int32_t column;
  int32_t firstIndex;
  int32_t lastIndex;
  float first;
  float high;
  float low;
  float last;
};

// Reduces the bars first..last (inclusive); columnOf(i) gives the pixel column
// of bar i and valuesOf(i) its TBarValues. Bars in a run of equal columns merge.
// out is cleared first and reused, so its capacity carries over between paints.
template <typename ColumnOf, typename ValuesOf>
void ReduceColumns(int32_t first, int32_t last, ColumnOf&& columnOf, ValuesOf&& valuesOf,
                   std::vector<TColumnBar>& out)
{
  out.clear();
  for (int32_t i = first; i <= last; ++i) {
    const int32_t col = columnOf(i);
    const TBarValues v = valuesOf(i);
    if (!out.empty() && out.back().column == col) {
      TColumnBar& c = out.back();
      if (v.high > c.high)
        c.high = v.high;
      if (v.low < c.low)
        c.low = v.low;
      c.last = v.close;
      c.lastIndex = i;
    } else {
      out.push_back(TColumnBar{col, i, i, v.open, v.high, v.low, v.close});
    }
  }
}

// A single series (closes, an indicator line): first, high, low and last of
// the values on each column. columns[i] is the pixel column of values[i].
void ReduceColumns(std::span<const float> values, std::span<const int32_t> columns,
                   std::vector<TColumnBar>& out);

// Line segments gathered and drawn in one call; the buffer keeps its capacity.
class TLineBatch {
public:
  void Add(double x1, double y1, double x2, double y2) { lines_.append(QLineF(x1, y1, x2, y2)); }
  void Add(const QLineF& line) { lines_.append(line); }
  qsizetype Size() const { return lines_.size(); }
  const QVector<QLineF>& Lines() const { return lines_; }
  // Draws the gathered segments in the painter's pen and empties the batch.
  void Flush(QPainter& painter);

private:
  QVector<QLineF> lines_;
};
