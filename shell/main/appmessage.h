#pragma once
// The application-wide keyboard map: a pure dispatcher from a key and the
// state of the main window to a command, and the event filter that runs it.

#include <QObject>
#include <Qt>

class TTessalineMainForm;

enum class TKeyCommand {
  None,
  AlertGrid, NewChart, OpenWorkspace, QuoteList, NewWorkspace, HelpTopics, ToggleToolBars,
  PreviousWindow, NextWindow, PreviousWorkspace, NextWorkspace,
  Print, LoadPrimary, LoadReference,
  PageForward, PageBack, Marker, ShiftLeft, ShiftRight, ZoomOut, ZoomIn, FreezeScale,
  ResetMargins, ToggleGrid, Candles, CloseLine, OhlcBars, ColorBars, HideIndicators,
  ColorByPeriod, ToggleTimePanes, TabTimePanes, SaveWorkspace, ToggleSwings,
  EditSwing, ToggleBars, TrainingNextBar, ShiftUp, ShiftDown, Undo, CycleRange,
  MarkerToFirstVisible, MarkerToLastVisible, UpdateAllCharts,
  TallerBars, MoreBarsLeft, TenMoreBars, ShorterBars, FewerBarsLeft, TenFewerBars,
};

struct TKeyInput {
  int Key = 0;
  Qt::KeyboardModifiers Modifiers;
  bool AutoRepeat = false;
};

// What the map needs to know of the main window at the moment of the key.
struct TKeyFacts {
  bool AutoFlipRunning = false;
  bool LivePanelVisible = false;
  bool AlertListEnabled = false;
  bool NewChartEnabled = false;
  bool FlipEnabled = false;        // flipping on, no tool palette open
  bool DrawingToolCurrent = false;
  bool ChartActive = false;        // an active chart box
  bool ChartFocused = false;       // the keyboard focus is on a chart box
  bool HasChart = false;           // the active chart box holds a chart
  bool PrimarySwings = false;
  bool SwingsShown = false;
  bool PrintEnabled = false;
  bool LoadPrimaryEnabled = false;
  bool LoadReferenceEnabled = false;
  bool CandlesEnabled = false;
  bool CloseLineEnabled = false;
  bool OhlcEnabled = false;
  bool ColorBarsEnabled = false;
  bool ColorByPeriodEnabled = false;
  bool HideIndicatorsEnabled = false;
  bool SaveWorkspaceEnabled = false;
  bool ToggleSwingsEnabled = false;
  bool ToggleBarsEnabled = false;
  bool TrainingVisible = false;
  bool KeyBusy = false;
  bool TallerEnabled = false;
  bool ShorterEnabled = false;
  bool MoreBarsEnabled = false;
  bool FewerBarsEnabled = false;
};

struct TKeyResult {
  TKeyCommand Command = TKeyCommand::None;
  bool Consumed = false;
  bool Stop = false;  // ends the map; nothing after the row runs
};

// Decides what one key-down does. Keys without a row give None, not consumed.
// Keys left to a menu or action shortcut (Ctrl+1..4, Ctrl+H, Ctrl+V and the
// rest) also give None, so they run once, from their action.
TKeyResult AppMessage(const TKeyInput& key, const TKeyFacts& facts);

// Installed on the application by the main window: answers ShortcutOverride
// for the keys the map consumes, so their action shortcuts stay quiet, and
// runs the map on KeyPress.
class TAppMessageFilter : public QObject {
public:
  explicit TAppMessageFilter(TTessalineMainForm& main);
  bool eventFilter(QObject* watched, QEvent* event) override;
  TKeyFacts Facts(QObject* watched) const;
  void Run(TKeyCommand command, const TKeyInput& key);

private:
  TTessalineMainForm& main_;
  bool busy_ = false;
};
