#pragma once
// The main window's manager of its child windows: opening chart windows, the tab
// strip, the title, closing, saving and opening workspaces, flipping through the
// workspaces of a group folder, tiling, printing the active chart and forwarding
// commands to the active or every chart window.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <pugixml.hpp>
#include <vector>

#include "feeds/alertlist.h"
#include "shell/mdi/mdihost.h"

class QMdiSubWindow;
class QPrinter;
class QTabBar;
class QTimer;
class QWidget;
class TBar;
class TChart;
class TChartChildWindow;
class TQvChartBox;
class TQvMDIBaseForm;
class TTessalineMainForm;
class TprogressForm;
struct TOpenChartRequest;

class TScreenManager : public QObject, public TMdiHost, public TAlertScreen {
  Q_OBJECT
public:
  TScreenManager(TTessalineMainForm* mainWindow, QTabBar* tabStrip);
  ~TScreenManager() override;

  // Opening windows.
  void NewChart();
  void NewWorkspaceChart();
  void OpenChartDialog();
  // Opens a chart record in a new window; false (window closed) on failure.
  bool OpenChartNumber(int32_t chartNumber, QChar period, const QString& templatePath = QString());
  // Opens what the open-chart dialog asked for in a new window.
  bool OpenChartRequest(const TOpenChartRequest& request);
  void OpenChartFromScan(int32_t chartNumber, int32_t swingDefinition);
  // A live chart of the symbol in a new window (period from the interval text,
  // the default live template); false (window closed) on failure.
  bool OpenLiveChart(const QString& symbol, bool requestByDays, int32_t feedKind, bool allSessions,
                     const QString& intervalText, int32_t dayCount);
  // A live chart of the symbol, interval and all-sessions box of the main
  // window's live-data panel; false when none opened.
  bool NewLiveChart(int32_t feedKind, bool requestByDays, int32_t dayCount);
  // One chart window from a "chart" element; false when it could not be opened.
  bool OpenChartFromXml(const pugi::xml_node& element, bool connected);
  // Toggles: closes an open window of the kind and answers null, else opens one.
  TQvMDIBaseForm* ShowAlertGrid();
  TQvMDIBaseForm* ShowQuoteList();

  // Tabs and title.
  void AddTab(TQvMDIBaseForm* window);
  void SelectTab(TQvMDIBaseForm* window);
  void RemoveTab(TQvMDIBaseForm* window);
  void UpdateTabStrip();
  void BringWindowToFront(TQvMDIBaseForm* window);
  void SetUserTitle(TQvMDIBaseForm* window, const QString& title);
  TQvMDIBaseForm* WindowOfTab(int index) const;
  int IndexOfTab(const TQvMDIBaseForm* window) const;
  // True while the window has its tab (a closed one waiting for deletion has none).
  bool IsOpen(const TQvMDIBaseForm* window) const;
  int TabCount() const;
  void UpdateTitle();
  QString Title() const;

  // Workspaces.
  bool HasWindows() const;
  bool HasWorkspaceFile() const { return !workspaceFile_.isEmpty(); }
  QString WorkspaceFile() const { return workspaceFile_; }
  bool CloseWorkspace();
  bool QueryCloseWorkspace();
  // False when nothing was written.
  bool SaveWorkspace() override;
  bool ConfirmUnsavedSwings();
  void SaveWorkspaceAs();
  void OpenWorkspace();
  void OpenLastWorkspace(bool connected);
  QString ChooseGroupFolder();
  void DeleteWorkspaceDialog();
  bool CanBackup(QString& message) const;

  // Workspace files.
  // Writes the workspace to the file; only once it is written does it become
  // the current workspace file and do the windows lose their modified marks.
  // False (with a message) when it could not be written.
  bool WriteWorkspaceFile(const QString& fileName);
  // The "Workspace" element into parent; answers the windows written.
  std::vector<QPointer<TQvMDIBaseForm>> WriteWorkspaceElement(pugi::xml_node& parent);
  // False when the file could not be read (a message was shown).
  bool OpenWorkspaceFile(const QString& fileName, bool connected);
  void LoadWorkspaceElement(const pugi::xml_node& element, bool connected);
  // "chart" elements of the workspace that could not be opened; each is
  // written back unchanged in its place among the windows.
  int KeptChartCount() const { return int(kept_.size()); }
  // The progress form of the load running now, or null (shown from 4 nodes on).
  TprogressForm* ProgressForm() const { return progress_; }

  // Flipping.
  bool Flipping() const { return flipping_; }
  void SetFlipping();
  void ClearFlipping();
  void NextWorkspace();
  void PreviousWorkspace();
  void FlipWorkspace(bool forward);
  bool Loading() const { return loading_; }
  void StartAutoFlip();
  void StopAutoFlip() override;
  void SetAutoFlipInterval(int seconds);
  bool AutoFlipRunning() const { return autoFlipRunning_; }
  int AutoFlipInterval() const { return autoFlipInterval_; }

  // Layout and output.
  void TileHorizontal();
  void TileVertical();
  void Cascade();
  // False when the print failed (the job was aborted and the user told).
  bool PrintActiveChart(QPrinter& printer);
  bool ChildrenMaximized() const;
  TQvMDIBaseForm* ActiveWindow() const;
  TChartChildWindow* ActiveChartWindow() const;

  // Undo.
  void Undo();
  bool CanUndo() const;

  // Active and every chart window.
  void RelayoutActiveChart();
  void RepaintActiveChart();
  void RepaintAllCharts();
  void ApplyFontsToAllCharts();
  // Training mode of the active chart window; nothing without one.
  void TrainingNextBar();
  void TrainingPreviousBar();
  bool InTrainingMode() const;
  void ToggleTrainingMode();
  void DetachActiveChartPopup();
  void RecomputeAllCharts();
  // One auto-update pass of every chart window.
  void AutoUpdateAllCharts();
  // A shared bar to every chart window that the series name names, as a
  // finished bar: a later one is appended, one of the same time updates the
  // last bar, new bar or not. True when one took it.
  bool RouteLiveBar(const QString& seriesName, const TBar& bar, bool newBar);
  bool LastBarDisplay() const { return lastBarDisplay_; }
  void ToggleLastBarDisplay();

  // Services.
  bool HasChartFor(const QString& symbol, const QString& interval) const override;
  bool HasChartById(const QString& id) const override;
  bool ShowChartById(const QString& id) override;
  void ListCharts(std::vector<TChart*>& list) const;
  void BringChartToFront(const TChart* chart);
  void NotifyAlertsChanged() override;
  // The alert grid marks the groups whose charts are open; the commands follow.
  void MarkOpenCharts();
  // The main window flashes its alert-list button.
  void FlashAlertButton() override;
  void DisableInactiveWindows();
  void EnableAllWindows();
  void RefreshMainForm();
  void ClearActiveChart();
  // The live-data panel's symbol box (from the quote list) and its lists
  // (after the symbol history changed).
  void SetSymbolText(const QString& symbol);
  void ReloadSymbolLists();

  // Child windows in the order of their tabs.
  std::vector<TQvMDIBaseForm*> Windows() const;
  std::vector<TChartChildWindow*> ChartWindows() const;

  // What a child window asks of its host.
  void AddWindowTab(TQvMDIBaseForm* window) override { AddTab(window); }
  void SelectWindowTab(TQvMDIBaseForm* window) override { SelectTab(window); }
  void RemoveWindowTab(TQvMDIBaseForm* window) override { RemoveTab(window); }
  void RefreshCommands() override { RefreshMainForm(); }
  void SyncChartButtons() override;
  void SetActiveChartBox(TQvChartBox* box) override;
  TQvChartBox* ActiveChartBox() const override;
  void ShowStatusText(const QString& text) override;
  void ShowStatusPrice(const QString& text) override;
  void ShowOpenPriceText(const QString& text) override;
  void SetCrosshairFlag(bool on) override;
  int32_t BarsToShow() const override;
  void ApplyLastBarDisplay() override;
  bool ToolPaletteOpen() const override;
  bool EditPrimarySwings() const override;
  void CancelTool() override;
  void HideToolWindows() override;
  void BeginToolWindow() override;
  void EndToolWindow() override;
  // The rhythm zone palettes of the active chart window.
  void ShowTimeRhythmZones(int paneNumber);
  void ShowPriceRhythmZones();
  void StartCutoffTool(TChartChildWindow* window) override;
  int32_t ConfiguredFeedKind() const override;
  bool RunMainCommand(TMainCommand command) override;
  void StartEraser(int mode) override;
  void StartParallelTool(const TLine& line) override;
  void EditText(const QString& text, const QFont& font, TColor color) override;
  TAlertList* AlertList() const override;
  TFormulaList* AlertFormulas() const override;
  TFormulaList* MyAlertsFormulas() const override;

private:
  void AutoFlipTick();
  // Puts a newly created child into the MDI area.
  void Adopt(TQvMDIBaseForm* window);
  QRect TileArea() const;
  void PlaceChild(TQvMDIBaseForm* window, const QRect& r);
  void CloseChild(TQvMDIBaseForm* window);

  TTessalineMainForm* main_;
  QTabBar* tabs_;
  QString workspaceFile_;
  QString groupTitle_;
  bool flipping_ = false;
  bool lastBarDisplay_ = true;
  bool autoFlipRunning_ = false;
  bool loading_ = false;
  QTimer* autoFlipTimer_ = nullptr;
  int autoFlipInterval_ = 7;
  TprogressForm* progress_ = nullptr;
  struct TKeptElement {
    std::unique_ptr<pugi::xml_document> element;
    int tab;  // the tab the window would have had
  };
  std::vector<TKeptElement> kept_;
  // What went wrong while the workspace loaded, told once at its end.
  QStringList loadProblems_;
  QPointer<TQvMDIBaseForm> alertGrid_;
  QPointer<TQvMDIBaseForm> quoteList_;
};
