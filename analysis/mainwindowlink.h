#pragma once
// What the analyses ask of the main window: the "Shortcut Computations" switch
// and the alert list. The main window registers itself; without one the switch
// is off and there is no alert list.

class TAlertList;

class TAnalysisMainWindow {
public:
  virtual ~TAnalysisMainWindow() = default;
  virtual bool ShortcutComputations() const = 0;
  virtual TAlertList* AlertList() const = 0;
};

TAnalysisMainWindow* AnalysisMainWindow();
// nullptr unregisters.
void SetAnalysisMainWindow(TAnalysisMainWindow* window);
