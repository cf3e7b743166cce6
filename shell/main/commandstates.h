#pragma once
// The main window's command states as a function of what is known about the
// active chart: one table from facts to enabled, checked and visible flags,
// applied to the actions by the main window.

#include <QString>
#include <QStringList>
#include <map>

// What the main window knows about the active chart and the workspace.
struct TChartFacts {
  bool Chart = false;            // a chart box is active and holds a chart
  bool Primary = false;          // primary swing series present
  bool Reference = false;        // reference swing series present
  bool AutoSwings = false;       // the swing manager is an automatic (ATR) one
  bool PrimaryStored = false;
  bool ReferenceStored = false;
  char Interval = ' ';           // 'D', 'W', 'M', 'I' or ' '
  bool CanSaveTemplate = false;
  int MouseMode = 0;
  int BarType = 2;               // 0 candles, 1 close line, 2 OHLC, 3 colour bars, 4 by period
  bool ThickBars = false;
  bool Zoomed = false;
  bool HotPivots = false;
  bool CrosshairOn = false;
  bool TrainingMode = false;     // the active chart window is in training mode
  bool AutoUpdateOrLive = false; // auto update is on or the chart is live
  bool LastBarDisplay = true;    // the screen manager's flag
  bool HasWindows = false;       // the screen manager has child windows
  bool HasWorkspaceFile = false;
  bool EditPrimaryChecked = true;  // which of the edit radio pair was chosen before
  bool ManualSwings = false;     // the swing manager is a manual one
  bool SwingsShown = false;      // the display state shows swings
  int PrimaryDegree = -1;        // the manager's primary and reference series
  int ReferenceDegree = -1;
  bool CalendarDays = false;     // the chart's day axis counts calendar days
  bool ToolWindowOpen = false;   // a tool or report palette holds the chart
  bool LogScale = false;         // the chart box draws prices on a log scale
  bool IndicatorsShown = true;   // the chart box paints its indicators
};

struct TCommandState {
  bool Enabled = true;
  bool Checked = false;
  bool Visible = true;
  bool SetsChecked = false;  // Checked is computed; otherwise a refresh leaves the check alone
  bool operator==(const TCommandState&) const = default;
};

// Command names: the menu item texts where the item has one, else the button's name.
namespace cmd {
inline const QString NewChart = QStringLiteral("cmdNewChart");
inline const QString OpenWorkspace = QStringLiteral("cmdOpenWorkspace");
inline const QString NewWorkspace = QStringLiteral("cmdNewWorkspace");
inline const QString FileMenu = QStringLiteral("&File");
inline const QString ToolsMenu = QStringLiteral("&Tools");
inline const QString ChartMenu = QStringLiteral("&Chart");
inline const QString IndicatorsMenu = QStringLiteral("&Indicators");
inline const QString StatisticsMenu = QStringLiteral("S&tatistics");
inline const QString WhatIf = QStringLiteral("cmdWhatIf");
inline const QString MatrixCycles = QStringLiteral("Matrix Cycles...");
inline const QString LogScale = QStringLiteral("cmdLogScale");
inline const QString LastBar = QStringLiteral("cmdLastBar");
inline const QString PortfolioManager = QStringLiteral("Portfolio &Manager");
inline const QString TradeSetupScanner = QStringLiteral("Qv Trade Setup Scanner...");
inline const QString AlertScanner = QStringLiteral("Qv Alert Scanner...");
inline const QString SaveTemplateAs = QStringLiteral("Save Template &As ");
inline const QString PrintChart = QStringLiteral("&Print Chart...");
inline const QString LoadPrimary = QStringLiteral("Load Primary Swing File...");
inline const QString UnloadPrimary = QStringLiteral("Unload Primary Swings");
inline const QString SavePrimaryAs = QStringLiteral("Save Primary Swing File As...");
inline const QString SavePrimary = QStringLiteral("Save Primary Swing File");
inline const QString LoadReference = QStringLiteral("Load Reference Swing File...");
inline const QString EditPrimary = QStringLiteral("Edit Primary");
inline const QString Anniversary = QStringLiteral("Anni&versary Statistics...");
inline const QString SwingTable = QStringLiteral("Swing Table, Graph, and Statistics...");
inline const QString UnloadReference = QStringLiteral("Unload Reference Swings");
inline const QString SaveReferenceAs = QStringLiteral("Save Reference Swing File As...");
inline const QString SaveReference = QStringLiteral("Save Reference Swing File");
inline const QString EditReference = QStringLiteral("Edit Reference");
inline const QString EditSwingsWithMouse = QStringLiteral("Edit Swings With Mouse");
inline const QString ManualSwings = QStringLiteral("cmdManualSwings");
inline const QString AutoSwings = QStringLiteral("cmdAutoSwings");
inline const QString Setups = QStringLiteral("&Setups");
inline const QString ViewBars = QStringLiteral("&View Bars");
inline const QString Notes = QStringLiteral("Notes...");
inline const QString TimeBetweenDates = QStringLiteral("Time &Between 2 Dates...");
inline const QString FuturePastDates = QStringLiteral("&Future and Past Dates...");
inline const QString CompareTwoSwings = QStringLiteral("&Compare Two Swings...");
inline const QString MoreBars = QStringLiteral("cmdMoreBars");
inline const QString FewerBars = QStringLiteral("cmdFewerBars");
inline const QString Taller = QStringLiteral("cmdTaller");
inline const QString Shorter = QStringLiteral("cmdShorter");
inline const QString Thin = QStringLiteral("cmdThin");
inline const QString Thick = QStringLiteral("cmdThick");
inline const QString ToggleBars = QStringLiteral("cmdToggleBars");
inline const QString ShiftUp = QStringLiteral("cmdShiftUp");
inline const QString ShiftDown = QStringLiteral("cmdShiftDown");
inline const QString ShiftLeft = QStringLiteral("cmdShiftLeft");
inline const QString ShiftRight = QStringLiteral("cmdShiftRight");
inline const QString ToggleSwings = QStringLiteral("cmdToggleSwings");
inline const QString CalendarDays = QStringLiteral("cmdCalendarDays");
inline const QString PDL = QStringLiteral("PDL");
inline const QString DPL = QStringLiteral("DPL");
inline const QString OHLCBars = QStringLiteral("Normal (OHLC) Bars");
inline const QString Candles = QStringLiteral("Japanese Candle Sticks");
inline const QString ColorBars = QStringLiteral("Color Bars");
inline const QString CloseLine = QStringLiteral("Line Through Closes");
inline const QString ColorByPeriod = QStringLiteral("Color By Period");
inline const QString ZoomIn = QStringLiteral("cmdZoomIn");
inline const QString UnZoom = QStringLiteral("cmdUnZoom");
inline const QString DrawingTools = QStringLiteral("cmdDrawingTools");  // every tool button
inline const QString DateCounts = QStringLiteral("cmdDateCounts");
inline const QString HotPivots = QStringLiteral("cmdHotPivots");
inline const QString Crosshair = QStringLiteral("Cross hairs");
inline const QString TrainingMode = QStringLiteral("Training &Mode");
inline const QString TrainingButtons = QStringLiteral("cmdTrainingButtons");
inline const QString HideIndicators = QStringLiteral("HideIndicatorsAction");
inline const QString StatusPanel = QStringLiteral("panStatus");
inline const QString SaveWorkspace = QStringLiteral("&Save Workspace");
inline const QString SaveWorkspaceAs = QStringLiteral("Save Workspace &As...");
inline const QString TileButtons = QStringLiteral("cmdTileButtons");
inline const QString CloseWorkspace = QStringLiteral("&Close Workspace");
inline const QString SnapToBar = QStringLiteral("cmdSnapToBar");
inline const QString PivotLabels = QStringLiteral("xcmdPivotLabels");
inline const QString AddText = QStringLiteral("xcmdAddText");
inline const QString ReportVtp = QStringLiteral("Vantic Time Projection (VTP)");
inline const QString ReportFtb = QStringLiteral("Fib Time Blitz (FTB)");
inline const QString ReportCtp = QStringLiteral("Custom Time Projection (CTP)");
inline const QString ReportCpp = QStringLiteral("Custom Price Projection (CPP)");
inline const QString ReportTrz = QStringLiteral("Time Rhythm Zone (TRZ)");
inline const QString ReportPrz = QStringLiteral("Price Rhythm Zones (PRZ)");
}  // namespace cmd

// The Reports menu's time and price projection items, in menu order (report
// types 0 to 3).
const QStringList& ReportCommands();
// The rhythm zone items of the Reports menu: TRZ and PRZ.
const QStringList& RhythmZoneCommands();

using TCommandStates = std::map<QString, TCommandState>;

// The states of every command for these facts.
TCommandStates ComputeCommandStates(const TChartFacts& facts);
// The hint of the Statistics menu for these facts.
QString StatisticsMenuHint(const TChartFacts& facts);

// The status text of the swing ratios at the marker: "0.618r, 1.272a " for a
// retracement ratio of 0.618 and an alternate one of 1.272; empty when both are 0.
QString SwingRatiosText(double retracement, double alternate);
