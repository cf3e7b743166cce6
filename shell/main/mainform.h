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
class TAppMessageFilter;
class QMenu;
class QMenuBar;
class QPrinter;
class TButtonRepeater;
class TZoomTool;
class TChartView;
class TLineTool;
struct TToolDockRow;
class QTabBar;
class QToolBar;
class QToolButton;
class TLine;
class TSwingControls;
class QWidget;
class TAlertButton;
class TLiveDataPanel;
class TAlertList;
class TSharedBars;
class TChartChildWindow;
class TFormulaList;
class TfrmFibPrice;
class TMainReportHost;
class TMainScanHost;
class TQvChartBox;
class TQvState;
class TQuoteRecordList;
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
  // The price under the mouse (shown in the swing-file panel while the
  // crosshair runs) and a tool's price in the open-price panel.
  void ShowStatusPrice(const QString& text);
  void ShowOpenPriceText(const QString& text);
  void ShowSwingFileNames();
  QString SwingRatiosAtMarker() const;
  void ShowStudyName();
  // "Erase current item": the active chart's study and hits go, and their name
  // leaves the status panel.
  void EraseStudy();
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
  // A chart window toggled its own crosshair.
  void SetCrosshairFlag(bool on);
  // Shows a text palette at the client origin below the menus, as its button does.
  void ShowTextPalette(QWidget* palette);

  // Hot pivots: the active chart snaps to pivots or stops; the button and the
  // palettes follow the chart.
  void ToggleHotPivots();
  // The active chart's day axis: calendar days (true) or bars; the button follows.
  void SetCalendarDays(bool on);

  // Chart display steps of the right dock and the keyboard, each on the
  // active chart; the chart repaints.
  void ShiftBarsUp();
  void ShiftBarsDown();
  void TallerBars();
  void ShorterBars();
  void ScrollBarsLeft();
  void ScrollBarsRight();
  void ScrollPage(uint8_t direction);
  void AddLeftBars(int count);
  void RemoveLeftBars(int count);
  void ZoomIn();
  void UnZoom();
  // The zoom tool of the active chart window (made by "Zoom in"), or null.
  TZoomTool* ZoomTool() const;
  void ToggleBars();
  void ToggleSwings();
  void SetThickBars(bool thick);
  void TrainingModeAction();
  void HideIndicatorsAction();
  // The chart box refreshed with crosshair mode off for that moment.
  void RefreshChartBox();
  // The previous-day and daily-pivot lines as the "PDL" and "DPL" buttons say.
  void ApplyDayProjection();
  void ApplyDailyPivots();
  // "PDL" and "DPL" right presses: the options dialog; the button stays down on OK only.
  void DayLevelsOptions(bool pivots);
  // The time-counts button's ratio sets: calendar-day counts or bar counts by
  // the active chart's axis.
  void UpdateTimeCountsSection();
  QString TimeCountsSection() const { return timeCountsSection_; }
  QString TimeCountsExtension() const { return timeCountsExtension_; }
  TButtonRepeater& ButtonRepeater() { return *repeater_; }
  void StopButtonRepeat();

  // Analysis menus.
  // A price-window indicator's options: crosshair mode ends first.
  void ShowChartIndicatorOptions(const QString& key);
  // A pane indicator of the active chart window, in a new pane.
  void ShowPaneIndicatorOptions(const QString& key);
  // The Indicators menu opens: the price-window items are checked by the chart.
  void Indicators1Click();
  // The font of a QV.INI section ("chart font" ...), then every chart re-reads its fonts.
  void ChooseFont(const QString& section);

  // Drawing-tool buttons.
  // "Default mouse mode": cancels the tool and gives the chart its pop-up back.
  void xcmdArrowClick();
  void xcmdCrossHairClick();
  // The tool of the price-line kind (0 to 12) starts.
  void DoLineToolFlyout();
  // A flyout item was chosen: the flyout button shows it and its tool starts.
  void ConfigureLineToolFlyoutButton(int kind);
  int PriceLineKind() const { return priceLineKind_; }
  QMenu* PriceLinesPopUpMenu() const { return priceLinesMenu_; }
  // The seven Fibonacci set buttons of the top bar go up.
  void ReleaseFibSetButtons();
  // The Ret and App buttons' ratio sets by the "Auto" box.
  void UpdateAutoFibSections();
  // The add-text palette with this text and font, as its button shows it.
  void EditText(const QString& text, const QFont& font);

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
  // Bars shared by other programs through the installation's endpoint.
  TSharedBars* SharedBars() const { return sharedBars_.get(); }
  // Makes the alert list from its file (once) and hands it the finished bars of
  // the chart windows.
  void CreateAlertList();
  // The quote list's symbols (made by the deferred start, freed at teardown).
  TQuoteRecordList* QuoteRecords() const { return quotes_.get(); }
  // The alert-list button flashes.
  void FlashAlertButton();
  TAlertButton* AlertButton() const { return alertButton_; }
  TLiveDataPanel* LivePanel() const { return livePanel_; }
  // The QuoteCom status button (that feed only) and the 1031 messages taken.
  QToolButton* QuoteComStatusButton() const { return quoteComButton_; }
  int QuoteComStatusCount() const { return quoteComStatusCount_; }

  // "Matrix Cycles..." on the active chart window.
  void ShowMatrixCyclesSetup();
  // Connects the configured feed; true when connected.
  bool StartFeed();

  // File, Edit and Workspaces commands.
  // Starts the portfolio manager program in mode 0 (its window), 1 (set-up
  // scanner) or 2 (alert scanner); a failure is shown.
  void StartPortfolioManager(int mode);
  // The trade scanner: the same program without arguments.
  void StartTradeScanner();
  QPrinter* Printer();
  void SetPrinterOrientationFromIniFile();
  void WritePrinterOrientationToIniFile();
  void DoPrint();
  void PrintSetup1Click();
  void ArrangeIcons();
  void AutoFlipActionExecute();
  // Asks for a new title of the selected tab's window.
  void RenameSelectedTab();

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
  void BuildDisplayTools();
  void BuildToolDock();
  void BuildIndicatorsMenu(QMenuBar* bar);
  void BuildHelpMenu(QMenuBar* bar);
  void AddToolsMenuItems(QMenu* tools);
  void RunToolRow(const TToolDockRow& row);
  void ToolRowRightPress(const TToolDockRow& row, QWidget* button);
  void FibButtonPressed(QWidget* button, bool right);
  void StartRowTool(const std::function<std::unique_ptr<TLineTool>(TChartView*)>& make, bool keepFib);
  void ApplyTrainingButtons();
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
  QAction* undo_ = nullptr;
  std::unique_ptr<QPrinter> printer_;
  std::unique_ptr<TButtonRepeater> repeater_;
  QMenu* priceLinesMenu_ = nullptr;
  QList<QWidget*> fibSetButtons_;
  QString timeCountsSection_ = QStringLiteral("TDTimeCounts");
  QString timeCountsExtension_ = QStringLiteral("TDC");
  TLiveDataPanel* livePanel_ = nullptr;
  QComboBox* symbolBox_ = nullptr;
  QComboBox* intervalBox_ = nullptr;
  QCheckBox* autoFib_ = nullptr;

  std::unique_ptr<TScreenManager> screen_;
  std::unique_ptr<TFormulaList> formulas_;
  std::unique_ptr<TFormulaList> myAlerts_;
  std::unique_ptr<TAlertList> alerts_;
  std::unique_ptr<TQuoteRecordList> quotes_;
  std::unique_ptr<TSharedBars> sharedBars_;
  TAlertButton* alertButton_ = nullptr;
  QToolButton* quoteComButton_ = nullptr;
  int quoteComStatusCount_ = 0;
  std::unique_ptr<TMainReportHost> reports_;
  std::unique_ptr<TMainScanHost> scans_;
  std::unique_ptr<TfrmAddText> addText_;
  std::unique_ptr<TfrmPivotLabels> pivotLabels_;
  QPointer<TQvChartBox> activeBox_;
  bool toolWindowOpen_ = false;
  TAppMessageFilter* keys_ = nullptr;
  friend class TAppMessageFilter;  // the keyboard map runs the flip and undo actions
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
