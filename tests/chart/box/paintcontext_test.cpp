/*
 * Exercises the drawing wrapper around a QPainter: scaling of pixel sizes to the device's
 * resolution, the fallback when there is no device, and drawing that depends on the pen position.
 * The results are read from return values, from captured log lines and from image pixels.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "chart/box/paintcontext.h"
#include "core/log/log.h"
#include "support/testsupport.h"

TEST(PaintContext, ScaleToCanvasFollowsTheDevicesPixelsPerInch)
{
  QImage page(20, 20, QImage::Format_ARGB32_Premultiplied);
  page.setDotsPerMeterX(qRound(600 / 0.0254));
  QPainter painter(&page);
  TPaintContext canvas(painter, 96);
  EXPECT_TRUE(canvas.ScaleKnown());
  // 600 / 96 = 6.25, so 3 pixels become 18.75, rounded to 19, and 1 becomes 6.
  EXPECT_DOUBLE_EQ(canvas.Scale(), 6.25);
  EXPECT_EQ(canvas.ScaleToCanvas(3), 19);
  EXPECT_EQ(canvas.ScaleToCanvas(1), 6);

  QImage screen(20, 20, QImage::Format_ARGB32_Premultiplied);
  screen.setDotsPerMeterX(qRound(96 / 0.0254));
  QPainter same(&screen);
  EXPECT_EQ(TPaintContext(same, 96).ScaleToCanvas(3), 3);
}

TEST(PaintContext, ADeviceThatCannotBeAskedKeepsPixelsAndLogs)
{
  const bool wasDebug = LogDebugEnabled();
  SetLogDebugEnabled(true);
  TLogCapture log;
  QPainter idle;  // on no device
  TPaintContext canvas(idle, 96);
  EXPECT_FALSE(canvas.ScaleKnown());
  EXPECT_EQ(canvas.ScaleToCanvas(3, QStringLiteral("ES")), 3);
  // The debug switch outlives this test, so it is put back before the ASSERT, which can return
  // early.
  SetLogDebugEnabled(wasDebug);
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_EQ(log.Lines()[0].text, " ScaleToGivenCanvas ES");
  EXPECT_EQ(log.Lines()[0].level, llDebug);
}

TEST(PaintContext, LinesRunFromThePenPositionAndTextUsesTheFontColour)
{
  QImage image(60, 40, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::white);
  {
    QPainter painter(&image);
    painter.setPen(QPen(Qt::blue, 1));
    TPaintContext canvas(painter, 96);
    canvas.MoveTo(QPoint(5, 5));
    canvas.LineTo(QPoint(5, 30));
    EXPECT_EQ(canvas.PenPos(), QPoint(5, 30));
    // No MoveTo comes before this line, so it must start at (5, 30), where the last one ended.
    canvas.LineTo(QPoint(40, 30));
    canvas.SetPixel(QPoint(50, 2), Qt::green);
    painter.setFont(QFont(QStringLiteral("DejaVu Sans"), 12));
    canvas.SetFontColor(clRed);
    canvas.TextOut(20, 2, QStringLiteral("\u2588"));  // a full block
    EXPECT_EQ(painter.pen().color(), QColor(Qt::blue));
  }
  EXPECT_EQ(image.pixelColor(5, 18), QColor(Qt::blue));
  EXPECT_EQ(image.pixelColor(20, 30), QColor(Qt::blue));
  EXPECT_EQ(image.pixelColor(50, 2), QColor(Qt::green));
  bool red = false;
  // Glyph placement depends on the font, so an area is searched for one pure red pixel.
  for (int y = 2; y < 25 && !red; ++y)
    for (int x = 20; x < 35 && !red; ++x)
      red = image.pixelColor(x, y) == QColor(Qt::red);
  EXPECT_TRUE(red);
}
