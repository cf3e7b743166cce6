#pragma once
// The program's main window: an MDI frame holding every chart window, framed by
// the top tool bar, the tool docks and the status panel; the hub through which
// the rest of the program reaches the active chart, the screen manager and the
// formula lists.

#include <QEvent>
#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <memory>

#include "analysis/mainwindowlink.h"
#include "feeds/feedconnect.h"
#include "shell/main/commandstates.h"

class QAction;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMdiArea;
class QMenu;
class QTabBar;
class QToolBar;
class TLine;
class TSwingControls;
class QWidget;
class TAlertButton;
class TAlertList;
class TChartChildWindow;
class TFormulaList;
class TfrmFibPrice;
class TMainReportHost;
class TMainScanHost;
class TQvChartBox;
class TQvState;
class TScreenManager;
class TfrmAddText;
class TfrmPivotLabels;

// Messages to the main window (posted with PostMessageTo).
constexpr int kMsgDeferredStart = 1027;   // WM_USER + 3
constexpr int kMsgOpenChart = 1028;       // WM_USER + 4: chart number, swing definition
constexpr int kMsgQuoteComStatus = 1031;  // WM_USER + 7

class TTessalineMainForm : public QMainWindow, public TAnalysisMainWindow {
  Q_OBJECT
public:
  explicit TTessalineMainForm(QWidget* parent = nullptr);
  ~TTessalineMainForm() override;

  // Parts of the window.
  QMdiArea* MdiArea() const { return mdi_; }
  QTabBar* ChartsTabControl() const { return chartsTab_; }
  QFrame* SeparatorPanel() const { return separator_; }
  QToolBar* TopControlBar() const { return topBar_; }
  TSwingControls* SwingControls() const { return swingControls_; }
  QToolBar* DocLeft() const { return docLeft_; }
  QToolBar* DocRight() const { return docRight_; }
  QWidget* StatusPanel() const { return panStatus_; }
  TScreenManager* ScreenManager() const { return screen_.get(); }
  TFormulaList* FormulaList() const { return formulas_.get(); }
  TFormulaList* MyAlertsList() const { return myAlerts_.get(); }
  TMainReportHost* ReportHost() const { return reports_.get(); }
  TMainScanHost* ScanHost() const { return scans_.get(); }
  // The "Add Text" and "Pivot Labels" palettes: made at start-up, or on first
  // use where start-up did not run; hidden until a button shows them.
  TfrmAddText* AddTextPalette();
  TfrmPivotLabels* PivotLabelsPalette();

  // Settings read at creation.
  int SnapWeight() const { return snapWeight_; }
  int BarsToShow() const { return barsToShow_; }
  bool RequestByDays() const { return requestByDays_; }
  bool DeferredStartDone() const { return deferredDone_; }
  bool FeedConnected() const { return connected_; }

  // Active chart access.
  TQvChartBox* ActiveChartBox() const;
  void SetActiveChartBox(TQvChartBox* box);
  TChartChildWindow* ActiveChartWindow() const;
  TQvState* ActiveChartState() const;
  int32_t ActiveChartLastBar() const;
  bool ToolWindowOpen() const { return toolWindowOpen_; }

  // Command states.
  TChartFacts CurrentFacts() const;
  void UpdateCommandStates();
  // The action of a command name, or null.
  QAction* Command(const QString& name) const;
  void SyncChartButtons();
  QString StatisticsMenuHint() const;

  // Status panel.
  void ShowBarInStatus(int32_t bar);
  void ShowVisibleBarCount();
  void ShowStatusDate(const QString& text);
  void ShowSwingFileNames();
  QString SwingRatiosAtMarker() const;
  void ShowStudyName();
  QString StatusText(const QString& panel) const;

  // Tool protocol.
  void CancelTool();
  void SetupForNewTool();
  void BeginToolWindow();
  void EndToolWindow();
  void HideToolWindows();
  void DisableToolDocks();
  // Price projections: the Fibonacci price palette in its CPP layout (a new
  // study when start), a stored CPP histogram on the active chart, the
  // palette itself (made on first use) and the "Auto" box of the Fibonacci
  // buttons.
  void ShowCppPalette(bool start);
  void LoadCppHistogram(int32_t number);
  TfrmFibPrice* FibPrice();
  QCheckBox* AutoFibCheckBox() const { return autoFib_; }
  void EndCrosshair();
  // The eraser in mode 0 (one object), 1 (a group) or 3 (the rest of a group);
  // mode 2 asks and erases every object of the active chart.
  void StartEraser(int mode);
  void EraseAll() { StartEraser(2); }
  // A parallel to an object of the active chart.
  void StartParallelTool(const TLine& line);
  void ToggleCrosshair();
  bool CrosshairOn() const { return crosshairOn_; }
  // Shows a text palette at the client origin below the menus, as its button does.
  void ShowTextPalette(QWidget* palette);

  // Hot pivots: the active chart snaps to pivots or stops; the button and the
  // palettes follow the chart.
  void ToggleHotPivots();
  // The active chart's day axis: calendar days (true) or bars; the button follows.
  void SetCalendarDays(bool on);

  // PDL and DPL buttons, written and read by workspaces.
  bool PdlDown() const;
  void SetPdlDown(bool down);
  bool DplDown() const;
  void SetDplDown(bool down);
  void SelectTab(int index);

  // Placement in QV.INI [Window].
  void LoadWindowPlacement();
  void SaveWindowPlacement();

  // What the indicators read: the hidden "Shortcut Computations" switch (off at
  // start) and the alert list (made by the deferred start).
  bool ShortcutComputations() const override { return shortcutComputations_; }
  TAlertList* AlertList() const override { return alerts_.get(); }
  // Makes the alert list from its file (once) and hands it the finished bars of
  // the chart windows.
  void CreateAlertList();
  // The alert-list button flashes.
  void FlashAlertButton();
  TAlertButton* AlertButton() const { return alertButton_; }

  // Connects the configured feed; true when connected.
  bool StartFeed();

  // Commands.
  void mnuFileExitClick();
  void EditSymbolHistory();
  void AutoFlipIntervalClick();

protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool event(QEvent* event) override;

private:
  void BuildActions();
  void BuildMenus();
  void BuildToolBars();
  void BuildStatusPanel();
  QAction* AddCommand(const QString& name, const QString& text = QString(), bool checkable = false);
  void ApplyCommandStates(const TCommandStates& states);
  void DeferredStart();
  void AppIdle();
  void ScreenMenuPopup();
  void ChartsMenuPopup();
  void SetBarType(int type);
  void FormCreate();
  void FormDestroy();
  void BuildFibPriceTools();
  void PrepareFibPriceCommand(const QString& command);
  TChartChildWindow* ToolChartWindow() const;

  QMdiArea* mdi_ = nullptr;
  QTabBar* chartsTab_ = nullptr;
  QFrame* separator_ = nullptr;
  QToolBar* topBar_ = nullptr;
  TSwingControls* swingControls_ = nullptr;
  QToolBar* docLeft_ = nullptr;
  QToolBar* docRight_ = nullptr;
  QWidget* panStatus_ = nullptr;
  QHash<QString, QLabel*> panels_;
  QHash<QString, QAction*> commands_;
  QMenu* workspacesMenu_ = nullptr;
  QMenu* chartMenu_ = nullptr;
  QAction* flipping_ = nullptr;
  QAction* flipNext_ = nullptr;
  QAction* flipPrevious_ = nullptr;
  QAction* autoFlip_ = nullptr;
  QAction* stopAutoFlip_ = nullptr;
  QAction* tileH_ = nullptr;
  QAction* tileV_ = nullptr;
  QAction* cascade_ = nullptr;
  QComboBox* symbolBox_ = nullptr;
  QComboBox* intervalBox_ = nullptr;
  QCheckBox* autoFib_ = nullptr;

  std::unique_ptr<TScreenManager> screen_;
  std::unique_ptr<TFormulaList> formulas_;
  std::unique_ptr<TFormulaList> myAlerts_;
  std::unique_ptr<TAlertList> alerts_;
  TAlertButton* alertButton_ = nullptr;
  std::unique_ptr<TMainReportHost> reports_;
  std::unique_ptr<TMainScanHost> scans_;
  std::unique_ptr<TfrmAddText> addText_;
  std::unique_ptr<TfrmPivotLabels> pivotLabels_;
  QPointer<TQvChartBox> activeBox_;
  bool toolWindowOpen_ = false;
  bool cppPaletteOpen_ = false;
  bool crosshairOn_ = false;
  bool keyCommandBusy_ = false;
  bool deferredPosted_ = false;
  bool deferredDone_ = false;
  bool connected_ = false;
  bool shortcutComputations_ = false;
  bool editPrimaryChecked_ = true;
  bool placementStored_ = false;  // QV.INI held a placement at creation
  int snapWeight_ = 5;
  int barsToShow_ = 263;
  bool requestByDays_ = false;
  int priceLineKind_ = 4;
  int lastChildCount_ = 0;
  QString crosshairPrice_;
};

// The configured live feed: QV.INI [Livedata] "FeedKind", 0 to 3 (default 0, none).
FeedKind StoredFeedKind();

// The one main window while it lives, or null.
TTessalineMainForm* MainForm();
