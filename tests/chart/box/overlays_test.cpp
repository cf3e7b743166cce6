/*
 * Checks the bookkeeping and the drawing of the overlay list. Items live in layers: Toggle adds an
 * item or removes an equal one, Set leaves a single item in its layer, and Clear empties one
 * layer. The painting test sends a line, a rectangle and a tag through a TPaintContext into a
 * small image and reads single pixels back.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "chart/box/overlays.h"
#include "chart/box/paintcontext.h"

TEST(OverlayList, ToggleShowsThenErasesAndSetReplacesOneLayer)
{
  TOverlayList list;
  const TOverlayItem a = TOverlayItem::Line(olCrosshair, QPointF(10, 0), QPointF(10, 50), clBlack);
  const TOverlayItem b = TOverlayItem::Line(olCrosshair, QPointF(0, 20), QPointF(90, 20), clBlack);
  const TOverlayItem band = TOverlayItem::Rect(olZoomBand, QPointF(5, 5), QPointF(30, 40), clBlack, 2);

  EXPECT_TRUE(list.Toggle(a));
  EXPECT_TRUE(list.Toggle(b));
  EXPECT_TRUE(list.Toggle(band));
  EXPECT_TRUE(list.Contains(a) && list.Contains(b));
  EXPECT_FALSE(list.Toggle(a));  // drawn twice
  EXPECT_FALSE(list.Contains(a));
  EXPECT_TRUE(list.Contains(b));

  // Set drops b although it differs from the new line, because both lie in the crosshair layer.
  // The band, in another layer, stays.
  const TOverlayItem moved = TOverlayItem::Line(olCrosshair, QPointF(40, 0), QPointF(40, 50), clBlack);
  list.Set(moved);
  EXPECT_FALSE(list.Contains(b));
  EXPECT_TRUE(list.Contains(moved));
  EXPECT_TRUE(list.Contains(band));

  list.Clear(olCrosshair);
  EXPECT_FALSE(list.HasLayer(olCrosshair));
  EXPECT_TRUE(list.HasLayer(olZoomBand));
  list.ClearAll();
  EXPECT_TRUE(list.IsEmpty());
}

TEST(OverlayList, PaintsLinesRectanglesAndTags)
{
  TOverlayList list;
  list.Toggle(TOverlayItem::Line(olMarkerLine, QPointF(70, 0), QPointF(70, 59), clBlue));
  list.Toggle(TOverlayItem::Rect(olHotBar, QPointF(5, 5), QPointF(20, 30), clBlack, 0, clLime));
  list.Toggle(TOverlayItem::Tag(olPriceTag, QPointF(30, 40), QStringLiteral("101.5"), clWhite, clRed));
  QImage image(100, 60, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::white);
  {
    // The inner block ends the painter before the image's pixels are read.
    QPainter painter(&image);
    TPaintContext canvas(painter, 96);
    list.Paint(canvas);
    EXPECT_EQ(painter.pen().color(), QColor(Qt::black));  // painter state kept
  }
  EXPECT_EQ(image.pixelColor(70, 30), QColor(Qt::blue));
  EXPECT_EQ(image.pixelColor(5, 15), QColor(Qt::black));   // frame
  EXPECT_EQ(image.pixelColor(12, 15), QColor(Qt::green));  // fill (lime)
  // One pixel in from the tag's anchor at (30, 40), ahead of the text.
  EXPECT_EQ(image.pixelColor(31, 41), QColor(Qt::red));    // tag background
  EXPECT_EQ(image.pixelColor(90, 10), QColor(Qt::white));
}
