/*
 * Exercises the chart box base class through a small subclass whose scales are plain fields. The
 * mapping tests set those fields and the widget size, then convert prices and x values to pixels
 * and back. The axis tests derive tick steps from the same scales. The paint tests install a
 * content hook and run it either through RenderTo on an image or through grab, where a cached
 * picture and overlays come into play. The hook runs only inside a paint, which is also when the
 * print rectangle and the active context apply.
 */
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <cmath>
#include <functional>
#include <limits>
#include <stdexcept>

#include "chart/box/graphbox.h"
#include "chart/box/paintcontext.h"
#include "core/log/log.h"
#include "support/testsupport.h"

namespace {

// A box with settable scales that fills one chart rectangle in red.
class TTestBox : public TQvGraphBox {
public:
  // By default prices run from 110 at the top down to 90 and x from 0 to 100, so a box of 200 by
  // 200 has ten rows per price unit and two columns per x.
  float top = 110, range = 20, logTop = 0, logRange = 1;
  double origin = 0, span = 100;
  bool log = false;
  int32_t format = 2;
  TColor back = clWhite;
  int contentPaints = 0;
  std::function<void(TTestBox&, TPaintContext&)> content;

  float TopPrice() const override { return top; }
  float PriceRange() const override { return range; }
  float LogTop() const override { return logTop; }
  float LogRange() const override { return logRange; }
  double XOrigin() const override { return origin; }
  double XSpan() const override { return span; }
  bool LogScale() const override { return log; }
  int32_t ChartPriceFormat() const override { return format; }
  TColor BackgroundColor() const override { return back; }
  void PaintContent(TPaintContext& canvas) override
  {
    // Counted before the hook runs, so a paint that throws is counted too.
    ++contentPaints;
    if (content)
      content(*this, canvas);
  }
};

// Red rectangle from (x 20, price 105) to (x 40, price 100).
void FillRedBlock(TTestBox& box, TPaintContext& canvas)
{
  // The higher price gives the smaller row, so a is the top left corner. A QRect made from two
  // points includes both corner pixels.
  const QPoint a = box.ChartToPixel(20, 105);
  const QPoint b = box.ChartToPixel(40, 100);
  canvas.Painter().fillRect(QRect(a, b), Qt::red);
}

// Switches the box to a log scale running from high down to low. Both must be above zero, and the
// logarithms are taken in double before narrowing to float. For 200 and 50 the range is ln 4,
// about 1.386. The linear top and range keep their old values.
void SetLogScale(TTestBox& box, float high, float low)
{
  box.log = true;
  box.logTop = float(std::log(double(high)));
  box.logRange = float(std::log(double(high)) - std::log(double(low)));
}

}  // namespace

TEST(GraphBoxMapping, PriceRowsAndBackOnLinearAndLogScales)
{
  TTestBox box;
  box.resize(200, 200);
  // Rows are shifted up by one: the top price maps to 0 and then to -1, and price 100 lies 10/20
  // of the way down 200 rows, which gives 100 and then 99. PixelToPrice adds the one back, so the
  // round trips below are exact.
  EXPECT_EQ(box.PriceToPixel(110), -1);
  EXPECT_EQ(box.PriceToPixel(100), 99);
  EXPECT_FLOAT_EQ(box.PixelToPrice(99), 100);
  for (int y = 0; y < 200; ++y)
    EXPECT_EQ(box.PriceToPixel(box.PixelToPrice(y)), y) << "linear row " << y;

  SetLogScale(box, 200, 50);
  EXPECT_EQ(box.PriceToPixel(100), 99);  // halfway in logarithms
  EXPECT_NEAR(box.PixelToPrice(99), 100, 1e-3);
  for (int y = 0; y < 200; ++y)
    EXPECT_EQ(box.PriceToPixel(box.PixelToPrice(y)), y) << "log row " << y;
}

TEST(GraphBoxMapping, XColumnsRoundHalvesToEvenAndIgnoreXBelowATenth)
{
  TTestBox box;
  box.resize(200, 100);
  box.span = 400;  // half a pixel per x
  // x 1 lies at 0.5 and x 3 at 1.5. Rounding halves to even gives 0 and 2, where rounding halves
  // up would give 1 and 2.
  EXPECT_EQ(box.XToPixel(1), 0);
  EXPECT_EQ(box.XToPixel(3), 2);
  EXPECT_DOUBLE_EQ(box.XToPixelF(3), 1.5);
  box.span = 100;
  box.origin = 50;
  // With the origin at 50 the formula would give about -100 for x 0.05. An x this small skips it
  // and answers column 0.
  EXPECT_EQ(box.XToPixel(0.05f), 0);
  EXPECT_DOUBLE_EQ(box.XToPixelF(0.05f), 0);
  EXPECT_EQ(box.XToPixel(75), 50);
}

TEST(GraphBoxMapping, EmptyScalesAndBoxesNeverDivideByZero)
{
  TTestBox box;
  box.resize(200, 100);
  // An empty scale answers pixel 0 instead of dividing by its span or range.
  box.span = 0;
  EXPECT_DOUBLE_EQ(box.XToPixelF(10), 0);
  EXPECT_EQ(box.XToPixel(10), 0);
  box.range = 0;
  EXPECT_DOUBLE_EQ(box.PriceToPixelF(100), 0);
  box.log = true;
  box.logRange = 0;
  EXPECT_DOUBLE_EQ(box.PriceToPixelF(100), 0);

  TTestBox flat;
  // Here the height is the divisor of the reverse mapping, so a box without rows answers price 0
  // on both scales.
  flat.resize(200, 0);
  EXPECT_FLOAT_EQ(flat.PixelToPrice(10), 0);
  SetLogScale(flat, 200, 50);
  EXPECT_FLOAT_EQ(flat.PixelToPrice(10), 0);
}

TEST(GraphBoxMapping, NonPositivePriceOnLogScaleLiesBelowTheBox)
{
  TTestBox box;
  box.resize(200, 200);
  SetLogScale(box, 200, 50);
  // Zero and negative prices have no logarithm. The row must still be finite, and far enough down
  // to be off the box.
  for (float price : {0.0f, -5.0f}) {
    const double row = box.PriceToPixelF(price);
    EXPECT_TRUE(std::isfinite(row));
    EXPECT_GT(row, 200.0) << price;
    EXPECT_GT(box.PriceToPixel(price), 200) << price;
  }
}

TEST(GraphBoxMapping, FarColumnsAreOutOfRangeAndNotDrawn)
{
  TTestBox box;
  box.resize(200, 200);
  QImage image(200, 200, QImage::Format_ARGB32_Premultiplied);
  QPainter painter(&image);
  TPaintContext canvas(painter, 96);
  try {
    // Two columns per x put 16500 at 33000. ChartToPixel throws for this, while MoveToChart and
    // LineToChart below turn the same failure into a false result and a debug log line.
    box.ChartToPixel(16500, 100);  // column 33000
    ADD_FAILURE() << "no exception";
  } catch (const std::range_error& e) {
    EXPECT_STREQ(e.what(), "Out of range");
  }
  EXPECT_EQ(box.ChartToPixel(50, 100), QPoint(100, 99));

  const bool wasDebug = LogDebugEnabled();
  // The two refused calls log at debug level, so debug logging has to be on for the capture to see
  // them. The former setting is put back before the assertions, as a failed ASSERT leaves the test
  // at once.
  SetLogDebugEnabled(true);
  TLogCapture log;
  EXPECT_TRUE(box.MoveToChart(canvas, 50, 100));
  EXPECT_EQ(canvas.PenPos(), QPoint(100, 99));
  EXPECT_FALSE(box.LineToChart(canvas, 16500, 100));
  // A refused line leaves the pen position where the last successful move put it.
  EXPECT_EQ(canvas.PenPos(), QPoint(100, 99));
  // (100 - 20000) * 2 gives -39800, so the limit is checked on the left side as well.
  box.origin = 20000;  // column -39800
  EXPECT_FALSE(box.MoveToChart(canvas, 100, 100));
  SetLogDebugEnabled(wasDebug);
  ASSERT_EQ(log.Lines().size(), 2u);
  EXPECT_EQ(log.Lines()[0].level, llDebug);
  EXPECT_EQ(log.Lines()[0].text, "Out of range");
}

TEST(GraphBoxAxisStep, StepsAndFirstTicksForSeveralRanges)
{
  struct TCase {
    float top, range;
    int32_t format;
    float step, firstTick;
  };
  // L is the unit that the range is divided by. The first tick is the bottom rounded down to a
  // whole L, so it can lie below the visible range: top 1250 with range 400 has its bottom at 850,
  // and L 100 gives 800. A bottom of -3.5 gives -4.
  const TCase cases[] = {
      {107, 7, 2, 1, 100},          // L 1, one step per unit
      {104, 4, 2, 0.5f, 100},       // halves
      {0.2f, 0.2f, 2, 0.02f, 0},    // L stays 1: fifty steps
      {0.2f, 0.2f, 32, 1.0f / 32, 0},
      {0.2f, 0.2f, 0, 1, 0},        // whole numbers never step below 1
      {0.05f, 0.05f, 2, 0.005f, 0}, // L 0.1, twenty steps
      {0.5f, 4, 2, 0.5f, -4},       // negative bottom starts a unit lower
      {1250, 400, 2, 50, 800},      // L 100, two steps
      {1000, 120, 2, 10, 800},      // L 100, ten steps
      {50, 20, 2, 2, 30},           // L 10, five steps
  };
  TTestBox box;
  box.resize(200, 200);
  QImage image(10, 10, QImage::Format_ARGB32_Premultiplied);
  QPainter painter(&image);
  TPaintContext canvas(painter, 96);
  for (const TCase& c : cases) {
    box.top = c.top;
    box.range = c.range;
    box.format = c.format;
    // No case expects -1, so an output the call failed to write shows up in the checks below.
    float bottom = -1, top = -1, step = -1, first = -1, margin = -1;
    ASSERT_TRUE(box.AxisStep(canvas, bottom, top, step, first, margin));
    EXPECT_FLOAT_EQ(top, c.top);
    EXPECT_FLOAT_EQ(bottom, c.top - c.range);
    EXPECT_FLOAT_EQ(step, c.step) << c.top << " " << c.range << " format " << c.format;
    EXPECT_FLOAT_EQ(first, c.firstTick) << c.top << " " << c.range;
  }
}

TEST(GraphBoxAxisStep, LabelMarginIsAQuarterLineAndAnEmptyRangeAnswersFalse)
{
  TTestBox box;
  box.resize(200, 200);
  QImage image(10, 10, QImage::Format_ARGB32_Premultiplied);
  QPainter painter(&image);
  painter.setFont(QFont(QStringLiteral("DejaVu Sans"), 10));
  TPaintContext canvas(painter, 96);
  float bottom = 0, top = 0, step = 0, first = 0, margin = 0;
  ASSERT_TRUE(box.AxisStep(canvas, bottom, top, step, first, margin));
  // Measured against the image, so that the font height uses the same resolution as the painter
  // drawing on it.
  const int line = QFontMetrics(painter.font(), &image).height();
  ASSERT_GT(line, 0);
  // A quarter of the line height in pixels, turned into price by range over height: a line of 16
  // pixels would give 4 pixels, or 0.4 at 20 per 200 rows.
  EXPECT_FLOAT_EQ(margin, 20.0f * line * 0.25f / 200);

  box.range = 0;
  // A marker value: a call that answers false must leave the step as it was.
  step = -7;
  EXPECT_FALSE(box.AxisStep(canvas, bottom, top, step, first, margin));
  EXPECT_FLOAT_EQ(step, -7);

  TTestBox flat;  // zero height: no margin, no division
  flat.resize(200, 0);
  ASSERT_TRUE(flat.AxisStep(canvas, bottom, top, step, first, margin));
  EXPECT_FLOAT_EQ(margin, 0);
}

TEST(GraphBoxAxisStep, ScalesThatAreNotFiniteAnswerFalse)
{
  // Ticks counted up from such a first tick never pass the top.
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Infinity minus infinity is not a number, and -3e38 - 1e38 is beyond the float limit of about
  // 3.4e38. Checking the top and range alone would therefore let the last case through.
  const float cases[][2] = {{inf, inf}, {inf, 20}, {110, inf}, {nan, 20}, {110, nan}, {-inf, 20},
                            {-3e38f, 1e38f}};  // the bottom overflows
  TTestBox box;
  box.resize(200, 200);
  QImage image(10, 10, QImage::Format_ARGB32_Premultiplied);
  QPainter painter(&image);
  TPaintContext canvas(painter, 96);
  for (const auto& c : cases) {
    box.top = c[0];
    box.range = c[1];
    float bottom = 0, top = 0, step = 0, first = 0, margin = 0;
    EXPECT_FALSE(box.AxisStep(canvas, bottom, top, step, first, margin)) << c[0] << " " << c[1];
  }
}

TEST(GraphBoxStacks, PensBrushesAndFontColoursComeBackInReverseOrder)
{
  TTestBox box;
  box.resize(50, 50);
  QImage image(50, 50, QImage::Format_ARGB32_Premultiplied);
  QPainter painter(&image);
  TPaintContext canvas(painter, 96);

  painter.setPen(QPen(Qt::green, 1));
  box.PushPen(&canvas);
  painter.setPen(QPen(Qt::red, 3));
  box.PushPen(&canvas);
  painter.setPen(QPen(Qt::blue, 5));
  box.PopPen(&canvas);
  EXPECT_EQ(painter.pen().color(), QColor(Qt::red));
  EXPECT_EQ(painter.pen().width(), 3);
  box.PopPen(&canvas);
  EXPECT_EQ(painter.pen().color(), QColor(Qt::green));
  box.PushPen(nullptr);  // saves nothing: the pop below has nothing to restore
  painter.setPen(QPen(Qt::yellow));
  box.PopPen(&canvas);
  EXPECT_EQ(painter.pen().color(), QColor(Qt::yellow));

  box.PushFontColor(clRed);
  box.PushFontColor(clBlue);
  EXPECT_EQ(box.PopFontColor(), clBlue);
  EXPECT_EQ(box.PopFontColor(), clRed);
  // Both saved colours are gone by now, and an empty stack answers black.
  EXPECT_EQ(box.PopFontColor(), clBlack);

  QColor brushInside, brushAfter, penAfter;
  // PushBrush and PushCanvasPen take no canvas and work on the active context, so they are called
  // from inside a paint. They are popped in the reverse order.
  box.content = [&](TTestBox& b, TPaintContext& c) {
    c.Painter().setBrush(QBrush(Qt::cyan));
    b.PushBrush();
    b.PushCanvasPen();
    c.Painter().setBrush(QBrush(Qt::magenta));
    c.Painter().setPen(QPen(Qt::darkRed));
    brushInside = c.Painter().brush().color();
    b.PopCanvasPen();
    b.PopBrush();
    brushAfter = c.Painter().brush().color();
    penAfter = c.Painter().pen().color();
  };
  box.RenderTo(canvas);
  EXPECT_EQ(brushInside, QColor(Qt::magenta));
  EXPECT_EQ(brushAfter, QColor(Qt::cyan));
  EXPECT_EQ(penAfter, QColor(Qt::black));  // the background's pen
  // The context is dropped when the render ends, so no pointer to the local canvas stays behind.
  EXPECT_EQ(box.ActiveContext(), nullptr);
}

TEST(GraphBoxPaint, RendersBackgroundAndContentIntoAnImage)
{
  TTestBox box;
  box.resize(200, 100);
  box.back = clYellow;
  // The background is filled only when a chart box is set; the bare box further down shows the
  // other case.
  box.SetChartBox(&box);
  box.content = FillRedBlock;
  QImage image(200, 100, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::black);
  {
    QPainter painter(&image);
    TPaintContext canvas(painter, 96);
    box.RenderTo(canvas);
  }
  // x 20..40 -> columns 40..80; prices 105..100 -> rows 24..49.
  EXPECT_EQ(image.pixelColor(60, 36), QColor(Qt::red));
  EXPECT_EQ(image.pixelColor(150, 80), QColor(Qt::yellow));
  EXPECT_EQ(image.pixelColor(30, 36), QColor(Qt::yellow));

  TTestBox bare;  // no chart box: nothing filled
  bare.resize(200, 100);
  image.fill(Qt::black);
  {
    QPainter painter(&image);
    TPaintContext canvas(painter, 96);
    bare.RenderTo(canvas);
  }
  EXPECT_EQ(image.pixelColor(150, 80), QColor(Qt::black));
}

TEST(GraphBoxPaint, BackgroundHandsTheFontAndItsColourToTheCanvas)
{
  TTestBox box;
  box.resize(60, 40);
  QFont f(QStringLiteral("DejaVu Sans"));
  f.setPointSize(11);
  f.setItalic(true);
  box.setFont(f);
  box.SetFontColor(clMaroon);
  TColor seenColor = clBlack;
  QFont seenFont;
  box.content = [&](TTestBox&, TPaintContext& c) {
    seenColor = c.FontColor();
    seenFont = c.Painter().font();
  };
  QImage image(60, 40, QImage::Format_ARGB32_Premultiplied);
  QPainter painter(&image);
  TPaintContext canvas(painter, 96);
  // A different colour beforehand, so that maroon in the hook can only come from the box.
  canvas.SetFontColor(clBlue);
  box.RenderTo(canvas);
  EXPECT_EQ(seenColor, clMaroon);
  EXPECT_EQ(seenFont.pointSize(), 11);
  EXPECT_TRUE(seenFont.italic());
}

TEST(GraphBoxPaint, APrintMapsIntoThePrintRectangleAndScalesPixelSizes)
{
  TTestBox box;
  box.resize(200, 100);
  // The arguments are left, top, right and bottom, which makes a rectangle 800 wide and 400 high.
  box.SetPrintRect(100, 100, 900, 500);
  EXPECT_EQ(box.PrintRect(), QRect(100, 100, 800, 400));
  QImage page(1000, 600, QImage::Format_ARGB32_Premultiplied);
  // Qt stores resolution in dots per metre; 600 / 0.0254 is 600 dots per inch.
  page.setDotsPerMeterX(qRound(600 / 0.0254));
  page.setDotsPerMeterY(qRound(600 / 0.0254));
  page.fill(Qt::white);
  int32_t width = 0, left = 0, scaled = 0;
  box.content = [&](TTestBox& b, TPaintContext& c) {
    width = b.PaintWidth();
    left = b.PaintLeft();
    scaled = c.ScaleToCanvas(3);
    FillRedBlock(b, c);
  };
  {
    QPainter painter(&page);
    TPaintContext canvas(painter, 96, box.PrintRect());
    EXPECT_TRUE(canvas.Printing());
    box.RenderTo(canvas);
  }
  EXPECT_EQ(width, 800);
  EXPECT_EQ(left, 100);
  // 3 * 600 / 96 is 18.75, rounded to 19.
  EXPECT_EQ(scaled, 19);
  // x 20..40 -> columns 260..420; prices 105..100 -> rows 199..299.
  EXPECT_EQ(page.pixelColor(340, 250), QColor(Qt::red));
  // Red on screen at this spot, but outside the print rectangle, so nothing may be drawn here.
  EXPECT_EQ(page.pixelColor(60, 36), QColor(Qt::white));
  EXPECT_EQ(box.PaintWidth(), 200);  // the print is over
}

TEST(GraphBoxPaint, FarColumnsOfAPrintStayOnTheirSide)
{
  TTestBox box;
  box.resize(200, 100);
  box.SetPrintRect(100, 100, 900, 500);
  QImage page(1000, 600, QImage::Format_ARGB32_Premultiplied);
  int32_t right = 0, left = 0;
  box.content = [&](TTestBox& b, TPaintContext&) {
    // Such a column does not fit in 32 bits. It must be held on the right of the page and not wrap
    // round to the left, and the reverse for the huge origin below.
    right = b.XToPixel(1e30f);
    b.origin = 1e30;
    left = b.XToPixel(1);
  };
  QPainter painter(&page);
  TPaintContext canvas(painter, 96, box.PrintRect());
  box.RenderTo(canvas);
  EXPECT_GT(right, 900);
  EXPECT_LT(left, 100);
}

TEST(GraphBoxPaint, OverlaysPaintOverTheCachedPictureWithoutRedrawingIt)
{
  TTestBox box;
  box.resize(200, 100);
  box.back = clWhite;
  box.SetChartBox(&box);
  box.content = FillRedBlock;
  box.show();

  QImage shot = box.grab().toImage();
  EXPECT_EQ(shot.pixelColor(60, 36), QColor(Qt::red));
  // Showing and grabbing may each paint, so the count is taken as a base instead of being compared
  // with a fixed number.
  const int paints = box.contentPaints;
  ASSERT_GE(paints, 1);

  const TOverlayItem marker = TOverlayItem::Line(olMarkerLine, QPointF(150, 0), QPointF(150, 99), clBlue);
  EXPECT_TRUE(box.ToggleOverlay(marker));
  shot = box.grab().toImage();
  EXPECT_EQ(shot.pixelColor(150, 80), QColor(Qt::blue));
  EXPECT_EQ(shot.pixelColor(60, 36), QColor(Qt::red));
  EXPECT_FALSE(box.ToggleOverlay(marker));  // drawn twice: erased
  shot = box.grab().toImage();
  EXPECT_EQ(shot.pixelColor(150, 80), QColor(Qt::white));
  // Two overlay changes and two grabs have drawn only over the cached picture.
  EXPECT_EQ(box.contentPaints, paints);

  box.Invalidate();
  box.grab();
  EXPECT_EQ(box.contentPaints, paints + 1);

  box.range = 0;  // nothing to scale: the old picture stays
  box.Invalidate();
  shot = box.grab().toImage();
  EXPECT_EQ(box.contentPaints, paints + 1);
  EXPECT_EQ(shot.pixelColor(60, 36), QColor(Qt::red));
}

TEST(GraphBoxPaint, APaintThatFailsKeepsTheOldPicture)
{
  TTestBox box;
  box.resize(200, 100);
  box.SetChartBox(&box);
  box.content = FillRedBlock;
  box.show();
  box.grab();
  // The green fill succeeds before the exception, so a half-finished picture exists. Neither it
  // nor the exception may get out: the grab must still show the red block on white.
  box.content = [](TTestBox& b, TPaintContext& c) {
    c.Painter().fillRect(0, 0, 200, 100, Qt::green);
    b.ChartToPixel(16500, 100);  // throws
  };
  box.Invalidate();
  const QImage shot = box.grab().toImage();
  EXPECT_EQ(shot.pixelColor(60, 36), QColor(Qt::red));
  EXPECT_EQ(shot.pixelColor(150, 80), QColor(Qt::white));
}
