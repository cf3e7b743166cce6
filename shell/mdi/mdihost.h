#pragma once
// What a child window of the main window asks of the shell that holds it: its
// tab, the main window's commands and active chart, the current tool and the
// settings of the screen. The screen manager implements it; every call has a
// harmless answer, so a window without a host (as in tests) works on its own.

#include <QString>
#include <cstdint>

class TQvMDIBaseForm;
class TQvChartBox;
class TChartChildWindow;

class TMdiHost {
public:
  virtual ~TMdiHost() = default;

  // Tabs.
  virtual void AddWindowTab(TQvMDIBaseForm* window) {}
  virtual void SelectWindowTab(TQvMDIBaseForm* window) {}
  virtual void RemoveWindowTab(TQvMDIBaseForm* window) {}

  // The main window.
  virtual void RefreshCommands() {}
  virtual void SyncChartButtons() {}
  virtual void SetActiveChartBox(TQvChartBox* box) {}
  virtual TQvChartBox* ActiveChartBox() const { return nullptr; }
  virtual void ShowStatusText(const QString& text) {}
  // Bars a new chart shows (main window setting, default 263).
  virtual int32_t BarsToShow() const { return 263; }
  // The last-bar display setting applied to every chart window.
  virtual void ApplyLastBarDisplay() {}
  virtual bool ToolPaletteOpen() const { return false; }
  // The "Edit Primary" check of the swing menu (else reference swings are edited).
  virtual bool EditPrimarySwings() const { return true; }
  virtual void CancelTool() {}
  virtual void HideToolWindows() {}
  // A tool palette of a chart window is shown (the main window's tool buttons
  // and the other chart windows wait) or hidden again.
  virtual void BeginToolWindow() {}
  virtual void EndToolWindow() {}
  // Starts the tool with which the user picks a training cutoff bar.
  virtual void StartCutoffTool(TChartChildWindow* window) {}
  // Saves the workspace and all of its charts; false when it was not saved.
  virtual bool SaveWorkspace() { return false; }
  // The configured live feed (0 none, 1 QuoteCom, 2 eSignal, 3 Interactive Brokers).
  virtual int32_t ConfiguredFeedKind() const { return 0; }
  // False while the time projection report window refuses to close.
  virtual bool CloseReportWindow() { return true; }
};
