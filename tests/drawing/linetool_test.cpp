/*
 * Drives a line tool through its two clicks on a chart box and checks what reaches the user's line
 * set. The first click builds an element that the tool itself holds, mouse moves shift its second
 * point, and the second click hands it to the set and finishes the tool. Further tests cover
 * snapping, the rubber band, the mouse mode after destruction and the single global current tool.
 * The fixture puts the box in drawing mode beforehand, so that a return to the default mode can be
 * seen.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <cmath>

#include "timing/swings/swingsmanager.h"
#include "drawing/drawingfixture.h"
#include "drawing/linetool.h"

namespace {

class CountedTool : public TLineTool {
public:
  CountedTool(TChartView* view, int* frees) : TLineTool(view), frees_(frees) {}
  ~CountedTool() override { ++*frees_; }

private:
  int* frees_;
};

// Builds a red dot from its first point.
class DotTool : public TLineTool {
public:
  using TLineTool::TLineTool;
  uint8_t FirstPoint(const TChartPoint& point) override
  {
    auto dot = std::make_unique<TDot>(View(), point);
    dot->SetColor(clRed);
    dot->SetWidth(1);
    SetElement(std::move(dot));
    // Returning tsSecondPoint makes the next click the finishing one, which moves the dot to the
    // user set.
    return tsSecondPoint;
  }
};

class LineToolTest : public TDrawingFixture {
protected:
  void SetUp() override
  {
    TDrawingFixture::SetUp();
    userSet = box_->MainLineSet();
    box_->State().SetMouseMode(mmDrawingTool);
  }
  // The current tool is global, so one left over from a test would still be there when the next
  // test starts.
  void TearDown() override { FreeCurrentLineTool(); }

  // Price of one pixel row.
  float RowPrice() const { return std::fabs(view->PixelToPrice(0) - view->PixelToPrice(1)); }

  TLineSet* userSet = nullptr;
};

TEST_F(LineToolTest, TwoClicksAddOneLineToTheUserSet)
{
  TLineTool tool(view);
  EXPECT_EQ(tool.State(), tsFirstPoint);
  EXPECT_EQ(tool.CursorId(), 5);
  EXPECT_EQ(tool.TargetSet(), userSet);
  EXPECT_TRUE(tool.LabelText1().isEmpty());

  // A quarter bar either side of a bar's column still picks that bar.
  const int q = (X(2) - X(1)) / 4;
  // Very narrow bars would make the integer division give 0, and the offset clicks below would
  // then prove nothing. Bars 8 pixels apart give 2.
  ASSERT_GT(q, 0);
  const TChart& chart = *box_->Chart();
  EXPECT_EQ(tool.MouseClick(X(3) + q, Y(20), false), tsSecondPoint);
  ASSERT_NE(tool.Element(), nullptr);
  EXPECT_EQ(userSet->Count(), 0);
  tool.MouseMove(X(7) - q, Y(25), false);
  EXPECT_DOUBLE_EQ(tool.Element()->Point2().Date, chart.Bar(7).Date);
  EXPECT_NEAR(tool.Element()->Point2().Price, 25.0f, RowPrice());

  EXPECT_EQ(tool.MouseClick(X(9), Y(12), false), tsFinished);
  EXPECT_EQ(tool.Element(), nullptr);
  ASSERT_EQ(userSet->Count(), 1);
  const TLine& line = *userSet->Item(0);
  EXPECT_DOUBLE_EQ(line.Point1().Date, chart.Bar(3).Date);
  EXPECT_NEAR(line.Point1().Price, 20.0f, RowPrice());
  // The pixel position stays where the mouse was, a quarter bar off the column, while the date is
  // the bar's own.
  EXPECT_EQ(line.Point1().X, X(3) + q);
  EXPECT_EQ(line.Point1().Y, Y(20));
  EXPECT_DOUBLE_EQ(line.Point2().Date, chart.Bar(9).Date);
  EXPECT_NEAR(line.Point2().Price, 12.0f, RowPrice());

  // A finished tool takes no more clicks.
  EXPECT_EQ(tool.MouseClick(10, 10, false), tsFinished);
  EXPECT_EQ(userSet->Count(), 1);
}

TEST_F(LineToolTest, SnapToPivotsWithoutSwingsKeepsTheBarDate)
{
  // With no swings there is no pivot to snap to, so asking for the snap must give the same date
  // and price as not asking.
  box_->SetSwingsManager(nullptr);
  TLineTool tool(view);
  for (int bar : {1, 4, 20}) {
    SCOPED_TRACE(bar);
    const TChartPoint snapped = tool.PointFromMouse(X(bar), Y(15), true);
    EXPECT_DOUBLE_EQ(snapped.Date, box_->Chart()->Bar(bar).Date);
    EXPECT_FLOAT_EQ(snapped.Price, tool.PointFromMouse(X(bar), Y(15), false).Price);
  }
}

TEST_F(LineToolTest, FreeingAHalfDrawnToolAddsNothingAndEndsTheToolMode)
{
  {
    // The inner block destroys the tool after one click, so the checks after it see what the
    // destructor left behind.
    TLineTool tool(view);
    tool.MouseClick(X(3), Y(20), false);
    ASSERT_NE(tool.Element(), nullptr);
    EXPECT_EQ(box_->State().MouseMode(), mmDrawingTool);
  }
  EXPECT_EQ(userSet->Count(), 0);
  EXPECT_EQ(box_->State().MouseMode(), mmDefault);
}

TEST_F(LineToolTest, RubberBandIsPaintedOnlyAfterTheFirstPoint)
{
  DotTool tool(view);
  QImage image(box_->size(), QImage::Format_RGB32);
  auto paint = [&] {
    // Each paint starts from white, so a dot from an earlier call cannot pass for a new one.
    image.fill(Qt::white);
    QPainter painter(&image);
    tool.RepaintRubberBand(painter);
  };
  const int x = X(5);
  const int y = Y(20);
  paint();
  EXPECT_EQ(QColor(image.pixel(x, y)), QColor(Qt::white));
  tool.MouseClick(x, y, false);
  ASSERT_NE(tool.Element(), nullptr);
  // The pixel probe below only means something if the stored price maps back to the clicked row.
  ASSERT_EQ(view->PriceToPixel(tool.Element()->Price1()), y);
  paint();
  EXPECT_EQ(QColor(image.pixel(x, y)), QColor(Qt::red));
  tool.MouseClick(X(6), y, false);
  paint();  // finished: the dot belongs to the user set, no rubber band
  EXPECT_EQ(QColor(image.pixel(x, y)), QColor(Qt::white));
  EXPECT_EQ(userSet->Count(), 1);
}

TEST_F(LineToolTest, CurrentToolIsOneGlobalReference)
{
  int frees = 0;
  EXPECT_EQ(CurrentLineTool(), nullptr);
  SetCurrentLineTool(std::make_unique<CountedTool>(view, &frees));
  TLineTool* first = CurrentLineTool();
  ASSERT_NE(first, nullptr);
  SetCurrentLineTool(std::make_unique<CountedTool>(view, &frees));
  EXPECT_EQ(frees, 1);
  EXPECT_NE(CurrentLineTool(), nullptr);
  FreeCurrentLineTool();
  EXPECT_EQ(frees, 2);
  EXPECT_EQ(CurrentLineTool(), nullptr);
  EXPECT_EQ(box_->State().MouseMode(), mmDefault);
}

TEST_F(LineToolTest, CurrentToolGoesWithTheChartBoxItDrawsOn)
{
  int frees = 0;
  auto other = std::make_unique<TQvChartBox>();
  SetCurrentLineTool(std::make_unique<CountedTool>(other->View(), &frees));
  other.reset();
  EXPECT_EQ(frees, 1);
  EXPECT_EQ(CurrentLineTool(), nullptr);

  SetCurrentLineTool(std::make_unique<CountedTool>(view, &frees));
  other = std::make_unique<TQvChartBox>();
  other.reset();  // a tool on another box stays
  EXPECT_EQ(frees, 1);
  EXPECT_NE(CurrentLineTool(), nullptr);
}

TEST_F(LineToolTest, SnapPercentComesFromTheSnapWeight)
{
  const int32_t old = ToolSnapWeight();
  SetToolSnapWeight(12);
  TLineTool tool(view);
  EXPECT_EQ(tool.SnapPercent(), 12);
  // The snap weight is global, so the old value goes back for the tests that follow.
  SetToolSnapWeight(old);
}

}  // namespace
