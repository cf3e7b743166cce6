// The chart window's pop-up menus: the chart surface, the chart object under a
// right click, the crosshair, the matrix-cycle point and the two price strips,
// with the object commands and the alerts made from the window.

#include <QAction>
#include <QCursor>
#include <QMenu>
#include <exception>
#include <utility>


#include "analysis/indicators/atralertform.h"
#include "analysis/qvanalysis.h"
#include "chart/box/pricestudybox.h"
#include "chart/view/chartview.h"
#include "core/data/chart.h"
#include "core/log/log.h"
#include "core/log/messages.h"
#include "core/widgets/colorprompts.h"
#include "drawing/dialogs/fibpricecommands.h"
#include "drawing/cpp/cppgridform.h"
#include "drawing/line.h"
#include "drawing/lineset.h"
#include "drawing/objects/ptsquare.h"
#include "drawing/objects/textobjects.h"
#include "feeds/alertlist.h"
#include "feeds/alerts/myalertsform.h"
#include "formulas/clause/clausemarkup.h"
#include "formulas/clause/clausetext.h"
#include "formulas/lists/formulalist.h"
#include <utility>

#include "shell/mdi/mdihost.h"
#include "timing/dialogs/matrixcycleforms.h"
#include "timing/matrix/matrixcycles.h"
#include "window/chartchildwindow.h"
#include "window/chartprint.h"
#include "window/panes/panearea.h"
#include "window/panes/timestudymanager.h"

namespace {

// Hit testing starts one pixel beyond the farthest distance that counts.
constexpr int kHitStart = 11;
constexpr int kHitDistance = 10;

// Alert kinds made from the window.
constexpr int32_t kLastBarAlert = 1;
// Used by MakeFormulaAlert; the crosshair's price and time alerts use kLastBarAlert, and object
// alerts bring their own kind.
constexpr int32_t kFormulaAlert = 4;

// The caption, with its ampersand and dots, doubles as the object name by which Find looks the
// item up. A caption that changes here must change in the Find calls too, because callers use the
// result straight away.
QAction* Item(QMenu* menu, const QString& caption)
{
  QAction* a = menu->addAction(caption);
  a->setObjectName(caption);
  return a;
}

// Searches the menu's own actions only, so an equal caption inside a submenu is not returned in
// its place.
QAction* Find(QMenu* menu, const QString& caption)
{
  return menu->findChild<QAction*>(caption, Qt::FindDirectChildrenOnly);
}

// Null for a missing area as well as for one of another type. Handlers then skip the manager call,
// and the menus grey the items that need it.
TTimeStudyManager* PanesOf(TChartPaneArea* area)
{
  auto* panes = dynamic_cast<TTimeStudyPaneArea*>(area);
  return panes ? &panes->Manager() : nullptr;
}

struct TChartIndicatorItem {
  const char* caption;
  const char* key;
};

// The key is sent to OnChartIndicator when the item is chosen, and it must also equal the
// indicator's ElementName, since HasVisibleIndicator compares the two to set the tick.
constexpr TChartIndicatorItem kChartIndicatorItems[] = {
    {"&Keltner Average True Range Bands", "trma"},
    {"Moving Average Lines", "ma"},
    {"Vantic Moving &Average...", "vma"},
    {"Moving Average Bands...", "maPercent"},
    {"Standard Deviation (&Bollinger) Bands", "bollinger"},
};

// Walks the chart's indicator slots and passes over empty ones. An indicator that exists with all
// its lines hidden counts as not visible, so its menu item shows no tick.
bool HasVisibleIndicator(TQvChartBox* box, const QString& key)
{
  for (int slot = 0; slot < ciSlotCount; ++slot) {
    const TQvAnalysis* a = box->Indicator(slot);
    if (a && a->ElementName() == key && a->HasVisibleLines())
      return true;
  }
  return false;
}

// A formula list item chosen in "Alerts" (flag 0) or "My Alerts" (flag 1).
void FormulaItemChosen(QObject* receiver, QAction* action, bool myAlerts)
{
  // The menu callback hands back the receiver as a plain QObject; the cast recovers the window and
  // gives null for anything else.
  auto* window = qobject_cast<TChartChildWindow*>(receiver);
  if (!window)
    return;
  TFormulaList* list = myAlerts ? window->Host().MyAlertsFormulas() : window->Host().AlertFormulas();
  // The action carries the formula's position in the list. It is checked against the present
  // count, because the list is loaded again for each opening of the chart menu and may have
  // shrunk.
  const int index = action->data().toInt();
  if (!list || index < 0 || index >= list->Count())
    return;
  QString comment = list->GetComment(index);
  // An entry of "My Alerts" without a comment is described by its caption; an entry of "Alerts"
  // keeps its empty comment.
  if (myAlerts && comment.isEmpty())
    comment = list->GetCaption(index);
  window->MakeFormulaAlert(list->GetSyntaxFormula(index), comment, myAlerts ? 1 : 0);
}

// BuildMenu takes a function of receiver and action only, so these two wrappers supply the flag
// that tells the lists apart.
void AlertsItemChosen(QObject* receiver, QAction* action) { FormulaItemChosen(receiver, action, false); }
void MyAlertsItemChosen(QObject* receiver, QAction* action) { FormulaItemChosen(receiver, action, true); }

}  // namespace

// ---- building

void TChartChildWindow::CreateChartMenu()
{
  // Items are created here without regard to the chart's state. PrepareChartMenu sets ticks,
  // enabled states and the alert submenus each time the menu is about to show, and the indicators
  // submenu does the same for itself.
  chartMenu_ = new QMenu(this);
  chartMenu_->setObjectName(QStringLiteral("PicManagementMenu"));
  QMenu* m = chartMenu_;
  QAction* erase = Item(m, QStringLiteral("Erase"));
  erase->setStatusTip(QStringLiteral("Erase a single line"));
  erase->setToolTip(erase->statusTip());
  connect(erase, &QAction::triggered, this, [this] { Host().StartEraser(0); });
  connect(Item(m, QStringLiteral("Crosshair")), &QAction::triggered, this,
          [this] { Host().RunMainCommand(TMdiHost::TMainCommand::Crosshair); });

  indicatorsMenu_ = m->addMenu(QStringLiteral("Indicators"));
  indicatorsMenu_->menuAction()->setObjectName(QStringLiteral("Indicators"));
  // These indicators go out through the manager's OnChartIndicator callback; the pane indicators
  // further down open their options through ShowIndicatorOptions instead.
  for (const TChartIndicatorItem& item : kChartIndicatorItems) {
    QAction* a = Item(indicatorsMenu_, QString::fromLatin1(item.caption));
    // Qt flips the tick by itself on a click, but the aboutToShow handler sets it again from the
    // lines really visible, so a cancelled choice does not leave a wrong tick.
    a->setCheckable(true);
    const QString key = QString::fromLatin1(item.key);
    connect(a, &QAction::triggered, this, [this, key] {
      // Looked up when the item is clicked and not captured at build time, so the handler works
      // with whatever pane area the window has by then.
      TTimeStudyManager* panes = PanesOf(paneArea_.get());
      if (panes && panes->OnChartIndicator)
        panes->OnChartIndicator(key);
      modified_ = true;
    });
  }
  indicatorsMenu_->addSeparator();
  for (const TPaneIndicatorMenuItem& item : PaneIndicatorMenuItems()) {
    QAction* a = Item(indicatorsMenu_, item.Caption);
    if (item.Key == QLatin1String("cci"))
      a->setToolTip(QStringLiteral("Commodity Channel Index"));
    const QString key = item.Key;
    connect(a, &QAction::triggered, this, [this, key] {
      if (TTimeStudyManager* panes = PanesOf(paneArea_.get()))
        panes->ShowIndicatorOptions(0, key);
    });
  }
  for (const char* hidden : {"Formula...", "Formula...", "Teodor Vashk's DIZ"})
    Item(indicatorsMenu_, QString::fromLatin1(hidden))->setVisible(false);
  // Both groups of indicators reach the chart through the pane manager, so without one all of
  // their items are greyed.
  connect(indicatorsMenu_, &QMenu::aboutToShow, this, [this] {
    const bool panes = PanesOf(paneArea_.get()) != nullptr;
    for (const TChartIndicatorItem& item : kChartIndicatorItems) {
      QAction* a = Find(indicatorsMenu_, QString::fromLatin1(item.caption));
      a->setChecked(HasVisibleIndicator(chartBox_, QString::fromLatin1(item.key)));
      a->setEnabled(panes);
    }
    for (const TPaneIndicatorMenuItem& item : PaneIndicatorMenuItems())
      Find(indicatorsMenu_, item.Caption)->setEnabled(panes);
  });

  m->addSeparator();
  alertsMenu_ = m->addMenu(QStringLiteral("Alerts"));
  alertsMenu_->menuAction()->setObjectName(QStringLiteral("Alerts"));
  myAlertsMenu_ = m->addMenu(QStringLiteral("My Alerts"));
  myAlertsMenu_->menuAction()->setObjectName(QStringLiteral("My Alerts"));
  connect(Item(m, QStringLiteral("Edit My Alerts...")), &QAction::triggered, this, [this] {
    TMyAlertsForm form(this);
    form.exec();
  });
  // Hidden: reached by its action, as the trailing ATR's own alert set-up is.
  QAction* atr = Item(m, QStringLiteral("ATR Alert"));
  atr->setCheckable(true);
  atr->setVisible(false);
  connect(atr, &QAction::triggered, this, [this] {
    TfrmTIMonotonicATR form(this);
    form.ShowForChart(chartBox_);
    RepaintChart();
  });

  m->addSeparator();
  const std::pair<const char*, TMdiHost::TMainCommand> workspaceItems[] = {
      {"New Chart...", TMdiHost::TMainCommand::NewChart},
      {"New &Workspace...", TMdiHost::TMainCommand::NewWorkspace},
      {"Open Workspace...", TMdiHost::TMainCommand::OpenWorkspace},
      {"Save Workspace", TMdiHost::TMainCommand::SaveWorkspace},
      {"Save Workspace As...", TMdiHost::TMainCommand::SaveWorkspaceAs},
  };
  // The init-capture is needed because C++17 does not let a lambda capture a structured binding
  // directly.
  for (const auto& [caption, command] : workspaceItems)
    connect(Item(m, QString::fromLatin1(caption)), &QAction::triggered, this,
            [this, command = command] { Host().RunMainCommand(command); });

  m->addSeparator();
  connect(Item(m, QStringLiteral("Make Manual Swing File...")), &QAction::triggered, this,
          [this] { MakeManualSwingFile(); });
  connect(Item(m, QStringLiteral("Load Primary Manual Swing File...")), &QAction::triggered, this,
          [this] { LoadPrimarySwings(); });
  QAction* exportBars = Item(m, QStringLiteral("Export bars as CSV..."));
  exportBars->setShortcut(QKeySequence(QStringLiteral("Ctrl+E")));
  connect(exportBars, &QAction::triggered, this, [this] { ExportAllBars(); });
  connect(Item(m, QStringLiteral("Load Template...")), &QAction::triggered, this, [this] {
    LoadTemplateDialog();
    RefreshCommands();
  });
  connect(Item(m, QStringLiteral("Portfolio Manager/Scanner...")), &QAction::triggered, this,
          [this] { Host().RunMainCommand(TMdiHost::TMainCommand::PortfolioManager); });

  m->addSeparator();
  // Show and Hide run the same toggle and share one shortcut. PrepareChartMenu enables the one
  // that fits the panes' present state, so at most one of them can be picked from the menu.
  showPanesAction_ = Item(m, QStringLiteral("Show All Time Windows"));
  connect(showPanesAction_, &QAction::triggered, this, [this] { ToggleTimeStudies(); });
  hidePanesAction_ = Item(m, QStringLiteral("Hide All Time Windows"));
  connect(hidePanesAction_, &QAction::triggered, this, [this] { ToggleTimeStudies(); });
  for (QAction* a : {showPanesAction_, hidePanesAction_})
    a->setShortcut(QKeySequence(QStringLiteral("Ctrl+T")));
  removePanesAction_ = Item(m, QStringLiteral("Remove All Time Windows"));
  connect(removePanesAction_, &QAction::triggered, this, [this] {
    // Tested again here, since the item's enabled state dates from the last time the menu opened
    // and the panes may have gone since.
    if (!paneArea_ || !paneArea_->HasPanes())
      return;
    paneArea_->RemoveAll();
    modified_ = true;
    RefreshCommands();
  });
  sizesMenu_ = m->addMenu(QStringLiteral("Time Window Size"));
  sizesMenu_->menuAction()->setObjectName(QStringLiteral("Time Window Size"));
  const char* const sizes[] = {"Tiny", "Small", "Medium", "Large", "Extra Large"};
  // i is the size index given to SetSize, and PrepareChartMenu ticks the item whose position
  // equals SizeIndex(). The order of the names is therefore part of the meaning; a new size cannot
  // simply be put in between.
  for (int i = 0; i < 5; ++i) {
    QAction* a = Item(sizesMenu_, QString::fromLatin1(sizes[i]));
    a->setCheckable(true);
    connect(a, &QAction::triggered, this, [this, i] {
      if (TTimeStudyManager* panes = PanesOf(paneArea_.get())) {
        panes->SetSize(i);
        modified_ = true;
      }
    });
  }

  m->addSeparator();
  QAction* prz = Item(m, QStringLiteral("Show Price Rhythm Zone"));
  prz->setCheckable(true);
  connect(prz, &QAction::triggered, this, [this] {
    // isHidden() is true exactly when the strip should now appear, so passing it to setVisible
    // flips the strip. LayoutBoxes must follow to share out the width anew.
    przBox_->setVisible(przBox_->isHidden());
    LayoutBoxes();
  });
  QAction* cpp = Item(m, QStringLiteral("Show Custom Price Projection"));
  cpp->setCheckable(true);
  connect(cpp, &QAction::triggered, this, [this] {
    cppBox_->setVisible(cppBox_->isHidden());
    LayoutBoxes();
  });

  m->addSeparator();
  connect(Item(m, QStringLiteral("What-If Bar...")), &QAction::triggered, this, [this] { WhatIfBar(); });
  connect(Item(m, QStringLiteral("Capture or Print...")), &QAction::triggered, this,
          [this] { CaptureChart(*this); });
  connect(Item(m, QStringLiteral("E-mail Chart...")), &QAction::triggered, this, [this] { EmailChart(*this); });
  connect(Item(m, QStringLiteral("Print Chart...")), &QAction::triggered, this,
          [this] { Host().RunMainCommand(TMdiHost::TMainCommand::PrintChart); });

  connect(chartMenu_, &QMenu::aboutToShow, this, [this] { PrepareChartMenu(); });
  chartBox_->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(chartBox_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    // In any other mouse mode, such as the crosshair's, a right click on the chart is not answered
    // from here.
    if (chartBox_->State().MouseMode() == mmDefault)
      ShowChartPopup(at);
  });
}

void TChartChildWindow::CreatePopupMenus()
{
  // The commands of this menu take their object from hitObject_, which LineHit sets before the
  // menu opens. Most of them check through FindOwnerSet that the object is still in the chart
  // before they touch it.
  lineHitMenu_ = new QMenu(this);
  lineHitMenu_->setObjectName(QStringLiteral("LineHitPopupMenu"));
  QMenu* m = lineHitMenu_;
  connect(Item(m, QStringLiteral("Erase")), &QAction::triggered, this, [this] { EraseHit(); });
  connect(Item(m, QStringLiteral("Erase Group")), &QAction::triggered, this, [this] { EraseHitGroup(); });
  connect(Item(m, QStringLiteral("Keep me")), &QAction::triggered, this, [this] { KeepHit(); });
  connect(Item(m, QStringLiteral("Erase All")), &QAction::triggered, this, [this] {
    // The highlight has to come off while the object still exists, and before the undo step is
    // recorded; after the erasing there would be nothing left to restore.
    CancelHit();
    PushUndo();
    Host().StartEraser(2);
    hitObject_ = nullptr;
  });
  connect(Item(m, QStringLiteral("Make Alert")), &QAction::triggered, this, [this] { MakeObjectAlert(); });
  connect(Item(m, QStringLiteral("Color")), &QAction::triggered, this, [this] { ColorHit(false); });
  connect(Item(m, QStringLiteral("Group Color")), &QAction::triggered, this, [this] { ColorHit(true); });
  connect(Item(m, QStringLiteral("Copy")), &QAction::triggered, this, [this] { CopyHit(false); });
  connect(Item(m, QStringLiteral("Move")), &QAction::triggered, this, [this] { CopyHit(true); });
  QAction* thick = Item(m, QStringLiteral("Thick"));
  thick->setCheckable(true);
  connect(thick, &QAction::triggered, this, [this] { ThickenHit(false); });
  QAction* groupThick = Item(m, QStringLiteral("Group Thick"));
  groupThick->setCheckable(true);
  connect(groupThick, &QAction::triggered, this, [this] { ThickenHit(true); });
  connect(Item(m, QStringLiteral("Edit...")), &QAction::triggered, this, [this] { EditHitText(); });
  connect(Item(m, QStringLiteral("Move Group Vertically")), &QAction::triggered, this,
          [this] { ShiftHitGroup(false); });
  connect(Item(m, QStringLiteral("Move Selection")), &QAction::triggered, this, [this] { ShiftHitGroup(true); });
  Item(m, QStringLiteral("Properties..."))->setVisible(false);
  connect(Item(m, QStringLiteral("Cancel")), &QAction::triggered, this, [this] { CancelHit(); });
  connect(m, &QMenu::aboutToShow, this, [this] { PrepareLineHitMenu(); });

  crosshairMenu_ = new QMenu(this);
  crosshairMenu_->setObjectName(QStringLiteral("CrossHairPopupMenu"));
  connect(Item(crosshairMenu_, QStringLiteral("Make Price Alert")), &QAction::triggered, this,
          [this] { MakePriceAlert(); });
  connect(Item(crosshairMenu_, QStringLiteral("Make Time Alert")), &QAction::triggered, this,
          [this] { MakeTimeAlert(); });
  Item(crosshairMenu_, QStringLiteral("Cancel"));

  matrixMenu_ = new QMenu(this);
  matrixMenu_->setObjectName(QStringLiteral("MatrixCyclePopupMenu"));
  connect(Item(matrixMenu_, QStringLiteral("Invert")), &QAction::triggered, this, [this] {
    // The exchange clears the member at once, so no way out of this handler leaves it set. The
    // local copy is only compared by address until it has been found in a layer, and is not
    // dereferenced before that.
    TMatrixDataPoint* point = std::exchange(hitMatrixPoint_, nullptr);
    // The point must still be one of the chart's (files may have been reloaded).
    TMatrixCycleManager* cycles = chartBox_->MatrixCycles();
    bool known = false;
    // Stops after the layer in which the point turns up. With no cycle manager or no point the
    // loop does not run, known stays false and nothing is inverted.
    for (int i = 0; cycles && point && !known && i < cycles->LayerCount(); ++i)
      for (const auto& p : cycles->Layer(i)->Points())
        known = known || p.get() == point;
    if (!known)
      return;
    point->Invert();
    RepaintChart();
    SetModified(true);
  });
  connect(Item(matrixMenu_, QStringLiteral("Clear All Inversions")), &QAction::triggered, this, [this] {
    hitMatrixPoint_ = nullptr;
    if (TMatrixCycleManager* cycles = chartBox_->MatrixCycles())
      cycles->ClearAllInversions();
    RepaintChart();
    SetModified(true);
  });
  connect(Item(matrixMenu_, QStringLiteral("Setup...")), &QAction::triggered, this, [this] {
    // Dropped before the dialog opens, because the dialog works on the manager whose layers hold
    // the points.
    hitMatrixPoint_ = nullptr;
    ShowMatrixCyclesDialog();
  });
  connect(Item(matrixMenu_, QStringLiteral("Cancel")), &QAction::triggered, this,
          [this] { hitMatrixPoint_ = nullptr; });

  przMenu_ = new QMenu(this);
  przMenu_->setObjectName(QStringLiteral("PRZManagementMenu"));
  QAction* showPrz = Item(przMenu_, QStringLiteral("Show PRZ"));
  showPrz->setCheckable(true);
  connect(showPrz, &QAction::triggered, this, [this] {
    przBox_->setVisible(przBox_->isHidden());
    LayoutBoxes();
  });
  connect(Item(przMenu_, QStringLiteral("Run PRZ...")), &QAction::triggered, this,
          [this] { ShowPriceRhythmZones(); });
  connect(Item(przMenu_, QStringLiteral("Show PRZ Detail...")), &QAction::triggered, this,
          [this] { ShowPRZDetail(); });
  connect(przMenu_, &QMenu::aboutToShow, this, [this] { PrepareStripMenu(true); });

  cppMenu_ = new QMenu(this);
  cppMenu_->setObjectName(QStringLiteral("CPPManagementMenu"));
  QAction* showCpp = Item(cppMenu_, QStringLiteral("Show CPP"));
  showCpp->setCheckable(true);
  connect(showCpp, &QAction::triggered, this, [this] {
    cppBox_->setVisible(cppBox_->isHidden());
    LayoutBoxes();
  });
  connect(Item(cppMenu_, QStringLiteral("Update CPP...")), &QAction::triggered, this,
          [this] { Host().RunMainCommand(TMdiHost::TMainCommand::UpdateCpp); });
  connect(Item(cppMenu_, QStringLiteral("Show CPP Detail...")), &QAction::triggered, this, [this] {
    // show() returns at once, unlike exec(), so the handler does not wait for the form; raise()
    // brings it to the front if it was already open behind another window.
    TCPPGridForm* form = CppGridFormOf(chartBox_);
    form->show();
    form->raise();
  });
  connect(cppMenu_, &QMenu::aboutToShow, this, [this] { PrepareStripMenu(false); });
  // Both strips get the same wiring. The click position is relative to the strip, so the strip
  // itself, not the window, must convert it to screen coordinates.
  for (auto [strip, menu] : {std::pair{przBox_, przMenu_}, std::pair{cppBox_, cppMenu_}}) {
    strip->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(strip, &QWidget::customContextMenuRequested, this,
            [strip = strip, menu = menu](const QPoint& at) { menu->popup(strip->mapToGlobal(at)); });
  }
}

// ---- showing

void TChartChildWindow::ShowChartPopup(QPoint at)
{
  // A highlight left from an earlier popup is removed first. Then a line is tried, next a matrix
  // point and last the chart menu; LineHit and MatrixHit open their own menu when they return
  // true, so one click opens at most one.
  CancelHit();
  if (LineHit(at.x(), at.y()) || MatrixHit(at.x(), at.y()))
    return;
  // When popupAttached_ is false only the general chart menu is withheld; the menus for a line or
  // a matrix point have already had their turn.
  if (popupAttached_)
    chartMenu_->popup(chartBox_->mapToGlobal(at));
}

void TChartChildWindow::ShowCrosshairMenu(QPoint at) { crosshairMenu_->popup(chartBox_->mapToGlobal(at)); }

void TChartChildWindow::PrepareChartMenu()
{
  // Called from aboutToShow, so everything set below is in place when the menu appears.
  Host().HideToolWindows();
  const bool panes = paneArea_ && paneArea_->HasPanes();
  const bool hidden = panes && paneArea_->Hidden();
  // Without panes all three items are grey. Hidden panes allow Show and Remove, visible ones Hide
  // and Remove.
  showPanesAction_->setEnabled(hidden);
  hidePanesAction_->setEnabled(panes && !hidden);
  removePanesAction_->setEnabled(panes);
  Find(chartMenu_, QStringLiteral("Show Price Rhythm Zone"))->setChecked(!przBox_->isHidden());
  Find(chartMenu_, QStringLiteral("Show Custom Price Projection"))->setChecked(!cppBox_->isHidden());
  TTimeStudyManager* manager = PanesOf(paneArea_.get());
  const QList<QAction*> sizes = sizesMenu_->actions();
  for (int i = 0; i < sizes.size(); ++i) {
    sizes[i]->setEnabled(manager != nullptr);
    sizes[i]->setChecked(manager && manager->SizeIndex() == i);
  }
  const bool bars = Chart() && Chart()->BarCount() > 0;
  Find(chartMenu_, QStringLiteral("What-If Bar..."))->setEnabled(bars);
  // The tick shows whether indicator layer 5 of the chart box exists, not whether the item was
  // last clicked.
  Find(chartMenu_, QStringLiteral("ATR Alert"))->setChecked(chartBox_->IndicatorLayer(5) != nullptr);
  for (const char* caption : {"Capture or Print...", "E-mail Chart...", "Print Chart..."})
    Find(chartMenu_, QString::fromLatin1(caption))->setEnabled(Chart() != nullptr);
  // Filled at the first opening that finds a list and then kept; while there is no list the menu
  // stays empty and the next opening tries again. "My Alerts" is rebuilt every time instead,
  // because the user can edit those entries from this menu.
  if (alertsMenu_->isEmpty())
    if (TFormulaList* list = Host().AlertFormulas())
      list->BuildMenu(alertsMenu_, this, &AlertsItemChosen);
  alertsMenu_->menuAction()->setEnabled(!alertsMenu_->isEmpty());
  RebuildMyAlerts();
}

void TChartChildWindow::RebuildMyAlerts()
{
  // Cleared even when there is no list, so that no old entry stays selectable. Load comes before
  // BuildMenu so that the entries and the positions stored in their actions match the list that
  // FormulaItemChosen will read.
  myAlertsMenu_->clear();
  TFormulaList* list = Host().MyAlertsFormulas();
  if (list) {
    list->Load();
    list->BuildMenu(myAlertsMenu_, this, &MyAlertsItemChosen);
  }
  myAlertsMenu_->menuAction()->setEnabled(!myAlertsMenu_->isEmpty());
}

// True prepares the menu of the prz strip, false that of the cpp strip. The PRZ detail needs an
// analysis, updating the CPP needs a chart with primary swings, and the CPP detail needs just a
// chart.
void TChartChildWindow::PrepareStripMenu(bool prz)
{
  if (prz) {
    Find(przMenu_, QStringLiteral("Show PRZ"))->setChecked(!przBox_->isHidden());
    Find(przMenu_, QStringLiteral("Show PRZ Detail..."))->setEnabled(przBox_->Analysis() != nullptr);
    return;
  }
  Find(cppMenu_, QStringLiteral("Show CPP"))->setChecked(!cppBox_->isHidden());
  Find(cppMenu_, QStringLiteral("Update CPP..."))->setEnabled(Chart() && chartBox_->HasPrimarySwings());
  Find(cppMenu_, QStringLiteral("Show CPP Detail..."))->setEnabled(Chart() != nullptr);
}

void TChartChildWindow::ShowCppBox()
{
  // The view counts bars, so a narrower chart keeps its first and last bar.
  cppBox_->show();
  LayoutBoxes();
  RepaintChart();
}

// ---- the hit object

bool TChartChildWindow::LineHit(int32_t x, int32_t y)
{
  // Cleared before any test, so a miss cannot leave the menu commands pointing at the previous
  // object. While the tool palette is open, no line is hit at all.
  hitObject_ = nullptr;
  TLineSet* lines = chartBox_->MainLineSet();
  if (Host().ToolPaletteOpen() || !lines || lines->Count() == 0)
    return false;
  int distance = kHitStart;
  TLine* hit = lines->HitTest(x, y, distance);
  if (!hit || distance > kHitDistance)
    return false;
  // Must be set before popup(), because PrepareLineHitMenu runs from aboutToShow and reads it to
  // decide which commands fit.
  hitObject_ = hit;
  hitPoint_ = QPoint(x, y);
  hit->Highlight();
  RepaintChart();
  lineHitMenu_->popup(chartBox_->mapToGlobal(hitPoint_));
  return true;
}

bool TChartChildWindow::MatrixHit(int32_t x, int32_t y)
{
  // The pointer stays with the window only until a command of the matrix menu uses or drops it. It
  // does not keep the point alive, which is why "Invert" searches for it again.
  hitMatrixPoint_ = nullptr;
  TMatrixCycleManager* cycles = chartBox_->MatrixCycles();
  TMatrixDataPoint* point = cycles ? cycles->HitTest(x, y) : nullptr;
  if (!point)
    return false;
  hitMatrixPoint_ = point;
  matrixMenu_->popup(chartBox_->mapToGlobal(QPoint(x, y)));
  return true;
}

// False when the chart has no matrix cycles or the dialog was cancelled; only an accepted dialog
// repaints and marks the window as modified.
bool TChartChildWindow::ShowMatrixCyclesDialog()
{
  TMatrixCycleManager* cycles = chartBox_->MatrixCycles();
  if (!cycles)
    return false;
  TMatrixCyclesForm form(this);
  if (form.Execute(cycles) != QDialog::Accepted)
    return false;
  RepaintChart();
  SetModified(true);
  return true;
}

// Ends the selection of the hit object. The member is cleared before anything else, so the window
// forgets the object even when it is no longer in the chart and the function returns early.
// FindOwnerSet has to confirm the object before Unhighlight may be called on it.
void TChartChildWindow::CancelHit()
{
  TLine* hit = hitObject_;
  hitObject_ = nullptr;
  TLineSet* lines = chartBox_->MainLineSet();
  // The object may have gone meanwhile (an undo, the eraser).
  if (!hit || !lines || !lines->FindOwnerSet(hit))
    return;
  // An exception from removing the highlight or repainting ends here, so commands that call
  // CancelHit partway, such as KeepHit, still run their remaining steps.
  try {
    hit->Unhighlight();
    RepaintChart();
  } catch (...) {
  }
}

// The main line set holds the whole chart and does not count as a group, so an object owned by it
// gives null. Only a set nested inside it is returned, which keeps group commands from reaching
// every object.
TLineSet* TChartChildWindow::HitGroupSet() const
{
  TLineSet* lines = chartBox_->MainLineSet();
  TLineSet* owner = hitObject_ ? lines->FindOwnerSet(hitObject_) : nullptr;
  return owner == lines ? nullptr : owner;
}

// True in two cases: the object sits in a nested set, or it is a group in its own right and may
// then belong to the main set.
bool TChartChildWindow::HitGrouped() const
{
  return hitObject_ && (HitGroupSet() || hitObject_->IsGroup());
}

void TChartChildWindow::PrepareLineHitMenu()
{
  TLine* hit = hitObject_;
  const QList<QAction*> actions = lineHitMenu_->actions();
  // Without an object only Cancel stays enabled, and visibility is left as it was the last time.
  if (!hit) {
    for (QAction* a : actions)
      a->setEnabled(a->objectName() == QLatin1String("Cancel"));
    return;
  }
  const bool grouped = HitGrouped();
  TLineSet* group = HitGroupSet();
  // Returns the action so that the calls below can go on to set its tick or text. Commands that
  // make no sense for the kind of object are hidden, and those that are only unavailable now are
  // greyed.
  const auto set = [this](const char* caption, bool visible, bool enabled) {
    QAction* a = Find(lineHitMenu_, QString::fromLatin1(caption));
    a->setVisible(visible);
    a->setEnabled(enabled);
    return a;
  };
  set("Erase", true, hit->CanErase());
  set("Erase Group", true, grouped);
  set("Keep me", true, grouped);
  set("Erase All", true, true);
  // Only the visible text changes. The object name stays "Make Alert", so Find still reaches the
  // item next time. An AlertName of "line" reads "Make line alert ...".
  QAction* alert = set("Make Alert", true, hit->CanAlert());
  alert->setText(hit->CanAlert() ? QStringLiteral("Make ") + hit->AlertName() + QStringLiteral(" alert ...")
                                 : QStringLiteral("Alert"));
  set("Color", hit->CanChangeColor(), true);
  set("Group Color", grouped, true);
  set("Copy", true, hit->CanCopyOrMove());
  set("Move", true, hit->CanCopyOrMove());
  set("Thick", hit->CanThicken(), true)->setChecked(hit->Width() > 1);
  set("Group Thick", grouped && hit->CanThicken(), true)->setChecked(hit->Width() > 1);
  set("Edit...", dynamic_cast<TText*>(hit) != nullptr, true);
  set("Move Group Vertically", hit->CanMoveGroupVertically() || (group && group->CanMoveGroupVertically()), true);
  set("Move Selection", hit->CanMoveSelection() || (group && group->CanMoveSelection()), true);
  set("Properties...", false, true);
  set("Cancel", true, true);
}

void TChartChildWindow::EraseHit()
{
  TLine* hit = hitObject_;
  TLineSet* lines = chartBox_->MainLineSet();
  if (!hit || !lines->FindOwnerSet(hit))
    return;
  PushUndo();
  // Cleared before Remove, so that the member does not outlast the object's place in the chart
  // while the repaint and the new layout run.
  hitObject_ = nullptr;
  lines->Remove(hit);
  modified_ = true;
  RepaintChart();
  LayoutBoxes();
  Host().StartEraser(0);
}

void TChartChildWindow::EraseHitGroup()
{
  TLine* hit = hitObject_;
  TLineSet* lines = chartBox_->MainLineSet();
  if (!hit || !lines->FindOwnerSet(hit))
    return;
  PushUndo();
  // HitGroupSet works from hitObject_, so it must be asked before the next line clears that
  // member.
  TLineSet* group = HitGroupSet();
  hitObject_ = nullptr;
  // With no nested set, the object is itself the thing to remove, as with a group owned by the
  // main set.
  lines->Remove(group ? static_cast<TLine*>(group) : hit);
  modified_ = true;
  RepaintChart();
  LayoutBoxes();
  Host().StartEraser(1);
}

void TChartChildWindow::KeepHit()
{
  TLine* hit = hitObject_;
  TLineSet* lines = chartBox_->MainLineSet();
  TLineSet* owner = hit ? lines->FindOwnerSet(hit) : nullptr;
  if (!owner)
    return;
  PushUndo();
  owner->RemoveAllExcept(hit);
  modified_ = true;
  // The kept object is still in its set, so CancelHit can find it and take the highlight off; it
  // also repaints the chart without the removed lines.
  CancelHit();
  LayoutBoxes();
  Host().StartEraser(3);
}

void TChartChildWindow::ColorHit(bool group)
{
  TLine* hit = hitObject_;
  if (!hit || !chartBox_->MainLineSet()->FindOwnerSet(hit))
    return;
  TColor color = hit->Color();
  bool chosen = false;
  // A ColorChooser that is set replaces the dialog: it starts from the object's present colour in
  // `color`, leaves the chosen one there and returns false for a cancel.
  if (ColorChooser) {
    chosen = ColorChooser(color);
  } else {
    TGetColorForm form(this);
    form.setWindowTitle(QStringLiteral("Color"));
    form.SetColor(color);
    chosen = form.exec() == QDialog::Accepted;
    color = form.GetColor();
  }
  if (chosen) {
    PushUndo();
    // Three cases in order: the single object; a TPTSqrLineSet, which is a set itself and is
    // coloured directly; and otherwise the nested set around the object. The cast comes first
    // because such a square may lie in the main set, where HitGroupSet returns null.
    if (!group) {
      hit->SetColor(color);
    } else if (auto* square = dynamic_cast<TPTSqrLineSet*>(hit)) {
      square->SetColor(color);
    } else if (TLineSet* owner = HitGroupSet()) {
      // Never the main line set: that would colour every object of the chart.
      owner->SetColor(color);
    }
    modified_ = true;
  }
  RepaintChart();
  // Comes last because it clears hitObject_, which HitGroupSet needed above. It also runs after a
  // cancelled choice, so the highlight goes either way.
  CancelHit();
}

void TChartChildWindow::CopyHit(bool move)
{
  TLine* hit = hitObject_;
  TLineSet* lines = chartBox_->MainLineSet();
  if (!hit || !lines->FindOwnerSet(hit))
    return;
  // The highlight comes off before the undo step and before the parallel tool is started from this
  // object.
  hit->Unhighlight();
  if (move)
    PushUndo();
  Host().StartParallelTool(*hit);
  // Move is Copy plus the removal of the original. The tool receives the object by reference, so
  // the removal has to wait until StartParallelTool has returned.
  if (move) {
    hitObject_ = nullptr;
    lines->Remove(hit);
    modified_ = true;
    RepaintChart();
  }
}

void TChartChildWindow::ThickenHit(bool group)
{
  TLine* hit = hitObject_;
  TLineSet* lines = chartBox_->MainLineSet();
  TLineSet* owner = hit ? lines->FindOwnerSet(hit) : nullptr;
  if (!owner)
    return;
  PushUndo();
  // Width 1 becomes 3 and any other width goes back to 1. For a group the hit object's width
  // decides, so lines of mixed width all end up the same.
  const int32_t width = hit->Width() == 1 ? 3 : 1;
  if (!group)
    hit->SetWidth(width);
  else if (auto* square = dynamic_cast<TPTSqrLineSet*>(hit))
    square->SetWidth(width);
  else
    owner->SetWidth(width);
  modified_ = true;
  CancelHit();
  RepaintChart();
}

// Editing takes the text out of the chart and lets the host enter it anew. The cast gives null
// both for another kind of object and for no object, so the single test covers the two.
void TChartChildWindow::EditHitText()
{
  auto* text = dynamic_cast<TText*>(hitObject_);
  TLineSet* lines = chartBox_->MainLineSet();
  if (!text || !lines->FindOwnerSet(text))
    return;
  PushUndo();
  // Font, text and colour are copied into locals first, because the object must not be read any
  // more after Remove.
  const QFont font = text->GetFont();
  const QString body = text->GetText();
  const TColor color = text->Color();
  hitObject_ = nullptr;
  lines->Remove(text);
  modified_ = true;
  RepaintChart();
  Host().EditText(body, font, color);
}

void TChartChildWindow::ShiftHitGroup(bool horizontal)
{
  TLine* hit = hitObject_;
  TLineSet* lines = chartBox_->MainLineSet();
  if (!hit || !lines->FindOwnerSet(hit))
    return;
  // Moves the whole nested set when there is one and otherwise the object alone; `hit` is still
  // needed below to place the pad.
  TLine* target = HitGroupSet() ? static_cast<TLine*>(HitGroupSet()) : hit;
  // Recorded once before the pad opens, so one undo takes back all the steps made with it.
  PushUndo();
  TUpDownForm pad(this);
  pad.ShowHorizontal(horizontal);
  pad.ShowVertical(true);
  // Called by the pad's buttons while exec() runs. Steps are one unit each, with right and up
  // positive: OnDown passes (0, -1). Each step repaints, so the user sees the move at once.
  const auto step = [this, target](int right, int up) {
    target->MoveBy(right, up);
    modified_ = true;
    RepaintChart();
  };
  pad.OnUp = [step] { step(0, 1); };
  pad.OnDown = [step] { step(0, -1); };
  pad.OnLeft = [step] { step(-1, 0); };
  pad.OnRight = [step] { step(1, 0); };
  // The pad opens at the height of the object's first price and at the mouse's horizontal
  // position, close to what it moves.
  const QPoint top = chartBox_->mapToGlobal(QPoint(0, chartBox_->View()->PriceToPixel(hit->Price1())));
  pad.move(QCursor::pos().x(), top.y());
  pad.exec();
  CancelHit();
}

// ---- alerts

bool TChartChildWindow::AddWindowAlert(int32_t kind, const QString& formula, const QString& comment, bool live,
                                       const QString& what, bool lock)
{
  // Stays empty unless something fails. A made alert and a cancelled set-up both return from
  // inside the try, so the message at the end appears only for a missing list or an exception.
  QString reason;
  TAlertList* list = Host().AlertList();
  if (!list) {
    reason = QStringLiteral("there is no alert list");
  } else {
    try {
      // The formula goes in three forms: as text to show, as plain formula text and as the
      // original markup.
      TAlert* alert = list->AddAlert(kind, SymbolText(), nullptr, lock, false, comment, QString(),
                                     MarkupShownText(formula), MarkupFormulaText(formula), formula, live,
                                     IntervalText());
      // Null: the user cancelled the alert's set-up (the menus make known kinds).
      return alert != nullptr;
    } catch (const std::exception& e) {
      reason = QString::fromLocal8Bit(e.what());
    } catch (...) {
      reason = QStringLiteral("an unknown error");
    }
  }
  // `what` is the word for the kind of alert, as in "The price alert for ... could not be added:
  // there is no alert list." The three values are filled in by a single arg() call, so a percent
  // sign in the caption or reason is not taken for a placeholder.
  const QString text = QStringLiteral("The %1 alert for %2 could not be added: %3.")
                           .arg(what, DefaultCaption(), reason);
  LogError(text);
  ShowMessageBox(text);
  return false;
}

// Works without a chart, using price format 0, whereas the price and time alerts need one and
// return false.
bool TChartChildWindow::MakeFormulaAlert(const QString& formula, const QString& comment, int menuFlag)
{
  const int32_t format = Chart() ? Chart()->PriceFormat() : 0;
  // Menu flag 1: an item of "My Alerts", whose formula the set-up keeps.
  return AddWindowAlert(kFormulaAlert, ReplaceClauseNumber(formula, format), comment, live_,
                        QStringLiteral("formula"), menuFlag == 1);
}

bool TChartChildWindow::MakeObjectAlert()
{
  TLine* hit = hitObject_;
  if (!hit || !chartBox_->MainLineSet()->FindOwnerSet(hit) || !hit->CanAlert())
    return false;
  // The active chart window decides whether the alert is live; this window's own setting is the
  // fallback when there is none.
  bool live = live_;
  if (TChartChildWindow* active = ChartWindowOf(Host().ActiveChartBox()))
    live = active->IsLive();
  const bool added = AddWindowAlert(hit->AlertKind(), hit->AlertFormula(), hit->AlertDescription(), live,
                                    QStringLiteral("object"));
  // Called only after kind, formula and description have been read from the object, and whether or
  // not the alert was added.
  CancelHit();
  return added;
}

bool TChartChildWindow::MakePriceAlert()
{
  if (!Chart())
    return false;
  // Three clauses joined into one formula: with the crosshair at 101.25 it says close > 101.25,
  // with the price written in the chart's own format.
  const QString formula = MakeBarPriceClause(QStringLiteral("close")) + MakeCompareClause(QStringLiteral(">")) +
                          MakePriceClause(Chart()->PriceFormat(), chartBox_->CrosshairPrice());
  const bool added = AddWindowAlert(kLastBarAlert, formula, QString(), live_, QStringLiteral("price"));
  // Done whether or not the alert was added. The chart menu uses the same command to turn the
  // crosshair on, so it must run only while that mode is active.
  if (chartBox_->State().MouseMode() == mmCrosshair)
    Host().RunMainCommand(TMdiHost::TMainCommand::Crosshair);
  return added;
}

bool TChartChildWindow::MakeTimeAlert()
{
  if (!Chart())
    return false;
  // The same flag goes into the clause for the kind of time and the one for the crosshair's
  // moment, so both sides of the comparison are of one kind. The comparison is strict: the
  // crosshair's own time does not meet it, a later one does.
  const bool intraday = Chart()->IsIntradayRecord();
  const QString formula = MakeTimeKindClause(intraday) + MakeCompareClause(QStringLiteral(">")) +
                          MakeDateTimeClause(intraday, chartBox_->CrosshairDate());
  const bool added = AddWindowAlert(kLastBarAlert, formula, QString(), live_, QStringLiteral("time"));
  if (chartBox_->State().MouseMode() == mmCrosshair)
    Host().RunMainCommand(TMdiHost::TMainCommand::Crosshair);
  return added;
}
