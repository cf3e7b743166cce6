// The road of one request, driven as a user would: the main window, the active
// chart, the two-point time button and two clicks.

#include <QAction>
#include <QMenu>
#include <QImage>
#include <QTest>
#include <QToolBar>
#include <gtest/gtest.h>

#include "chart/box/chartbox.h"
#include "chart/view/chartview.h"
#include "window/chartchildwindow.h"
#include "drawing/tools/timetools.h"
#include "tests/shell/shellfixture.h"

namespace {

class TimeToolDriveTest : public ::testing::Test, public TShellFixture {
protected:
  // The time lines of the box's user set: (label type, date) of each member of each set.
  static std::vector<std::vector<std::pair<int, double>>> Lines(const TQvChartBox& box)
  {
    std::vector<std::vector<std::pair<int, double>>> out;
    const TLineSet* main = box.MainLineSet();
    for (int i = 0; i < main->Count(); ++i) {
      const auto* set = dynamic_cast<const TLineSet*>(main->Item(i));
      std::vector<std::pair<int, double>> members;
      for (int k = 0; set && k < set->Count(); ++k)
        members.emplace_back(set->Item(k)->LabelType(), set->Item(k)->Date1());
      out.push_back(members);
    }
    return out;
  }

  void ClickBar(TQvChartBox* box, int bar, int y)
  {
    const QPoint p(box->View()->BarToPixel(bar), y);
    QTest::mouseMove(box, p);
    QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, p);
    QApplication::processEvents();
  }

  static int CountColour(const QImage& image, int x, TColor colour)
  {
    const QRgb want = ColorToQColor(colour).rgb();
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
      n += image.pixel(x, y) == want;
    return n;
  }
};

TEST_F(TimeToolDriveTest, ButtonAndTwoClicksLeaveTimeLinesThatSurviveWorkspaceAndUndo)
{
  root.WriteFile("VuZezo.Ini", "[Time2Ratios]\nR3=1,0.618\nR4=1,1.000\nColor4=255\nR5=1,1.618\n"
                               "UseLongLines=True\n");
  TTessalineMainForm& main = Main();
  ASSERT_TRUE(Screen().OpenChartNumber(daily, QChar('D')));
  Settle();
  TQvChartBox* box = main.ActiveChartBox();
  ASSERT_NE(box, nullptr);
  TChartChildWindow* window = main.ActiveChartWindow();
  ASSERT_NE(window, nullptr);
  const int last = box->View()->LastVisibleBar();
  const int a = last - 40, b = last - 30;

  auto* button = main.DocLeft()->findChild<QAction*>(QStringLiteral("xcmdFibTime2"));
  ASSERT_NE(button, nullptr);
  window->SetModified(false);
  button->trigger();
  ASSERT_NE(dynamic_cast<TFibTime2Tool*>(CurrentLineTool()), nullptr);
  EXPECT_EQ(box->State().MouseMode(), mmDrawingTool);
  // Lines run from the first click's price to the joining line at the second's.
  const int y = box->height() / 2;
  ClickBar(box, a, box->height() / 5);
  ClickBar(box, b, y);
  EXPECT_EQ(CurrentLineTool(), nullptr) << "the tool ends after its second point";
  EXPECT_EQ(box->State().MouseMode(), mmDefault);
  EXPECT_TRUE(window->IsModified()) << "the clicks changed the chart";

  const auto drawn = Lines(*box);
  ASSERT_EQ(drawn.size(), 1u);
  ASSERT_EQ(drawn[0].size(), 5u);  // start, end and three ratio lines
  const TChartView& v = *box->View();
  EXPECT_EQ(v.DateToBar(drawn[0][0].second), a);
  EXPECT_EQ(v.DateToBar(drawn[0][1].second), b);
  EXPECT_EQ(v.DateToBar(drawn[0][3].second), b + 10);  // ratio 1: one span after the end

  // What the user sees: the ratio-1 line is a red vertical line.
  box->Invalidate();
  QImage seen = box->grab().toImage().convertToFormat(QImage::Format_RGB32);
  seen.save(root.FilePath("drawn.png"));
  if (qEnvironmentVariableIsSet("TESS_SAVE_PNG"))
    seen.save(qEnvironmentVariable("TESS_SAVE_PNG"));
  const int redX = v.BarToPixel(b + 10);
  EXPECT_GT(CountColour(seen, redX, clRed), 10);
  EXPECT_EQ(CountColour(seen, v.BarToPixel(b + 3), clRed), 0);

  // A second projection, then undo: the first one is back as it was.
  button->trigger();
  ClickBar(box, a + 5, y);
  ClickBar(box, b + 5, y);
  ASSERT_EQ(Lines(*box).size(), 2u);
  window->Undo();
  EXPECT_EQ(Lines(*box), drawn);

  // Saved with the workspace and opened again.
  TQvChartBox* reopened = ReopenThroughWorkspace("Drive", "Drive");
  ASSERT_NE(reopened, nullptr);
  EXPECT_EQ(Lines(*reopened), drawn);
}

TEST_F(TimeToolDriveTest, TimeLineButtonDrawsAVisibleLineAtTheSecondClick)
{
  TTessalineMainForm& main = Main();
  ASSERT_TRUE(Screen().OpenChartNumber(daily, QChar('D')));
  Settle();
  TQvChartBox* box = main.ActiveChartBox();
  ASSERT_NE(box, nullptr);
  // The vertical line is a kind of the price-line flyout.
  ASSERT_NE(main.PriceLinesPopUpMenu(), nullptr);
  auto* button = main.PriceLinesPopUpMenu()->findChild<QAction*>(QStringLiteral("VerticalLineItem"));
  ASSERT_NE(button, nullptr);
  button->trigger();
  ASSERT_NE(dynamic_cast<TTimeLineTool*>(CurrentLineTool()), nullptr);
  // The mouse moves in time only, as it does to pick a date.
  const int last = box->View()->LastVisibleBar();
  const int y = box->height() / 2;
  ClickBar(box, last - 30, y);
  ClickBar(box, last - 20, y);
  ASSERT_EQ(box->MainLineSet()->Count(), 1);
  EXPECT_EQ(box->View()->DateToBar(box->MainLineSet()->Item(0)->Date1()), last - 20);

  box->Invalidate();
  const QImage seen = box->grab().toImage().convertToFormat(QImage::Format_RGB32);
  EXPECT_GT(CountColour(seen, box->View()->BarToPixel(last - 20), clSilver), box->height() / 2);
}

}  // namespace
