/*
 * Counts the pivots of a swing list by time of day, weekday or month, and shows them as a table
 * and a bar chart. The setters for mode, slot width and closing bars store their value and then
 * call Rebuild, which counts, refills the table and draws a new chart; reversing the order refills
 * the table alone. Bins are numbered from 1 in the count arrays, but chart positions and label
 * lists start at 0, so code between them shifts by one. Printing takes the table from the grid and
 * the graph from the view, so both show the current state.
 */
#include "timing/stats/anndatesform.h"

#include <QApplication>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineSeries>
#include <QMouseEvent>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedBarSeries>
#include <QValueAxis>
#include <QVBoxLayout>

#include "core/data/barlist.h"
#include "core/data/chart.h"
#include "core/log/messages.h"
#include "core/settings/qvinifile.h"
#include "core/time/dateutils.h"
#include "core/widgets/busycursor.h"
#include "core/widgets/pagelayout.h"
#include "core/widgets/qvgrid.h"
#include "timing/swings/swingsmanager.h"

namespace {

// Index is the grid column; the widths below and the cells in FillTable follow the same order.
const char* const kCaptions[10] = {"", " Pivot Date", "Price ", "H/L", "PRange ",
                                   "Swing% ", "CDs ", "Bars ", "CD Roc ", "Bar Roc "};
// In widths of the letter X, turned into pixels in the constructor.
const int kXWidths[10] = {4, 29, 10, 7, 10, 10, 7, 7, 10, 10};
const char* const kDays[5] = {"Mon", "Tue", "Wed", "Thu", "Fri"};
const char* const kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
const QString kSection = QStringLiteral("Ann Dates");
const QString kClosingKey = QStringLiteral("Closing Bars");

}  // namespace

// The added 1 makes room for the last minute itself: a span of 60 with width 30 gives 3 bins, and
// minute 60 falls in the third. A width of zero or less, or a negative span, gives one bin, so
// callers can divide by the result.
int32_t TimeOfDayBins(int32_t span, int32_t width)
{
  if (width <= 0 || span < 0)
    return 1;
  return std::min<int32_t>(span / width + 1, TfrmAnnDates::kMaxBins);
}

// Both manager and chart may be null; the dialog then works with empty names and an empty list.
// The count arrays get one element more than kMaxBins because element 0 is unused.
TfrmAnnDates::TfrmAnnDates(TSwingsManager* manager, TChart* chart, QWidget* parent)
    : QDialog(parent), manager_(manager), chart_(chart), totals_(kMaxBins + 1), highs_(kMaxBins + 1),
      lows_(kMaxBins + 1)
{
  setObjectName(QStringLiteral("TfrmAnnDates"));
  // Without a chart or its bars this is false, which rules out the time-of-day mode.
  intraday_ = chart_ && chart_->Bars() && chart_->Bars()->Interval() == 'I';
  auto* top = new QVBoxLayout(this);
  auto* modes = new QHBoxLayout;
  optTime_ = new QRadioButton(QStringLiteral("Time of Day"), this);
  optDay_ = new QRadioButton(QStringLiteral("Day of Week"), this);
  optMonth_ = new QRadioButton(QStringLiteral("Month"), this);
  lblInterval_ = new QLabel(QStringLiteral("Interval"), this);
  txtWidth_ = new QSpinBox(this);
  txtWidth_->setObjectName(QStringLiteral("txtWidth"));
  // The box can reach 0, but SetWidth ignores that, so width_ keeps its last positive value.
  txtWidth_->setRange(0, 1440);
  txtWidth_->setValue(width_);
  lblMinutes_ = new QLabel(QStringLiteral("minutes"), this);
  chkClosing_ = new QCheckBox(QStringLiteral("Closing Bars"), this);
  for (QWidget* w : std::initializer_list<QWidget*>{optTime_, optDay_, optMonth_, lblInterval_, txtWidth_,
                                                    lblMinutes_, chkClosing_})
    modes->addWidget(w);
  modes->addStretch(1);
  lblTotal_ = new QLabel(this);
  modes->addWidget(lblTotal_);
  top->addLayout(modes);

  grid_ = new TQvGrid(this);
  grid_->setObjectName(QStringLiteral("grdAnnDates"));
  grid_->setColumnCount(10);
  QStringList captions;
  for (const char* c : kCaptions)
    captions << QString::fromLatin1(c);
  grid_->setHorizontalHeaderLabels(captions);
  grid_->verticalHeader()->hide();
  grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  const int x = QFontMetrics(QApplication::font()).horizontalAdvance(QLatin1Char('X'));
  for (int c = 0; c < 10; ++c)
    grid_->setColumnWidth(c, kXWidths[c] * x);
  // A click on the Pivot Date heading reverses the rows; other headings do nothing here.
  connect(grid_->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int c) {
    if (c == 1)
      ToggleOrder();
  });
  top->addWidget(grid_, 1);

  graph_ = new QChart;
  graphView_ = new QChartView(graph_, this);
  graphView_->setObjectName(QStringLiteral("grfAnnDates"));
  graphView_->setMinimumHeight(240);
  // Mouse events of a graphics view arrive at its viewport, so a filter on the view itself would
  // miss the release that hides the hint.
  graphView_->viewport()->installEventFilter(this);
  top->addWidget(graphView_, 1);
  // A child of the view, so it is positioned in view coordinates.
  hint_ = new QLabel(graphView_);
  hint_->setObjectName(QStringLiteral("hint"));
  hint_->setStyleSheet(QStringLiteral("background: #ffffe1; border: 1px solid black; font-family: monospace"));
  hint_->hide();

  auto* buttons = new QHBoxLayout;
  auto* save = new QPushButton(QStringLiteral("&Save as File"), this);
  auto* printGraph = new QPushButton(QStringLiteral("Print &Graph"), this);
  auto* printTable = new QPushButton(QStringLiteral("Print &Table"), this);
  auto* close = new QPushButton(QStringLiteral("Close"), this);
  auto* help = new QPushButton(QStringLiteral("Help"), this);
  save->setObjectName(QStringLiteral("cmdSave"));
  printGraph->setObjectName(QStringLiteral("cmdPrintGraph"));
  printTable->setObjectName(QStringLiteral("cmdPrintTable"));
  for (auto* b : {save, printGraph, printTable})
    buttons->addWidget(b);
  buttons->addStretch(1);
  buttons->addWidget(close);
  buttons->addWidget(help);
  top->addLayout(buttons);
  connect(close, &QPushButton::clicked, this, &QDialog::accept);
  connect(save, &QPushButton::clicked, this, [this] {
    // AskSavePath, when set, replaces the file dialog. An empty path means cancelled.
    const QString path = AskSavePath ? AskSavePath()
                                     : QFileDialog::getSaveFileName(this, QString(), QString(),
                                                                    QStringLiteral("Text files (*.txt)"));
    if (path.isEmpty())
      return;
    const QString file = path.contains('.') ? path : path + QStringLiteral(".txt");
    if (!SaveFile(file))
      ShowMessageBox(QStringLiteral("Cannot write \"%1\"").arg(file));
  });
  // Takes the paint method as a member pointer, so both print buttons share the printer setup. The
  // click handlers copy this lambda because the local is gone once the constructor returns.
  auto print = [this](void (TfrmAnnDates::*paint)(QPagedPaintDevice&) const) {
    QPrinter printer;
    if (PreparePrinter)
      PreparePrinter(printer);
    TBusyCursor busy;
    (this->*paint)(printer);
  };
  connect(printGraph, &QPushButton::clicked, this, [print] { print(&TfrmAnnDates::PrintGraphTo); });
  connect(printTable, &QPushButton::clicked, this, [print] { print(&TfrmAnnDates::PrintTableTo); });

  closingBars_ = ReadGlobalBool(kSection, kClosingKey, false);
  chkClosing_->setChecked(closingBars_);
  if (intraday_) {
    optMonth_->hide();
    optDay_->setChecked(true);
    mode_ = 1;
    // The first minute is the zero point for the time-of-day bins, and the span to the last one
    // sets their number.
    const auto [first, last] = chart_->Bars()->MinuteSpan();
    firstMinute_ = first;
    lastMinute_ = last;
    barInterval_ = chart_->Bars()->IntradayInterval();
  } else {
    for (QWidget* w : std::initializer_list<QWidget*>{optTime_, txtWidth_, lblInterval_, lblMinutes_})
      w->hide();
    optMonth_->setChecked(true);
    mode_ = 2;
  }
  // The starting mode is set by hand rather than through SetMode, so the enabled states are set
  // here as well.
  txtWidth_->setEnabled(mode_ == 0);
  chkClosing_->setEnabled(intraday_ && mode_ == 0);
  connect(optTime_, &QRadioButton::clicked, this, [this] { SetMode(0); });
  connect(optDay_, &QRadioButton::clicked, this, [this] { SetMode(1); });
  connect(optMonth_, &QRadioButton::clicked, this, [this] { SetMode(2); });
  // valueChanged also fires for changes made by code. Connecting after the initial setValue keeps
  // Rebuild from running before list_ exists.
  connect(txtWidth_, &QSpinBox::valueChanged, this, &TfrmAnnDates::SetWidth);
  // The choice is stored on a user's click; SetClosingBars called from code leaves the setting
  // alone.
  connect(chkClosing_, &QCheckBox::clicked, this, [this](bool on) {
    WriteGlobalBool(kSection, kClosingKey, on);
    SetClosingBars(on);
  });

  setWindowTitle(QStringLiteral("Anniversary Statistics - %1 - [%2]")
                   .arg(manager_ ? manager_->PrimaryName() : QString(), chart_ ? chart_->GetName() : QString()));
  if (manager_ && manager_->HasPrimary())
    list_ = manager_->PivotInfoList(0, false);
  // An empty list stands in for a missing one, so the methods below use list_ without a null
  // check.
  if (!list_)
    list_ = std::make_unique<TPivotInfoList>();
  resize(820, 640);
  Rebuild();
}

TfrmAnnDates::~TfrmAnnDates() = default;

int TfrmAnnDates::BinCount() const
{
  // Must agree with the bin numbers Count assigns: 5 weekdays or 12 months.
  if (mode_ == 0)
    return TimeOfDayBins(lastMinute_ - firstMinute_, width_);
  return mode_ == 1 ? 5 : 12;
}

void TfrmAnnDates::SetMode(int mode)
{
  // Without intraday bars there is no minute span to divide, so the request is ignored and the old
  // mode stays.
  if (mode == 0 && !intraday_)
    return;
  mode_ = mode;
  const QSignalBlocker b1(optTime_), b2(optDay_), b3(optMonth_);
  (mode == 0 ? optTime_ : mode == 1 ? optDay_ : optMonth_)->setChecked(true);
  txtWidth_->setEnabled(mode_ == 0);
  chkClosing_->setEnabled(intraday_ && mode_ == 0);
  Rebuild();
}

void TfrmAnnDates::SetWidth(int minutes)
{
  if (minutes <= 0)
    return;
  width_ = minutes;
  // Without the blocker, a width set from code would send valueChanged and run SetWidth and
  // Rebuild a second time.
  const QSignalBlocker block(txtWidth_);
  txtWidth_->setValue(minutes);
  Rebuild();
}

void TfrmAnnDates::SetClosingBars(bool on)
{
  closingBars_ = on;
  const QSignalBlocker block(chkClosing_);
  chkClosing_->setChecked(on);
  Rebuild();
}

// Sorts every pivot into a bin for the current mode. A counted pivot goes into totals and into
// exactly one of highs and lows, so for each bin the total is the sum of the two.
void TfrmAnnDates::Count()
{
  std::fill(totals_.begin(), totals_.end(), 0);
  std::fill(highs_.begin(), highs_.end(), 0);
  std::fill(lows_.begin(), lows_.end(), 0);
  for (int i = 0; i < list_->Count(); ++i) {
    const TPivotInfo& p = *list_->Object(i);
    int bin;
    if (mode_ == 0) {
      // With the first minute 570 and width 30, a pivot at minute 615 gives 45 / 30 = 1, plus 1,
      // so bin 2. The max keeps the divisor above zero.
      bin = (MinutesOfDay(p.Date) - firstMinute_) / std::max(width_, 1) + 1;
    } else if (mode_ == 1) {
      const int wd = DayOfTheWeek(p.Date);  // 1 Sunday .. 7 Saturday
      // Monday (2) becomes bin 1 and Friday (6) bin 5. The clamp counts a Sunday pivot as Monday
      // and a Saturday one as Friday.
      bin = std::clamp(wd - 1, 1, 5);
    } else {
      bin = MonthOfDate(p.Date);
    }
    // Pivots outside the arrays are left out of the sums, while TotalText still counts them.
    if (bin < 1 || bin > kMaxBins)
      continue;
    ++totals_[size_t(bin)];
    ++(p.IsHigh() ? highs_ : lows_)[size_t(bin)];
  }
  sumHighs_ = sumLows_ = 0;
  // Runs over all the bins, not just the BinCount() shown.
  for (int b = 1; b <= kMaxBins; ++b) {
    sumHighs_ += highs_[size_t(b)];
    sumLows_ += lows_[size_t(b)];
  }
}

QString TfrmAnnDates::TotalText() const { return QStringLiteral("Total pivots: %1").arg(list_->Count()); }

void TfrmAnnDates::FillTable()
{
  lblTotal_->setText(TotalText());
  // Sorts the list itself, in an order that depends on the mode. Descending order is made below by
  // reading from the end: with 5 pivots, row 0 shows object 4.
  list_->SortByTime(mode_);
  const int n = list_->Count();
  // Going through zero rows deletes the old items before the new rows are made.
  grid_->setRowCount(0);
  grid_->setRowCount(n);
  for (int r = 0; r < n; ++r) {
    const TPivotInfo& p = *list_->Object(descending_ ? n - 1 - r : r);
    const QString price = chart_ ? chart_->FormatPrice(true, false, p.Price) : QString::number(p.Price);
    const QString change =
      chart_ ? chart_->FormatPrice(true, false, p.ChangeFromPrevious) : QString::number(p.ChangeFromPrevious);
    const QString cells[10] = {QString::number(p.Index), QLatin1Char(' ') + p.LongDateText(), price,
                               p.KindText(), change, p.PercentText(), p.DaysText(), p.BarsText(),
                               p.PricePerDayText(), p.PricePerBarText()};
    for (int c = 0; c < 10; ++c) {
      // The grid takes ownership of the item. The trailing space keeps right-aligned text off the
      // cell border; the date has its space in front instead.
      auto* item = new QTableWidgetItem(c == 1 ? cells[c] : cells[c] + QLatin1Char(' '));
      const Qt::Alignment a = c == 1                       ? Qt::AlignLeft
                              : c == 3 || c == 6 || c == 7 ? Qt::AlignHCenter
                                                           : Qt::AlignRight;
      item->setTextAlignment(a | Qt::AlignVCenter);
      grid_->setItem(r, c, item);
    }
  }
  if (n > 0)
    grid_->scrollToTop();
}

void TfrmAnnDates::ToggleOrder()
{
  descending_ = !descending_;
  FillTable();
}

// Counting comes first because the average, the bars and the axis range use its results. The chart
// is built from nothing each time, as the number of bins and the type of series change with the
// mode.
void TfrmAnnDates::Rebuild()
{
  Count();
  FillTable();
  const int n = BinCount();
  // This deletes the old series and the bar sets they own, so the set pointers are invalid until
  // they are assigned again below.
  graph_->removeAllSeries();
  for (QAbstractAxis* a : graph_->axes())
    graph_->removeAxis(a);
  // Pivots per bin, empty bins included: 60 pivots over 12 months give 5.00. BinCount() is at
  // least 1, so the division holds for an empty list.
  average_ = double(sumHighs_ + sumLows_) / n;
  labels_.clear();
  // Moves the slot labels back by one bar less a minute; the counts do not change. With 5-minute
  // bars, first minute 575 and width 30, the shift is 4, so the first label runs from 571 to 600
  // instead of 575 to 604.
  const int32_t c = closingBars_ ? barInterval_ - 1 : 0;
  for (int i = 1; i <= n; ++i) {
    if (mode_ == 0)
      labels_ << MinutesToTimeText((i - 1) * width_ + firstMinute_ - c) + QLatin1Char('\n') +
                   MinutesToTimeText(i * width_ + firstMinute_ - c - 1);
    else
      labels_ << QString::fromLatin1(mode_ == 1 ? kDays[i - 1] : kMonths[i - 1]);
  }
  totalsSet_ = new QBarSet(QStringLiteral("Totals"));
  totalsSet_->setColor(Qt::blue);
  highsSet_ = new QBarSet(QStringLiteral("Highs"));
  highsSet_->setColor(QColor(0, 128, 128));
  lowsSet_ = new QBarSet(QStringLiteral("Lows"));
  lowsSet_->setColor(QColor(255, 255, 127));
  averageSeries_ = new QLineSeries;
  averageSeries_->setName(AverageTitle());
  averageSeries_->setColor(Qt::red);
  const int sum = sumHighs_ + sumLows_;
  for (int i = 1; i <= n; ++i) {
    *totalsSet_ << totals_[size_t(i)];
    *highsSet_ << highs_[size_t(i)];
    *lowsSet_ << lows_[size_t(i)];
    // The same height at every category makes a flat line; x starts at 0 like the category
    // positions.
    averageSeries_->append(i - 1, average_);
  }
  QAbstractBarSeries* bars;
  if (mode_ == 0) {
    // Stacked highs and lows already reach the total, so this set is not drawn. No series takes it
    // over, so it has to be deleted here, and the null marks it as gone.
    delete totalsSet_;
    totalsSet_ = nullptr;
    auto* stacked = new QStackedBarSeries;
    stacked->append(highsSet_);
    stacked->append(lowsSet_);
    // Aims at bars half a slot wide, held between 5 and 30 pixels, then turns that into the
    // fraction of a slot setBarWidth expects. A view 800 wide with 13 bins gives 30.8, cut to 30;
    // with a plot area of 650 the slot is 50 and the fraction 0.6.
    const double px = std::clamp(double(graphView_->width()) / n / 2, 5.0, 30.0);
    // The plot area can have no width before the first layout; the minimum of 1 prevents a
    // division by zero.
    const double slot = std::max(1.0, graph_->plotArea().width() / n);
    stacked->setBarWidth(std::clamp(px / slot, 0.05, 1.0));
    bars = stacked;
    graph_->legend()->setContentsMargins(16, 0, 0, 0);
  } else {
    auto* side = new QBarSeries;
    side->append(totalsSet_);
    side->append(highsSet_);
    side->append(lowsSet_);
    totalsSet_->setLabelColor(Qt::black);
    side->setLabelsVisible(true);
    side->setLabelsFormat(QStringLiteral("@value"));
    bars = side;
    graph_->legend()->setContentsMargins(0, 0, 0, 0);
    (void)sum;
  }
  // Series and axes must belong to the chart before attachAxis can join them, so the adding comes
  // first.
  graph_->addSeries(bars);
  graph_->addSeries(averageSeries_);
  auto* x = new QBarCategoryAxis;
  x->append(labels_);
  graph_->addAxis(x, Qt::AlignBottom);
  bars->attachAxis(x);
  averageSeries_->attachAxis(x);
  auto* y = new QValueAxis;
  y->setLabelFormat(QStringLiteral("%d"));
  graph_->addAxis(y, Qt::AlignLeft);
  bars->attachAxis(y);
  averageSeries_->attachAxis(y);
  // Starting at 1 gives an empty chart a range of 0 to 2. Time-of-day bars are stacked, so their
  // height is highs plus lows.
  int top = 1;
  for (int i = 1; i <= n; ++i)
    top = std::max(top, mode_ == 0 ? highs_[size_t(i)] + lows_[size_t(i)] : totals_[size_t(i)]);
  y->setRange(0, top + 1);
  // The series is new after every Rebuild, so this connection is made again each time. The index
  // starts at 0 and HintText expects 1.
  connect(bars, &QAbstractBarSeries::pressed, this, [this](int index, QBarSet*) {
    hint_->setText(HintText(index + 1));
    // The size must be updated before the width is used to place the hint.
    hint_->adjustSize();
    QPoint at = graphView_->mapFromGlobal(QCursor::pos()) + QPoint(8, 8);
    // A hint that would pass the right edge moves to the left of the pointer; the 16 undoes the
    // offset of 8 and leaves a gap of 8 on that side.
    if (at.x() + hint_->width() > graphView_->width())
      at.rx() -= hint_->width() + 16;
    hint_->move(at);
    hint_->show();
    hint_->raise();
  });
}

// Hides the hint when the button is released, then passes the event on so the chart view still
// handles it.
bool TfrmAnnDates::eventFilter(QObject* watched, QEvent* event)
{
  if (watched == graphView_->viewport() && event->type() == QEvent::MouseButtonRelease)
    hint_->hide();
  return QDialog::eventFilter(watched, event);
}

// Element 0 is bin 1. The values come from the bar set rather than the count array, so they show
// what the chart was given.
std::vector<double> TfrmAnnDates::DrawnHighs() const
{
  std::vector<double> v;
  for (int i = 0; highsSet_ && i < highsSet_->count(); ++i)
    v.push_back(highsSet_->at(i));
  return v;
}

std::vector<double> TfrmAnnDates::DrawnLows() const
{
  std::vector<double> v;
  for (int i = 0; lowsSet_ && i < lowsSet_->count(); ++i)
    v.push_back(lowsSet_->at(i));
  return v;
}

QString TfrmAnnDates::AverageTitle() const { return QString::asprintf("Ave. %.2f", average_); }

// Takes a bin number from 1 and gives an empty string outside the shown bins.
QString TfrmAnnDates::HintText(int bin) const
{
  if (bin < 1 || bin > BinCount())
    return QString();
  auto line = [](const char* name, int count, int sum) {
    // Shares are taken within the same kind: 3 lows of 12 print as "3, 25.0% of 12". A sum of zero
    // prints 0.0 instead of dividing.
    return QString::asprintf("%s: %d, %.1f%% of %d", name, count, sum ? 100.0 * count / sum : 0.0, sum);
  };
  const int sum = sumHighs_ + sumLows_;
  QString t = line("  low", lows_[size_t(bin)], sumLows_) + QLatin1Char('\n') +
              line(" high", highs_[size_t(bin)], sumHighs_) + QLatin1Char('\n') +
              line("total", totals_[size_t(bin)], sum);
  // The axis label has its two times on separate lines; here they are joined into one.
  if (mode_ == 0)
    t += QLatin1Char('\n') + QString(labels_.value(bin - 1)).replace(QLatin1Char('\n'), QStringLiteral(" - "));
  return t;
}

bool TfrmAnnDates::SaveFile(const QString& path) const { return grid_->SaveCsv(path); }

// Draws the heading shared by both printouts and returns in y the baseline below the last caption,
// where the caller goes on. It leaves its own font set, so callers that draw text must choose
// theirs again.
void TfrmAnnDates::PrintCaptions(QPainter& p, QPagedPaintDevice& device, int titlePoints, int captionPoints,
                                 const QString& titleFont, int& y) const
{
  TPageLayout page(device, p);
  p.setFont(QFont(titleFont, titlePoints, QFont::Bold));
  // Text is drawn from its baseline, so the ascent is added to keep the top of the letters at the
  // quarter inch.
  y = page.Inches(0.25) + p.fontMetrics().ascent();
  page.DrawCentred(QStringLiteral("Tessaline Anniversary Dates Statistics"), y);
  y += 2 * page.LineHeight();
  TPivotInfo* first = list_->Earliest();
  TPivotInfo* last = list_->Latest();
  // An empty list has no earliest or latest pivot, and the date range stays blank.
  const QString range = first && last ? first->ShortDateText() + QLatin1Char('-') + last->ShortDateText() : QString();
  const QString captions[5] = {QStringLiteral("Swing file name: "), QStringLiteral("Chart name: "),
                               QStringLiteral("Date range: "), QStringLiteral("Pivots used: "),
                               QStringLiteral("Date printed: ")};
  const QString values[5] = {manager_ ? manager_->PrimaryName() : QString(), chart_ ? chart_->GetName() : QString(),
                             range, QString::number(list_->Count()),
                             FormatDateTime(QStringLiteral("mmm-d-yy  h:nn am/pm"), NowDateTime())};
  // Captions end at this position and values start from it, so the two columns meet at 2 inches.
  const int stop = page.Inches(2);
  for (int i = 0; i < 5; ++i) {
    p.setFont(QFont(QStringLiteral("Arial"), captionPoints, QFont::Bold));
    page.DrawRight(captions[i], stop, y);
    p.setFont(QFont(QStringLiteral("Arial"), captionPoints));
    p.drawText(stop, y, values[i]);
    y += page.LineHeight();
  }
}

void TfrmAnnDates::PrintGraphTo(QPagedPaintDevice& device) const
{
  QPainter p(&device);
  TPageLayout page(device, p);
  int y = 0;
  PrintCaptions(p, device, 14, 12, QStringLiteral("Arial"), y);
  const int left = page.Inches(1), width = page.Width() - 2 * left;
  // Keeps the proportions of the view on screen: 800 by 400 gives 0.5, so the print is half as
  // high as it is wide. The 0.6 serves a view that has no width yet.
  const double ratio = graphView_->width() > 0 ? double(graphView_->height()) / graphView_->width() : 0.6;
  graphView_->render(&p, QRect(left, y + page.LineHeight(), width, int(width * ratio)));
}

void TfrmAnnDates::PrintTableTo(QPagedPaintDevice& device) const
{
  QPainter p(&device);
  TPageLayout page(device, p);
  int y = 0;
  PrintCaptions(p, device, 13, 10, QStringLiteral("Courier New"), y);
  QFont body(QStringLiteral("Courier New"), 10);
  p.setFont(body);
  // The stops below count characters, which works because the font has a fixed width.
  const int x = p.fontMetrics().horizontalAdvance(QLatin1Char('X'));
  const int left = page.Inches(0.5);
  // Eleven stops for ten columns, since a right-aligned column ends at the stop of the next one:
  // column 9 needs stop 10.
  const int stopsX[11] = {3, 18, 27, 32, 42, 51, 56, 63, 71, 82, 93};
  auto stop = [&](int i) { return left + stopsX[i] * x; };
  // Draws the headings at y and moves y down a line. It sets the body font again at the end, so
  // the rows after it are not bold or underlined.
  auto captionRow = [&] {
    QFont f = body;
    f.setBold(true);
    f.setUnderline(true);
    p.setFont(f);
    for (int c = 0; c < 10; ++c) {
      const QString t = QString::fromLatin1(kCaptions[c]);
      if (c == 1 || c == 3)
        p.drawText(stop(c), y, t);
      else
        page.DrawRight(t, stop(c + 1) - 2, y);
    }
    p.setFont(body);
    y += page.LineHeight();
  };
  y += page.LineHeight();
  captionRow();
  // Reads the grid's cells, so the rows print in the order now on screen.
  for (int r = 0; r < grid_->rowCount(); ++r) {
    // Breaks before a row that would enter the last line of the page, which stays free as a
    // margin. The headings are repeated at the top of the new page.
    if (y + page.LineHeight() > page.Height() - page.LineHeight()) {
      device.newPage();
      y = page.Inches(0.5);
      captionRow();
    }
    for (int c = 0; c < 10; ++c) {
      const QString t = grid_->Cell(r, c);
      if (c == 1)
        p.drawText(stop(c), y, t);
      else
        page.DrawRight(t, stop(c + 1), y);
    }
    y += page.LineHeight();
  }
}
