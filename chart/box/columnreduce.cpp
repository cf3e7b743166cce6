#include "chart/box/columnreduce.h"

#include <algorithm>
#include <cmath>

#include <QPainter>
#include <algorithm>

void ReduceColumns(std::span<const float> values, std::span<const int32_t> columns,
                   std::vector<TColumnBar>& out)
{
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
  if (lines_.isEmpty())
    return;
  const QPen pen = painter.pen();
  // A thin solid pen on an untransformed, aliased painter: vertical and
  // horizontal segments on whole pixels are filled as one-pixel rectangles,
  // which the raster engine fills much faster than it strokes lines. The
  // pixels are the same: both ends included.
  const bool fillable = pen.style() == Qt::SolidLine && pen.widthF() <= 1.0 &&
                        pen.capStyle() != Qt::FlatCap &&
                        pen.brush().style() == Qt::SolidPattern &&
                        !painter.testRenderHint(QPainter::Antialiasing) &&
                        painter.transform().type() <= QTransform::TxTranslate;
  if (!fillable) {
    painter.drawLines(lines_);
    lines_.erase(lines_.begin(), lines_.end());  // keeps the allocation
    return;
  }
  const QColor colour = pen.color();
  qsizetype kept = 0;
  for (const QLineF& l : std::as_const(lines_)) {
    const bool whole = l.x1() == std::floor(l.x1()) && l.y1() == std::floor(l.y1()) &&
                       l.x2() == std::floor(l.x2()) && l.y2() == std::floor(l.y2());
    if (whole && (l.x1() == l.x2() || l.y1() == l.y2()) && std::abs(l.x1()) < 1e6 &&
        std::abs(l.y1()) < 1e6 && std::abs(l.x2()) < 1e6 && std::abs(l.y2()) < 1e6) {
      const int x1 = int(l.x1()), y1 = int(l.y1()), x2 = int(l.x2()), y2 = int(l.y2());
      painter.fillRect(QRect(QPoint(std::min(x1, x2), std::min(y1, y2)),
                             QPoint(std::max(x1, x2), std::max(y1, y2))),
                       colour);
    } else {
      lines_[kept++] = l;
    }
  }
  lines_.resize(kept);
  if (!lines_.isEmpty())
    painter.drawLines(lines_);
  lines_.erase(lines_.begin(), lines_.end());
}
