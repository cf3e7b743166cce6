#pragma once
// The time-study panes of a chart window: the pane manager with its tab set and
// pane menu, in the window's client area, as the window's pane area.

#include <functional>
#include <memory>

#include "window/chartchildwindow.h"

class QMenu;
class QTabBar;
class TTimeStudyManager;

class TTimeStudyPaneArea : public TChartPaneArea {
public:
  explicit TTimeStudyPaneArea(TChartChildWindow& window);
  ~TTimeStudyPaneArea() override;

  int Layout(int left, int bottom, int width, int chartHeight) override;
  void SaveToXml(pugi::xml_node& parent) override;
  void LoadFromXml(const pugi::xml_node& element) override;
  void SetTabbed(bool tabbed) override;
  void Recompute() override;
  void Repaint() override;
  void MoveCrosshair(int x, int y) override;
  void SetCrosshair(bool on) override;
  void ShowValues(int32_t bar) override;
  bool HasPanes() const override;
  bool HasIndicatorPanes() const override;
  bool Hidden() const override;
  void ShowAll() override;
  void HideAll() override;
  void RemoveAll() override;
  TQvTimeStudyBox* CaptionedPane(int n, const QString& caption) override;
  void RemovePane(TQvTimeStudyBox* pane) override;

  TTimeStudyManager& Manager() const { return *manager_; }

private:
  TChartChildWindow& window_;
  QTabBar* tabs_;
  QMenu* menu_;
  std::unique_ptr<TTimeStudyManager> manager_;
};

// Gives the window its time-study panes.
TTimeStudyManager& InstallTimeStudyPanes(TChartChildWindow& window);
// What "Time Reports..." of a pane menu does: given the chart window and the
// pane's number. The main window sets it; none does nothing.
using TTimeReportsCommand = std::function<void(TChartChildWindow&, int)>;
void SetTimeReportsCommand(TTimeReportsCommand command);
// What ends the crosshair before a pane indicator's dialog opens.
void SetEndCrosshairCommand(std::function<void()> command);

// The six price-window indicators as the chart windows' indicator kinds.
void RegisterChartIndicatorKinds();
