/*
 * Sets up, runs, shows, prints and saves a time projection report for the active chart.
 * RecomputeRange turns the marker and the two spin boxes into begin and end dates; RunReport
 * passes them to the report, builds the histogram from the hits and fills the grids and the graph.
 * The grids show copies that can be sorted, while printing and saving use the unsorted originals.
 * While the form is shown it listens to the marker, and a move reruns a report whose results are
 * on view. unsaved_ links a successful run to the question asked on closing.
 */
#include "timing/reports/runreportform.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include "chart/box/chartbox.h"
#include "chart/box/hotbar.h"
#include "core/data/chart.h"
#include "core/files/directories.h"
#include "core/log/messagebox.h"
#include "core/time/datetime.h"
#include "core/widgets/busycursor.h"
#include "core/widgets/pagelayout.h"
#include "core/widgets/qvgraph.h"
#include "core/widgets/qvgrid.h"
#include "core/widgets/rollbar.h"
#include "timing/dialogs/newnameform.h"
#include "timing/reports/reporthost.h"
#include "timing/reports/savedhistograms.h"
#include "timing/sets/editsetsform.h"
#include "timing/swings/swingsmanager.h"

namespace {

// One hook shared by all report forms. While it is empty, the print buttons use the ordinary
// printer route.
std::function<QPagedPaintDevice*(QWidget*)>& PrintHook()
{
  static std::function<QPagedPaintDevice*(QWidget*)> hook;
  return hook;
}

// Indexed by set kind, so the entries have to follow the numeric order of the kind constants.
// kKindOrder below is indexed by row on the page instead.
const char* const kKindTitles[skKindCount] = {
    "TCR - Time Cycle Ratio Sets",     "CD - Calendar Day Count Sets",   "TD - Trading Day Count Sets",
    "BLR - Fib Time Blitz Ratio Sets", "BLC - Fib Time Blitz CD Sets",   "BLT - Fib Time Blitz TD Sets",
    "CT2 - Custom Time2 Ratio Sets",   "CT3 - Custom Time3 Ratio Sets",  "CTC - Custom Time CD Sets",
    "CTT - Custom Time TD Sets"};
// The order of the lists on the page.
const int kKindOrder[skKindCount] = {skTCR, skTD, skCD, skBLR, skBLC, skBLT, skCT2, skCT3, skCTC, skCTT};

// Type 2 uses the most kinds: the three shared with type 0 and, through the default case, the four
// custom ones. Type 1 uses only the three blitz kinds.
bool KindForType(int kind, int type)
{
  switch (kind) {
    case skTCR: case skTD: case skCD: return type == 0 || type == 2;
    case skBLR: case skBLC: case skBLT: return type == 1;
    default: return type == 2;
  }
}

const QColor kCream(255, 255, 232);

// A negative scoreColumn paints all text dark blue. Otherwise the first two columns are dark blue
// in each row and the rest only for scores above 29, so 30 stands out and 29 does not.
void ColourRows(TQvGrid* grid, int scoreColumn)
{
  for (int r = 0; r < grid->rowCount(); ++r) {
    const bool strong = scoreColumn >= 0 && grid->Cell(r, scoreColumn).toInt() > 29;
    for (int c = 0; c < grid->columnCount(); ++c) {
      if (QTableWidgetItem* it = grid->item(r, c)) {
        it->setBackground(kCream);
        if (scoreColumn < 0 || c <= 1 || strong)
          it->setForeground(QColor(Qt::darkBlue));
      }
    }
  }
}

}  // namespace

QString TfrmRunReport::ReportTypeName(int type)
{
  switch (type) {
    case 0: return QStringLiteral("Vantic time projection");
    case 1: return QStringLiteral("Fib time blitz");
    case 2: return QStringLiteral("Custom time projection");
    default: return QStringLiteral("Custom price projection");
  }
}

void TfrmRunReport::SetPrintDeviceHook(std::function<QPagedPaintDevice*(QWidget*)> hook)
{
  PrintHook() = std::move(hook);
}

TfrmRunReport::TfrmRunReport(TReportHost* host, QWidget* parent) : QDialog(parent), host_(host)
{
  BuildControls();
  rollBar_ = new TQvRollBar(this);
  rollBar_->SetShowClose(false);
  // Rolling up is meant to uncover the chart, so the main window gets the focus.
  rollBar_->OnAfterRollup = [this] {
    if (rollBar_->IsRolledUp() && host_ && host_->MainWindow())
      host_->MainWindow()->activateWindow();
  };
  // The dialog lists the chart's histograms of this report type itself.
  askName = [this](const QStringList&) {
    TQvChartBox* box = Box();
    TfrmNewName dialog(this);
    dialog.SetupHistogram(box && box->Chart() ? box->Chart()->ChartNo() : 0, reportType_);
    // An empty name means the user cancelled, and SaveReportHistogram then saves nothing.
    return dialog.exec() == QDialog::Accepted ? dialog.NewName() : QString();
  };
  resize(760, 620);
}

// Covers destruction while the form is still listening. The listener captures this and must not
// outlive it.
TfrmRunReport::~TfrmRunReport()
{
  if (listenedBox_ && listenerSlot_ > 0)
    listenedBox_->Marker()->RemoveListener(listenerSlot_);
}

// Creates the controls once. Signals are connected after the controls and start values they depend
// on, since several Qt setters emit the same signals as the user's actions.
void TfrmRunReport::BuildControls()
{
  auto* v = new QVBoxLayout(this);
  pages_ = new QTabWidget(this);
  v->addWidget(pages_);

  // Setup page.
  auto* setup = new QWidget;
  auto* sv = new QVBoxLayout(setup);
  auto* head = new QGridLayout;
  head->addWidget(new QLabel(QStringLiteral("Swing file name:")), 0, 0);
  head->addWidget(swingFile_ = new QLabel, 0, 1);
  head->addWidget(new QLabel(QStringLiteral("Project from pivot:")), 1, 0);
  head->addWidget(projectFrom_ = new QLabel, 1, 1);
  sv->addLayout(head);

  auto* step1 = new QGroupBox(QStringLiteral("Step 1:  Set projection range, begin and end dates"));
  auto* g1 = new QGridLayout(step1);
  startOffset_ = new QSpinBox;
  startOffset_->setRange(0, 999);
  startOffset_->setValue(1);
  length_ = new QSpinBox;
  length_->setRange(0, 999);
  length_->setValue(66);
  g1->addWidget(new QLabel(QStringLiteral("Start  projection")), 0, 0);
  g1->addWidget(startOffset_, 0, 1);
  g1->addWidget(new QLabel(QStringLiteral("bars past the marker")), 0, 2);
  g1->addWidget(new QLabel(QStringLiteral("Length of projection range in bars:")), 1, 0);
  g1->addWidget(length_, 1, 1);
  g1->addWidget(new QLabel(QStringLiteral("Begin date:")), 0, 3);
  g1->addWidget(beginLabel_ = new QLabel, 0, 4);
  g1->addWidget(new QLabel(QStringLiteral("End date:")), 1, 3);
  g1->addWidget(endLabel_ = new QLabel, 1, 4);
  sv->addWidget(step1);
  // Connected after setValue, which emits valueChanged as well. RecomputeRange writes to labels
  // and to the graph, which do not exist at that point.
  connect(startOffset_, &QSpinBox::valueChanged, this, [this] { RecomputeRange(); });
  connect(length_, &QSpinBox::valueChanged, this, [this] { RecomputeRange(); });

  auto* step2 = new QGroupBox(QStringLiteral("Step 2: Select sets for reports"));
  auto* g2 = new QGridLayout(step2);
  for (int i = 0; i < skKindCount; ++i) {
    const int kind = kKindOrder[i];
    auto* list = new QComboBox;
    list->setToolTip(QStringLiteral("Choose sets"));
    auto* edit = new QPushButton(QStringLiteral("Edit Sets"));
    setLists_[size_t(kind)] = list;
    editButtons_[size_t(kind)] = edit;
    g2->addWidget(new QLabel(QString::fromLatin1(kKindTitles[kind])), i, 0);
    g2->addWidget(list, i, 1);
    g2->addWidget(edit, i, 2);
    // activated is emitted for a choice by the user only, so FillSetLists can clear and refill the
    // list without overwriting the recorded file.
    connect(list, &QComboBox::activated, this, [this, kind, list] {
      if (!list->currentText().isEmpty())
        WriteLastSetFile(kind, GetSetsDir() + list->currentText());
    });
    connect(edit, &QPushButton::clicked, this, [this, kind, list] {
      if (!list->currentText().isEmpty())
        WriteLastSetFile(kind, GetSetsDir() + list->currentText());
      // The file and kind are recorded before the editor opens on that kind. The lists are
      // refilled afterwards, because the set files may have changed.
      WriteLastSetType(kind);
      TfrmEditSets editor(this);
      editor.ShowPage(kind);
      editor.exec();
      FillSetLists();
    });
  }
  groupBox_ = new QGroupBox(QStringLiteral("Select Set Group"));
  auto* gg = new QVBoxLayout(groupBox_);
  groups_ = new QComboBox;
  groups_->addItems({"Default", "End Of Wave 1", "End Of Wave 2", "End Of Wave 3", "End Of Wave 4", "End Of Wave 5",
                     "End Of Wave C"});
  gg->addWidget(groups_);
  connect(groups_, &QComboBox::activated, this, [this] { ChooseGroup(groups_->currentText()); });
  g2->addWidget(groupBox_, 0, 3, 3, 1);
  defaultSets_ = new QPushButton(QStringLiteral("Use Qv default sets"));
  connect(defaultSets_, &QPushButton::clicked, this, [this] { ChooseGroup(QStringLiteral("Default")); });
  g2->addWidget(defaultSets_, 3, 3);
  sv->addWidget(step2);

  buildGroup_ = new QGroupBox(QStringLiteral("Step 3:  Build a CTP Report"));
  auto* g3 = new QVBoxLayout(buildGroup_);
  buildButton_ = new QPushButton(QStringLiteral("Click to build a Custom Time Report..."));
  g3->addWidget(buildButton_);
  connect(buildButton_, &QPushButton::clicked, this, [this] {
    // Checked at the click, since the builder sets this callback when it is created and clears it
    // when it is destroyed.
    if (showBuilder)
      showBuilder();
  });
  sv->addWidget(buildGroup_);
  pages_->addTab(setup, QStringLiteral("&Setup"));

  // Table and histogram page.
  auto* table = new QWidget;
  auto* tv = new QVBoxLayout(table);
  auto* info = new QGridLayout;
  info->addWidget(new QLabel(QStringLiteral("Chart:")), 0, 0);
  info->addWidget(chartLabel_ = new QLabel, 0, 1);
  info->addWidget(new QLabel(QStringLiteral("Swing file:")), 1, 0);
  info->addWidget(swingFile2_ = new QLabel, 1, 1);
  info->addWidget(new QLabel(QStringLiteral("Project from:")), 0, 2);
  info->addWidget(projectFrom2_ = new QLabel, 0, 3);
  info->addWidget(new QLabel(QStringLiteral("Range:")), 1, 2);
  info->addWidget(rangeLabel_ = new QLabel, 1, 3);
  info->addWidget(new QLabel(QStringLiteral("Show scores above:")), 0, 4);
  threshold_ = new QSpinBox;
  threshold_->setRange(0, 999);
  threshold_->setValue(0);
  info->addWidget(threshold_, 0, 5);
  thresholdOk_ = new QPushButton(QStringLiteral("OK"));
  info->addWidget(thresholdOk_, 0, 6);
  // A new threshold needs a complete run: the bins under the old one were deleted, so lowering it
  // has to rebuild them from the hits.
  connect(thresholdOk_, &QPushButton::clicked, this, [this] {
    if (pages_->currentIndex() == 1)
      RunReport();
  });
  tv->addLayout(info);
  noHits_ = new QLabel(QStringLiteral("No hits within projection range."));
  noHits_->hide();
  tv->addWidget(noHits_);
  auto* grids = new QHBoxLayout;
  hitGrid_ = new TQvGrid;
  hitGrid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  histGrid_ = new TQvGrid;
  histGrid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  histGrid_->setFixedWidth(200);
  for (TQvGrid* g : {hitGrid_, histGrid_}) {
    g->verticalHeader()->hide();
    g->verticalHeader()->setDefaultSectionSize(20);
  }
  grids->addWidget(hitGrid_, 3);
  grids->addWidget(histGrid_, 1);
  tv->addLayout(grids, 3);
  hitGrid_->horizontalHeader()->setSectionsClickable(true);
  histGrid_->horizontalHeader()->setSectionsClickable(true);
  connect(hitGrid_->horizontalHeader(), &QHeaderView::sectionClicked, this, &TfrmRunReport::SortHits);
  connect(histGrid_->horizontalHeader(), &QHeaderView::sectionClicked, this, &TfrmRunReport::SortBins);
  graph_ = new TQvGraph;
  graph_->SetColors(Qt::black, Qt::red);
  graph_->SetValueTitle(QStringLiteral("Score"));
  graph_->setMinimumHeight(160);
  tv->addWidget(graph_, 2);
  connect(graph_, &TQvGraph::BarClicked, this, [this](const QDateTime& x) { BarClicked(QDateTimeToDateTime(x)); });
  pages_->addTab(table, QStringLiteral("&Table and Histogram"));
  // Connected after both pages are added. Adding the first tab already emits currentChanged, and
  // PageChanged would then touch output buttons that are not created yet.
  connect(pages_, &QTabWidget::currentChanged, this, &TfrmRunReport::PageChanged);

  auto* bottom = new QHBoxLayout;
  const char* const names[4] = {"Print a long table", "Print one page summary", "Save histogram",
                                "Save histogram and show below chart"};
  // The buttons lie in a strip of their own: rolling the window up and down
  // hides and shows the strip and leaves the buttons as the last run set them.
  auto* outputStrip = new QWidget(this);
  auto* outputRow = new QHBoxLayout(outputStrip);
  outputRow->setContentsMargins(0, 0, 0, 0);
  for (int i = 0; i < 4; ++i) {
    outputs_[size_t(i)] = new QPushButton(QString::fromLatin1(names[i]), outputStrip);
    outputRow->addWidget(outputs_[size_t(i)]);
  }
  bottom->addWidget(outputStrip);
  outputs_[3]->setToolTip(QStringLiteral("Show histogram below chart"));
  closeButton_ = new QPushButton(QStringLiteral("Close"));
  bottom->addStretch();
  bottom->addWidget(closeButton_);
  v->addLayout(bottom);
  connect(outputs_[0], &QPushButton::clicked, this, [this] {
    TBusyCursor busy;
    if (PrintHook()) {
      // A hook that returns no device prints nothing.
      if (QPagedPaintDevice* d = PrintHook()(this))
        hitGrid_->PrintTo(*d, ReportTypeName(reportType_), hitGrid_->ShownColumns());
    } else {
      hitGrid_->Print(ReportTypeName(reportType_), hitGrid_->ShownColumns());
    }
  });
  connect(outputs_[1], &QPushButton::clicked, this, [this] {
    if (PrintHook()) {
      if (QPagedPaintDevice* d = PrintHook()(this))
        PrintSummary(*d);
      return;
    }
    QPrinter printer;
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() == QDialog::Accepted)
      PrintSummary(printer);
  });
  connect(outputs_[2], &QPushButton::clicked, this, [this] {
    QString name;
    SaveReportHistogram(name);
  });
  connect(outputs_[3], &QPushButton::clicked, this, &TfrmRunReport::SaveAndShowBelowChart);
  connect(closeButton_, &QPushButton::clicked, this, &TfrmRunReport::close);
  ShowOutputs(false);
}

TQvChartBox* TfrmRunReport::Box() const { return host_ ? host_->ActiveChartBox() : nullptr; }

// isHidden reads the button's own flag. isVisible would also be false while the strip or the
// window around it is hidden, although the last run had shown the buttons.
bool TfrmRunReport::OutputsShown() const { return !outputs_[0]->isHidden(); }

void TfrmRunReport::ShowOutputs(bool on)
{
  for (QPushButton* b : outputs_)
    b->setVisible(on);
}

// Enables the set lists the report type uses, less the three calendar day kinds on charts that are
// not daily. For type 0 on a weekly chart that leaves TCR and TD. ChooseGroup and the printed
// summary take their choice of kinds from these states, so this has to run before them.
void TfrmRunReport::ApplyEnabling()
{
  TQvChartBox* box = Box();
  const bool daily = box && box->Chart() && box->Chart()->Interval() == 'D';
  for (int kind = 0; kind < skKindCount; ++kind) {
    bool on = KindForType(kind, reportType_);
    if (!daily && (kind == skCD || kind == skCTC || kind == skBLC))
      on = false;
    setLists_[size_t(kind)]->setEnabled(on);
    editButtons_[size_t(kind)]->setEnabled(on);
  }
  buildGroup_->setEnabled(reportType_ == 2);
  buildButton_->setEnabled(reportType_ == 2);
  groupBox_->setEnabled(reportType_ == 0);
  groups_->setEnabled(reportType_ == 0);
  defaultSets_->setEnabled(reportType_ != 0);
}

// Sorts the files of the sets directory into the lists by extension and selects the recorded file
// of each kind, ignoring case. If that file is gone, the first entry stays selected, because a
// combo box selects its first item when it is added.
void TfrmRunReport::FillSetLists()
{
  const QDir dir(GetSetsDir());
  const QStringList files = dir.entryList(QDir::Files, QDir::Name | QDir::IgnoreCase);
  for (int kind = 0; kind < skKindCount; ++kind) {
    QComboBox* list = setLists_[size_t(kind)];
    const QString ext = QString::fromLatin1(SetKindInfo(kind).extension);
    list->clear();
    for (const QString& f : files)
      if (f.endsWith(ext, Qt::CaseInsensitive))
        list->addItem(f);
    const QString last = QFileInfo(ReadLastSetFile(kind)).fileName();
    for (int i = 0; i < list->count(); ++i)
      if (list->itemText(i).compare(last, Qt::CaseInsensitive) == 0)
        list->setCurrentIndex(i);
  }
}

// Points each enabled kind at the file named after the group plus the kind's extension, then
// refills the lists so that they select it. Disabled kinds keep their recorded file.
void TfrmRunReport::ChooseGroup(const QString& group)
{
  for (int kind = 0; kind < skKindCount; ++kind) {
    if (!editButtons_[size_t(kind)]->isEnabled())
      continue;
    const QString file = group + QString::fromLatin1(SetKindInfo(kind).extension);
    WriteLastSetFile(kind, ResolveNoCase(GetSetsDir(), file));
  }
  FillSetLists();
}

// Prepares the form for a new report: rows, pane and unsaved flag are reset, the lists are read
// again and the range is computed from the current marker.
void TfrmRunReport::showEvent(QShowEvent* event)
{
  QDialog::showEvent(event);
  // Events from the window system, such as restoring a minimised window, must not reset a report
  // in progress.
  if (event->spontaneous())
    return;
  if (host_)
    host_->SetToolWindowMode(true);
  closingAsked_ = false;
  report_.ClearCustomTimeRows();
  // A pane opened in an earlier showing is forgotten, so it is no longer refreshed and the next
  // one is opened anew.
  pane_ = nullptr;
  paneNumber_ = -1;
  unsaved_ = false;
  ApplyEnabling();
  TQvChartBox* box = Box();
  TChart* chart = box ? box->Chart() : nullptr;
  // Charts below a day need the time of day on the graph's axis.
  const bool intraday = chart && chart->Interval() != 'D' && chart->Interval() != 'W' && chart->Interval() != 'M';
  graph_->SetDateFormat(intraday ? QStringLiteral("d-MMM-yy h:mm") : QStringLiteral("d-MMM-yy"));
  FillSetLists();
  // Signals are blocked so that going back to the setup page does not run PageChanged.
  pages_->blockSignals(true);
  pages_->setCurrentIndex(0);
  pages_->blockSignals(false);
  ShowOutputs(false);
  // A negative slot means no listener is registered, which keeps a second show from adding another
  // one.
  if (box && listenerSlot_ < 0) {
    listenerSlot_ = box->Marker()->AddListener([this](int32_t bar) { MarkerMoved(bar); }, this);
    listenedBox_ = box;
  }
  RecomputeRange();
  const QString swingName =
      box && box->HasPrimarySwings() && box->SwingsManager() ? box->SwingsManager()->PrimaryName() : QString();
  swingFile_->setText(swingName);
  swingFile2_->setText(swingName);
  rollBar_->SetCaption(ReportTypeName(reportType_));
  setWindowTitle(ReportTypeName(reportType_));
  chartLabel_->setText(chart ? chart->GetName() : QString());
}

// The marker is followed only while the form is shown. Resetting the slot to -1 lets the next
// showEvent register again, perhaps on another box.
void TfrmRunReport::hideEvent(QHideEvent* event)
{
  QDialog::hideEvent(event);
  if (event->spontaneous())
    return;
  if (listenedBox_ && listenerSlot_ > 0)
    listenedBox_->Marker()->RemoveListener(listenerSlot_);
  listenerSlot_ = -1;
  listenedBox_ = nullptr;
}

// Works out the projection range from the marker and both spin boxes, and updates the labels that
// show it. Without a chart the former values stay.
void TfrmRunReport::RecomputeRange()
{
  TQvChartBox* box = Box();
  TChart* chart = box ? box->Chart() : nullptr;
  if (!chart)
    return;
  const int32_t marker = box->MarkerBarNumber();
  markerText_ = chart->BarLongDateText(marker);
  projectFrom_->setText(markerText_);
  projectFrom2_->setText(' ' + markerText_);
  const int32_t total = chart->TotalBarCount();
  // Both ends are capped at the last bar. With the marker at 100, offset 1, length 66 and 150 bars
  // in total, the range starts at 101 and ends at 150 instead of 167.
  startBar_ = std::min(marker + startOffset_->value(), total);
  beginDate_ = chart->Bar(startBar_).Date;
  endBar_ = std::min(startBar_ + length_->value(), total);
  endDate_ = chart->Bar(endBar_).Date;
  const QString b = chart->LongDateText(beginDate_), e = chart->LongDateText(endDate_);
  beginLabel_->setText(b);
  endLabel_->setText(e);
  rangeText_ = b + " - " + e;
  rangeLabel_->setText(' ' + rangeText_);
  // The range is empty when the length is 0 or the start is already the last bar. The graph then
  // gets null dates instead of a range without width.
  if (endDate_ > beginDate_)
    graph_->SetDateRange(DateTimeToQDateTime(beginDate_), DateTimeToQDateTime(endDate_));
  else
    graph_->SetDateRange(QDateTime(), QDateTime());
}

// The range follows the marker in any case. The report is rerun only when its results are on view,
// on the table page or in a pane below the chart.
void TfrmRunReport::MarkerMoved(int32_t)
{
  RecomputeRange();
  if (pages_->currentIndex() == 1 || pane_)
    RunReport();
}

void TfrmRunReport::ClearOutputs()
{
  histogram_.Clear();
  hitGrid_->SetRows({TTimeProjectionReport::Captions()}, true);
  histGrid_->SetRows({TScoreHistogram::Captions()}, true);
  graph_->ClearBars();
}

// Runs the report with the current range and rebuilds the histogram, grids and graph from its
// hits. It returns false after showing a message when there is no chart, no swings manager or the
// run itself fails; earlier results are cleared in that case.
bool TfrmRunReport::RunReport()
{
  TQvChartBox* box = Box();
  TChart* chart = box ? box->Chart() : nullptr;
  QString message;
  bool ok = false;
  if (chart && box->SwingsManager()) {
    report_.reportType = reportType_;
    // Type 2 keeps the switches the builder copied in when the user pressed Done. The other types
    // have no such choice and use all of them.
    if (reportType_ != 2)
      report_.SetAllSwitches();
    report_.markerBar = chart->Bar(box->MarkerBarNumber());
    report_.beginDate = beginDate_;
    report_.endDate = endDate_;
    report_.calendarDays = box->State().CalendarDays();
    ok = report_.Run(*chart, *box->SwingsManager(), message);
  } else {
    message = QStringLiteral("No hits within projection range.");
  }
  if (!ok) {
    // Nothing of an earlier run is left to save.
    ClearOutputs();
    unsaved_ = false;
    ShowOutputs(false);
    noHits_->setText(message);
    noHits_->show();
    hitGrid_->hide();
    histGrid_->hide();
    graph_->hide();
    // Shown last, so the form behind the message has already dropped the old results.
    ShowMessageBox(message);
    return false;
  }
  noHits_->hide();
  hitGrid_->show();
  histGrid_->show();
  graph_->show();
  // Has to precede BuildHistogram, which dates its bins by this chart and flag.
  histogram_.SetChart(chart, box->State().CalendarDays());
  histogram_.BuildHistogram(report_.Hits());
  // Applied after the build because scores add up within a bin: with a threshold of 10, two hits
  // of 6 on one day make 12 and stay, though each alone would be dropped.
  histogram_.RemoveScoresUpTo(threshold_->value());
  FillOutputs();
  // A histogram without scores is never saved, so nothing is left unsaved.
  unsaved_ = !histogram_.Bins().empty();
  // The title is kept in the pane's objectName, so a refresh leaves it as it was.
  if (pane_ && host_)
    host_->RefreshReportHistogram(pane_, histogram_.Bins(), paneNumber_, pane_->objectName());
  return true;
}

void TfrmRunReport::FillOutputs()
{
  // The grids work on copies. Sorting them leaves the report's hits and the histogram's date order
  // as they are for saving, printing and the graph.
  shownHits_ = report_.Hits();
  shownBins_ = histogram_.Bins();
  FillHitGrid();
  FillHistogramGrid();
  int width = 5;
  std::vector<TGraphBar> bars;
  for (const THistogramBar& b : histogram_.ChartBars(width))
    bars.push_back({DateTimeToQDateTime(b.date), double(b.score), b.red});
  graph_->SetBars(bars, width);
}

// Rebuilds the table from shownHits_ in its present order, so row r is hit r; BarClicked relies on
// that.
void TfrmRunReport::FillHitGrid()
{
  std::vector<QStringList> rows{TTimeProjectionReport::Captions()};
  for (const TTimeHit& h : shownHits_)
    rows.push_back(h.cells);
  hitGrid_->setUpdatesEnabled(false);
  hitGrid_->SetRows(rows, true);
  // Hidden instead of left out, so column numbers still match the indexes into a hit's cells.
  hitGrid_->setColumnHidden(hcTargetBar, true);
  const int widths[hcColumnCount] = {0, 59, 64, 50, 82, 28, 82, 28, 82, 28, 32, 0};
  int rest = hitGrid_->viewport()->width();
  for (int c = 1; c < hcColumnCount - 1; ++c) {
    hitGrid_->setColumnWidth(c, widths[c]);
    rest -= widths[c];
  }
  // The first column takes what the others leave, but at least 80. The fixed ones add up to 535,
  // so a viewport of 700 gives 165 and one of 600 gives 80.
  hitGrid_->setColumnWidth(0, std::max(80, rest));
  for (int r = 0; r < hitGrid_->rowCount(); ++r)
    for (int c = 0; c < hitGrid_->columnCount(); ++c)
      if (QTableWidgetItem* it = hitGrid_->item(r, c))
        it->setTextAlignment((c == 0 || c == 4 || c == 6 || c == 8 ? Qt::AlignRight : Qt::AlignHCenter) |
                             Qt::AlignVCenter);
  ColourRows(hitGrid_, hcScore);
  hitGrid_->setUpdatesEnabled(true);
}

void TfrmRunReport::FillHistogramGrid()
{
  // A temporary histogram turns the sorted copy into rows, so histogram_ keeps its own order.
  TScoreHistogram shown;
  shown.SetBins(shownBins_);
  histGrid_->setUpdatesEnabled(false);
  histGrid_->SetRows(shown.GridRows(), true);
  // Column 3 holds the bar number, which is carried along but not shown.
  histGrid_->setColumnHidden(3, true);
  histGrid_->setColumnWidth(0, 40);  // room for "Wed" in the default font
  histGrid_->setColumnWidth(2, 45);
  histGrid_->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
  for (int r = 0; r < histGrid_->rowCount(); ++r) {
    const Qt::Alignment al[3] = {Qt::AlignLeft, Qt::AlignRight, Qt::AlignHCenter};
    for (int c = 0; c < 3; ++c)
      if (QTableWidgetItem* it = histGrid_->item(r, c))
        it->setTextAlignment(al[c] | Qt::AlignVCenter);
  }
  ColourRows(histGrid_, -1);
  histGrid_->setUpdatesEnabled(true);
}

// Sorts the shown hits by a clicked column, ascending. Columns past hcProjFrom and an empty table
// are ignored.
void TfrmRunReport::SortHits(int column)
{
  if (column < 0 || column > hcProjFrom || shownHits_.empty())
    return;
  // Dates of the "Proj From" column in the table's short date format.
  QString format = DefaultFormatSettings().ShortDateFormat.toLower();
  // Qt reads 'm' as minutes and 'M' as months, and a two-digit year as one in the 1900s.
  // "mm/dd/yy" therefore becomes "MM/dd/yyyy".
  format.replace('m', 'M');
  if (!format.contains(QStringLiteral("yyyy")))
    format.replace(QStringLiteral("yy"), QStringLiteral("yyyy"));
  auto dateOf = [&format](const QString& text) { return QDate::fromString(text.trimmed(), format); };
  // A stable sort keeps the former order among equal values, so sorting by type and then by date
  // leaves hits of one date ordered by type.
  std::stable_sort(shownHits_.begin(), shownHits_.end(), [&](const TTimeHit& a, const TTimeHit& b) {
    switch (column) {
      case hcTargetDate: return a.date < b.date;
      case hcProjFrom: return dateOf(a.cells[hcProjFrom]) < dateOf(b.cells[hcProjFrom]);
      case hcType: return a.cells[hcType].compare(b.cells[hcType], Qt::CaseInsensitive) < 0;
      // The remaining columns compare as numbers; text that is not a number counts as 0.
      default: return a.cells[column].toDouble() < b.cells[column].toDouble();
    }
  });
  FillHitGrid();
  hitGrid_->scrollToTop();
}

// Only the date and score columns can be sorted. The weekday follows from the date, so a click on
// it does nothing.
void TfrmRunReport::SortBins(int column)
{
  if (column != 1 && column != 2)
    return;
  std::stable_sort(shownBins_.begin(), shownBins_.end(), [column](const THistogramBin& a, const THistogramBin& b) {
    return column == 1 ? a.date < b.date : a.score < b.score;
  });
  FillHistogramGrid();
  histGrid_->scrollToTop();
}

// Opening the table page is what runs the report. The output buttons appear only after a run that
// succeeded.
void TfrmRunReport::PageChanged(int page)
{
  if (page == 1) {
    if (RunReport()) {
      ShowOutputs(true);
    } else {
      // A failed run sends the user back to the setup page. Without the block, the change of page
      // would call this method again.
      pages_->blockSignals(true);
      pages_->setCurrentIndex(0);
      pages_->blockSignals(false);
      ShowOutputs(false);
    }
  } else {
    ShowOutputs(false);
  }
}

QString TfrmRunReport::PaneTitle(const QString& name) const { return ReportTypeCode(reportType_) + " : " + name; }

// Asks for a name and stores the histogram. It returns the new number, or -1 with an empty name
// when there are no bins, the user cancels or the store throws.
int32_t TfrmRunReport::SaveReportHistogram(QString& name)
{
  name.clear();
  TQvChartBox* box = Box();
  const int32_t chartNo = box && box->Chart() ? box->Chart()->ChartNo() : 0;
  if (histogram_.Bins().empty()) {
    ShowMessageBox(QStringLiteral("The histogram has no scores to save."));
    return -1;
  }
  try {
    const QString asked = askName ? askName(ChartHistogramNames(chartNo, reportType_)) : QString();
    if (asked.isEmpty())
      return -1;
    int32_t replaced = 0;
    const int32_t number = WriteReportHistogram(asked, chartNo, reportType_, histogram_.Bins(), replaced);
    // A pane that showed the replaced histogram shows the new one.
    if (replaced > 0 && host_)
      host_->ReplaceShownHistogram(replaced, number);
    // The number remembered here must follow as well, or the next refresh would pass on the
    // replaced one.
    if (replaced > 0 && replaced == paneNumber_)
      paneNumber_ = number;
    unsaved_ = false;
    // The caller gets at most the first 24 characters of the name for the pane title.
    name = asked.left(24);
    return number;
  } catch (const std::exception& e) {
    ShowMessageBox(QString::fromUtf8(e.what()));
    return -1;
  }
}

// Runs the report afresh, offers to save the histogram and puts it into a pane below the chart. An
// existing pane is reused; otherwise the host creates one.
void TfrmRunReport::SaveAndShowBelowChart()
{
  if (!RunReport())
    return;
  QString name;
  const int32_t number = SaveReportHistogram(name);
  if (!host_)
    return;
  if (pane_) {
    // If saving was cancelled, the open pane keeps its number and title and still gets the new
    // bins.
    if (number > 0) {
      paneNumber_ = number;
      pane_->setObjectName(PaneTitle(name));
    }
    host_->RefreshReportHistogram(pane_, histogram_.Bins(), paneNumber_, pane_->objectName());
  } else {
    paneNumber_ = number;
    // A first pane opens even when nothing was saved. It then has number -1 and the report type
    // code alone as its title.
    const QString title = number > 0 ? PaneTitle(name) : ReportTypeCode(reportType_);
    pane_ = host_->ShowReportHistogram(timeWindow_, histogram_.Bins(), number, title);
    if (pane_)
      pane_->setObjectName(title);
  }
}

// For a pane that is going away: forgetting it stops refreshes to it and stops marker moves from
// rerunning the report on its account. Other panes are ignored.
void TfrmRunReport::ReleaseHistogram(QObject* pane)
{
  if (pane && pane == pane_) {
    pane_ = nullptr;
    paneNumber_ = -1;
  }
}

// Scrolls the table to the first hit at or after the clicked bar's date. The sort comes first
// because the binary search needs the dates in order, and the grid rows then match the positions
// found.
void TfrmRunReport::BarClicked(TDateTime date)
{
  SortHits(hcTargetDate);
  std::vector<TDateTime> dates;
  for (const TTimeHit& h : shownHits_)
    dates.push_back(h.date);
  // Bin dates are rounded to the minute and may lie up to half a minute after their hit. A hit at
  // 10:30:40 has its bin at 10:31:00; searching from 10:30:30 still finds it.
  const auto it = std::lower_bound(dates.begin(), dates.end(), HistogramMinute(date) - 0.5 / 1440);
  if (it != dates.end() && int(it - dates.begin()) < hitGrid_->rowCount())
    hitGrid_->scrollToItem(hitGrid_->item(int(it - dates.begin()), 0), QAbstractItemView::PositionAtTop);
}

// Escape calls reject(), which in QDialog hides the window without a close event. Going through
// close() makes sure the save question and the clean-up in closeEvent run.
void TfrmRunReport::reject() { close(); }

// Asks about an unsaved histogram before closing. It does not call the base version, which would
// call reject() and lead back here.
void TfrmRunReport::closeEvent(QCloseEvent* event)
{
  if (unsaved_) {
    const int answer = MessageDialog(QStringLiteral("Do you want to save this histogram?"), mbYes | mbNo | mbCancel);
    if (answer == mrCancel) {
      event->ignore();
      return;
    }
    // Yes saves and keeps the window open. A successful save has cleared unsaved_, so the next
    // close goes through without asking; a cancelled name leaves it set and the question returns.
    if (answer == mrYes) {
      QString name;
      SaveReportHistogram(name);
      event->ignore();
      return;
    }
    unsaved_ = false;
  }
  // The builder closes along with the form, which takes its preview off the chart.
  if (closeBuilder)
    closeBuilder();
  // Ends the tool-window mode switched on in showEvent.
  if (host_)
    host_->SetToolWindowMode(false);
  event->accept();
}

void TfrmRunReport::PrintSummary(QPagedPaintDevice& device) { PaintSummary(device); }

// Draws the summary on a single page, with positions as fractions of the page height so that it
// suits different devices: the graph down to about 40 percent, settings and histogram from 43
// percent, and the hit table from 65 percent to the bottom.
void TfrmRunReport::PaintSummary(QPaintDevice& device)
{
  QPainter p(&device);
  TPageLayout page(device, p);
  QFont font(QStringLiteral("Courier New"));
  font.setStyleHint(QFont::Monospace);
  font.setPointSize(10);
  p.setFont(font);
  const int line = page.LineHeight();
  const int margin = page.Inches(0.5);
  const int right = page.Width() - margin;
  int y = line;
  p.drawText(margin, y, QStringLiteral("Tessaline"));
  page.DrawCentred(ReportTypeName(reportType_), y);
  page.DrawRight(FormatDateTime(QStringLiteral("c"), NowDateTime()), right, y);

  graph_->RenderTo(p, QRectF(margin, page.Inches(0.25) + line, right - margin, page.Percent(40) - page.Inches(0.25)));

  y = page.Percent(43);
  const int valueX = margin + p.fontMetrics().horizontalAdvance(QStringLiteral("SWING FILE:   "));
  // Writes one label and its value, then moves y down a line. It captures y by reference, so
  // successive calls stack up.
  auto labelled = [&](const QString& label, const QString& value) {
    p.drawText(margin, y, label);
    p.drawText(valueX, y, value);
    y += line;
  };
  labelled(QStringLiteral("       Chart:"), chartLabel_->text());
  labelled(QStringLiteral("  Swing file:"), swingFile_->text());
  labelled(QStringLiteral("Project From:"), markerText_);
  labelled(QStringLiteral("       Range:"), rangeText_);
  labelled(QStringLiteral("Scores above:"), QString::number(threshold_->value()));
  y += line;
  p.drawText(margin, y, QStringLiteral("         Sets"));
  y += line;
  const char* const setLabels[skKindCount] = {"         TCR:", "         CD :", "         BAR:", "         BLR:",
                                              "         BLC:", "         BLT:", "         CT2:", "         CT3:",
                                              "         CTC:", "         CTT:"};
  for (int i = 0; i < skKindCount; ++i) {
    const int kind = kKindOrder[i];
    // Disabled lists play no part in this report type, so their sets are not printed.
    if (setLists_[size_t(kind)]->isEnabled())
      labelled(QString::fromLatin1(setLabels[kind]), setLists_[size_t(kind)]->currentText());
  }

  // The histogram grid against the right margin.
  const int dateWidth = p.fontMetrics().horizontalAdvance(QStringLiteral("WED  11/11/1111 00:00"));
  const int scoreWidth = p.fontMetrics().horizontalAdvance(QStringLiteral("Score  "));
  const int gridLeft = right - dateWidth - scoreWidth;
  y = page.Percent(43);
  const std::vector<QStringList> rows = histogram_.GridRows();
  for (const QStringList& r : rows) {
    // Rows that would run into the hit table are left out; there is no second page.
    if (y > page.Percent(65))
      break;
    p.drawText(gridLeft, y, r[0]);
    page.DrawRight(r[1], gridLeft + dateWidth, y);
    p.drawText(gridLeft + dateWidth + (scoreWidth - p.fontMetrics().horizontalAdvance(r[2])) / 2, y, r[2]);
    y += line;
  }

  // The hit table to the end of the page.
  font.setPointSize(9);
  p.setFont(font);
  const int small = p.fontMetrics().height();
  y = page.Percent(65) + page.Inches(0.2) + small;
  std::vector<int> widths;
  int total = 0;
  for (int c = 0; c < hcTargetBar; ++c) {
    // At least 1 per column, so the total used as divisor below cannot be zero.
    widths.push_back(std::max(1, hitGrid_->columnWidth(c)));
    total += widths.back();
  }
  // Stretches the screen widths to the printable width: with a total of 700 on screen and 1400 on
  // paper, a column of 82 becomes 164.
  const double scale = double(right - margin) / total;
  std::vector<QStringList> hitRows{TTimeProjectionReport::Captions()};
  // Taken from the report, so a sort made on screen does not change the printed order.
  for (const TTimeHit& h : report_.Hits())
    hitRows.push_back(h.cells);
  for (const QStringList& r : hitRows) {
    // y is the lower edge of a row, so a row that would cross the end of the page and those after
    // it are dropped.
    if (y > page.Height())
      break;
    double x = margin;
    for (int c = 0; c < hcTargetBar && c < r.size(); ++c) {
      const double w = widths[size_t(c)] * scale;
      const bool centred = c == 1 || c == 2 || c == 3 || c == 5 || c == 7 || c == 9 || c == 10;
      p.drawText(QRectF(x, y - small, w - 2, small), (centred ? Qt::AlignHCenter : Qt::AlignRight) | Qt::AlignBottom,
                 r[c]);
      x += w;
    }
    y += small;
  }
}
