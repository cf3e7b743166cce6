// The chart window's pop-up menus on the demo installation, as a user reaches
// them: a right click on the chart, an item of the menu that opens, and the
// main window's tools, palettes and undo behind them.

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDialog>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "chart/box/chartbox.h"
#include "chart/view/chartview.h"
#include "core/data/chart.h"
#include "drawing/linetool.h"
#include "drawing/lineset.h"
#include "drawing/objects/textobjects.h"
#include "drawing/objects/trend.h"
#include "drawing/tools/lines/linetools.h"
#include "drawing/tools/text/textpalettes.h"
#include "feeds/alertlist.h"
#include "tests/shell/demofixture.h"
#include "window/panes/panearea.h"
#include "window/panes/timestudymanager.h"
#include "window/setbarpricesform.h"

namespace {

// Shares one demo chart window per test and the helpers that draw on it, click it and choose from
// its menus.
class DemoChartMenusTest : public ::testing::Test, public TDemoFixture {
protected:
  void SetUp() override
  {
    QString why;
    // Without a demo installation the tests are skipped, not failed, and window_ stays null
    // because the test body does not run.
    if (!MakeDemo(why))
      GTEST_SKIP() << why.toStdString();
    TTessalineMainForm& main = Start();
    ASSERT_FALSE(main.ScreenManager()->ChartWindows().empty());
    window_ = main.ScreenManager()->ChartWindows().front();
    main.ScreenManager()->BringWindowToFront(window_);
    Settle();
    // The helpers click on window_, while undo and the palettes go through the main window, so
    // both must mean the same chart.
    ASSERT_EQ(main.ActiveChartBox(), window_->ChartBox());
  }

  TChartView& View() { return *window_->ChartBox()->View(); }
  TLineSet& Lines() { return *window_->ChartBox()->MainLineSet(); }

  // A trend line drawn across the visible bars at a visible price.
  TTrend* DrawTrend()
  {
    // The ends sit a quarter of the visible range in from each side: with bars 100 to 200 they
    // fall on 125 and 175. Both use the close of the last bar, which makes the line level.
    const int32_t first = View().FirstVisibleBar(), last = View().LastVisibleBar();
    TChartPoint p;
    p.Date = View().BarDate(first + (last - first) / 4);
    p.Price = window_->Chart()->Close(last);
    auto line = std::make_unique<TTrend>(&View(), p);
    p.Date = View().BarDate(last - (last - first) / 4);
    line->SetPoint2(p);
    // Taken before the line set becomes the owner. The pointer may be used only until the line is
    // erased.
    TTrend* raw = line.get();
    Lines().Add(std::move(line));
    window_->RepaintChart();
    return raw;
  }
  QPoint Middle(const TLine* line)
  {
    // The x is halfway between the ends, but the y comes from the first price alone. That hits the
    // line only because DrawTrend gives both ends the same price.
    const int x = (View().DateToPixel(line->Date1()) + View().DateToPixel(line->Point2().Date)) / 2;
    return {x, View().PriceToPixel(line->Price1())};
  }
  // A right click on the chart box at the point, as the mouse gives it.
  void RightClick(QPoint at)
  {
    QTest::mousePress(window_->ChartBox(), Qt::RightButton, Qt::NoModifier, at);
    QTest::mouseRelease(window_->ChartBox(), Qt::RightButton, Qt::NoModifier, at);
  }
  QAction* Item(QMenu* menu, const QString& caption)
  {
    // The search covers nested children too and returns the first item with that exact caption, or
    // null if there is none.
    for (QAction* a : menu->findChildren<QAction*>())
      if (a->text() == caption)
        return a;
    return nullptr;
  }
  void Choose(QMenu* menu, const QString& caption)
  {
    ASSERT_TRUE(menu->isVisible()) << caption.toStdString();
    QAction* a = Item(menu, caption);
    ASSERT_NE(a, nullptr) << caption.toStdString();
    // Triggering an action from code does not close its menu as a user's pick would, so the menu
    // is hidden first. The final Settle lets the effects arrive before the caller checks them.
    menu->hide();
    a->trigger();
    Settle();
  }

  TChartChildWindow* window_ = nullptr;
};

TEST_F(DemoChartMenusTest, ThickThenEraseATrendLineAndUndoBringsItBack)
{
  const int before = Lines().Count();
  TTrend* line = DrawTrend();
  // The point is worked out while the line exists and is used for both right clicks, since making
  // it thick does not move it.
  const QPoint at = Middle(line);

  RightClick(at);
  EXPECT_TRUE(line->Highlighted());
  Choose(window_->LineHitMenu(), QStringLiteral("Thick"));
  EXPECT_EQ(line->Width(), 3);

  RightClick(at);
  Choose(window_->LineHitMenu(), QStringLiteral("Erase"));
  EXPECT_EQ(Lines().Count(), before);
  // The eraser stays the current tool for the next object.
  auto* eraser = dynamic_cast<TEraseTool*>(CurrentLineTool());
  ASSERT_NE(eraser, nullptr);
  EXPECT_EQ(eraser->Mode(), 0);

  // Names a folder for a picture of the window after the undo; when the variable is not set, no
  // picture is written.
  const QString shots = qEnvironmentVariable("TESS_MENU_SHOTS");
  windows->Main->ScreenManager()->Undo();
  Settle();
  ASSERT_EQ(Lines().Count(), before + 1);
  // The old lines take indexes 0 to before - 1, so the restored one is looked for at index before.
  // Its width of 3 shows that undo brings back the thickened line, not the one first drawn. The
  // old pointer is not used again after the erase.
  const TLine* back = Lines().Item(before);
  EXPECT_EQ(back->Width(), 3);
  EXPECT_FLOAT_EQ(back->Price1(), window_->Chart()->Close(View().LastVisibleBar()));
  if (!shots.isEmpty())
    windows->Main->grab().save(shots + QStringLiteral("/demo-undo.png"));
}

TEST_F(DemoChartMenusTest, EditMovesATextIntoTheAddTextPalette)
{
  TChartPoint p;
  p.Date = View().BarDate((View().FirstVisibleBar() + View().LastVisibleBar()) / 2);
  p.Price = window_->Chart()->Close(View().LastVisibleBar());
  auto text = std::make_unique<TText>(&View(), p, 80, 20, QStringList{"Breakout"}, QFont(QStringLiteral("Sans"), 10),
                                      0x0000FF);
  Lines().Add(std::move(text));
  // Counted after the text was added, so count - 1 below means that editing takes the text off the
  // chart while the palette holds its words.
  const int count = Lines().Count();
  // Four pixels right and down from the anchor, so that the click lands within the 80 by 20 text
  // and not on its edge.
  RightClick(QPoint(View().DateToPixel(p.Date) + 4, View().PriceToPixel(p.Price) + 4));
  Choose(window_->LineHitMenu(), QStringLiteral("Edit..."));
  EXPECT_EQ(Lines().Count(), count - 1);
  TfrmAddText* palette = windows->Main->AddTextPalette();
  EXPECT_TRUE(palette->isVisible());
  EXPECT_EQ(palette->Memo()->toPlainText(), QStringLiteral("Breakout"));
}

TEST_F(DemoChartMenusTest, WhatIfBarFromTheChartMenuAddsABar)
{
  const int32_t bars = window_->Chart()->BarCount();
  // A spot near the corner brings up the menu of the chart itself instead of the one for a line.
  RightClick(QPoint(3, 3));
  ASSERT_TRUE(window_->ChartMenu()->isVisible());
  // Queued before the item is chosen, because the dialog blocks there until OK is clicked. The
  // form's own starting values are accepted unchanged.
  QTimer::singleShot(0, [] {
    auto* form = qobject_cast<TSetBarPricesForm*>(QApplication::activeModalWidget());
    ASSERT_NE(form, nullptr);
    form->OkButton->click();
  });
  Choose(window_->ChartMenu(), QStringLiteral("What-If Bar..."));
  EXPECT_EQ(window_->Chart()->BarCount(), bars + 1);
}

TEST_F(DemoChartMenusTest, TimeWindowItemsReachThePanesOfTheWindow)
{
  auto* area = dynamic_cast<TTimeStudyPaneArea*>(window_->PaneArea());
  ASSERT_NE(area, nullptr);
  TTimeStudyManager& panes = area->Manager();
  RightClick(QPoint(3, 3));
  QMenu* menu = window_->ChartMenu();
  ASSERT_TRUE(menu->isVisible());
  // Compared with the manager instead of a fixed value, so the test holds whether or not the demo
  // opens with panes.
  EXPECT_EQ(Item(menu, QStringLiteral("Remove All Time Windows"))->isEnabled(), panes.HasPanes());
  QMenu* sizes = Item(menu, QStringLiteral("Time Window Size"))->menu();
  ASSERT_NE(sizes, nullptr);
  // Picks a size that differs from the current one, so the last check cannot pass without a
  // change: index 1 gives 2, and any other index gives 1.
  const int other = panes.SizeIndex() == 1 ? 2 : 1;
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(sizes->actions()[i]->isChecked(), i == panes.SizeIndex()) << i;
  QMenu* indicators = Item(menu, QStringLiteral("Indicators"))->menu();
  ASSERT_NE(indicators, nullptr);
  // Opening the submenu lets it bring its items up to date before their enabled and visible states
  // are read.
  indicators->popup(QPoint(0, 0));
  EXPECT_TRUE(Item(indicators, QStringLiteral("&RSI..."))->isEnabled());
  EXPECT_FALSE(Item(indicators, QStringLiteral("Teodor Vashk's DIZ"))->isVisible());
  indicators->hide();
  menu->hide();
  sizes->actions()[other]->trigger();
  EXPECT_EQ(panes.SizeIndex(), other);
}

TEST_F(DemoChartMenusTest, APriceAlertFromTheCrosshairMenuJoinsTheMainWindowsList)
{
  TAlertList* list = windows->Main->AlertList();
  ASSERT_NE(list, nullptr);
  const int before = list->Count();
  // Emptied first, so the check at the end sees only messages that came from these two rounds.
  messages.clear();
  window_->ChartBox()->SetCrosshairPoint(QPoint(20, 20));
  // Its set-up dialog: Cancel adds nothing and reports nothing, OK adds the alert.
  for (const bool ok : {false, true}) {
    // The answer is captured by value and queued before the menu item opens the dialog. The
    // cancelled round runs first and must leave the count at before; the accepted one then makes
    // it before + 1.
    QTimer::singleShot(0, [ok] {
      if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
        ok ? d->accept() : d->reject();
    });
    window_->ShowCrosshairMenu(QPoint(20, 20));
    Choose(window_->CrosshairMenu(), QStringLiteral("Make Price Alert"));
    EXPECT_EQ(list->Count(), before + (ok ? 1 : 0));
  }
  // The new alert is expected at the end of the list.
  EXPECT_TRUE(list->Item(list->Count() - 1)->Formula().startsWith(QStringLiteral("cl>")));
  EXPECT_TRUE(messages.isEmpty()) << messages.join("|").toStdString();
}

}  // namespace
