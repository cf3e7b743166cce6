/*
 * Checks the swing buttons and menu commands twice: first on controls built alone over a bare
 * chart window, then on those of the real main window. The controls get the active window from a
 * function, and their checked, enabled and visible states are compared with the swings manager and
 * wave bands of that window's chart box. After a change made directly on the chart, the tests call
 * UpdateCommandStates before they look at an action. Triggering an action needs no such call; its
 * effect and its new state are read at once.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QMdiArea>
#include <QMenu>
#include <QPointer>

#include "window/chartchildwindow.h"
#include "core/data/chart.h"
#include "drawing/wavebands/wavebandoptionsform.h"
#include "drawing/wavebands/wavebands.h"
#include "shell/swings/swingcontrols.h"
#include "support/chartfixtures.h"
#include "support/testsupport.h"
#include "timing/swingboxfixture.h"

namespace {

// One chart record, no window at first, and controls without a main window. A test that needs a
// chart calls OpenWindow.
class SwingControlsTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    // The turns are repeated three times to give the chart a longer run of swings.
    std::vector<THLC> bars;
    for (int r = 0; r < 3; ++r)
      for (const THLC& b : Turns())
        bars.push_back(b);
    root_.WriteFile(QStringLiteral("c.csv"), PriceFileText(FixtureBars(bars), false));
    chartNo_ = AddChartRecord(root_, QStringLiteral("Controls Chart"), QStringLiteral("c.csv"));
    // The function is asked anew each time, and the guarded pointer turns null when its window is
    // deleted, so the controls see "no chart" instead of a dead window.
    controls_ = std::make_unique<TSwingControls>(nullptr, [this] { return window_.data(); });
  }
  void TearDown() override
  {
    // The controls go before the window they look up. Deleting is harmless when no window was
    // opened, since the pointer is then null.
    controls_.reset();
    delete window_.data();
  }
  void OpenWindow()
  {
    window_ = new TChartChildWindow;
    TOpenChartRequest r;
    r.ChartNumber = chartNo_;
    // A failed assertion here leaves only this helper; the calling test goes on.
    ASSERT_TRUE(window_->OpenChart(r));
    window_->ChartBox()->State().ShowSwings();
    controls_->UpdateCommandStates();
  }
  TQvChartBox* Box() { return window_->ChartBox(); }

  TTempRoot root_;
  int32_t chartNo_ = 0;
  QPointer<TChartChildWindow> window_;
  std::unique_ptr<TSwingControls> controls_;
};

TEST_F(SwingControlsTest, CommandStatesFollowTheActiveChart)
{
  // A row's setUp brings about one situation, and the six flags are the states expected in it, in
  // the order of the fields.
  struct TCase {
    const char* what;
    std::function<void()> setUp;
    bool manualDown, autoDown, degreesEnabled, primary1Down, manualPrimaryDown, manualReferenceEnabled;
  };
  // Showing ATR swings gives a checked first degree. Hiding them disables the degree buttons, and
  // manual swings replace these with a button of their own, which is checked only once a primary
  // exists.
  const TCase cases[] = {
      {"no chart", [] {}, false, false, false, false, false, false},
      {"ATR swings shown", [this] { OpenWindow(); }, false, true, true, true, false, false},
      {"ATR swings hidden", [this] {
         OpenWindow();
         Box()->State().HideSwings();
       }, false, false, false, false, false, false},
      {"manual swings without a primary", [this] {
         OpenWindow();
         Box()->UseManualSwings();
       }, true, false, false, false, false, false},
      {"manual swings with a primary", [this] {
         OpenWindow();
         TSwingParams p;
         // This definition is what gives the manual swings their primary; the row before stops
         // short of it.
         p.MinBars = 1;
         p.SwingPct = 10;
         Box()->ManualSwings()->ApplyDefinition(chartNo_, 'D', true, p);
       }, true, false, false, false, true, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Each row starts without a window, whatever the row before opened. This also clears the
    // guarded pointer.
    delete window_.data();
    c.setUp();
    controls_->UpdateCommandStates();
    EXPECT_EQ(controls_->ManualSwingsAction()->isChecked(), c.manualDown);
    EXPECT_EQ(controls_->AutoSwingsAction()->isChecked(), c.autoDown);
    EXPECT_EQ(controls_->PrimaryAction(1)->isEnabled(), c.degreesEnabled);
    EXPECT_EQ(controls_->PrimaryAction(1)->isChecked(), c.primary1Down);
    // The two kinds of button take turns: with manual swings the degree buttons are hidden and the
    // manual one shown, otherwise the reverse, even with no chart.
    EXPECT_EQ(controls_->PrimaryAction(2)->isVisible(), !c.manualDown);
    EXPECT_EQ(controls_->ManualPrimaryAction()->isVisible(), c.manualDown);
    EXPECT_EQ(controls_->ManualPrimaryAction()->isChecked(), c.manualPrimaryDown);
    EXPECT_EQ(controls_->ManualReferenceAction()->isEnabled(), c.manualReferenceEnabled);
    // The expected band state is taken from the swings manager rather than the table. The checks
    // run from left to right, so the row without a window ends at false before Box() is used.
    const bool primary = window_ && Box()->SwingsManager() && Box()->SwingsManager()->HasPrimary();
    for (int n = 0; n < 7; ++n)
      EXPECT_EQ(controls_->BandAction(n)->isEnabled(), primary) << "bands need primary swings";
    // The expected value is borrowed from another column: in these rows there is a primary to
    // unload exactly where the manual primary button is down.
    EXPECT_EQ(controls_->MenuAction(QStringLiteral("Unload Primary Swings"))->isEnabled(), c.manualPrimaryDown);
  }
}

TEST_F(SwingControlsTest, PressingTheDownDegreeButtonClearsItsDegree)
{
  OpenWindow();
  TSwingsManager* m = Box()->SwingsManager();
  // A freshly opened chart has degree 1 as primary. Pressing 3 makes that the primary and moves
  // the reference to 4; pressing 3 again clears the primary alone, so the reference button 4 is
  // still down and its press clears the reference.
  ASSERT_EQ(m->PrimarySeries(), 1);
  controls_->PrimaryAction(3)->trigger();
  EXPECT_EQ(m->PrimarySeries(), 3);
  EXPECT_EQ(m->ReferenceSeries(), 4);
  EXPECT_TRUE(controls_->PrimaryAction(3)->isChecked());
  controls_->PrimaryAction(3)->trigger();
  EXPECT_FALSE(m->HasPrimary());
  EXPECT_FALSE(controls_->PrimaryAction(3)->isChecked());
  controls_->ReferenceAction(4)->trigger();
  EXPECT_FALSE(m->HasReference());
  controls_->ReferenceAction(2)->trigger();
  EXPECT_EQ(m->ReferenceSeries(), 2);
  EXPECT_TRUE(controls_->ReferenceAction(2)->isChecked());
}

TEST_F(SwingControlsTest, BandButtonsToggleTheirBandAndARightPressOpensItsOptions)
{
  OpenWindow();
  // Right presses go to a widget, not to an action, so the actions need a tool bar that makes
  // buttons for them.
  QToolBar bar;
  controls_->AddToToolBar(&bar);
  TWaveBands* bands = Box()->WaveBands();
  QAction* gartley = controls_->BandAction(5);
  ASSERT_TRUE(gartley->isEnabled());
  gartley->trigger();
  EXPECT_TRUE(bands->IsSelected(5));
  EXPECT_TRUE(gartley->isChecked());
  EXPECT_FALSE(controls_->BandAction(0)->isChecked());
  // The second press on the same band switches it off again; the action's check mark has to follow
  // both times.
  gartley->trigger();
  EXPECT_FALSE(bands->IsSelected(5));
  EXPECT_FALSE(gartley->isChecked());

  ASSERT_TRUE(bands->IsRangeSelected(0, 0));
  bool opened = false;
  // The dialog is modal and holds up the click until it closes, so its answer is queued beforehand
  // and runs in the dialog's own event loop. If no dialog is up by then, opened stays false and
  // the test fails.
  QTimer::singleShot(0, [&] {
    if (auto* form = qobject_cast<TWaveBandOptionsForm*>(QApplication::activeModalWidget())) {
      opened = true;
      form->Box(0, 0)->setChecked(false);
      form->Ok();
    }
  });
  QTest::mouseClick(bar.widgetForAction(controls_->BandAction(2)), Qt::RightButton);
  EXPECT_TRUE(opened);
  EXPECT_FALSE(bands->IsRangeSelected(0, 0)) << "OK applies the dialog";
  EXPECT_FALSE(bands->IsSelected(2)) << "a right press toggles nothing";
}

TEST_F(SwingControlsTest, AutoSwingsButtonSwitchesThenHidesThenShows)
{
  OpenWindow();
  // Starting from manual swings gives the button three different effects in turn: the first press
  // switches to automatic swings and shows them, the second hides them, the third shows them
  // again.
  Box()->UseManualSwings();
  controls_->AutoSwingsAction()->trigger();
  EXPECT_TRUE(Box()->HasAutoSwings());
  EXPECT_TRUE(Box()->State().SwingsShown());
  EXPECT_TRUE(controls_->AutoSwingsAction()->isChecked());
  controls_->AutoSwingsAction()->trigger();
  EXPECT_FALSE(Box()->State().SwingsShown());
  EXPECT_FALSE(controls_->AutoSwingsAction()->isChecked());
  controls_->AutoSwingsAction()->trigger();
  EXPECT_TRUE(Box()->State().SwingsShown());
  EXPECT_TRUE(controls_->AutoSwingsAction()->isChecked());
}

TEST_F(SwingControlsTest, EditPrimaryAndEditReferenceAreARadioPair)
{
  // No window is opened: the choice between primary and reference belongs to the controls, not to
  // a chart, and starts at primary.
  EXPECT_TRUE(controls_->EditPrimary());
  controls_->EditReferenceAction()->trigger();
  EXPECT_FALSE(controls_->EditPrimary());
  EXPECT_FALSE(controls_->EditPrimaryAction()->isChecked());
  controls_->EditPrimaryAction()->trigger();
  EXPECT_TRUE(controls_->EditPrimary());
  EXPECT_EQ(controls_->MenuAction(QStringLiteral("Load Primary Swing File..."))->shortcut(),
            QKeySequence(Qt::Key_F5));
}

}  // namespace

#include <QToolBar>

#include "shell/main/mainform.h"
#include "shell/screen/screenmanager.h"
#include "tests/shell/shellfixture.h"

namespace {

// The shell fixture's constructor has already made the files and records when a test body starts;
// the main window comes with the first call of Main().
class MainWindowSwingsTest : public ::testing::Test, public TShellFixture {};

TEST_F(MainWindowSwingsTest, TheTopBarCarriesTheSwingControlsAndTheirStatesFollowTheChart)
{
  TSwingControls* controls = Main().SwingControls();
  ASSERT_NE(controls, nullptr);
  EXPECT_TRUE(Main().TopControlBar()->actions().contains(controls->AutoSwingsAction()));
  // The menu's items are the main window's commands of those captions.
  EXPECT_EQ(controls->MenuAction(QStringLiteral("Load Primary Swing File...")),
            Main().findChild<QAction*>(QStringLiteral("Load Primary Swing File...")));
  // With no chart open the degree buttons are disabled, which makes the enabled state further down
  // a real change.
  Main().UpdateCommandStates();
  EXPECT_FALSE(controls->PrimaryAction(1)->isEnabled());

  ASSERT_TRUE(Screen().OpenChartNumber(daily, QChar('D')));
  Settle();
  TChartChildWindow* w = Screen().ActiveChartWindow();
  ASSERT_NE(w, nullptr);
  // The swings are shown directly on the chart's state, so the main window is told to refresh its
  // commands before they are checked.
  w->ChartBox()->State().ShowSwings();
  Main().UpdateCommandStates();
  EXPECT_TRUE(controls->AutoSwingsAction()->isChecked());
  EXPECT_TRUE(controls->PrimaryAction(2)->isEnabled());
  controls->PrimaryAction(2)->trigger();
  EXPECT_EQ(w->ChartBox()->SwingsManager()->PrimarySeries(), 2);

  // Editing the reference: the chart window asks the main window's choice.
  controls->EditReferenceAction()->trigger();
  EXPECT_FALSE(Screen().EditPrimarySwings());
  controls->EditPrimaryAction()->trigger();
  EXPECT_TRUE(Screen().EditPrimarySwings());

  // "Delete Swing File..." is refused while a chart window is open.
  QAction* del = nullptr;
  // The command is looked up by its caption; should several actions carry it, the last one found
  // is used.
  for (QAction* a : Main().findChildren<QAction*>())
    if (a->text() == QStringLiteral("Delete Swing File..."))
      del = a;
  ASSERT_NE(del, nullptr);
  // Earlier messages are dropped so that the refusal must be the only one. The chart opened above
  // is still open, which is the condition for it.
  messages.clear();
  del->trigger();
  EXPECT_EQ(messages, QStringList{QStringLiteral("Cannot delete swings while any chart is open.")});
}

}  // namespace
