#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "drawing/drawingfake.h"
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
    return tsSecondPoint;
  }
};

class LineToolTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    InstallFakeViewCalls();
    fake.userSet = &userSet;
  }
  void TearDown() override
  {
    FreeCurrentLineTool();
    RemoveFakeViewCalls();
  }

  TFakeView fake;
  TChartView* view = AsView(fake);
  TLineSet userSet{nullptr};
};

TEST_F(LineToolTest, TwoClicksAddOneLineToTheUserSet)
{
  TLineTool tool(view);
  EXPECT_EQ(tool.State(), tsFirstPoint);
  EXPECT_EQ(tool.CursorId(), 5);
  EXPECT_EQ(fake.cursor, 5);
  EXPECT_EQ(tool.TargetSet(), &userSet);
  EXPECT_TRUE(tool.LabelText1().isEmpty());

  // Column 34 lies in bar 3; row 200 is price 80.
  EXPECT_EQ(tool.MouseClick(34, 200, false), tsSecondPoint);
  ASSERT_NE(tool.Element(), nullptr);
  EXPECT_EQ(userSet.Count(), 0);
  tool.MouseMove(71, 300, false);
  EXPECT_DOUBLE_EQ(tool.Element()->Point2().Date, 45007.0);
  EXPECT_FLOAT_EQ(tool.Element()->Point2().Price, 70.0f);

  EXPECT_EQ(tool.MouseClick(91, 400, false), tsFinished);
  EXPECT_EQ(tool.Element(), nullptr);
  ASSERT_EQ(userSet.Count(), 1);
  EXPECT_EQ(fake.undos, 1);
  const TLine& line = *userSet.Item(0);
  EXPECT_DOUBLE_EQ(line.Point1().Date, 45003.0);
  EXPECT_FLOAT_EQ(line.Point1().Price, 80.0f);
  EXPECT_EQ(line.Point1().X, 34);
  EXPECT_DOUBLE_EQ(line.Point2().Date, 45009.0);
  EXPECT_FLOAT_EQ(line.Point2().Price, 60.0f);

  // A finished tool takes no more clicks.
  EXPECT_EQ(tool.MouseClick(10, 10, false), tsFinished);
  EXPECT_EQ(userSet.Count(), 1);
}

TEST_F(LineToolTest, SnapToPivotsTakesTheSwingDateAndKeepsThePrice)
{
  fake.swings = true;
  fake.swingDate = 45012.0;
  TLineTool tool(view);
  tool.MouseClick(34, 200, true);
  ASSERT_NE(tool.Element(), nullptr);
  EXPECT_DOUBLE_EQ(tool.Element()->Date1(), 45012.0);
  EXPECT_FLOAT_EQ(tool.Element()->Price1(), 80.0f);
  tool.MouseMove(34, 200, false);
  EXPECT_DOUBLE_EQ(tool.Element()->Point2().Date, 45003.0);
}

TEST_F(LineToolTest, FreeingAHalfDrawnToolAddsNothing)
{
  {
    TLineTool tool(view);
    tool.MouseClick(34, 200, false);
    ASSERT_NE(tool.Element(), nullptr);
  }
  EXPECT_EQ(userSet.Count(), 0);
  EXPECT_EQ(fake.undos, 0);
  EXPECT_EQ(fake.mouseMode, 0);
}

TEST_F(LineToolTest, RubberBandIsPaintedOnlyAfterTheFirstPoint)
{
  DotTool tool(view);
  QImage image(100, 100, QImage::Format_RGB32);
  auto paint = [&] {
    image.fill(Qt::white);
    QPainter painter(&image);
    tool.RepaintRubberBand(painter);
  };
  paint();
  EXPECT_EQ(QColor(image.pixel(50, 50)), QColor(Qt::white));
  tool.MouseClick(50, 50, false);  // bar 5, price 95: pixel (50, 50)
  ASSERT_NE(tool.Element(), nullptr);
  paint();
  EXPECT_EQ(QColor(image.pixel(50, 50)), QColor(Qt::red));
  tool.MouseClick(60, 50, false);
  paint();  // finished: the dot belongs to the user set, no rubber band
  EXPECT_EQ(QColor(image.pixel(50, 50)), QColor(Qt::white));
  EXPECT_EQ(userSet.Count(), 1);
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
  EXPECT_EQ(fake.mouseMode, 0);
}

TEST_F(LineToolTest, SnapPercentComesFromTheSnapWeight)
{
  const int32_t old = ToolSnapWeight();
  SetToolSnapWeight(12);
  TLineTool tool(view);
  EXPECT_EQ(tool.SnapPercent(), 12);
  SetToolSnapWeight(old);
}

}  // namespace
