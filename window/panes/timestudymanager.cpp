/*
 * Owns the time-study panes under a price chart and keeps them in step with a tab bar, where tab i
 * belongs to pane i. Panes are stacked or tabbed, and may be hidden as a whole; changes to the
 * set, size or mode end in Relayout, whose callback is expected to lead back to Layout. Covered
 * tabs are skipped when recomputing and brought up to date when they come into view. The pane menu
 * acts on the pane remembered by PreparePaneMenu, and the panes can be saved to and rebuilt from
 * XML.
 */
#include "window/panes/timestudymanager.h"

#include <QAction>
#include <QDate>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <QTabBar>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <exception>

#include "analysis/analysisregistry.h"
#include "analysis/histograms/histogramanalysis.h"
#include "analysis/indicators/priceindicatordialogs.h"
#include "analysis/qvanalysis.h"
#include "analysis/tianalysis.h"
#include "chart/box/chartbox.h"
#include "chart/box/timestudybox.h"
#include "window/panes/paneindicatordialogs.h"
#include "core/data/chart.h"
#include "core/files/directories.h"
#include "core/files/xmlattr.h"
#include "core/log/log.h"
#include "core/log/messagebox.h"
#include "core/settings/qvinifile.h"
#include "core/time/datetime.h"
#include "platform/inifile.h"

namespace {

struct TMenuIndicator {
  const char* caption;
  const char* key;
};

// The pane indicator items of "Technical Indicators", in menu order.
constexpr TMenuIndicator kPaneIndicators[] = {
    {"AD&X...", "adx"},
    {"ATR...", "atr"},
    {"&Directional Indicator...", "di"},
    {"Vantic Trend &Filter...", "vtf"},
    {"Historica&l Volatility Ratio...", "hvr"},
    {"MACD &Histogram...", "macd"},
    {"Moving Average &Oscillator...", "maosc"},
    {"Open &Interest...", "opInt"},
    {"Rate of &Change...", "roc"},
    {"&RSI...", "rsi"},
    {"CCI...", "cci"},
    {"Slow &Stochastics...", "stoch"},
    {"Std Dev Bands - &Width...", "bollW"},
    {"Std Dev Bands - &Position...", "bollP"},
    {"Qv Oscillator...", "qvOscillator"},
    {"Qv Stochastic...", "qvstoch"},
    {"&Volume...", "vol"},
    {"Elder Force Index...", "FrcIndx"},
};

// The order matters: the submenu's check marks pair its first five actions with these entries by
// position, so a new entry must also raise the 5 in that handler.
constexpr TMenuIndicator kChartIndicators[] = {
    {"&Keltner Average True Range Bands", "trma"},
    {"Moving  Average &Lines...", "ma"},
    {"Vantic Moving &Average...", "vma"},
    {"Moving Average Bands...", "maPercent"},
    {"Standard Deviation (&Bollinger) Bands", "bollinger"},
};

// Logs a std::exception under the indicator's name and swallows it, so one failing indicator does
// not stop the loop over the other panes. Other thrown types pass through.
template <typename F>
void Guarded(TQvAnalysis* a, F&& step)
{
  try {
    step();
  } catch (const std::exception& e) {
    LogError(QStringLiteral("Exception in Indicator: ") + a->ElementName() +
             QStringLiteral(" - ") + QString::fromUtf8(e.what()));
  }
}

}  // namespace

std::vector<TPaneIndicatorMenuItem> PaneIndicatorMenuItems()
{
  std::vector<TPaneIndicatorMenuItem> items;
  for (const TMenuIndicator& item : kPaneIndicators)
    items.push_back({QString::fromLatin1(item.caption), QString::fromLatin1(item.key)});
  return items;
}

TTimeStudyManager::TTimeStudyManager(QWidget* window, QMenu* paneMenu, QTabBar* tabs,
                                     TQvChartBox* chartBox, int sizeIndex)
  : window_(window), paneMenu_(paneMenu), tabs_(tabs), chartBox_(chartBox),
    sizeIndex_(sizeIndex)
{
  const QScreen* screen = QGuiApplication::primaryScreen();
  // Without a screen, 600 makes the scale in PaneHeightFor exactly 1.
  screenHeight_ = screen ? screen->geometry().height() : 600;
  paneHeight_ = PaneHeightFor(sizeIndex_, screenHeight_);
  if (tabs_)
    connect(tabs_, &QTabBar::currentChanged, this, [this] { TabChanged(); });
  SetTabsVisible();
  // The default handler can be replaced, since the member is a plain callback. OnEndCrosshair is
  // tested when the handler runs, so it may be set after construction.
  OnChartIndicator = [this](const QString& element) {
    if (OnEndCrosshair)
      OnEndCrosshair();
    if (ShowPriceWindowIndicatorDialog(chartBox_, element, window_) == mrOk)
      Modified();
  };
}

TTimeStudyManager::~TTimeStudyManager()
{
  // The owner link is cleared before the delete, in the same order as in RemovePane.
  for (TQvTimeStudyBox* pane : panes_) {
    SetPaneOwner(pane, nullptr);
    delete pane;
  }
}

// The configured sizes are heights for a 600-pixel screen and are scaled to the real one. Medium
// with its default of 50 on a 1080-pixel screen gives 50 * 1.8 = 90. An index outside 0 to 4 uses
// 50 without reading the ini file.
int TTimeStudyManager::PaneHeightFor(int sizeIndex, int screenHeight)
{
  static const struct {
    const char* key;
    int def;
  } kSizes[] = {{"Tiny", 20}, {"Small", 40}, {"Medium", 50}, {"Large", 65}, {"XLarge", 75}};
  int value = 50;
  if (sizeIndex >= 0 && sizeIndex < 5) {
    const TIniFile ini(GetRootDir() + QvIniName());
    value = ini.ReadInteger(QStringLiteral("Time Window Size"),
                            QString::fromLatin1(kSizes[sizeIndex].key), kSizes[sizeIndex].def);
  }
  return int(std::lround(value * (screenHeight / 600.0)));
}

void TTimeStudyManager::SetScreenHeight(int pixels)
{
  screenHeight_ = pixels;
  // paneHeight_ is derived from the screen height, so the current size is applied again.
  SetSize(sizeIndex_);
}

// Returns null once kMaxPanes panes exist; otherwise the new pane is the last one and its tab is
// selected.
TQvTimeStudyBox* TTimeStudyManager::AddPane()
{
  if (int(panes_.size()) >= kMaxPanes)
    return nullptr;
  // Layout does nothing while hidden_ is set, so the new pane would get no place; the hidden panes
  // come back with it.
  if (hidden_)
    ShowAll();
  auto* pane = new TQvTimeStudyBox(window_);
  pane->SetChartBox(chartBox_);
  pane->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(pane, &QWidget::customContextMenuRequested, this, [this, pane](const QPoint& at) {
    PreparePaneMenu(pane);
    if (paneMenu_)
      paneMenu_->popup(pane->mapToGlobal(at));
  });
  const int top = tabs_ ? tabs_->y() + tabs_->height() : 0;
  pane->setGeometry(0, top, chartBox_ ? chartBox_->width() : 0, paneHeight_);
  pane->lower();
  pane->setVisible(true);
  panes_.push_back(pane);
  SetPaneOwner(pane, this);
  if (tabs_) {
    // Adding the first tab or selecting another emits currentChanged, which would run TabChanged
    // and recompute in the middle of the set-up. The raising is done explicitly below instead.
    const QSignalBlocker block(tabs_);
    tabs_->addTab(QStringLiteral("No Data"));
    tabs_->setCurrentIndex(tabs_->count() - 1);
  }
  if (tabbed_)
    RaiseSelected();
  SetTabsVisible();
  Relayout();
  return pane;
}

TQvTimeStudyBox* TTimeStudyManager::PaneByNumber(int n) const
{
  return n < 1 || n > int(panes_.size()) ? nullptr : panes_[size_t(n - 1)];
}

// Pane numbers start at 1; 0 or less asks for a new pane. A null result means the user has already
// been shown a message, so callers just stop.
TQvTimeStudyBox* TTimeStudyManager::TimeStudyBox(int n)
{
  if (n > 0) {
    TQvTimeStudyBox* pane = PaneByNumber(n);
    if (!pane)
      ShowMessageBox(QStringLiteral("Unable to open time study window."));
    return pane;
  }
  TQvTimeStudyBox* pane = AddPane();
  if (!pane)
    ShowMessageBox(QStringLiteral(
        "Unable to open a new window. Close an existing time study window and try again."));
  return pane;
}

int TTimeStudyManager::IndexOfBox(const TQvTimeStudyBox* pane) const
{
  const auto it = std::find(panes_.begin(), panes_.end(), pane);
  return it == panes_.end() ? -1 : int(it - panes_.begin());
}

void TTimeStudyManager::RemovePane(TQvTimeStudyBox* pane)
{
  // Found before the erase, because the same index also names the tab to remove.
  const int index = IndexOfBox(pane);
  if (index < 0)
    return;
  panes_.erase(panes_.begin() + index);
  if (tabs_) {
    // Removing the current tab moves the selection, and the signal would start a recompute while
    // this pane is still being taken down.
    const QSignalBlocker block(tabs_);
    tabs_->removeTab(index);
  }
  // The menu actions use menuPane_ when triggered, so it must not keep pointing at the deleted
  // pane.
  if (menuPane_ == pane)
    menuPane_ = nullptr;
  SetPaneOwner(pane, nullptr);
  delete pane;
  if (tabbed_)
    RaiseSelected();
  SetTabsVisible();
  Relayout();
}

void TTimeStudyManager::RemoveAllPanes()
{
  // Clears hidden_ too, which would otherwise stay set with no panes left.
  if (hidden_)
    ShowAll();
  // RemovePane shrinks panes_, so the loop tests for emptiness instead of iterating; taking the
  // last pane leaves the other indices unchanged.
  while (!panes_.empty())
    RemovePane(panes_.back());
}

// Places the panes upward from the bottom edge and lowers chartHeight by the space they take.
// Without panes, or while hidden, chartHeight stays as it was.
void TTimeStudyManager::Layout(int& chartHeight, int width, int clientHeight)
{
  if (panes_.empty() || hidden_)
    return;
  // The panes leave the price chart at least a third of the client's height.
  const int room = std::max(0, chartHeight - (clientHeight + 2) / 3);
  // All panes get the same rectangle above the tab bar, and RaiseSelected decides which is seen.
  // The tab bar takes its share of the room first.
  if (tabbed_) {
    const int tabsHeight = tabs_ ? std::min(tabs_->sizeHint().height(), room) : 0;
    const int height = std::min(paneHeight_, room - tabsHeight);
    if (tabs_)
      tabs_->setGeometry(0, clientHeight - tabsHeight, width, tabsHeight);
    for (TQvTimeStudyBox* pane : panes_)
      pane->setGeometry(0, clientHeight - height - tabsHeight, width, height);
    chartHeight -= height + tabsHeight;
    return;
  }
  // With chart and client both 900 high, the room is 900 - 300 = 600. Three panes of 90 fit and
  // leave the chart 630; eight are cut to 600 / 8 = 75 and leave it 300. Pane 0 lies at the
  // bottom.
  const int height = std::min(paneHeight_, room / int(panes_.size()));
  for (size_t i = 0; i < panes_.size(); ++i)
    panes_[i]->setGeometry(0, clientHeight - int(i + 1) * height, width, height);
  chartHeight -= int(panes_.size()) * height;
}

void TTimeStudyManager::SetSize(int sizeIndex)
{
  // The index is kept beside the height because SaveToXml writes it and the size menu checks it.
  sizeIndex_ = sizeIndex;
  paneHeight_ = PaneHeightFor(sizeIndex, screenHeight_);
  for (TQvTimeStudyBox* pane : panes_)
    pane->resize(pane->width(), paneHeight_);
  Relayout();
}

void TTimeStudyManager::SetTabbed()
{
  tabbed_ = true;
  // Covered panes stay visible in the Qt sense; stacking order alone hides them behind the
  // selected one.
  for (TQvTimeStudyBox* pane : panes_)
    pane->setVisible(true);
  RaiseSelected();
  SetTabsVisible();
  for (size_t i = 0; i < panes_.size(); ++i)
    if (IsPaneShown(int(i))) {
      CatchUp(panes_[i]);
      panes_[i]->Invalidate();
    }
  Relayout();
}

void TTimeStudyManager::SetStacked()
{
  tabbed_ = false;
  for (TQvTimeStudyBox* pane : panes_) {
    pane->setVisible(true);
    // Panes covered while tabbed were skipped by RecomputePanes, so their results may be for an
    // older number of bars.
    CatchUp(pane);
    pane->Invalidate();
  }
  SetTabsVisible();
  Relayout();
}

void TTimeStudyManager::HideAll()
{
  for (TQvTimeStudyBox* pane : panes_)
    pane->setVisible(false);
  if (tabs_)
    tabs_->setVisible(false);
  hidden_ = true;
  Relayout();
}

void TTimeStudyManager::ShowAll()
{
  // Reset first, since SetTabsVisible and the layout started by Relayout both depend on it.
  hidden_ = false;
  for (size_t i = 0; i < panes_.size(); ++i) {
    panes_[i]->setVisible(true);
    if (IsPaneShown(int(i)))
      CatchUp(panes_[i]);
  }
  if (tabbed_)
    RaiseSelected();
  SetTabsVisible();
  Relayout();
}

void TTimeStudyManager::TabChanged()
{
  RaiseSelected();
  // The pane just selected was passed over while it was covered, so it is recomputed before it is
  // painted.
  RecomputePanes();
  RepaintPanes();
}

void TTimeStudyManager::RecomputePanes()
{
  for (size_t i = 0; i < panes_.size(); ++i) {
    if (!IsPaneShown(int(i)))
      continue;
    TQvTimeStudyBox* pane = panes_[i];
    // The time band is checked even for a pane without an analysis.
    pane->CheckTimeBand();
    if (TQvAnalysis* a = pane->Analysis())
      Guarded(a, [&] { a->Recalculate(); });
  }
}

void TTimeStudyManager::RepaintPanes()
{
  for (size_t i = 0; i < panes_.size(); ++i)
    if (IsPaneShown(int(i)))
      panes_[i]->Invalidate();
}

// Stacked panes all count as shown; when tabbed, the current tab does, or the last pane if there
// is no tab bar. The hidden_ state is not considered here.
bool TTimeStudyManager::IsPaneShown(int index) const
{
  if (!tabbed_)
    return true;
  return tabs_ ? index == tabs_->currentIndex() : index == int(panes_.size()) - 1;
}

void TTimeStudyManager::MoveCrosshair(int x, int y)
{
  for (TQvTimeStudyBox* pane : panes_)
    if (pane->isVisible())
      pane->MovePaneCrosshair(x, y);
}

void TTimeStudyManager::CrosshairOn()
{
  for (TQvTimeStudyBox* pane : panes_)
    if (pane->isVisible())
      pane->ErasePaneCrosshair();
}

void TTimeStudyManager::CrosshairOff()
{
  for (TQvTimeStudyBox* pane : panes_)
    if (pane->isVisible())
      pane->ErasePaneCrosshair();
}

void TTimeStudyManager::RedrawCrosshair()
{
  for (TQvTimeStudyBox* pane : panes_)
    if (pane->isVisible())
      pane->RedrawPaneCrosshair();
}

void TTimeStudyManager::ShowValues(int32_t bar)
{
  for (TQvTimeStudyBox* pane : panes_)
    pane->DrawValues(bar);
}

bool TTimeStudyManager::HasIndicatorPanes() const
{
  return std::any_of(panes_.begin(), panes_.end(), [](const TQvTimeStudyBox* p) {
    // A pane without an analysis gives a null pointer, which dynamic_cast passes on as null, so it
    // does not count.
    return dynamic_cast<const TTIAnalysis*>(p->Analysis()) != nullptr;
  });
}

bool TTimeStudyManager::HistogramInUse(int32_t histogramNumber) const
{
  return std::any_of(panes_.begin(), panes_.end(), [&](const TQvTimeStudyBox* p) {
    const auto* h = dynamic_cast<const THistogramAnalysis*>(p->Analysis());
    return h && h->IsHistogram(histogramNumber);
  });
}

void TTimeStudyManager::SetCaption(TQvTimeStudyBox* pane, const QString& text)
{
  const int index = IndexOfBox(pane);
  if (tabs_ && index >= 0 && tabs_->tabText(index) != text)
    tabs_->setTabText(index, text);
}

void TTimeStudyManager::SetTimeStudyCaption(TQvTimeStudyBox* pane, const QString& text)
{
  SetCaption(pane, text);
}

// Pane number 0 makes a new pane and 1 or more opens an existing one. The crosshair is ended
// before the pane is looked up or made, and only when there is a dialog to show.
void TTimeStudyManager::ShowIndicatorOptions(int paneNumber, const QString& key)
{
  std::unique_ptr<TPaneIndicatorDialog> dialog = CreatePaneIndicatorDialog(key);
  if (dialog && OnEndCrosshair)
    OnEndCrosshair();
  TQvTimeStudyBox* pane = TimeStudyBox(paneNumber);
  if (!pane)
    return;
  if (dialog) {
    dialog->Init(window_, pane);
    // A pane made for the dialog goes again when it is cancelled.
    if (dialog->Exec() != mrOk && paneNumber == 0)
      RemovePane(pane);
  }
  Modified();
}

THistogramAnalysis* TTimeStudyManager::ShowReportHistogram(int paneNumber,
                                                          const QAbstractItemModel& grid,
                                                          int32_t histogramNumber,
                                                          int reportType)
{
  TQvTimeStudyBox* pane = TimeStudyBox(paneNumber);
  if (!pane || !chartBox_)
    return nullptr;
  // The old analysis is dropped before the new one is built for the same pane.
  pane->SetAnalysis(nullptr);
  std::unique_ptr<THistogramAnalysis> h = THistogramAnalysis::CreateFromDataGrid(
      chartBox_->View(), histogramNumber, reportType, grid, pane);
  // Kept because the move empties h. The pane owns the histogram, so the returned pointer lasts
  // only until the pane changes its analysis or is removed.
  THistogramAnalysis* result = h.get();
  pane->SetAnalysis(std::move(h));
  pane->Invalidate();
  return result;
}

int TTimeStudyManager::PrintCount() const
{
  if (hidden_ || panes_.empty())
    return 0;
  return tabbed_ ? 1 : int(panes_.size());
}

// Starts a walk read with CurrentPrint and advanced with NextPrint until CurrentPrint gives null.
// Three stacked panes go 2, 1, 0, then -1, which is top to bottom on screen. A tabbed set prints
// one pane, the selected one.
void TTimeStudyManager::BeginPrint()
{
  if (hidden_ || panes_.empty())
    printCursor_ = -1;
  else if (tabbed_)
    printCursor_ = tabs_ ? tabs_->currentIndex() : int(panes_.size()) - 1;
  else
    printCursor_ = int(panes_.size()) - 1;
}

void TTimeStudyManager::NextPrint() { printCursor_ = tabbed_ ? -1 : printCursor_ - 1; }

TQvTimeStudyBox* TTimeStudyManager::CurrentPrint() const
{
  return printCursor_ >= 0 && printCursor_ < int(panes_.size()) ? panes_[size_t(printCursor_)]
                                                                 : nullptr;
}

void TTimeStudyManager::SaveToXml(pugi::xml_node& parent) const
{
  pugi::xml_node ts = parent.append_child("timeStudies");
  XmlSetAttrInt(ts, "timeStudySize", sizeIndex_);
  // The selected tab is counted among the panes written (panes without an
  // analysis are not saved); when it is not one of them, the last pane
  // written, as loading them selects.
  pugi::xml_attribute selectedIndex = ts.append_attribute("selectedIndex");
  const int current = tabs_ ? tabs_->currentIndex() : -1;
  int selected = -1;
  int written = 0;
  for (int i = 0; i < int(panes_.size()); ++i) {
    const TQvTimeStudyBox* pane = panes_[size_t(i)];
    const TQvAnalysis* a = pane->Analysis();
    if (!a)
      continue;
    // With three panes where the middle one has no analysis, selecting the third stores 1, its
    // place among the two written.
    if (i == current)
      selected = written;
    ++written;
    pugi::xml_node e = a->SaveToXML(ts);
    if (pane->HasTimeBand())
      pane->SaveTimeBand(e);
  }
  // Selecting the middle pane of that example also stores 1, the last one written; if none was
  // written, the result is -1.
  if (current >= 0 && selected < 0)
    selected = written - 1;
  selectedIndex.set_value(selected);
}

// Adds a pane for each child element to those already present. The stored selection counts from
// the first tab, so it fits when loading starts with no panes.
void TTimeStudyManager::LoadFromXml(const pugi::xml_node& element, TChartView* view)
{
  SetSize(XmlAttrInt(element, "timeStudySize", 0));
  const int selected = XmlAttrInt(element, "selectedIndex", -1);
  const bool swings = HasPrimarySwings ? HasPrimarySwings() : false;
  for (pugi::xml_node child = element.first_child(); child; child = child.next_sibling()) {
    if (child.type() != pugi::node_element)
      continue;
    TQvTimeStudyBox* pane = TimeStudyBox(0);
    // The pane limit has been reached and the user told, so the remaining elements are dropped.
    if (!pane)
      break;
    const QString name = QString::fromUtf8(child.name());
    if (name == QLatin1String("trz")) {
      // The rhythm-zone report has no analysis here yet; its pane keeps its tab.
      SetCaption(pane, QStringLiteral("TRZ"));
      continue;
    }
    try {
      // A null result is not an error: the pane stays, but without an analysis.
      if (std::unique_ptr<TQvAnalysis> a = CreatePaneAnalysis(view, child, pane))
        pane->SetAnalysis(std::move(a));
    } catch (...) {
      // Catches any thrown type, so one bad element costs its own pane and loading goes on with
      // the next.
      LogError(QStringLiteral("Unable to run indicator ") + name);
      RemovePane(pane);
      continue;
    }
    // A band is read only if it is the first child of the indicator's element and the chart has
    // primary swings.
    const pugi::xml_node band = child.first_child();
    if (swings && band && QLatin1String(band.name()) == QLatin1String("timeBand")) {
      const TDateTime today = QDateTimeToDateTime(QDateTime(QDate::currentDate(), QTime(0, 0)));
      // The numeric attribute wins over the date one; if neither is present, today at midnight is
      // passed as the default.
      const double timeF = band.attribute("timeF")
                               ? XmlAttrFloat(band, "timeF", today)
                               : XmlAttrDate(band, "time", today);
      const double prevTimeF = band.attribute("prevTimeF")
                                   ? XmlAttrFloat(band, "prevTimeF", today)
                                   : XmlAttrDate(band, "prevTime", today);
      pane->SetTimeBand(XmlAttrBool(band, "isHigh", true), XmlAttrInt(band, "topLeft", 0),
                        XmlAttrStr(band, "name", QString()), XmlAttrInt(band, "bottomRight", 0),
                        XmlAttrInt(band, "bottomLeft", 0), XmlAttrInt(band, "topRight", 0),
                        prevTimeF, timeF);
    }
  }
  // Signals are not blocked here, so a changed selection runs TabChanged, which raises and
  // recomputes that pane. With -1 the last pane added stays selected.
  if (tabs_ && selected >= 0 && selected < tabs_->count())
    tabs_->setCurrentIndex(selected);
}

// Builds the menu once, with propertiesAction_ serving as the mark that it exists. The handlers
// read menuPane_ when triggered, so one menu serves all panes.
void TTimeStudyManager::BuildPaneMenu()
{
  if (!paneMenu_ || propertiesAction_)
    return;
  propertiesAction_ = paneMenu_->addAction(QStringLiteral("Properties..."));
  connect(propertiesAction_, &QAction::triggered, this, [this] {
    if (menuPane_ && menuPane_->Analysis())
      menuPane_->Analysis()->ShowProperties();
  });
  detailsAction_ = paneMenu_->addAction(QStringLiteral("Details..."));
  QMenu* indicators = paneMenu_->addMenu(QStringLiteral("Technical Indicators"));
  for (const TMenuIndicator& item : kChartIndicators) {
    QAction* a = indicators->addAction(QString::fromLatin1(item.caption));
    a->setCheckable(true);
    const QString key = QString::fromLatin1(item.key);
    connect(a, &QAction::triggered, this, [this, key] {
      if (OnChartIndicator)
        OnChartIndicator(key);
    });
  }
  // Checkable actions flip by themselves when clicked, even if the dialog is cancelled, so the
  // marks are worked out again at each opening. An indicator is marked if at least one slot holds
  // it with visible lines.
  connect(indicators, &QMenu::aboutToShow, this, [this, indicators] {
    const QList<QAction*> actions = indicators->actions();
    for (int i = 0; i < 5 && i < actions.size(); ++i) {
      bool present = false;
      if (chartBox_) {
        const QString key = QString::fromLatin1(kChartIndicators[i].key);
        for (int slot = 0; slot < ciSlotCount; ++slot) {
          const TQvAnalysis* a = chartBox_->Indicator(slot);
          present |= a && a->ElementName() == key && a->HasVisibleLines();
        }
      }
      actions[i]->setChecked(present);
    }
  });
  indicators->addSeparator();
  for (const TMenuIndicator& item : kPaneIndicators) {
    QAction* a = indicators->addAction(QString::fromLatin1(item.caption));
    const QString key = QString::fromLatin1(item.key);
    a->setData(key);
    connect(a, &QAction::triggered, this, [this, key] {
      // Turns the index into a pane number: index 2 becomes pane 3, and no menu pane becomes 0,
      // which asks for a new pane.
      ShowIndicatorOptions(menuPane_ ? IndexOfBox(menuPane_) + 1 : 0, key);
    });
    indicatorActions_.push_back(a);
  }
  QAction* reports = paneMenu_->addAction(QStringLiteral("Time Reports..."));
  connect(reports, &QAction::triggered, this, [this] {
    if (OnTimeReports)
      OnTimeReports(menuPane_ ? IndexOfBox(menuPane_) + 1 : 0);
  });
  timeBandsAction_ = paneMenu_->addAction(QStringLiteral("Time Bands"));
  connect(timeBandsAction_, &QAction::triggered, this, [this] {
    if (OnTimeBands && menuPane_)
      OnTimeBands(menuPane_);
  });
  removeBandsAction_ = paneMenu_->addAction(QStringLiteral("Remove Time Bands"));
  connect(removeBandsAction_, &QAction::triggered, this, [this] {
    if (menuPane_) {
      menuPane_->ClearTimeBand();
      menuPane_->Invalidate();
    }
  });
  tabbedAction_ = paneMenu_->addAction(QStringLiteral("Tabbed"));
  tabbedAction_->setCheckable(true);
  connect(tabbedAction_, &QAction::triggered, this, [this] {
    // When the window has set a handler, the switch is left to it. Otherwise the manager switches
    // itself and records the mode in the chart box's state.
    if (OnToggleTabbed) {
      OnToggleTabbed();
      return;
    }
    if (tabbed_) {
      SetStacked();
      if (chartBox_)
        chartBox_->State().SetPanesStacked();
    } else {
      SetTabbed();
      if (chartBox_)
        chartBox_->State().SetPanesTabbed();
    }
  });
  QAction* remove = paneMenu_->addAction(QStringLiteral("Remove This Window"));
  connect(remove, &QAction::triggered, this, [this] {
    if (menuPane_) {
      // RemovePane also clears menuPane_, so it is not used again after this call.
      RemovePane(menuPane_);
      Modified();
    }
  });
  QMenu* sizes = paneMenu_->addMenu(QStringLiteral("Time Window Size"));
  // These must keep the order of the ini keys in PaneHeightFor, as the position is passed to
  // SetSize.
  const char* const names[] = {"Tiny", "Small", "Medium", "Large", "Extra Large"};
  for (int i = 0; i < 5; ++i) {
    QAction* a = sizes->addAction(QString::fromLatin1(names[i]));
    a->setCheckable(true);
    connect(a, &QAction::triggered, this, [this, i] {
      SetSize(i);
      Modified();
    });
    sizeActions_.push_back(a);
  }
}

// Must run before the menu pops up: it sets the pane the actions work on and refreshes checks,
// captions and enabled states.
void TTimeStudyManager::PreparePaneMenu(TQvTimeStudyBox* pane)
{
  BuildPaneMenu();
  menuPane_ = pane;
  // Still null when there is no menu to build, and the other actions are then missing too.
  if (!propertiesAction_)
    return;
  for (int i = 0; i < int(sizeActions_.size()); ++i)
    sizeActions_[size_t(i)]->setChecked(i == sizeIndex_);
  timeBandsAction_->setEnabled(chartBox_ && chartBox_->Chart() && HasPrimarySwings &&
                               HasPrimarySwings());
  tabbedAction_->setChecked(tabbed_);
  removeBandsAction_->setEnabled(pane && pane->HasTimeBand());
  const TQvAnalysis* a = pane ? pane->Analysis() : nullptr;
  // An empty pane shows a disabled Properties item in place of the caption left by the pane used
  // before.
  if (!a) {
    propertiesAction_->setText(QStringLiteral("Properties..."));
    propertiesAction_->setEnabled(false);
    propertiesAction_->setVisible(true);
    detailsAction_->setVisible(false);
    return;
  }
  propertiesAction_->setText(a->GetPropertiesCaption());
  propertiesAction_->setEnabled(true);
  // An empty caption from the analysis means it offers no such item, so the action is hidden.
  propertiesAction_->setVisible(!a->GetPropertiesCaption().isEmpty());
  detailsAction_->setText(a->GetDetailsCaption());
  detailsAction_->setEnabled(a->DetailsEnabled());
  detailsAction_->setVisible(!a->GetDetailsCaption().isEmpty());
}

void TTimeStudyManager::Modified()
{
  if (OnModified)
    OnModified();
}

void TTimeStudyManager::Relayout()
{
  if (OnRelayout)
    OnRelayout();
}

void TTimeStudyManager::SetTabsVisible()
{
  // The tab bar shows only if the mode is tabbed, there are panes and they are not hidden, so a
  // change to any of the three calls this.
  if (tabs_)
    tabs_->setVisible(tabbed_ && !panes_.empty() && !hidden_);
}

void TTimeStudyManager::RaiseSelected()
{
  // Without a tab bar the last pane counts as selected, matching IsPaneShown. With no panes the
  // index is -1 and nothing is raised.
  const int selected = tabs_ ? tabs_->currentIndex() : int(panes_.size()) - 1;
  for (size_t i = 0; i < panes_.size(); ++i)
    if (int(i) != selected)
      panes_[i]->lower();
  if (selected >= 0 && selected < int(panes_.size()))
    panes_[size_t(selected)]->raise();
}

void TTimeStudyManager::CatchUp(TQvTimeStudyBox* pane)
{
  TQvAnalysis* a = pane->Analysis();
  const TChart* chart = chartBox_ ? chartBox_->Chart() : nullptr;
  // Recalculates only if the bar counts differ, for example 500 in the analysis against 503 in the
  // chart, which spares the work when a pane merely comes back into view.
  if (a && chart && a->BarCount() != chart->BarCount())
    Guarded(a, [&] { a->Recalculate(); });
}
