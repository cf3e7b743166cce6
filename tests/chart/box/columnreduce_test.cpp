/*
 * Checks how neighbouring bars that share a pixel column fold into one entry, and how gathered
 * line segments are drawn in one go. The reducer tests pass bars in index order and read the
 * folded values from an output vector that each call refills. The batch tests add segments, flush
 * them through a painter and compare pixels, so the pen and transform must be on the painter
 * before the flush.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <vector>

#include "chart/box/columnreduce.h"

TEST(ReduceColumns, BarsOnOneColumnKeepFirstHighLowAndLast)
{
  // Column 0 takes first 10 from its first row, high 15 from the second, and low 7 and last 8 from
  // the third.
  const std::vector<TBarValues> bars = {
      {10, 12, 9, 11}, {11, 15, 10, 14}, {14, 14, 7, 8},  // column 0
      {8, 9, 6, 7},                                       // column 1
      {7, 8, 5, 6}, {6, 20, 6, 19},                       // column 3
  };
  // No bar falls on column 2, so three entries come out, not four: an entry's position is not its
  // column number.
  const std::vector<int32_t> columns = {0, 0, 0, 1, 3, 3};
  std::vector<TColumnBar> out = {TColumnBar{99, 0, 0, 0, 0, 0, 0}};  // cleared first
  // The second argument is the last index itself, not a count, hence size minus one.
  ReduceColumns(
      0, int32_t(bars.size()) - 1, [&](int32_t i) { return columns[i]; },
      [&](int32_t i) { return bars[i]; }, out);
  ASSERT_EQ(out.size(), 3u);
  const TColumnBar& c0 = out[0];
  EXPECT_EQ(c0.column, 0);
  EXPECT_EQ(c0.firstIndex, 0);
  EXPECT_EQ(c0.lastIndex, 2);
  EXPECT_FLOAT_EQ(c0.first, 10);
  EXPECT_FLOAT_EQ(c0.high, 15);
  EXPECT_FLOAT_EQ(c0.low, 7);
  EXPECT_FLOAT_EQ(c0.last, 8);
  EXPECT_EQ(out[1].column, 1);
  EXPECT_FLOAT_EQ(out[1].high, 9);
  EXPECT_FLOAT_EQ(out[1].last, 7);
  EXPECT_EQ(out[2].column, 3);
  EXPECT_EQ(out[2].firstIndex, 4);
  EXPECT_FLOAT_EQ(out[2].first, 7);
  EXPECT_FLOAT_EQ(out[2].high, 20);
  EXPECT_FLOAT_EQ(out[2].low, 5);
  EXPECT_FLOAT_EQ(out[2].last, 19);
}

TEST(ReduceColumns, ASeriesOfValues)
{
  const std::vector<float> values = {5, 3, 8, 4, 2};
  const std::vector<int32_t> columns = {7, 7, 7, 8, 8};
  std::vector<TColumnBar> out;
  ReduceColumns(values, columns, out);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_FLOAT_EQ(out[0].first, 5);
  EXPECT_FLOAT_EQ(out[0].high, 8);
  EXPECT_FLOAT_EQ(out[0].low, 3);
  EXPECT_FLOAT_EQ(out[0].last, 8);
  EXPECT_FLOAT_EQ(out[1].first, 4);
  EXPECT_FLOAT_EQ(out[1].low, 2);
  EXPECT_FLOAT_EQ(out[1].last, 2);

  // Empty input must still clear the two entries left by the call above.
  ReduceColumns(std::span<const float>(), std::span<const int32_t>(), out);
  EXPECT_TRUE(out.empty());
}

TEST(LineBatch, DrawsAllSegmentsAtOnceAndKeepsItsBuffer)
{
  TLineBatch batch;
  batch.Add(2, 0, 2, 19);
  batch.Add(QLineF(10, 0, 10, 19));
  batch.Add(0, 15, 29, 15);
  QImage image(30, 20, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::white);
  {
    QPainter painter(&image);
    painter.setPen(QPen(Qt::red, 1));
    batch.Flush(painter);
    EXPECT_EQ(batch.Size(), 0);
    // The emptied vector keeps room for its three segments, so the next ones need no new
    // allocation.
    EXPECT_GE(batch.Lines().capacity(), 3);
    batch.Flush(painter);  // nothing gathered: nothing drawn
  }
  EXPECT_EQ(image.pixelColor(2, 5), QColor(Qt::red));
  EXPECT_EQ(image.pixelColor(10, 5), QColor(Qt::red));
  EXPECT_EQ(image.pixelColor(20, 15), QColor(Qt::red));
  EXPECT_EQ(image.pixelColor(20, 5), QColor(Qt::white));
}

// The filled fast path must set exactly the pixels the stroked lines set.
TEST(LineBatch, FilledSegmentsMatchStrokedOnes)
{
  // Uprights and levels in both directions, a zero-length point, a slanted line, one on a half
  // pixel and one starting left of the image.
  const std::vector<QLineF> lines = {
      {10, 5, 10, 40}, {12, 40, 12, 5}, {3, 20, 30, 20}, {30, 22, 3, 22},
      {15, 15, 15, 15}, {5, 5, 25, 35}, {20.5, 3, 20.5, 30}, {-5, 10, 8, 10},
  };
  struct Case { qreal width; QPointF shift; Qt::PenCapStyle cap; };
  // Width 0 is Qt's cosmetic pen, one pixel wide under any transform.
  const Case cases[] = {{0, {0, 0}, Qt::SquareCap}, {1, {0, 0}, Qt::SquareCap},
                        {1, {3, 2}, Qt::SquareCap}, {2, {0, 0}, Qt::SquareCap},
                        {1, {0, 0}, Qt::FlatCap},   {0, {0, 0}, Qt::RoundCap}};
  for (const auto& c : cases) {
    QImage stroked(48, 48, QImage::Format_ARGB32_Premultiplied);
    QImage batched(48, 48, QImage::Format_ARGB32_Premultiplied);
    stroked.fill(Qt::white);
    batched.fill(Qt::white);
    {
      QPainter p(&stroked);
      p.translate(c.shift);
      p.setPen(QPen(Qt::blue, c.width, Qt::SolidLine, c.cap));
      p.drawLines(QVector<QLineF>(lines.begin(), lines.end()));
    }
    {
      QPainter p(&batched);
      p.translate(c.shift);
      p.setPen(QPen(Qt::blue, c.width, Qt::SolidLine, c.cap));
      TLineBatch batch;
      for (const QLineF& l : lines)
        batch.Add(l);
      batch.Flush(p);
      EXPECT_EQ(batch.Size(), 0);
    }
    EXPECT_EQ(stroked, batched) << "pen width " << c.width << " cap " << int(c.cap);
  }
}
