#include <gtest/gtest.h>

#include <cmath>
#include <tuple>

#include "chart/box/chartbox.h"
#include "core/settings/qvinifile.h"
#include "drawing/drawingfixture.h"
#include "drawing/objects/regressionset.h"
#include "drawing/objects/trend.h"
#include "drawing/tools/lines/linetools.h"

namespace {

// 20 weekday bars (four weekends) whose closes wiggle around a rising line.
class RegressionTest : public TDrawingFixture {
protected:
  void SetUp() override
  {
    QvGlobals.UseSnap = false;
    const std::vector<TDateTime> days = Weekdays(45292.0, 20);
    std::vector<TFixtureBar> bars;
    for (size_t i = 0; i < days.size(); ++i) {
      const float c = Close(int(i) + 1);
      bars.push_back({days[i], c, c + 1.0f, c - 1.0f, c});
    }
    Open(bars, 420, 200);
    view = box_->View();
    FreeCurrentLineTool();
    root_.WriteFile("VuZezo.Ini", "[RegressionOptions]\nPriceType=3\nUpperSDs=2\nLowerSDs=1\n");
  }
  void TearDown() override { QvGlobals.UseSnap = true; }

  static float Close(int bar) { return 10.0f + 0.5f * float(bar) + float(bar % 3) * 0.7f; }

  // Least squares of the closes over bars a..b, as price at a and change per bar.
  static void Expected(int a, int b, double& intercept, double& slope, double& rms)
  {
    const int n = b - a + 1;
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (int i = 0; i < n; ++i) {
      const double y = Close(a + i);
      sx += i, sy += y, sxx += double(i) * i, sxy += i * y;
    }
    slope = (n * sxy - sx * sy) / (n * sxx - sx * sx);
    intercept = (sy - slope * sx) / n;
    double ss = 0;
    for (int i = 0; i < n; ++i) {
      const double r = Close(a + i) - (intercept + slope * i);
      ss += r * r;
    }
    rms = std::sqrt(ss / n);
  }

  // The price of a line at a bar, along its bars.
  double PriceAt(const TLine& line, int bar) const
  {
    const int b1 = view->DateToBar(line.Date1()), b2 = view->DateToBar(line.Point2().Date);
    return line.Price1() + double(line.PriceSpan()) * (bar - b1) / (b2 - b1);
  }

  uint8_t Click(TLineTool& tool, int bar)
  {
    tool.MouseMove(X(bar), Y(15), false);
    return tool.MouseClick(X(bar), Y(15), false);
  }

  TLineSet* Last() const
  {
    TLineSet* main = box_->MainLineSet();
    return main->Count() ? dynamic_cast<TLineSet*>(main->Item(main->Count() - 1)) : nullptr;
  }

  static TRegressionOptions Options()
  {
    TRegressionOptions o;
    o.PriceType = 3;
    o.UpperSDs = 2;
    o.LowerSDs = 1;
    return o;
  }
};

TEST_F(RegressionTest, ToolLineAndChannelAgreeBarForBarAcrossWeekends)
{
  double intercept, slope, rms;
  Expected(3, 15, intercept, slope, rms);

  TRegressionLineTool tool(view);
  ASSERT_EQ(Click(tool, 3), tsSecondPoint);
  ASSERT_EQ(Click(tool, 15), tsThirdPoint);
  ASSERT_EQ(tool.MouseClick(X(10), Y(12), false), tsFinished);
  TLineSet* drawn = Last();
  ASSERT_NE(drawn, nullptr);
  ASSERT_EQ(drawn->Count(), 3);  // the line, then the upper and lower bands
  const TLine& toolLine = *drawn->Item(0);

  View().SetRange(1, 15);
  auto channel = TRegressionLineSet::CreateWith(view, view->BarDate(3), Options());
  ASSERT_EQ(channel->Count(), 3);  // the bands, then the line
  const TLine& setLine = *channel->Item(2);
  EXPECT_NEAR(channel->Fit().Slope, slope, 1e-4);
  for (int bar : {3, 7, 8, 12, 15}) {  // 7, 8 and 12 lie after weekends
    SCOPED_TRACE(bar);
    EXPECT_NEAR(PriceAt(toolLine, bar), intercept + slope * (bar - 3), 1e-3);
    EXPECT_NEAR(PriceAt(setLine, bar), PriceAt(toolLine, bar), 1e-3);
  }
  // Bands: +2 and -1 deviations, parallel to the line, in both kinds.
  for (const auto& [set, upper, lower] : {std::tuple<TLineSet*, int, int>{drawn, 1, 2}, std::tuple<TLineSet*, int, int>{channel.get(), 0, 1}}) {
    EXPECT_NEAR(PriceAt(*set->Item(upper), 15), intercept + slope * 12 + 2 * rms, 1e-3);
    EXPECT_NEAR(PriceAt(*set->Item(lower), 9), intercept + slope * 6 - rms, 1e-3);
    EXPECT_EQ(set->Item(upper)->Extension(), 1);
  }
}

TEST_F(RegressionTest, ChannelFollowsNewBarsAndKeepsItsLinesWhenItCannotFit)
{
  View().SetRange(1, 12);
  TRegressionOptions options = Options();
  options.ShowSDBands = false;
  auto set = TRegressionLineSet::CreateWith(view, view->BarDate(4), options);
  ASSERT_EQ(set->Count(), 1);

  // Updated over the bars now visible.
  View().SetRange(1, 18);
  set->UpdateOnNewBars();
  double intercept, slope, rms;
  Expected(4, 18, intercept, slope, rms);
  ASSERT_EQ(set->Count(), 1);
  EXPECT_EQ(view->DateToBar(set->Item(0)->Point2().Date), 18);
  EXPECT_NEAR(PriceAt(*set->Item(0), 18), intercept + slope * 14, 1e-3);

  // The last visible real bar at the start: no fit, the lines stay.
  const TChartPoint end = set->Item(0)->Point2();
  View().SetRange(1, 4);
  set->UpdateOnNewBars();
  ASSERT_EQ(set->Count(), 1);
  EXPECT_EQ(set->Item(0)->Point2().Date, end.Date);
  EXPECT_EQ(set->Item(0)->Point2().Price, end.Price);

  // Future bars are not fitted: with the view past the last real bar the
  // line ends at the last real bar.
  View().SetRange(1, view->TotalBarCount());
  set->UpdateOnNewBars();
  EXPECT_EQ(view->DateToBar(set->Item(0)->Point2().Date), 20);

  // Read from a workspace, without options: its lines stay as stored.
  pugi::xml_document doc;
  pugi::xml_node root = doc.append_child("lineSet");
  set->WriteElement(root);
  std::unique_ptr<TLine> read = CreateLineFromXml(view, root.first_child());
  auto* reloaded = dynamic_cast<TRegressionLineSet*>(read.get());
  ASSERT_NE(reloaded, nullptr);
  EXPECT_FALSE(reloaded->HasOptions());
  View().SetRange(1, 10);
  reloaded->UpdateOnNewBars();
  ASSERT_EQ(reloaded->Count(), 1);
  EXPECT_EQ(view->DateToBar(reloaded->Item(0)->Point2().Date), 20);
}

TEST_F(RegressionTest, FailedFitsAddNothingAutomaticallyAndKeepTheClickedLineByHand)
{
  // Automatic channel from the last visible bar: nothing to fit, nothing added.
  root_.WriteFile("VuZezo.Ini", "[RegressionOptions]\nAutoUpdate=1\nPriceType=3\n");
  View().SetRange(1, 10);
  {
    TRegressionLineTool tool(view);
    ASSERT_TRUE(tool.Options().AutoUpdate);
    EXPECT_EQ(Click(tool, 10), tsFinished);
  }
  EXPECT_EQ(box_->MainLineSet()->Count(), 0);
  {
    TRegressionLineTool tool(view);
    EXPECT_EQ(Click(tool, 5), tsFinished);
  }
  ASSERT_EQ(box_->MainLineSet()->Count(), 1);
  EXPECT_NE(dynamic_cast<TRegressionLineSet*>(Last()), nullptr);
  EXPECT_EQ(Last()->Count(), 3);

  // By hand, both clicks on one bar: the line stays at the clicks, no bands.
  root_.WriteFile("VuZezo.Ini", "[RegressionOptions]\nPriceType=3\n");
  TRegressionLineTool tool(view);
  ASSERT_EQ(Click(tool, 6), tsSecondPoint);
  tool.MouseClick(X(6), Y(14), false);
  EXPECT_FALSE(tool.LabelText1().isEmpty());
  ASSERT_EQ(tool.MouseClick(X(8), Y(14), false), tsFinished);
  ASSERT_EQ(box_->MainLineSet()->Count(), 2);
  ASSERT_EQ(Last()->Count(), 1);
  EXPECT_NEAR(Last()->Item(0)->Price1(), 15.0f, 0.2f);
}

}  // namespace
