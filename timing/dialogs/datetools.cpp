/*
 * Three floating tool windows measure swings, the time between two bars and the dates around one
 * bar. TDateToolForm handles opening and hiding: it takes the active chart box from the host, sets
 * the tool's mouse mode, calls Prepare, and undoes the mode afterwards. Bars arrive through
 * BarClicked or SetReferenceBar and are looked up in the box stored at opening. In the two grid
 * tools counter_ says what the next click means, and Clear sets it back to 1. SetHost has to run
 * before a window is shown, or the tool has no chart.
 */
#include "timing/dialogs/datetools.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QHideEvent>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QSpinBox>
#include <QVBoxLayout>
#include <cmath>

#include "chart/view/qvstate.h"
#include "core/data/chart.h"
#include "core/log/log.h"
#include "core/time/dateformat.h"
#include "core/widgets/qvgrid.h"
#include "timing/swings/swingsmanager.h"

namespace {

TDateToolHost& Host()
{
  static TDateToolHost host;
  return host;
}

// Dates to whole days, halves to even.
int32_t WholeDays(double days) { return static_cast<int32_t>(std::nearbyint(days)); }

// Scroll bars are off and rows are 20 pixels high, so whoever makes a grid must size it to its
// content, as the callers do with 20 per row plus 4.
TQvGrid* MakeGrid(QWidget* parent, int rows, int cols)
{
  auto* g = new TQvGrid(parent);
  g->setRowCount(rows);
  g->setColumnCount(cols);
  g->horizontalHeader()->hide();
  g->verticalHeader()->hide();
  g->setEditTriggers(QAbstractItemView::NoEditTriggers);
  g->setSelectionMode(QAbstractItemView::NoSelection);
  g->verticalHeader()->setDefaultSectionSize(20);
  g->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  g->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  return g;
}

// "Clear" and "Close" at the right edge, 5 pixels apart.
QHBoxLayout* ButtonRow(QDialog* form, QPushButton*& clear)
{
  auto* row = new QHBoxLayout;
  row->setSpacing(5);
  row->addStretch();
  clear = new QPushButton(QStringLiteral("Clear"), form);
  auto* close = new QPushButton(QStringLiteral("Close"), form);
  // Push buttons in a dialog are auto-default, so without this the Enter key could press one of
  // them.
  clear->setAutoDefault(false);
  close->setAutoDefault(false);
  row->addWidget(close);
  row->addWidget(clear);
  QObject::connect(close, &QPushButton::clicked, form, &QDialog::close);
  return row;
}

// 15 against 10 gives 1.500; a zero divisor gives an empty cell instead of a division.
QString Ratio(double num, double den)
{
  return den != 0 ? QString::asprintf("%.3f", num / den) : QString();
}

}  // namespace

// --- shared ------------------------------------------------------------------

void TDateToolForm::SetHost(TDateToolHost host) { Host() = std::move(host); }

TDateToolForm::TDateToolForm(uint8_t mode, QWidget* parent) : QDialog(parent, Qt::Tool), mode_(mode)
{
  setModal(false);
}

bool TDateToolForm::CalendarDays() const { return box_ && box_->State().CalendarDays(); }

// Spontaneous events come from the window system, for instance when a minimised window is
// restored, and do not count as opening. open_ makes the BeginToolWindow and EndToolWindow hooks
// run in pairs.
void TDateToolForm::showEvent(QShowEvent* event)
{
  QDialog::showEvent(event);
  if (event->spontaneous() || open_)
    return;
  open_ = true;
  // The box is fetched anew at each opening and kept until the next one, and it must be set before
  // Prepare, which reads the day mode from it. Making another chart active meanwhile does not
  // change it.
  box_ = Host().ActiveBox ? Host().ActiveBox() : nullptr;
  if (Host().BeginToolWindow)
    Host().BeginToolWindow();
  if (box_)
    box_->State().SetMouseMode(mode_);
  Prepare();
}

void TDateToolForm::hideEvent(QHideEvent* event)
{
  QDialog::hideEvent(event);
  if (event->spontaneous() || !open_)
    return;
  open_ = false;
  // The mode is reset only if it is still this tool's own, so a tool opened later on the same
  // chart does not lose its mode when this one hides.
  if (box_ && box_->State().MouseMode() == mode_)
    box_->State().SetMouseMode(mmDefault);
  if (Host().EndToolWindow)
    Host().EndToolWindow();
}

// --- Compare Two Swings ------------------------------------------------------

namespace {
// These pointers own the forms until FreeInstance deletes the form and clears the pointer, after
// which Instance builds a new one.
TCompareTwoSwingsForm* compareInstance = nullptr;
TTimeBetweenDatesForm* betweenInstance = nullptr;
TfrmFuturePastDates* futureInstance = nullptr;
}  // namespace

TCompareTwoSwingsForm* TCompareTwoSwingsForm::Instance()
{
  if (!compareInstance)
    compareInstance = new TCompareTwoSwingsForm;
  return compareInstance;
}

TCompareTwoSwingsForm* TCompareTwoSwingsForm::Existing() { return compareInstance; }

void TCompareTwoSwingsForm::FreeInstance()
{
  delete compareInstance;
  compareInstance = nullptr;
}

TCompareTwoSwingsForm::TCompareTwoSwingsForm(QWidget* parent) : TDateToolForm(mmPickCompareSwings, parent)
{
  setObjectName(QStringLiteral("TCompareTwoSwingsForm"));
  setWindowTitle(QStringLiteral("Compare Two Swings"));
  auto* layout = new QVBoxLayout(this);
  prompt_ = new QLabel(this);
  prompt_->setObjectName(QStringLiteral("Prompt"));
  layout->addWidget(prompt_);
  grid_ = MakeGrid(this, 4, 8);
  grid_->setObjectName(QStringLiteral("Grid"));
  grid_->setColumnWidth(0, 55);
  for (int c = 1; c < 8; ++c)
    grid_->setColumnWidth(c, c <= 2 ? 80 : c == 3 ? 50 : 72);
  // The column widths add up to 55 + 160 + 50 + 288 = 553, and 4 more pixels make 557; four rows
  // of 20 plus 4 give 84. New widths have to be entered here too.
  grid_->setFixedSize(55 + 2 * 80 + 50 + 4 * 72 + 4, 4 * 20 + 4);
  layout->addWidget(grid_);
  QPushButton* clear = nullptr;
  layout->addLayout(ButtonRow(this, clear));
  connect(clear, &QPushButton::clicked, this, &TCompareTwoSwingsForm::Clear);
}

QString TCompareTwoSwingsForm::Prompt() const { return prompt_->text(); }

// Runs at each opening, since the unit of the time column depends on the chart's day mode. Ending
// in Clear, it discards an earlier measurement.
void TCompareTwoSwingsForm::Prepare()
{
  const QStringList captions = {QString(),
                                QStringLiteral("1st Pivot"),
                                QStringLiteral("2nd Pivot"),
                                CalendarDays() ? QStringLiteral("CDs") : QStringLiteral("Bars"),
                                QStringLiteral("1st Price"),
                                QStringLiteral("2nd Price"),
                                QStringLiteral("P Range"),
                                QStringLiteral("P% Chg")};
  for (int c = 1; c < 8; ++c)
    grid_->SetCell(0, c, captions[c]);
  grid_->SetCell(1, 0, QStringLiteral("Swing 1"));
  grid_->SetCell(2, 0, QStringLiteral("Swing 2"));
  grid_->SetCell(3, 0, QStringLiteral("Sw 2/1"));
  Clear();
}

// Keeps the caption row and the label column. counter_ is the row the next swing goes to: 1, then
// 2, and 3 once both are in, when clicks are ignored.
void TCompareTwoSwingsForm::Clear()
{
  prompt_->setText(QStringLiteral("Click on bar to select first swing."));
  for (int r = 1; r < 4; ++r)
    for (int c = 1; c < 8; ++c)
      grid_->SetCell(r, c, QString());
  counter_ = 1;
}

void TCompareTwoSwingsForm::BarClicked(int32_t bar)
{
  if (counter_ > 2 || !box_ || !box_->Chart())
    return;
  const TSwingsManager* swings = box_->SwingsManager();
  int32_t startBar = 0, endBar = 0;
  bool startIsHigh = false, startIsLow = false;
  // No swing there (before the first or after the last pivot): nothing to measure.
  if (!swings || !swings->SwingAtBar(bar, startBar, startIsHigh, endBar, startIsLow))
    return;
  const TChart& chart = *box_->Chart();
  const TBar& s = chart.Bar(startBar);
  const TBar& e = chart.Bar(endBar);
  const int i = counter_ - 1;
  // Calendar mode rounds both dates to whole days before subtracting, so a time of day leaves no
  // fraction; bar mode subtracts bar numbers.
  time_[i] = CalendarDays() ? WholeDays(e.Date) - WholeDays(s.Date) : endBar - startBar;
  // A swing that starts at a high runs down, from that bar's High to the end bar's Low; otherwise
  // it runs from Low to High. From 110 to 100 the range is -10 and the change -10 / 110 * 100 =
  // -9.09%.
  const float first = startIsHigh ? s.High : s.Low;
  const float second = startIsHigh ? e.Low : e.High;
  range_[i] = double(second) - double(first);
  // A start price of 0 has no percentage, so its cell and the ratio built on it stay empty.
  hasChange_[i] = first != 0;
  change_[i] = hasChange_[i] ? range_[i] / first * 100 : 0;
  const int row = counter_;
  grid_->SetCell(row, 1, chart.BarDateText(startBar));
  grid_->SetCell(row, 2, chart.BarDateText(endBar));
  grid_->SetCell(row, 3, QString::number(time_[i]));
  grid_->SetCell(row, 4, chart.FormatPrice(false, false, first).trimmed());
  grid_->SetCell(row, 5, chart.FormatPrice(false, false, second).trimmed());
  grid_->SetCell(row, 6, chart.FormatPrice(false, false, float(range_[i])).trimmed());
  grid_->SetCell(row, 7, hasChange_[i] ? QString::asprintf("%.2f%%", change_[i]) : QString());
  ++counter_;
  if (counter_ == 2) {
    prompt_->setText(QStringLiteral("Click on bar to select second swing."));
  } else {
    prompt_->setText(QString());
    FillRatios();
  }
}

// Divides the second swing by the first, keeping signs. If swing 1 goes from 110 to 100 and swing
// 2 from 100 to 115, the range gives 15 / -10 = -1.500 and the percentage 15 / -9.09 = -1.650.
void TCompareTwoSwingsForm::FillRatios()
{
  grid_->SetCell(3, 3, Ratio(time_[1], time_[0]));
  grid_->SetCell(3, 6, Ratio(range_[1], range_[0]));
  grid_->SetCell(3, 7, hasChange_[0] && hasChange_[1] ? Ratio(change_[1], change_[0]) : QString());
}

// --- Time Between Dates ------------------------------------------------------

TTimeBetweenDatesForm* TTimeBetweenDatesForm::Instance()
{
  if (!betweenInstance)
    betweenInstance = new TTimeBetweenDatesForm;
  return betweenInstance;
}

TTimeBetweenDatesForm* TTimeBetweenDatesForm::Existing() { return betweenInstance; }

void TTimeBetweenDatesForm::FreeInstance()
{
  delete betweenInstance;
  betweenInstance = nullptr;
}

TTimeBetweenDatesForm::TTimeBetweenDatesForm(QWidget* parent) : TDateToolForm(mmPickTimeBetweenDates, parent)
{
  setObjectName(QStringLiteral("TTimeBetweenDatesForm"));
  setWindowTitle(QStringLiteral("Time Between Dates"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(5, 5, 5, 5);
  prompt_ = new QLabel(this);
  prompt_->setObjectName(QStringLiteral("Prompt"));
  layout->addWidget(prompt_);
  grid_ = MakeGrid(this, 2, 6);
  grid_->setObjectName(QStringLiteral("Grid"));
  layout->addWidget(grid_);
  QPushButton* clear = nullptr;
  layout->addLayout(ButtonRow(this, clear));
  connect(clear, &QPushButton::clicked, this, &TTimeBetweenDatesForm::Clear);
}

QString TTimeBetweenDatesForm::Prompt() const { return prompt_->text(); }

void TTimeBetweenDatesForm::Prepare()
{
  const bool days = CalendarDays();
  const bool intraday = box_ && box_->IsIntraday();
  // Six columns mean calendar days and three mean bars; BarClicked later takes the column count as
  // the sign of the mode.
  const int cols = days ? 6 : 3;
  grid_->setColumnCount(cols);
  // Bar mode fits 238 pixels, calendar-day mode 466.
  const int dateWidth = days ? 110 : 92;
  // In bar mode the first three apply: 92 + 92 + 40 = 224, plus 4 for the grid and 5 for each side
  // margin is 238. In calendar mode the six add up to 440.
  const int widths[6] = {dateWidth, dateWidth, days ? 50 : 40, 50, 60, 60};
  int total = 0;
  for (int c = 0; c < cols; ++c) {
    grid_->setColumnWidth(c, widths[c]);
    total += widths[c];
  }
  grid_->setFixedSize(total + 4, 2 * 20 + 4);
  const QStringList captions = {intraday ? QStringLiteral("1st Date-Time") : QStringLiteral("1st Date"),
                                intraday ? QStringLiteral("2nd Date-Time") : QStringLiteral("2nd Date"),
                                QStringLiteral("Bars"),
                                QStringLiteral("CDs"),
                                QStringLiteral("Weeks"),
                                QStringLiteral("Months")};
  for (int c = 0; c < cols; ++c)
    grid_->SetCell(0, c, captions[c]);
  setFixedWidth(days ? 466 : 238);
  setFixedHeight(sizeHint().height());
  Clear();
}

void TTimeBetweenDatesForm::Clear()
{
  prompt_->setText(QStringLiteral("Click on first bar."));
  for (int c = 0; c < grid_->columnCount(); ++c)
    grid_->SetCell(1, c, QString());
  counter_ = 1;
}

// The first click stores a bar, the second measures from it, and further ones are ignored until
// Clear. Picking the later bar first gives negative numbers: 20 and then 12 shows -8 bars.
void TTimeBetweenDatesForm::BarClicked(int32_t bar)
{
  if (counter_ > 2 || !box_ || !box_->Chart())
    return;
  const TChart& chart = *box_->Chart();
  if (counter_ == 1) {
    first_ = bar;
    grid_->SetCell(1, 0, chart.BarDateText(bar));
    prompt_->setText(QStringLiteral("Click on second bar."));
    counter_ = 2;
    return;
  }
  second_ = bar;
  grid_->SetCell(1, 1, chart.BarDateText(bar));
  prompt_->setText(QString());
  counter_ = 3;
  grid_->SetCell(1, 2, QString::number(second_ - first_));
  if (grid_->columnCount() == 6) {
    const int32_t days = WholeDays(chart.Bar(second_).Date - chart.Bar(first_).Date);
    grid_->SetCell(1, 3, QString::number(days));
    // Dividing by 7.0 and 30.0 keeps the fraction: 45 days show as 6.4 weeks and 1.5 months, a
    // month being taken as 30 days.
    grid_->SetCell(1, 4, QString::asprintf("%.1f", days / 7.0));
    grid_->SetCell(1, 5, QString::asprintf("%.1f", days / 30.0));
  }
}

// --- Future and Past Dates ---------------------------------------------------

TfrmFuturePastDates* TfrmFuturePastDates::Instance()
{
  if (!futureInstance)
    futureInstance = new TfrmFuturePastDates;
  return futureInstance;
}

TfrmFuturePastDates* TfrmFuturePastDates::Existing() { return futureInstance; }

void TfrmFuturePastDates::FreeInstance()
{
  delete futureInstance;
  futureInstance = nullptr;
}

TfrmFuturePastDates::TfrmFuturePastDates(QWidget* parent) : TDateToolForm(mmPickFuturePastDates, parent)
{
  setObjectName(QStringLiteral("TfrmFuturePastDates"));
  setWindowTitle(QStringLiteral("Future and Past Dates"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(QStringLiteral("Click on a bar for the reference date."), this));
  auto* form = new QGridLayout;
  auto value = [this](const char* name) {
    auto* l = new QLabel(this);
    l->setObjectName(QString::fromLatin1(name));
    l->setFrameShape(QFrame::Panel);
    l->setFrameShadow(QFrame::Sunken);
    l->setMinimumWidth(170);
    return l;
  };
  reference_ = value("ReferenceDate");
  before_ = value("DateBefore");
  after_ = value("DateAfter");
  units_ = new QSpinBox(this);
  units_->setObjectName(QStringLiteral("Units"));
  units_->setRange(0, 99999);
  unitLabel_ = new QLabel(QStringLiteral("Bars"), this);
  unitLabel_->setObjectName(QStringLiteral("UnitLabel"));
  form->addWidget(new QLabel(QStringLiteral("Reference Date"), this), 0, 0);
  form->addWidget(reference_, 0, 1, 1, 2);
  form->addWidget(new QLabel(QStringLiteral("Time units"), this), 1, 0);
  form->addWidget(units_, 1, 1);
  form->addWidget(unitLabel_, 1, 2);
  form->addWidget(new QLabel(QStringLiteral("Date before"), this), 2, 0);
  form->addWidget(before_, 2, 1, 1, 2);
  form->addWidget(new QLabel(QStringLiteral("Date after"), this), 3, 0);
  form->addWidget(after_, 3, 1, 1, 2);
  layout->addLayout(form);
  auto* row = new QHBoxLayout;
  row->addStretch();
  auto* help = new QPushButton(QStringLiteral("Help"), this);
  auto* close = new QPushButton(QStringLiteral("Close"), this);
  help->setAutoDefault(false);
  close->setAutoDefault(false);
  row->addWidget(help);
  row->addWidget(close);
  layout->addLayout(row);
  connect(close, &QPushButton::clicked, this, &QDialog::close);
  connect(help, &QPushButton::clicked, this, [] { LogInfo(QStringLiteral("Help topic %1").arg(10005)); });
  connect(units_, &QSpinBox::valueChanged, this, &TfrmFuturePastDates::Recompute);
}

QString TfrmFuturePastDates::UnitText() const { return unitLabel_->text(); }
QString TfrmFuturePastDates::ReferenceDate() const { return reference_->text(); }
QString TfrmFuturePastDates::DateBefore() const { return before_->text(); }
QString TfrmFuturePastDates::DateAfter() const { return after_->text(); }

void TfrmFuturePastDates::Prepare()
{
  // Without a box the letter is 0, which matches no case and leaves the unit at Bars. A daily
  // chart also stays at Bars unless it counts calendar days.
  const char interval = box_ ? box_->IntervalLetter() : 0;
  QString unit = QStringLiteral("Bars");
  if (interval == 'D' && CalendarDays())
    unit = QStringLiteral("CDs");
  else if (interval == 'M')
    unit = QStringLiteral("Months");
  else if (interval == 'W')
    unit = QStringLiteral("Weeks");
  unitLabel_->setText(unit);
  reference_->clear();
  before_->clear();
  after_->clear();
}

void TfrmFuturePastDates::SetReferenceBar(int32_t bar)
{
  referenceBar_ = bar;
  Recompute();
}

void TfrmFuturePastDates::Recompute()
{
  // Bars count from 1, so 0 or less means that no reference has been chosen, and changing the
  // units then shows nothing.
  if (!box_ || !box_->Chart() || referenceBar_ <= 0)
    return;
  const TChart& chart = *box_->Chart();
  const int32_t n = units_->value();
  const TDateTime date = chart.Bar(referenceBar_).Date;
  reference_->setText(chart.BarLongDateText(referenceBar_));
  if (CalendarDays()) {
    // Date values count days, so adding n moves n days on, whether or not there is a bar on that
    // day.
    after_->setText(FormatDateTime(QStringLiteral("ddd d-mmm-yy"), date + n));
    before_->setText(FormatDateTime(QStringLiteral("ddd d-mmm-yy"), date - n));
    return;
  }
  const int32_t later = referenceBar_ + n;
  const int32_t earlier = referenceBar_ - n;
  // An end outside the chart's bars leaves its field empty. From bar 100 with 30 units the two are
  // bars 130 and 70; with 100 units the earlier one would be 0 and stays blank.
  after_->setText(later <= chart.TotalBarCount() ? chart.BarLongDateText(later) : QString());
  before_->setText(earlier > 0 ? chart.BarLongDateText(earlier) : QString());
}
