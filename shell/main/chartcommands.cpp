// The Chart menu's commands and the chart display tools of the right dock and
// the top bar: zoom, bar height and count, shifting, bar and swing visibility,
// thick and thin bars, training mode, the what-if bar, the hide-indicators
// switch and the previous-day and daily-pivot lines.

#include <QAction>
#include <QActionGroup>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>

#include "chart/box/chartbox.h"
#include "chart/box/toolhooks.h"
#include "chart/view/chartview.h"
#include "core/settings/qvinifile.h"
#include "core/widgets/tooldockbutton.h"
#include "drawing/dialogs/tooldialogs.h"
#include "drawing/tools/text/texttoolstart.h"
#include "shell/main/buttonrepeat.h"
#include "shell/main/mainform.h"
#include "shell/screen/chartwindowlink.h"
#include "shell/screen/screenmanager.h"
#include "window/chartchildwindow.h"

namespace {

constexpr int kZoomCursor = 33;

}  // namespace

// --- Steps -------------------------------------------------------------------------

void TTessalineMainForm::ShiftBarsUp()
{
  if (TQvChartBox* box = ActiveChartBox(); box && box->View()) {
    box->View()->MoveBarsUp();
    screen_->RepaintActiveChart();
  }
}

void TTessalineMainForm::ShiftBarsDown()
{
  if (TQvChartBox* box = ActiveChartBox(); box && box->View()) {
    box->View()->MoveBarsDown();
    screen_->RepaintActiveChart();
  }
}

// Narrower margins leave the bars more of the box's height.
void TTessalineMainForm::TallerBars()
{
  if (TQvChartBox* box = ActiveChartBox(); box && box->View()) {
    box->View()->ShrinkMargins();
    screen_->RepaintActiveChart();
  }
}

void TTessalineMainForm::ShorterBars()
{
  if (TQvChartBox* box = ActiveChartBox(); box && box->View()) {
    const int status = panStatus_ && panStatus_->isVisible() ? panStatus_->height() : 0;
    const int top = topBar_ && topBar_->isVisible() ? topBar_->height() : 0;
    // GrowMargins() gets the height that is left once the visible panels are taken off: 700 with a
    // status panel of 20 and a top bar of 30 gives 650, or 680 when the top bar is hidden.
    box->View()->GrowMargins(centralWidget()->height() - status - top);
    screen_->RepaintActiveChart();
  }
}

// The horizontal steps go through the chart window and ask for no repaint here, unlike the
// vertical steps, which change the view and then repaint.
void TTessalineMainForm::ScrollBarsLeft()
{
  if (TChartChildWindow* w = ActiveChartWindow())
    w->ScrollBars(0);  // the first visible bar advances
}

void TTessalineMainForm::ScrollBarsRight()
{
  if (TChartChildWindow* w = ActiveChartWindow())
    w->ScrollBars(1);
}

// The direction is passed on as it stands; the keyboard map uses 0 for forward and 1 for back.
void TTessalineMainForm::ScrollPage(uint8_t direction)
{
  if (TChartChildWindow* w = ActiveChartWindow())
    w->ScrollPage(direction);
}

// The step size is the caller's choice: the dock button passes 2, the keypad keys 1 or 10.
void TTessalineMainForm::AddLeftBars(int count)
{
  if (TQvChartBox* box = ActiveChartBox(); box && box->View()) {
    box->View()->AddLeftBars(count);
    screen_->RepaintActiveChart();
  }
}

void TTessalineMainForm::RemoveLeftBars(int count)
{
  if (TQvChartBox* box = ActiveChartBox(); box && box->View()) {
    box->View()->RemoveLeftBars(count);
    screen_->RepaintActiveChart();
  }
}

// BuildDisplayTools() creates repeater_, so it has to run before this can be called.
void TTessalineMainForm::StopButtonRepeat() { repeater_->Stop(); }

// --- Zoom ----------------------------------------------------------------------------

void TTessalineMainForm::ZoomIn()
{
  // The window keeps the zoom band and its mouse mode.
  if (TChartChildWindow* w = ActiveChartWindow())
    w->StartZoom();
}

TZoomTool* TTessalineMainForm::ZoomTool() const
{
  const TChartChildWindow* w = ActiveChartWindow();
  return w ? w->ZoomTool() : nullptr;
}

void TTessalineMainForm::UnZoom()
{
  TQvChartBox* box = ActiveChartBox();
  if (!box || !box->View())
    return;
  box->View()->UnZoom();
  Command(cmd::UnZoom)->setEnabled(false);  // the command states enable it again while zoomed
  screen_->RepaintActiveChart();
}

// --- Display switches --------------------------------------------------------------

void TTessalineMainForm::RefreshChartBox()
{
  TQvChartBox* box = ActiveChartBox();
  if (!box)
    return;
  // The local remembers whether the crosshair was on, so the second toggle runs exactly when the
  // first one did, whatever the member holds by then.
  const bool crosshair = crosshairOn_;
  if (crosshair)
    ToggleCrosshair();
  box->Invalidate();
  // repaint() paints at once instead of queueing, so the new picture is finished before the
  // crosshair goes back over it.
  box->repaint();
  if (crosshair)
    ToggleCrosshair();
}

void TTessalineMainForm::ToggleBars()
{
  TQvChartBox* box = ActiveChartBox();
  if (!box)
    return;
  TQvState& s = box->State();
  // Asks for the opposite of the present state; the setter's result decides whether a refresh is
  // needed at all.
  if (s.SetBarsVisible(s.BarsHidden() ? qsBarsShown : qsBarsHidden))
    RefreshChartBox();
}

void TTessalineMainForm::ToggleSwings()
{
  TQvChartBox* box = ActiveChartBox();
  if (!box)
    return;
  TQvState& s = box->State();
  if (s.SetSwingsVisible(s.SwingsShown() ? qsSwingsHidden : qsSwingsShown))
    RefreshChartBox();
}

void TTessalineMainForm::SetThickBars(bool thick)
{
  if (TQvChartBox* box = ActiveChartBox()) {
    thick ? box->State().SetThickBars() : box->State().SetThinBars();
    screen_->RepaintActiveChart();
  }
  // Runs without a chart as well, since the click itself may have changed the buttons.
  UpdateCommandStates();
}

void TTessalineMainForm::HideIndicatorsAction()
{
  if (TQvChartBox* box = ActiveChartBox()) {
    // Flips the box's own setting rather than reading the button, so the action works the same
    // from the button, the shortcut and the keyboard map.
    box->SetShowIndicators(!box->ShowIndicators());
    box->Invalidate();
    screen_->RepaintActiveChart();
  }
  UpdateCommandStates();
}

// One action both enters and leaves training mode: the Off button is connected to it as well, and
// ApplyTrainingButtons() hides that button outside the mode.
void TTessalineMainForm::TrainingModeAction()
{
  // A tool in use, such as the cutoff picker, is ended before the mode changes under it.
  CancelTool();
  screen_->ToggleTrainingMode();
  UpdateCommandStates();
}

void TTessalineMainForm::ApplyTrainingButtons()
{
  // The training buttons and the "T" label show only in training mode.
  const bool on = Command(cmd::TrainingButtons)->isVisible();
  // The cutoff action is looked up by object name in the right dock because it is made there
  // directly and not through AddCommand(). An action that is not found is skipped.
  for (QAction* a : {Command(QStringLiteral("AddTrainingBarButton")),
                     Command(QStringLiteral("RemoveTrainingBarButton")),
                     docRight_->findChild<QAction*>(QStringLiteral("TrainingModeCutoffButton")),
                     Command(QStringLiteral("TrainingModeOffButton"))})
    if (a) {
      a->setVisible(on);
      a->setEnabled(on);
    }
  if (auto* t = panStatus_->findChild<QLabel*>(QStringLiteral("TrainingModeLabel")))
    t->setVisible(on);
}

// --- Day levels --------------------------------------------------------------------

void TTessalineMainForm::ApplyDayProjection()
{
  // PdlDown() is read at the moment of the call, so a caller that changes the button has to do it
  // first.
  if (TChartChildWindow* w = ActiveChartWindow())
    w->ApplyDayProjection(PdlDown());
}

void TTessalineMainForm::ApplyDailyPivots()
{
  if (TChartChildWindow* w = ActiveChartWindow())
    w->ApplyDailyPivots(DplDown());
}

// Runs on a right press of a day-level button: turns the button on, opens its options, and leaves
// it on only if the dialog is accepted. Cancelling therefore leaves the button off, even if it was
// on before.
void TTessalineMainForm::DayLevelsOptions(bool pivots)
{
  QAction* button = Command(pivots ? cmd::DPL : cmd::PDL);
  if (!button->isEnabled())
    return;
  // setChecked() does not emit triggered, so the handler that applies the levels stays quiet until
  // the explicit call at the end.
  button->setChecked(true);
  std::unique_ptr<TOptionPlanDialog> dialog = CreateToolDialog(
    pivots ? QStringLiteral("TDailyPivotLevelsForm") : QStringLiteral("TLastDayProjectionForm"), this);
  if (!dialog || dialog->exec() != QDialog::Accepted)
    button->setChecked(false);
  dialog.reset();
  // Needed after a cancel as well, because the chart has to follow the button that was just
  // released.
  pivots ? ApplyDailyPivots() : ApplyDayProjection();
}

// The section and extension names must change together, and the time counts button gets copies of
// both as properties. Without an active box the TD pair is used.
void TTessalineMainForm::UpdateTimeCountsSection()
{
  TQvChartBox* box = ActiveChartBox();
  const bool calendar = box && box->State().CalendarDays();
  timeCountsSection_ = calendar ? QStringLiteral("CDTimeCounts") : QStringLiteral("TDTimeCounts");
  timeCountsExtension_ = calendar ? QStringLiteral("CDC") : QStringLiteral("TDC");
  if (docLeft_)
    if (QWidget* b = docLeft_->findChild<QWidget*>(QStringLiteral("xcmdTimeCounts"))) {
      b->setProperty("SetSection", timeCountsSection_);
      b->setProperty("SetExtension", timeCountsExtension_);
    }
}

// --- Building ------------------------------------------------------------------------

void TTessalineMainForm::BuildDisplayTools()
{
  repeater_ = std::make_unique<TButtonRepeater>();
  // Command(name) is used without a test, so the commands named below must have been added before
  // this function runs.
  auto text = [this](const QString& name, const char* caption, const char* hint) {
    QAction* a = Command(name);
    a->setText(QString::fromLatin1(caption));
    a->setToolTip(QString::fromLatin1(hint));
    return a;
  };
  // A button of the dock over a command; held buttons repeat their step.
  auto button = [this](QAction* a, const char* objectName) {
    // The tool bar makes the button only when the action is added, so widgetForAction() has to
    // come after addAction().
    docRight_->addAction(a);
    auto* b = qobject_cast<QToolButton*>(docRight_->widgetForAction(a));
    b->setObjectName(QString::fromLatin1(objectName));
    return b;
  };
  struct THeld {
    QString Command;
    const char* Name;
    const char* Caption;
    const char* Hint;
    void (TTessalineMainForm::*Step)();
    // With ClickToo a button held for 350 ms steps four times: at the press, at 200 and 300 ms,
    // and once more from the click on release. Without it the same hold gives three steps.
    bool ClickToo;  // a click runs the step again
  };
  connect(text(cmd::ZoomIn, "Zoom", "Zoom in"), &QAction::triggered, this, &TTessalineMainForm::ZoomIn);
  button(Command(cmd::ZoomIn), "cmdZoomIn");
  connect(text(cmd::UnZoom, "UnZoom", "Un Zoom"), &QAction::triggered, this, &TTessalineMainForm::UnZoom);
  button(Command(cmd::UnZoom), "cmdZoomOut");
  docRight_->addSeparator();

  const THeld held[] = {
      {cmd::Taller, "cmdTallerBars", "Taller", "Taller bars", &TTessalineMainForm::TallerBars, true},
      {cmd::Shorter, "cmdShorterBars", "Shorter", "Shorter bars", &TTessalineMainForm::ShorterBars, true},
      {cmd::MoreBars, "cmdMoreBars", "More", "More bars", nullptr, false},
      {cmd::FewerBars, "cmdFewerBars", "Fewer", "Fewer bars", nullptr, false},
      {cmd::ShiftUp, "cmdScrollUp", "Up", "Shift bars up", &TTessalineMainForm::ShiftBarsUp, true},
      {cmd::ShiftDown, "cmdScrollDn", "Down", "Shift bars down", &TTessalineMainForm::ShiftBarsDown, true},
      {cmd::ShiftLeft, "cmdScrollLeft", "Left", "Shift bars left", &TTessalineMainForm::ScrollBarsLeft, false},
      {cmd::ShiftRight, "cmdScrollRight", "Right", "Shift bars right", &TTessalineMainForm::ScrollBarsRight,
       false},
  };
  for (const THeld& h : held) {
    QAction* a = text(h.Command, h.Caption, h.Hint);
    std::function<void()> step;
    // The pointer is copied into the lambda because h refers to a local array that is gone when
    // the button is pressed. A row with a null Step that is not MoreBars ends in the last branch,
    // so a new counted step needs a branch of its own.
    if (h.Step)
      step = [this, f = h.Step] { (this->*f)(); };
    else if (h.Command == cmd::MoreBars)
      step = [this] { AddLeftBars(2); };
    else
      step = [this] { RemoveLeftBars(2); };
    // Connecting triggered also lets the step run when the action is triggered by other means than
    // the mouse.
    if (h.ClickToo)
      connect(a, &QAction::triggered, this, step);
    repeater_->Attach(button(a, h.Name), step);
  }
  docRight_->addSeparator();

  connect(text(cmd::ToggleBars, "Bars", "Toggle bars"), &QAction::triggered, this,
          &TTessalineMainForm::ToggleBars);
  button(Command(cmd::ToggleBars), "cmdToggleBars");
  connect(text(cmd::ToggleSwings, "Swings", "Toggle swings"), &QAction::triggered, this,
          &TTessalineMainForm::ToggleSwings);
  button(Command(cmd::ToggleSwings), "cmdToggleSwings");
  // The group is exclusive by default, so Thin and Thick cannot both stay checked.
  auto* thickness = new QActionGroup(this);
  for (const auto& [name, caption, hint, object, thick] :
       {std::tuple{cmd::Thin, "Thin", "Thin Bars", "ThinSpeedButton", false},
        std::tuple{cmd::Thick, "Thick", "Thick Bars", "ThickSpeedButton", true}}) {
    QAction* a = text(name, caption, hint);
    thickness->addAction(a);
    // A plain copy for the lambda, because C++17 does not let it capture a structured binding.
    const bool t = thick;
    connect(a, &QAction::triggered, this, [this, t] { SetThickBars(t); });
    button(a, object);
  }
  docRight_->addSeparator();
  text(cmd::HotPivots, "Hot", "Hot pivots");
  button(Command(cmd::HotPivots), "cmdHotPivots");
  text(cmd::CalendarDays, "CD", "Calendar days / Bars");
  button(Command(cmd::CalendarDays), "cmdCD");
  text(cmd::LastBar, "Last bar", "Last Bar Info");
  button(Command(cmd::LastBar), "LastBarDisplayToggleButton");
  docRight_->addSeparator();

  // Training mode: the landed cut-off button joins its +1, -1 and close buttons.
  QAction* next = AddCommand(QStringLiteral("AddTrainingBarButton"), QStringLiteral("+1"));
  next->setToolTip(QStringLiteral("Training mode - next bar"));
  connect(next, &QAction::triggered, this, [this] {
    screen_->TrainingNextBar();
    UpdateCommandStates();
  });
  button(next, "AddTrainingBarButton");
  QAction* previous = AddCommand(QStringLiteral("RemoveTrainingBarButton"), QStringLiteral("-1"));
  previous->setToolTip(QStringLiteral("Training mode - previous bar"));
  connect(previous, &QAction::triggered, this, [this] {
    screen_->TrainingPreviousBar();
    UpdateCommandStates();
  });
  button(previous, "RemoveTrainingBarButton");
  // The action and its button share one object name; findChild<QAction*>() still finds the action,
  // because the type is part of the search.
  auto* cutoff = new QAction(QStringLiteral("Cut"), docRight_);
  cutoff->setObjectName(QStringLiteral("TrainingModeCutoffButton"));
  cutoff->setToolTip(QStringLiteral("Training mode - choose cutoff bar"));
  QToolButton* cutoffButton = button(cutoff, "TrainingModeCutoffButton");
  connect(cutoff, &QAction::triggered, this, [this, cutoffButton] {
    TQvChartBox* box = ActiveChartBox();
    if (!box || !ScreenManager()->InTrainingMode())
      return;
    CancelTool();
    // Pressed only after CancelTool(), so the end of an earlier tool cannot release it again.
    cutoffButton->setDown(true);
    screen_->DetachActiveChartPopup();
    StartTrainingCutoffTool(box);
  });
  QAction* off = AddCommand(QStringLiteral("TrainingModeOffButton"), QStringLiteral("Off"));
  off->setToolTip(QStringLiteral("Close training mode"));
  connect(off, &QAction::triggered, this, &TTessalineMainForm::TrainingModeAction);
  button(off, "TrainingModeOffButton");
  docRight_->addSeparator();

  connect(text(cmd::WhatIf, "What if", "Add a What If bar"), &QAction::triggered, this, [this] {
    if (TChartChildWindow* w = ActiveChartWindow())
      w->WhatIfBar();
  });
  button(Command(cmd::WhatIf), "WhatIfButton");
  text(cmd::SnapToBar, "Snap", "Snap to bar");
  button(Command(cmd::SnapToBar), "SetSnapToButton");
  Command(cmd::LogScale)->setToolTip(QStringLiteral("Log"));  // the menu's caption stays
  button(Command(cmd::LogScale), "LogButton");
  docRight_->setVisible(true);

  // The top bar's hide-indicators and day-level buttons.
  QAction* hide = Command(cmd::HideIndicators);
  hide->setText(QStringLiteral("HI"));
  hide->setCheckable(true);
  hide->setToolTip(QStringLiteral("Hide Indicators"));
  hide->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_I));
  connect(hide, &QAction::triggered, this, &TTessalineMainForm::HideIndicatorsAction);
  addAction(hide);
  auto* hideButton = new TToolDockButton(topBar_);
  hideButton->setDefaultAction(hide);
  hideButton->setObjectName(QStringLiteral("HideIndicatorsButton"));
  topBar_->addWidget(hideButton);
  for (const auto& [name, object, hint, pivots] :
       {std::tuple{cmd::PDL, "PreviousDayProjectionButton", "Previous day levels", false},
        std::tuple{cmd::DPL, "DailyPivotLevelsButton", "Daily Pivot Levels", true}}) {
    QAction* a = Command(name);
    a->setToolTip(QString::fromLatin1(hint));
    const bool p = pivots;
    // A checkable action changes its state before it emits triggered, so the apply functions read
    // the new state.
    connect(a, &QAction::triggered, this, [this, p] { p ? ApplyDailyPivots() : ApplyDayProjection(); });
    auto* b = new TToolDockButton(topBar_);
    b->setDefaultAction(a);
    b->setObjectName(QString::fromLatin1(object));
    // A left click switches the levels; a right press opens their options first.
    connect(b, &TToolDockButton::RightPressed, this, [this, p] { DayLevelsOptions(p); });
    topBar_->addWidget(b);
  }
}
