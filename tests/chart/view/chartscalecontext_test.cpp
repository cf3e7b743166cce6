/*
 * Tests the arithmetic that turns bars and prices into pixels, apart from any chart window. A
 * context is filled by Init with a rectangle and its scales, then maps points, or draws them
 * through a TPaintContext. Points too far out throw in the plain mapping, while the drawing calls
 * catch this and log it. The margin and rounding helpers are checked with tables of edge values.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <cmath>
#include <stdexcept>

#include "chart/view/chartscalecontext.h"
#include "chart/box/paintcontext.h"
#include "chart/view/scalemath.h"
#include "core/log/log.h"
#include "support/testsupport.h"

namespace {

// 200 x 180 drawing 10 pixels in and 12 down (a top margin), bars 1..100 shown,
// prices 90..110.
TChartScaleContext MarginContext(bool log = false)
{
  TChartScaleContext c;
  c.Init(200, 180, 10, 12, 100, 20, 0, 110, log, float(std::log(110.0)),
         float(std::log(110.0) - std::log(90.0)));
  return c;
}

}  // namespace

TEST(ChartScaleContext, MapsInsideItsOwnRectangle)
{
  const TChartScaleContext c = MarginContext();
  // 10 + 50 * 200 / 100 = 110. The price rows follow 12 + (110 - price) * 180 / 20 - 1, which
  // gives 101 for a price of 100.
  EXPECT_DOUBLE_EQ(c.XToPixelF(50), 110);
  EXPECT_DOUBLE_EQ(c.XToPixelF(0.05f), 0);
  EXPECT_EQ(c.PriceToPixel(110), 11);
  EXPECT_EQ(c.PriceToPixel(100), 101);
  EXPECT_EQ(c.PriceToPixel(90), 191);
  EXPECT_DOUBLE_EQ(c.PricePerPixel(), 20.0 / 180);
  EXPECT_EQ(c.ChartToPixel(50, 100), QPoint(110, 101));

  const TChartScaleContext l = MarginContext(true);
  EXPECT_EQ(l.PriceToPixel(110), 11);
  EXPECT_EQ(l.PriceToPixel(90), 191);
  EXPECT_NEAR(l.PricePerPixel(), (std::log(110.0) - std::log(90.0)) / 180, 1e-7);
  EXPECT_GT(l.PriceToPixel(0), 191);  // no logarithm: below the drawing
}

TEST(ChartScaleContext, EmptyScalesGiveZeroAndFarPointsAreNotDrawn)
{
  TChartScaleContext c;
  EXPECT_DOUBLE_EQ(c.XToPixelF(10), 0);
  EXPECT_DOUBLE_EQ(c.PriceToPixelF(10), 0);
  EXPECT_DOUBLE_EQ(c.PricePerPixel(), 0);
  c.LogScale = true;
  EXPECT_DOUBLE_EQ(c.PriceToPixelF(10), 0);

  const TChartScaleContext m = MarginContext();
  // Bar 16100 would land on column 10 + 16100 * 2 = 32210, which is refused.
  EXPECT_THROW(m.ChartToPixel(16100, 100), std::range_error);
  QImage image(10, 10, QImage::Format_ARGB32_Premultiplied);
  QPainter painter(&image);
  TPaintContext canvas(painter, 96);
  const bool wasDebug = LogDebugEnabled();
  SetLogDebugEnabled(true);
  TLogCapture log;
  EXPECT_TRUE(m.MoveToChart(canvas, 50, 100));
  EXPECT_FALSE(m.LineToChart(canvas, 16100, 100));
  m.SetPixelChart(canvas, 16100, 100);
  SetLogDebugEnabled(wasDebug);
  // The refused line left the pen where MoveToChart had put it.
  EXPECT_EQ(canvas.PenPos(), QPoint(110, 101));
  ASSERT_EQ(log.Lines().size(), 2u);
  EXPECT_EQ(log.Lines()[1].text, "Out of range");
}

TEST(CapMargins, RequestsStayInsideTheBox)
{
  struct TCase {
    int32_t height, top, bottom, wantTop, wantBottom;
  };
  // Both margins together may take at most height - 1 rows. For height 100 the wanted 120 rows
  // shrink to 99: 80 * 99 / 120 = 66 and 40 * 99 / 120 = 33. Negative requests count as 0.
  const TCase cases[] = {
      {200, 7, 4, 7, 4},      // fits
      {100, 80, 40, 66, 33},  // shrunk in proportion, one row left
      {12, 6, 5, 6, 5},       // exactly one row left
      {0, 7, 4, 0, 0},
      {-5, 7, 4, 0, 0},
      {50, -3, 10, 0, 10},
  };
  for (const TCase& c : cases) {
    int32_t top = c.top, bottom = c.bottom;
    CapMargins(c.height, top, bottom);
    EXPECT_EQ(top, c.wantTop) << c.height << " " << c.top << " " << c.bottom;
    EXPECT_EQ(bottom, c.wantBottom) << c.height << " " << c.top << " " << c.bottom;
  }
}

TEST(RoundToInt, HalvesToEvenAndSaturates)
{
  EXPECT_EQ(RoundToInt(0.5), 0);
  EXPECT_EQ(RoundToInt(1.5), 2);
  EXPECT_EQ(RoundToInt(-2.5), -2);
  EXPECT_EQ(RoundToInt(2.6), 3);
  // Values beyond the 32-bit range stop at its ends, and NaN gives 0.
  EXPECT_EQ(RoundToInt(1e12), 2147483647);
  EXPECT_EQ(RoundToInt(-1e12), -2147483647 - 1);
  EXPECT_EQ(RoundToInt(std::nan("")), 0);
}
