/*
 * Pins down what TQvAnalysis does by itself: its default answers, the date lookup, the saved alert
 * flag, the remembered bar count, the alert rule and the value tag. RsiLike overrides the virtual
 * hooks with counters and switches, so a test can see when the base class calls them and steer
 * their answers. The fixture opens a chart of 20 daily bars and fetches its view before each test.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "analysis/qvanalysis.h"
#include "support/chartboxfixture.h"
#include "support/testchart.h"

namespace {

class RsiLike : public TQvAnalysis {
public:
  using TQvAnalysis::TQvAnalysis;
  QString ElementName() const override { return QStringLiteral("rsi"); }
  void Recompute() override { ++recomputes; }
  // The fixed step of 7 makes a call visible in y alone.
  void DisplayValues(int32_t, QPainter&, int& y) override { y += 7; }
  bool CanAlert() const override { return canAlert; }
  bool AlertConditionMet() const override { return met; }
  int recomputes = 0;
  bool canAlert = false;
  bool met = true;
};

class AnalysisTest : public TChartBoxFixture {
protected:
  void SetUp() override
  {
    OpenDaily(20);
    view = box_->View();
  }
  TChartView* view = nullptr;
};

TEST_F(AnalysisTest, BaseAnswers)
{
  TQvAnalysis a(view);
  EXPECT_EQ(a.GetPropertiesCaption(), QStringLiteral("Properties..."));
  EXPECT_EQ(a.GetDetailsCaption(), QStringLiteral("Details..."));
  EXPECT_TRUE(a.DetailsEnabled());
  EXPECT_TRUE(a.IsValid());
  EXPECT_TRUE(a.PaintQuery());
  EXPECT_TRUE(a.HasVisibleLines());
  EXPECT_FALSE(a.CanAlert());
  EXPECT_FALSE(a.AlertActive());
  EXPECT_EQ(a.CreateAlertSetupForm(), nullptr);
  EXPECT_EQ(a.ElementName(), QStringLiteral("TQvAnalysis"));
  // The bitwise OR is 0 only if all four values are 0, so one comparison covers them.
  EXPECT_EQ(a.GetLeft() | a.GetTop() | a.GetRight() | a.GetBottom(), 0);
  EXPECT_EQ(a.BarCount(), 20);
  EXPECT_EQ(TQvAnalysis(nullptr).BarCount(), 0);
}

TEST_F(AnalysisTest, DateToBarIsTheChartsBarAtTheDate)
{
  const TQvAnalysis a(view);
  const TChart& chart = *box_->Chart();
  EXPECT_EQ(a.DateToBar(chart.Bar(7).Date), 7);
  // A date before the first bar gives bar 1, whereas an analysis without a view gives 0, which is
  // no bar number.
  EXPECT_EQ(a.DateToBar(chart.Bar(1).Date - 5), 1);
  EXPECT_EQ(TQvAnalysis(nullptr).DateToBar(chart.Bar(7).Date), 0);
}

TEST_F(AnalysisTest, SaveToXmlNamesTheElementAndRoundTripsTheAlertFlag)
{
  RsiLike a(view);
  a.SetAlertActive(true);
  pugi::xml_document doc;
  pugi::xml_node studies = doc.append_child("timeStudies");
  const pugi::xml_node el = a.SaveToXML(studies);
  EXPECT_EQ(el, studies.child("rsi"));
  // The spelling of this attribute is part of the saved format; changing it would make existing
  // text lose its alert flag on reading.
  EXPECT_STREQ(el.attribute("AltertActive").value(), "1");

  RsiLike back(view);
  back.ReadElementAttributes(el);
  EXPECT_TRUE(back.AlertActive());
  // The flag was true just before, so this shows that a missing attribute clears it instead of
  // leaving it alone.
  back.ReadElementAttributes(doc.append_child("rsi"));  // no attributes
  EXPECT_FALSE(back.AlertActive());
}

TEST_F(AnalysisTest, BarRangeFollowsTheRecalculatedBarCount)
{
  RsiLike a(view);
  QImage image(10, 10, QImage::Format_RGB32);
  QPainter painter(&image);
  int y = 3;
  // Bar 20 is the last in range, so the hook runs and y goes from 3 to 10.
  a.DrawDataWindowValues(20, painter, y);
  EXPECT_EQ(y, 10);
  a.DrawDataWindowValues(21, painter, y);
  EXPECT_EQ(y, 10);  // above the bar count: no value lines

  const std::vector<THLCBar> bars(25, THLCBar{10, 11, 9, 10, 1, 0});
  box_->SetChart(std::make_unique<TMemChart>(bars));
  ASSERT_EQ(view->RealBarCount(), 25);
  EXPECT_FALSE(a.IsBarInRange(21));  // remembered until recalculated
  // Recalculating takes over the new bar count and calls Recompute once. The range includes its
  // end: bar 25 is in, bar 26 is out.
  a.Recalculate();
  EXPECT_EQ(a.recomputes, 1);
  EXPECT_TRUE(a.IsBarInRange(25));
  EXPECT_FALSE(a.IsBarInRange(26));
}

TEST_F(AnalysisTest, AlertTriggersOnlyWhenAllThreeHold)
{
  RsiLike a(view);
  a.SetAlertActive(true);
  EXPECT_FALSE(a.IsAlertTriggered());  // cannot alert
  a.canAlert = true;
  EXPECT_TRUE(a.IsAlertTriggered());
  a.met = false;
  EXPECT_FALSE(a.IsAlertTriggered());
  a.met = true;
  a.SetAlertActive(false);
  EXPECT_FALSE(a.IsAlertTriggered());
}

TEST_F(AnalysisTest, ValueTagDrawsOnWhiteAndMovesDownOneLine)
{
  TQvAnalysis a(view);
  QImage image(200, 60, QImage::Format_RGB32);
  image.fill(Qt::black);
  int y = 10;
  {
    // The painter has to end before the pixels are sampled, hence the block.
    QPainter painter(&image);
    a.DrawValueTag(QStringLiteral("RSI"), QStringLiteral("55.2"), y, painter, Qt::red,
                   Qt::black);
  }
  EXPECT_GT(y, 10);
  EXPECT_LT(y, 40);
  EXPECT_EQ(QColor(image.pixel(3, 11)), QColor(Qt::white));
  EXPECT_EQ(QColor(image.pixel(1, 11)), QColor(Qt::black));  // left of the tag
  // Asking for high red together with low green rules out both the white ground and the black
  // text, while leaving room for smoothed glyph edges.
  bool red = false;
  for (int x = 0; x < 200 && !red; ++x)
    for (int row = 10; row < y && !red; ++row)
      red = QColor(image.pixel(x, row)).red() > 200 && QColor(image.pixel(x, row)).green() < 80;
  EXPECT_TRUE(red);
}

}  // namespace
