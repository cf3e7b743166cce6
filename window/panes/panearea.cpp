/*
 * Connects a chart window to its time-study panes: it creates the tab bar, pane menu and manager,
 * and passes the window's calls on to that manager. Requests travel the other way through
 * callbacks set in the constructor, which reach the window or two program-wide commands.
 * InstallTimeStudyPanes builds the area and hands it to the window, while
 * RegisterChartIndicatorKinds is independent of any window.
 */
#include "window/panes/panearea.h"

#include <QMenu>
#include <QTabBar>

#include "analysis/analysisregistry.h"
#include "analysis/qvanalysis.h"
#include "chart/box/chartbox.h"
#include "window/panes/timestudymanager.h"
#include "timing/swings/swingsmanager.h"
#include "timing/zones/timebands.h"
#include "core/data/chart.h"

namespace {

// A function-local static is built on first use, so the setter can run at any point of start-up.
// Chart windows share this one command.
TTimeReportsCommand& TimeReportsCommand()
{
  static TTimeReportsCommand command;
  return command;
}

std::function<void()>& EndCrosshairCommand()
{
  static std::function<void()> command;
  return command;
}

}  // namespace

void SetTimeReportsCommand(TTimeReportsCommand command) { TimeReportsCommand() = std::move(command); }
void SetEndCrosshairCommand(std::function<void()> command) { EndCrosshairCommand() = std::move(command); }

// The tab bar and menu are Qt children of the client area, which deletes them; the manager belongs
// to this object, so its callbacks may capture this.
TTimeStudyPaneArea::TTimeStudyPaneArea(TChartChildWindow& window)
  : window_(window), tabs_(new QTabBar(window.Client())), menu_(new QMenu(window.Client()))
{
  tabs_->setShape(QTabBar::TriangularSouth);
  manager_ = std::make_unique<TTimeStudyManager>(window.Client(), menu_, tabs_,
                                                 window.ChartBox(), 3);
  manager_->BuildPaneMenu();
  manager_->OnRelayout = [this] { window_.LayoutBoxes(); };
  manager_->OnModified = [this] { window_.SetModified(true); };
  manager_->OnToggleTabbed = [this] { window_.ToggleTabbed(); };
  manager_->OnTimeReports = [this](int pane) {
    // Looked up at the click, so a command set after the window was made still takes effect; an
    // empty one tests false.
    if (const TTimeReportsCommand& command = TimeReportsCommand())
      command(window_, pane);
  };
  // The program's "Time Bands" palette serves the pane under the menu.
  manager_->OnTimeBands = [this](TQvTimeStudyBox* pane) {
    TQvChartBox* box = window_.ChartBox();
    TTradeBnd* bands = TTradeBnd::Instance();
    bands->SetPane(pane);
    bands->SetSwingsManager(box->SwingsManager());
    bands->SetChartWindow(&window_);
    bands->SetMarkerBar(box->MarkerBarNumber());
    bands->show();
    bands->raise();
  };
  manager_->OnEndCrosshair = [] {
    if (EndCrosshairCommand())
      EndCrosshairCommand()();
  };
  manager_->HasPrimarySwings = [this] {
    const TChart* chart = window_.Chart();
    return chart && chart->HasSwingsManager();
  };
}

// Defined here because the header only forward-declares the manager, and unique_ptr needs the
// complete type to delete it.
TTimeStudyPaneArea::~TTimeStudyPaneArea() = default;

int TTimeStudyPaneArea::Layout(int left, int bottom, int width, int chartHeight)
{
  // The manager lowers this copy by what the panes take, and the difference is returned: 900
  // reduced to 630 gives 270.
  int height = chartHeight;
  manager_->Layout(height, width, bottom);
  return chartHeight - height;
}

void TTimeStudyPaneArea::SaveToXml(pugi::xml_node& parent) { manager_->SaveToXml(parent); }

void TTimeStudyPaneArea::LoadFromXml(const pugi::xml_node& element)
{
  manager_->LoadFromXml(element, window_.ChartBox()->View());
}

void TTimeStudyPaneArea::SetTabbed(bool tabbed)
{
  if (tabbed)
    manager_->SetTabbed();
  else
    manager_->SetStacked();
}

void TTimeStudyPaneArea::Recompute() { manager_->RecomputePanes(); }

void TTimeStudyPaneArea::Repaint() { manager_->RepaintPanes(); }

void TTimeStudyPaneArea::MoveCrosshair(int x, int y) { manager_->MoveCrosshair(x, y); }

void TTimeStudyPaneArea::SetCrosshair(bool on)
{
  if (on)
    manager_->CrosshairOn();
  else
    manager_->CrosshairOff();
}

void TTimeStudyPaneArea::ShowValues(int32_t bar) { manager_->ShowValues(bar); }

bool TTimeStudyPaneArea::HasPanes() const { return manager_->HasPanes(); }

bool TTimeStudyPaneArea::HasIndicatorPanes() const { return manager_->HasIndicatorPanes(); }

bool TTimeStudyPaneArea::Hidden() const { return manager_->Hidden(); }

void TTimeStudyPaneArea::ShowAll() { manager_->ShowAll(); }

void TTimeStudyPaneArea::HideAll() { manager_->HideAll(); }

void TTimeStudyPaneArea::RemoveAll() { manager_->RemoveAllPanes(); }

TQvTimeStudyBox* TTimeStudyPaneArea::CaptionedPane(int n, const QString& caption)
{
  TQvTimeStudyBox* pane = manager_->TimeStudyBox(n);
  if (pane)
    manager_->SetCaption(pane, caption);
  return pane;
}

void TTimeStudyPaneArea::RemovePane(TQvTimeStudyBox* pane)
{
  // IndexOfBox compares the pointer without following it, so a pane the manager no longer holds is
  // ignored.
  if (pane && manager_->IndexOfBox(pane) >= 0)
    manager_->RemovePane(pane);
}

TTimeStudyManager& InstallTimeStudyPanes(TChartChildWindow& window)
{
  auto area = std::make_unique<TTimeStudyPaneArea>(window);
  // Taken before the move empties the pointer; the manager itself stays where it is, so the
  // reference holds as long as the window keeps the area.
  TTimeStudyManager& manager = area->Manager();
  window.SetPaneArea(std::move(area));
  return manager;
}

void RegisterChartIndicatorKinds()
{
  for (const QString& key : ChartIndicatorElementNames())
    RegisterChartIndicatorKind(key, [](TChartView* view, const pugi::xml_node& element) {
      // CreateChartIndicator requires a slot argument, but its result is not needed here.
      int slot = -1;
      return CreateChartIndicator(view, element, slot);
    });
}
