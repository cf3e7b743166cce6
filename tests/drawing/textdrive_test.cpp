// Text, pivot labels and bar labels placed on a chart of the main window as a
// user would, then given back equal by an undo and by a workspace reopened.

#include <QAction>
#include <QImage>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTest>
#include <QToolBar>
#include <gtest/gtest.h>

#include "chart/box/chartbox.h"
#include "chart/view/chartview.h"
#include "window/chartchildwindow.h"
#include "core/files/xmlattr.h"
#include "drawing/objects/labels.h"
#include "drawing/objects/textobjects.h"
#include "drawing/tools/text/textpalettes.h"
#include "drawing/tools/text/texttools.h"
#include "shell/main/textpaletteslink.h"
#include "tests/shell/shellfixture.h"

namespace {

class TextDriveTest : public ::testing::Test, public TShellFixture {
protected:
  // The user set as the workspace writes it.
  static QByteArray Objects(const TQvChartBox& box)
  {
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child("objects");
    box.MainLineSet()->WriteMembers(root);
    return XmlDocumentText(doc);
  }

  static void Click(TQvChartBox* box, int bar, int y, Qt::MouseButton button = Qt::LeftButton)
  {
    const QPoint p(box->View()->BarToPixel(bar), y);
    QTest::mouseMove(box, p);
    QTest::mouseClick(box, button, Qt::NoModifier, p);
    QApplication::processEvents();
  }

};

TEST_F(TextDriveTest, PlacedTextAndLabelsComeBackEqualAfterUndoAndWorkspaceReopen)
{
  root.WriteFile("VuZezo.Ini", "[BarLabelOptions]\nDate=Yes\nPrice=Yes\nPriceChange=Yes\nDeltaTD=Yes\n");
  TTessalineMainForm& main = Main();
  ASSERT_TRUE(Screen().OpenChartNumber(daily, QChar('D')));
  Settle();
  TQvChartBox* box = main.ActiveChartBox();
  ASSERT_NE(box, nullptr);
  TChartChildWindow* window = main.ActiveChartWindow();
  ASSERT_NE(window, nullptr);
  const int last = box->View()->LastVisibleBar();
  const int mid = box->height() / 2;

  // Text from the "Add Text" palette: one click places it, the next ends the tool.
  auto text = CreateAddTextPalette(MainWindowTextPaletteHooks(&main));
  text->show();
  EXPECT_TRUE(main.ToolWindowOpen());
  text->Memo()->setPlainText(QStringLiteral("Resistance\nzone"));
  text->ContinueClicked();
  QApplication::processEvents();
  ASSERT_NE(dynamic_cast<TAddTextTool*>(CurrentLineTool()), nullptr);
  Click(box, last - 50, box->height() / 3);
  Click(box, last - 40, mid);
  EXPECT_EQ(CurrentLineTool(), nullptr);

  // Pivot labels 1 to 5 from the palette; a right click ends the tool.
  auto pivots = CreatePivotLabelsPalette(MainWindowTextPaletteHooks(&main));
  pivots->show();
  pivots->Button(1)->click();
  for (int i = 0; i < 5; ++i)
    Click(box, last - 45 + 5 * i, mid - 20 * (i % 2));
  EXPECT_EQ(pivots->DownButton(), 6);
  Click(box, last - 10, mid, Qt::RightButton);
  EXPECT_EQ(CurrentLineTool(), nullptr);

  // The palettes closed, the tool buttons serve again: bar labels from the
  // "Date labels" button, clicked out of date order.
  text->CloseClicked();
  pivots->CloseClicked();
  EXPECT_FALSE(main.ToolWindowOpen());
  auto* labels = main.DocLeft()->findChild<QAction*>(QStringLiteral("xcmdDates"));
  ASSERT_NE(labels, nullptr);
  labels->trigger();
  ASSERT_NE(dynamic_cast<TBarLabelsTool*>(CurrentLineTool()), nullptr);
  for (int bar : {last - 10, last - 30, last - 20})
    Click(box, bar, 5);
  Click(box, last, mid, Qt::RightButton);

  const TLineSet& set = *box->MainLineSet();
  ASSERT_EQ(set.Count(), 7);
  EXPECT_NE(dynamic_cast<const TText*>(set.Item(0)), nullptr);
  EXPECT_EQ(set.Item(5)->Text(), QStringLiteral("5"));
  const auto* barLabels = dynamic_cast<const TBarLabelSet*>(set.Item(6));
  ASSERT_NE(barLabels, nullptr);
  ASSERT_EQ(barLabels->Count(), 3);
  EXPECT_EQ(box->View()->DateToBar(barLabels->Item(0)->Date1()), last - 30);
  const QByteArray drawn = Objects(*box);

  box->Invalidate();
  QImage seen = box->grab().toImage();
  if (qEnvironmentVariableIsSet("TESS_SAVE_PNG"))
    seen.save(qEnvironmentVariable("TESS_SAVE_PNG"));
  int dark = 0;
  const int x = box->View()->BarToPixel(last - 30);
  for (int y = 0; y < 30; ++y)
    for (int dx = -16; dx < 30; ++dx)
      dark += qGray(seen.pixel(x + dx, y)) < 100;
  EXPECT_GT(dark, 10) << "the bar label's text lies in the top margin";

  // One more label, undone: the objects are as they were.
  pivots->Button(1)->click();
  Click(box, last - 5, mid);
  Click(box, last, mid, Qt::RightButton);
  ASSERT_EQ(box->MainLineSet()->Count(), 8);
  window->Undo();
  EXPECT_EQ(Objects(*box), drawn);

  // Saved with the workspace and opened again.
  TQvChartBox* reopened = ReopenThroughWorkspace("Text", "Text");
  ASSERT_NE(reopened, nullptr);
  EXPECT_EQ(Objects(*reopened), drawn);
}

}  // namespace

namespace {

TEST_F(TextDriveTest, TrainingModeStartsTheCutoffToolWhoseClickCutsTheChartOff)
{
  TTessalineMainForm& main = Main();
  ASSERT_TRUE(Screen().OpenChartNumber(daily, QChar('D')));
  Settle();
  TChartChildWindow* window = main.ActiveChartWindow();
  ASSERT_NE(window, nullptr);
  TQvChartBox* box = window->ChartBox();
  window->SetModified(false);
  window->SetTrainingMode(true);
  ASSERT_NE(dynamic_cast<TTrainingModeCutoffTool*>(CurrentLineTool()), nullptr);
  const int bar = box->View()->LastVisibleBar() - 25;
  Click(box, bar, box->height() / 2);
  EXPECT_EQ(CurrentLineTool(), nullptr);
  EXPECT_EQ(box->State().MouseMode(), mmDefault);
  EXPECT_EQ(box->TrainingLastBar(), bar);
  EXPECT_EQ(box->Chart()->BarCount(), bar);
  EXPECT_TRUE(window->IsModified());
}

}  // namespace
