/*
 * Checks how a chart box uses the swings of its manager: marker keys, hot bar and line tools that
 * go to pivots, and the painting of primary and reference swings. SetUp opens the chart first,
 * since the swings are computed from its bars, and then hands the box a test manager with a
 * primary only. Painting is judged by counting pixels of the swing colours in an image rendered
 * off screen.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "chart/box/hotbar.h"
#include "chart/box/paintcontext.h"
#include "drawing/linetool.h"
#include "support/chartboxfixture.h"
#include "timing/swingsfixture.h"

namespace {

// These are Windows virtual-key codes, not Qt::Key values.
constexpr int kLeft = 37, kRight = 39, kHome = 36, kEnd = 35;

class TBoxSwingsTest : public TChartBoxFixture {
protected:
  void SetUp() override
  {
    const std::vector<THLC> turns = Turns();
    Open(WeekdayBars(turns), 400, 300);
    auto m = std::make_unique<TTestSwingsManager>(box_.get(), &box_->State());
    TSwingParams p;
    p.SwingPct = 5;
    p.MinBars = 1;
    m->primary = TSwings::CreateFromDefinition(box_->Chart(), chartNo_, QChar('D'), p);
    // A plain pointer is kept because the next line moves ownership to the box; do not use it once
    // the box has been given another manager.
    manager = m.get();
    box_->SetSwingsManager(std::move(m));
  }

  QImage Render()
  {
    QImage image(box_->size(), QImage::Format_RGB32);
    QPainter painter(&image);
    TPaintContext canvas(painter, image.logicalDpiX());
    box_->RenderTo(canvas);
    return image;
  }

  // Counts exact matches only, so pixels blended at the edge of a line are left out. RGB32 pixels
  // read back as opaque, like QColor::rgb(), so alpha cannot spoil the comparison.
  static int Count(const QImage& image, TColor c)
  {
    const QRgb want = ColorToQColor(c).rgb();
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        n += image.pixel(x, y) == want;
    return n;
  }

  TTestSwingsManager* manager = nullptr;
};

}  // namespace

TEST_F(TBoxSwingsTest, AttachesTheManagerAndMarksTheLastSwing)
{
  EXPECT_EQ(box_->Chart()->SwingsManager(), manager);
  EXPECT_TRUE(box_->HasPrimarySwings());
  EXPECT_FALSE(box_->HasReferenceSwings());
  EXPECT_EQ(box_->MarkerBarNumber(), 20);
  EXPECT_FALSE(box_->SnapsToPivots());
  box_->SetHotPivots(true);
  EXPECT_TRUE(box_->SnapsToPivots());

  TBar before = box_->Chart()->Bar(1);
  EXPECT_EQ(box_->PivotX(before), box_->BarX(1));
  // The copy keeps number 1 and only its date moves before the first bar, so the -1 shows that
  // PivotX goes by date.
  before.Date -= 3;
  EXPECT_EQ(box_->PivotX(before), -1.0f);
}

TEST_F(TBoxSwingsTest, MarkerKeysStepFromPivotToPivot)
{
  box_->State().ShowSwings();
  box_->State().ShowMarker();
  TMarkee& marker = *box_->Marker();
  marker.KeyPressed(kLeft, Qt::NoModifier);
  EXPECT_EQ(marker.Number, 16);
  marker.KeyPressed(kLeft, Qt::NoModifier);
  EXPECT_EQ(marker.Number, 11);
  // Control steps by a single bar, from pivot 11 to bar 10, which is no pivot; the plain right key
  // then returns to the pivot at 11.
  marker.KeyPressed(kLeft, Qt::ControlModifier);
  EXPECT_EQ(marker.Number, 10);
  marker.KeyPressed(kRight, Qt::NoModifier);
  EXPECT_EQ(marker.Number, 11);
  marker.KeyPressed(kHome, Qt::NoModifier);
  EXPECT_EQ(marker.Number, 1);
  marker.KeyPressed(kEnd, Qt::NoModifier);
  EXPECT_EQ(marker.Number, 20);

  // The hot bar snaps to the nearest pivot.
  View().SetRange(1, box_->Chart()->BarCount());
  box_->SetHotPivots(true);
  const int y = View().PriceToPixel(box_->Chart()->Bar(7).High);
  // Bar 7 lies between the pivots at 4 and 9; 9 is two bars away and 4 is three, so snapping picks
  // 9.
  box_->HotBar()->Track(View().BarToPixel(7), y, box_->SnapsToPivots());
  EXPECT_EQ(box_->HotBarNumber(), 9);
  box_->HotBar()->Track(View().BarToPixel(7), y, false);
  EXPECT_EQ(box_->HotBarNumber(), 7);
}

TEST_F(TBoxSwingsTest, PaintsTheSwingsWhenShown)
{
  box_->State().ShowSwings();
  const QImage shown = Render();
  EXPECT_GT(Count(shown, box_->Colors().SwingUp), 20);
  EXPECT_GT(Count(shown, box_->Colors().SwingDown), 20);
  box_->State().HideSwings();
  const QImage hidden = Render();
  EXPECT_EQ(Count(hidden, box_->Colors().SwingUp), 0);
  EXPECT_EQ(Count(hidden, box_->Colors().SwingDown), 0);
}

TEST_F(TBoxSwingsTest, LineToolsSnapToTheNearestPivot)
{
  TLineTool tool(box_->View());
  const int x = View().BarToPixel(7);
  EXPECT_EQ(tool.PointFromMouse(x, 100, true).Date, box_->Chart()->Bar(9).Date);
  EXPECT_EQ(tool.PointFromMouse(x, 100, false).Date, box_->Chart()->Bar(7).Date);
  // The nearest pivot may lie on either side: bar 7 went to 9, and bar 3 goes to 4.
  EXPECT_EQ(tool.PointFromMouse(View().BarToPixel(3), 100, true).Date, box_->Chart()->Bar(4).Date);
}

TEST_F(TBoxSwingsTest, ReferencePenIsWiderAndASingleSwingDrawsNoLine)
{
  box_->State().ShowSwings();
  // Hiding the bars leaves the swing lines as the source of the pixels counted, which the width
  // comparison below relies on.
  box_->State().SetBarsVisible(qsBarsHidden);
  const TChartColors& c = box_->Colors();
  const QImage primaryOnly = Render();
  const int primaryPixels = Count(primaryOnly, c.SwingUp) + Count(primaryOnly, c.SwingDown);
  ASSERT_GT(primaryPixels, 50);
  EXPECT_EQ(Count(primaryOnly, c.ReferenceSwing), 0);

  // Now the same pivots as the reference, and a primary of one pivot.
  auto m = std::make_unique<TTestSwingsManager>(box_.get(), &box_->State());
  TSwingParams p;
  p.SwingPct = 5;
  p.MinBars = 1;
  m->reference = TSwings::CreateFromDefinition(box_->Chart(), chartNo_, QChar('D'), p);
  m->primary = TSwings::CreateFromDefinition(box_->Chart(), chartNo_, QChar('D'), p);
  // Pivots count from 1, and the next one moves into place 2 after each removal, so the loop ends
  // with the first pivot alone.
  while (m->primary->PivotCount() > 1)
    m->primary->RemovePivot(m->primary->Pivot(2));
  box_->SetSwingsManager(std::move(m));
  const QImage both = Render();
  // A line needs two pivots, so the lone one leaves no pixel in either primary colour.
  EXPECT_EQ(Count(both, c.SwingUp) + Count(both, c.SwingDown), 0);
  // The reference has the same pivots as the first primary, so extra pixels come from a wider pen.
  // More than one and a half times as many are required: 200 primary pixels would ask for over
  // 300.
  EXPECT_GT(Count(both, c.ReferenceSwing), primaryPixels * 3 / 2);
}
