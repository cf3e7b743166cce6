/*
 * Builds a dialog that lists the pivots of the chart's primary swings as a table, a bar graph and
 * a page of percentile statistics. The three pages share list_, which BuildList replaces when
 * another kind of swing is chosen and which the sort calls reorder in place. A page is worked out
 * when it is opened or one of its settings changes, with currentPage_ deciding which one
 * RefreshPage fills. Saving and printing the table read the grid's texts, and printing the other
 * two pages uses the chart view and the stats_ array, so each page must have been filled before it
 * is printed.
 */
#include "timing/stats/swingtableform.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QBarSeries>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QSaveFile>
#include <QSpinBox>
#include <QTabWidget>
#include <QValueAxis>
#include <QVBoxLayout>
#include <cmath>
#include <limits>

#include "core/data/barlist.h"
#include "core/data/chart.h"
#include "core/log/beep.h"
#include "core/log/messages.h"
#include "core/widgets/busycursor.h"
#include "core/widgets/pagelayout.h"
#include "core/widgets/qvgrid.h"
#include "timing/swings/swingsmanager.h"

namespace {

// Columns 11 and 12 are hidden and have no caption. The trailing blanks are part of the text: they
// go into the saved file and into the measured print widths, and are trimmed off when a caption is
// printed.
const char* const kHeaders[TfrmSwingTable::kColumns] = {"",       "Day",   "Pivot Date ", "Price ", "H/L",
                                                        "PRange ", "Swing% ", "CDs ",      "Bars ", "CD Roc ",
                                                        "Bar Roc ", "",      ""};
const int kWidths[TfrmSwingTable::kColumns] = {36, 36, 140, 63, 36, 54, 54, 36, 36, 54, 54, 0, 0};
// Bounds both the bins of a histogram and the bars of the graph by date.
constexpr int kMaxBins = 500;

QString NowText() { return FormatDateTime(QStringLiteral("mmm-d-yy  h:nn am/pm"), NowDateTime()); }

}  // namespace

// Counts values into bins of equal width between the first and the last value. The values must
// come sorted, in either direction, because front and back are taken as the two ends of the range.
// Example: 1, 2, 5, 9 in 4 bins gives a scale of 4 / 8 = 0.5, so 1 and 2 go to bin 1, 5 to bin 3
// and 9 to bin 4; bin 2 stays empty.
std::vector<TSwingBin> SwingBins(const std::vector<double>& values, int bins)
{
  bins = std::clamp(bins, 1, kMaxBins);
  std::vector<TSwingBin> out(static_cast<size_t>(bins));
  // Without values the result still has its full number of bins, each with nothing counted; front
  // and back may not be called on an empty vector.
  if (values.empty())
    return out;
  const double lo = values.front(), hi = values.back();
  // When the two ends are equal the scale is 0 rather than a division by zero, and every value
  // falls into bin 1.
  const double scale = hi != lo ? bins / (hi - lo) : 0.0;
  for (const double v : values) {
    const double at = std::trunc((v - lo) * scale) + 1;
    // The range is tested while the number is still a double, since converting one that does not
    // fit an int is undefined.
    int bin = at > double(std::numeric_limits<int32_t>::max()) || at < 1 ? 1 : int(at);
    // The value at the far end of the range works out one bin too high, as 9 does in the example
    // with 4 + 1 = 5, and is folded into the last bin.
    bin = std::min(bin, bins);
    TSwingBin& b = out[size_t(bin - 1)];
    // The first value of a bin sets both Min and Max whatever they held before, so Count may only
    // go up after both tests.
    if (b.Count == 0 || v < b.Min)
      b.Min = v;
    if (b.Count == 0 || v > b.Max)
      b.Max = v;
    ++b.Count;
  }
  return out;
}

// Builds the three pages and their connections, then loads the list and fills the table. Start
// values are set on the spin boxes and option buttons before their signals are connected, so no
// refresh runs while the dialog is half built.
TfrmSwingTable::TfrmSwingTable(TSwingsManager* manager, TChart* chart, QWidget* parent)
    : QDialog(parent), manager_(manager), chart_(chart)
{
  setObjectName(QStringLiteral("TfrmSwingTable"));
  setWindowTitle(QStringLiteral("Swings: Table  Graphs  Statistics"));
  // Bull and Bear swings as well as the Graph and Statistics pages are offered only when the
  // manager has a reference.
  hasReference_ = manager_ && manager_->HasReference();
  intraday_ = chart_ && chart_->Bars() && chart_->Bars()->Interval() == 'I';

  auto* top = new QVBoxLayout(this);
  auto* use = new QGroupBox(QStringLiteral("Swings to use:"), this);
  use->setObjectName(QStringLiteral("GroupBoxSwingsToUse"));
  auto* useRow = new QHBoxLayout(use);
  optAll_ = new QRadioButton(QStringLiteral("Trading Range"), use);
  optBull_ = new QRadioButton(QStringLiteral("Bull"), use);
  optBear_ = new QRadioButton(QStringLiteral("Bear"), use);
  optAll_->setChecked(true);
  for (auto* b : {optAll_, optBull_, optBear_})
    useRow->addWidget(b);
  optBull_->setEnabled(hasReference_);
  optBear_->setEnabled(hasReference_);
  // clicked is sent for a user's click and not for setChecked, so ChooseSwings can set the buttons
  // itself without being called again.
  connect(optAll_, &QRadioButton::clicked, this, [this] { ChooseSwings(0); });
  connect(optBull_, &QRadioButton::clicked, this, [this] { ChooseSwings(1); });
  connect(optBear_, &QRadioButton::clicked, this, [this] { ChooseSwings(2); });
  top->addWidget(use);

  pages_ = new QTabWidget(this);
  pages_->setObjectName(QStringLiteral("ovcNotebook"));
  top->addWidget(pages_, 1);

  // Table page.
  auto* tablePage = new QWidget(pages_);
  auto* tl = new QVBoxLayout(tablePage);
  grid_ = new TQvGrid(tablePage);
  grid_->setObjectName(QStringLiteral("grdSwTable"));
  grid_->setColumnCount(kColumns);
  // The grid must not sort on its own: row i has to stay the i-th pivot of list_. Sorting goes
  // through HeaderClicked, which reorders the list and refills the rows.
  grid_->setSortingEnabled(false);
  QStringList headers;
  for (const char* h : kHeaders)
    headers << QString::fromLatin1(h);
  grid_->setHorizontalHeaderLabels(headers);
  for (int c = 0; c < kColumns; ++c)
    grid_->setColumnWidth(c, kWidths[c]);
  // The hidden columns carry the change and the percentage as plain numbers beside the formatted
  // texts of columns 5 and 6.
  grid_->setColumnHidden(11, true);
  grid_->setColumnHidden(12, true);
  grid_->verticalHeader()->hide();
  grid_->horizontalHeader()->setStretchLastSection(false);
  grid_->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
  connect(grid_->horizontalHeader(), &QHeaderView::sectionClicked, this, &TfrmSwingTable::HeaderClicked);
  tl->addWidget(grid_, 1);
  auto* tableButtons = new QHBoxLayout;
  auto* edit = new QPushButton(QStringLiteral("&Edit price..."), tablePage);
  auto* save = new QPushButton(QStringLiteral("&Ascii Save"), tablePage);
  save->setObjectName(QStringLiteral("cmdAsciiSave"));
  save->setToolTip(QStringLiteral("Save table to an Ascii file"));
  auto* printTable = new QPushButton(QStringLiteral("Print Table"), tablePage);
  printTable->setObjectName(QStringLiteral("cmdPrintTable"));
  for (auto* b : {edit, save, printTable})
    tableButtons->addWidget(b);
  tl->addLayout(tableButtons);
  pages_->addTab(tablePage, QStringLiteral("&Table"));

  // Graph page.
  auto* graphPage = new QWidget(pages_);
  auto* gl = new QVBoxLayout(graphPage);
  graphInfo_ = new QLabel(graphPage);
  gl->addWidget(graphInfo_);
  chart2_ = new QChart;
  chart2_->legend()->hide();
  chartView_ = new QChartView(chart2_, graphPage);
  chartView_->setObjectName(QStringLiteral("grfSwings"));
  chartView_->setMinimumHeight(260);
  gl->addWidget(chartView_, 1);
  auto* graphControls = new QHBoxLayout;
  graphControls->addWidget(new QLabel(QStringLiteral("Number of bins:"), graphPage));
  txtBinCount_ = new QSpinBox(graphPage);
  txtBinCount_->setObjectName(QStringLiteral("txtBinCount"));
  // The box stops at 99, while SetBins itself accepts up to kMaxBins from other callers.
  txtBinCount_->setRange(1, 99);
  txtBinCount_->setValue(bins_);
  graphControls->addWidget(txtBinCount_);
  optAdvances_ = new QRadioButton(QStringLiteral("Use swing advances"), graphPage);
  optDeclines_ = new QRadioButton(QStringLiteral("Use swing declines"), graphPage);
  optAdvances_->setChecked(true);
  graphControls->addWidget(optAdvances_);
  graphControls->addWidget(optDeclines_);
  auto* printGraph = new QPushButton(QStringLiteral("Print Graph"), graphPage);
  printGraph->setObjectName(QStringLiteral("cmdPrintGraph"));
  graphControls->addWidget(printGraph);
  gl->addLayout(graphControls);
  connect(txtBinCount_, &QSpinBox::valueChanged, this, &TfrmSwingTable::SetBins);
  // The two buttons exclude each other, so the toggled signal of this one reports a change in
  // either direction, and one connection gives one refresh.
  connect(optDeclines_, &QRadioButton::toggled, this, &TfrmSwingTable::SetUseDeclines);
  pages_->addTab(graphPage, QStringLiteral("&Graph"));

  // Statistics page.
  auto* statsPage = new QWidget(pages_);
  auto* sl = new QVBoxLayout(statsPage);
  statsInfo_ = new QLabel(statsPage);
  sl->addWidget(statsInfo_);
  // Index 0 shows the advances and index 1 the declines. The fixed-width font is needed because
  // RefreshStats aligns its columns with blanks.
  for (QLabel*& l : statGrid_) {
    l = new QLabel(statsPage);
    l->setFont(QFont(QStringLiteral("Courier New"), 10));
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    sl->addWidget(l);
  }
  auto* statControls = new QHBoxLayout;
  statControls->addWidget(new QLabel(QStringLiteral("Lower percent:"), statsPage));
  txtLowerPct_ = new QSpinBox(statsPage);
  txtLowerPct_->setObjectName(QStringLiteral("txtLowerPct"));
  txtLowerPct_->setRange(1, 99);
  txtLowerPct_->setSuffix(QStringLiteral("%"));
  txtLowerPct_->setValue(lowerPct_);
  statControls->addWidget(txtLowerPct_);
  auto* printStats = new QPushButton(QStringLiteral("Print Stats"), statsPage);
  printStats->setObjectName(QStringLiteral("cmdPrintStats"));
  statControls->addWidget(printStats);
  sl->addLayout(statControls);
  sl->addStretch(1);
  connect(txtLowerPct_, &QSpinBox::valueChanged, this, &TfrmSwingTable::SetLowerPercent);
  pages_->addTab(statsPage, QStringLiteral("&Statistics"));
  pages_->setTabEnabled(1, hasReference_);
  pages_->setTabEnabled(2, hasReference_);
  // Connected after the pages are added, because adding the first tab already changes the current
  // index. The signal arrives when the tab has switched, so a refused change is undone by going
  // back to currentPage_, with signals blocked to keep that step from landing here again.
  connect(pages_, &QTabWidget::currentChanged, this, [this](int index) {
    if (!PageChanging(index)) {
      const QSignalBlocker block(pages_);
      pages_->setCurrentIndex(currentPage_);
      return;
    }
    currentPage_ = index;
  });

  auto* bottom = new QHBoxLayout;
  bottom->addStretch(1);
  auto* close = new QPushButton(QStringLiteral("Close"), this);
  auto* help = new QPushButton(QStringLiteral("Help"), this);
  bottom->addWidget(close);
  bottom->addWidget(help);
  top->addLayout(bottom);
  connect(close, &QPushButton::clicked, this, &QDialog::accept);

  // Shared by the three print buttons, which pass the method that paints their page. The lambdas
  // below hold a copy of it, since this local is gone when the constructor returns.
  // PreparePrinter, if set, adjusts the printer before painting starts.
  auto print = [this](void (TfrmSwingTable::*paint)(QPagedPaintDevice&) const) {
    if (!list_ || list_->Count() == 0)
      return;
    QPrinter printer;
    if (PreparePrinter)
      PreparePrinter(printer);
    TBusyCursor busy;
    (this->*paint)(printer);
  };
  connect(printTable, &QPushButton::clicked, this, [print] { print(&TfrmSwingTable::PrintTableTo); });
  connect(printGraph, &QPushButton::clicked, this, [print] { print(&TfrmSwingTable::PrintGraphTo); });
  connect(printStats, &QPushButton::clicked, this, [print] { print(&TfrmSwingTable::PrintStatsTo); });
  connect(save, &QPushButton::clicked, this, [this] {
    // AskSavePath, if set, takes the place of the file dialog. An empty path means the user
    // cancelled.
    const QString path =
      AskSavePath ? AskSavePath()
                  : QFileDialog::getSaveFileName(this, QStringLiteral("Save Swing Table as ASCII/Text File"),
                                                 QString(), QStringLiteral("Swing Table Files (*.txt)"));
    if (path.isEmpty())
      return;
    const QString file = path.contains('.') ? path : path + QStringLiteral(".txt");
    if (!SaveAscii(file))
      ShowMessageBox(QStringLiteral("Cannot write \"%1\"").arg(file));
  });

  resize(760, 560);
  // The list stays null when there is no manager or no primary swing file, hence the test before
  // the table is filled.
  BuildList();
  if (list_)
    FillTable();
}

TfrmSwingTable::~TfrmSwingTable() = default;

// The message waits until the dialog is shown, so building it without pivots stays silent. The
// pages are then disabled as a whole.
void TfrmSwingTable::showEvent(QShowEvent* event)
{
  QDialog::showEvent(event);
  if (!list_ || list_->Count() == 0) {
    ShowMessageBox(QStringLiteral("No pivots available"));
    pages_->setEnabled(false);
  }
}

// Drops the old list first, so without a primary list_ ends up null and not stale. Pointers taken
// from the old list must not be used after this call.
void TfrmSwingTable::BuildList()
{
  list_.reset();
  if (manager_ && manager_->HasPrimary())
    list_ = manager_->PivotInfoList(kind_, kind_ != 0);
}

// Switches to all (0), bull (1) or bear (2) swings, loads their list and refreshes the page in
// view.
void TfrmSwingTable::ChooseSwings(int kind)
{
  kind_ = kind;
  const QSignalBlocker b1(optAll_), b2(optBull_), b3(optBear_);
  (kind == 0 ? optAll_ : kind == 1 ? optBull_ : optBear_)->setChecked(true);
  BuildList();
  // With no pivots the dialog falls back to the table. Signals are blocked so that PageChanging
  // does not run and show its message, which means currentPage_ has to be set by hand.
  if (!list_ || list_->Count() == 0) {
    const QSignalBlocker block(pages_);
    pages_->setCurrentIndex(0);
    currentPage_ = 0;
  }
  RefreshPage();
}

// Decides whether a page may be opened and fills it if so. Without pivots the message appears for
// each page, but the table (0) is still accepted and simply comes out empty. On refusal
// currentPage_ keeps its old value, which the caller needs to switch back.
bool TfrmSwingTable::PageChanging(int index)
{
  if (!list_ || list_->Count() == 0) {
    ShowMessageBox(QStringLiteral("No pivots available"));
    if (index != 0)
      return false;
  }
  currentPage_ = index;
  RefreshPage();
  return true;
}

void TfrmSwingTable::RefreshPage()
{
  switch (currentPage_) {
  case 1: RefreshGraph(); break;
  case 2: RefreshStats(); break;
  default: FillTable(); break;
  }
}

// Writes one row per pivot in the order list_ has at the moment; nothing is sorted here. A null
// list counts as no rows.
void TfrmSwingTable::FillTable()
{
  std::vector<QStringList> rows;
  const int n = list_ ? list_->Count() : 0;
  for (int i = 0; i < n; ++i) {
    const TPivotInfo& p = *list_->Object(i);
    // The time is shown only when the pivot's date has one, so pivots dated at midnight show the
    // date alone.
    const QString date = FormatDateTime(TimeOf(p.Date) != 0 ? QStringLiteral("ddddd h:nn") : QStringLiteral("ddddd"),
                                        p.Date);
    QStringList r;
    // The cells are appended in column order and must number kColumns, because the loop below
    // reads that many from each row.
    r << QString::number(p.Index) << QLatin1Char(' ') + FormatDateTime(QStringLiteral("ddd"), p.Date) << date
      << (chart_ ? chart_->FormatPrice(true, false, p.Price) : QString::number(p.Price))
      << QLatin1Char(' ') + p.KindText()
      << (chart_ ? chart_->FormatPrice(false, false, p.ChangeFromPrevious).trimmed()
                 : QString::number(p.ChangeFromPrevious))
      << p.PercentText() << p.DaysText() << p.BarsText() << p.PricePerDayText() << p.PricePerBarText()
      << QString::number(double(p.ChangeFromPrevious)) << QString::number(double(p.PercentFromPrevious));
    rows.push_back(r);
  }
  grid_->setUpdatesEnabled(false);
  // Filling cells would otherwise send the grid's change signals for each of them.
  const QSignalBlocker block(grid_);
  // A re-sort keeps the items and only changes their texts.
  const bool reuse = grid_->rowCount() == n;
  if (!reuse) {
    // Going through zero rows deletes the old items, so that every cell gets a new one below.
    // setItem hands the new item to the grid, which then owns it.
    grid_->setRowCount(0);
    grid_->setRowCount(n);
  }
  for (int i = 0; i < n; ++i)
    for (int c = 0; c < kColumns; ++c) {
      if (reuse) {
        grid_->item(i, c)->setText(rows[size_t(i)][c]);
        continue;
      }
      auto* item = new QTableWidgetItem(rows[size_t(i)][c]);
      item->setTextAlignment((c == 1 || c == 4 ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter);
      // Price is the only column that can be edited in place.
      if (c != 3)
        item->setFlags(item->flags() & ~Qt::ItemIsEditable);
      grid_->setItem(i, c, item);
    }
  grid_->setUpdatesEnabled(true);
  if (n > 0)
    grid_->scrollToTop();
}

// Sorts list_ itself by the chosen column; column 2 falls under the default, by date. The
// histogram depends on this order, since SwingBins takes its range from the first and last value.
void TfrmSwingTable::ApplySortKey()
{
  if (!list_)
    return;
  switch (sortColumn_) {
  case 5: list_->SortByChange(); break;
  case 6: list_->SortByPercent(); break;
  case 7: list_->SortByDays(); break;
  case 8: list_->SortByBars(); break;
  default: list_->SortByDate(); break;
  }
}

// Sorts by date (2), price range (5), percentage (6), days (7) or bars (8). The raw number columns
// 11 and 12 count as 5 and 6, and clicks on other columns, such as 9, change nothing.
void TfrmSwingTable::HeaderClicked(int column)
{
  if (column == 11)
    column = 5;
  else if (column == 12)
    column = 6;
  if (column != 2 && (column < 5 || column > 8))
    return;
  sortColumn_ = column;
  ApplySortKey();
  FillTable();
  // The arrow is set by hand because the grid's own sorting is off.
  grid_->horizontalHeader()->setSortIndicatorShown(true);
  grid_->horizontalHeader()->setSortIndicator(column, Qt::AscendingOrder);
}

QString TfrmSwingTable::MeasureName() const
{
  switch (sortColumn_) {
  case 5: return QStringLiteral("Price Range");
  case 6: return QStringLiteral("% Price Change");
  case 7: return QStringLiteral("CDs");
  case 8: return QStringLiteral("Bars");
  default: return QStringLiteral("Pivot Date");
  }
}

// Must return the quantity that ApplySortKey sorts by for the same column, or the values handed to
// SwingBins would not be in order.
double TfrmSwingTable::Measure(const TPivotInfo& p) const
{
  switch (sortColumn_) {
  case 5: return p.ChangeFromPrevious;
  case 7: return p.DaysFromPrevious;
  case 8: return p.BarsFromPrevious;
  default: return p.PercentFromPrevious;
  }
}

// Price ranges take the chart's price format. Other measures are rounded to whole numbers, halves
// away from zero, so 2.5 becomes 3; callers format percentages themselves to keep one decimal.
QString TfrmSwingTable::MeasureText(double v) const
{
  if (sortColumn_ == 5)
    return chart_ ? chart_->FormatPrice(false, false, float(v)).trimmed() : QString::number(v);
  return QString::number(int64_t(std::llround(v)));
}

// Picks the pivots that end a swing of the wanted direction: highs for advances, lows for
// declines. The order of the list is kept, so the measures stay sorted.
std::vector<const TPivotInfo*> TfrmSwingTable::HistogramPivots() const
{
  std::vector<const TPivotInfo*> out;
  for (int i = 0; list_ && i < list_->Count(); ++i) {
    const TPivotInfo* p = list_->Object(i);
    if (declines_ ? p->IsLow() : p->IsHigh())
      out.push_back(p);
  }
  return out;
}

// For the graph the text also gives the direction and the number of pivots used, such as "Bull dec
// (12)"; sorted by date the direction is left out because both are drawn. graphUsed_ must be up to
// date before the call.
QString TfrmSwingTable::SwingsUsedText(bool graph) const
{
  QString t = kind_ == 1 ? QStringLiteral("Bull") : kind_ == 2 ? QStringLiteral("Bear") : QStringLiteral("All");
  if (graph) {
    const bool byDate = sortColumn_ != 5 && sortColumn_ != 6 && sortColumn_ != 7 && sortColumn_ != 8;
    if (!byDate)
      t += declines_ ? QStringLiteral(" dec") : QStringLiteral(" adv");
    t += QStringLiteral(" (%1)").arg(graphUsed_);
  }
  return t;
}

QString TfrmSwingTable::GraphTitle() const
{
  return chart2_->axes(Qt::Vertical).isEmpty() ? QString() : chart2_->axes(Qt::Vertical).first()->titleText();
}

// Redraws the graph from nothing. Sorted by date, each pivot gets a bar with its percentage;
// sorted by a measure, the bars count the swings of one direction per bin.
void TfrmSwingTable::RefreshGraph()
{
  ApplySortKey();
  // graphBins_ stays empty in the graph by date, and that is how BinText knows there is no bin to
  // describe.
  graphValues_.clear();
  graphLabels_.clear();
  graphBins_.clear();
  chart2_->removeAllSeries();
  for (QAbstractAxis* a : chart2_->axes())
    chart2_->removeAxis(a);
  const bool byDate = sortColumn_ != 5 && sortColumn_ != 6 && sortColumn_ != 7 && sortColumn_ != 8;
  txtBinCount_->setVisible(!byDate);
  optAdvances_->setVisible(!byDate);
  optDeclines_->setVisible(!byDate);
  QColor colour;
  QString axisTitle;
  if (byDate) {
    for (int i = 0; list_ && i < list_->Count(); ++i) {
      // Pivots past the first kMaxBins get no bar, and each of them sounds a beep. graphUsed_ then
      // counts the bars and not the whole list.
      if (graphValues_.size() >= size_t(kMaxBins)) {
        Beep();
        continue;
      }
      graphValues_.push_back(list_->Object(i)->PercentFromPrevious);
      graphLabels_ << QString();
    }
    graphUsed_ = int(graphValues_.size());
    colour = QColor(0, 128, 128);  // $808000
    axisTitle = QStringLiteral("Swing %");
  } else {
    const std::vector<const TPivotInfo*> used = HistogramPivots();
    std::vector<double> values;
    for (const TPivotInfo* p : used)
      values.push_back(Measure(*p));
    graphBins_ = SwingBins(values, bins_);
    graphUsed_ = int(used.size());
    const int n = int(graphBins_.size());
    for (int b = 0; b < n; ++b) {
      const TSwingBin& bin = graphBins_[size_t(b)];
      graphValues_.push_back(bin.Count);
      // Up to 8 bins are all labelled. With more, only the first, the one before the middle and
      // the last are, to leave room: of 20 bins these are indexes 0, 9 and 19. Empty bins get no
      // label.
      const bool labelled = n <= 8 || b == 0 || b == n / 2 - 1 || b == n - 1;
      QString label;
      if (bin.Count > 0 && labelled) {
        if (sortColumn_ == 6)
          label = QString::asprintf("%5.1f-%5.1f%%", bin.Min, bin.Max);
        else
          label = MeasureText(bin.Min) + QLatin1Char('-') + MeasureText(bin.Max);
      }
      graphLabels_ << label;
    }
    colour = QColor(128, 0, 0);
    axisTitle = QStringLiteral("Number of Swings");
  }
  auto* set = new QBarSet(QString());
  set->setColor(colour);
  for (const double v : graphValues_)
    *set << v;
  auto* series = new QBarSeries;
  series->append(set);
  series->setLabelsVisible(!byDate);
  chart2_->addSeries(series);
  auto* x = new QBarCategoryAxis;
  QStringList cats;
  // An empty label is replaced by i + 1 zero-width spaces, which cannot be seen but differ from
  // bar to bar: the third bar gets three.
  for (int i = 0; i < graphLabels_.size(); ++i)  // categories must differ
    cats << (graphLabels_[i].isEmpty() ? QString(i + 1, QChar(0x200B)) : graphLabels_[i]);
  x->append(cats);
  chart2_->addAxis(x, Qt::AlignBottom);
  series->attachAxis(x);
  auto* y = new QValueAxis;
  y->setTitleText(axisTitle);
  chart2_->addAxis(y, Qt::AlignLeft);
  series->attachAxis(y);
  // The series counts its bars from 0 and BinText from 1. The series is new at each refresh, so it
  // has to be connected each time.
  connect(series, &QBarSeries::clicked, this, [this](int index, QBarSet*) { BinClicked(index + 1); });
  // The texts go into one arg call, which fills all places in a single pass, so a percent sign
  // with a digit in a file or chart name is not taken for a place.
  graphInfo_->setText(QStringLiteral("Swing file name: %1\nChart name: %2\nDate range: %3\nSwings Used: %4\nSorted by: %5")
                        .arg(manager_ ? manager_->PrimaryName() : QString(), chart_ ? chart_->GetName() : QString(),
                             list_ ? list_->DateRangeText() : QString(), SwingsUsedText(true), MeasureName()));
}

// Describes a bin counted from 1. A number out of range gives an empty text, which BinClicked
// takes as nothing to show.
QString TfrmSwingTable::BinText(int bin) const
{
  if (bin < 1 || bin > int(graphBins_.size()))
    return QString();
  int total = 0;
  for (const TSwingBin& b : graphBins_)
    total += b.Count;
  const TSwingBin& b = graphBins_[size_t(bin - 1)];
  // The share is taken of all counted swings: 3 of 12 gives 25.0. The bare percent sign before "of
  // total" is printed as it is, having no digit after it.
  return QStringLiteral("Bin %1 has %2 \"%3\" values\nMin value = %4\nMax value = %5\n% of total = %6")
    .arg(bin)
    .arg(b.Count)
    .arg(MeasureName(), sortColumn_ == 6 ? QString::asprintf("%.1f", b.Min) : MeasureText(b.Min),
         sortColumn_ == 6 ? QString::asprintf("%.1f", b.Max) : MeasureText(b.Max),
         QString::asprintf("%.1f", total ? 100.0 * b.Count / total : 0.0));
}

void TfrmSwingTable::BinClicked(int bin)
{
  const QString text = BinText(bin);
  if (!text.isEmpty())
    ShowMessageBox(text);
}

// The number is stored in any case, but the graph is redrawn only while it is in view; opening the
// page later picks the number up. SetUseDeclines and SetLowerPercent work the same way.
void TfrmSwingTable::SetBins(int bins)
{
  bins_ = std::clamp(bins, 1, kMaxBins);
  if (currentPage_ == 1)
    RefreshGraph();
}

void TfrmSwingTable::SetUseDeclines(bool declines)
{
  declines_ = declines;
  if (currentPage_ == 1)
    RefreshGraph();
}

void TfrmSwingTable::SetLowerPercent(int pct)
{
  lowerPct_ = std::clamp(pct, 1, 100);
  if (currentPage_ == 2)
    RefreshStats();
}

QString TfrmSwingTable::TimeHeading(int list) const
{
  return QString(list == 0 ? "Advance" : "Decline") + (intraday_ ? " in Bars" : " in CDs");
}

// Sorts the swings into advances (0) and declines (1), reads five figures for each of four
// measures into stats_ and shows them as text. PrintStatsTo prints these stored cells and does not
// work them out again.
void TfrmSwingTable::RefreshStats()
{
  TSwStatList lists[2] = {TSwStatList(float(lowerPct_)), TSwStatList(float(lowerPct_))};
  if (list_) {
    // Reorders list_ itself and not a copy; RefreshGraph applies its own sort key before it draws.
    list_->SortByDate();
    for (int i = 0; i < list_->Count(); ++i) {
      const TPivotInfo& p = *list_->Object(i);
      // Pivots with no price change or no bars to the next one are left out. Zero days are a
      // reason only outside intraday charts, where a swing can begin and end on the same day.
      if (p.ChangeToNext == 0 || p.BarsToNext == 0 || (!intraday_ && p.DaysToNext == 0))
        continue;
      if (p.IsHigh() || p.IsLow())
        lists[p.IsHigh() ? 0 : 1].AddStat(std::make_unique<TSwingStat>(p));
    }
  }
  for (int l = 0; l < 2; ++l) {
    TSwStatList& s = lists[l];
    statCounts_[l] = s.Count();
    // The same five calls serve each column, so they must follow directly after the sort for it.
    // Column 0 has no sort call and must therefore be read first, before the others change the
    // order.
    for (int col = 0; col < 4; ++col) {
      if (col == 1)
        s.SortByRetracement();
      else if (col == 2)
        s.SortByDuration();
      else if (col == 3)
        s.SortByTimeRetracement();
      const bool any = s.Count() > 0;
      // The figures are asked for only when the list has entries; otherwise the cells stay blank.
      const QString cells[5] = {any ? s.MinText() : QString(), any ? s.LowerText() : QString(),
                                any ? s.MedianText() : QString(), any ? s.UpperText() : QString(),
                                any ? s.MaxText() : QString()};
      for (int r = 0; r < 5; ++r)
        stats_[l][r][col] = cells[r].trimmed();
    }
  }
  statsInfo_->setText(QStringLiteral("Swing file name: %1\nChart name: %2\nDate range: %3\nSwings used: %4")
                        .arg(manager_ ? manager_->PrimaryName() : QString(), chart_ ? chart_->GetName() : QString(),
                             list_ ? list_->DateRangeText() : QString(), SwingsUsedText(false)));
  // The upper row mirrors the lower one: a lower percent of 30 gives the rows 30% and 70%.
  const QString rowNames[5] = {QStringLiteral("Min"), QStringLiteral("%1%").arg(lowerPct_), QStringLiteral("50%"),
                               QStringLiteral("%1%").arg(100 - lowerPct_), QStringLiteral("Max")};
  for (int l = 0; l < 2; ++l) {
    QString t = QStringLiteral("Swing %1: %2\n").arg(l == 0 ? "Advances" : "Declines").arg(statCounts_[l]);
    // The widths 6, 11, 11, 16 and 11 must match those of the rows below, or the headings lose
    // their columns. The negative width aligns to the left.
    t += QStringLiteral("%1%2%3%4%5\n")
           .arg(QString(), -6)
           .arg(l == 0 ? "Advance %" : "Decline %", 11)
           .arg("Retrace %", 11)
           .arg(TimeHeading(l), 16)
           .arg("Retrace %", 11);
    for (int r = 0; r < 5; ++r)
      t += QStringLiteral("%1%2%3%4%5\n")
             .arg(rowNames[r], -6)
             .arg(stats_[l][r][0], 11)
             .arg(stats_[l][r][1], 11)
             .arg(stats_[l][r][2], 16)
             .arg(stats_[l][r][3], 11);
    statGrid_[l]->setText(t);
  }
}

// Takes the texts from the grid, so the lines have the order and prices shown there. Columns 1 to
// 10 are used: the index in column 0 and the two hidden ones are left out.
QStringList TfrmSwingTable::AsciiLines() const
{
  QStringList lines;
  const int last = kColumns - 3;
  QString header;
  for (int c = 1; c <= last; ++c)
    header += QString::fromLatin1(kHeaders[c]) + QLatin1Char(' ');
  lines << header;
  for (int r = 0; r < grid_->rowCount(); ++r) {
    QString line;
    for (int c = 1; c <= last; ++c)
      line += grid_->Cell(r, c) + QLatin1Char(' ');
    lines << line;
  }
  return lines;
}

bool TfrmSwingTable::SaveAscii(const QString& path) const
{
  // QSaveFile writes to a temporary file and replaces the target only in commit, so an existing
  // file survives a failure. A failed write also makes commit return false, which is why the
  // writes are not checked one by one.
  QSaveFile f(path);
  if (!f.open(QIODevice::WriteOnly))
    return false;
  // The line ends are written out because the file is opened without text translation. Characters
  // go out in the local 8-bit encoding.
  for (const QString& l : AsciiLines())
    f.write((l + QStringLiteral("\r\n")).toLocal8Bit());
  return f.commit();
}

// Prints the title and the lines about the source at the top of the current page. y is set afresh,
// whatever it held, and comes back as the baseline for the next line. The painter is left with
// this method's font, so callers choose theirs afterwards.
void TfrmSwingTable::PrintHeader(QPainter& p, QPagedPaintDevice& device, const QString& title, bool sorted,
                                 int titlePoints, int linePoints, int& y) const
{
  TPageLayout page(device, p);
  QFont bold(QStringLiteral("Arial"), titlePoints, QFont::Bold);
  p.setFont(bold);
  // Text is drawn from its baseline, so the ascent is added to keep the top of the title a quarter
  // inch down.
  y = page.Inches(0.25) + p.fontMetrics().ascent();
  page.DrawCentred(title, y);
  y += 2 * page.LineHeight();
  const QStringList labels = {QStringLiteral("Swing file name: "), QStringLiteral("Chart name: "),
                              QStringLiteral("Date range: "), QStringLiteral("Swings used: "),
                              QStringLiteral("Sorted by: "), QStringLiteral("Date printed: ")};
  const QStringList values = {manager_ ? manager_->PrimaryName() : QString(), chart_ ? chart_->GetName() : QString(),
                              list_ ? list_->DateRangeText() : QString(), SwingsUsedText(false), MeasureName(),
                              NowText()};
  const int stop = page.Inches(2);
  for (int i = 0; i < labels.size(); ++i) {
    // Index 4 is the "Sorted by" line, so it must move with the entry if the two parallel lists
    // are changed.
    if (!sorted && i == 4)
      continue;
    p.setFont(QFont(QStringLiteral("Arial"), linePoints, QFont::Bold));
    page.DrawRight(labels[i], stop, y);
    p.setFont(QFont(QStringLiteral("Arial"), linePoints));
    p.drawText(stop, y, values[i]);
    y += page.LineHeight();
  }
}

// Runs over the grid twice, first to measure the columns and then to draw them. In both loops row
// -1 stands for the captions.
void TfrmSwingTable::PrintTableTo(QPagedPaintDevice& device) const
{
  if (!list_ || list_->Count() == 0)
    return;
  QPainter p(&device);
  TPageLayout page(device, p);
  const QStringList lines = AsciiLines();
  int y = 0;
  // Used again after each new page: it puts y back to the top and restores the table font that
  // PrintHeader has replaced.
  auto header = [&] {
    PrintHeader(p, device, QStringLiteral("Tessaline Swing File Table"), true, 11, 11, y);
    p.setFont(QFont(QStringLiteral("Arial"), 12));
    y += page.LineHeight();
  };
  header();
  // Taken after header(), so that the widths are measured in the font the rows are drawn with.
  const QFontMetrics fm = p.fontMetrics();
  std::vector<int> widths(size_t(kColumns - 3), 0);
  for (int r = -1; r < grid_->rowCount(); ++r)
    for (int c = 1; c <= kColumns - 3; ++c) {
      const QString t = r < 0 ? QString::fromLatin1(kHeaders[c]) : grid_->Cell(r, c);
      widths[size_t(c - 1)] = std::max(widths[size_t(c - 1)], fm.horizontalAdvance(t + QStringLiteral("  ")));
    }
  int total = 0;
  for (const int w : widths)
    total += w;
  // A table wider than the page starts at the left edge instead of at a negative position.
  const int left = std::max(0, (page.Width() - total) / 2);
  for (int r = -1; r < grid_->rowCount(); ++r) {
    // Tested before drawing, so a row that does not fit moves whole to the next page. The column
    // captions are printed once, on the first page.
    if (y + page.LineHeight() > page.Height()) {
      device.newPage();
      header();
    }
    int x = left;
    for (int c = 1; c <= kColumns - 3; ++c) {
      const QString t = r < 0 ? QString::fromLatin1(kHeaders[c]).trimmed() : grid_->Cell(r, c).trimmed();
      p.drawText(x, y, t);
      x += widths[size_t(c - 1)];
    }
    y += page.LineHeight();
  }
}

// Paints the chart view as it stands, scaled to the page width less an inch on either side.
void TfrmSwingTable::PrintGraphTo(QPagedPaintDevice& device) const
{
  QPainter p(&device);
  TPageLayout page(device, p);
  int y = 0;
  PrintHeader(p, device, QStringLiteral("Tessaline Swing File Graph"), true, 13, 11, y);
  const int left = page.Inches(1), width = page.Width() - 2 * page.Inches(1);
  // Keeps the shape of the view: one 800 by 400 has a ratio of 0.5 and prints half as high as
  // wide. A view without width takes 0.6, which avoids dividing by zero.
  const double ratio = chartView_->width() > 0 ? double(chartView_->height()) / chartView_->width() : 0.6;
  const QRect target(left, y + page.Inches(1), width, int(width * ratio));
  chartView_->render(&p, target);
}

void TfrmSwingTable::PrintStatsTo(QPagedPaintDevice& device) const
{
  QPainter p(&device);
  TPageLayout page(device, p);
  int y = 0;
  PrintHeader(p, device, QStringLiteral("Tessaline Swing File Statistics"), false, 13, 11, y);
  p.setFont(QFont(QStringLiteral("Courier New"), 11, QFont::Bold));
  // With a fixed-width font one character's width serves as the unit for all column positions
  // below.
  const int cw = p.fontMetrics().horizontalAdvance(QLatin1Char('X'));
  const int left = page.Inches(1);
  const QString rowNames[5] = {QStringLiteral("Min"), QStringLiteral("%1%").arg(lowerPct_), QStringLiteral("50%"),
                               QStringLiteral("%1%").arg(100 - lowerPct_), QStringLiteral("Max")};
  for (int l = 0; l < 2; ++l) {
    // The two blocks start at fixed heights, 2.5 and 5 inches down the page, independent of where
    // the header ended.
    int yy = page.Inches(l == 0 ? 2.5 : 5.0);
    p.drawText(left, yy, QStringLiteral("Swing %1: %2").arg(l == 0 ? "Advances" : "Declines").arg(statCounts_[l]));
    yy += page.LineHeight();
    p.drawText(left + 8 * cw, yy, QStringLiteral("Price                         Time"));
    yy += page.LineHeight();
    p.drawText(left + 8 * cw, yy,
               l == 0 ? QStringLiteral("Advance%  Retrace%      %1  Retrace%").arg(TimeHeading(0))
                      : QStringLiteral("Decline%  Retrace%      %1  Retrace%").arg(TimeHeading(1)));
    yy += page.LineHeight();
    // Character positions matching the headings above: "Advance%" and two blanks take ten
    // characters, so from 8 the second column starts at 18.
    const int offsets[4] = {8, 18, 38, 48};
    for (int r = 0; r < 5; ++r) {
      p.drawText(left, yy, rowNames[r]);
      for (int c = 0; c < 4; ++c)
        p.drawText(left + offsets[c] * cw, yy, stats_[l][r][c]);
      yy += page.LineHeight();
    }
  }
}
