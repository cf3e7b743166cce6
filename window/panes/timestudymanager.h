#pragma once
// The time-study panes of one chart window: up to nine panes under the chart,
// each showing one analysis, laid out stacked or tabbed, sized by the five
// time-window sizes, recomputed and repainted together, kept as the workspace
// element "timeStudies", with the pane pop-up menu and its commands.

#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>
#include <pugixml.hpp>
#include <vector>

#include "analysis/paneowner.h"

class QAbstractItemModel;
class QAction;
class THistogramAnalysis;
class QMenu;
class QTabBar;
class QWidget;
class TChartView;
class TQvChartBox;
class TQvTimeStudyBox;

// The pane indicators of the indicator menus, in menu order.
struct TPaneIndicatorMenuItem {
  QString Caption;
  QString Key;
};
std::vector<TPaneIndicatorMenuItem> PaneIndicatorMenuItems();

class TTimeStudyManager : public QObject, public TPaneOwner {
  Q_OBJECT

public:
  static constexpr int kMaxPanes = 9;

  // The panes are children of window; the tab set and the pane menu are the
  // window's. The manager starts tabbed.
  TTimeStudyManager(QWidget* window, QMenu* paneMenu, QTabBar* tabs, TQvChartBox* chartBox,
                    int sizeIndex);
  ~TTimeStudyManager() override;

  // Pane height in pixels of a size index on a screen of the given height.
  static int PaneHeightFor(int sizeIndex, int screenHeight);
  // The screen height the pane heights are scaled to (the primary screen's by
  // default).
  void SetScreenHeight(int pixels);

  TQvTimeStudyBox* AddPane();
  TQvTimeStudyBox* PaneByNumber(int n) const;  // 1-based
  // n > 0: that pane; n = 0: a new one; a message when there is none.
  TQvTimeStudyBox* TimeStudyBox(int n);
  int IndexOfBox(const TQvTimeStudyBox* pane) const override;  // 0-based, -1
  void RemovePane(TQvTimeStudyBox* pane);
  void RemoveAllPanes();

  // Called by the window's layout: lowers chartHeight by the room the panes
  // take, which leaves the chart at least a third of clientHeight.
  void Layout(int& chartHeight, int width, int clientHeight);
  void SetSize(int sizeIndex);
  void SetTabbed();
  void SetStacked();
  void HideAll();
  void ShowAll();
  void TabChanged();
  void RecomputePanes();
  void RepaintPanes();
  bool IsPaneShown(int index) const;
  void MoveCrosshair(int x, int y);
  void CrosshairOn();
  void CrosshairOff();
  void RedrawCrosshair();
  void ShowValues(int32_t bar);
  bool HasPanes() const { return !panes_.empty(); }
  bool HasIndicatorPanes() const;
  bool HistogramInUse(int32_t histogramNumber) const;
  void SetCaption(TQvTimeStudyBox* pane, const QString& text);
  void SetTimeStudyCaption(TQvTimeStudyBox* pane, const QString& text) override;
  // Opens the option dialog of the key for the pane (0: a new pane), modally.
  void ShowIndicatorOptions(int paneNumber, const QString& key) override;

  // The pane's analysis replaced by a histogram of the report's grid; nullptr
  // without the pane.
  THistogramAnalysis* ShowReportHistogram(int paneNumber, const QAbstractItemModel& grid,
                                          int32_t histogramNumber, int reportType);

  int PrintCount() const;
  void BeginPrint();
  void NextPrint();
  TQvTimeStudyBox* CurrentPrint() const;
  bool PrintDone() const { return printCursor_ < 0; }

  void SaveToXml(pugi::xml_node& parent) const;
  void LoadFromXml(const pugi::xml_node& element, TChartView* view);

  // The pane pop-up menu: its items are made once; PreparePaneMenu sets them
  // for the pane under the menu.
  void BuildPaneMenu();
  void PreparePaneMenu(TQvTimeStudyBox* pane);
  TQvTimeStudyBox* MenuPane() const { return menuPane_; }
  QAction* PropertiesAction() const { return propertiesAction_; }
  QAction* DetailsAction() const { return detailsAction_; }
  QAction* TabbedAction() const { return tabbedAction_; }
  QAction* RemoveTimeBandsAction() const { return removeBandsAction_; }
  const std::vector<QAction*>& SizeActions() const { return sizeActions_; }
  // The pane indicator items of "Technical Indicators", in menu order.
  const std::vector<QAction*>& IndicatorActions() const { return indicatorActions_; }

  int PaneCount() const { return int(panes_.size()); }
  TQvTimeStudyBox* Pane(int index) const { return panes_.at(size_t(index)); }
  bool Tabbed() const { return tabbed_; }
  bool Hidden() const { return hidden_; }
  int SizeIndex() const { return sizeIndex_; }
  int PaneHeight() const { return paneHeight_; }
  QTabBar* Tabs() const { return tabs_; }

  // Hooks the window sets: its layout, "modified", the in-chart indicator
  // commands of the menu (by element name), the report manager and time bands.
  std::function<void()> OnRelayout;
  std::function<void()> OnModified;
  // "Tabbed" of the pane menu; unset, the manager switches itself.
  std::function<void()> OnToggleTabbed;
  // Set to open the element's price-window dialog on the chart box.
  std::function<void(const QString&)> OnChartIndicator;
  // Ends the crosshair before an indicator's dialog opens.
  std::function<void()> OnEndCrosshair;
  // "Time Reports...", with the number of the pane under the menu (0: none).
  std::function<void(int)> OnTimeReports;
  std::function<void(TQvTimeStudyBox*)> OnTimeBands;
  // Whether the chart has primary swings (enables "Time Bands").
  std::function<bool()> HasPrimarySwings;

private:
  void Modified();
  void Relayout();
  void SetTabsVisible();
  void RaiseSelected();
  // Recomputes a pane whose analysis missed bars while it was hidden.
  void CatchUp(TQvTimeStudyBox* pane);

  QWidget* window_;
  QMenu* paneMenu_;
  QTabBar* tabs_;
  TQvChartBox* chartBox_;
  std::vector<TQvTimeStudyBox*> panes_;
  bool tabbed_ = true;
  int sizeIndex_ = 3;
  int paneHeight_ = 65;
  int screenHeight_ = 0;
  bool hidden_ = false;
  int printCursor_ = -1;

  TQvTimeStudyBox* menuPane_ = nullptr;
  QAction* propertiesAction_ = nullptr;
  QAction* detailsAction_ = nullptr;
  QAction* removeBandsAction_ = nullptr;
  QAction* timeBandsAction_ = nullptr;
  QAction* tabbedAction_ = nullptr;
  std::vector<QAction*> sizeActions_;
  std::vector<QAction*> indicatorActions_;
};
