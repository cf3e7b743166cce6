/*
 * Lets the user set up a trailing ATR line and places it on a chart box as that box's
 * ciMonotonicATR indicator. Bind comes first: it takes over the settings of an existing indicator
 * and sets the start bar. All stepping then ends in MoveTo, which keeps the start bar, the marker
 * and the enabled buttons in step. Accepting updates the existing indicator or creates one, and
 * removing clears it.
 */
#include "analysis/indicators/atralertform.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolButton>

#include "analysis/indicators/priceindicators.h"
#include "chart/box/chartbox.h"
#include "chart/box/hotbar.h"
#include "core/data/chart.h"
#include "core/log/messages.h"
#include "core/time/dateformat.h"
#include "timing/swings/swingsmanager.h"

namespace {
// With auto-repeat Qt sends clicked again and again while the button is held, so one click handler
// also serves continuous stepping.
QToolButton* Stepper(const QString& text, const QString& hint, QWidget* parent)
{
  auto* b = new QToolButton(parent);
  b->setText(text);
  b->setToolTip(hint);
  b->setAutoRepeat(true);
  return b;
}
}  // namespace

// The class gives its widget pointers no initial value, so each must be created here before Bind
// or UpdateControls uses it.
TfrmTIMonotonicATR::TfrmTIMonotonicATR(QWidget* parent)
  : TOptionDialog(parent, QStringLiteral("ATR Alert"))
{
  auto* grid = new QGridLayout;
  Body()->addLayout(grid);
  length_ = new QSpinBox(this);
  length_->setRange(1, 999);
  length_->setValue(10);
  auto* lengthLabel = new QLabel(QStringLiteral("&Length"), this);
  lengthLabel->setBuddy(length_);
  grid->addWidget(lengthLabel, 0, 0);
  grid->addWidget(length_, 0, 1);
  factor_ = new QLineEdit(QStringLiteral("1.0"), this);
  grid->addWidget(new QLabel(QStringLiteral("Factor"), this), 1, 0);
  grid->addWidget(factor_, 1, 1);
  bull_ = new QRadioButton(QStringLiteral("Bull"), this);
  bear_ = new QRadioButton(QStringLiteral("Bear"), this);
  // Both buttons have the same parent, so Qt makes them exclusive and checking one clears the
  // other.
  bull_->setChecked(true);
  grid->addWidget(bull_, 2, 0);
  grid->addWidget(bear_, 2, 1);

  auto* steps = new QHBoxLayout;
  Body()->addLayout(steps);
  prevPivot_ = Stepper(QStringLiteral("|<"), QStringLiteral("Previous Primary Pivot"), this);
  prevBar_ = Stepper(QStringLiteral("<"), QStringLiteral("Previous Bar"), this);
  date_ = new QLabel(this);
  date_->setMinimumWidth(160);
  date_->setAlignment(Qt::AlignCenter);
  nextBar_ = Stepper(QStringLiteral(">"), QStringLiteral("Next Bar"), this);
  nextPivot_ = Stepper(QStringLiteral(">|"), QStringLiteral("Next Primary Pivot"), this);
  for (QWidget* w : {static_cast<QWidget*>(prevPivot_), static_cast<QWidget*>(prevBar_),
                     static_cast<QWidget*>(date_), static_cast<QWidget*>(nextBar_),
                     static_cast<QWidget*>(nextPivot_)})
    steps->addWidget(w);
  connect(prevBar_, &QToolButton::clicked, this, [this] { StepBar(-1); });
  connect(nextBar_, &QToolButton::clicked, this, [this] { StepBar(1); });
  connect(prevPivot_, &QToolButton::clicked, this, [this] { StepPivot(false); });
  connect(nextPivot_, &QToolButton::clicked, this, [this] { StepPivot(true); });

  auto* line = new QHBoxLayout;
  Body()->addLayout(line);
  showSwings_ = new QPushButton(QStringLiteral("Show Swings"), this);
  remove_ = new QPushButton(QStringLiteral("Remove"), this);
  line->addWidget(showSwings_);
  line->addWidget(remove_);
  line->addStretch();
  connect(showSwings_, &QPushButton::clicked, this, [this] { ShowSwings(); });
  connect(remove_, &QPushButton::clicked, this, [this] { Remove(); });
  trigger_ = new QLabel(this);
  Body()->addWidget(trigger_);
}

TSwingsManager* TfrmTIMonotonicATR::Swings() const
{
  // Null covers both no box and a swings layer of another type, so callers need one test.
  return box_ ? dynamic_cast<TSwingsManager*>(box_->SwingsLayer()) : nullptr;
}

int TfrmTIMonotonicATR::ShowForChart(TQvChartBox* box)
{
  Bind(box);
  return exec();
}

void TfrmTIMonotonicATR::Bind(TQvChartBox* box)
{
  box_ = box;
  const TChart* chart = box ? box->Chart() : nullptr;
  // Bars count from 1, so 0 means there is no start bar.
  startBar_ = chart ? chart->BarCount() : 0;
  if (auto* a = box ? dynamic_cast<TTIMonotonicATRAnalysis*>(box->IndicatorLayer(ciMonotonicATR))
                    : nullptr) {
    const TTrailingATRParams& p = a->Params();
    length_->setValue(p.length);
    factor_->setText(QString::number(p.factor));
    bull_->setChecked(p.bull);
    bear_->setChecked(!p.bull);
    // The stored date is turned back into a bar and held to the chart: with 200 bars, a result of
    // 0 becomes 1 and 230 becomes 200.
    if (chart)
      startBar_ = qBound(1, chart->BarOfDate(p.startDate), chart->BarCount());
  }
  BindStepping();
}

void TfrmTIMonotonicATR::BindStepping()
{
  const TSwingsManager* swings = Swings();
  // ShowSwings changes one of these conditions, so it calls this method again to work out the flag
  // anew.
  useMarker_ = box_ && box_->Chart() && swings && swings->HasPrimary() && swings->SwingsShown();
  if (useMarker_) {
    box_->Marker()->Show();
    box_->Marker()->MoveTo(&box_->Chart()->Bar(startBar_));
  }
  UpdateControls();
}

void TfrmTIMonotonicATR::MoveTo(int32_t bar)
{
  const TChart* chart = box_ ? box_->Chart() : nullptr;
  // A bar outside the chart is ignored, not clamped: stepping back from bar 1 asks for 0 and
  // nothing moves.
  if (!chart || bar < 1 || bar > chart->BarCount())
    return;
  startBar_ = bar;
  if (useMarker_)
    box_->Marker()->MoveTo(&chart->Bar(bar));
  UpdateControls();
}

void TfrmTIMonotonicATR::StepBar(int delta) { MoveTo(startBar_ + delta); }

void TfrmTIMonotonicATR::StepPivot(bool next)
{
  const TSwingsManager* swings = Swings();
  // The flag is set only with a box and a chart present, so both are used below without a test.
  if (!useMarker_ || !swings)
    return;
  const TBar& bar = box_->Chart()->Bar(startBar_);
  const int32_t pivot = next ? swings->PrimaryPivotAfter(bar) : swings->PrimaryPivotBefore(bar);
  // A result of 0 or less is taken as no pivot on that side, and the start bar stays.
  if (pivot > 0)
    MoveTo(pivot);
}

void TfrmTIMonotonicATR::ShowSwings()
{
  TSwingsManager* swings = Swings();
  if (!swings)
    return;
  // Must come before BindStepping, which turns the marker on only if the swings are already shown.
  swings->SetSwingsShown(true);
  box_->Marker()->Show();
  box_->Invalidate();
  BindStepping();
}

void TfrmTIMonotonicATR::UpdateControls()
{
  const TChart* chart = box_ ? box_->Chart() : nullptr;
  const int32_t last = chart ? chart->BarCount() : 0;
  date_->setText(chart && startBar_ >= 1 ? chart->BarLongDateText(startBar_) : QString());
  // The limits match what MoveTo accepts: at bar 200 of 200 the previous button works and the next
  // one is off.
  prevBar_->setEnabled(startBar_ > 1);
  nextBar_->setEnabled(startBar_ < last);
  prevPivot_->setEnabled(useMarker_);
  nextPivot_->setEnabled(useMarker_);
  const TSwingsManager* swings = Swings();
  showSwings_->setEnabled(swings && !swings->SwingsShown());
}

void TfrmTIMonotonicATR::SetTriggerTime(TDateTime time)
{
  // A time of 0 or less empties the label.
  trigger_->setText(time > 0 ? QStringLiteral("Alert Triggered ") +
                                   FormatDateTime(QStringLiteral("c"), time)
                             : QString());
}

void TfrmTIMonotonicATR::accept()
{
  // An unfinished length keeps the dialog open with the cursor in that field.
  if (!length_->hasAcceptableInput()) {
    length_->setFocus();
    return;
  }
  const TChart* chart = box_ ? box_->Chart() : nullptr;
  if (chart && startBar_ >= 1) {
    TTrailingATRParams p;
    p.length = length_->value();
    bool ok = false;
    p.factor = factor_->text().trimmed().toDouble(&ok);
    // A factor that is no number, such as "abc", becomes 1.0 and does not hold the dialog open.
    if (!ok)
      p.factor = 1.0;
    p.bull = bull_->isChecked();
    // Kept as a date, since bar numbers shift when earlier bars are loaded; Bind finds the bar
    // again from the date.
    p.startDate = chart->Bar(startBar_).Date;
    auto* a = dynamic_cast<TTIMonotonicATRAnalysis*>(box_->IndicatorLayer(ciMonotonicATR));
    if (a) {
      // The dialog has no field for the alert, so its state is carried over into the new record.
      p.alertActive = a->AlertActive();
      a->SetParameters(p);
    } else {
      box_->SetIndicator(ciMonotonicATR,
                         std::make_unique<TTIMonotonicATRAnalysis>(box_->View(), p));
    }
    box_->Invalidate();
  }
  done(mrOk);
}

void TfrmTIMonotonicATR::Remove()
{
  if (box_) {
    box_->SetIndicator(ciMonotonicATR, nullptr);
    box_->Invalidate();
  }
  // Closes directly, because accept would put the indicator back.
  done(mrCancel);
}
