#pragma once
// The child window that shows one chart: its chart box with the strips around
// it, a top panel with the last-bar figures, room for panes below the chart,
// training mode, the window's messages and its workspace element "chart".

#include <QChar>
#include <QColor>
#include <QPoint>
#include <QString>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <pugixml.hpp>

#include "chart/box/chartbox.h"
#include "shell/mdi/mdibaseform.h"

class QFrame;
class QLabel;
class QAction;
class QMenu;
class QTimer;
class QToolButton;
class QWidget;
class TBar;
class TChart;
class TLine;
class TMatrixDataPoint;
class TLineSet;
class TChartRec;
class TQvPriceBox;
class TQvPriceLabelBox;
class TQvPriceStudyBox;
class TQvTimeBox;
class TZoomTool;
class TQvTimeStudyBox;
class TfrmPriceRhythmZones;
class TfrmTimeRhythmZones;

// Messages to a chart window (offsets from WM_USER).
constexpr int kMsgReattachPopup = 1025;     // WM_USER+1
constexpr int kMsgQuoteComAdded = 1029;     // WM_USER+5
constexpr int kMsgQuoteComLast = 1030;      // WM_USER+6
constexpr int kMsgRedeliverBar = 1032;      // WM_USER+8
constexpr int kMsgHistoryComplete = 1034;   // WM_USER+10

// What an opener asks a chart window to open.
struct TOpenChartRequest {
  bool Live = false;
  // A chart from a data file.
  int32_t ChartNumber = 0;
  TChartRec* ChartRecord = nullptr;  // not owned; may be null
  QString Vendor;
  QString DataFile;
  QChar ChartType = QChar(' ');      // blank, 'D', 'W', 'M' or 'I'
  TSpreadSettings Spread;
  QString TemplateName;              // may be empty
  // A live chart.
  QString Symbol;
  QString Interval;
  bool AllSessions = false;
  int32_t FeedKind = 0;
  bool RequestByDays = false;
  int32_t Count = 0;
};

// The panes below a chart (time-study panes), built by their owner.
class TChartPaneArea {
public:
  virtual ~TChartPaneArea() = default;
  // Places the panes at the bottom of the window's client area, width wide
  // from left, above the client's bottom edge; chartHeight is the chart's
  // height without panes. Answers the height taken.
  virtual int Layout(int left, int bottom, int width, int chartHeight) = 0;
  // The element "timeStudies" into the window's element, and back.
  virtual void SaveToXml(pugi::xml_node& parent) = 0;
  virtual void LoadFromXml(const pugi::xml_node& element) = 0;
  virtual void SetTabbed(bool tabbed) = 0;
  // Following the chart: new bars, paints, the crosshair and the values.
  virtual void Recompute() {}
  virtual void Repaint() {}
  virtual void MoveCrosshair(int x, int y) {}
  virtual void SetCrosshair(bool on) {}
  virtual void ShowValues(int32_t bar) {}
  // Pane commands.
  virtual bool HasPanes() const { return false; }
  virtual bool HasIndicatorPanes() const { return false; }
  virtual bool Hidden() const { return false; }
  virtual void ShowAll() {}
  virtual void HideAll() {}
  virtual void RemoveAll() {}
  // The pane n (0: a new one) captioned as given; false when there is none.
  virtual bool CaptionPane(int n, const QString& caption) { return CaptionedPane(n, caption) != nullptr; }
  virtual TQvTimeStudyBox* CaptionedPane(int n, const QString& caption) { return nullptr; }
  virtual void RemovePane(TQvTimeStudyBox* pane) {}
};

class TChartChildWindow : public TQvMDIBaseForm {
  Q_OBJECT

public:
  explicit TChartChildWindow(QWidget* parent = nullptr);
  ~TChartChildWindow() override;

  // Opens the chart into the chart box and finishes the window; false when it
  // did not open (the caller closes the window).
  bool OpenChart(const TOpenChartRequest& request);
  void FinishOpen();
  void DefaultView();
  void ResetMargins();
  void RepaintChart();
  void RefreshAll();
  // RefreshAll, then the chart box takes the focus.
  void RefreshAndFocus();
  // Appends a provisional bar (or reuses the pending one) and runs "Set
  // What-If Bar Prices" on it; "Remove Bar" drops it again.
  void WhatIfBar();
  void RefreshCommands();
  void LayoutBoxes();
  void SetTopPanelVisible(bool visible);
  bool TopPanelVisible() const;
  void ApplyFonts();
  // 1 one bar toward earlier bars, anything else one bar toward later bars.
  void ScrollBars(uint8_t direction);
  void ScrollPage(uint8_t direction);

  TQvChartBox* ChartBox() const { return chartBox_; }
  TChart* Chart() const;
  int32_t BarCount() const;
  QString SymbolText() const;
  QString IntervalText() const;
  int32_t ChartNumber() const { return chartNumber_; }
  QString TemplateName() const { return templateName_; }
  QString WindowId() const { return windowId_; }
  bool Ready() const { return ready_; }
  // Opened from a workspace element (its display state came with it).
  bool Restored() const { return restored_; }
  bool IsLive() const { return live_; }
  bool IsModified() const;
  void SetModified(bool on) { modified_ = on; }
  QString Notes() const { return notes_; }
  void SetNotes(const QString& notes);
  // The "Notes" dialog (the "N" label and the main window's "Notes..."); the
  // window is marked modified whatever the answer.
  void EditNotes();
  void UpdateNotesLabel();
  QLabel* NotesLabel() const { return hasNotesLabel_; }
  // The "Overlays" dialog of the "+" button, its top right at the button's;
  // the button is green while the chart has overlays.
  void EditOverlays();
  void UpdateOverlaysButton();
  QToolButton* OverlaysButton() const { return overlaysButton_; }
  // The "Bars" window of the visible bars ("&View Bars").
  void ShowBarList();
  // All real bars as CSV (the chart menu's "Export bars as CSV...").
  void ExportAllBars();
  void ToggleFreezeScale();
  // The "PDL" and "DPL" buttons: the old lines go and the state's flag clears;
  // when down, the lines are built again and the flag is set. Repaints.
  void ApplyDayProjection(bool down);
  void ApplyDailyPivots(bool down);

  // Strips and panel parts.
  TQvPriceStudyBox* PrzBox() const { return przBox_; }
  TQvPriceStudyBox* CppBox() const { return cppBox_; }
  TQvPriceLabelBox* PriceLabelBox() const { return labelBox_; }
  TQvPriceBox* PriceBox() const { return priceBox_; }
  TQvTimeBox* TimeBox() const { return timeBox_; }
  QWidget* Client() const { return client_; }
  // Texts of the last-bar labels: date, open, high, low, close, change.
  QStringList LastBarTexts() const;
  bool PopupAttached() const { return popupAttached_; }
  void DetachPopup() { popupAttached_ = false; }
  // Posts message 1025, whose handler attaches the chart's pop-up menu again.
  void PostReattachPopup();

  // The mouse on the chart box, by the chart's mouse mode (x, y in the box).
  void ChartMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int32_t x, int32_t y);
  void ChartMouseMove(Qt::KeyboardModifiers shift, int32_t x, int32_t y);
  void ChartMouseUp(Qt::MouseButton button, int32_t x, int32_t y);
  // Starts dragging the chart (sideways or its margins) until the next release.
  void ChartDoubleClick(int32_t x, int32_t y);
  bool Dragging() const { return dragging_; }
  // 0 undecided, 1 horizontal, 2 vertical.
  int DragDirection() const { return dragDirection_; }
  // The price axis (y in the axis), the time axis (x in the axis) and the
  // custom price projection strip.
  void PriceAxisMouseDown(Qt::MouseButton button, int32_t y);
  void PriceAxisMouseMove(Qt::MouseButtons buttons, int32_t y);
  void PriceAxisMouseUp();
  void TimeAxisMouseDown(Qt::MouseButton button, int32_t x);
  void TimeAxisMouseMove(Qt::MouseButtons buttons, int32_t x);
  void TimeAxisMouseUp();
  void CppStripMouseDown(Qt::MouseButton button, int32_t y);
  // Crosshair on or off, with the main window's flag.
  void ToggleCrosshair();
  // Rubber-band zoom (mouse mode 1): the window keeps the zoom tool.
  void StartZoom();
  void EndZoom();
  void CancelZoom();
  TZoomTool* ZoomTool() const { return zoomTool_.get(); }
  // The hint of the chart object under the mouse in the default mode.
  QString HintText() const { return hintText_; }
  // The panes below the chart; owned by the window.
  void SetPaneArea(std::unique_ptr<TChartPaneArea> area);
  TChartPaneArea* PaneArea() const { return paneArea_.get(); }

  // Pane operations: value tags of the bar in the chart and every pane (0:
  // the last bar), the panes' layout and visibility, the rhythm-zone pane.
  void ShowIndicatorValues(int32_t bar);
  bool HasTimeStudies() const;
  void ToggleTabbed();
  void ToggleTimeStudies();
  // The rhythm zone palettes, made on first use and bound to the window (a
  // binding failure is shown and the palette goes; the time zones' pane too).
  bool ShowTimeRhythmZones(int paneNumber);
  bool ShowPriceRhythmZones();
  // The price zone detail of the PRZ strip's report, modally; false without one.
  bool ShowPRZDetail();
  TfrmPriceRhythmZones* PriceZonesForm() const { return przForm_.get(); }
  TfrmTimeRhythmZones* TimeZonesForm() const { return trzForm_.get(); }
  void RemoveTimeStudyBox(TQvTimeStudyBox* pane);
  // The chart surface's pop-up menu; its items are set each time it opens.
  QMenu* ChartMenu() const { return chartMenu_; }
  void PrepareChartMenu();

  // Pop-up menus. A right press in the default mode: the menu of the object
  // under the point, else of the matrix-cycle point there, else the chart
  // surface's menu while it is attached. The crosshair menu opens at the
  // point in crosshair mode. Points are in chart-box coordinates.
  void ShowChartPopup(QPoint at);
  void ShowCrosshairMenu(QPoint at);
  // The object of the main line set within 10 pixels of (x, y) becomes the hit
  // object (highlighted) and its menu opens there; false when none is hit.
  bool LineHit(int32_t x, int32_t y);
  // The matrix-cycle point at (x, y) with its menu; false when there is none.
  bool MatrixHit(int32_t x, int32_t y);
  TMatrixDataPoint* HitMatrixPoint() const { return hitMatrixPoint_; }
  // "Matrix Cycles" on the chart's cycles; on OK the chart repaints and the
  // window is marked modified.
  bool ShowMatrixCyclesDialog();
  // Un-highlights and clears the hit object.
  void CancelHit();
  TLine* HitObject() const { return hitObject_; }
  QMenu* LineHitMenu() const { return lineHitMenu_; }
  QMenu* CrosshairMenu() const { return crosshairMenu_; }
  QMenu* MatrixCycleMenu() const { return matrixMenu_; }
  QMenu* PrzMenu() const { return przMenu_; }
  QMenu* CppMenu() const { return cppMenu_; }
  // The CPP strip shown beside the chart, the view keeping its right edge.
  void ShowCppBox();
  // Alerts of the window. Each adds to the main window's alert list; one
  // that cannot be added is logged and shown, and false is answered.
  bool MakeFormulaAlert(const QString& formula, const QString& comment, int menuFlag);
  bool MakeObjectAlert();
  bool MakePriceAlert();
  bool MakeTimeAlert();
  // The arrow pad (modal) that moves the hit object's group, or the object
  // when it sits in the main set: up and down, left and right too when
  // horizontal. Each step is 5 screen pixels.
  void ShiftHitGroup(bool horizontal);
  // Asks for a colour starting at the given one; false on Cancel. Left unset,
  // the "Color" prompt asks.
  std::function<bool(TColor&)> ColorChooser;
  QAction* ShowAllTimeWindowsAction() const { return showPanesAction_; }
  QAction* HideAllTimeWindowsAction() const { return hidePanesAction_; }
  QAction* RemoveAllTimeWindowsAction() const { return removePanesAction_; }

  // Crosshair mode: the chart box and the panes draw it; a move reaches them
  // all and shows the values of the bar under it.
  void SetCrosshair(bool on);
  void MoveCrosshair(int32_t x, int32_t y);

  // Live bars. The key names the chart (TChart::MatchesText); true when the
  // bar was this chart's and not too old. While the box is busy or before the
  // chart exists, bars wait in arrival order and one posted message hands
  // them in again.
  bool TakeLiveBar(const QString& key, const TBar& bar, bool inProgress, bool newBarMode);
  void AppendLiveBar(const TBar& bar);
  int ParkedBarCount() const { return int(parked_.size()); }
  // Most bars that wait; the oldest goes (with a log line) when one more comes.
  static constexpr int kMaxParkedBars = 4096;
  // QuoteCom notifications: records added, last record changed.
  void ReloadKeepingRange();
  void UpdateLastRecord();
  // More history (the top panel's add-bars button passes 50).
  void AddBars(int32_t n);
  void MarkForRecompute();
  void UpdateComputations();
  bool RecomputePending() const { return recomputePending_; }
  void CheckAlerts();
  // The user works in this chart (crosshair, drawing tool or zoom tool).
  bool UserBusy() const;
  QTimer* ComputationsTimer() const { return computationsTimer_; }
  QToolButton* AddBarsButton() const { return addBarsButton_; }
  QLabel* BarCountLabel() const { return barCountLabel_; }

  // Chart templates ("*.tpl" in the templates folder): panes, in-chart
  // indicators and display state. Applying adds the template's panes after
  // the window's own, up to nine; an unreadable file is logged and changes
  // nothing. The dialogs start in the templates folder.
  bool SaveTemplate(const QString& fileName);
  bool ApplyTemplate(const QString& fileName);
  void SaveTemplateAsDialog();
  void LoadTemplateDialog();

  // Auto-update settings ("update" element) and the reload of the data file.
  bool AutoUpdateOn() const { return autoUpdate_; }
  int32_t UpdateFrequency() const { return frequency_; }
  int32_t UpdateInterval() const { return interval_; }
  void SetAutoUpdate(bool on);
  // frequency x interval seconds; the timer keeps running or not.
  void SetUpdateFrequency(int32_t frequency, int32_t interval);
  void AutoUpdate();
  int32_t RetryCount() const { return retryCount_; }
  QTimer* AutoUpdateTimer() const { return autoUpdateTimer_; }
  QTimer* RetryUpdateTimer() const { return retryUpdateTimer_; }
  QToolButton* AutoUpdateButton() const { return autoUpdateButton_; }
  // The "Auto Update Options" dialog (a right press on the button).
  void ShowAutoUpdateOptions();

  // Training mode; the cutoff stays within the bars the chart loaded.
  void SetTrainingMode(bool on);
  bool InTrainingMode() const;
  bool StepTraining(int32_t delta);
  bool TrainingNextBar() { return StepTraining(1); }
  bool TrainingPreviousBar() { return StepTraining(-1); }
  bool TakeTrainingCutoff(int32_t bar);

  // Swing files and swing editing (the chart box's swing manager).
  void MakeManualSwingFile();
  void UseAutoSwings(bool withSetup);
  void UseAutoSwingsFrom(int32_t degree);
  void LoadPrimarySwings();
  void LoadReferenceSwings();
  void ClosePrimarySwings();
  void CloseReferenceSwings();
  void HideSwingForms();
  void StartMouseSwingEdit();
  void LeaveSwingEdit();
  // A press on the chart in swing edit or swing-update pick mode; true when
  // the mode took it.
  bool SwingMouseDown(Qt::MouseButton button, int32_t x, int32_t y);
  // A left click in a date tool's mode hands the bar to that tool.
  bool DateToolMouseDown(Qt::MouseButton button, int32_t x, int32_t y);
  // The cursor of swing editing at the hot bar (mode 7); true when the mode took it.
  bool SwingMouseMove(int32_t x, int32_t y);
  // Answers "no" to the unsaved-swings question; false stops the command.
  bool ContinueWithUnsavedSwings();

  // Base operations.
  QString DefaultCaption() const override;
  void LoadPlacement(const pugi::xml_node& element) override;
  int WindowType() const override { return 0; }
  QString ElementName() const override { return ClassElementName(); }
  static QString ClassElementName() { return QStringLiteral("chart"); }
  void Recompute() override;
  void SavePlacement(pugi::xml_node& element) override;
  void SaveContent(pugi::xml_node& element) override;
  // Clears the modified mark and the swing manager's changes.
  void WorkspaceSaved() override;
  void SaveUndoState(pugi::xml_node& root) override;
  void RestoreUndoState(const pugi::xml_node& root) override;

  // Rebuilds the window from its workspace element; false with a reason when
  // the chart cannot be opened (the caller closes the window and logs
  // "Unable to open chart: " with the reason).
  bool LoadFromXml(const pugi::xml_node& element, bool liveFeedConnected, QString& reason);
  void SaveIndicators(pugi::xml_node& element) const;
  void LoadIndicators(const pugi::xml_node& element);

protected:
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  bool FormCloseQuery() override;
  void FormActivate() override;
  void FormDeactivate() override;
  void showEvent(QShowEvent* event) override;

private:
  void CreateTopPanel();
  void CreateChartMenu();
  void CreatePopupMenus();
  void PrepareLineHitMenu();
  void PrepareMatrixMenu();
  void PrepareStripMenu(bool prz);
  void RebuildMyAlerts();
  // lock: the set-up dialog keeps the formula (alerts from "My Alerts").
  bool AddWindowAlert(int32_t kind, const QString& formula, const QString& comment, bool live,
                      const QString& what, bool lock = false);
  // The hit object's owner set when it is not the main set; else null.
  TLineSet* HitGroupSet() const;
  bool HitGrouped() const;
  void EraseHit();
  void EraseHitGroup();
  void KeepHit();
  void ColorHit(bool group);
  void CopyHit(bool move);
  void ThickenHit(bool group);
  void EditHitText();
  void RefreshLastBarFigures();
  void AfterPaint(TQvChartBox* box);
  void AutoUpdateTick(QTimer* timer);
  void AutoUpdateButtonClicked(bool down);
  void SetAutoUpdateColor(const QColor& color);
  void PostRedelivery();
  void Redeliver();
  void UpdateAddBarsCaption();
  void InstallMouseDispatch();
  bool DispatchMouse(QObject* watched, QEvent* event);
  void DragTo(int32_t x, int32_t y);
  void ShowMousePrice(int32_t y);

  QString windowId_;
  bool ready_ = false;
  bool restored_ = false;
  QWidget* client_ = nullptr;
  TQvChartBox* chartBox_ = nullptr;
  TQvPriceStudyBox* przBox_ = nullptr;
  TQvPriceLabelBox* labelBox_ = nullptr;
  TQvPriceStudyBox* cppBox_ = nullptr;
  TQvPriceBox* priceBox_ = nullptr;
  TQvTimeBox* timeBox_ = nullptr;
  QFrame* topPanel_ = nullptr;
  QToolButton* autoUpdateButton_ = nullptr;
  QToolButton* freezeScaleButton_ = nullptr;
  QLabel* resetMarginsLabel_ = nullptr;
  QLabel* hasNotesLabel_ = nullptr;
  QFrame* lastBarPanel_ = nullptr;
  QLabel* lastLabels_[6] = {};
  QToolButton* overlaysButton_ = nullptr;
  QFrame* quoteComPanel_ = nullptr;
  QLabel* barCountLabel_ = nullptr;
  QToolButton* addBarsButton_ = nullptr;
  QTimer* autoUpdateTimer_ = nullptr;
  QTimer* retryUpdateTimer_ = nullptr;
  QTimer* computationsTimer_ = nullptr;
  bool popupAttached_ = true;
  TChartRec* chartRecord_ = nullptr;
  int32_t chartNumber_ = 0;
  bool autoUpdate_ = false;
  int32_t frequency_ = 10;
  int32_t interval_ = 1;
  QString updateFailure_;   // why the last auto-update failed; empty after a success
  QString templateName_;
  QString notes_;
  bool modified_ = true;
  bool live_ = false;
  bool mergeNext_ = false;
  struct TParkedBar {
    QString key;
    TBar bar;
    bool inProgress;
    bool newBarMode;
  };
  std::deque<TParkedBar> parked_;
  bool redeliveryPosted_ = false;
  bool redelivering_ = false;
  float lastSeenClose_ = -1.0f;
  float lastSeenOpen_ = -1.0f;
  bool recomputePending_ = false;
  int32_t retryCount_ = 0;
  QColor autoUpdateColor_;
  std::unique_ptr<TChartPaneArea> paneArea_;
  QMenu* chartMenu_ = nullptr;
  QAction* showPanesAction_ = nullptr;
  QAction* hidePanesAction_ = nullptr;
  QAction* removePanesAction_ = nullptr;
  QMenu* lineHitMenu_ = nullptr;
  QMenu* crosshairMenu_ = nullptr;
  QMenu* matrixMenu_ = nullptr;
  QMenu* przMenu_ = nullptr;
  QMenu* cppMenu_ = nullptr;
  QMenu* alertsMenu_ = nullptr;
  QMenu* myAlertsMenu_ = nullptr;
  QMenu* indicatorsMenu_ = nullptr;
  QMenu* sizesMenu_ = nullptr;
  TLine* hitObject_ = nullptr;
  TMatrixDataPoint* hitMatrixPoint_ = nullptr;
  QPoint hitPoint_;
  // Mouse state: the drag of the chart, the axis drags (-1: none), the zoom
  // tool and the hint shown.
  bool dragging_ = false;
  int dragDirection_ = 0;
  int32_t dragX_ = 0, dragY_ = 0;
  int32_t dragFirst_ = 0, dragLast_ = 0;
  int32_t timeAxisX_ = -1;
  int32_t priceAxisY_ = -1;
  std::unique_ptr<TZoomTool> zoomTool_;
  QString hintText_;
  std::unique_ptr<TfrmPriceRhythmZones> przForm_;
  std::unique_ptr<TfrmTimeRhythmZones> trzForm_;
};

// In-chart indicators read back from an "indicators" element: the kind of each
// element name ("ma", "trma", "vma", "maPercent", "monotonicATR", "bollinger")
// is made by the factory its owner registers.
using TChartIndicatorFactory =
    std::function<std::unique_ptr<TQvAnalysis>(TChartView* view, const pugi::xml_node& element)>;
void RegisterChartIndicatorKind(const QString& key, TChartIndicatorFactory factory);
// Where CheckAlerts hands the last bar: the bar (dated at its tick date), the
// chart's symbol and interval texts and the box. Unset: nowhere.
using TLiveBarAlertSink =
    std::function<void(const TBar& bar, const QString& symbol, const QString& interval, TQvChartBox* box)>;
void SetLiveBarAlertSink(TLiveBarAlertSink sink);
// The chart window that holds a widget (a chart box, a strip), or null.
TChartChildWindow* ChartWindowOf(QObject* widget);
// The slot of an indicator key; -1 for any other name.
int ChartIndicatorSlot(const QString& key);
