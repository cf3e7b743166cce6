/*
 * Ties the main window together: it builds one table of named actions, puts them on menus and
 * bars, and routes their commands to the screen manager and the active chart. The window goes
 * through three stages, building in the constructor, FormCreate for the working objects, and
 * DeferredStart for feed, alerts and last workspace once it is shown. After most commands
 * UpdateCommandStates gathers the facts of the active chart and derives from them what is enabled,
 * visible and checked. An open tool window freezes that update until EndToolWindow, and
 * FormDestroy takes the objects down in a fixed order.
 */
#include "shell/main/mainform.h"
#include "shell/quotes/quoterecord.h"
#include "shell/swings/swingcontrols.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLineEdit>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPrintDialog>
#include <QPrinter>
#include <QScreen>
#include <QStatusBar>
#include <QTabBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "analysis/studies/setupoptionforms.h"
#include "chart/box/chartbox.h"
#include "window/panes/panearea.h"
#include "window/panes/timewindowdialogs.h"
#include "chart/view/chartview.h"
#include "window/undomanager.h"
#include "core/data/chart.h"
#include "core/files/directories.h"
#include "core/log/logform.h"
#include "core/log/messagebox.h"
#include "core/settings/inicontrols.h"
#include "core/settings/qvinifile.h"
#include "core/widgets/workarea.h"
#include "core/widgets/postedmessage.h"
#include "platform/sharedbarendpoint.h"
#include "drawing/linetool.h"
#include "feeds/mail/emailconfigurationform.h"
#include "drawing/tools/text/textpalettes.h"
#include "drawing/tools/text/texttoolstart.h"
#include "drawing/tools/setbuttons.h"
#include "drawing/tools/toolstart.h"
#include "drawing/tools/lines/linebuttons.h"
#include "feeds/alertlist.h"
#include "feeds/feedconnect.h"
#include "feeds/esignal/esignal.h"
#include "feeds/ib/ibconnection.h"
#include "feeds/quotes/listeners.h"
#include "formulas/lists/formulalist.h"
#include "shell/dialogs/aboutform.h"
#include "shell/main/buttonrepeat.h"
#include "shell/main/chartstabbar.h"
#include "core/widgets/tooldockbutton.h"
#include "drawing/tools/timetools.h"
#include "shell/main/alertbutton.h"
#include "shell/main/appmessage.h"
#include "shell/main/datetoolslink.h"
#include "shell/main/feedmenus.h"
#include "shell/main/livepanel.h"
#include "shell/main/quotecomstatus.h"
#include "feeds/quotecom/connectionstatusform.h"
#include "timing/dialogs/matrixcycleforms.h"
#include "shell/main/filecommands.h"
#include "shell/main/reportslink.h"
#include "shell/main/scanslink.h"
#include "shell/main/setupsmenu.h"
#include "shell/main/sharedbars.h"
#include "shell/main/statisticslink.h"
#include "shell/main/textpaletteslink.h"
#include "timing/reports/reportmanagerform.h"
#include "drawing/dialogs/fibpriceform.h"
#include "shell/dialogs/defaulttemplateform.h"
#include "shell/dialogs/editlistbaseform.h"
#include "shell/dialogs/getintegerform.h"
#include "shell/dialogs/keyshortcutsform.h"
#include "shell/main/toolcursors.h"
#include "shell/main/windowplacement.h"
#include "shell/mdi/mdibaseform.h"
#include "shell/mdi/undohook.h"
#include "shell/screen/chartwindowlink.h"
#include "shell/screen/screenmanager.h"
#include "shell/workspace/buildworkspacesform.h"
#include "timing/swings/swingsmanager.h"
#include "window/chartchildwindow.h"
#include "drawing/cpp/cppgridform.h"
#include "drawing/dialogs/fibpricecommands.h"
#include "drawing/dialogs/tooldialogs.h"

namespace {

// Set first in the constructor and cleared last in the destructor, so code called during building
// and teardown can still find the window.
TTessalineMainForm* gMainForm = nullptr;

// Status panels, left to right.
const char* const kPanels[] = {"panDate", "panOpen",       "panHigh",       "panLow",
                               "panClose", "panChange",    "panRange",      "panBarNumber",
                               "panSwingFileName", "panRefFileName"};

}  // namespace

TTessalineMainForm* MainForm() { return gMainForm; }

// Reads the settings at each call, with 0 as the default, so a changed feed is seen without a
// restart of the reader.
FeedKind StoredFeedKind()
{
  return FeedKindFromInt(ReadGlobalInt(QStringLiteral("Livedata"), QStringLiteral("FeedKind"), 0));
}

TTessalineMainForm::TTessalineMainForm(QWidget* parent) : QMainWindow(parent)
{
  gMainForm = this;
  setObjectName(QStringLiteral("MainForm"));
  resize(1024, 720);
  // The window is centred on the primary screen for now; LoadWindowPlacement can move and resize
  // it later in FormCreate.
  if (QScreen* s = QGuiApplication::primaryScreen())
    move(s->availableGeometry().center() - rect().center());

  auto* central = new QWidget(this);
  auto* layout = new QVBoxLayout(central);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  auto* tabs = new TChartsTabBar(central);
  chartsTab_ = tabs;
  chartsTab_->setVisible(false);
  connect(tabs, &TChartsTabBar::RenameRequested, this, &TTessalineMainForm::RenameSelectedTab);
  separator_ = new QFrame(central);
  separator_->setObjectName(QStringLiteral("SeparatorPanel"));
  separator_->setFrameShape(QFrame::HLine);
  separator_->setVisible(false);
  mdi_ = new QMdiArea(central);
  mdi_->setBackground(QColor(128, 128, 128));
  layout->addWidget(chartsTab_);
  layout->addWidget(separator_);
  layout->addWidget(mdi_, 1);
  setCentralWidget(central);

  // The order matters. The menus look up actions that BuildActions put in the table, the top bar
  // finds three menu items by their object names, and the status panel uses the live panel's
  // status button. FormCreate comes last because it fills controls built here.
  BuildActions();
  BuildMenus();
  BuildToolBars();
  BuildStatusPanel();
  BuildDisplayTools();
  BuildFibPriceTools();
  BuildToolDock();
  InstallQuoteListeners();   // live alerts and quote records subscribe through it
  FormCreate();
}

// The feeds are stopped while the window's objects still exist, then those objects go, and the
// quote listeners are freed after them.
TTessalineMainForm::~TTessalineMainForm()
{
  FreeESignalFacade();
  FreeIBConnection();   // the feed's threads stop before what they report to goes
  FreeQuoteComStatusForm();
  FormDestroy();
  FreeQuoteListeners();   // after every receiver is gone
  if (gMainForm == this)
    gMainForm = nullptr;
}

// --- Creation and teardown -------------------------------------------------

void TTessalineMainForm::FormCreate()
{
  SetAnalysisMainWindow(this);
  RegisterChartIndicatorKinds();
  RegisterTimeWindowIndicatorDialogs();
  RegisterSetupStudyForms();
  toolWindowOpen_ = false;
  keyCommandBusy_ = false;
  // Runs AppIdle four times a second for the few states that no signal announces.
  auto* idle = new QTimer(this);
  connect(idle, &QTimer::timeout, this, &TTessalineMainForm::AppIdle);
  idle->start(250);

  activeBox_ = nullptr;
  screen_ = std::make_unique<TScreenManager>(this, chartsTab_);
  // Activation of a frame is the single place where the active chart changes here. A window that
  // is no chart clears the active box, but its tab is still selected.
  connect(mdi_, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* frame) {
    auto* w = qobject_cast<TQvMDIBaseForm*>(frame);
    TChartChildWindow* chart = AsChartWindow(w);
    SetActiveChartBox(chart ? ChartBoxOf(chart) : nullptr);
    if (w)
      screen_->SelectTab(w);
  });
  // A report asked for from a chart that is not active first brings that chart to the front, so
  // the report manager, which is bound to the active chart, works on the right one.
  SetTimeReportsCommand([this](TChartChildWindow& window, int pane) {
    if (ActiveChartWindow() != &window)
      screen_->BringWindowToFront(&window);
    OpenReportManager(*reports_->Manager(), pane);
  });
  SetEndCrosshairCommand([this] { EndCrosshair(); });
  UpdateCommandStates();

  snapWeight_ = ReadGlobalInt(QStringLiteral("options"), QStringLiteral("snap weight"), 5);
  barsToShow_ = ReadGlobalInt(QStringLiteral("options"), QStringLiteral("BarsToShow"), 263);
  requestByDays_ = ReadGlobalBool(QStringLiteral("options"), QStringLiteral("RequestByDays"), false);
  SetToolSnapWeight(snapWeight_);
  // setChecked does not emit triggered, so showing the stored snap setting does not write it back
  // to the settings.
  if (QAction* snap = Command(cmd::SnapToBar))
    snap->setChecked(QvGlobals.UseSnap);
  // Done before the window is first shown, so it opens at its stored place and does not jump
  // there.
  LoadWindowPlacement();
  LoadToolCursors();
  SetUndoRequest(&PushUndoOfWindowOf);
  priceLineKind_ = 4;

  formulas_ = std::make_unique<TFormulaList>(QStringLiteral("formulas.xml"));
  myAlerts_ = std::make_unique<TFormulaList>(QStringLiteral("MyAlerts.xml"));

  // The kind is set before the lists are loaded because the panel picks its interval list by it.
  livePanel_->UpdateLiveDataPanel(StoredFeedKind());
  livePanel_->LoadSymbolLists();
  DeleteUndoFiles();
  // The routes test screen_ and alerts_ at each bar: the alert list is created later in
  // DeferredStart, and both are gone during teardown.
  sharedBars_ = std::make_unique<TSharedBars>(TSharedBarRoutes{
      [this](const QString& series, const TBar& bar, bool newBar) {
        return screen_ && screen_->RouteLiveBar(series, bar, newBar);
      },
      [this](const QString& symbol, const QString& interval, const TBar& bar) {
        if (alerts_)
          alerts_->NewBar(symbol, interval, nullptr, bar);
      }});
  // Installed on the application object, the filter sees the events of all its widgets, not just
  // those of this window. FormDestroy removes it before anything that it could call is freed.
  keys_ = new TAppMessageFilter(*this);
  qApp->installEventFilter(keys_);
}

void TTessalineMainForm::FormDestroy()
{
  // First the ways into this object are closed: the key filter, the analysis window pointer and
  // the two commands that captured it. Then the objects behind them are freed.
  if (keys_)
    qApp->removeEventFilter(keys_);
  if (AnalysisMainWindow() == this)
    SetAnalysisMainWindow(nullptr);
  SetTimeReportsCommand({});
  SetEndCrosshairCommand({});
  addText_.reset();
  pivotLabels_.reset();
  formulas_.reset();
  myAlerts_.reset();
  // The collector is told before the receiver of the bars is destroyed.
  if (sharedBars_)
    sharedBars_->UnregisterFromCollector();
  sharedBars_.reset();
  // The sink's function captured this window and uses the alert list, so it is taken away before
  // the list goes.
  SetLiveBarAlertSink(nullptr);
  alerts_.reset();
  reports_.reset();  // the report windows listen to chart boxes freed below
  scans_.reset();    // the scan windows stop and wait for their runs
  // Child windows go before the screen manager that they call while closing,
  // also those closed already whose deletion is still pending.
  if (screen_) {
    screen_->StopAutoFlip();
    // The search runs over the widget tree and not over the list of open windows, which is why
    // windows waiting for deletion are found as well.
    const QList<TQvMDIBaseForm*> children = mdi_->findChildren<TQvMDIBaseForm*>();
    // Each window drops its screen manager first, so that none of them calls back into it or
    // closes tabs while the whole group is being deleted.
    for (TQvMDIBaseForm* w : children)
      w->SetScreenManager(nullptr);
    qDeleteAll(children);
  }
  quotes_.reset();   // after the quote window that saves it
  screen_.reset();
  FreeCurrentLineTool();
  FreeAlertNamespace();
}

// --- Building the window -----------------------------------------------------

QAction* TTessalineMainForm::AddCommand(const QString& name, const QString& text, bool checkable)
{
  // The name is the key for Command and for the state table, while the text is what the user sees;
  // an empty text falls back to the name. Adding a name twice would replace the entry in the table
  // and leave the first action behind.
  auto* a = new QAction(text.isEmpty() ? name : text, this);
  a->setObjectName(name);
  a->setCheckable(checkable);
  commands_.insert(name, a);
  return a;
}

// An unknown name gives null. Callers in this file that do not test the result rely on
// BuildActions having made the action.
QAction* TTessalineMainForm::Command(const QString& name) const { return commands_.value(name); }

void TTessalineMainForm::BuildActions()
{
  // Every command that the command states name.
  const TCommandStates all = ComputeCommandStates(TChartFacts{});
  // The states are computed for an empty chart just to get their names, so each name in that table
  // has an action. A command added to the table is created here without further code; its caption
  // is then its name.
  for (const auto& [name, state] : all)
    if (!commands_.contains(name))
      AddCommand(name);
  // Hidden: not in a menu, reached by its shortcut.
  QAction* shortcut = AddCommand(QStringLiteral("Shortcut Computations"), QString(), true);
  addAction(shortcut);
  // The handler listens to toggled, so it runs for a change made by code as well as for one by the
  // user, and the chart is redrawn with the new flag.
  connect(shortcut, &QAction::toggled, this, [this](bool on) {
    shortcutComputations_ = on;
    if (TQvChartBox* box = ActiveChartBox())
      box->Invalidate();
  });
  auto text = [this](const QString& name, const QString& t) { Command(name)->setText(t); };
  text(cmd::NewChart, QStringLiteral("&New Chart..."));
  text(cmd::OpenWorkspace, QStringLiteral("&Open Workspace..."));
  text(cmd::NewWorkspace, QStringLiteral("&New Workspace..."));
  text(cmd::LastBar, QStringLiteral("Last bar"));
  text(cmd::LogScale, QStringLiteral("Log scale"));
  text(cmd::TileButtons, QStringLiteral("Tile"));
  text(cmd::SnapToBar, QStringLiteral("Snap"));
  // Being checkable matters beyond the look: ApplyCommandStates sets check marks on checkable
  // actions only, and triggered passes the new state to handlers such as the snap one.
  for (const QString& c : {cmd::LastBar, cmd::LogScale, cmd::PDL, cmd::DPL, cmd::SnapToBar,
                           cmd::OHLCBars, cmd::Candles, cmd::ColorBars, cmd::CloseLine,
                           cmd::ColorByPeriod, cmd::Crosshair, cmd::TrainingMode, cmd::Thick, cmd::Thin,
                           cmd::HotPivots, cmd::EditPrimary, cmd::EditReference,
                           cmd::EditSwingsWithMouse, cmd::CalendarDays})
    Command(c)->setCheckable(true);

  Command(cmd::NewChart)->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
  Command(cmd::OpenWorkspace)->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
  Command(cmd::NewWorkspace)->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_W));
  Command(cmd::OpenWorkspace)->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_O), QKeySequence(Qt::Key_F2)});
  Command(cmd::SaveWorkspace)->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
  connect(Command(cmd::NewChart), &QAction::triggered, this, [this] {
    EndCrosshair();
    screen_->NewChart();
  });
  connect(Command(cmd::OpenWorkspace), &QAction::triggered, this, [this] { screen_->OpenWorkspace(); });
  // CloseWorkspace can return false, and then the open workspace stays and no new one is begun.
  connect(Command(cmd::NewWorkspace), &QAction::triggered, this, [this] {
    if (screen_->CloseWorkspace())
      screen_->NewWorkspaceChart();
  });
  connect(Command(cmd::SaveWorkspace), &QAction::triggered, this, [this] { screen_->SaveWorkspace(); });
  connect(Command(cmd::SaveWorkspaceAs), &QAction::triggered, this,
          [this] { screen_->SaveWorkspaceAs(); });
  connect(Command(cmd::CloseWorkspace), &QAction::triggered, this,
          [this] { screen_->CloseWorkspace(); });
  Command(cmd::PrintChart)->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_P), QKeySequence(Qt::Key_F9)});
  connect(Command(cmd::PrintChart), &QAction::triggered, this, &TTessalineMainForm::DoPrint);
  connect(Command(cmd::PortfolioManager), &QAction::triggered, this, [this] { StartPortfolioManager(0); });
  undo_ = new QAction(QStringLiteral("Undo"), this);
  undo_->setObjectName(QStringLiteral("Undo"));
  undo_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
  undo_->setEnabled(false);
  connect(undo_, &QAction::triggered, this, [this] {
    // CanUndo is asked again at the click, as the enabled state may be up to a quarter of a second
    // old.
    if (screen_->CanUndo())
      screen_->Undo();
    UpdateCommandStates();
  });
  addAction(undo_);
  connect(Command(cmd::LastBar), &QAction::triggered, this, [this] {
    screen_->ToggleLastBarDisplay();
    UpdateCommandStates();
  });
  connect(Command(cmd::LogScale), &QAction::triggered, this, [this] {
    // Without an active chart there is nothing to switch, but the states are still refreshed: the
    // click has already flipped the check mark, and the update sets it from the facts again.
    if (TQvChartBox* box = ActiveChartBox()) {
      box->SetLogScale(!box->LogScale());
      screen_->RepaintActiveChart();
    }
    UpdateCommandStates();
  });
  // The new state goes to the running program and to the settings at once, from where later starts
  // can take it.
  connect(Command(cmd::SnapToBar), &QAction::triggered, this, [](bool down) {
    QvGlobals.UseSnap = down;
    WriteGlobalBool(QStringLiteral("options"), QStringLiteral("UseSnap"), down);
  });
  // The numbers are the chart state's bar types, and ChartsMenuPopup uses the same ones for the
  // check marks. Both places have to change together.
  const std::pair<QString, int> barTypes[] = {{cmd::OHLCBars, 2}, {cmd::Candles, 0},
                                              {cmd::ColorBars, 3}, {cmd::CloseLine, 1},
                                              {cmd::ColorByPeriod, 4}};
  // The type is copied into each handler. A reference to the loop variable would be dangling by
  // the time of the click.
  for (const auto& [name, type] : barTypes)
    connect(Command(name), &QAction::triggered, this, [this, type = type] { SetBarType(type); });

  tileH_ = new QAction(QStringLiteral("Tile &Horizontal"), this);
  tileH_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_H));
  connect(tileH_, &QAction::triggered, this, [this] { screen_->TileHorizontal(); });
  tileV_ = new QAction(QStringLiteral("Tile &Vertical"), this);
  tileV_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_V));
  connect(tileV_, &QAction::triggered, this, [this] { screen_->TileVertical(); });
  connect(Command(cmd::TileButtons), &QAction::triggered, this, [this] { screen_->TileVertical(); });
  cascade_ = new QAction(QStringLiteral("Cascade"), this);
  connect(cascade_, &QAction::triggered, this, [this] { screen_->Cascade(); });
  flipping_ = new QAction(QStringLiteral("&Flipping Workspace"), this);
  flipping_->setCheckable(true);
  connect(flipping_, &QAction::triggered, this, [this](bool on) {
    // The menu item's new check mark decides the direction, and ApplyCommandStates later sets it
    // again from the screen manager's own state.
    on ? screen_->SetFlipping() : screen_->ClearFlipping();
    UpdateCommandStates();  // the flip items and keys follow at once
  });
  flipNext_ = new QAction(QStringLiteral("Flip &Next"), this);
  flipNext_->setShortcut(QKeySequence(Qt::Key_PageDown));
  connect(flipNext_, &QAction::triggered, this, [this] { screen_->NextWorkspace(); });
  flipPrevious_ = new QAction(QStringLiteral("Flip &Previous"), this);
  flipPrevious_->setShortcut(QKeySequence(Qt::Key_PageUp));
  connect(flipPrevious_, &QAction::triggered, this, [this] { screen_->PreviousWorkspace(); });
  autoFlip_ = new QAction(QStringLiteral("Auto Flip"), this);
  autoFlip_->setCheckable(true);
  autoFlip_->setShortcut(QKeySequence(Qt::Key_F8));
  connect(autoFlip_, &QAction::triggered, this, &TTessalineMainForm::AutoFlipActionExecute);
  stopAutoFlip_ = new QAction(QStringLiteral("Stop Auto Flip  -  F8"), this);
  stopAutoFlip_->setVisible(false);
  connect(stopAutoFlip_, &QAction::triggered, this, &TTessalineMainForm::AutoFlipActionExecute);
  // Attached to the window as well as to the menu, so the keys do not depend on the menu. F8 has
  // to work while auto flip hides the menu titles.
  for (QAction* a : {tileH_, tileV_, flipNext_, flipPrevious_, autoFlip_})
    addAction(a);

  text(cmd::HotPivots, QStringLiteral("Hot pivots"));
  text(cmd::CalendarDays, QStringLiteral("Calendar days / Bars"));
  connect(Command(cmd::HotPivots), &QAction::triggered, this, &TTessalineMainForm::ToggleHotPivots);
  connect(Command(cmd::CalendarDays), &QAction::triggered, this, &TTessalineMainForm::SetCalendarDays);
  text(cmd::PivotLabels, QStringLiteral("Label pivots"));
  text(cmd::AddText, QStringLiteral("Add text"));
  connect(Command(cmd::PivotLabels), &QAction::triggered, this,
          [this] { ShowTextPalette(PivotLabelsPalette()); });
  connect(Command(cmd::AddText), &QAction::triggered, this, [this] { ShowTextPalette(AddTextPalette()); });
}

void TTessalineMainForm::BuildMenus()
{
  QMenuBar* bar = menuBar();
  QMenu* file = bar->addMenu(cmd::FileMenu);
  Command(cmd::FileMenu)->setMenu(file);
  file->addAction(Command(cmd::PortfolioManager));
  file->addSeparator();
  file->addAction(Command(cmd::NewChart));
  auto* group = file->addAction(QStringLiteral("New Group..."));
  connect(group, &QAction::triggered, this, [this] { screen_->ChooseGroupFolder(); });
  file->addSeparator();
  file->addAction(QStringLiteral("Print Group..."))->setVisible(false);
  file->addAction(Command(cmd::PrintChart));
  auto* setup = file->addAction(QStringLiteral("Print Set&up..."));
  connect(setup, &QAction::triggered, this, &TTessalineMainForm::PrintSetup1Click);
  file->addSeparator();
  auto* exit = file->addAction(QStringLiteral("E&xit"));
  connect(exit, &QAction::triggered, this, &TTessalineMainForm::mnuFileExitClick);
  // The crosshair ends before the states are computed, because it is one of the facts that they
  // are derived from.
  connect(file, &QMenu::aboutToShow, this, [this] {
    EndCrosshair();
    UpdateCommandStates();
  });

  QMenu* edit = bar->addMenu(QStringLiteral("Edit"));
  edit->addAction(undo_);
  // Asked afresh when the menu opens, so the row is right even between two idle ticks.
  connect(edit, &QMenu::aboutToShow, this, [this] { undo_->setEnabled(screen_->CanUndo()); });

  workspacesMenu_ = bar->addMenu(QStringLiteral("Wor&kspaces"));
  for (const QString& c : {cmd::NewWorkspace, cmd::OpenWorkspace, cmd::SaveWorkspace,
                           cmd::SaveWorkspaceAs, cmd::CloseWorkspace})
    workspacesMenu_->addAction(Command(c));
  auto* deleteWs = workspacesMenu_->addAction(QStringLiteral("Delete Workspace..."));
  connect(deleteWs, &QAction::triggered, this, [this] { screen_->DeleteWorkspaceDialog(); });
  workspacesMenu_->addSeparator();
  QAction* fromPortfolio = workspacesMenu_->addAction(QStringLiteral("Build Workspaces from Portfolio..."));
  connect(fromPortfolio, &QAction::triggered, this,
          [this] { TBuildWorkspacesForm::ShowFor(screen_.get(), this); });
  // The object name set below is how BuildToolBars finds this item and hands it to the live panel,
  // which shows it for the matching feed.
  QAction* quoteCom =
    workspacesMenu_->addAction(QStringLiteral("Build Workspaces from QuoteCom Symbol List..."));
  connect(quoteCom, &QAction::triggered, this,
          [this] { TBuildQuoteComWorkspacesForm::ShowFor(screen_.get(), this); });
  quoteCom->setObjectName(QStringLiteral("BuildQuoteComWorkspaces"));
  workspacesMenu_->addSeparator();
  workspacesMenu_->addAction(flipping_);
  workspacesMenu_->addAction(flipPrevious_);
  workspacesMenu_->addAction(flipNext_);
  workspacesMenu_->addAction(autoFlip_);
  auto* interval = workspacesMenu_->addAction(QStringLiteral("Set Auto Flip Interval..."));
  connect(interval, &QAction::triggered, this, &TTessalineMainForm::AutoFlipIntervalClick);
  workspacesMenu_->addSeparator();
  workspacesMenu_->addAction(tileH_);
  workspacesMenu_->addAction(tileV_);
  workspacesMenu_->addAction(cascade_);
  auto* icons = workspacesMenu_->addAction(QStringLiteral("Arrange Icons"));
  connect(icons, &QAction::triggered, this, &TTessalineMainForm::ArrangeIcons);
  workspacesMenu_->addSeparator();
  auto* openLast = workspacesMenu_->addAction(QStringLiteral("Open Last Workspace on Startup"));
  openLast->setObjectName(QStringLiteral("OpenLastWorkspace"));
  openLast->setCheckable(true);
  connect(openLast, &QAction::triggered, this, [](bool on) {
    WriteGlobalBool(QStringLiteral("Open"), QStringLiteral("OpenLast"), on);
  });
  // The check mark is read from the settings each time, so the menu shows a value that was changed
  // in another place.
  connect(workspacesMenu_, &QMenu::aboutToShow, this, [this, openLast] {
    ScreenMenuPopup();
    openLast->setChecked(ReadGlobalBool(QStringLiteral("Open"), QStringLiteral("OpenLast"), false));
  });

  chartMenu_ = bar->addMenu(cmd::ChartMenu);
  Command(cmd::ChartMenu)->setMenu(chartMenu_);
  QMenu* barType = chartMenu_->addMenu(QStringLiteral("&Bar Type"));
  // The blanks inside the captions push the key letters towards a common right edge. The letters
  // are plain text here; no shortcut is set by this loop.
  for (const auto& [c, caption] :
       {std::pair{cmd::OHLCBars, "Normal (OHLC) Bars          (N)"},
        std::pair{cmd::Candles, "Japanese Candle Sticks    (J)"},
        std::pair{cmd::CloseLine, "Line Through Closes         (C)"},
        std::pair{cmd::ColorBars, "Color Bars                         (O)"},
        std::pair{cmd::ColorByPeriod, "Color By Period                 (P)"}}) {
    Command(c)->setText(QString::fromLatin1(caption));
    barType->addAction(Command(c));
  }
  // Adds a row whose work needs a chart window. The window is looked up at the click and not when
  // the menu is built, and with none the row does nothing except refresh the states.
  auto chartWindowItem = [this](const QString& caption, auto run) {
    QAction* a = chartMenu_->addAction(caption);
    connect(a, &QAction::triggered, this, [this, run] {
      if (TChartChildWindow* w = ActiveChartWindow())
        run(w);
      UpdateCommandStates();
    });
    return a;
  };
  chartWindowItem(QStringLiteral("Load &Template..."), [](TChartChildWindow* w) { w->LoadTemplateDialog(); });
  chartMenu_->addAction(Command(cmd::SaveTemplateAs));
  connect(Command(cmd::SaveTemplateAs), &QAction::triggered, this, [this] {
    if (TChartChildWindow* w = ActiveChartWindow())
      w->SaveTemplateAsDialog();
    UpdateCommandStates();
  });
  Command(cmd::ViewBars)->setText(cmd::ViewBars);
  chartMenu_->addAction(Command(cmd::ViewBars));
  connect(Command(cmd::ViewBars), &QAction::triggered, this, [this] {
    if (TChartChildWindow* w = ActiveChartWindow())
      w->ShowBarList();
  });
  chartMenu_->addSeparator();
  auto* setups = new QMenu(QStringLiteral("&Setups"), chartMenu_);
  // The box is passed as a function so that the setups work on the chart active at the time. The
  // three callbacks are taken by position: trade scanner, erase study, show study name.
  BuildSetupsMenu(setups, [this] { return ActiveChartBox(); }, this,
                  {[this] { StartTradeScanner(); }, [this] { EraseStudy(); }, [this] { ShowStudyName(); }});
  Command(cmd::Setups)->setMenu(setups);
  chartMenu_->addAction(Command(cmd::Setups));
  chartMenu_->addSeparator();
  chartMenu_->addAction(Command(cmd::Notes));
  connect(Command(cmd::Notes), &QAction::triggered, this, [this] {
    if (TChartChildWindow* w = ActiveChartWindow())
      w->EditNotes();
  });
  chartMenu_->addAction(Command(cmd::TrainingMode));
  connect(Command(cmd::TrainingMode), &QAction::triggered, this, &TTessalineMainForm::TrainingModeAction);
  chartMenu_->addAction(QStringLiteral("Alerts..."))->setVisible(false);
  chartMenu_->addSeparator();
  QAction* capture = chartWindowItem(QStringLiteral("Capture or Print Image..."),
                                     [](TChartChildWindow* w) { CaptureChartWindow(w); });
  capture->setShortcut(QKeySequence(Qt::Key_F7));
  // Also added to the window, so F7 works without opening the menu.
  addAction(capture);
  // Always enabled; nothing happens without a chart window.
  chartWindowItem(QStringLiteral("Email Chart..."), [](TChartChildWindow* w) { EmailChartWindow(w); });
  Command(cmd::LogScale)->setText(QStringLiteral("Log Scale"));
  chartMenu_->addAction(Command(cmd::LogScale));
  connect(chartMenu_, &QMenu::aboutToShow, this, &TTessalineMainForm::ChartsMenuPopup);

  BuildIndicatorsMenu(bar);
  // The host is created before its menu because the menu builder receives a reference to it. The
  // scans host below follows the same rule, and both are freed in FormDestroy.
  reports_ = std::make_unique<TMainReportHost>(*this);
  QMenu* reportsMenu = bar->addMenu(QStringLiteral("&Reports"));
  BuildReportsMenu(reportsMenu, *reports_, *this);
  BuildStatisticsMenu(bar->addMenu(cmd::StatisticsMenu), *this);
  scans_ = std::make_unique<TMainScanHost>(*this);
  // Takes the reports menu and the menu bar, so scan rows can go into the first and menus of their
  // own onto the second.
  BuildScanMenus(reportsMenu, bar, *scans_, *this);

  QMenu* tools = bar->addMenu(cmd::ToolsMenu);
  Command(cmd::ToolsMenu)->setMenu(tools);
  AddDateToolCommands(tools, *this);
  tools->addSeparator();
  auto* history = tools->addAction(QStringLiteral("Edit Symbol History..."));
  history->setObjectName(QStringLiteral("EditSymbolHistory"));
  connect(history, &QAction::triggered, this, &TTessalineMainForm::EditSymbolHistory);
  auto* tpl = tools->addAction(QStringLiteral("Default Template..."));
  tpl->setObjectName(QStringLiteral("DefaultTemplate"));
  connect(tpl, &QAction::triggered, this, [this] {
    TDefaultTemplateForm form(this);
    form.exec();
  });
  auto* deleteSwings = tools->addAction(QStringLiteral("Delete Swing File..."));
  // The dialog is told whether chart windows are open. Before the screen manager exists the answer
  // is no.
  connect(deleteSwings, &QAction::triggered, this, [this] {
    TSwingControls::DeleteSwingFile(screen_ && !screen_->ChartWindows().empty(), this);
  });
  tools->addAction(Command(cmd::MatrixCycles));
  connect(Command(cmd::MatrixCycles), &QAction::triggered, this, &TTessalineMainForm::ShowMatrixCyclesSetup);
  auto* editCycles = tools->addAction(QStringLiteral("Edit Matrix Cycles..."));
  editCycles->setObjectName(QStringLiteral("Edit Matrix Cycles..."));
  // The form lives on the stack and runs modally, so nothing is kept after it closes.
  connect(editCycles, &QAction::triggered, this, [this] {
    TEditMatrixCyclesForm form(this);
    form.exec();
  });
  auto* email = tools->addAction(QStringLiteral("Configure Email..."));
  connect(email, &QAction::triggered, this, [] {
    TEMailConfigurationForm form;
    form.exec();
  });
  AddToolsMenuItems(tools);
  auto* log = tools->addAction(QStringLiteral("Show Log"));
  connect(log, &QAction::triggered, this, [] {
    if (TLogForm* f = LogForm()) {
      f->show();
      f->raise();
    }
  });
  // The symbol box does not exist yet at this point. The function reads the pointer when a row is
  // chosen, after BuildToolBars has set it.
  AddFeedMenus(tools, [this] { return symbolBox_->currentText().trimmed(); }, this);
  connect(tools, &QMenu::aboutToShow, this, [this] {
    EndCrosshair();
    UpdateCommandStates();
  });

  BuildHelpMenu(bar);
  // Added last, so it stands at the end of the bar; it starts hidden and AutoFlipActionExecute
  // swaps it with the other titles.
  bar->addAction(stopAutoFlip_);  // shown alone while auto flip runs
}

void TTessalineMainForm::BuildToolBars()
{
  topBar_ = addToolBar(QStringLiteral("TopControlBar"));
  topBar_->setObjectName(QStringLiteral("TopControlBar"));
  topBar_->setMovable(false);
  // The function gives null until FormCreate has made the screen manager, and the panel allows for
  // that.
  livePanel_ = new TLiveDataPanel(topBar_, [this] { return screen_.get(); });
  symbolBox_ = livePanel_->SymbolBox();
  intervalBox_ = livePanel_->IntervalBox();
  // The items are found by object name among the window's children, so renaming one in BuildMenus
  // would quietly lose its link. The panel skips items that were not found.
  livePanel_->SetFeedMenuItems(findChild<QAction*>(QStringLiteral("DefaultTemplate")),
                               findChild<QAction*>(QStringLiteral("EditSymbolHistory")),
                               findChild<QAction*>(QStringLiteral("BuildQuoteComWorkspaces")));
  topBar_->addSeparator();
  for (const QString& c : {cmd::NewChart, cmd::OpenWorkspace, cmd::SaveWorkspace, cmd::TileButtons})
    topBar_->addAction(Command(c));
  topBar_->addSeparator();
  alertButton_ = new TAlertButton(topBar_, [this] {
    if (screen_)
      screen_->ShowAlertGrid();
  });
  topBar_->addSeparator();
  // The swing controls get functions for the active window and the commands instead of pointers,
  // so they follow a change of the active chart. Their CommandsChanged signal brings the new
  // states back here.
  swingControls_ = new TSwingControls(this, [this] { return ActiveChartWindow(); },
                                      [this](const QString& name) { return Command(name); });
  swingControls_->AddToToolBar(topBar_);
  connect(swingControls_, &TSwingControls::CommandsChanged, this, [this] { UpdateCommandStates(); });

  docLeft_ = new QToolBar(QStringLiteral("DocLeft"), this);
  docLeft_->setObjectName(QStringLiteral("DocLeft"));
  addToolBar(Qt::LeftToolBarArea, docLeft_);
  // Its buttons come from the dock's table once the palettes' commands exist.
  docRight_ = new QToolBar(QStringLiteral("DocRight"), this);
  docRight_->setObjectName(QStringLiteral("DocRight"));
  addToolBar(Qt::RightToolBarArea, docRight_);
}

void TTessalineMainForm::BuildStatusPanel()
{
  panStatus_ = new QWidget(this);
  panStatus_->setObjectName(QStringLiteral("panStatus"));
  auto* row = new QHBoxLayout(panStatus_);
  row->setContentsMargins(2, 0, 2, 0);
  auto* training = new QLabel(QStringLiteral("T"), panStatus_);
  training->setObjectName(QStringLiteral("TrainingModeLabel"));
  training->setVisible(false);
  row->addWidget(training);
  // Each label is stored in the map under its object name, the key by which the rest of this file
  // writes to it.
  for (const char* name : kPanels) {
    auto* l = new QLabel(panStatus_);
    l->setObjectName(QString::fromLatin1(name));
    l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    l->setMinimumWidth(60);
    // The two file-name panels get twice the stretch of the others, as their names are longer than
    // a price.
    row->addWidget(l, QByteArray(name).contains("FileName") ? 2 : 1);
    panels_.insert(QString::fromLatin1(name), l);
  }
  // This label is not put in the row and stays hidden. It keeps the count as text, which
  // StatusText can read by name.
  auto* count = new QLabel(panStatus_);
  count->setObjectName(QStringLiteral("VisiblebarCountLabel"));
  count->setVisible(false);
  panels_.insert(QStringLiteral("VisiblebarCountLabel"), count);
  statusBar()->addWidget(panStatus_, 1);
  // Decided once while the window is built. With another feed no receiver is registered and
  // quoteComButton_ is not set here.
  if (StoredFeedKind() == FeedKind::QuoteCom) {
    // Two headers define the message number separately; the build stops if they differ, since the
    // event handler could then not recognise the message.
    static_assert(kMsgQuoteComStatus == kQuoteComStatusMessage);
    SetQuoteComStatusReceiver(this);
    // The live panel's status button shows the connection and opens its window.
    quoteComButton_ = livePanel_->StatusButton();
    quoteComButton_->setAutoFillBackground(true);
    connect(livePanel_, &TLiveDataPanel::StatusWindowWanted, this, [this] { OpenQuoteComStatusWindow(this); });
    ShowQuoteComStatus(quoteComButton_);
  }
}

// --- Showing, messages and closing -------------------------------------------

void TTessalineMainForm::showEvent(QShowEvent* event)
{
  QMainWindow::showEvent(event);
  // A window can be shown many times, for example after being minimized, but the start-up work
  // belongs to the first time only.
  if (deferredPosted_)
    return;
  // A log window shown during start-up moves into the frame.
  if (TLogForm* log = LogForm(); log && log->isVisible())
    KeepInWorkArea(log);
  deferredPosted_ = true;
  // Posted and not called, so the show event can finish before the feed connects and workspaces
  // load.
  PostMessageTo(this, kMsgDeferredStart);
  // The endpoint is open before the collector learns of it, so bars sent right after the
  // registration have somewhere to arrive.
  sharedBars_->OpenEndpoint(SharedBarEndpointName(GetRootDir()));
  sharedBars_->RegisterWithCollector();
  lastChildCount_ = 0;
}

// Posted messages are told apart by number and are finished here by returning true; the rest goes
// to QMainWindow, which needs its own events.
bool TTessalineMainForm::event(QEvent* event)
{
  switch (PostedMessageNumber(event)) {
  case kMsgDeferredStart:
    DeferredStart();
    return true;
  case kMsgQuoteComStatus:
    ++quoteComStatusCount_;
    ShowQuoteComStatus(quoteComButton_);
    return true;
  // The two parameters of the message are narrowed to 32 bits and passed on in order, the first
  // one first.
  case kMsgOpenChart: {
    const auto* m = static_cast<const TPostedMessage*>(event);
    screen_->OpenChartFromScan(int32_t(m->WParam()), int32_t(m->LParam()));
    return true;
  }
  default:
    break;
  }
  return QMainWindow::event(event);
}

void TTessalineMainForm::DeferredStart()
{
  // Lets the window paint before the feed is started, which can take a while.
  QCoreApplication::processEvents();
  // With no feed configured the program counts as connected, so the workspace and the alert list
  // are not treated as if a connection had failed. This runs before both, as each is given the
  // result.
  connected_ = StoredFeedKind() == FeedKind::None ? true : StartFeed();
  CreateAlertList();
  // Created before the workspace is opened, so a quote window in it finds its records.
  if (!quotes_)
    quotes_ = std::make_unique<TQuoteRecordList>();
  if (ReadGlobalBool(QStringLiteral("Open"), QStringLiteral("OpenLast"), false)) {
    screen_->OpenLastWorkspace(connected_);
    // At the first start the workspace's windows were placed for another
    // frame: they share this one.
    if (!placementStored_) {
      // Pending layout events are handled first, because tiling divides the size that the work
      // area has at that moment.
      QCoreApplication::processEvents();
      screen_->TileVertical();
    }
  }
  // Set after the workspace is open, so code that tests it knows the whole start-up is done.
  deferredDone_ = true;
  UpdateCommandStates();
}

void TTessalineMainForm::ShowMatrixCyclesSetup()
{
  EndCrosshair();
  if (TChartChildWindow* w = ActiveChartWindow())
    w->ShowMatrixCyclesDialog();
}

void TTessalineMainForm::CreateAlertList()
{
  // A second call leaves the existing list and its alerts alone.
  if (alerts_)
    return;
  alerts_ = std::make_unique<TAlertList>(screen_.get(), connected_);
  // This path passes the chart box along with the bar, whereas the shared bars in FormCreate pass
  // null for it. Both end in the same NewBar.
  SetLiveBarAlertSink([this](const TBar& bar, const QString& symbol, const QString& interval, TQvChartBox* box) {
    if (alerts_)
      alerts_->NewBar(symbol, interval, box, bar);
  });
}

void TTessalineMainForm::FlashAlertButton()
{
  if (alertButton_)
    alertButton_->Flash();
}

// Returns true when the configured feed is connected. With no feed it returns false, but
// DeferredStart does not call it in that case.
bool TTessalineMainForm::StartFeed()
{
  switch (StoredFeedKind()) {
  case FeedKind::InteractiveBrokers:
    return ConnectInteractiveBrokers();
  case FeedKind::QuoteCom:
    if (!ConnectQuoteCom())
      return false;
    // An existing connection is kept, and only without one does the status form try to connect.
    return QuoteComConnected() || QuoteComStatusForm()->Connect();
  case FeedKind::ESignal:
    return EnsureESignalConnected();
  case FeedKind::None:
    break;
  }
  return false;
}

void TTessalineMainForm::closeEvent(QCloseEvent* event)
{
  // The workspace can refuse to close, and then the event is ignored and the window stays open
  // with its placement unsaved.
  if (!screen_->CloseWorkspace()) {
    event->ignore();
    return;
  }
  SaveWindowPlacement();
  event->accept();
}

void TTessalineMainForm::resizeEvent(QResizeEvent* event)
{
  QMainWindow::resizeEvent(event);
  // Without an active chart there is nothing to lay out again, and the screen manager may not
  // exist yet when the first resize arrives.
  if (ActiveChartBox())
    screen_->RelayoutActiveChart();
}

void TTessalineMainForm::mnuFileExitClick() { close(); }

void TTessalineMainForm::EditSymbolHistory()
{
  livePanel_->EditSymbolHistory();
}

void TTessalineMainForm::AutoFlipIntervalClick()
{
  // The interval is changed only after OK; another way of closing the form keeps the present one.
  TGetIntegerForm form(this);
  if (form.Execute(QStringLiteral("Auto Flipping"), QStringLiteral("Interval (seconds):"), 60, 1,
                   screen_->AutoFlipInterval()) == mrOk)
    screen_->SetAutoFlipInterval(form.Value());
}

// --- Placement -----------------------------------------------------------------

void TTessalineMainForm::LoadWindowPlacement()
{
  // If there is no primary screen, a 1024 by 768 rectangle stands in so that the computation has a
  // size to work with.
  QScreen* primary = QGuiApplication::primaryScreen();
  const QRect screen = primary ? primary->geometry() : QRect(0, 0, 1024, 768);
  const QRect workArea = primary ? primary->availableGeometry() : screen;
  QList<QRect> screens;
  for (QScreen* s : QGuiApplication::screens())
    screens << s->geometry();
  const TStoredPlacement stored = ReadStoredPlacement();
  // Remembered for DeferredStart, which tiles the opened workspace when there was no stored
  // placement.
  placementStored_ = HasStoredPlacement(stored);
  const TPlacementResult r = ComputePlacement(stored, screen, workArea, screens, geometry());
  // -1 means "leave as it is" for each value on its own. With Left 40 and Top -1 the window moves
  // to x 40 and keeps its y; with both -1 it is not moved at all. Width and height follow the same
  // rule.
  if (r.Left != -1 || r.Top != -1)
    move(r.Left != -1 ? r.Left : x(), r.Top != -1 ? r.Top : y());
  if (r.Width != -1 || r.Height != -1)
    resize(r.Width != -1 ? r.Width : width(), r.Height != -1 ? r.Height : height());
  // The numbers are those that SaveWindowPlacement writes: 1 minimized, 2 maximized, 0 normal.
  // Another value leaves the window state alone.
  if (r.State == 1)
    setWindowState(Qt::WindowMinimized);
  else if (r.State == 2)
    setWindowState(Qt::WindowMaximized);
  else if (r.State == 0)
    setWindowState(Qt::WindowNoState);
}

void TTessalineMainForm::SaveWindowPlacement()
{
  // Minimized is tested first because a window can be minimized and maximized at once; it is then
  // stored as 1.
  const int state = isMinimized() ? 1 : isMaximized() ? 2 : 0;
  WriteStoredPlacement(state, geometry());
}

// --- Active chart and command states -------------------------------------------

TQvChartBox* TTessalineMainForm::ActiveChartBox() const { return activeBox_.data(); }

// The box is stored before the update, since the facts are read from it. Null is allowed and gives
// the states for no chart.
void TTessalineMainForm::SetActiveChartBox(TQvChartBox* box)
{
  activeBox_ = box;
  UpdateCommandStates();
}

// Asked from the screen manager, so the window can be null while activeBox_ is still set, or
// before the manager exists.
TChartChildWindow* TTessalineMainForm::ActiveChartWindow() const
{
  return screen_ ? screen_->ActiveChartWindow() : nullptr;
}

TQvState* TTessalineMainForm::ActiveChartState() const
{
  TQvChartBox* box = ActiveChartBox();
  return box ? &box->State() : nullptr;
}

// The last bar's number equals the bar count here; without a chart it is 0.
int32_t TTessalineMainForm::ActiveChartLastBar() const
{
  TQvChartBox* box = ActiveChartBox();
  return box && box->Chart() ? box->Chart()->BarCount() : 0;
}

// Collects in one value what the command states depend on, so that ComputeCommandStates needs no
// access to the window. Fields without a chart keep their defaults.
TChartFacts TTessalineMainForm::CurrentFacts() const
{
  TChartFacts f;
  TQvChartBox* box = ActiveChartBox();
  // True only if the box also has a chart loaded. The lines below rely on this: each use of box
  // after the block is guarded by f.Chart.
  f.Chart = box && box->Chart();
  if (f.Chart) {
    f.Interval = box->IntervalLetter();
    f.MouseMode = box->State().MouseMode();
    f.BarType = box->State().BarTypeNumber();
    f.ThickBars = box->State().ThickBars();
    f.Zoomed = box->State().Zoomed();
    f.HotPivots = box->HotPivots();
    f.TrainingMode = box->IsTraining();
    f.AutoUpdateOrLive = box->Settings().Live;
    f.SwingsShown = box->State().SwingsShown();
    // A chart without a swings manager keeps the default swing facts.
    if (const TSwingsManager* sw = box->SwingsManager()) {
      f.Primary = sw->HasPrimary();
      f.Reference = sw->HasReference();
      f.AutoSwings = sw->Kind() == TSwingsManager::kATRKind;
      f.ManualSwings = sw->Kind() == TSwingsManager::kManualKind;
      f.PrimaryDegree = sw->PrimarySeries();
      f.ReferenceDegree = sw->ReferenceSeries();
      f.PrimaryStored = sw->PrimaryStored();
      f.ReferenceStored = sw->ReferenceStored();
    }
    // The window knows more than the box: live is true if either says so, while the training flag
    // of the window replaces the one read from the box.
    if (TChartChildWindow* w = ActiveChartWindow()) {
      f.CanSaveTemplate = ChartWindowCanSaveTemplate(w);
      f.AutoUpdateOrLive = f.AutoUpdateOrLive || ChartWindowAutoUpdating(w);
      f.TrainingMode = ChartWindowTraining(w);
    }
  }
  f.CalendarDays = f.Chart && box->State().CalendarDays();
  f.LogScale = f.Chart && box->LogScale();
  f.IndicatorsShown = f.Chart && box->ShowIndicators();
  f.ToolWindowOpen = toolWindowOpen_;
  f.CrosshairOn = crosshairOn_;
  // Before the screen manager exists the last bar display counts as on; the other screen facts
  // count as false.
  f.LastBarDisplay = screen_ ? screen_->LastBarDisplay() : true;
  f.HasWindows = screen_ && screen_->HasWindows();
  f.HasWorkspaceFile = screen_ && screen_->HasWorkspaceFile();
  f.EditPrimaryChecked = editPrimaryChecked_;
  return f;
}

// The leading :: picks the free function. Without it the name would mean this member, which takes
// no argument.
QString TTessalineMainForm::StatisticsMenuHint() const { return ::StatisticsMenuHint(CurrentFacts()); }

// The central refresh: facts are gathered once and handed to the actions, the swing controls and
// the menu hint, so they all judge the same state.
void TTessalineMainForm::UpdateCommandStates()
{
  // While a tool window is open the states stay frozen, as an update would enable the docks again
  // under it. This also covers calls made before the screen manager exists.
  if (toolWindowOpen_ || !screen_)
    return;
  const TChartFacts facts = CurrentFacts();
  ApplyCommandStates(ComputeCommandStates(facts));
  if (facts.Chart)
    UpdateTimeCountsSection();
  if (alertButton_)
    alertButton_->SetDisconnected(alerts_ && alerts_->HasDisconnectedAlerts());
  if (swingControls_)
    swingControls_->UpdateCommandStates(facts);
  if (QAction* stats = Command(cmd::StatisticsMenu))
    stats->setStatusTip(::StatisticsMenuHint(facts));
  // Read back after the states were applied; it is a fact for the next round, so the user's choice
  // carries over from one update to the next.
  if (QAction* p = Command(cmd::EditPrimary))
    editPrimaryChecked_ = p->isChecked();
  if (undo_)
    undo_->setEnabled(screen_->CanUndo());
  // Comes last so that the training buttons have the final word over the general states just set.
  if (docRight_)
    ApplyTrainingButtons();
}

void TTessalineMainForm::ApplyCommandStates(const TCommandStates& states)
{
  for (const auto& [name, s] : states) {
    // The status panel is a widget and not an action, so its visibility is set directly.
    if (name == cmd::StatusPanel) {
      panStatus_->setVisible(s.Visible);
      continue;
    }
    // A state whose name has no action is skipped.
    QAction* a = Command(name);
    if (!a)
      continue;
    a->setEnabled(s.Enabled);
    a->setVisible(s.Visible);
    // SetsChecked tells a state that decides the check mark from one that leaves it alone.
    // setChecked does not emit triggered, so the command itself is not run from here.
    if (a->isCheckable() && s.SetsChecked)
      a->setChecked(s.Checked);
  }
  // The tool docks' other buttons follow the drawing-tools state, so they come
  // back after a tool window disabled them.
  if (const auto tools = states.find(cmd::DrawingTools); tools != states.end())
    for (QToolBar* dock : {docLeft_, docRight_})
      if (dock)
        for (QAction* a : dock->actions())
          if (commands_.value(a->objectName()) != a)
            a->setEnabled(tools->second.Enabled);
  // These actions are not in the command table, so their states come straight from the screen
  // manager.
  const bool windows = screen_->HasWindows();
  tileH_->setEnabled(windows);
  tileV_->setEnabled(windows);
  autoFlip_->setEnabled(screen_->HasWorkspaceFile());
  flipNext_->setEnabled(screen_->Flipping() && !toolWindowOpen_);
  flipPrevious_->setEnabled(screen_->Flipping() && !toolWindowOpen_);
  flipping_->setChecked(screen_->Flipping());
}

// Does for the workspace menu what the general update does, but without the tool-window test, so
// the rows are right even while that mode holds the other commands.
void TTessalineMainForm::ScreenMenuPopup()
{
  const bool windows = screen_->HasWindows();
  for (QAction* a : {cascade_, tileH_, tileV_})
    a->setEnabled(windows);
  Command(cmd::TileButtons)->setEnabled(windows);
  flipping_->setChecked(screen_->Flipping());
  flipNext_->setEnabled(screen_->Flipping());
  flipPrevious_->setEnabled(screen_->Flipping());
  autoFlip_->setEnabled(screen_->HasWorkspaceFile());
  autoFlip_->setChecked(screen_->AutoFlipRunning());
  stopAutoFlip_->setVisible(screen_->AutoFlipRunning());
}

// The check marks are set from the chart's bar type after the general update, so one is down for a
// known type. For type 0 it is the candles row.
void TTessalineMainForm::ChartsMenuPopup()
{
  UpdateCommandStates();
  if (TQvChartBox* box = ActiveChartBox()) {
    const int type = box->State().BarTypeNumber();
    Command(cmd::OHLCBars)->setChecked(type == 2);
    Command(cmd::Candles)->setChecked(type == 0);
    Command(cmd::ColorByPeriod)->setChecked(type == 4);
    Command(cmd::ColorBars)->setChecked(type == 3);
    Command(cmd::CloseLine)->setChecked(type == 1);
  }
}

// The chart is repainted only if the state reports true. The marks are set again in either case,
// because the click has flipped one of them: choosing the current type would otherwise uncheck it.
void TTessalineMainForm::SetBarType(int type)
{
  TQvChartBox* box = ActiveChartBox();
  if (!box)
    return;
  if (box->State().SetBarType(type))
    screen_->RepaintActiveChart();
  ChartsMenuPopup();
}

// Brings the buttons in line with the active chart's own state, and without a chart they go up.
// Setting a check mark does not run its command, so a projection or pivot button that is down is
// applied explicitly.
void TTessalineMainForm::SyncChartButtons()
{
  TQvChartBox* box = ActiveChartBox();
  QAction* cd = Command(cmd::CalendarDays);
  cd->setChecked(box && box->State().CalendarDays());
  // The calendar-days button shows for a loaded chart whose interval letter is D, and is hidden
  // for the others.
  cd->setVisible(box && box->Chart() && box->IntervalLetter() == 'D');
  UpdateTimeCountsSection();
  Command(cmd::PDL)->setChecked(box && box->State().DayProjectionShown());
  if (PdlDown())
    ApplyDayProjection();
  Command(cmd::DPL)->setChecked(box && box->State().DailyPivotsShown());
  if (DplDown())
    ApplyDailyPivots();
}

void TTessalineMainForm::AppIdle()
{
  if (!screen_)
    return;
  // Open charts are marked only when the number of tabs has changed since the last tick, so the
  // four calls a second stay cheap.
  const int count = screen_->TabCount();
  if (count != lastChildCount_)
    screen_->MarkOpenCharts();
  lastChildCount_ = count;
  undo_->setEnabled(screen_->CanUndo());
}

// --- Status panel ----------------------------------------------------------------

QString TTessalineMainForm::StatusText(const QString& panel) const
{
  // An unknown panel name gives an empty text.
  QLabel* l = panels_.value(panel);
  return l ? l->text() : QString();
}

void TTessalineMainForm::ShowVisibleBarCount()
{
  TQvChartBox* box = ActiveChartBox();
  // A box can exist without a view; the old count then stays.
  if (box && box->View())
    panels_.value(QStringLiteral("VisiblebarCountLabel"))->setText(box->View()->VisibleBarsText());
}

void TTessalineMainForm::ShowStatusDate(const QString& text)
{
  panels_.value(QStringLiteral("panDate"))->setText(text);
}

// The price is remembered even with the crosshair off, so ShowBarInStatus can put it back after it
// has rewritten the panels.
void TTessalineMainForm::ShowStatusPrice(const QString& text)
{
  crosshairPrice_ = text;
  if (crosshairOn_)
    panels_.value(QStringLiteral("panSwingFileName"))->setText(text);
}

void TTessalineMainForm::ShowOpenPriceText(const QString& text)
{
  panels_.value(QStringLiteral("panOpen"))->setText(text);
}

// Fills the panels in layers: first date and prices, then either the drawing tool's texts or the
// swing and study names, and last the crosshair price, which overrides the panel it shares.
void TTessalineMainForm::ShowBarInStatus(int32_t bar)
{
  ShowVisibleBarCount();
  TQvChartBox* box = ActiveChartBox();
  if (!box || !box->Chart())
    return;
  TChart* chart = box->Chart();
  auto set = [this](const char* name, const QString& text) {
    panels_.value(QString::fromLatin1(name))->setText(text);
  };
  set("panDate", chart->BarLongDateText(bar));
  QLabel* number = panels_.value(QStringLiteral("panBarNumber"));
  // A position past the last bar has a date but no prices, so the price panels are emptied and the
  // date stays.
  if (bar > chart->BarCount()) {
    for (const char* p : {"panOpen", "panHigh", "panLow", "panClose", "panChange", "panRange", "panBarNumber"})
      set(p, QString());
    number->setToolTip(QStringLiteral("Bar Number"));
  } else {
    // The chart's texts carry their "H ", "L ", "C ", "O " and "R " already.
    set("panHigh", chart->HighText(bar));
    set("panLow", chart->LowText(bar));
    set("panClose", chart->CloseText(bar));
    set("panOpen", chart->OpenText(bar));
    set("panRange", chart->RangeText(bar));
    set("panChange", chart->ChangeText(bar));
    // Bars are counted back from the end: with 500 bars, bar 480 shows 20 and the last bar shows
    // 0.
    number->setText(QString::number(chart->BarCount() - bar));
    const QString visible = box->View() ? box->View()->VisibleBarsText() : QString();
    number->setToolTip(QStringLiteral("Bar Number (") + visible + QStringLiteral(" visible)"));
  }
  TLineTool* tool = CurrentLineTool();
  // Both parts are needed, as the mouse mode can be set without a current tool. An empty tool text
  // leaves its panel as it was.
  if (box->State().MouseMode() == mmDrawingTool && tool) {
    for (const auto& [panel, text] : {std::pair{"panSwingFileName", tool->LabelText1()},
                                      std::pair{"panRefFileName", tool->LabelText2()}}) {
      if (text.isEmpty())
        continue;
      QLabel* l = panels_.value(QString::fromLatin1(panel));
      l->setText(text);
      l->setStyleSheet(QStringLiteral("color: blue"));
      l->setToolTip(QString());
    }
  } else {
    ShowSwingFileNames();
    ShowStudyName();
  }
  // Runs after both branches above, since each of them may have written to the same panel.
  if (crosshairOn_) {
    QLabel* primary = panels_.value(QStringLiteral("panSwingFileName"));
    primary->setText(crosshairPrice_);
    primary->setStyleSheet(QStringLiteral("color: blue"));
  }
}

// Gives an empty text without swings. The bar used is the marker's, not the one under the mouse.
QString TTessalineMainForm::SwingRatiosAtMarker() const
{
  TQvChartBox* box = ActiveChartBox();
  const TSwingsManager* sw = box ? box->SwingsManager() : nullptr;
  if (!sw)
    return QString();
  double r = 0, a = 0;
  sw->RatiosAtBar(sw->PrimarySeries(), box->MarkerBarNumber(), r, a);
  return SwingRatiosText(r, a);
}

// A name in red marks swings that were modified, and black the others. Without swings the text is
// emptied, so names of an earlier chart do not remain.
void TTessalineMainForm::ShowSwingFileNames()
{
  TQvChartBox* box = ActiveChartBox();
  if (!box)
    return;
  const TSwingsManager* sw = box->SwingsManager();
  QLabel* primary = panels_.value(QStringLiteral("panSwingFileName"));
  QLabel* reference = panels_.value(QStringLiteral("panRefFileName"));
  const bool hasPrimary = sw && sw->HasPrimary();
  primary->setText(hasPrimary ? sw->PrimaryName() : QString());
  primary->setStyleSheet(hasPrimary && sw->PrimaryModified() ? QStringLiteral("color: red")
                                                              : QStringLiteral("color: black"));
  primary->setToolTip(QStringLiteral("Primary Swings"));
  // The marker's ratios replace the name in the same panel, and the colour set above is kept. The
  // tooltip tells which of the two is shown.
  if (hasPrimary && box->State().MarkerShown()) {
    primary->setText(SwingRatiosAtMarker());
    primary->setToolTip(QStringLiteral("Ratios at marker position"));
  }
  const bool hasReference = sw && sw->HasReference();
  reference->setText(hasReference ? sw->ReferenceName() : QString());
  reference->setStyleSheet(hasReference && sw->ReferenceModified() ? QStringLiteral("color: red")
                                                                    : QStringLiteral("color: black"));
  reference->setToolTip(QStringLiteral("Reference Swings"));
}

void TTessalineMainForm::EraseStudy()
{
  TQvChartBox* box = ActiveChartBox();
  if (!box)
    return;
  // The study is cleared before the names are rewritten, and the repaint comes last so the chart
  // is drawn without it.
  box->ClearStudy();
  // The study's name leaves the status panel; the swing files' names come back.
  for (const char* p : {"panSwingFileName", "panRefFileName"})
    panels_.value(QString::fromLatin1(p))->clear();
  ShowSwingFileNames();
  box->Invalidate();
}

// Without hits the panel is left alone, so the reference swing name put there before stays.
// Callers therefore show the swing names first and this second.
void TTessalineMainForm::ShowStudyName()
{
  TQvChartBox* box = ActiveChartBox();
  if (!box || !box->Hits())
    return;
  QLabel* reference = panels_.value(QStringLiteral("panRefFileName"));
  reference->setText(box->StudyName());
  reference->setStyleSheet(QStringLiteral("color: purple"));
}

// --- Tool protocol -----------------------------------------------------------------

void TTessalineMainForm::CancelTool()
{
  TQvChartBox* box = ActiveChartBox();
  if (!box)
    return;
  // Looked up with findChild so that cancelling a tool does not create the palette just to release
  // its buttons.
  if (auto* palette = findChild<TfrmFibPrice*>(QStringLiteral("TfrmFibPrice")))
    palette->ReleaseToolButtons();
  ReleaseFibSetButtons();
  EndCrosshair();
  // Read after the crosshair has ended, so the mode is that of the tool itself. The new mode is
  // derived from it and is not simply set to 0.
  const uint8_t mode = box->State().MouseMode();
  box->State().SetMouseMode(MouseModeAfterToolRelease(mode));
  // Noted before the tool is freed, because the repaint below depends on it. Without a tool and in
  // mode 0 there is nothing on the chart to remove.
  const bool hadTool = CurrentLineTool() != nullptr;
  FreeCurrentLineTool();
  // The default-mouse-mode button goes down, the cut-off button up.
  if (QAction* arrow = docLeft_->findChild<QAction*>(QStringLiteral("xcmdArrow")))
    arrow->setChecked(true);
  if (auto* cutoff = docRight_->findChild<QToolButton*>(QStringLiteral("TrainingModeCutoffButton")))
    cutoff->setDown(false);
  box->unsetCursor();
  if (mode != 0 || hadTool)
    screen_->RepaintActiveChart();
}

// The member prepares the window and then calls the free function of the same name, which the ::
// selects; without it the method would call itself.
void TTessalineMainForm::StartEraser(int mode)
{
  SetupForNewTool();
  ::StartEraser(ActiveChartBox(), mode);
  // Mode 2 does not wait for the mouse: the chart is laid out again at once and the arrow command
  // puts the default mode back.
  if (mode == 2) {
    screen_->RelayoutActiveChart();
    xcmdArrowClick();
  }
}

void TTessalineMainForm::StartParallelTool(const TLine& line)
{
  SetupForNewTool();
  ::StartParallelTool(ActiveChartBox(), line);
}

// Run before each new tool so that it starts with no popup, crosshair or other palette in its way.
// The order lets EndCrosshair restore the mouse mode before the new tool sets its own.
void TTessalineMainForm::SetupForNewTool()
{
  screen_->DetachActiveChartPopup();
  EndCrosshair();
  HideToolWindows();
  if (TQvChartBox* box = ActiveChartBox())
    box->setCursor(Qt::ArrowCursor);
}

// Enters the mode in which a palette or auto flip holds the window. It has to be matched by
// EndToolWindow, which is what enables the windows and docks again.
void TTessalineMainForm::BeginToolWindow()
{
  DisableToolDocks();
  // Set before the facts are read below, as ToolWindowOpen is one of them.
  toolWindowOpen_ = true;
  screen_->DisableInactiveWindows();
  // The other states stay as they were while the palette is open; the
  // reports wait for it to close.
  const TCommandStates states = ComputeCommandStates(CurrentFacts());
  // Only these commands are updated by hand, since UpdateCommandStates returns at once from now
  // on. Their names have to be in the state table: at throws for one that is missing.
  for (const QString& k : ReportCommands() + RhythmZoneCommands())
    if (QAction* a = Command(k))
      a->setEnabled(states.at(k).Enabled);
}

void TTessalineMainForm::EndToolWindow()
{
  // Cleared first, so a palette that hides while this runs does not call in here a second time.
  cppPaletteOpen_ = false;
  screen_->EnableAllWindows();
  // Has to be false before the update, which does nothing while it is true. That update is what
  // brings the docks back.
  toolWindowOpen_ = false;
  UpdateCommandStates();
}

void TTessalineMainForm::HideToolWindows()
{
  // The palettes are found by object name among the top-level windows, so those names are part of
  // the contract. The text and price palettes are hidden and kept, while the date tools are closed
  // so that their own closing code runs.
  for (QWidget* w : QApplication::topLevelWidgets()) {
    const QString name = w->objectName();
    if (name == QLatin1String("TfrmPivotLabels") || name == QLatin1String("TfrmAddText") ||
        (name == QLatin1String("TfrmFibPrice") && !cppPaletteOpen_))
      w->hide();
    else if ((name == QLatin1String("TTimeBetweenDatesForm") ||
              name == QLatin1String("TCompareTwoSwingsForm") ||
              name == QLatin1String("TfrmFuturePastDates")) &&
             w->isVisible())
      w->close();
  }
}

// Disables each button on both docks, including those outside the command table.
// ApplyCommandStates enables these again from the drawing-tools state.
void TTessalineMainForm::DisableToolDocks()
{
  for (QToolBar* dock : {docLeft_, docRight_})
    for (QAction* a : dock->actions())
      a->setEnabled(false);
}

// --- Price projections -----------------------------------------------------------

void TTessalineMainForm::BuildFibPriceTools()
{
  // Uses ToolChartWindow and not the active window, so a command from a palette still finds the
  // chart while the palette has the focus.
  auto activeBox = [this]() -> TQvChartBox* {
    TChartChildWindow* w = ToolChartWindow();
    return w ? w->ChartBox() : nullptr;
  };
  // The functions are called when a command runs. That is why the "Auto" box can be made further
  // down, and why autoFib_ is tested for null.
  const QList<QAction*> actions = AddFibPriceActions(
    this, activeBox, [this] { return autoFib_ && autoFib_->isChecked(); },
    [this](const QString& command) { PrepareFibPriceCommand(command); });
  // "End Of Wave Price" on the left dock; the Ret, App and Exp buttons with
  // their "Auto" box on the top bar.
  auto* panel = new QWidget(this);
  panel->setObjectName(QStringLiteral("Panel2"));
  auto* row = new QHBoxLayout(panel);
  row->setContentsMargins(2, 0, 2, 0);
  row->setSpacing(1);
  // The set buttons: the palette's commands, with their ratio-set sections.
  const std::pair<const char*, const char*> names[] = {
      {"Ret Up", "cmdRETup"}, {"Ret Dn", "cmdRETdn"}, {"App Up", "cmdAPPup"},
      {"App Dn", "cmdAPPdn"}, {"Exp Up", "cmdEXPup"}, {"Exp Dn", "cmdEXPdn"}};
  // Builds one set button: it runs its action on a click and also after another ratio set was
  // chosen. Section and extension are stored as properties, to be read when the set menu is
  // opened.
  auto addSetButton = [this, panel, row](QAction* a, const char* name, const char* section, const char* ext) {
    TSelectSetSpeedButton* button = QByteArray(name) == "FastFibTButton"
                                        ? new TSelectFibTimeSpeedButton(panel)
                                        : new TSelectSetSpeedButton(panel);
    button->setDefaultAction(a);
    connect(button, &TSelectSetSpeedButton::OnSelectionChange, a, &QAction::trigger);
    button->setObjectName(QString::fromLatin1(name));
    button->setProperty("SetSection", QString::fromLatin1(section));
    button->setProperty("SetExtension", QString::fromLatin1(ext));
    button->setToolTip(QStringLiteral("No Set"));
    // The flag tells a right press (true) from a normal press (false); both go to the same
    // handler.
    connect(button, &TToolDockButton::RightPressed, this, [this, button] { FibButtonPressed(button, true); });
    connect(button, &QToolButton::pressed, this, [this, button] { FibButtonPressed(button, false); });
    row->addWidget(button);
    fibSetButtons_ << button;
  };
  for (QAction* a : actions)
    for (const auto& [command, name] : names)
      if (a->objectName() == QLatin1String(command)) {
        // The extension is the three letters after "cmd", so "cmdRETup" gives "RET" and shares it
        // with "cmdRETdn". The two expansion buttons get a section name here and the others an
        // empty one.
        const bool exp = QByteArray(name).startsWith("cmdEXP");
        const QByteArray ext = QByteArray(name).mid(3, 3);
        addSetButton(a, name, exp ? "FibPriceExpRatios" : "", ext.constData());
      }
  QAction* fastFib = new QAction(QStringLiteral("Fast FibT"), panel);
  fastFib->setObjectName(QStringLiteral("FastFibTButton"));
  connect(fastFib, &QAction::triggered, this, [this] {
    CancelTool();  // the default-mouse-mode button goes down first
    StartOnActiveBox([this] { return ActiveChartBox(); }, [this] { SetupForNewTool(); },
                     ToolMaker<TAutoFibTimeTool>());
  });
  addSetButton(fastFib, "FastFibTButton", "AnyNonBlank", "fft");
  autoFib_ = new QCheckBox(QStringLiteral("Auto"), panel);
  autoFib_->setObjectName(QStringLiteral("AutoFibCheckBox"));
  row->addWidget(autoFib_);
  connect(autoFib_, &QCheckBox::toggled, this, &TTessalineMainForm::UpdateAutoFibSections);
  // toggled is not emitted for the starting state, so the sections are set once by hand.
  UpdateAutoFibSections();
  // On a second row of the top, so the full first row does not hide it.
  addToolBarBreak(Qt::TopToolBarArea);
  QToolBar* fibBar = addToolBar(QStringLiteral("FibPanel"));
  fibBar->setObjectName(QStringLiteral("FibPanel"));
  fibBar->setMovable(false);
  fibBar->addWidget(panel);

  // The palette reports back through plain functions. Those that can run during teardown test
  // screen_ first, because the palette may close after the screen manager is gone.
  TfrmFibPrice* palette = FibPricePalette(this, activeBox);
  palette->DisableToolDocks = [this] { DisableToolDocks(); };
  palette->DetachChartPopup = [this] {
    if (screen_)
      screen_->DetachActiveChartPopup();
  };
  // Takes the new state from the palette as given; ToggleHotPivots is the way in the other
  // direction, from the dock button to the palettes.
  palette->HotPivotsCommand = [this](bool on) {
    if (TQvChartBox* box = ActiveChartBox())
      box->SetHotPivots(on);
    UpdateCommandStates();
  };
  palette->Closed = [this] {
    if (!screen_)
      return;  // the main window is going
    CancelTool();  // the default mouse mode
    // The popup is given back by a posted message, so it happens after the palette has finished
    // closing.
    if (TChartChildWindow* w = ActiveChartWindow())
      PostMessageTo(w, kMsgReattachPopup);
  };
  // Hiding ends the tool-window mode only if this palette began it. The flag keeps other reasons
  // for hiding from ending a mode that something else has started.
  palette->Hidden = [this] {
    if (cppPaletteOpen_ && screen_)
      EndToolWindow();
  };
  // A finished or cancelled tool gives the docks back, unless a palette holds the chart.
  AddLineToolEndListener(this, [this] { UpdateCommandStates(); });
}

// The null function is given because the palette was made in BuildFibPriceTools with the real one.
TfrmFibPrice* TTessalineMainForm::FibPrice()
{
  return FibPricePalette(this, nullptr);
}

// Can be null when there is no screen manager or the current tab holds no chart.
TChartChildWindow* TTessalineMainForm::ToolChartWindow() const
{
  // While a dialog of the program is active no MDI window is: the chart of
  // the current tab is the one the tools work on.
  if (TChartChildWindow* w = ActiveChartWindow())
    return w;
  return screen_ ? AsChartWindow(screen_->WindowOfTab(chartsTab_->currentIndex())) : nullptr;
}

void TTessalineMainForm::PrepareFibPriceCommand(const QString& command)
{
  // The palette command enters tool-window mode, and the other commands start a tool at once. Each
  // command passes here before it runs.
  if (command == QLatin1String("ShowCppPalette")) {
    HideToolWindows();
    // The chart is looked up before BeginToolWindow disables windows, and is then enabled again as
    // the one that the palette works on.
    TChartChildWindow* chart = ToolChartWindow();
    BeginToolWindow();
    if (chart)
      chart->setEnabled(true);  // the palette's chart stays in use
    if (TQvChartBox* box = ActiveChartBox())
      box->setCursor(Qt::ArrowCursor);
    // Set after HideToolWindows, so an older palette is hidden as usual, and from here on it is
    // protected from being hidden there.
    cppPaletteOpen_ = true;
    return;
  }
  // The wave-price command leaves out the cancel, so the default-mode button does not go down for
  // it.
  if (command != QLatin1String("End Of Wave Price"))
    CancelTool();  // the default-mouse-mode button goes down first
  SetupForNewTool();
}

// With start the action is triggered, as if the user had chosen it. Otherwise the same preparation
// is made here and the palette is opened with false.
void TTessalineMainForm::ShowCppPalette(bool start)
{
  if (start) {
    if (QAction* a = findChild<QAction*>(QStringLiteral("ShowCppPalette")))
      a->trigger();
    return;
  }
  PrepareFibPriceCommand(QStringLiteral("ShowCppPalette"));
  ShowCppPaletteOf(FibPrice(), false);
}

void TTessalineMainForm::LoadCppHistogram(int32_t number)
{
  TChartChildWindow* w = ToolChartWindow();
  TQvChartBox* box = w ? w->ChartBox() : nullptr;
  // Without a chart to work on, the number is dropped and no form is opened.
  if (!box)
    return;
  CppGridFormOf(box)->LoadHistogram(number);
  ShowCppBoxOf(box);
}

// A no-op while the crosshair is off, so callers can use it without asking first.
void TTessalineMainForm::EndCrosshair()
{
  if (crosshairOn_)
    ToggleCrosshair();
}

void TTessalineMainForm::ToggleCrosshair()
{
  // The flag is turned before the window is told, so both get the new value. A box inside a chart
  // window is switched through that window, and one without a window by its mouse mode.
  crosshairOn_ = !crosshairOn_;
  if (TQvChartBox* box = ActiveChartBox()) {
    if (TChartChildWindow* window = ChartWindowOf(box))
      window->SetCrosshair(crosshairOn_);
    else
      box->State().SetMouseMode(crosshairOn_ ? mmCrosshair : mmDefault);
  }
  UpdateCommandStates();
}

// Takes over a state that the chart has already set. It does not call the chart, so a report from
// there cannot run in a circle.
void TTessalineMainForm::SetCrosshairFlag(bool on)
{
  crosshairOn_ = on;
  UpdateCommandStates();
}

void TTessalineMainForm::ShowTextPalette(QWidget* palette)
{
  // Tested before SetupForNewTool, so a palette that could not be made does not end the present
  // crosshair or hide other windows.
  if (!palette)
    return;
  SetupForNewTool();
  // At the origin of the work area, clear of the menus and tool bars.
  PlaceAtWorkAreaOrigin(palette);
  palette->show();
  palette->raise();
}

TfrmAddText* TTessalineMainForm::AddTextPalette()
{
  // Made on first use and then kept hidden between uses; FormDestroy frees it. The palette for
  // pivot labels works the same way.
  if (!addText_)
    addText_ = CreateAddTextPalette(MainWindowTextPaletteHooks(this));
  return addText_.get();
}

TfrmPivotLabels* TTessalineMainForm::PivotLabelsPalette()
{
  if (!pivotLabels_)
    pivotLabels_ = CreatePivotLabelsPalette(MainWindowTextPaletteHooks(this));
  return pivotLabels_.get();
}

void TTessalineMainForm::ToggleHotPivots()
{
  TQvChartBox* box = ActiveChartBox();
  QAction* button = Command(cmd::HotPivots);
  // The click has already put the button down, so without a chart it is put up again.
  if (!box) {
    button->setChecked(false);
    return;
  }
  // The state is read back after setting it, because the box decides what it accepts. The button
  // and both palettes then show that result and not the wish.
  box->SetHotPivots(!box->SnapsToPivots());
  const bool on = box->SnapsToPivots();
  // A dock held by a palette has the button disabled: enabled for the moment it
  // shows the new state.
  const bool enabled = button->isEnabled();
  button->setEnabled(true);
  button->setChecked(on);
  // Lets the enabled button paint its new look before it is disabled again. Other pending events
  // run here too, so the code below looks the palettes up afresh.
  QCoreApplication::processEvents();
  button->setEnabled(enabled);
  // A hidden palette is not told.
  if (auto* fib = findChild<TfrmFibPrice*>(QStringLiteral("TfrmFibPrice")); fib && fib->isVisible())
    fib->SetHotPivots(on);
  if (pivotLabels_)
    pivotLabels_->SetHotPivots(on);
}

void TTessalineMainForm::SetCalendarDays(bool on)
{
  TQvChartBox* box = ActiveChartBox();
  // Repaints only when the state reports true for the new axis.
  if (box && box->State().SetDayAxis(on ? qsCalendarDays : qsBarsAxis))
    screen_->RepaintActiveChart();
  // The mark is taken from the chart, so with no chart, or with an axis that was not accepted, the
  // button falls back to the real state.
  Command(cmd::CalendarDays)->setChecked(box && box->State().CalendarDays());
  UpdateTimeCountsSection();
}

// --- Workspace buttons -----------------------------------------------------------

bool TTessalineMainForm::PdlDown() const { return Command(cmd::PDL)->isChecked(); }
// Changes the check mark alone and does not run the command. SyncChartButtons is the method that
// also applies a button that is down.
void TTessalineMainForm::SetPdlDown(bool down) { Command(cmd::PDL)->setChecked(down); }
bool TTessalineMainForm::DplDown() const { return Command(cmd::DPL)->isChecked(); }
void TTessalineMainForm::SetDplDown(bool down) { Command(cmd::DPL)->setChecked(down); }

void TTessalineMainForm::SelectTab(int index)
{
  // An index outside the tabs, such as -1, is ignored. The tab is selected before its window comes
  // to the front, so the two agree when the window's activation is reported.
  if (index >= 0 && index < chartsTab_->count()) {
    chartsTab_->setCurrentIndex(index);
    if (TQvMDIBaseForm* w = screen_->WindowOfTab(index))
      screen_->BringWindowToFront(w);
  }
}
