/*
 * Tests the time-study panes as part of a real chart window: the room they take, their menu
 * commands, and their trip through the workspace XML. The fixture shows an MDI area, and NewWindow
 * adds a child window, installs the pane area and optionally opens a chart of 300 bars. Tests
 * reach the pane manager through Panes() and compare its geometry with the chart box. Reopening
 * tests save one window, load the element into a second, unopened window and compare the two.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QMdiArea>
#include <QTabBar>
#include <functional>
#include <memory>
#include <sstream>

#include "analysis/analysisregistry.h"
#include "analysis/indicators/paneindicators.h"
#include "chart/box/chartbox.h"
#include "chart/box/timestudybox.h"
#include "window/panes/panearea.h"
#include "window/panes/timestudymanager.h"
#include "chart/view/chartview.h"
#include "window/chartchildwindow.h"
#include "window/undomanager.h"
#include "support/chartfixtures.h"
#include "timing/swings/manualswings.h"

namespace {

// Holds the price file, the chart record that names it and the MDI area shared by the windows of
// one test.
class PaneAreaTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    // Undo data is directed into the temporary root, and TearDown clears the setting again so that
    // it does not carry over to another test.
    SetUndoDir(root_.FilePath(QStringLiteral("undo")));
    RegisterChartIndicatorKinds();
    // The price file is written before the chart record that refers to it by name.
    root_.WriteFile(QStringLiteral("corn.csv"), PriceFileText(DailyBars(Weekdays(40000.0, 300)), false));
    chartNo_ = AddChartRecord(root_, QStringLiteral("Corn"), QStringLiteral("corn.csv"));
    area_ = std::make_unique<QMdiArea>();
    area_->resize(900, 700);
    area_->show();
  }
  void TearDown() override
  {
    // The area owns its subwindows, so this destroys the chart windows while the undo directory is
    // still set.
    area_.reset();
    SetUndoDir(QString());
  }

  // Returns a window owned by the MDI area, which callers must not delete. Pass open as false for
  // a window that will get its chart from LoadFromXml.
  TChartChildWindow* NewWindow(bool open)
  {
    auto* w = new TChartChildWindow;
    area_->addSubWindow(w);
    w->resize(700, 600);
    w->show();
    // Installed before the chart is opened or loaded; Panes() depends on it in both cases.
    InstallTimeStudyPanes(*w);
    if (open) {
      TOpenChartRequest r;
      r.ChartNumber = chartNo_;
      r.ChartType = QChar('D');
      EXPECT_TRUE(w->OpenChart(r));
    }
    return w;
  }

  static TTimeStudyManager& Panes(TChartChildWindow* w)
  {
    // The cast is unchecked and the result is dereferenced, so this is valid only for a window
    // that went through InstallTimeStudyPanes.
    return static_cast<TTimeStudyPaneArea*>(w->PaneArea())->Manager();
  }

  static std::string Text(const pugi::xml_node& node)
  {
    // Raw format adds no indentation, so two nodes give equal text when their names, attributes,
    // order and content are equal.
    std::ostringstream out;
    node.print(out, "", pugi::format_raw);
    return out.str();
  }

  TTempRoot root_;
  int32_t chartNo_ = 0;
  std::unique_ptr<QMdiArea> area_;
};

// Panes take room under the chart and reopen equal with the window; the
// price-window indicators come back into their slots.
TEST_F(PaneAreaTest, WindowsWithEveryIndicatorReopenEqual)
{
  const QStringList& names = PaneElementNames();
  // Works in batches of nine because a manager holds at most nine panes. With 20 names the batches
  // would start at 0, 9 and 18, and the last would hold two.
  for (int first = 0; first < names.size(); first += 9) {
    SCOPED_TRACE(first);
    TChartChildWindow* w = NewWindow(true);
    // Measured before any pane exists, as the reference for the check that panes shrink the chart.
    const int fullHeight = w->ChartBox()->height();
    pugi::xml_document panes;
    pugi::xml_node ts = panes.append_child("timeStudies");
    // Selects the second pane, while loading by itself leaves the last one selected. The
    // comparison of the saved XML therefore also covers the selection.
    ts.append_attribute("selectedIndex") = 1;
    // The elements carry no attributes, so the panes load with whatever the indicators use when
    // nothing is given.
    for (int k = first; k < std::min<int>(first + 9, names.size()); ++k)
      ts.append_child(names[k].toUtf8().constData());
    Panes(w).LoadFromXml(ts, w->ChartBox()->View());
    EXPECT_LT(w->ChartBox()->height(), fullHeight);
    // Price-window indicators are loaded with the first batch only; the other batches vary the
    // panes alone.
    if (first == 0) {
      pugi::xml_document ind;
      ind.load_string("<indicators><ma/><trma/><vma/><maPercent/><monotonicATR/>"
                      "<bollinger drawMiddle1='1'/></indicators>");
      LoadChartIndicators(*w->ChartBox(), ind.first_child());
    }

    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child("workspace");
    ASSERT_TRUE(w->SaveToXml(root));
    const pugi::xml_node e = root.child("chart");
    ASSERT_TRUE(e.child("timeStudies"));
    TChartChildWindow* back = NewWindow(false);
    QString reason;
    ASSERT_TRUE(back->LoadFromXml(e, false, reason)) << reason.toStdString();
    EXPECT_EQ(Panes(back).PaneCount(), Panes(w).PaneCount());
    // Compares just whether a slot is filled. Parameters are covered further down by comparing the
    // saved "indicators" text.
    for (int slot = 0; slot < ciSlotCount; ++slot)
      EXPECT_EQ(back->ChartBox()->Indicator(slot) != nullptr,
                w->ChartBox()->Indicator(slot) != nullptr) << slot;
    // Saving the reopened window and comparing with the first save finds values that were lost or
    // altered in loading, without listing them one by one.
    pugi::xml_document again;
    pugi::xml_node root2 = again.append_child("workspace");
    ASSERT_TRUE(back->SaveToXml(root2));
    EXPECT_EQ(Text(root2.child("chart").child("timeStudies")), Text(e.child("timeStudies")));
    EXPECT_EQ(Text(root2.child("chart").child("indicators")), Text(e.child("indicators")));
  }
}

TEST_F(PaneAreaTest, StackedPanesStandUnderTheChart)
{
  TChartChildWindow* w = NewWindow(true);
  TTimeStudyManager& panes = Panes(w);
  // Fixes the screen height, so that the expected pane height of 65 does not depend on the
  // monitor.
  panes.SetScreenHeight(600);
  panes.SetStacked();
  for (int i = 0; i < 2; ++i)
    panes.AddPane();
  const QRect chart = w->ChartBox()->geometry();
  const QRect first = panes.Pane(0)->geometry();
  EXPECT_EQ(first.height(), 65);
  // QRect::bottom() is top + height - 1, so the 1 is added to get the edge. A pane at y 635 with
  // height 65 has bottom 699 and ends at 700.
  EXPECT_EQ(first.bottom() + 1, w->Client()->height());
  // Panes stack upwards: the first stands at the bottom of the client area and the second directly
  // above it.
  EXPECT_EQ(panes.Pane(1)->geometry().bottom() + 1, first.top());
  EXPECT_LE(chart.bottom(), panes.Pane(1)->geometry().top());
}

// Size and tabbed state are part of the workspace: each change marks it
// modified and comes back with it.
TEST_F(PaneAreaTest, SizeAndTabbedChangesMarkTheWindowAndTravelWithIt)
{
  TChartChildWindow* w = NewWindow(true);
  TTimeStudyManager& panes = Panes(w);
  panes.AddPane();
  panes.AddPane();
  // The cases run in turn on the same window, so each starts from the state the one before left.
  // The second and third both switch the tabbed state, through different commands.
  struct Case {
    const char* what;
    std::function<void()> change;
  };
  const Case cases[] = {
      {"the pane menu's size", [&] { panes.SizeActions()[1]->trigger(); }},
      {"the pane menu's tabbed", [&] { panes.TabbedAction()->trigger(); }},
      {"the window's tabbed command", [&] { w->ToggleTabbed(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Cleared before each change, so the flag tested afterwards can come only from that change.
    w->SetModified(false);
    c.change();
    EXPECT_TRUE(w->IsModified());
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child("workspace");
    ASSERT_TRUE(w->SaveToXml(root));
    TChartChildWindow* back = NewWindow(false);
    QString reason;
    ASSERT_TRUE(back->LoadFromXml(root.child("chart"), false, reason)) << reason.toStdString();
    EXPECT_EQ(Panes(back).SizeIndex(), panes.SizeIndex());
    EXPECT_EQ(Panes(back).Tabbed(), panes.Tabbed());
    // The chart box's state holds a tabbed flag of its own, which must agree with the manager
    // after loading.
    EXPECT_EQ(back->ChartBox()->State().PanesTabbed(), panes.Tabbed());
  }
}

// However large the panes, the price chart keeps a third of the window.
TEST_F(PaneAreaTest, PanesLeaveThePriceChartAThirdOfTheWindow)
{
  TChartChildWindow* w = NewWindow(true);
  // A low window together with panes sized for a screen height of 1000 forces the layout to choose
  // between panes and chart.
  w->resize(500, 330);
  TTimeStudyManager& panes = Panes(w);
  panes.SetScreenHeight(1000);
  for (int i = 0; i < 3; ++i)
    panes.AddPane();
  for (const bool tabbed : {true, false}) {
    SCOPED_TRACE(tabbed ? "tabbed" : "stacked");
    tabbed ? panes.SetTabbed() : panes.SetStacked();
    for (int size = 0; size < 5; ++size) {
      panes.SetSize(size);
      const int client = w->Client()->height();
      // Multiplying the chart height avoids rounding in a division: a client height of 301 needs a
      // chart of at least 101, where 301 / 3 would let 100 pass.
      EXPECT_GE(w->ChartBox()->height() * 3, client) << "size " << size;
      EXPECT_LE(panes.Pane(0)->geometry().bottom() + 1, client);
      // Stacked, the last of the three panes is the topmost, so it is the one that could run into
      // the time box. Tabbed, one pane height is taken, and the first pane is checked.
      EXPECT_GE(panes.Pane(tabbed ? 0 : 2)->geometry().top(), w->TimeBox()->geometry().bottom());
    }
  }
  // Where there is room the panes keep their own height.
  w->resize(700, 900);
  panes.SetSize(0);
  EXPECT_EQ(panes.Pane(0)->height(), panes.PaneHeight());
}

// The chart menu's time-window items: enabled by the panes, each doing its part.
TEST_F(PaneAreaTest, ChartMenuShowsHidesAndRemovesTheTimeWindows)
{
  TChartChildWindow* w = NewWindow(true);
  TTimeStudyManager& panes = Panes(w);
  // Enabled states are read only after PrepareChartMenu, so it is called again after every change
  // to the panes.
  w->PrepareChartMenu();
  EXPECT_FALSE(w->ShowAllTimeWindowsAction()->isEnabled());
  EXPECT_FALSE(w->HideAllTimeWindowsAction()->isEnabled());
  EXPECT_FALSE(w->RemoveAllTimeWindowsAction()->isEnabled());

  panes.AddPane();
  panes.AddPane();
  // Kept to check both directions: hiding must give the chart more height, and showing must bring
  // back exactly this value.
  const int withPanes = w->ChartBox()->height();
  w->PrepareChartMenu();
  EXPECT_FALSE(w->ShowAllTimeWindowsAction()->isEnabled());
  ASSERT_TRUE(w->HideAllTimeWindowsAction()->isEnabled());
  w->HideAllTimeWindowsAction()->trigger();
  EXPECT_TRUE(panes.Hidden());
  EXPECT_TRUE(panes.Pane(0)->isHidden());
  EXPECT_GT(w->ChartBox()->height(), withPanes);

  w->PrepareChartMenu();
  ASSERT_TRUE(w->ShowAllTimeWindowsAction()->isEnabled());
  EXPECT_FALSE(w->HideAllTimeWindowsAction()->isEnabled());
  w->ShowAllTimeWindowsAction()->trigger();
  EXPECT_FALSE(panes.Hidden());
  EXPECT_EQ(w->ChartBox()->height(), withPanes);

  // Resets the flag after the hide and show steps, so that the check below shows that removal
  // itself marks the window modified.
  w->SetModified(false);
  w->PrepareChartMenu();
  ASSERT_TRUE(w->RemoveAllTimeWindowsAction()->isEnabled());
  w->RemoveAllTimeWindowsAction()->trigger();
  EXPECT_EQ(panes.PaneCount(), 0);
  EXPECT_TRUE(w->IsModified());
  EXPECT_FALSE(w->HasTimeStudies());
}

// The rhythm-zone pane needs reference swings and is captioned "TRZ".
TEST_F(PaneAreaTest, RhythmZonePaneNeedsReferenceSwings)
{
  TChartChildWindow* w = NewWindow(true);
  TTimeStudyManager& panes = Panes(w);
  // With manual swings chosen and none drawn, there are no reference swings. The request must
  // return false and must not leave an empty pane behind.
  w->ChartBox()->ManualSwings();
  ASSERT_FALSE(w->ChartBox()->HasReferenceSwings());
  EXPECT_FALSE(w->ShowTimeRhythmZones(0));
  EXPECT_EQ(panes.PaneCount(), 0);

  // Switching to ATR swings supplies the reference swings, and the same call now succeeds with one
  // pane.
  w->ChartBox()->UseAtrSwings();
  ASSERT_TRUE(w->ChartBox()->HasReferenceSwings());
  EXPECT_TRUE(w->ShowTimeRhythmZones(0));
  ASSERT_EQ(panes.PaneCount(), 1);
  EXPECT_EQ(panes.Tabs()->tabText(0), QStringLiteral("TRZ"));
}

}  // namespace
