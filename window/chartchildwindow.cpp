/*
 * Runs a chart window: it creates the chart box with its surrounding strips, opens or restores a
 * chart, keeps the bars current and saves the result. Opening and loading both end in RefreshAll,
 * which recomputes, repaints and sets ready_. Live bars enter through TakeLiveBar, wait in parked_
 * while the box is busy and are applied in order by Redeliver, while stored files are reread by
 * AutoUpdate. Changes to bars set recomputePending_, which UpdateComputations clears at once or at
 * the next timer tick. Much of the other code tests Busy first, since bars may be changing then.
 */
#include "window/chartchildwindow.h"
#include "window/chartoverlaysform.h"

#include "feeds/esignal/chartliveesignal.h"

#include <QAction>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QMdiArea>
#include <QScopeGuard>
#include <QSpinBox>
#include <QMenu>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QRandomGenerator>
#include <QShowEvent>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <map>

#include "analysis/qvanalysis.h"
#include "chart/box/chartboxpaint.h"
#include "chart/box/chartwindowhost.h"
#include "window/chartboxlayers.h"
#include "chart/box/pricebox.h"
#include "chart/box/pricelabelbox.h"
#include "chart/box/pricestudybox.h"
#include "chart/box/timebox.h"
#include "chart/box/toolhooks.h"
#include "chart/view/chartview.h"
#include "window/chartboxelement.h"
#include "core/data/chart.h"
#include "core/data/pricefile.h"
#include "core/files/directories.h"
#include "core/files/filedialogs.h"
#include "core/files/xmlattr.h"
#include "core/store/chartrec.h"
#include "window/barlistform.h"
#include "window/exportbars.h"
#include "window/gentickform.h"
#include "core/log/log.h"
#include "core/log/messagebox.h"
#include "core/settings/qvinifile.h"
#include "core/widgets/optiondialog.h"
#include "core/widgets/postedmessage.h"
#include "drawing/lineset.h"
#include "shell/mdi/mdihost.h"
#include "timing/dialogs/swingupdateform.h"
#include "timing/swings/swingsmanager.h"
#include "chart/box/pricestudybox.h"
#include "drawing/cpp/cppgridform.h"
#include "drawing/cpp/pricehistogram.h"
#include "drawing/dialogs/fibpricecommands.h"
#include "chart/box/hotbar.h"
#include "chart/box/timestudybox.h"
#include "core/log/messages.h"
#include "timing/zones/przreport.h"
#include "timing/zones/zoneforms.h"
#include "window/zones/rhythmzoneforms.h"

namespace {

constexpr int kTopPanelHeight = 18;
constexpr int kTimeAxisHeight = 18;
constexpr int kPrzWidth = 20;
constexpr int kCppWidth = 30;
// Auto-update: up to 9999 units of a second or a minute.
constexpr int32_t kMaxUpdateFrequency = 9999;
// The interval is the length of one unit in seconds: 1 for seconds, 60 for minutes.
constexpr int32_t kMaxUpdateInterval = 60;

// Indicator keys in slot order.
const char* const kIndicatorKeys[ciSlotCount] = {"ma",        "trma",         "vma",
                                                 "maPercent", "monotonicATR", "bollinger"};

// A static inside the function is built at its first use, so indicator kinds can register during
// program start without depending on the initialisation order of source files.
std::map<QString, TChartIndicatorFactory>& IndicatorFactories()
{
  static std::map<QString, TChartIndicatorFactory> factories;
  return factories;
}

// The window's client: lays the boxes out whenever it changes size.
class TChartClient : public QWidget {
public:
  TChartClient(TChartChildWindow* window) : QWidget(window), window_(window) {}

protected:
  void resizeEvent(QResizeEvent* event) override
  {
    QWidget::resizeEvent(event);
    window_->LayoutBoxes();
  }

private:
  TChartChildWindow* window_;
};

// The id is a random 32-bit number in decimal. It serves until LoadPlacement finds a saved id to
// take over.
QString NewWindowId()
{
  return QString::number(QRandomGenerator::system()->generate());
}

QToolButton* FlatButton(QWidget* parent, const QString& caption, const QColor& color,
                        const QString& hint)
{
  auto* b = new QToolButton(parent);
  b->setText(caption);
  b->setAutoRaise(true);
  b->setToolTip(hint);
  QPalette pal = b->palette();
  pal.setColor(QPalette::ButtonText, color);
  b->setPalette(pal);
  b->setFixedSize(16, 16);
  return b;
}

QLabel* SmallLabel(QWidget* parent, const QString& caption, const QColor& color,
                   const QString& hint)
{
  auto* l = new QLabel(caption, parent);
  l->setToolTip(hint);
  QPalette pal = l->palette();
  pal.setColor(QPalette::WindowText, color);
  l->setPalette(pal);
  return l;
}

}  // namespace

// A second registration of a key replaces the first. The key must also be in kIndicatorKeys,
// because LoadIndicators looks for the slot before it looks for the factory.
void RegisterChartIndicatorKind(const QString& key, TChartIndicatorFactory factory)
{
  IndicatorFactories()[key] = std::move(factory);
}

// The comparison is case-sensitive and the position in the key table is the slot: "vma" gives 2,
// and an unknown key gives -1.
int ChartIndicatorSlot(const QString& key)
{
  for (int i = 0; i < ciSlotCount; ++i)
    if (key == QLatin1String(kIndicatorKeys[i]))
      return i;
  return -1;
}

// ---- creation and destruction

namespace {

// The window as its chart box's host.
class TChartChildWindowHost : public TChartWindowHost, public TLiveChartWindow {
public:
  explicit TChartChildWindowHost(TChartChildWindow* window) : window_(window) {}
  void SetModified(bool on) override { window_->SetModified(on); }
  void LayoutBoxes() override { window_->LayoutBoxes(); }
  void ShowCppStrip() override
  {
    // Shown before the layout, because LayoutBoxes reserves width just for strips that are
    // visible.
    if (window_->CppBox())
      window_->CppBox()->show();
    window_->LayoutBoxes();
  }
  void DetachPopup() override { window_->DetachPopup(); }
  bool InTrainingMode() const override { return window_->InTrainingMode(); }
  bool TakeTrainingCutoff(int32_t bar) override { return window_->TakeTrainingCutoff(bar); }
  bool RoutesMouse() const override { return true; }
  QObject* PostTarget() const override { return window_; }
  bool TakeLiveBar(const QString& key, const TBar& bar, bool inProgress, bool newBarMode) override
  {
    return window_->TakeLiveBar(key, bar, inProgress, newBarMode);
  }
  // Posted instead of called, so that FinishOpen runs from the event loop after the feed's call
  // has returned.
  void PostHistoryComplete() override { PostMessageTo(window_, kMsgHistoryComplete); }

private:
  TChartChildWindow* window_;
};

}  // namespace

TChartChildWindow::TChartChildWindow(QWidget* parent) : TQvMDIBaseForm(parent)
{
  // Done first, so that the layers are in place when the chart box is created below.
  InstallChartBoxLayers();
  // The stored defaults are clamped because a settings file can hold any number, and both values
  // are later multiplied into a timer interval.
  frequency_ = std::clamp(ReadGlobalInt(QStringLiteral("AutoUpdate"), QStringLiteral("Frequency"), 10), 1,
                          kMaxUpdateFrequency);
  interval_ = std::clamp(ReadGlobalInt(QStringLiteral("AutoUpdate"), QStringLiteral("Interval"), 1), 1,
                         kMaxUpdateInterval);

  client_ = new TChartClient(this);
  setWidget(client_);
  CreateTopPanel();

  autoUpdateTimer_ = new QTimer(this);
  retryUpdateTimer_ = new QTimer(this);
  retryUpdateTimer_->setInterval(1000);
  computationsTimer_ = new QTimer(this);
  computationsTimer_->setInterval(QvGlobals.ComputationUpdateInterval);
  // Both timers lead to the same handler, which tells them apart by the pointer it is given.
  connect(autoUpdateTimer_, &QTimer::timeout, this, [this] { AutoUpdateTick(autoUpdateTimer_); });
  connect(retryUpdateTimer_, &QTimer::timeout, this, [this] { AutoUpdateTick(retryUpdateTimer_); });
  // Changes that arrive between two ticks are gathered in recomputePending_ and cost one
  // recomputation. A tick without a change does nothing.
  connect(computationsTimer_, &QTimer::timeout, this, [this] {
    if (recomputePending_)
      UpdateComputations();
  });

  chartBox_ = new TQvChartBox(client_);
  chartBox_->SetWindowHost(std::make_unique<TChartChildWindowHost>(this));
  chartBox_->setGeometry(0, 0, 100, 100);
  chartBox_->LoadFonts();
  chartBox_->SetAfterPaint([this](TQvChartBox* box) { AfterPaint(box); });
  chartBox_->installEventFilter(this);
  // This strip and the next start hidden and take no width from the chart until something shows
  // them.
  przBox_ = new TQvPriceStudyBox(client_);
  przBox_->resize(kPrzWidth, 100);
  przBox_->hide();
  cppBox_ = new TQvPriceStudyBox(client_);
  cppBox_->resize(kCppWidth, 100);
  cppBox_->hide();
  priceBox_ = new TQvPriceBox(client_);
  priceBox_->LoadFont();
  labelBox_ = new TQvPriceLabelBox(client_);
  labelBox_->LoadFont();
  labelBox_->hide();
  timeBox_ = new TQvTimeBox(client_);
  timeBox_->LoadFont();
  timeBox_->resize(100, kTimeAxisHeight);
  // The links go both ways: here the strips learn which chart box they follow, and the calls below
  // tell the box which strips it has.
  for (TQvGraphBox* strip : std::initializer_list<TQvGraphBox*>{przBox_, cppBox_, priceBox_,
                                                                 labelBox_, timeBox_})
    strip->SetChartBox(chartBox_);
  chartBox_->SetTimeBox(timeBox_);
  chartBox_->SetPriceBox(priceBox_);
  chartBox_->SetPrzBox(przBox_);
  chartBox_->SetCppBox(cppBox_);
  chartBox_->SetPriceLabelBox(labelBox_);

  CreateChartMenu();
  CreatePopupMenus();
  InstallMouseDispatch();
  windowId_ = NewWindowId();
  resize(600, 400);
}

TChartChildWindow::~TChartChildWindow()
{
  // FormActivate refreshes commands and chart buttons while ready_ is set; clearing it keeps that
  // from happening during destruction.
  ready_ = false;
  // The palettes listen to the box's marker: they go while the box exists.
  przForm_.reset();
  trzForm_.reset();
  // The host must not keep a pointer to a box that is about to be destroyed. Another window's
  // active box is left as it is.
  if (Host().ActiveChartBox() == chartBox_)
    Host().SetActiveChartBox(nullptr);
}

void TChartChildWindow::CreateTopPanel()
{
  topPanel_ = new QFrame(client_);
  topPanel_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  topPanel_->setFixedHeight(kTopPanelHeight);
  // The panel stays hidden until SetTopPanelVisible shows it, and LayoutBoxes then moves the chart
  // down by its height.
  topPanel_->hide();

  autoUpdateButton_ = FlatButton(topPanel_, QStringLiteral("\u2022"), Qt::red, QString());
  autoUpdateButton_->setCheckable(true);
  autoUpdateButton_->setObjectName(QStringLiteral("UpdateTimerAction"));
  autoUpdateButton_->setVisible(ReadGlobalBool(QStringLiteral("options"), QStringLiteral("TimerVisible"), true));
  // The clicked signal comes from the user alone. SetAutoUpdate also calls setChecked on this
  // button, and with toggled that would run the handler a second time.
  connect(autoUpdateButton_, &QToolButton::clicked, this, [this](bool down) { AutoUpdateButtonClicked(down); });
  autoUpdateButton_->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(autoUpdateButton_, &QWidget::customContextMenuRequested, this, [this] { ShowAutoUpdateOptions(); });
  freezeScaleButton_ =
      FlatButton(topPanel_, QStringLiteral(" F"), QColor(128, 0, 0), QStringLiteral("Freeze Scale [F]"));
  freezeScaleButton_->setCheckable(true);
  // Here toggled is wanted, because ToggleFreezeScale works by changing the button's state from
  // code. RefreshAll blocks the signal when it merely brings the button in line with the box.
  connect(freezeScaleButton_, &QToolButton::toggled, this, [this](bool down) {
    chartBox_->SetFreezeScale(down);
    if (!down)
      RepaintChart();
  });
  resetMarginsLabel_ =
      SmallLabel(topPanel_, QStringLiteral("R"), QColor(0, 0, 128), QStringLiteral("Reset Margins"));
  // A label has no click signal, so eventFilter watches for the mouse release. The notes label
  // works the same way.
  resetMarginsLabel_->installEventFilter(this);
  hasNotesLabel_ = SmallLabel(topPanel_, QStringLiteral("N"), QColor(0, 128, 0), QStringLiteral("Note"));
  hasNotesLabel_->hide();
  hasNotesLabel_->setCursor(Qt::PointingHandCursor);
  hasNotesLabel_->installEventFilter(this);

  lastBarPanel_ = new QFrame(topPanel_);
  lastBarPanel_->setAutoFillBackground(true);
  QPalette pal = lastBarPanel_->palette();
  pal.setColor(QPalette::Window, ColorToQColor(0xE8FFFF));
  lastBarPanel_->setPalette(pal);
  const char* const hints[6] = {"Date (time) of last bar", "Open of last bar", "High of last bar",
                                "Low of last bar",         "Close of last bar", "Change of last bar"};
  const char* const names[6] = {"lastDate", "lastOpen", "lastHIgh", "lastLow", "lastClose", "lastChange"};
  for (int i = 0; i < 6; ++i) {
    lastLabels_[i] = new QLabel(lastBarPanel_);
    lastLabels_[i]->setObjectName(QLatin1String(names[i]));
    lastLabels_[i]->setToolTip(QLatin1String(hints[i]));
  }
  overlaysButton_ =
      FlatButton(topPanel_, QStringLiteral("+"), Qt::black, QStringLiteral("Manage Chart Overlays"));

  quoteComPanel_ = new QFrame(topPanel_);
  quoteComPanel_->hide();
  barCountLabel_ = new QLabel(QStringLiteral("? bars"), quoteComPanel_);
  addBarsButton_ = new QToolButton(quoteComPanel_);
  addBarsButton_->setText(QStringLiteral("+50"));
  addBarsButton_->setShortcut(QKeySequence(QStringLiteral("Ctrl+5")));
  connect(addBarsButton_, &QToolButton::clicked, this, [this] { AddBars(50); });
  connect(overlaysButton_, &QToolButton::clicked, this, &TChartChildWindow::EditOverlays);
}

// ---- layout

void TChartChildWindow::LayoutBoxes()
{
  // Widths are taken from the right and the chart gets the rest. Take a 600 by 400 client with the
  // top panel, a price box 60 wide, the przBox_ strip and no panes: w is 600 - 60 - 20 = 520 and h
  // is 400 - 18 - 18 = 364. The chart sits at (0, 18), the time axis at y = 382, the strip at x =
  // 520 and the price box at x = 540. An invisible window is skipped, and showEvent lays it out
  // later.
  if (!chartBox_ || !client_ || !isVisible())
    return;
  const TLineSet* lines = chartBox_->MainLineSet();
  // Decided before the widths are added up, because a visible label box takes its width from the
  // chart.
  labelBox_->setVisible(lines && lines->HasPriceLabel());

  const int cw = client_->width();
  const int ch = client_->height();
  int top = 0;
  if (topPanel_->isVisible()) {
    top = kTopPanelHeight;
    topPanel_->setGeometry(0, 0, cw, kTopPanelHeight);
    int x = 2;
    for (QWidget* w : std::initializer_list<QWidget*>{autoUpdateButton_, freezeScaleButton_,
                                                       resetMarginsLabel_, hasNotesLabel_}) {
      // A hidden item gives up its place: without the auto-update button the freeze button moves
      // from x = 18 to x = 2.
      if (w->isHidden())
        continue;
      w->setGeometry(x, 1, 14, 16);
      x += 16;
    }
    // Leaves 20 pixels at the right for the overlays button. The limits keep width and position
    // sensible when the window is narrower than the buttons.
    lastBarPanel_->setGeometry(x, 1, std::max(0, cw - x - 20), 16);
    overlaysButton_->setGeometry(std::max(x, cw - 18), 1, 16, 16);
    if (quoteComPanel_->isVisible())
      quoteComPanel_->setGeometry(std::max(0, cw - 140), 1, 120, 16);
  }
  int w = cw - priceBox_->width();
  if (labelBox_->isVisible())
    w -= labelBox_->width();
  if (przBox_->isVisible())
    w -= kPrzWidth;
  if (cppBox_->isVisible())
    w -= kCppWidth;
  int h = ch - top - kTimeAxisHeight;
  // Layout places the panes and returns the height they take, which the chart loses.
  if (paneArea_)
    h -= paneArea_->Layout(0, ch, std::max(w, 0), h);
  // In a very small window the strips can need more than there is, and the chart then shrinks to
  // nothing instead of getting a negative size.
  w = std::max(w, 0);
  h = std::max(h, 0);
  chartBox_->setGeometry(0, top, w, h);
  timeBox_->setGeometry(0, top + h, w, kTimeAxisHeight);
  labelBox_->setGeometry(w, top, labelBox_->width(), h);
  int x = w + (labelBox_->isVisible() ? labelBox_->width() : 0);
  przBox_->setGeometry(x, top, kPrzWidth, h);
  if (przBox_->isVisible())
    x += kPrzWidth;
  cppBox_->setGeometry(x, top, kCppWidth, h);
  if (cppBox_->isVisible())
    x += kCppWidth;
  priceBox_->setGeometry(x, top, priceBox_->width(), h);
  // The view computes its scale from the size of the box, so it follows the new geometry. Without
  // a chart there is nothing to scale.
  if (chartBox_->Chart())
    chartBox_->View()->Recalculate();
}

// The window takes ownership, and a previous area is destroyed. A null area is allowed: the other
// methods test the pointer before they use it.
void TChartChildWindow::SetPaneArea(std::unique_ptr<TChartPaneArea> area)
{
  paneArea_ = std::move(area);
  LayoutBoxes();
}

void TChartChildWindow::SetTopPanelVisible(bool visible)
{
  topPanel_->setVisible(visible);
  LayoutBoxes();
}

// Asks whether the panel itself was hidden. isVisible would also be false whenever the window is
// not on screen.
bool TChartChildWindow::TopPanelVisible() const { return !topPanel_->isHidden(); }

void TChartChildWindow::ApplyFonts()
{
  // The layout comes after the fonts, since LayoutBoxes reads the current widths of the label and
  // price boxes.
  labelBox_->LoadFont();
  chartBox_->LoadFonts();
  priceBox_->LoadFont();
  timeBox_->LoadFont();
  LayoutBoxes();
  RepaintChart();
}

// ---- opening

bool TChartChildWindow::OpenChart(const TOpenChartRequest& request)
{
  chartRecord_ = request.ChartRecord;
  templateName_ = request.TemplateName;
  chartNumber_ = request.ChartNumber;
  topPanel_->hide();
  live_ = request.Live;
  if (live_) {
    autoUpdateButton_->hide();
    quoteComPanel_->show();
  }
  QString vendor = request.Vendor;
  // The request's own vendor has priority; the chart record fills in when it is empty.
  if (vendor.isEmpty() && chartRecord_)
    vendor = chartRecord_->Vendor;
  if (!live_ && vendor.trimmed().compare(QLatin1String("GT"), Qt::CaseInsensitive) == 0 &&
      !RunGenTickSetup(*this))
    return false;
  // While the chart opens, the host has no active box and cannot act on a chart that is only half
  // there. FinishOpen makes the box active again; after a failed open it stays unset.
  Host().SetActiveChartBox(nullptr);
  int result = -1;
  if (live_) {
    result = chartBox_->OpenLiveChart(true, request.Symbol, request.RequestByDays, request.Count,
                                      request.Interval, request.AllSessions, request.FeedKind,
                                      request.ChartType, false, QChar(' '), 1, 1, 1);
  } else {
    result = chartBox_->OpenChart(false, request.ChartNumber, request.ChartType, request.Spread);
  }
  // Success takes both a result of 0 and an actual chart. A live chart may still be without bars
  // here, and FinishOpen allows for that.
  if (result != 0 || !chartBox_->Chart())
    return false;
  FinishOpen();
  return true;
}

void TChartChildWindow::FinishOpen()
{
  // Runs at the end of OpenChart and again on kMsgHistoryComplete. If the first call finds no
  // bars, it stops after making the box active, and the later message completes the opening.
  Host().SetActiveChartBox(chartBox_);
  if (BarCount() == 0)
    return;
  UpdateAddBarsCaption();
  chartBox_->setFocus();
  // A chart restored from a workspace keeps the display state it was saved
  // with (and stays unchanged) when its history arrives after the load.
  if (restored_) {
    // The calls in between may change the flag, so it is put back afterwards: the arrival of
    // history is not an edit by the user.
    const bool modified = modified_;
    Host().ApplyLastBarDisplay();
    DefaultView();
    RefreshAll();
    modified_ = modified;
    return;
  }
  modified_ = true;
  // The display state is reset before the template is applied, otherwise the reset would wipe what
  // the template sets.
  chartBox_->State().Reset(chartBox_->IsIntraday());
  if (!templateName_.isEmpty()) {
    // A name such as "swing" becomes swing.tpl in the template directory. An absolute path keeps
    // its directory, and a name with a suffix of its own, such as "my.setup", gets no .tpl.
    QString path = templateName_;
    if (QFileInfo(path).isRelative())
      path = GetTemplatesDir() + QLatin1Char('/') + path;
    if (QFileInfo(path).suffix().isEmpty())
      path += QStringLiteral(".tpl");
    ApplyTemplate(path);
  }
  Host().ApplyLastBarDisplay();
  DefaultView();
  RefreshAll();
}

void TChartChildWindow::DefaultView()
{
  if (!chartBox_->Chart())
    return;
  const int32_t count = BarCount();
  // Computed in 64 bits so that a very large number of bars to show cannot overflow. With 500 bars
  // and 200 to show, the range is 300 to 500; with 100 bars the difference is -100 and the range
  // starts at bar 1.
  const int64_t first = int64_t(count) - Host().BarsToShow();
  chartBox_->View()->SetRange(first >= 1 ? int32_t(first) : 1, count);
}

void TChartChildWindow::ResetMargins()
{
  TChartView* view = chartBox_->View();
  // The same values that LoadChartBoxElement sets, so a reset gives a restored chart and a new one
  // equal margins.
  view->SetResetMargins(6, 3);
  view->ResetMargins();
  view->ShowLastBar();
  RepaintChart();
}

// ---- refresh

void TChartChildWindow::RepaintChart()
{
  // The bars may be changing while the box is busy. The code that ends the busy state repaints
  // afterwards.
  if (chartBox_->Busy())
    return;
  chartBox_->Invalidate();
  for (TQvGraphBox* strip : std::initializer_list<TQvGraphBox*>{priceBox_, labelBox_, przBox_,
                                                                 cppBox_, timeBox_})
    strip->Invalidate();
  // Drawing the chart anew removes the crosshair lines, so they are put back while that mode is
  // on.
  if (chartBox_->State().MouseMode() == mmCrosshair)
    RedrawCrosshair(*chartBox_);
  if (paneArea_)
    paneArea_->Repaint();
}

void TChartChildWindow::Recompute()
{
  // Colors come first so that the analyses and the study use the current ones. The panes follow
  // the chart's own results, and the chart is marked for drawing last. The strips are not touched
  // here; callers use RepaintChart for them.
  chartBox_->LoadColors();
  chartBox_->RefreshAnalyses();
  chartBox_->RunStudy();
  if (paneArea_)
    paneArea_->Recompute();
  chartBox_->Invalidate();
}

void TChartChildWindow::RefreshAll()
{
  // Stopped so that no tick starts a second computation in the middle of this one. The restart
  // near the end begins a full interval.
  computationsTimer_->stop();
  // After a full refresh a pending request to append the next live bar no longer holds; the bar's
  // date decides again.
  mergeNext_ = false;
  RefreshLastBarFigures();
  Recompute();
  UpdateCaption();
  // From here on FormActivate may refresh commands and buttons.
  ready_ = true;
  RefreshCommands();
  Host().SyncChartButtons();
  if (chartBox_->FreezeScale() != freezeScaleButton_->isChecked()) {
    // Without the block, the toggled handler would set the freeze state on the box that it has
    // just been read from.
    const QSignalBlocker block(freezeScaleButton_);
    freezeScaleButton_->setChecked(chartBox_->FreezeScale());
  }
  RepaintChart();
  recomputePending_ = false;
  computationsTimer_->start();
  // A bar that waits is not the last one yet.
  if (parked_.empty())
    CheckAlerts();
}

void TChartChildWindow::RefreshCommands() { Host().RefreshCommands(); }

void TChartChildWindow::RefreshLastBarFigures()
{
  const TChart* chart = Chart();
  if (!chart || chart->BarCount() == 0) {
    // No bars means no figures; the old texts must not stay behind as if they belonged to the
    // current chart.
    for (QLabel* l : lastLabels_)
      l->clear();
    return;
  }
  const int32_t n = chart->BarCount();
  const QString texts[6] = {chart->BarLongDateText(n), chart->OpenText(n),  chart->HighText(n),
                            chart->LowText(n),         chart->CloseText(n), chart->ChangeText(n)};
  // The labels are laid out again only when a text's length changed (digits
  // are of equal width): a tick costs no text layout.
  bool changed = false;
  for (int i = 0; i < 6; ++i)
    if (lastLabels_[i]->text() != texts[i]) {
      changed = changed || lastLabels_[i]->text().size() != texts[i].size();
      lastLabels_[i]->setText(texts[i]);
    }
  // No change counts as a rise and is shown in green.
  const QColor trend = chart->Change(n) >= 0 ? QColor(0, 128, 0) : QColor(Qt::red);
  // Entries 4 and 5 are the close and the change. The palette is set just when the trend turns,
  // which keeps ticks cheap.
  for (int i : {4, 5}) {
    if (lastLabels_[i]->palette().color(QPalette::WindowText) == trend)
      continue;
    QPalette pal = lastLabels_[i]->palette();
    pal.setColor(QPalette::WindowText, trend);
    lastLabels_[i]->setPalette(pal);
  }
  if (!changed)
    return;
  // The labels are packed from x = 3 with gaps of 10 pixels: if the first is 80 wide and the
  // second 40, they start at 3 and 93, and the third at 143.
  int x = 3;
  for (QLabel* l : lastLabels_) {
    l->adjustSize();
    l->move(x, 0);
    x += l->width() + 10;
  }
}

QStringList TChartChildWindow::LastBarTexts() const
{
  QStringList texts;
  for (const QLabel* l : lastLabels_)
    texts << l->text();
  return texts;
}

void TChartChildWindow::AfterPaint(TQvChartBox* box)
{
  // The strips follow the chart's scale.
  for (TQvGraphBox* strip : std::initializer_list<TQvGraphBox*>{priceBox_, labelBox_, timeBox_})
    strip->update();
  // The panes share the chart's bar scale: a chart drawn again (a scroll, a
  // zoom) draws them again too.
  if (paneArea_ && box->LastPaintDrewChart())
    paneArea_->Repaint();
}

// ---- panes

void TChartChildWindow::ShowIndicatorValues(int32_t bar)
{
  chartBox_->ShowValuesAt(bar);
  if (paneArea_)
    paneArea_->ShowValues(bar);
}

bool TChartChildWindow::HasTimeStudies() const { return paneArea_ && paneArea_->HasIndicatorPanes(); }

void TChartChildWindow::ToggleTabbed()
{
  if (!paneArea_)
    return;
  TQvState& state = chartBox_->State();
  // The mode is changed in two places: the pane area shows it, and the state is what gets saved.
  // Loading later sets the area from the state, so the two have to agree.
  if (state.PanesTabbed()) {
    paneArea_->SetTabbed(false);
    state.SetPanesStacked();
  } else {
    paneArea_->SetTabbed(true);
    state.SetPanesTabbed();
  }
  modified_ = true;
  RefreshCommands();
}

void TChartChildWindow::ToggleTimeStudies()
{
  if (!paneArea_ || !paneArea_->HasPanes())
    return;
  if (paneArea_->Hidden())
    paneArea_->ShowAll();
  else
    paneArea_->HideAll();
  RefreshCommands();
}

bool TChartChildWindow::ShowTimeRhythmZones(int paneNumber)
{
  // The crosshair goes first, since it is also drawn in the panes that are about to change.
  if (chartBox_->State().MouseMode() == mmCrosshair)
    SetCrosshair(false);
  if (!chartBox_->Chart() || !chartBox_->HasReferenceSwings() || !paneArea_)
    return false;
  if (!trzForm_)
    trzForm_ = std::make_unique<TfrmTimeRhythmZones>(this);
  TQvTimeStudyBox* pane = paneArea_->CaptionedPane(paneNumber, QStringLiteral("TRZ"));
  if (!pane)
    return false;
  // Bind reports that it cannot build the zones by throwing ECreateError. The pane fetched for it
  // is removed again, so no empty pane remains, while the palette is merely hidden and used again
  // next time.
  try {
    trzForm_->Bind(this, pane);
  } catch (const ECreateError& e) {
    trzForm_->hide();
    paneArea_->RemovePane(pane);
    ShowMessageBox(e.Message());
    return false;
  }
  modified_ = true;
  trzForm_->show();
  RefreshCommands();
  return true;
}

bool TChartChildWindow::ShowPriceRhythmZones()
{
  if (!chartBox_->Chart() || !chartBox_->HasReferenceSwings())
    return false;
  TQvState& state = chartBox_->State();
  // Drawn again before the palette binds, provided that swings and marker are both switched on.
  if (state.SwingsShown() && state.MarkerShown() && chartBox_->Marker())
    chartBox_->Marker()->DrawIfShown();
  if (!przForm_)
    przForm_ = std::make_unique<TfrmPriceRhythmZones>(this);
  try {
    przForm_->BindChartWindow(this);
  } catch (const ECreateError& e) {
    // Unlike the time zones palette, this one is destroyed after a failed binding, and the next
    // call builds a new one.
    przForm_.reset();
    ShowMessageBox(e.Message());
    return false;
  }
  przForm_->show();
  return true;
}

bool TChartChildWindow::ShowPRZDetail()
{
  // The strip can hold analyses of other types or none. The cast then gives null, and false tells
  // the caller that there was no report to show.
  auto* report = dynamic_cast<TPRZReport*>(przBox_->Analysis());
  if (!report)
    return false;
  TfrmZoneDetail form(this);
  form.ShowReport(*report);
  form.exec();
  return true;
}

void TChartChildWindow::RemoveTimeStudyBox(TQvTimeStudyBox* pane)
{
  if (paneArea_)
    paneArea_->RemovePane(pane);
  // The chart gets back the height that the pane had taken.
  LayoutBoxes();
}

// ---- crosshair

void TChartChildWindow::SetCrosshair(bool on)
{
  if (on) {
    // The mode is set before the panes and the cursor follow, because RepaintChart and UserBusy
    // read it to learn whether the crosshair is in use.
    chartBox_->State().SetMouseMode(mmCrosshair);
    chartBox_->SetCrosshairFresh(true);
    if (paneArea_)
      paneArea_->SetCrosshair(true);
    chartBox_->setCursor(ToolCursor(32));  // the crosshair cursor
    DetachPopup();
  } else {
    chartBox_->unsetCursor();
    // Erased while the box still has its old state; the mode is reset further down.
    EraseCrosshair(*chartBox_);
    if (paneArea_)
      paneArea_->SetCrosshair(false);
    ShowIndicatorValues(0);
    // Another tool may have set its own mode by now, and that mode must survive.
    if (chartBox_->State().MouseMode() == mmCrosshair)
      chartBox_->State().SetMouseMode(mmDefault);
    RepaintChart();
  }
  RefreshCommands();
}

void TChartChildWindow::MoveCrosshair(int32_t x, int32_t y)
{
  if (x <= 0 || !Chart() || BarCount() == 0)
    return;
  ::MoveCrosshair(*chartBox_, x, y);
  if (paneArea_)
    paneArea_->MoveCrosshair(x, y);
  // The crosshair can stand on a future bar that has no values. With 500 bars, position 510 shows
  // the values of bar 500.
  const int32_t bar = chartBox_->CrosshairBar();
  if (bar > 0)
    ShowIndicatorValues(std::min(bar, BarCount()));
}

// ---- scrolling

void TChartChildWindow::ScrollBars(uint8_t direction)
{
  TChartView* view = chartBox_->View();
  if (!Chart())
    return;
  // Direction 1 goes to older bars, and any other value goes to newer ones. The first visible bar
  // stays at 1 or above. Going forward it stays below the last bar: with 100 bars it can reach 99.
  if (direction == 1) {
    if (view->FirstVisibleBar() - 1 > 0)
      view->ScrollTo(view->FirstVisibleBar() - 1);
  } else if (view->FirstVisibleBar() + 1 < BarCount()) {
    view->ScrollTo(view->FirstVisibleBar() + 1);
  }
  RepaintChart();
}

void TChartChildWindow::ScrollPage(uint8_t direction)
{
  TChartView* view = chartBox_->View();
  if (!Chart())
    return;
  // The step is one less than the number of bars shown, so neighbouring pages share a bar. From
  // 101 to 200 the step is 99: forward the page starts at 200, back at 2. A step that would pass
  // either end is not taken, not even in part.
  const int32_t step = std::max(1, view->LastVisibleBar() - view->FirstVisibleBar());
  if (direction == 1) {
    if (view->FirstVisibleBar() - step > 0)
      view->ScrollTo(view->FirstVisibleBar() - step);
  } else if (view->FirstVisibleBar() + step < BarCount()) {
    view->ScrollTo(view->FirstVisibleBar() + step);
  }
  RepaintChart();
}

// ---- queries

TChart* TChartChildWindow::Chart() const { return chartBox_ ? chartBox_->Chart() : nullptr; }

int32_t TChartChildWindow::BarCount() const
{
  const TChart* chart = Chart();
  return chart ? chart->BarCount() : 0;
}

QString TChartChildWindow::SymbolText() const { return Chart() ? Chart()->SymbolText() : QString(); }

QString TChartChildWindow::IntervalText() const
{
  return Chart() ? Chart()->IntervalText() : QString();
}

bool TChartChildWindow::IsModified() const
{
  // The swings keep change flags of their own, so an edited swing counts even while modified_ is
  // false. WorkspaceSaved has to clear both kinds.
  if (modified_)
    return true;
  const TSwingsManager* swings = chartBox_->SwingsManager();
  return swings && ((swings->HasPrimary() && swings->PrimaryChanged()) ||
                    (swings->HasReference() && swings->ReferenceChanged()));
}

void TChartChildWindow::SetNotes(const QString& notes)
{
  // Does not mark the window as changed, because loading a placement also comes through here.
  notes_ = notes;
  UpdateNotesLabel();
}

void TChartChildWindow::UpdateNotesLabel()
{
  hasNotesLabel_->setVisible(!notes_.isEmpty());
  // The label's visibility decides where its neighbours in the top panel go.
  LayoutBoxes();
}

void TChartChildWindow::EditNotes()
{
  TNotesForm form(this);
  form.SetText(notes_);
  if (form.exec() == QDialog::Accepted)
    notes_ = form.Text();
  modified_ = true;
  UpdateNotesLabel();
}

void TChartChildWindow::ShowBarList()
{
  if (!Chart())
    return;
  TBrowseBarListForm form(this);
  form.ShowFor(chartBox_);
  form.exec();
}

void TChartChildWindow::ExportAllBars()
{
  if (Chart())
    ExportBarsToCsv(this, *Chart(), -1, -1);
}

void TChartChildWindow::ToggleFreezeScale()
{
  // Works through the button, whose toggled handler passes the new state to the chart box. Button
  // and box thus change together.
  freezeScaleButton_->setChecked(!freezeScaleButton_->isChecked());
}

void TChartChildWindow::SetAutoUpdate(bool on)
{
  autoUpdate_ = on;
  if (autoUpdateButton_->isChecked() != on)
    autoUpdateButton_->setChecked(on);
  SetAutoUpdateColor(on ? QColor(Qt::green) : QColor(Qt::red));
  // Switching starts a new round of attempts, whatever failed before.
  retryCount_ = 0;
  SetUpdateFrequency(frequency_, interval_);
  if (on)
    autoUpdateTimer_->start();
  else {
    autoUpdateTimer_->stop();
    // A retry that is still pending must not read the file after updating was switched off.
    retryUpdateTimer_->stop();
  }
}

void TChartChildWindow::SetUpdateFrequency(int32_t frequency, int32_t interval)
{
  frequency_ = std::clamp(frequency, 1, kMaxUpdateFrequency);
  interval_ = std::clamp(interval, 1, kMaxUpdateInterval);
  // The product is formed in 64 bits. Ten minutes give 10 * 60 * 1000 = 600000 ms, and the largest
  // allowed setting gives 599940000, which fits an int.
  autoUpdateTimer_->setInterval(int(int64_t(frequency_) * interval_ * 1000));
}

void TChartChildWindow::AutoUpdateButtonClicked(bool down)
{
  // Training shows a chart cut off at a chosen bar, and an update would reload the stored bars
  // behind it. The click has already pressed the button, so it is released again with its signals
  // blocked.
  if (down && InTrainingMode()) {
    ShowMessageBox(QStringLiteral("Please exit from Training Mode before using Auto Update."));
    const QSignalBlocker block(autoUpdateButton_);
    autoUpdateButton_->setChecked(false);
    return;
  }
  SetAutoUpdate(down);
  modified_ = true;
  RefreshCommands();
}

void TChartChildWindow::SetAutoUpdateColor(const QColor& color)
{
  autoUpdateColor_ = color;
  QPalette pal = autoUpdateButton_->palette();
  pal.setColor(QPalette::ButtonText, color);
  autoUpdateButton_->setPalette(pal);
}

void TChartChildWindow::AutoUpdateTick(QTimer* timer)
{
  // Stopped before the update, so that ticks cannot pile up during a slow read. The order matters
  // for retries too: AutoUpdate may start the retry timer, and stopping it afterwards would lose
  // that retry.
  timer->stop();
  AutoUpdate();
  SetAutoUpdateColor(Qt::green);
  // The retry timer is not restarted here; AutoUpdate decides on further retries. The test of
  // autoUpdate_ respects a switch-off that came during the update.
  if (timer == autoUpdateTimer_ && autoUpdate_)
    autoUpdateTimer_->start();
}

namespace {

// Two stamps of a path are compared to see whether the file changed in between. A missing file
// keeps the size -1 and a null time, so it differs from an existing empty file.
struct TFileStamp {
  bool exists = false;
  qint64 size = -1;
  QDateTime modified;
  bool operator==(const TFileStamp&) const = default;
};

TFileStamp StampOf(const QString& path)
{
  // A new QFileInfo is made for each stamp, because the object caches what it has read and an old
  // one could hide a change.
  const QFileInfo info(path);
  TFileStamp s;
  s.exists = info.exists();
  if (s.exists) {
    s.size = info.size();
    s.modified = info.lastModified();
  }
  return s;
}

}  // namespace

void TChartChildWindow::AutoUpdate()
{
  TChart* chart = Chart();
  if (!chart || chartBox_->Busy())
    return;
  // Remembered so that a successful update can put back the color that the button had.
  const QColor before = autoUpdateColor_;
  // For these two vendors the data file's path can be formed. For others the path stays empty,
  // which skips the existence, lock and change checks, and the bars are simply reloaded.
  const QString vendor = chart->GetVendor().trimmed().toUpper();
  QString path;
  if (vendor == QLatin1String("QLK"))
    path = QDir::cleanPath(chart->DataDir() + QLatin1Char('/') + chart->DataFile() + QStringLiteral(".csv"));
  else if (vendor == QLatin1String("QVI"))
    path = QDir::cleanPath(chart->DataDir() + QLatin1Char('/') + chart->DataFile());

  // Allows five further attempts, then logs an error and starts counting anew. With a regular
  // interval of one second or less the retry timer is not needed, since the next regular tick
  // comes just as soon.
  const auto inUse = [this] {
    if (retryCount_ < 5) {
      ++retryCount_;
      SetAutoUpdateColor(Qt::white);
      if (autoUpdateTimer_->interval() > 1000)
        retryUpdateTimer_->start();
      return;
    }
    retryCount_ = 0;
    LogError(QStringLiteral("Cannot update. File is in use by another application."));
  };

  TFileStamp stamp;
  if (!path.isEmpty()) {
    // Taken before the file is read, as the state that the later check compares with.
    stamp = StampOf(path);
    if (!stamp.exists) {
      // Nothing writes a file that is not there: no retries.
      retryCount_ = 0;
      const QString text = QStringLiteral("Cannot update %1: the data file %2 is missing").arg(SymbolText(), path);
      // The log gets the message once per new text, while the status line shows it on each pass. A
      // successful update clears the remembered text, so the same failure is logged again if it
      // returns.
      if (text != updateFailure_)
        LogError(text);
      updateFailure_ = text;
      Host().ShowStatusText(text);
      return;
    }
    int handle = -1;
    // The lock serves as a test whether another program holds the file. It is given back at once,
    // before the bars are read.
    LockDataFile(chart->GetVendor(), chart->DataDir(), chart->DataFile(), handle, 1, 0);
    if (handle == -1) {
      inUse();
      return;
    }
    UnlockDataFile(handle);
  }
  retryCount_ = 0;
  SetAutoUpdateColor(Qt::yellow);
  // Writers need not lock: a file that changed while it was read is read again
  // later, and the bars read meanwhile are dropped.
  bool changedMeanwhile = false;
  const bool ok = chart->Bars() && chart->Bars()->ReloadStoredIf([&] {
    changedMeanwhile = !path.isEmpty() && !(StampOf(path) == stamp);
    return !changedMeanwhile;
  });
  // Checked before ok, because refusing the changed bars must lead to a retry and not be reported
  // as a read failure.
  if (changedMeanwhile) {
    inUse();
    return;
  }
  if (!ok) {
    // The chart keeps its bars; the log gets one line for each new reason,
    // the status every failed pass.
    const QString why = chart->Bars() ? ReadFailureText(chart->Bars()->LoadResult(), chart->GetVendor())
                                      : QStringLiteral("no chart is open");
    const QString text = QStringLiteral("Cannot update %1: %2").arg(SymbolText(), why);
    if (text != updateFailure_)
      LogError(text);
    updateFailure_ = text;
    Host().ShowStatusText(text);
    return;
  }
  updateFailure_.clear();
  // A view that the user is working in stays where it is, although the bars behind it are renewed.
  if (!UserBusy())
    chartBox_->View()->ShowLastBar();
  RefreshAll();
  SetAutoUpdateColor(before);
}

namespace {

// "Auto Update Options": the frequency and its unit.
class TAutoUpdateOptionsForm : public TOptionDialog {
public:
  TAutoUpdateOptionsForm(QWidget* parent, int32_t frequency, int32_t interval)
      : TOptionDialog(parent, QStringLiteral("Auto Update Options"))
  {
    setObjectName(QStringLiteral("TAutoUpdateOptionsForm"));
    SetDialogHelpContext(3017);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Update bars every"), this));
    FrequencySpinEdit = new QSpinBox(this);
    FrequencySpinEdit->setObjectName(QStringLiteral("FrequencySpinEdit"));
    FrequencySpinEdit->setRange(1, 9999);
    FrequencySpinEdit->setValue(frequency);
    row->addWidget(FrequencySpinEdit);
    UnitsComboBox = new QComboBox(this);
    UnitsComboBox->setObjectName(QStringLiteral("UnitsComboBox"));
    UnitsComboBox->addItems({QStringLiteral("Seconds"), QStringLiteral("Minutes")});
    // A unit other than 60 is shown as seconds.
    UnitsComboBox->setCurrentIndex(interval == 60 ? 1 : 0);
    row->addWidget(UnitsComboBox);
    Body()->addLayout(row);
    interval_ = interval;
  }
  int32_t Frequency() const { return FrequencySpinEdit->value(); }
  int32_t Interval() const { return interval_; }

  QSpinBox* FrequencySpinEdit;
  QComboBox* UnitsComboBox;

protected:
  void SaveSettings() override
  {
    if (UnitsComboBox->currentIndex() < 0)
      UnitsComboBox->setCurrentIndex(1);
    else
      interval_ = UnitsComboBox->currentIndex() == 1 ? 60 : 1;
    // These global values are the defaults that the constructor reads for new windows. The current
    // window takes its values from Frequency and Interval after the dialog closes.
    WriteGlobalInt(QStringLiteral("AutoUpdate"), QStringLiteral("Interval"), interval_);
    WriteGlobalInt(QStringLiteral("AutoUpdate"), QStringLiteral("Frequency"), Frequency());
  }

private:
  int32_t interval_;
};

}  // namespace

void TChartChildWindow::ShowAutoUpdateOptions()
{
  TAutoUpdateOptionsForm form(this, frequency_, interval_);
  if (form.exec() != QDialog::Accepted)
    return;
  SetUpdateFrequency(form.Frequency(), form.Interval());
  modified_ = true;
}

// ---- live bars

void TChartChildWindow::PostRedelivery()
{
  // One message is enough, as Redeliver works through the whole queue.
  if (redeliveryPosted_)
    return;
  // Holds the result of posting, so the flag stays clear after a failed post and a later call can
  // try again.
  redeliveryPosted_ = PostMessageTo(this, kMsgRedeliverBar);
}

// True means that the bar was handled here. False covers three cases: the bar belongs to another
// chart, it is older than the last bar, or it was parked for later. Redeliver sends parked bars
// through this method again.
bool TChartChildWindow::TakeLiveBar(const QString& key, const TBar& bar, bool inProgress, bool newBarMode)
{
  TChart* chart = Chart();
  // Another chart's bar is never parked; while bars wait, a new one queues
  // behind them so that they all arrive in order.
  if (chart && !chart->MatchesText(key))
    return false;
  if (!chart || chartBox_->Busy() || (!parked_.empty() && !redelivering_)) {
    // When the queue is full the oldest bar makes room, so the newest prices are kept.
    if (int(parked_.size()) >= kMaxParkedBars) {
      LogWarning(QStringLiteral("Live bar of %1 dropped: too many bars wait").arg(parked_.front().key));
      parked_.pop_front();
    }
    parked_.push_back({key, bar, inProgress, newBarMode});
    PostRedelivery();
    return false;
  }
  // Dates are counted in days, so this is a tenth of a second. With a last bar at 10:00:00, a bar
  // stamped 0.05 seconds later is the same bar, one at 10:01:00 is newer, and one at 09:59:00 is
  // refused.
  constexpr double kTolerance = 1.0 / 86400.0 / 10.0;
  const TDateTime last = chart->LastBar().Date;
  if (bar.Date + kTolerance < last)
    return false;
  const bool newer = bar.Date - kTolerance > last;
  // In this mode a newer bar is appended even while it is in progress. A finished bar that merges
  // into the last one sets mergeNext_, which sends the next accepted bar to AppendLiveBar. Outside
  // this mode just a finished newer bar is appended, and the rest update the last bar.
  if (newBarMode) {
    if (newer || mergeNext_) {
      mergeNext_ = false;
      AppendLiveBar(bar);
      return true;
    }
    if (!inProgress)
      mergeNext_ = true;
  } else if (newer && !inProgress) {
    AppendLiveBar(bar);
    return true;
  }
  chart->UpdateLastBar(bar);
  // The chart has taken the bar already. If neither close nor open moved since the last update,
  // the recomputation and the alert check are saved.
  if (bar.Close == lastSeenClose_ && bar.Open == lastSeenOpen_)
    return true;
  lastSeenClose_ = bar.Close;
  lastSeenOpen_ = bar.Open;
  MarkForRecompute();
  priceBox_->Invalidate();
  CheckAlerts();
  return true;
}

void TChartChildWindow::AppendLiveBar(const TBar& bar)
{
  TChart* chart = Chart();
  if (!chart)
    return;
  // Compares without tolerance, as the final guard that bar dates keep rising. An equal date is
  // refused as well.
  if (chart->BarCount() > 0 && chart->LastBar().Date >= bar.Date) {
    LogDebug(QStringLiteral("rejecting new bar out of sequence"));
    return;
  }
  // The arguments run from open interest back to open, the reverse of the usual order. They are
  // plain numbers, so a swap would go unnoticed by the compiler.
  chart->AddLiveBar(bar.Date, bar.OpenInterest, bar.Volume, bar.Close, bar.Low, bar.High, bar.Open);
  if (!UserBusy())
    chartBox_->View()->ShowLastBar();
  MarkForRecompute();
  // If this returns early because another maximized window covers the chart, the mark set above
  // remains and a later timer tick does the work.
  UpdateComputations();
  RepaintChart();
  CheckAlerts();
}

void TChartChildWindow::Redeliver()
{
  if (!Chart() || chartBox_->Busy())
    return;   // the end of the busy spell (or the open) posts again
  // Lets TakeLiveBar accept a bar although others still wait. Without the flag each bar would go
  // back to the end of the queue.
  redelivering_ = true;
  while (!parked_.empty() && Chart() && !chartBox_->Busy()) {
    // A copy, because pop_front destroys the entry before the bar is used. It is taken out first
    // so that TakeLiveBar sees the queue without it.
    const TParkedBar p = parked_.front();
    parked_.pop_front();
    TakeLiveBar(p.key, p.bar, p.inProgress, p.newBarMode);
  }
  redelivering_ = false;
  // The loop can end with bars left over if the chart became busy on the way; they get another
  // message.
  if (!parked_.empty())
    PostRedelivery();
}

void TChartChildWindow::ReloadKeepingRange()
{
  // Ended first, because MarkForRecompute, UpdateComputations and RepaintChart below do nothing
  // while the box is busy.
  chartBox_->SetBusy(false);
  TChart* chart = Chart();
  if (!chart)
    return;
  TChartView* view = chartBox_->View();
  // Dates are kept instead of bar numbers, since bars added in front shift the numbers.
  const TDateTime firstDate = chart->Bar(view->FirstVisibleBar()).Date;
  const TDateTime lastDate = chart->Bar(view->LastVisibleBar()).Date;
  chart->Reload();
  // An equal or later date at the same number means that nothing was added in front. An earlier
  // date means older bars came in: after 100 of them the former bar 20 is number 120, and the
  // range is found again by date.
  if (chart->Bar(view->FirstVisibleBar()).Date >= firstDate) {
    if (!UserBusy())
      view->ShowLastBar();
  } else {
    view->SetRange(chart->BarOfDate(firstDate), chart->BarOfDate(lastDate));
  }
  MarkForRecompute();
  UpdateComputations();
  RepaintChart();
  CheckAlerts();
  if (!parked_.empty())
    PostRedelivery();
}

void TChartChildWindow::UpdateLastRecord()
{
  if (!Chart())
    return;
  // The figures and alerts below must see the reloaded bar, so the reload comes first.
  chartBox_->ReloadBars(1);
  MarkForRecompute();
  RepaintChart();
  CheckAlerts();
}

void TChartChildWindow::AddBars(int32_t n)
{
  TChart* chart = Chart();
  if (!chart || chartBox_->Busy())
    return;
  TChartView* view = chartBox_->View();
  const TDateTime firstDate = chart->Bar(view->FirstVisibleBar()).Date;
  // The view may reach into future bars that have no date, so the right edge is held at the last
  // real bar.
  const TDateTime lastDate = chart->Bar(std::min(view->LastVisibleBar(), chart->BarCount())).Date;
  // While busy, painting is skipped and arriving live bars are parked, so nothing else touches the
  // bars as the history grows.
  chartBox_->SetBusy(true);
  priceBox_->Invalidate();
  try {
    chart->ExtendHistory(n);
  } catch (const std::exception& e) {
    // The error is logged and the method goes on, because the busy state must end and the chart
    // has to be drawn again in either case.
    LogError(QStringLiteral("Unable to add bars: ") + QString::fromUtf8(e.what()));
  }
  chartBox_->SetBusy(false);
  RefreshAll();
  // The numbers are looked up anew by date, after which the user sees the same stretch of the
  // chart with the added bars to its left.
  const int32_t first = std::max(1, chart->BarOfDate(firstDate));
  const int32_t last = std::min(chart->BarOfDate(lastDate), chart->BarCount());
  chartBox_->RefreshAnalyses();
  if (first < last)
    view->SetRange(first, last);
  UpdateAddBarsCaption();
  RepaintChart();
  // A redelivery message that came during the busy time was used up without effect, so a new one
  // is needed for the waiting bars.
  if (!parked_.empty())
    PostRedelivery();
}

void TChartChildWindow::UpdateAddBarsCaption()
{
  const bool byDays = chartBox_->Settings().RequestByDays;
  addBarsButton_->setText(byDays ? QStringLiteral("+5 Dy") : QStringLiteral("+50"));
  QPalette pal = addBarsButton_->palette();
  pal.setColor(QPalette::ButtonText, byDays ? QColor(0, 0, 128) : QColor(0, 128, 0));
  addBarsButton_->setPalette(pal);
  barCountLabel_->setText(QString::number(BarCount()) + QStringLiteral(" bars"));
}

void TChartChildWindow::MarkForRecompute()
{
  if (chartBox_->Busy())
    return;
  // The figures are cheap and change at once, while the studies wait for UpdateComputations.
  RefreshLastBarFigures();
  recomputePending_ = true;
}

void TChartChildWindow::UpdateComputations()
{
  computationsTimer_->stop();
  // Restarts the timer on each way out, including the early returns and an exception.
  const auto restart = qScopeGuard([this] { computationsTimer_->start(); });
  // A chart behind another maximized window cannot be seen, so its computation is put off.
  // recomputePending_ is left as it is, and a tick after the window is uncovered catches up.
  if (QMdiArea* area = mdiArea()) {
    QMdiSubWindow* active = area->activeSubWindow();
    if (active && active != this && active->isMaximized())
      return;
  }
  if (chartBox_->Busy() || !Chart())
    return;
  chartBox_->RefreshAnalyses();
  chartBox_->RunStudy();
  if (paneArea_)
    paneArea_->Recompute();
  recomputePending_ = false;
  try {
    RepaintChart();
  } catch (const std::exception& e) {
    LogDebug(QStringLiteral("exception in UpdateComputations. ") + QString::fromUtf8(e.what()));
  }
}

namespace {
TLiveBarAlertSink& AlertSink()
{
  // Empty until SetLiveBarAlertSink is called; CheckAlerts does nothing until then.
  static TLiveBarAlertSink sink;
  return sink;
}
}  // namespace

void SetLiveBarAlertSink(TLiveBarAlertSink sink) { AlertSink() = std::move(sink); }

void TChartChildWindow::CheckAlerts()
{
  const TChart* chart = Chart();
  if (!chart || chart->BarCount() == 0 || !AlertSink())
    return;
  // A copy, so that the adjusted date goes to the alerts while the chart's bar keeps its own.
  TBar bar = chart->LastBar();
  const TDateTime tick = chart->TickDate(bar);
  // A bar can carry a later time than its latest tick. With a bar at 10:05 and a tick at 10:02,
  // the alert sees 10:02.
  if (bar.Date > tick)
    bar.Date = tick;
  AlertSink()(bar, SymbolText(), IntervalText(), chartBox_);
}

bool TChartChildWindow::UserBusy() const
{
  // The user can work with the active chart alone, so updates may scroll the others freely.
  if (Host().ActiveChartBox() != chartBox_)
    return false;
  const int mode = chartBox_->State().MouseMode();
  return mode == mmCrosshair || mode == mmDrawingTool || mode == mmZoom;
}

// ---- base operations

QString TChartChildWindow::DefaultCaption() const
{
  QString caption = chartBox_->Title();
  const TChart* chart = Chart();
  // Five-minute bars add " (5 min)" to the title, and 13 bars per day add " (13 bpd)". Other
  // charts that are not live get their interval letter, such as "-D", if they have one.
  if (chartBox_->IsGenTick() && chart && chart->Bars()) {
    const TGenTickSettings& g = chart->Bars()->GenTick();
    caption += QString::asprintf(" (%d %s)", g.bars, g.isBarsPerDay ? "bpd" : "min");
  } else if (!live_ && chart) {
    const char letter = chart->Interval();
    if (letter)
      caption += QStringLiteral("-") + QLatin1Char(letter);
  }
  return caption;
}

void TChartChildWindow::LoadPlacement(const pugi::xml_node& element)
{
  TQvMDIBaseForm::LoadPlacement(element);
  SetNotes(XmlAttrStr(element, "notes", QString()));
  // The current id is the default, so an element without one leaves the generated id in place.
  windowId_ = XmlAttrStr(element, "id", windowId_);
}

void TChartChildWindow::SavePlacement(pugi::xml_node& element)
{
  TQvMDIBaseForm::SavePlacement(element);
  XmlSetAttrStr(element, "notes", notes_);
  XmlSetAttrStr(element, "id", windowId_);
}

void TChartChildWindow::SaveContent(pugi::xml_node& element)
{
  // The chart box gets a child of its own, and the parts that follow become its siblings.
  // LoadFromXml finds them by name, so renaming one here means renaming it there.
  SaveChartBoxElement(*chartBox_, element);
  if (paneArea_)
    paneArea_->SaveToXml(element);
  SaveIndicators(element);
  // The strip may hold another analysis or one that is not valid; neither is written.
  if (const auto* cpp = cppBox_ ? dynamic_cast<const TPriceHistogram*>(cppBox_->Analysis()) : nullptr;
      cpp && cpp->IsValid())
    cpp->SaveToXML(element);
  pugi::xml_node update = element.append_child("update");
  XmlSetAttrBool(update, "autoUpdate", autoUpdate_);
  XmlSetAttrInt(update, "frequency", frequency_);
  XmlSetAttrInt(update, "interval", interval_);
  chartBox_->State().SaveToXml(element);
}

void TChartChildWindow::WorkspaceSaved()
{
  // Both kinds of change flag are cleared, or IsModified would still report the swings as changed.
  modified_ = false;
  if (TSwingsManager* swings = chartBox_->SwingsManager())
    swings->ClearChanged();
}

void TChartChildWindow::SaveIndicators(pugi::xml_node& element) const
{
  pugi::xml_node indicators = element.append_child("indicators");
  for (int slot = 0; slot < ciSlotCount; ++slot) {
    const TQvAnalysis* a = chartBox_->Indicator(slot);
    // An indicator without visible lines is treated as switched off and is absent after the next
    // load.
    if (!a || !a->HasVisibleLines())
      continue;
    pugi::xml_node child = indicators.append_child(kIndicatorKeys[slot]);
    a->WriteElementAttributes(child);
  }
}

void TChartChildWindow::LoadIndicators(const pugi::xml_node& element)
{
  for (pugi::xml_node child : element.children()) {
    if (child.type() != pugi::node_element)
      continue;
    const QString key = QString::fromUtf8(child.name());
    const int slot = ChartIndicatorSlot(key);
    // Names without a slot are passed over silently. A known name without a registered factory is
    // logged, and the remaining indicators are still read.
    if (slot < 0)
      continue;
    const auto it = IndicatorFactories().find(key);
    if (it == IndicatorFactories().end()) {
      LogWarning(QStringLiteral("Indicator not restored: ") + key);
      continue;
    }
    std::unique_ptr<TQvAnalysis> analysis = it->second(chartBox_->View(), child);
    // A factory that returns null leaves the slot as it was, and so do slots that the element does
    // not mention.
    if (analysis)
      chartBox_->SetIndicator(slot, std::move(analysis));
  }
}

void TChartChildWindow::SaveUndoState(pugi::xml_node& root)
{
  // Undo covers the drawn objects of the main line set; view, swings and indicators are not part
  // of it.
  chartBox_->MainLineSet()->WriteMembers(root);
}

void TChartChildWindow::RestoreUndoState(const pugi::xml_node& root)
{
  TLineSet* lines = chartBox_->MainLineSet();
  // Points to an object of the set that is about to be emptied, so it is dropped first.
  hitObject_ = nullptr;
  lines->Clear();
  // The members were written in list order.
  for (pugi::xml_node child : root.children()) {
    if (child.type() != pugi::node_element)
      continue;
    std::unique_ptr<TLine> object = CreateLineFromXml(chartBox_->View(), child);
    if (object)
      lines->Add(std::move(object));
  }
  // A restored object may bring the price label column or take it away, which changes the chart's
  // width.
  LayoutBoxes();
  RepaintChart();
}

bool TChartChildWindow::LoadFromXml(const pugi::xml_node& element, bool liveFeedConnected,
                                    QString& reason)
{
  reason.clear();
  TQvMDIBaseForm::LoadFromXml(element);
  const pugi::xml_node box = element.child("chartbox");
  if (!box) {
    reason = QStringLiteral("no chart in the workspace element");
    return false;
  }
  if (!LoadChartBoxElement(*chartBox_, box, liveFeedConnected, Host().ConfiguredFeedKind(), reason))
    return false;
  // Tells FinishOpen that a later arrival of history must neither reset the display state nor
  // apply a template.
  restored_ = true;
  chartNumber_ = chartBox_->Settings().ChartNumber;
  live_ = chartBox_->Settings().Live;
  if (live_ && !liveFeedConnected)
    return false;
  quoteComPanel_->setVisible(live_);
  if (const pugi::xml_node panes = element.child("timeStudies"); panes && paneArea_)
    paneArea_->LoadFromXml(panes);
  if (const pugi::xml_node indicators = element.child("indicators"))
    LoadIndicators(indicators);
  if (const pugi::xml_node cpp = element.child("cpp"); cpp && cppBox_)
    TPriceHistogram::CreateFromXml(chartBox_->View(), cppBox_, &CppGridFormOf(chartBox_)->List(), cpp);
  const pugi::xml_node update = element.child("update");
  const bool autoUpdate = XmlAttrBool(update, "autoUpdate", false);
  // Kept even if auto-update is off, so that switching it on later uses the saved timing.
  // SetAutoUpdate below reads both values.
  frequency_ = XmlAttrIntIn(update, "frequency", 1, 1, kMaxUpdateFrequency);
  interval_ = XmlAttrIntIn(update, "interval", 1, 1, kMaxUpdateInterval);
  if (const pugi::xml_node state = element.child("state"))
    chartBox_->State().LoadFromXml(state);
  // Follows both the panes and the state, because it applies the loaded mode to the loaded panes.
  if (paneArea_)
    paneArea_->SetTabbed(chartBox_->State().PanesTabbed());
  TChartView* view = chartBox_->View();
  // The range lies within the chart's bars and future bars.
  const int32_t total = std::max(view->TotalBarCount(), BarCount());
  // The saved range can be wider than the chart is now. An empty or reversed range, such as a
  // missing lastVisibleBar that reads as 0, falls back to the default view.
  const int32_t first = XmlAttrIntIn(box, "firstVisibleBar", 1, 1, std::max(total, 1));
  const int32_t last = XmlAttrIntIn(box, "lastVisibleBar", 0, 0, total);
  if (first < last) {
    view->SetRange(first, last);
    view->ShowLastBar();
  } else {
    DefaultView();
  }
  if (autoUpdate)
    SetAutoUpdate(true);
  UpdateNotesLabel();
  UpdateOverlaysButton();
  RefreshAll();
  // Cleared near the end, since steps above may have set it and a chart just loaded has nothing to
  // save.
  modified_ = false;
  chartBox_->setFocus();
  return true;
}

// ---- overlays

void TChartChildWindow::EditOverlays()
{
  TChartOverlayList* list = chartBox_->ChartOverlays();
  // The list has to refer to the chart that the box shows now, before the dialog works with it.
  list->SetMainChart(chartBox_->Chart());
  TEditChartOverlays dialog(this);
  // Called by the dialog on changes, so the chart follows while the dialog is still open.
  dialog.SetList(list, [this] {
    if (!chartBox_->Busy())
      RepaintChart();
    modified_ = true;
  });
  // The dialog hangs from the button with their right edges in line: with the edge at x = 900 and
  // a dialog 300 wide, it opens at x = 600.
  const QPoint topRight = overlaysButton_->mapToGlobal(QPoint(overlaysButton_->width(), 0));
  dialog.move(topRight.x() - dialog.width(), topRight.y());
  dialog.exec();
  UpdateOverlaysButton();
}

void TChartChildWindow::UpdateOverlaysButton()
{
  QPalette pal = overlaysButton_->palette();
  pal.setColor(QPalette::ButtonText, chartBox_->ChartOverlays()->Count() > 0 ? Qt::darkGreen : Qt::black);
  overlaysButton_->setPalette(pal);
}

// ---- templates

namespace {
const QString kTemplateFilter = QStringLiteral("template files|*.tpl");
}

bool TChartChildWindow::SaveTemplate(const QString& fileName)
{
  // A template holds panes, indicators and display state but no chart, range or notes, so it can
  // be applied to another chart.
  std::unique_ptr<pugi::xml_document> doc = NewXmlDocument();
  pugi::xml_node root = doc->append_child("template");
  if (paneArea_)
    paneArea_->SaveToXml(root);
  else
    root.append_child("timeStudies");
  SaveIndicators(root);
  chartBox_->State().SaveToXml(root);
  return XmlSaveFile(*doc, fileName);
}

bool TChartChildWindow::ApplyTemplate(const QString& fileName)
{
  pugi::xml_document doc;
  if (!XmlLoadFile(fileName, doc) || !doc.document_element()) {
    LogError(QStringLiteral("Unable to open \"%1\"").arg(fileName));
    return false;
  }
  const pugi::xml_node root = doc.document_element();
  // The panes are loaded before the state, because the tabbed mode taken from the state is applied
  // to them.
  if (const pugi::xml_node panes = root.child("timeStudies"); panes && paneArea_)
    paneArea_->LoadFromXml(panes);
  if (const pugi::xml_node state = root.child("state")) {
    chartBox_->State().LoadFromXml(state);
    if (paneArea_)
      paneArea_->SetTabbed(chartBox_->State().PanesTabbed());
  }
  if (const pugi::xml_node indicators = root.child("indicators"))
    LoadIndicators(indicators);
  modified_ = true;
  LayoutBoxes();
  // FinishOpen applies a template before its own refresh, and a template can also be loaded into
  // an open chart, so the new analyses are computed here.
  if (Chart())
    Recompute();
  RepaintChart();
  return true;
}

void TChartChildWindow::SaveTemplateAsDialog()
{
  const QString file = ExecuteSaveDialog(this, GetTemplatesDir(), kTemplateFilter, QString(), QStringLiteral("tpl"));
  if (!file.isEmpty())
    SaveTemplate(file);
}

void TChartChildWindow::LoadTemplateDialog()
{
  const QString file = ExecuteOpenDialog(this, GetTemplatesDir(), kTemplateFilter, QString(), QStringLiteral("tpl"));
  if (file.isEmpty())
    return;
  ApplyTemplate(file);
  RefreshCommands();
}

// ---- training

void TChartChildWindow::SetTrainingMode(bool on)
{
  if (!chartBox_)
    return;
  if (on && IsModified()) {
    const int answer = MessageDialog(
        QStringLiteral("Do you want to save your workspace (and all of its charts)\n\rbefore "
                       "entering training mode?"),
        mbYes | mbNo | mbCancel);
    if (answer == mrCancel)
      return;
    if (answer == mrYes) {
      Host().SaveWorkspace();
      // Still being modified after the save means that the workspace was not written, so training
      // does not begin and the changes are not put at risk.
      if (IsModified())
        return;
    }
  }
  chartBox_->SetTraining(on);
  if (on) {
    // Training starts with the whole chart. The tool started next lets the user pick a bar, and
    // TakeTrainingCutoff then shortens the chart to it.
    chartBox_->SetTrainingLastBar(BarCount());
    Host().StartCutoffTool(this);
  } else {
    // Training has been switched off above, so this reload brings back the bars beyond the cutoff.
    if (Chart())
      Chart()->Reload();
    RefreshAll();
    modified_ = true;
  }
}

bool TChartChildWindow::InTrainingMode() const { return chartBox_ && chartBox_->IsTraining(); }

bool TChartChildWindow::StepTraining(int32_t delta)
{
  if (!chartBox_->StepTraining(delta)) {
    // A failed step leaves no reliable chart behind, so the host stops treating this box as the
    // active one.
    Host().SetActiveChartBox(nullptr);
    return false;
  }
  chartBox_->View()->ShowLastBar();
  RefreshAll();
  modified_ = true;
  if (TChart* chart = Chart())
    Host().ShowStatusText(chart->BarLongDateText(chartBox_->HotBarNumber()));
  chartBox_->setFocus();
  return true;
}

bool TChartChildWindow::TakeTrainingCutoff(int32_t bar)
{
  // The setting is stored before the reload so that it matches the bars that are about to be
  // loaded. A result other than 0 means that the reload failed.
  chartBox_->SetTrainingLastBar(bar);
  if (chartBox_->ReloadTo(bar) != 0) {
    Host().SetActiveChartBox(nullptr);
    return false;
  }
  RefreshAll();
  modified_ = true;
  chartBox_->setFocus();
  return true;
}

// ---- events

bool TChartChildWindow::event(QEvent* event)
{
  switch (PostedMessageNumber(event)) {
    case kMsgReattachPopup:
      popupAttached_ = true;
      return true;
    case kMsgHistoryComplete:
      // For a live chart this is the second call, now with bars, and it completes what OpenChart
      // or LoadFromXml began.
      FinishOpen();
      // Ticks held while the history arrived apply now, in order.
      if (auto* live = dynamic_cast<TChartLive*>(Chart()))
        live->HistoryShown();
      return true;
    case kMsgQuoteComAdded:
      ReloadKeepingRange();
      return true;
    case kMsgQuoteComLast:
      UpdateLastRecord();
      return true;
    case kMsgRedeliverBar:
      // Cleared before the work, so that Redeliver can post the next message if bars are left
      // over.
      redeliveryPosted_ = false;
      Redeliver();
      return true;
    default:
      break;
  }
  return TQvMDIBaseForm::event(event);
}

bool TChartChildWindow::eventFilter(QObject* watched, QEvent* event)
{
  // Acts on the release and returns true, so the label does not process the event itself.
  if (watched == hasNotesLabel_ && event->type() == QEvent::MouseButtonRelease) {
    EditNotes();
    return true;
  }
  if (watched == resetMarginsLabel_ && event->type() == QEvent::MouseButtonRelease) {
    ResetMargins();
    return true;
  }
  // Mouse events of the chart box go to the dispatcher first; what it does not use continues to
  // the base class.
  if (DispatchMouse(watched, event))
    return true;
  return TQvMDIBaseForm::eventFilter(watched, event);
}

bool TChartChildWindow::FormCloseQuery()
{
  // A wait for swing update parameters of this chart is answered Cancel
  // first; the window closes once that wait has returned.
  if (TfrmSwingUpdate* ask = TfrmSwingUpdate::Existing(); ask && ask->CancelFor(chartBox_)) {
    // Queued, so that the waiting dialog call can unwind before the window closes. Closing
    // directly would destroy the window while that call still uses it.
    QTimer::singleShot(0, this, [this] { close(); });
    return false;
  }
  autoUpdateTimer_->stop();
  retryUpdateTimer_->stop();
  // The report window can refuse to close, and then this window stays open too.
  if (!Host().CloseReportWindow())
    return false;
  Host().CancelTool();
  Host().HideToolWindows();
  // Tool-window mode ends with the palettes, and their marker listeners go.
  if (przForm_)
    przForm_->hide();
  if (trzForm_)
    trzForm_->hide();
  return true;
}

void TChartChildWindow::FormActivate()
{
  TQvMDIBaseForm::FormActivate();
  Host().SetActiveChartBox(chartBox_);
  // During opening the window can become active before its first refresh. RefreshAll does both
  // updates itself when it sets ready_.
  if (ready_) {
    RefreshCommands();
    Host().SyncChartButtons();
  }
}

void TChartChildWindow::FormDeactivate()
{
  // The crosshair counts as not drawn from here on, so a later erase does not act on lines that
  // are gone.
  chartBox_->SetCrosshairDrawn(false);
  Host().CancelTool();
}

void TChartChildWindow::showEvent(QShowEvent* event)
{
  TQvMDIBaseForm::showEvent(event);
  if (live_)
    quoteComPanel_->show();
  // Layout requests made while the window was invisible were skipped, so the boxes get their
  // places here.
  LayoutBoxes();
}

TChartChildWindow* ChartWindowOf(QObject* widget)
{
  // Starts with the object itself and climbs through its parents, so it works for the window as
  // well as for widgets inside it. A null argument gives null.
  for (QObject* o = widget; o; o = o->parent())
    if (auto* window = qobject_cast<TChartChildWindow*>(o))
      return window;
  return nullptr;
}
