// Squares and price counts drawn from the main window's buttons, kept through
// an undo and a workspace save and reopen.

#include <QAction>
#include <QDialog>
#include <QTimer>
#include <QImage>
#include <QTest>
#include <QToolBar>
#include <gtest/gtest.h>

#include "chart/box/chartbox.h"
#include "chart/view/chartview.h"
#include "window/chartchildwindow.h"
#include "drawing/objects/ptsquare.h"
#include "drawing/objects/trend.h"
#include "drawing/tools/counts/pricecountstool.h"
#include "drawing/tools/counts/pricetimecountsform.h"
#include "drawing/tools/square/ptsquaretool.h"
#include "drawing/tools/timetools.h"
#include "tests/shell/shellfixture.h"

namespace {

// Drives the main window as a user would: an action starts a tool, clicks on the chart box draw,
// and the tool ends itself. What was drawn is compared as text, since undo and reopening can leave
// equal objects at other addresses.
class SquareDriveTest : public ::testing::Test, public TShellFixture {
protected:
  // Each object of the user set as its element text, members included.
  static std::vector<std::string> Objects(const TQvChartBox& box)
  {
    // One string per object, in the order of the line set. Comparing two such lists checks number,
    // order, corners, colours and members at once.
    std::vector<std::string> out;
    const TLineSet* main = box.MainLineSet();
    for (int i = 0; i < main->Count(); ++i) {
      pugi::xml_document doc;
      pugi::xml_node parent = doc.append_child("x");
      main->Item(i)->WriteElement(parent);
      std::ostringstream text;
      doc.save(text, "", pugi::format_raw);
      out.push_back(text.str());
    }
    return out;
  }
  // Finds the pixel for a bar and price in the current view, so prices are only as exact as a
  // pixel. The move comes before the click so that the tool can follow the mouse, and pending
  // events are handled before the test goes on.
  void ClickAt(TQvChartBox* box, int bar, float price)
  {
    const QPoint p(box->View()->BarToPixel(bar), box->View()->PriceToPixel(price));
    QTest::mouseMove(box, p);
    QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, p);
    QApplication::processEvents();
  }
};

TEST_F(SquareDriveTest, RepeatSquareAndCountsSurviveUndoAndWorkspace)
{
  // The colour 16711680 has only its high byte set, which is blue here; the red used elsewhere is
  // 255.
  root.WriteFile("VuZezo.Ini", "[PTSquareOptions]\nRepeat=1\nShowLabels=1\n"
                               "[PTSquareHorizontalRatios]\nR1=1,0.5\nColor1=16711680\n"
                               "[PTSquareAngleRatios]\nR1=1,1\n"
                               "[PriceCounts]\nR1=1,20\nRepeatEnabled=True\n");
  TTessalineMainForm& main = Main();
  ASSERT_TRUE(Screen().OpenChartNumber(daily, QChar('D')));
  Settle();
  TQvChartBox* box = main.ActiveChartBox();
  TChartChildWindow* window = main.ActiveChartWindow();
  ASSERT_TRUE(box && window);
  TChartView& v = *box->View();
  const int last = v.LastVisibleBar();
  const int first = v.FirstVisibleBar();
  float high = 0, low = 0;
  // The height of the visible prices serves to size the box. A sixth of it, by 20 bars, leaves
  // room for several grid cells.
  box->Chart()->HighLowBetween(first, last, high, low);

  auto* squares = main.DocLeft()->findChild<QAction*>(QStringLiteral("xcmdPTSquares"));
  ASSERT_NE(squares, nullptr);
  squares->trigger();
  ASSERT_NE(dynamic_cast<TPTSquareTool*>(CurrentLineTool()), nullptr);
  const int a = last - 60;
  const float p1 = box->Chart()->Close(a);
  ClickAt(box, a, p1);
  EXPECT_TRUE(box->CrosshairDrawn()) << "the square tool shows the crosshair";
  ClickAt(box, a + 20, p1 + (high - low) / 6);
  // The second click finishes the square, which also ends the tool and takes the crosshair away.
  EXPECT_EQ(CurrentLineTool(), nullptr);
  EXPECT_FALSE(box->CrosshairDrawn());
  // Kept as the state that undo must bring back later.
  const auto grid = Objects(*box);
  ASSERT_GT(grid.size(), 3u) << "the grid repeats the box over the visible chart";
  for (int i = 0; i < box->MainLineSet()->Count(); ++i)
    ASSERT_NE(dynamic_cast<TPTSqrLineSet*>(box->MainLineSet()->Item(i)), nullptr);

  // What the user sees: the blue half lines of the boxes.
  box->Invalidate();
  // Format_RGB32 makes each pixel opaque, so it can be compared with qRgb directly.
  QImage seen = box->grab().toImage().convertToFormat(QImage::Format_RGB32);
  // Saves the picture only if the variable is set; the checks do not depend on it.
  if (qEnvironmentVariableIsSet("TESS_SAVE_PNG"))
    seen.save(qEnvironmentVariable("TESS_SAVE_PNG"));
  int blue = 0;
  for (int y = 0; y < seen.height(); ++y)
    for (int x = 0; x < seen.width(); ++x)
      blue += seen.pixel(x, y) == qRgb(0, 0, 255);
  // The count only has to show that lines are visible, so the limit is far below the pixels of a
  // full grid.
  EXPECT_GT(blue, 50);

  auto* counts = main.DocLeft()->findChild<QAction*>(QStringLiteral("xcmdPriceCounts"));
  ASSERT_NE(counts, nullptr);
  counts->trigger();
  ASSERT_NE(dynamic_cast<TPriceCountsTool*>(CurrentLineTool()), nullptr);
  ClickAt(box, a + 5, p1);
  ClickAt(box, a + 6, p1 + 1);
  const auto drawn = Objects(*box);
  // However many lines the counts have, they go in as one object at the end. That is why a single
  // undo can remove them.
  ASSERT_EQ(drawn.size(), grid.size() + 1);
  EXPECT_NE(dynamic_cast<TPriceLineSet*>(box->MainLineSet()->Item(int(grid.size()))), nullptr);

  window->Undo();
  EXPECT_EQ(Objects(*box), grid) << "one undo takes back the counts only";
  // The same clicks after the undo have to give the same text again, down to the last attribute.
  counts->trigger();
  ClickAt(box, a + 5, p1);
  ClickAt(box, a + 6, p1 + 1);
  EXPECT_EQ(Objects(*box), drawn);

  // Saves the workspace and opens it again. From here on the clicks go to the reopened box, not to
  // the earlier one.
  TQvChartBox* reopened = ReopenThroughWorkspace("Drive", "Squares");
  ASSERT_NE(reopened, nullptr);
  EXPECT_EQ(Objects(*reopened), drawn);

  // "Draw Box" leaves a red box.
  auto* boxButton = main.DocLeft()->findChild<QAction*>(QStringLiteral("BoxButton"));
  ASSERT_NE(boxButton, nullptr);
  boxButton->trigger();
  ClickAt(reopened, a, p1);
  ClickAt(reopened, a + 3, p1 + 2);
  const TLineSet* mainSet = reopened->MainLineSet();
  // New objects are added at the end, so the last one is the box just drawn.
  const auto* red = dynamic_cast<const TPTSqrLineSet*>(mainSet->Item(mainSet->Count() - 1));
  ASSERT_NE(red, nullptr);
  EXPECT_EQ(red->Color(), clRed);
  // The settings still have ratio rows ticked, yet the box has no members.
  EXPECT_EQ(red->Count(), 0);
}

TEST_F(SquareDriveTest, RightPressOpensTheCountsDialogAndOkStartsTheTool)
{
  TTessalineMainForm& main = Main();
  ASSERT_TRUE(Screen().OpenChartNumber(daily, QChar('D')));
  Settle();
  struct TCase {
    const char* button;
    bool ok;
    QString title;
  };
  // The middle case cancels the same dialog that the first one accepts, to show that only OK
  // starts a tool.
  const TCase cases[] = {
    {"xcmdPriceCounts", true, "Price Counts"},
    {"xcmdPriceCounts", false, "Price Counts"},
    {"xcmdTimeCounts", true, "Time Projections Using Bar Counts"},
  };
  for (const TCase& c : cases) {
    // A tool left from the case before would make the checks below meaningless.
    FreeCurrentLineTool();
    auto* action = main.DocLeft()->findChild<QAction*>(QString::fromLatin1(c.button));
    ASSERT_NE(action, nullptr) << c.button;
    // The action has no place on the screen, so the press needs the toolbar button that belongs to
    // it.
    QWidget* button = main.DocLeft()->widgetForAction(action);
    ASSERT_NE(button, nullptr);
    QString title;
    // The dialog is modal and holds up the mouse press until it closes, so its answer must be
    // queued beforehand. The timer fires inside the dialog's own event loop. If no such dialog is
    // open, title stays empty and the check after the press fails.
    QTimer::singleShot(0, [&] {
      if (auto* dialog = qobject_cast<TfrmPriceTimeCounts*>(QApplication::activeModalWidget())) {
        title = dialog->windowTitle();
        c.ok ? dialog->accept() : dialog->reject();
      }
    });
    QTest::mousePress(button, Qt::RightButton, Qt::NoModifier, button->rect().center());
    EXPECT_EQ(title, c.title) << c.button;
    if (!c.ok)
      EXPECT_EQ(CurrentLineTool(), nullptr);
    else if (QByteArray(c.button) == "xcmdPriceCounts")
      EXPECT_NE(dynamic_cast<TPriceCountsTool*>(CurrentLineTool()), nullptr);
    else
      EXPECT_NE(dynamic_cast<TTimeCountsTool*>(CurrentLineTool()), nullptr);
  }
  // The last case leaves a tool running, which must not reach the next test.
  FreeCurrentLineTool();
}

}  // namespace
