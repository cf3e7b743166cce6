// The Chart menu and the chart display tools of the right dock and the top
// bar, driven as a user drives them, with a clock the test advances for the
// held buttons.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include "chart/box/chartbox.h"
#include "chart/view/chartview.h"
#include "core/data/chart.h"
#include "core/settings/qvinifile.h"
#include "drawing/linetool.h"
#include "shell/main/buttonrepeat.h"
#include "shell/main/commandstates.h"
#include "shellfixture.h"

namespace {

// Ticks when the test advances it.
class TFakeClock : public TRepeatClock {
public:
  // Starting again replaces the earlier tick and counts from zero, so time left over from a former
  // run does not shorten the first interval.
  void Start(int intervalMs, std::function<void()> tick) override
  {
    interval_ = intervalMs;
    tick_ = std::move(tick);
    sinceTick_ = 0;
  }
  // An empty tick_ is the stopped state. Advance then does nothing.
  void Stop() override { tick_ = nullptr; }
  // Goes one millisecond at a time and looks at tick_ before each, so a stop made during a tick
  // takes effect at once. With an interval of 100, Advance(250) ticks twice and leaves 50 counted
  // towards the next tick, which a later call goes on from.
  void Advance(int ms)
  {
    for (int t = 0; t < ms && tick_; ++t)
      if (++sinceTick_ == interval_) {
        // Reset before the call, so that the next interval is counted from this tick.
        sinceTick_ = 0;
        tick_();
      }
  }

private:
  int interval_ = 0;
  int sinceTick_ = 0;
  std::function<void()> tick_;
};

class ChartCommandsTest : public ::testing::Test, public TShellFixture {
protected:
  // Gives null when the chart cannot be opened. The command states are updated at the end because
  // the tests go on to use the dock buttons, which have to be enabled for the new chart.
  TQvChartBox* Open(int32_t number, QChar type)
  {
    if (!Screen().OpenChartNumber(number, type))
      return nullptr;
    Settle();
    Main().UpdateCommandStates();
    return Main().ActiveChartBox();
  }
  QToolButton* DockButton(const char* name)
  {
    return Main().findChild<QToolButton*>(QString::fromLatin1(name));
  }
  // The repeater becomes the owner of the clock. The plain pointer is taken before the move and is
  // good for as long as the repeater keeps this clock.
  TFakeClock* InstallClock()
  {
    auto clock = std::make_unique<TFakeClock>();
    TFakeClock* c = clock.get();
    Main().ButtonRepeater().SetClock(std::move(clock));
    return c;
  }
  // Looks at the Chart menu's own items and does not enter submenus. The caption must match
  // exactly, ampersand included.
  QAction* ChartItem(const QString& caption)
  {
    for (QAction* a : Main().Command(cmd::ChartMenu)->menu()->actions())
      if (a->text() == caption)
        return a;
    return nullptr;
  }
};

TEST_F(ChartCommandsTest, HeldButtonsStepOnPressOnTicksAndOnClick)
{
  TQvChartBox* box = Open(daily, QChar('D'));
  ASSERT_NE(box, nullptr);
  TFakeClock* clock = InstallClock();
  TChartView& v = *box->View();
  // Both ends count, so this shows 100 bars. It gives the tests a known width from which bars can
  // be added and taken away.
  v.SetRange(v.LastVisibleBar() - 99, v.LastVisibleBar());
  box->Invalidate();

  // One step of each, to measure it.
  const int top0 = v.TopMargin();
  Main().ShiftBarsUp();
  const int upStep = v.TopMargin() - top0;
  // With a step of zero the products below would be zero too, and the scroll cases would pass
  // without any movement.
  ASSERT_NE(upStep, 0);

  struct Case {
    const char* button;
    int holdMs;          // 0: a short click
    int steps;           // steps expected
  };
  const Case cases[] = {
      {"cmdScrollUp", 0, 2},     // press and click
      {"cmdScrollUp", 450, 5},   // press, ticks at 200, 300, 400, then the click
      {"cmdScrollLeft", 0, 1},   // press only
      {"cmdMoreBars", 450, 4},   // press and three ticks: 2 + 2 x 3 bars
      {"cmdMoreBars", 150, 1},   // released before the first counted tick
      {"cmdFewerBars", 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    QToolButton* b = DockButton(c.button);
    ASSERT_NE(b, nullptr);
    ASSERT_TRUE(b->isEnabled());
    // Margin and range are read anew for each case, since the cases before it have moved the
    // chart. The checks compare differences, not absolute places.
    const int top = v.TopMargin();
    const int first = v.FirstVisibleBar();
    const int count = v.LastVisibleBar() - v.FirstVisibleBar() + 1;
    if (c.holdMs == 0) {
      QTest::mouseClick(b, Qt::LeftButton);
    } else {
      QTest::mousePress(b, Qt::LeftButton);
      // The clock moves between press and release, which is what holding the button means here. No
      // real time passes.
      clock->Advance(c.holdMs);
      QTest::mouseRelease(b, Qt::LeftButton);
    }
    EXPECT_FALSE(Main().ButtonRepeater().Repeating()) << "the release stops the repeat";
    // Half a second more after the release. A repeat still running would add steps and spoil the
    // counts below.
    clock->Advance(500);
    const QString name = QString::fromLatin1(c.button);
    if (name == "cmdScrollUp")
      EXPECT_EQ(v.TopMargin() - top, c.steps * upStep);
    else if (name == "cmdScrollLeft")
      EXPECT_EQ(v.FirstVisibleBar() - first, c.steps);
    else if (name == "cmdMoreBars")
      EXPECT_EQ(v.LastVisibleBar() - v.FirstVisibleBar() + 1 - count, 2 * c.steps);
    else
      EXPECT_EQ(count - (v.LastVisibleBar() - v.FirstVisibleBar() + 1), 2 * c.steps);
  }
}

TEST_F(ChartCommandsTest, TrainingModeFromTheChartMenuStepsTheCutoffAndShowsItsButtons)
{
  TQvChartBox* box = Open(daily, QChar('D'));
  ASSERT_NE(box, nullptr);
  QLabel* t = Main().StatusPanel()->findChild<QLabel*>(QStringLiteral("TrainingModeLabel"));
  ASSERT_NE(t, nullptr);
  const char* const buttons[] = {"AddTrainingBarButton", "RemoveTrainingBarButton",
                                 "TrainingModeCutoffButton", "TrainingModeOffButton"};
  // Checks the label and the four buttons together, as they have to appear and vanish as one.
  auto shown = [&](bool on) {
    EXPECT_EQ(t->isVisible(), on);
    for (const char* b : buttons) {
      QToolButton* button = DockButton(b);
      ASSERT_NE(button, nullptr) << b;
      EXPECT_EQ(button->isVisible(), on) << b;
    }
  };
  shown(false);

  QAction* training = ChartItem(QStringLiteral("Training &Mode"));
  ASSERT_NE(training, nullptr);
  ASSERT_TRUE(training->isEnabled());
  training->trigger();
  Settle();
  ASSERT_TRUE(box->IsTraining());
  shown(true);

  // The cut-off tool is current: a click picks the cut-off bar.
  ASSERT_NE(CurrentLineTool(), nullptr);
  // Some way before the end, so that bars remain after the cut-off for the two steps forward. With
  // 300 bars the pick is bar 280.
  const int32_t pick = box->Chart()->BarCount() - 20;
  const QPoint p(box->View()->BarToPixel(pick), box->height() / 2);
  QTest::mouseMove(box, p);
  QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, p);
  Settle();
  // Fetched again after the click, so that the checks read the box that is active now, not one
  // remembered from before.
  box = Main().ActiveChartBox();
  ASSERT_NE(box, nullptr);
  const int32_t cutoff = box->TrainingLastBar();
  ASSERT_EQ(cutoff, pick);

  // Two bars forward and one back leave the cut-off one bar further on: picked at 280, it goes to
  // 281, 282 and back to 281.
  for (const char* step : {"AddTrainingBarButton", "AddTrainingBarButton", "RemoveTrainingBarButton"}) {
    QTest::mouseClick(DockButton(step), Qt::LeftButton);
    Settle();
  }
  box = Main().ActiveChartBox();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->TrainingLastBar(), cutoff + 1);
  // The bar count follows the cut-off, so the later bars are absent from the chart and not just
  // out of sight.
  EXPECT_EQ(box->Chart()->BarCount(), cutoff + 1);
  shown(true);
  if (qEnvironmentVariableIsSet("TESS_SAVE_PNG"))
    Main().grab().toImage().save(qEnvironmentVariable("TESS_SAVE_PNG") + QStringLiteral("/training.png"));

  QTest::mouseClick(DockButton("TrainingModeOffButton"), Qt::LeftButton);
  Settle();
  EXPECT_FALSE(Main().ActiveChartBox()->IsTraining());
  shown(false);
}

TEST_F(ChartCommandsTest, WithoutAChartTheDisplayCommandsAreOffAndUnchecked)
{
  TTessalineMainForm& main = Main();
  main.UpdateCommandStates();
  for (const QString& c : {cmd::LogScale, cmd::HideIndicators, cmd::MoreBars, cmd::ZoomIn, cmd::WhatIf}) {
    EXPECT_FALSE(main.Command(c)->isEnabled()) << c.toStdString();
    EXPECT_FALSE(main.Command(c)->isChecked()) << c.toStdString();
  }
  QAction* log = ChartItem(QStringLiteral("Log Scale"));
  ASSERT_NE(log, nullptr);
  EXPECT_FALSE(log->isEnabled());
  EXPECT_FALSE(log->isChecked());
  EXPECT_FALSE(DockButton("LogButton")->isChecked());
  // The steps do nothing without a chart.
  main.ShiftBarsUp();
  // These calls have no result to check. The test passes when they return without a chart to work
  // on.
  main.ScrollBarsLeft();
  main.AddLeftBars(2);
  main.RefreshChartBox();
}

TEST_F(ChartCommandsTest, DisplaySwitchesChangeTheChartAndKeepCrosshairMode)
{
  TQvChartBox* box = Open(daily, QChar('D'));
  ASSERT_NE(box, nullptr);
  TTessalineMainForm& main = Main();
  main.activateWindow();

  main.ToggleCrosshair();
  ASSERT_TRUE(main.CrosshairOn());
  // The state at the start is remembered and the checks are made against it, so the test does not
  // depend on whether bars begin hidden or shown.
  const bool barsHidden = box->State().BarsHidden();
  QTest::mouseClick(DockButton("cmdToggleBars"), Qt::LeftButton);
  EXPECT_NE(box->State().BarsHidden(), barsHidden);
  EXPECT_TRUE(main.CrosshairOn()) << "crosshair mode comes back after the refresh";
  QTest::mouseClick(DockButton("cmdToggleBars"), Qt::LeftButton);
  EXPECT_EQ(box->State().BarsHidden(), barsHidden);
  main.ToggleCrosshair();

  // Thick and thin bars, one group.
  QTest::mouseClick(DockButton("ThickSpeedButton"), Qt::LeftButton);
  EXPECT_TRUE(box->State().ThickBars());
  EXPECT_TRUE(main.Command(cmd::Thick)->isChecked());
  EXPECT_FALSE(main.Command(cmd::Thin)->isChecked());
  QTest::mouseClick(DockButton("ThinSpeedButton"), Qt::LeftButton);
  EXPECT_FALSE(box->State().ThickBars());

  // HI: hides and shows the indicators; checked while they are shown.
  QAction* hide = main.Command(cmd::HideIndicators);
  EXPECT_TRUE(hide->isChecked());
  EXPECT_EQ(hide->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_I));
  QTest::mouseClick(DockButton("HideIndicatorsButton"), Qt::LeftButton);
  EXPECT_FALSE(box->ShowIndicators());
  EXPECT_FALSE(hide->isChecked());
  // The indicators were hidden by the button and come back by the shortcut, which shows that both
  // drive the same command.
  QTest::keyClick(&main, Qt::Key_I, Qt::ControlModifier);
  EXPECT_TRUE(box->ShowIndicators());
  EXPECT_TRUE(hide->isChecked());

  // Snap writes its option at once.
  const bool snap = QvGlobals.UseSnap;
  QTest::mouseClick(DockButton("SetSnapToButton"), Qt::LeftButton);
  // Read from the settings rather than from QvGlobals, with the old value as fallback, so a switch
  // that was not stored fails here.
  EXPECT_EQ(ReadGlobalBool("options", "UseSnap", snap), !snap);

  // Zoom in: the zoom tool on the chart's view and mouse mode 1; un-zoom
  // disables itself until the chart is zoomed again.
  QTest::mouseClick(DockButton("cmdZoomIn"), Qt::LeftButton);
  ASSERT_NE(main.ZoomTool(), nullptr);
  EXPECT_EQ(main.ZoomTool()->View(), box->View());
  EXPECT_EQ(box->State().MouseMode(), mmZoom);
  main.CancelTool();
  // Puts the chart in the zoomed state by hand, without dragging with the tool. The button follows
  // just after UpdateCommandStates, so that call has to come before it is clicked.
  box->View()->SetRange(box->View()->LastVisibleBar() - 30, box->View()->LastVisibleBar());
  box->State().SetZoomed();
  main.UpdateCommandStates();
  ASSERT_TRUE(DockButton("cmdZoomOut")->isEnabled());
  QTest::mouseClick(DockButton("cmdZoomOut"), Qt::LeftButton);
  EXPECT_FALSE(box->State().Zoomed());
  EXPECT_FALSE(DockButton("cmdZoomOut")->isEnabled());
}

TEST_F(ChartCommandsTest, DayLevelButtonsAddTheLinesAndACancelledDialogRemovesThem)
{
  TQvChartBox* box = Open(intraday, QChar('I'));
  ASSERT_NE(box, nullptr);
  struct Case {
    const char* button;
    // A pointer to the state's query method, so that one loop can check both kinds of lines.
    bool (TQvState::*shown)() const;
  };
  for (const Case& c : {Case{"PreviousDayProjectionButton", &TQvState::DayProjectionShown},
                        Case{"DailyPivotLevelsButton", &TQvState::DailyPivotsShown}}) {
    SCOPED_TRACE(c.button);
    QToolButton* b = DockButton(c.button);
    ASSERT_NE(b, nullptr);
    ASSERT_TRUE(b->isEnabled());
    QTest::mouseClick(b, Qt::LeftButton);
    EXPECT_TRUE(b->isChecked());
    EXPECT_TRUE((box->State().*c.shown)());

    // A right press opens the options; Cancel takes the button up and the lines off.
    QString title;
    // Set before the press, because the options dialog opens on the press and blocks until it is
    // answered. The title doubles as proof that a dialog came up.
    QTimer::singleShot(0, [&title] {
      if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
        title = d->windowTitle();
        d->reject();
      }
    });
    QTest::mousePress(b, Qt::RightButton);
    QTest::mouseRelease(b, Qt::RightButton);
    EXPECT_FALSE(title.isEmpty());
    EXPECT_FALSE(b->isChecked());
    EXPECT_FALSE((box->State().*c.shown)());

    // OK keeps them.
    QTimer::singleShot(0, [] {
      if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
        d->accept();
    });
    // Cancel has left the button up and the lines off, so accepting the dialog has to bring both
    // back.
    QTest::mousePress(b, Qt::RightButton);
    EXPECT_TRUE(b->isChecked());
    EXPECT_TRUE((box->State().*c.shown)());
  }
  // The main window keeps its own record of the two buttons, which has to agree with them after
  // the last OK.
  EXPECT_EQ(Main().PdlDown(), true);
  EXPECT_EQ(Main().DplDown(), true);
}

}  // namespace
