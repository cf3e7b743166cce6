#pragma once
// What a child window of the main window asks of the shell that holds it: its
// tab, the main window's commands and active chart, the current tool and the
// settings of the screen. The screen manager implements it; every call has a
// harmless answer, so a window without a host (as in tests) works on its own.

#include <QString>
#include <cstdint>

#include "core/text/colors.h"

class QFont;
class TAlertList;
class TFormulaList;
class TLine;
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
  // Starts the tool with which the user picks a training cutoff bar.
  virtual void StartCutoffTool(TChartChildWindow* window) {}
  // Saves the workspace and all of its charts; false when it was not saved.
  virtual bool SaveWorkspace() { return false; }
  // The configured live feed (0 none, 1 QuoteCom, 2 eSignal, 3 Interactive Brokers).
  virtual int32_t ConfiguredFeedKind() const { return 0; }
  // False while the time projection report window refuses to close.
  virtual bool CloseReportWindow() { return true; }

  // What the chart window's pop-up menus run in the main window.
  enum class TMainCommand {
    NewChart, NewWorkspace, OpenWorkspace, SaveWorkspace, SaveWorkspaceAs,
    PortfolioManager, PrintChart, Crosshair, UpdateCpp,
  };
  // False when the main window has no such command.
  virtual bool RunMainCommand(TMainCommand command) { return false; }
  // The eraser on the active chart: 0 one object, 1 a group, 3 the rest of a
  // group, 2 erase all (asks first).
  virtual void StartEraser(int mode) {}
  // A parallel to an object of the active chart.
  virtual void StartParallelTool(const TLine& line) {}
  // The add-text palette loaded with the text and font, its tool started.
  virtual void EditText(const QString& text, const QFont& font, TColor color) {}
  // The main window's alert list (null while there is none), its alert
  // formulas and the "My Alerts" list.
  virtual TAlertList* AlertList() const { return nullptr; }
  virtual TFormulaList* AlertFormulas() const { return nullptr; }
  virtual TFormulaList* MyAlertsFormulas() const { return nullptr; }
};
