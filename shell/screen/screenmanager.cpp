/*
 * Runs the screen of chart and list windows: opens them, gives them tabs, and saves, closes,
 * flips, tiles and prints them. The tab strip is the register of open windows: Windows(),
 * ChartWindows() and ActiveWindow() go by it, so a window without a tab is ignored. An opening
 * chart is adopted and shown first, loaded next, and gets its tab only on success. Calls passed on
 * to the main window are skipped when main_ is null, and calls for the active chart do nothing
 * when another kind of window is active. workspaceFile_ names the current workspace and is empty
 * for an untitled one.
 */
#include "shell/screen/screenmanager.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPrinter>
#include <QTabBar>
#include <QTimer>
#include <QToolBar>
#include <algorithm>
#include <cmath>

#include "core/files/directories.h"
#include "core/files/xmlattr.h"
#include "core/log/logform.h"
#include "core/log/messagebox.h"
#include "core/settings/qvinifile.h"
#include "core/store/chartrec.h"
#include "chart/box/chartbox.h"
#include "window/chartchildwindow.h"
#include "core/widgets/busycursor.h"
#include "drawing/lineset.h"
#include "drawing/tools/text/textpalettes.h"
#include "drawing/tools/text/texttoolstart.h"
#include "shell/alerts/alertgridform.h"
#include "shell/dialogs/programversion.h"
#include "shell/main/commandstates.h"
#include "shell/main/mainform.h"
#include "shell/swings/swingcontrols.h"
#include "shell/mdi/mdibaseform.h"
#include "shell/screen/chartwindowlink.h"
#include "shell/workspace/manageworkspacesform.h"
#include "shell/workspace/progressform.h"

namespace {

const QString kWorkspace = QStringLiteral("Workspace");
// The interval prompt's range ends at a minute.
constexpr int kMaxAutoFlipInterval = 60;
// Page margins in tenths of an inch: at most ten inches.
constexpr int kMaxPrintMargin = 100;

// The window is kept and compared as a QObject pointer because the destroyed signal comes when
// only the QObject part of it is left; a cast to the window type would no longer work then.
QObject* TabObject(const QTabBar* tabs, int i)
{
  return tabs->tabData(i).value<QObject*>();
}

}  // namespace

TScreenManager::TScreenManager(TTessalineMainForm* mainWindow, QTabBar* tabStrip)
    : QObject(nullptr), main_(mainWindow), tabs_(tabStrip)
{
  lastBarDisplay_ = ReadGlobalBool(kWorkspace, QStringLiteral("Last bar display"), true);
  autoFlipInterval_ = ReadGlobalInt(kWorkspace, QStringLiteral("AutoFlipInterval"), 7);
  // A stored value outside 1 to 60 is replaced by 7, not moved to the nearest limit: 0 and 90 both
  // give 7. A zero would make the flip timer fire without pause.
  if (autoFlipInterval_ < 1 || autoFlipInterval_ > kMaxAutoFlipInterval)
    autoFlipInterval_ = 7;
  if (ReadGlobalBool(kWorkspace, QStringLiteral("Flipping"), false))
    SetFlipping();
  // The index is -1 once the last tab is gone, and the first tab becomes current inside addTab
  // before AddTab has stored its window. WindowOfTab returns null in both cases, so nothing is
  // raised.
  if (tabs_)
    connect(tabs_, &QTabBar::currentChanged, this, [this](int i) {
      if (TQvMDIBaseForm* w = WindowOfTab(i))
        BringWindowToFront(w);
    });
  UpdateTitle();
}

TScreenManager::~TScreenManager()
{
  StopAutoFlip();
  delete autoFlipTimer_;
}

// --- Opening windows -------------------------------------------------------

void TScreenManager::Adopt(TQvMDIBaseForm* window)
{
  window->SetScreenManager(this);
  if (!window->mdiArea() && main_ && main_->MdiArea())
    main_->MdiArea()->addSubWindow(window);
  window->show();
}

void TScreenManager::CloseChild(TQvMDIBaseForm* window)
{
  if (!window)
    return;
  window->close();
}

void TScreenManager::NewChart() { OpenChartDialog(); }
void TScreenManager::NewWorkspaceChart() { OpenChartDialog(); }

void TScreenManager::OpenChartDialog()
{
  TOpenChartRequest request;
  if (!RunOpenChartDialog(main_, request))
    return;
  OpenChartRequest(request);
}

// Creates the window, shows it and then loads the requested chart into it. A window that fails is
// closed again before it gets a tab, so Windows() and the workspace functions do not see it; the
// reason goes to the log and the caller gets false.
bool TScreenManager::OpenChartRequest(const TOpenChartRequest& request)
{
  TChartChildWindow* w = CreateChartWindow(main_, this);
  TQvMDIBaseForm* base = AsBaseForm(w);
  Adopt(base);
  QString reason;
  if (!OpenRequestInWindow(w, request, reason)) {
    TLogForm::LogError(QStringLiteral("Unable to open chart: ") + reason);
    CloseChild(base);
    return false;
  }
  AddTab(base);
  UpdateTitle();
  return true;
}

bool TScreenManager::OpenChartNumber(int32_t chartNumber, QChar period, const QString& templatePath)
{
  TOpenChartRequest request;
  request.ChartNumber = chartNumber;
  request.ChartType = period;
  request.TemplateName = templatePath;
  return OpenChartRequest(request);
}

void TScreenManager::OpenChartFromScan(int32_t chartNumber, int32_t swingDefinition)
{
  QChar period = QChar('D');
  try {
    std::unique_ptr<TChartRec> rec = TChartRec::CreateByKey(chartNumber);
    if (!rec) {
      TLogForm::LogError(QStringLiteral("Unable to open chart: no chart %1").arg(chartNumber));
      return;
    }
    period = rec->Type;
  } catch (const std::exception& e) {
    TLogForm::LogError(QStringLiteral("Unable to open chart: ") + QString::fromUtf8(e.what()));
    return;
  }
  if (!OpenChartNumber(chartNumber, period))
    return;
  // A swing definition of 0 leaves the swings as loaded. The new chart is reached as the active
  // window, which relies on the open having just shown it and given it a tab.
  if (swingDefinition != 0)
    if (TChartChildWindow* w = ActiveChartWindow())
      UseAutoSwings(w, swingDefinition);
}

namespace {

// No window element written by this system is nested this deep.
constexpr int kMaxKeptDepth = 256;

// True when the element has descendants more than limit levels below it.
bool DeeperThan(const pugi::xml_node& element, int limit)
{
  // Walks the tree through child, sibling and parent links instead of recursing, so a very deep
  // element cannot exhaust the call stack. A child of the element has depth 1; with a limit of 1,
  // a grandchild reaches depth 2 and the answer is true at once.
  int depth = 0;
  pugi::xml_node n = element.first_child();
  if (n)
    depth = 1;
  while (n && n != element) {
    if (depth > limit)
      return true;
    if (n.first_child()) {
      n = n.first_child();
      ++depth;
      continue;
    }
    // Climbs from a finished branch until a node has a further sibling. Stopping at the element
    // itself keeps the walk from moving on to the element's own siblings, and depth falls by one
    // for each step up.
    while (n != element && !n.next_sibling()) {
      n = n.parent();
      --depth;
    }
    if (n != element)
      n = n.next_sibling();
  }
  return false;
}

// The chart of a "chart" element and its price file, for the user.
QString ChartOfElement(const pugi::xml_node& element)
{
  const int32_t number = XmlAttrInt(element.child("chartbox"), "chartNumber", 0);
  std::unique_ptr<TChartRec> rec;
  try {
    rec = number > 0 ? TChartRec::CreateByKey(number) : nullptr;
  } catch (const std::exception&) {
    rec.reset();
  }
  if (!rec)
    return QStringLiteral("chart %1 (no such chart record)").arg(number);
  return QStringLiteral("\"%1\" (file \"%2\")").arg(rec->Name(), QDir(rec->Dir).filePath(rec->File));
}

}  // namespace

bool TScreenManager::OpenChartFromXml(const pugi::xml_node& element, bool connected)
{
  // Takes the same path as OpenChartRequest, but a chart that fails is remembered: its element is
  // normally copied into kept_ and a message for the user goes to loadProblems_. An exception from
  // loading is treated like an ordinary failure.
  TChartChildWindow* w = CreateChartWindow(main_, this);
  TQvMDIBaseForm* base = AsBaseForm(w);
  Adopt(base);
  QString reason;
  bool ok = false;
  try {
    ok = LoadChartWindowFromXml(w, element, connected, reason);
  } catch (const std::exception& e) {
    reason = QString::fromUtf8(e.what());
  }
  if (!ok) {
    CloseChild(base);
    TLogForm::LogError(QStringLiteral("Unable to open chart: ") + reason);
    if (DeeperThan(element, kMaxKeptDepth)) {
      loadProblems_ << QStringLiteral("Unable to open the chart %1; its element, nested more than %2 deep, "
                                      "is left out of the workspace.")
                           .arg(ChartOfElement(element))
                           .arg(kMaxKeptDepth);
      return false;
    }
    // pugixml nodes are handles into their document, so the element is copied into a document of
    // its own that can outlive the one being loaded.
    auto copy = std::make_unique<pugi::xml_document>();
    copy->append_copy(element);
    // The tab count records the place of the failed chart among the open windows: with two tabs
    // open it is stored with 2.
    kept_.push_back({std::move(copy), TabCount()});
    // A live chart without a feed is expected to stay closed.
    if (!XmlAttrBool(element.child("chartbox"), "live", false))
      loadProblems_ << QStringLiteral("Unable to open the chart %1; it is kept in the workspace.")
                           .arg(ChartOfElement(element));
    return false;
  }
  if (const int deep = ChartBoxOf(w)->MainLineSet()->RefusedDeepSets(); deep > 0)
    loadProblems_ << QStringLiteral("%1 chart object sets of %2 nested more than %3 deep were left out.")
                         .arg(deep)
                         .arg(base->windowTitle())
                         .arg(kMaxLineSetDepth);
  AddTab(base);
  return true;
}

// Works as a switch: an open grid is closed and null returned, otherwise a new one is made. IsOpen
// decides by the tab, since alertGrid_ can still point to a grid that was closed by other means.
// The alert list is set before Refresh.
TQvMDIBaseForm* TScreenManager::ShowAlertGrid()
{
  if (IsOpen(alertGrid_)) {
    CloseChild(alertGrid_);
    alertGrid_ = nullptr;
    return nullptr;
  }
  auto* w = new TAlertGridForm(main_);
  w->SetAlertList(main_ ? main_->AlertList() : nullptr);
  alertGrid_ = w;
  Adopt(w);
  w->RestoreFormState();
  w->Refresh();
  AddTab(w);
  return w;
}

bool TScreenManager::IsOpen(const TQvMDIBaseForm* window) const
{
  // A window closed already may wait for its deletion; it has no tab then.
  return window && IndexOfTab(window) >= 0;
}

// --- Tabs and title --------------------------------------------------------

int TScreenManager::IndexOfTab(const TQvMDIBaseForm* window) const
{
  if (!tabs_)
    return -1;
  for (int i = 0; i < tabs_->count(); ++i)
    if (TabObject(tabs_, i) == window)
      return i;
  return -1;
}

// Gives a window its tab, makes it current and ties the tab's text and life to the window through
// its signals. A second call for a window that has a tab does nothing, so the signals are not
// connected twice.
void TScreenManager::AddTab(TQvMDIBaseForm* window)
{
  if (!tabs_ || !window || IndexOfTab(window) >= 0)
    return;
  const int i = tabs_->addTab(window->windowTitle());
  tabs_->setTabData(i, QVariant::fromValue(static_cast<QObject*>(window)));
  // Covers a window deleted while its tab is still there. The tab is looked up by pointer at that
  // moment, because removing other tabs shifts the indexes and an index stored here would go
  // stale.
  connect(window, &QObject::destroyed, this, [this](QObject* gone) {
    for (int k = 0; tabs_ && k < tabs_->count(); ++k)
      if (TabObject(tabs_, k) == gone) {
        tabs_->removeTab(k);
        UpdateTabStrip();
        break;
      }
  });
  connect(window, &QWidget::windowTitleChanged, this, [this, window](const QString& t) {
    const int k = IndexOfTab(window);
    if (k >= 0)
      tabs_->setTabText(k, t);
  });
  {
    // Without the blocker, setting the index would emit currentChanged, and the constructor's
    // handler would activate and raise the window from inside AddTab.
    const QSignalBlocker quiet(tabs_);
    tabs_->setCurrentIndex(i);
  }
  UpdateTabStrip();
  // A new chart takes over the current last bar setting here, so ToggleLastBarDisplay has to reach
  // only the charts already open.
  if (TChartChildWindow* chart = AsChartWindow(window))
    SetChartWindowTopPanel(chart, lastBarDisplay_);
}

// Marks the window's tab as current without activating the window; the blocked signal keeps the
// strip from calling BringWindowToFront in return.
void TScreenManager::SelectTab(TQvMDIBaseForm* window)
{
  const int i = IndexOfTab(window);
  if (i >= 0 && tabs_->currentIndex() != i) {
    const QSignalBlocker quiet(tabs_);
    tabs_->setCurrentIndex(i);
  }
}

// Removing the tab takes the window out of Windows() at once, even while the object itself still
// waits for deletion. The strip and the main window are refreshed also when there was no tab left
// to remove.
void TScreenManager::RemoveTab(TQvMDIBaseForm* window)
{
  const int i = IndexOfTab(window);
  if (i >= 0)
    tabs_->removeTab(i);
  UpdateTabStrip();
  if (main_) {
    main_->UpdateCommandStates();
    main_->SyncChartButtons();
  }
}

void TScreenManager::UpdateTabStrip()
{
  if (!tabs_)
    return;
  const bool visible = tabs_->count() > 1;
  tabs_->setVisible(visible);
  if (main_ && main_->SeparatorPanel())
    main_->SeparatorPanel()->setVisible(visible);
}

void TScreenManager::BringWindowToFront(TQvMDIBaseForm* window)
{
  if (!window)
    return;
  if (window->isMinimized())
    window->showNormal();
  if (window->mdiArea())
    window->mdiArea()->setActiveSubWindow(window);
  window->raise();
}

void TScreenManager::SetUserTitle(TQvMDIBaseForm* window, const QString& title)
{
  if (!window)
    return;
  window->SetUserTitle(title);
  window->UpdateCaption();
}

TQvMDIBaseForm* TScreenManager::WindowOfTab(int index) const
{
  if (!tabs_ || index < 0 || index >= tabs_->count())
    return nullptr;
  return qobject_cast<TQvMDIBaseForm*>(TabObject(tabs_, index));
}

int TScreenManager::TabCount() const { return tabs_ ? tabs_->count() : 0; }

// Reads groupTitle_ as UpdateTitle left it. The file name is cut at its first dot, not its last:
// a.b.qvw in the folder Daily ends the title with " - (Daily) - a".
QString TScreenManager::Title() const
{
  const QString version = ProgramVersionText();
  QString title = QStringLiteral("Tessaline ") + (version.isEmpty() ? QStringLiteral("4") : version);
  if (!groupTitle_.isEmpty())
    title += QStringLiteral(" - (") + groupTitle_ + QLatin1Char(')');
  if (workspaceFile_.isEmpty()) {
    title += QStringLiteral(" - Untitled");
  } else {
    const QString name = QFileInfo(workspaceFile_).fileName();
    title += QStringLiteral(" - ") + name.section(QLatin1Char('.'), 0, 0);
  }
  return title;
}

void TScreenManager::UpdateTitle()
{
  groupTitle_.clear();
  if (!workspaceFile_.isEmpty())
    groupTitle_ = QFileInfo(QFileInfo(workspaceFile_).absolutePath()).fileName().left(100);
  if (main_)
    main_->setWindowTitle(Title());
}

// --- Workspaces ------------------------------------------------------------

std::vector<TQvMDIBaseForm*> TScreenManager::Windows() const
{
  std::vector<TQvMDIBaseForm*> list;
  for (int i = 0; i < TabCount(); ++i)
    if (TQvMDIBaseForm* w = WindowOfTab(i))
      list.push_back(w);
  return list;
}

std::vector<TChartChildWindow*> TScreenManager::ChartWindows() const
{
  std::vector<TChartChildWindow*> list;
  for (TQvMDIBaseForm* w : Windows())
    if (TChartChildWindow* c = AsChartWindow(w))
      list.push_back(c);
  return list;
}

bool TScreenManager::HasWindows() const { return TabCount() > 0; }

// Asks only when a chart is modified. After Yes the charts are tested again: if a cancelled or
// failed save leaves one modified, false is returned and the caller keeps the workspace open. No
// lets the changes go.
bool TScreenManager::QueryCloseWorkspace()
{
  auto anyModified = [this] {
    for (TChartChildWindow* w : ChartWindows())
      if (ChartWindowModified(w))
        return true;
    return false;
  };
  if (!anyModified())
    return true;
  const int answer = MessageDialog(QStringLiteral("Do you want to save your current workspace first?"),
                                   mbYes | mbNo | mbCancel);
  if (answer == mrCancel)
    return false;
  if (answer == mrYes) {
    SaveWorkspace();
    return !anyModified();
  }
  return true;
}

bool TScreenManager::CloseWorkspace()
{
  // Nothing is closed while a workspace is loading: its windows are being made.
  if (loading_)
    return false;
  const bool allowed = QueryCloseWorkspace();
  if (allowed) {
    // Windows are closed from the last tab to the first, over a list taken beforehand because the
    // tabs change as windows go.
    std::vector<TQvMDIBaseForm*> list = Windows();
    for (auto it = list.rbegin(); it != list.rend(); ++it)
      CloseChild(*it);
    // These pointers, the kept elements and the file name belong to the workspace just closed;
    // leaving kept_ filled would carry its failed charts into the next one.
    alertGrid_ = nullptr;
    quoteList_ = nullptr;
    kept_.clear();
    workspaceFile_.clear();
  }
  UpdateTitle();
  RefreshMainForm();
  return allowed;
}

// The question asks whether to cancel the save, so No is the answer that lets it go on and returns
// true. Without unsaved swings nothing is asked.
bool TScreenManager::ConfirmUnsavedSwings()
{
  bool unsaved = false;
  for (TChartChildWindow* w : ChartWindows())
    unsaved = unsaved || ChartWindowSwingsUnsaved(w);
  if (!unsaved)
    return true;
  return MessageDialog(QStringLiteral(" One or more of the charts in this workspace\n\rcontain swings "
                                      "that have not been saved.\n\rDo you want to cancel the current "
                                      "save operation\n\rso you can save the swing file(s)?"),
                       mbYes | mbNo) == mrNo;
}

bool TScreenManager::SaveWorkspace()
{
  // An untitled workspace goes through SaveWorkspaceAs, which asks about unsaved swings itself;
  // testing them here first would ask the user twice.
  if (workspaceFile_.isEmpty()) {
    SaveWorkspaceAs();
    return HasWorkspaceFile();
  }
  if (!ConfirmUnsavedSwings())
    return false;
  const bool saved = WriteWorkspaceFile(workspaceFile_);
  RefreshMainForm();
  return saved;
}

void TScreenManager::SaveWorkspaceAs()
{
  if (!ConfirmUnsavedSwings())
    return;
  TManageWorkspacesForm dialog(main_);
  dialog.SetSaveMode();
  dialog.SetDirectory(workspaceFile_.isEmpty() ? GetGroupsDir() : QFileInfo(workspaceFile_).absolutePath());
  if (!workspaceFile_.isEmpty())
    dialog.SetFile(QFileInfo(workspaceFile_).fileName());
  if (dialog.exec() == QDialog::Accepted) {
    const QString chosen = dialog.SaveFileName();
    if (!chosen.isEmpty())
      WriteWorkspaceFile(chosen);
  }
  RefreshMainForm();
}

void TScreenManager::OpenWorkspace()
{
  // The current workspace is closed before the dialog opens, so cancelling the dialog leaves an
  // empty screen and not the old workspace.
  if (!CloseWorkspace())
    return;
  const QString last = ReadIniString(QvIniName(), QStringLiteral("Open"),
                                     QStringLiteral("DefaultWorkspace"), QString());
  const bool exists = !last.isEmpty() && QFileInfo::exists(last);
  TManageWorkspacesForm dialog(main_);
  dialog.SetOpenMode();
  dialog.SetDirectory(exists ? QFileInfo(last).absolutePath() : GetGroupsDir());
  if (exists)
    dialog.SetFile(QFileInfo(last).fileName());
  if (dialog.exec() == QDialog::Accepted && !dialog.SelectedFile().isEmpty()) {
    OpenWorkspaceFile(dialog.SelectedFile(), true);
    WriteIniString(QvIniName(), QStringLiteral("Open"), QStringLiteral("DefaultWorkspace"),
                   workspaceFile_);
  }
  RefreshMainForm();
}

void TScreenManager::OpenLastWorkspace(bool connected)
{
  const QString last = ReadIniString(QvIniName(), QStringLiteral("Open"),
                                     QStringLiteral("DefaultWorkspace"), QString());
  if (!last.isEmpty())
    OpenWorkspaceFile(last, connected);
}

QString TScreenManager::ChooseGroupFolder()
{
  TManageWorkspacesForm dialog(main_);
  dialog.SetGroupsMode();
  dialog.SetDirectory(GetGroupsDir());
  return dialog.exec() == QDialog::Accepted ? dialog.CurrentFolder() : QString();
}

void TScreenManager::DeleteWorkspaceDialog()
{
  TManageWorkspacesForm dialog(main_);
  dialog.SetDeleteMode();
  dialog.SetDirectory(GetGroupsDir());
  dialog.exec();
}

bool TScreenManager::CanBackup(QString& message) const
{
  if (!HasWindows())
    return true;
  message = QStringLiteral("Please close workspace first.");
  return false;
}

// --- Flipping ----------------------------------------------------------------

void TScreenManager::SetFlipping()
{
  flipping_ = true;
  WriteGlobalInt(kWorkspace, QStringLiteral("Flipping"), 1);
}

void TScreenManager::ClearFlipping()
{
  flipping_ = false;
  WriteGlobalInt(kWorkspace, QStringLiteral("Flipping"), 0);
}

void TScreenManager::NextWorkspace() { FlipWorkspace(true); }
void TScreenManager::PreviousWorkspace() { FlipWorkspace(false); }

// Replaces the workspace by its neighbour in the same folder, sorted by name without regard to
// case and joined end to start. With three files, forward from index 2 gives 0 and back from 0
// gives 2. Folder and file name are taken before closing, because CloseWorkspace clears
// workspaceFile_.
void TScreenManager::FlipWorkspace(bool forward)
{
  // Tested first: a flip asked for while a workspace loads changes nothing.
  if (loading_ || workspaceFile_.isEmpty())
    return;
  const QFileInfo current(workspaceFile_);
  const QString folder = current.absolutePath();
  QStringList names = QDir(folder).entryList({QStringLiteral("*.qvw")}, QDir::Files,
                                             QDir::Name | QDir::IgnoreCase);
  if (names.isEmpty())
    return;
  const QString oldName = current.fileName();
  if (!CloseWorkspace())
    return;
  // A file no longer in the folder keeps index -1: forward then starts at the first name and
  // backward at the last. A folder with a single file opens the same one again.
  int index = -1;
  for (int i = 0; i < names.size(); ++i)
    if (names[i].compare(oldName, Qt::CaseInsensitive) == 0)
      index = i;
  if (forward)
    index = index < 0 || index + 1 >= names.size() ? 0 : index + 1;
  else
    index = index <= 0 ? int(names.size()) - 1 : index - 1;
  workspaceFile_ = folder + QLatin1Char('/') + names[index];
  OpenWorkspaceFile(workspaceFile_, true);
  flipping_ = true;
}

void TScreenManager::StartAutoFlip()
{
  // The timer is made on first use, without a parent, and kept across stops until the destructor
  // deletes it. The interval is in seconds and the timer counts milliseconds, so 7 becomes 7000.
  if (!autoFlipTimer_) {
    autoFlipTimer_ = new QTimer;
    connect(autoFlipTimer_, &QTimer::timeout, this, &TScreenManager::AutoFlipTick);
  }
  autoFlipTimer_->setInterval(autoFlipInterval_ * 1000);
  autoFlipRunning_ = true;
  autoFlipTimer_->start();
}

void TScreenManager::AutoFlipTick()
{
  // The timer rests during the flip, since the flip may wait on the save question and another tick
  // could start a second flip inside the first. It starts again only if StopAutoFlip was not
  // called in the meantime.
  autoFlipTimer_->stop();
  NextWorkspace();
  if (autoFlipRunning_)
    autoFlipTimer_->start();
}

void TScreenManager::StopAutoFlip()
{
  autoFlipRunning_ = false;
  if (autoFlipTimer_)
    autoFlipTimer_->stop();
}

// Input out of range is moved to the nearest limit, so 0 becomes 1 and 90 becomes 60. A timer that
// exists takes the new interval at once.
void TScreenManager::SetAutoFlipInterval(int seconds)
{
  seconds = std::clamp(seconds, 1, kMaxAutoFlipInterval);
  autoFlipInterval_ = seconds;
  if (autoFlipTimer_)
    autoFlipTimer_->setInterval(seconds * 1000);
  WriteGlobalInt(kWorkspace, QStringLiteral("AutoFlipInterval"), seconds);
}

// --- Layout and output -------------------------------------------------------

QRect TScreenManager::TileArea() const
{
  // The viewport is the part of the MDI area inside its frame and scroll bars, and child positions
  // are relative to it, hence the origin at 0, 0. Without an MDI area the rectangle is empty.
  if (main_ && main_->MdiArea())
    return QRect(QPoint(0, 0), main_->MdiArea()->viewport()->size());
  return QRect();
}

void TScreenManager::PlaceChild(TQvMDIBaseForm* window, const QRect& r)
{
  window->showNormal();
  window->setGeometry(r);
}

// Lays the windows out in rows, as near to a square grid as whole numbers allow. Seven windows
// give 2 rows of 3, and the one left over joins the last row: in an area 1200 wide the first row
// has columns of 400 and the last, with 4 windows, columns of 300.
void TScreenManager::TileVertical()
{
  const std::vector<TQvMDIBaseForm*> list = Windows();
  const int n = int(list.size());
  if (n == 0)
    return;
  const QRect area = TileArea();
  const int rows = int(std::trunc(std::sqrt(double(n))));
  // The list is not empty here, so rows is at least 1 and perRow is no smaller than rows; neither
  // division can be by zero.
  const int perRow = n / rows;
  const int rowHeight = area.height() / rows;
  int columnWidth = area.width() / perRow;
  int row = 1, column = 1;
  for (TQvMDIBaseForm* w : list) {
    PlaceChild(w, QRect((column - 1) * columnWidth, (row - 1) * rowHeight, columnWidth, rowHeight));
    ++column;
    if (column > perRow && row < rows) {
      ++row;
      column = 1;
      if (row == rows)
        columnWidth = area.width() / (n - (row - 1) * perRow);
    }
  }
}

// The layout of TileVertical with rows and columns exchanged: the number of columns is set first
// and the last column takes the rest. Five windows give one column of 2 and one of 3, with heights
// of 450 and 300 in an area 900 high.
void TScreenManager::TileHorizontal()
{
  const std::vector<TQvMDIBaseForm*> list = Windows();
  const int n = int(list.size());
  if (n == 0)
    return;
  const QRect area = TileArea();
  const int columns = int(std::trunc(std::sqrt(double(n))));
  const int perColumn = n / columns;
  const int columnWidth = area.width() / columns;
  int rowHeight = area.height() / perColumn;
  int row = 1, column = 1;
  for (TQvMDIBaseForm* w : list) {
    PlaceChild(w, QRect((column - 1) * columnWidth, (row - 1) * rowHeight, columnWidth, rowHeight));
    ++row;
    if (row > perColumn && column < columns) {
      ++column;
      row = 1;
      if (column == columns)
        rowHeight = area.height() / (n - (column - 1) * perColumn);
    }
  }
}

void TScreenManager::Cascade()
{
  if (main_ && main_->MdiArea())
    main_->MdiArea()->cascadeSubWindows();
}

// Paints the active chart onto the printer inside the stored margins. Without an active chart it
// returns false and shows no message; a failure after that point is also told to the user.
bool TScreenManager::PrintActiveChart(QPrinter& printer)
{
  TChartChildWindow* w = ActiveChartWindow();
  if (!w)
    return false;
  bool ok = false;
  {
    TBusyCursor busy;
    QCoreApplication::processEvents();
    QPainter painter;
    if (painter.begin(&printer)) {
      const double dx = printer.logicalDpiX(), dy = printer.logicalDpiY();
      const QString section = printer.pageLayout().orientation() == QPageLayout::Landscape
                                  ? QStringLiteral("PrintMarginsLandscape")
                                  : QStringLiteral("PrintMarginsPortrait");
      const int left = std::clamp(ReadGlobalInt(section, QStringLiteral("Left"), 7), 0, kMaxPrintMargin);
      const int top = std::clamp(ReadGlobalInt(section, QStringLiteral("Top"), 7), 0, kMaxPrintMargin);
      const int right = std::clamp(ReadGlobalInt(section, QStringLiteral("Right"), 7), 0, kMaxPrintMargin);
      const int bottom = std::clamp(ReadGlobalInt(section, QStringLiteral("Bottom"), 7), 0, kMaxPrintMargin);
      // A margin is multiplied by the dots per inch and divided by 10: at 600 dots per inch, 7
      // becomes 420 dots. Left and top are measured from the origin, right and bottom back from
      // the printer's width and height.
      const QRect page(QPoint(int(std::lround(dx * left / 10.0)), int(std::lround(dy * top / 10.0))),
                       QPoint(printer.width() - int(std::lround(dx * right / 10.0)),
                              printer.height() - int(std::lround(dy * bottom / 10.0))));
      try {
        ok = PrintChartWindow(w, painter, page);
      } catch (const std::exception& e) {
        TLogForm::LogError(QStringLiteral("Printing failed: ") + QString::fromUtf8(e.what()));
        ok = false;
      }
      // A failed print takes its job with it instead of leaving it open.
      if (!ok)
        printer.abort();
      painter.end();
    }
    RepaintAllCharts();
  }
  QCoreApplication::processEvents();
  if (!ok)
    ShowMessageBox(QStringLiteral("Unable to print the chart."));
  return ok;
}

bool TScreenManager::ChildrenMaximized() const
{
  const std::vector<TQvMDIBaseForm*> list = Windows();
  if (list.empty())
    return false;
  return list.front()->isMaximized();
}

TQvMDIBaseForm* TScreenManager::ActiveWindow() const
{
  if (!main_ || !main_->MdiArea())
    return nullptr;
  QMdiSubWindow* frame = main_->MdiArea()->activeSubWindow();
  // The active window can be null while the main window is not the active one; the current window
  // then still names the child that would be active.
  if (!frame)
    frame = main_->MdiArea()->currentSubWindow();
  auto* w = qobject_cast<TQvMDIBaseForm*>(frame);
  // A window without a tab is closing or not loaded yet, so it does not count as active.
  return w && IndexOfTab(w) >= 0 ? w : nullptr;
}

TChartChildWindow* TScreenManager::ActiveChartWindow() const { return AsChartWindow(ActiveWindow()); }

void TScreenManager::Undo()
{
  if (TQvMDIBaseForm* w = ActiveWindow())
    w->Undo();
}

bool TScreenManager::CanUndo() const
{
  TQvMDIBaseForm* w = ActiveWindow();
  return w && w->CanUndo();
}

void TScreenManager::RelayoutActiveChart()
{
  if (TChartChildWindow* w = ActiveChartWindow())
    LayoutChartWindow(w);
}

void TScreenManager::RepaintActiveChart()
{
  if (TChartChildWindow* w = ActiveChartWindow())
    RepaintChartWindow(w);
}

void TScreenManager::RepaintAllCharts()
{
  for (TChartChildWindow* w : ChartWindows())
    RepaintChartWindow(w);
}

void TScreenManager::ApplyFontsToAllCharts()
{
  for (TChartChildWindow* w : ChartWindows())
    w->ApplyFonts();
}

void TScreenManager::TrainingNextBar()
{
  if (TChartChildWindow* w = ActiveChartWindow())
    w->TrainingNextBar();
}

void TScreenManager::TrainingPreviousBar()
{
  if (TChartChildWindow* w = ActiveChartWindow())
    w->TrainingPreviousBar();
}

bool TScreenManager::InTrainingMode() const
{
  TChartChildWindow* w = ActiveChartWindow();
  return w && w->InTrainingMode();
}

void TScreenManager::ToggleTrainingMode()
{
  if (TChartChildWindow* w = ActiveChartWindow())
    w->SetTrainingMode(!w->InTrainingMode());
}

void TScreenManager::DetachActiveChartPopup()
{
  if (TChartChildWindow* w = ActiveChartWindow())
    w->DetachPopup();
}

void TScreenManager::RecomputeAllCharts()
{
  for (TQvMDIBaseForm* w : Windows())
    w->Recompute();
}

void TScreenManager::AutoUpdateAllCharts()
{
  for (TChartChildWindow* w : ChartWindows())
    ChartWindowAutoUpdate(w);
}

void TScreenManager::ApplyLastBarDisplay()
{
  for (TChartChildWindow* w : ChartWindows())
    SetChartWindowTopPanel(w, lastBarDisplay_);
}

void TScreenManager::ToggleLastBarDisplay()
{
  lastBarDisplay_ = !lastBarDisplay_;
  ApplyLastBarDisplay();
  WriteGlobalBool(kWorkspace, QStringLiteral("Last Bar Display"), lastBarDisplay_);
}

// --- Services ----------------------------------------------------------------

bool TScreenManager::HasChartFor(const QString& symbol, const QString& interval) const
{
  for (TChartChildWindow* w : ChartWindows())
    if (ChartWindowSymbol(w) == symbol && ChartWindowInterval(w) == interval)
      return true;
  return false;
}

bool TScreenManager::HasChartById(const QString& id) const
{
  for (TChartChildWindow* w : ChartWindows())
    if (ChartWindowId(w) == id)
      return true;
  return false;
}

// Raises the windows with this id in tab order, so of two matches the later one ends in front. A
// matching window that is hidden ends the search, and the result tells only whether one was raised
// before that.
bool TScreenManager::ShowChartById(const QString& id)
{
  bool shown = false;
  for (TChartChildWindow* w : ChartWindows()) {
    if (ChartWindowId(w) != id)
      continue;
    TQvMDIBaseForm* base = AsBaseForm(w);
    if (!base->isVisible())
      break;
    BringWindowToFront(base);
    shown = true;
  }
  return shown;
}

void TScreenManager::ListCharts(std::vector<TChart*>& list) const
{
  list.clear();
  for (TChartChildWindow* w : ChartWindows())
    if (TQvChartBox* box = ChartBoxOf(w))
      if (TChart* c = box->Chart())
        list.push_back(c);
}

void TScreenManager::BringChartToFront(const TChart* chart)
{
  for (TChartChildWindow* w : ChartWindows())
    if (TQvChartBox* box = ChartBoxOf(w); box && box->Chart() == chart)
      BringWindowToFront(AsBaseForm(w));
}

void TScreenManager::NotifyAlertsChanged()
{
  for (TQvMDIBaseForm* w : Windows())
    w->AlertsChanged();
}

void TScreenManager::MarkOpenCharts()
{
  // The grid is found by its type among the open windows and not through alertGrid_, which may
  // point to one already closed.
  for (TQvMDIBaseForm* w : Windows())
    if (auto* grid = qobject_cast<TAlertGridForm*>(w))
      grid->MarkOpenCharts();
  RefreshMainForm();
}

void TScreenManager::FlashAlertButton()
{
  if (main_)
    main_->FlashAlertButton();
}

// With no active window, active is null and every window with a tab is disabled. EnableAllWindows
// enables them all and does not remember which were disabled before.
void TScreenManager::DisableInactiveWindows()
{
  TQvMDIBaseForm* active = ActiveWindow();
  for (TQvMDIBaseForm* w : Windows())
    if (w != active)
      w->setEnabled(false);
}

void TScreenManager::EnableAllWindows()
{
  for (TQvMDIBaseForm* w : Windows())
    w->setEnabled(true);
}

void TScreenManager::RefreshMainForm()
{
  if (main_)
    main_->UpdateCommandStates();
}

void TScreenManager::ClearActiveChart()
{
  if (main_)
    main_->SetActiveChartBox(nullptr);
}

// --- What a child window asks of its host --------------------------------------

void TScreenManager::SyncChartButtons()
{
  if (main_)
    main_->SyncChartButtons();
}

void TScreenManager::SetActiveChartBox(TQvChartBox* box)
{
  if (main_)
    main_->SetActiveChartBox(box);
}

TQvChartBox* TScreenManager::ActiveChartBox() const { return main_ ? main_->ActiveChartBox() : nullptr; }

void TScreenManager::ShowStatusText(const QString& text)
{
  if (!main_)
    return;
  // The bar under the mouse of the active chart fills the whole panel.
  TQvChartBox* box = main_->ActiveChartBox();
  if (box && box->Chart() && box->HotBarNumber() > 0)
    main_->ShowBarInStatus(box->HotBarNumber());
  else
    main_->ShowStatusDate(text);
}

void TScreenManager::ShowStatusPrice(const QString& text)
{
  if (main_)
    main_->ShowStatusPrice(text);
}

void TScreenManager::ShowOpenPriceText(const QString& text)
{
  if (main_)
    main_->ShowOpenPriceText(text);
}

void TScreenManager::SetCrosshairFlag(bool on)
{
  if (main_)
    main_->SetCrosshairFlag(on);
}

int32_t TScreenManager::BarsToShow() const { return main_ ? main_->BarsToShow() : 263; }

bool TScreenManager::ToolPaletteOpen() const { return main_ && main_->ToolWindowOpen(); }

bool TScreenManager::EditPrimarySwings() const
{
  return !main_ || !main_->SwingControls() || main_->SwingControls()->EditPrimary();
}

void TScreenManager::CancelTool()
{
  if (main_)
    main_->CancelTool();
}

void TScreenManager::HideToolWindows()
{
  if (main_)
    main_->HideToolWindows();
}

void TScreenManager::BeginToolWindow()
{
  if (main_)
    main_->BeginToolWindow();
}

void TScreenManager::EndToolWindow()
{
  if (main_)
    main_->EndToolWindow();
}

void TScreenManager::ShowTimeRhythmZones(int paneNumber)
{
  if (TChartChildWindow* w = ActiveChartWindow())
    w->ShowTimeRhythmZones(paneNumber);
}

void TScreenManager::ShowPriceRhythmZones()
{
  if (TChartChildWindow* w = ActiveChartWindow())
    w->ShowPriceRhythmZones();
}

void TScreenManager::StartCutoffTool(TChartChildWindow* window)
{
  if (main_)
    main_->SetupForNewTool();
  StartTrainingCutoffTool(window ? window->ChartBox() : nullptr);
}

int32_t TScreenManager::ConfiguredFeedKind() const
{
  return static_cast<int32_t>(StoredFeedKind());
}

// True means that a command was found and started, not that its work succeeded. False comes from a
// missing main window, an action name the main window does not know, or a value the switch does
// not list.
bool TScreenManager::RunMainCommand(TMainCommand command)
{
  if (!main_)
    return false;
  const auto trigger = [this](const QString& name) {
    QAction* action = main_->Command(name);
    if (!action)
      return false;
    action->trigger();
    return true;
  };
  switch (command) {
    case TMainCommand::NewChart: return trigger(cmd::NewChart);
    case TMainCommand::NewWorkspace: return trigger(cmd::NewWorkspace);
    case TMainCommand::OpenWorkspace: return trigger(cmd::OpenWorkspace);
    case TMainCommand::SaveWorkspace: return trigger(cmd::SaveWorkspace);
    case TMainCommand::SaveWorkspaceAs: return trigger(cmd::SaveWorkspaceAs);
    case TMainCommand::PortfolioManager: return trigger(cmd::PortfolioManager);
    case TMainCommand::PrintChart: return trigger(cmd::PrintChart);
    case TMainCommand::Crosshair:
      main_->ToggleCrosshair();
      return true;
    case TMainCommand::UpdateCpp:
      main_->ShowCppPalette(false);
      return true;
  }
  return false;
}

void TScreenManager::StartEraser(int mode)
{
  if (main_)
    main_->StartEraser(mode);
}

void TScreenManager::StartParallelTool(const TLine& line)
{
  if (main_)
    main_->StartParallelTool(line);
}

void TScreenManager::EditText(const QString& text, const QFont& font, TColor color)
{
  if (!main_)
    return;
  TfrmAddText* palette = main_->AddTextPalette();
  main_->ShowTextPalette(palette);
  palette->SetText(text, font, color);
}

// These three lists are null without a main window, so callers must test the pointer before use.
TAlertList* TScreenManager::AlertList() const { return main_ ? main_->AlertList() : nullptr; }
TFormulaList* TScreenManager::AlertFormulas() const { return main_ ? main_->FormulaList() : nullptr; }
TFormulaList* TScreenManager::MyAlertsFormulas() const { return main_ ? main_->MyAlertsList() : nullptr; }
