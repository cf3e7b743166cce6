/*
 * Turns key presses into chart and window commands. The event filter takes the key events of the
 * focused widget, gathers the state of the main window in Facts(), and passes both to
 * AppMessage(), which decides without touching any window; Run() then carries the decision out.
 * The map has three stages in fixed order: keys that work without a chart, keys that need an
 * active chart box, and keys that need the focus inside that box. A key may pass through the map
 * twice, first as ShortcutOverride to claim it and then as KeyPress to run it.
 */
#include "shell/main/appmessage.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>

#include "chart/box/chartbox.h"
#include "chart/box/hotbar.h"
#include "chart/view/chartview.h"
#include "core/files/helptopic.h"
#include "drawing/linetool.h"
#include "shell/main/alertbutton.h"
#include "shell/main/commandstates.h"
#include "shell/main/livepanel.h"
#include "shell/main/mainform.h"
#include "shell/screen/screenmanager.h"
#include "window/chartchildwindow.h"

namespace {

using C = TKeyCommand;

// Without stop the status panel is still refreshed after the key, so rows pass true only where
// eventFilter() should leave that panel alone.
TKeyResult Row(C command, bool consumed, bool stop = false) { return {command, consumed, stop}; }

// Row that runs only while its control is enabled; consumed either way.
TKeyResult When(bool enabled, C command, bool stop = true)
{
  // A disabled control still swallows its key: F9 with printing off gives None, consumed, stop, so
  // the key reaches neither the chart nor a shortcut.
  return {enabled ? command : C::None, true, stop};
}

bool IsLetter(int key) { return key >= Qt::Key_A && key <= Qt::Key_Z; }

// The top-level menus that hide with the tool bars.
bool HidesWithToolBars(const QString& title)
{
  static const QStringList menus{"File", "Edit", "Workspaces", "Chart", "Reports", "Indicators",
                                 "Statistics", "Tools", "Help"};
  return menus.contains(QString(title).remove(QLatin1Char('&')));
}

// An empty result sends the key on to the later stages, so a row that must end the search has to
// consume, stop or name a command.
TKeyResult StageOne(const TKeyInput& in, const TKeyFacts& f, bool ctrl, bool shift)
{
  const int k = in.Key;
  if (ctrl && k == Qt::Key_A)
    return Row(f.LivePanelVisible && f.AlertListEnabled ? C::AlertGrid : C::None, false);
  // A disabled Ctrl+N falls through; the N row of stage three also gives nothing for Ctrl, so it
  // cannot end up switching the chart to OHLC bars.
  if (ctrl && k == Qt::Key_N)
    return f.NewChartEnabled ? Row(C::NewChart, true) : TKeyResult{};
  // No enabled fact is asked for here: the key is consumed in any case, and Run() triggers the
  // action only if it is enabled.
  if (ctrl && k == Qt::Key_O)
    return Row(C::OpenWorkspace, true);
  if (ctrl && k == Qt::Key_Q)
    return Row(f.LivePanelVisible ? C::QuoteList : C::None, false);
  if (ctrl && k == Qt::Key_W)
    return Row(C::NewWorkspace, true);
  if (k == Qt::Key_F1)
    return Row(C::HelpTopics, true, true);
  if (k == Qt::Key_F3)
    return Row(C::ToggleToolBars, true, true);
  if (k == Qt::Key_PageUp || k == Qt::Key_PageDown) {
    const bool up = k == Qt::Key_PageUp;
    if (shift)
      return Row(up ? C::PreviousWindow : C::NextWindow, true);
    // The flip runs only while its commands are enabled and no tool is
    // current; the key is consumed either way so grids never see it.
    const bool flip = f.FlipEnabled && !f.DrawingToolCurrent;
    return Row(flip ? (up ? C::PreviousWorkspace : C::NextWorkspace) : C::None, true);
  }
  return {};
}

TKeyResult StageTwo(const TKeyInput& in, const TKeyFacts& f)
{
  switch (in.Key) {
  case Qt::Key_F9: return When(f.PrintEnabled, C::Print);
  case Qt::Key_F5: return When(f.LoadPrimaryEnabled, C::LoadPrimary);
  case Qt::Key_F4: return When(f.LoadReferenceEnabled, C::LoadReference);
  default: return {};
  }
}

TKeyResult StageThree(const TKeyInput& in, const TKeyFacts& f, bool ctrl, bool shift)
{
  const int k = in.Key;
  const bool keypad = in.Modifiers.testFlag(Qt::KeypadModifier);
  if (keypad) {
    // Only the keypad's add and subtract keys have rows; its digits,
    // multiply, divide and decimal keys never reach a letter or page row.
    if (k == Qt::Key_Plus) {
      // Ctrl is tested before Shift, so Ctrl+Shift+Plus makes the bars taller rather than adding
      // one.
      if (ctrl)
        return When(f.TallerEnabled, C::TallerBars, false);
      if (shift)
        return When(f.MoreBarsEnabled, C::MoreBarsLeft, false);
      return When(f.MoreBarsEnabled, C::TenMoreBars, false);
    }
    if (k == Qt::Key_Minus) {
      if (ctrl)
        return When(f.ShorterEnabled, C::ShorterBars, false);
      if (shift)
        return When(f.FewerBarsEnabled, C::FewerBarsLeft, false);
      return When(f.FewerBarsEnabled, C::TenFewerBars, false);
    }
    // Navigation keys and Delete go on to the rows they share with the main keyboard; any other
    // keypad key ends here.
    if (k != Qt::Key_Home && k != Qt::Key_End && k != Qt::Key_Left && k != Qt::Key_Right &&
        k != Qt::Key_Up && k != Qt::Key_Down && k != Qt::Key_Delete)
      return {};
  }
  // This test has to come before the switch: Shift+Left or Ctrl+Left goes to the marker, while
  // plain Left reaches the scrolling row below.
  const bool marker = (k == Qt::Key_M && !ctrl) || k == Qt::Key_Home || k == Qt::Key_End ||
                      ((k == Qt::Key_Left || k == Qt::Key_Right) && (shift || ctrl));
  if (marker) {
    // Without primary swings the key stays with the widget, but the map ends: Ctrl+Left does not
    // fall back to scrolling.
    if (!f.PrimarySwings)
      return Row(C::None, false, true);
    // Holding M gives one marker command and the repeats are swallowed. Held arrows, Home and End
    // do repeat.
    if (k == Qt::Key_M && in.AutoRepeat)
      return Row(C::None, true, true);
    return Row(C::Marker, true, true);
  }
  switch (k) {
  case Qt::Key_Comma: return Row(C::PageForward, true, true);
  case Qt::Key_Period: return Row(C::PageBack, true, true);
  case Qt::Key_Left: return Row(C::ShiftLeft, true, true);
  case Qt::Key_Right: return Row(C::ShiftRight, true, true);
  case Qt::Key_Up: return Row(C::ShiftUp, true);
  case Qt::Key_Down: return Row(C::ShiftDown, true);
  case Qt::Key_BracketLeft: return f.HasChart ? Row(C::MarkerToFirstVisible, true) : TKeyResult{};
  case Qt::Key_BracketRight: return f.HasChart ? Row(C::MarkerToLastVisible, true) : TKeyResult{};
  case Qt::Key_Delete: return f.SwingsShown ? Row(C::EditSwing, true) : TKeyResult{};
  // Space is left unconsumed, so the focused widget gets it besides the training step.
  case Qt::Key_Space: return f.TrainingVisible ? Row(C::TrainingNextBar, false) : TKeyResult{};
  default: break;
  }
  if (!IsLetter(k))
    return {};
  switch (k) {
  case Qt::Key_X:
    return f.HasChart ? Row(shift ? C::ZoomIn : C::ZoomOut, true, true) : TKeyResult{};
  case Qt::Key_F: return Row(C::FreezeScale, true, true);
  case Qt::Key_R: return Row(C::ResetMargins, true, true);
  case Qt::Key_G: return Row(C::ToggleGrid, true, true);
  case Qt::Key_J: return When(f.CandlesEnabled, C::Candles);
  case Qt::Key_C: return When(f.CloseLineEnabled, C::CloseLine);
  // Ctrl+N and Ctrl+O belong to stage one, so these two letters count only without Ctrl.
  case Qt::Key_N: return ctrl ? TKeyResult{} : When(f.OhlcEnabled, C::OhlcBars);
  case Qt::Key_O: return ctrl ? TKeyResult{} : When(f.ColorBarsEnabled, C::ColorBars);
  case Qt::Key_I: return When(f.HideIndicatorsEnabled, C::HideIndicators, false);
  case Qt::Key_P:
    if (ctrl)
      return When(f.PrintEnabled, C::Print, false);
    if (in.AutoRepeat)
      return Row(C::None, true, true);
    return When(f.ColorByPeriodEnabled, C::ColorByPeriod);
  case Qt::Key_T: return Row(ctrl ? C::ToggleTimePanes : C::TabTimePanes, true);
  case Qt::Key_S:
    if (ctrl)
      return f.SaveWorkspaceEnabled ? Row(C::SaveWorkspace, true) : TKeyResult{};
    return f.ToggleSwingsEnabled ? Row(C::ToggleSwings, true) : TKeyResult{};
  case Qt::Key_H:
  case Qt::Key_L:
    if (ctrl)  // Ctrl+H tiles from its action
      return {};
    return f.SwingsShown ? Row(C::EditSwing, true) : TKeyResult{};
  case Qt::Key_B: return When(f.ToggleBarsEnabled, C::ToggleBars, false);
  case Qt::Key_Z:
    if (!f.HasChart)
      return {};
    return Row(ctrl ? C::Undo : C::CycleRange, true);
  case Qt::Key_U:
    // KeyBusy is set while an update started from this row is running, so a second U arriving
    // meanwhile cannot start another.
    if (f.KeyBusy || f.DrawingToolCurrent)
      return {};
    return Row(C::UpdateAllCharts, true);
  default: return {};
  }
}

}  // namespace

TKeyResult AppMessage(const TKeyInput& in, const TKeyFacts& f)
{
  if (f.AutoFlipRunning)
    return {};
  const bool ctrl = in.Modifiers.testFlag(Qt::ControlModifier);
  const bool shift = in.Modifiers.testFlag(Qt::ShiftModifier);
  // Any of the three marks ends the search. Only a wholly empty result lets the key fall to the
  // next stage.
  if (TKeyResult r = StageOne(in, f, ctrl, shift); r.Command != C::None || r.Consumed || r.Stop)
    return r;
  if (!f.ChartActive)
    return {};
  if (TKeyResult r = StageTwo(in, f); r.Command != C::None || r.Consumed)
    return r;
  if (!f.ChartFocused)
    return {};
  return StageThree(in, f, ctrl, shift);
}

// The main window is the Qt parent, so the filter is deleted with the window that main_ refers to.
TAppMessageFilter::TAppMessageFilter(TTessalineMainForm& main) : QObject(&main), main_(main) {}

TKeyFacts TAppMessageFilter::Facts(QObject* watched) const
{
  // A hidden or missing command counts as off, even if it is enabled.
  auto on = [this](const QString& name) {
    QAction* a = main_.Command(name);
    return a && a->isEnabled() && a->isVisible();
  };
  TKeyFacts f;
  TScreenManager* screen = main_.ScreenManager();
  f.AutoFlipRunning = screen && screen->AutoFlipRunning();
  if (auto* panel = main_.findChild<QWidget*>(QStringLiteral("LiveDataPanelPanel")))
    f.LivePanelVisible = panel->isVisible();
  if (TAlertButton* alert = main_.AlertButton())
    f.AlertListEnabled = alert->Action()->isEnabled();
  f.NewChartEnabled = on(cmd::NewChart);
  f.FlipEnabled = screen && screen->Flipping() && !main_.ToolWindowOpen();
  f.DrawingToolCurrent = CurrentLineTool() != nullptr;
  TQvChartBox* box = main_.ActiveChartBox();
  f.ChartActive = box != nullptr;
  if (box) {
    // The focus may sit on a child of the box, so climb the parents until the box turns up. Focus
    // in another chart's box leaves ChartFocused false.
    for (QObject* o = watched; o; o = o->parent())
      if (o == box) {
        f.ChartFocused = true;
        break;
      }
    TChartChildWindow* w = screen ? screen->ActiveChartWindow() : nullptr;
    f.HasChart = w && w->Chart();
    f.PrimarySwings = box->HasPrimarySwings();
    f.SwingsShown = box->State().SwingsShown();
  }
  f.PrintEnabled = on(cmd::PrintChart);
  f.LoadPrimaryEnabled = on(cmd::LoadPrimary);
  f.LoadReferenceEnabled = on(cmd::LoadReference);
  f.CandlesEnabled = on(cmd::Candles);
  f.CloseLineEnabled = on(cmd::CloseLine);
  f.OhlcEnabled = on(cmd::OHLCBars);
  f.ColorBarsEnabled = on(cmd::ColorBars);
  f.ColorByPeriodEnabled = on(cmd::ColorByPeriod);
  f.HideIndicatorsEnabled = on(cmd::HideIndicators);
  f.SaveWorkspaceEnabled = on(cmd::SaveWorkspace);
  f.ToggleSwingsEnabled = on(cmd::ToggleSwings);
  f.ToggleBarsEnabled = on(cmd::ToggleBars);
  f.TrainingVisible = on(cmd::TrainingButtons);
  f.KeyBusy = busy_;
  f.TallerEnabled = on(cmd::Taller);
  f.ShorterEnabled = on(cmd::Shorter);
  f.MoreBarsEnabled = on(cmd::MoreBars);
  f.FewerBarsEnabled = on(cmd::FewerBars);
  return f;
}

// Works in two parts: the first switch holds commands that can do without an active chart, the
// second those that use the window and the box directly. A new command that dereferences either
// belongs in the second, below the null test.
void TAppMessageFilter::Run(TKeyCommand command, const TKeyInput& key)
{
  auto trigger = [this](const QString& name) {
    // Some rows, such as Ctrl+O, reach this point without their action having been checked, so it
    // is checked here.
    if (QAction* a = main_.Command(name); a && a->isEnabled())
      a->trigger();
  };
  TScreenManager* screen = main_.ScreenManager();
  TQvChartBox* box = main_.ActiveChartBox();
  TChartChildWindow* w = screen ? screen->ActiveChartWindow() : nullptr;
  auto repaint = [w] {
    if (w)
      w->RepaintChart();
  };
  switch (command) {
  case C::None: return;
  case C::AlertGrid:
    if (TAlertButton* alert = main_.AlertButton())
      alert->Action()->trigger();
    return;
  case C::NewChart: trigger(cmd::NewChart); return;
  case C::OpenWorkspace: trigger(cmd::OpenWorkspace); return;
  case C::NewWorkspace: trigger(cmd::NewWorkspace); return;
  case C::HelpTopics:
    if (auto* help = main_.findChild<QAction*>(QStringLiteral("HelpTopics")))
      help->trigger();
    return;
  case C::QuoteList:
    if (TLiveDataPanel* panel = main_.LivePanel())
      panel->ToggleQuoteList();
    return;
  case C::ToggleToolBars: {
    // isHidden() reads the bar's own flag, not whether it is on screen. This one value is applied
    // to all the other parts, so they fall in step with the top bar even if one had been shown or
    // hidden separately.
    const bool show = main_.topBar_->isHidden();
    main_.topBar_->setVisible(show);
    // The second row of the top bar goes with it.
    if (auto* fib = main_.findChild<QToolBar*>(QStringLiteral("FibPanel")))
      fib->setVisible(show);
    main_.panStatus_->setVisible(show);
    main_.statusBar()->setVisible(show);
    main_.docLeft_->setVisible(show);
    main_.docRight_->setVisible(show);
    for (QAction* a : main_.menuBar()->actions())
      if (a->menu() && HidesWithToolBars(a->text()))
        a->setVisible(show);
    if (screen) {
      if (main_.ActiveChartBox())
        screen->RelayoutActiveChart();
      screen->RepaintActiveChart();
    }
    return;
  }
  case C::PreviousWindow: main_.MdiArea()->activatePreviousSubWindow(); return;
  case C::NextWindow: main_.MdiArea()->activateNextSubWindow(); return;
  case C::PreviousWorkspace: main_.flipPrevious_->trigger(); return;
  case C::NextWorkspace: main_.flipNext_->trigger(); return;
  case C::Print: trigger(cmd::PrintChart); return;
  case C::LoadPrimary: trigger(cmd::LoadPrimary); return;
  case C::LoadReference: trigger(cmd::LoadReference); return;
  case C::Candles: trigger(cmd::Candles); return;
  case C::CloseLine: trigger(cmd::CloseLine); return;
  case C::OhlcBars: trigger(cmd::OHLCBars); return;
  case C::ColorBars: trigger(cmd::ColorBars); return;
  case C::ColorByPeriod: trigger(cmd::ColorByPeriod); return;
  case C::HideIndicators: trigger(cmd::HideIndicators); return;
  case C::SaveWorkspace: trigger(cmd::SaveWorkspace); return;
  case C::ToggleSwings: trigger(cmd::ToggleSwings); return;
  case C::ToggleBars: trigger(cmd::ToggleBars); return;
  case C::Undo:
    // A drawing pushes its undo without refreshing the item; look again first.
    if (screen && screen->CanUndo())
      main_.undo_->setEnabled(true);
    // trigger() does nothing on a disabled action, which is why the item is enabled first when
    // there is something to undo.
    main_.undo_->trigger();
    return;
  case C::ShiftUp: main_.ShiftBarsUp(); return;
  case C::ShiftDown: main_.ShiftBarsDown(); return;
  case C::TallerBars: main_.TallerBars(); return;
  case C::ShorterBars: main_.ShorterBars(); return;
  case C::MoreBarsLeft: main_.AddLeftBars(1); return;
  case C::TenMoreBars: main_.AddLeftBars(10); return;
  case C::FewerBarsLeft: main_.RemoveLeftBars(1); return;
  case C::TenFewerBars: main_.RemoveLeftBars(10); return;
  case C::UpdateAllCharts:
    // AppMessage() sees this flag as KeyBusy, so it has to cover the whole update.
    busy_ = true;
    if (screen)
      screen->AutoUpdateAllCharts();
    busy_ = false;
    return;
  default: break;
  }
  if (!w || !box)
    return;
  switch (command) {
  // 0 goes forward and 1 back, for pages and bars alike.
  case C::PageForward: w->ScrollPage(0); return;
  case C::PageBack: w->ScrollPage(1); return;
  case C::ShiftLeft: w->ScrollBars(0); return;
  case C::ShiftRight: w->ScrollBars(1); return;
  case C::FreezeScale: w->ToggleFreezeScale(); repaint(); return;
  case C::ResetMargins: w->ResetMargins(); repaint(); return;
  case C::ToggleGrid: box->SetGrid(!box->Grid()); repaint(); return;
  case C::ToggleTimePanes: w->ToggleTimeStudies(); return;
  case C::TabTimePanes: w->ToggleTabbed(); return;
  case C::TrainingNextBar: w->TrainingNextBar(); return;
  case C::ZoomOut: box->View()->ZoomOut(); repaint(); return;
  case C::ZoomIn: box->View()->ZoomIn(); repaint(); return;
  case C::CycleRange: box->View()->CycleZoom(); repaint(); return;
  case C::MarkerToFirstVisible: box->View()->StartAtMarker(); repaint(); return;
  case C::MarkerToLastVisible: box->View()->EndAtMarker(); repaint(); return;
  case C::Marker:
    if (TMarkee* m = box->Marker()) {
      // The marker speaks the classic key numbers.
      int code = 77;
      switch (key.Key) {
      case Qt::Key_Home: code = 36; break;
      case Qt::Key_End: code = 35; break;
      case Qt::Key_Left: code = 37; break;
      case Qt::Key_Right: code = 39; break;
      default: break;
      }
      m->KeyPressed(code, key.Modifiers);
      main_.ShowSwingFileNames();
    }
    return;
  case C::EditSwing: {
    // Letter keys have their character code as Qt value, so Key_H becomes 'H'. Key_Delete lies
    // outside the range of a QChar and needs a code of its own.
    const QChar c = key.Key == Qt::Key_Delete ? QChar(0x2E) : QChar(key.Key);
    box->EditSwingKey(c, !main_.Command(cmd::EditReference)->isChecked());
    main_.UpdateCommandStates();
    repaint();
    return;
  }
  default: return;
  }
}

bool TAppMessageFilter::eventFilter(QObject* watched, QEvent* event)
{
  const QEvent::Type type = event->type();
  if ((type != QEvent::KeyPress && type != QEvent::ShortcutOverride) || !watched->isWidgetType())
    return false;
  // A key climbs from the focus widget to its parents; look at it once.
  auto* widget = static_cast<QWidget*>(watched);
  // With no focus widget the key is taken at the window instead.
  if (QWidget* focus = QApplication::focusWidget(); focus ? widget != focus : !widget->isWindow())
    return false;
  auto* e = static_cast<QKeyEvent*>(event);
  const TKeyInput key{e->key(), e->modifiers(), e->isAutoRepeat()};
  const TKeyFacts facts = Facts(watched);
  const TKeyResult r = AppMessage(key, facts);
  if (type == QEvent::ShortcutOverride) {
    // Keys the map consumes or runs itself keep their action shortcuts quiet.
    if (r.Consumed || r.Command != TKeyCommand::None) {
      // Accepting the override makes Qt deliver the key as a normal KeyPress instead of firing a
      // shortcut. Nothing runs yet; the command follows when that KeyPress comes through here.
      e->accept();
      return true;
    }
    return false;
  }
  Run(r.Command, key);
  // The status panel follows the active chart's hot bar after every key the
  // map looked at and did not stop at.
  if (!facts.AutoFlipRunning && !r.Stop) {
    // Asked for again after Run(), since the command may have changed the active chart.
    TQvChartBox* box = main_.ActiveChartBox();
    if (box && box->Chart() && box->HotBarNumber() > 0)
      main_.ShowBarInStatus(box->HotBarNumber());
  }
  // An unconsumed key goes on to the widget even if its command has run, as with Ctrl+Q.
  return r.Consumed;
}
