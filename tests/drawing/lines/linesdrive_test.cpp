// The line tools driven as a user would: buttons of the main window, clicks on
// the active chart, the eraser, new bars, undo and a workspace save and reopen.

#include <QAction>
#include <QImage>
#include <QTest>
#include <QToolBar>
#include <gtest/gtest.h>
#include <sstream>

#include "chart/box/chartbox.h"
#include "chart/view/chartview.h"
#include "window/chartchildwindow.h"
#include "core/data/chart.h"
#include "drawing/objects/regressionset.h"
#include "drawing/tools/lines/linetools.h"
#include "tests/shell/shellfixture.h"

namespace {

class LineToolDriveTest : public ::testing::Test, public TShellFixture {
protected:
  // The user set as XML text: what a workspace keeps of the objects.
  static std::string Objects(const TQvChartBox& box)
  {
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child("objects");
    box.MainLineSet()->WriteMembers(root);
    std::ostringstream out;
    doc.save(out, "", pugi::format_raw);
    return out.str();
  }

  void Click(TQvChartBox* box, int bar, int y)
  {
    const QPoint p(box->View()->BarToPixel(bar), y);
    QTest::mouseMove(box, p);
    QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, p);
    QApplication::processEvents();
  }

  void Start(const char* button)
  {
    auto* action = Main().DocLeft()->findChild<QAction*>(QString::fromLatin1(button));
    ASSERT_NE(action, nullptr) << button;
    action->trigger();
    ASSERT_NE(CurrentLineTool(), nullptr) << button;
  }
};

TEST_F(LineToolDriveTest, LinesDrawnErasedAndUpdatedComeBackFromUndoAndWorkspace)
{
  root.WriteFile("VuZezo.Ini", "[RegressionOptions]\nAutoUpdate=1\nPriceType=3\n"
                               "[GannOptions]\nR3=1,2x1\nR5=1,1x1\nR7=1,1x2\n"
                               "[AndrewsOptions]\nR2=1,0.5\n");
  TTessalineMainForm& main = Main();
  ASSERT_TRUE(Screen().OpenChartNumber(daily, QChar('D')));
  Settle();
  TQvChartBox* box = main.ActiveChartBox();
  TChartChildWindow* window = main.ActiveChartWindow();
  ASSERT_NE(box, nullptr);
  ASSERT_NE(window, nullptr);
  TChartView& v = *box->View();
  const int last = v.LastVisibleBar();
  v.SetRange(last - 79, last);  // the last 80 bars, as a user zooms in to draw
  box->Invalidate();
  const int h = box->height();

  Start("xcmdTrendLine");
  Click(box, last - 60, h / 3);
  Click(box, last - 40, h / 2);
  ASSERT_NE(dynamic_cast<TTrendTool*>(CurrentLineTool()), nullptr) << "the trend tool stays";
  Start("xcmdParallelLine");
  Click(box, last - 50, h / 3);
  Click(box, last - 35, h / 2);
  Click(box, last - 45, 2 * h / 3);
  EXPECT_EQ(CurrentLineTool(), nullptr);
  Start("xcmdRegressionLines");
  Click(box, last - 30, h / 2);
  Start("xcmdAndrewsLine");
  Click(box, last - 28, h / 2);
  Click(box, last - 20, h / 4);
  Click(box, last - 15, 3 * h / 4);
  Start("xcmdGannAngles");
  Click(box, last - 12, h / 2);
  Click(box, last - 5, h / 3);
  EXPECT_EQ(CurrentLineTool(), nullptr);

  TLineSet* objects = box->MainLineSet();
  ASSERT_EQ(objects->Count(), 6);  // trend, line and parallel, channel, fork, fan
  auto* channel = dynamic_cast<TRegressionLineSet*>(objects->Item(3));
  ASSERT_NE(channel, nullptr);
  ASSERT_EQ(channel->Count(), 3);
  EXPECT_EQ(dynamic_cast<TLineSet*>(objects->Item(4))->Count(), 5);  // median, prongs, base, one ratio line
  EXPECT_EQ(dynamic_cast<TLineSet*>(objects->Item(5))->Count(), 3);

  // Erase the trend line by a click on it.
  main.StartEraser(0);
  ASSERT_NE(dynamic_cast<TEraseTool*>(CurrentLineTool()), nullptr);
  const TLine& trend = *objects->Item(0);
  const int mid = last - 50;
  const double price = trend.Price1() + trend.PriceSpan() * 10.0 / 20.0;
  const QPoint on(v.BarToPixel(mid), v.PriceToPixel(float(price)));
  QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, on);
  QApplication::processEvents();
  ASSERT_EQ(objects->Count(), 5);
  main.CancelTool();

  // New bars: the channel reaches the new last bar.
  TChart* chart = box->Chart();
  const int before = chart->BarCount();
  for (int i = 0; i < 5; ++i) {
    const TDateTime slot = chart->Bar(chart->BarCount() + 1).Date;
    const float c = chart->LastBar().Close + 2.0f;
    chart->AddLiveBar(slot, 0, 100, c, c - 1, c + 1, c);
  }
  ASSERT_EQ(chart->BarCount(), before + 5);
  v.ShowLastBar();
  window->Recompute();
  channel = dynamic_cast<TRegressionLineSet*>(objects->Item(2));
  ASSERT_NE(channel, nullptr);
  ASSERT_EQ(channel->Count(), 3);
  EXPECT_EQ(v.DateToBar(channel->Item(2)->Point2().Date), before + 5);

  // What the user sees.
  box->Invalidate();
  QImage seen = box->grab().toImage();
  if (qEnvironmentVariableIsSet("TESS_SAVE_PNG")) {
    seen.save(qEnvironmentVariable("TESS_SAVE_PNG"));
    main.grab().toImage().save(qEnvironmentVariable("TESS_SAVE_PNG") + QStringLiteral(".window.png"));
  }

  const std::string drawn = Objects(*box);
  window->SetModified(true);
  // Another line, then undo: the objects are back as they were.
  Start("xcmdTrendLine");
  Click(box, last - 10, h / 3);
  Click(box, last - 2, h / 2);
  main.CancelTool();
  ASSERT_EQ(objects->Count(), 6);
  window->Undo();
  EXPECT_EQ(Objects(*main.ActiveChartBox()), drawn);

  TQvChartBox* reopened = ReopenThroughWorkspace("Lines", "Lines");
  ASSERT_NE(reopened, nullptr);
  EXPECT_EQ(Objects(*reopened), drawn);
  EXPECT_NE(dynamic_cast<TRegressionLineSet*>(reopened->MainLineSet()->Item(2)), nullptr);

  // Erase all asks first; No keeps everything, Yes clears the chart.
  messages.clear();
  answer = mrNo;
  main.EraseAll();
  ASSERT_EQ(messages, QStringList{QStringLiteral("Do you want to erase ALL lines, labels and text now?")});
  EXPECT_EQ(reopened->MainLineSet()->Count(), 5);
  answer = mrYes;
  main.EraseAll();
  EXPECT_EQ(reopened->MainLineSet()->Count(), 0);
  EXPECT_EQ(CurrentLineTool(), nullptr);
  EXPECT_EQ(reopened->State().MouseMode(), mmDefault);
  // Undo brings back what it erased.
  ASSERT_TRUE(main.ActiveChartWindow()->CanUndo());
  main.ActiveChartWindow()->Undo();
  EXPECT_EQ(Objects(*main.ActiveChartBox()), drawn);
}

}  // namespace
