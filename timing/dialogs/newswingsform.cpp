/*
 * Builds the primary or reference swings of a chart box while the user changes the minimum bars,
 * the percent or the use of closes. Each change runs Build, which hands the values to the box's
 * swings manager, redraws the chart and remembers them in values_ for the series shown. Switching
 * the radio buttons brings back the remembered values of the other series and builds it. suppress_
 * keeps the control signals from building while code fills the controls. Save stores the series
 * from the values of the last build.
 */
#include "timing/dialogs/newswingsform.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "chart/box/chartbox.h"
#include "core/data/chart.h"
#include "timing/dialogs/swingdialogs.h"
#include "timing/swings/swingsmanager.h"

TNewSwingsForm::TNewSwingsForm(TQvChartBox* box, QWidget* parent) : QDialog(parent), box_(box)
{
  setWindowTitle(QStringLiteral("Manual Swings"));
  auto* layout = new QVBoxLayout(this);
  auto* radios = new QHBoxLayout;
  primaryRadio_ = new QRadioButton(QStringLiteral("Primary"), this);
  referenceRadio_ = new QRadioButton(QStringLiteral("Reference"), this);
  radios->addWidget(primaryRadio_);
  radios->addWidget(referenceRadio_);
  layout->addLayout(radios);
  auto* form = new QFormLayout;
  minBarsEdit_ = new QSpinBox(this);
  minBarsEdit_->setRange(1, 999);
  minBarsEdit_->setValue(5);
  pctEdit_ = new QDoubleSpinBox(this);
  pctEdit_->setRange(0.01, 99.99);
  pctEdit_->setDecimals(2);
  pctEdit_->setSingleStep(1);
  useCloses_ = new QCheckBox(QStringLiteral("Use Closes"), this);
  form->addRow(QStringLiteral("Min Bars:"), minBarsEdit_);
  form->addRow(QStringLiteral("Minimum Swing %"), pctEdit_);
  form->addRow(useCloses_);
  layout->addLayout(form);
  auto* buttons = new QHBoxLayout;
  AddChartViewButtons(buttons, this, box_);
  buttons->addStretch();
  cmdSave_ = new QPushButton(QStringLiteral("&Save"), this);
  // Stays disabled until Build has handed a series to the manager.
  cmdSave_->setEnabled(false);
  auto* close = new QPushButton(QStringLiteral("&Close"), this);
  close->setToolTip(QStringLiteral("Close and keep manual swings on chart"));
  auto* help = new QPushButton(QStringLiteral("&Help"), this);
  buttons->addWidget(cmdSave_);
  buttons->addWidget(close);
  buttons->addWidget(help);
  layout->addLayout(buttons);
  // Closing undoes nothing: the swings were applied to the chart as the values changed.
  connect(close, &QPushButton::clicked, this, &QDialog::accept);
  connect(cmdSave_, &QPushButton::clicked, this, [this] { Save(); });
  connect(minBarsEdit_, &QSpinBox::valueChanged, this, [this] { Build(); });
  connect(pctEdit_, &QDoubleSpinBox::valueChanged, this, [this] { Build(); });
  connect(useCloses_, &QCheckBox::toggled, this, [this] { Build(); });
  // The two radio buttons exclude each other, so this one toggles on a switch in either direction
  // and one connection is enough.
  connect(primaryRadio_, &QRadioButton::toggled, this, [this] { SwitchSeries(); });

  suppress_ = true;
  if (const TSwingsManager* m = box_ ? box_->SwingsManager() : nullptr) {
    const bool hasP = m->HasPrimary(), hasR = m->HasReference();
    // The manager holds a fraction and the field shows percent: 0.05 becomes 5.00. A series that
    // does not exist yet starts with 1 bar and 1 percent.
    values_[0] = {hasP ? m->PrimaryMinBars() : 1, hasP ? m->PrimarySwingFraction() * 100.0 : 1.0,
                  hasP && m->PrimaryUseCloses()};
    values_[1] = {hasR ? m->ReferenceMinBars() : 1, hasR ? m->ReferenceSwingFraction() * 100.0 : 1.0,
                  hasR && m->ReferenceUseCloses()};
  }
  ShowValues(values_[0]);
  suppress_ = false;
}

// Tests the reference button, so that the primary series counts as chosen while neither button is
// checked, as in the constructor.
bool TNewSwingsForm::Primary() const { return !referenceRadio_->isChecked(); }

// Each setter can emit a change signal that leads to Build; callers set suppress_ around this
// call, otherwise a half-filled set of values would be built and remembered.
void TNewSwingsForm::ShowValues(const TSeriesValues& v)
{
  minBarsEdit_->setValue(v.minBars);
  pctEdit_->setValue(v.pct);
  useCloses_->setChecked(v.useCloses);
}

void TNewSwingsForm::showEvent(QShowEvent* event)
{
  suppress_ = true;
  primaryRadio_->setChecked(true);
  QFont bold = primaryRadio_->font();
  bold.setBold(true);
  primaryRadio_->setFont(bold);
  currentMinBars_ = minBarsEdit_->value();
  currentPct_ = pctEdit_->value();
  suppress_ = false;
  Build();
  QDialog::showEvent(event);
}

void TNewSwingsForm::SwitchSeries()
{
  QFont bold = primaryRadio_->font();
  bold.setBold(true);
  QFont normal = bold;
  normal.setBold(false);
  primaryRadio_->setFont(Primary() ? bold : normal);
  referenceRadio_->setFont(Primary() ? normal : bold);
  // The fields still show the series just left. Loading the other one under suppress_ leaves a
  // single Build, run once all three values are in place.
  suppress_ = true;
  ShowValues(values_[Primary() ? 0 : 1]);
  suppress_ = false;
  Build();
}

void TNewSwingsForm::Build()
{
  // Without a box, a chart and a manager the controls still work, but nothing is built or
  // remembered and Save stays disabled.
  if (suppress_ || !box_ || !box_->Chart() || !box_->SwingsManager())
    return;
  currentMinBars_ = minBarsEdit_->value();
  currentPct_ = pctEdit_->value();
  TSwingParams p;
  p.MinBars = currentMinBars_;
  p.SwingPct = float(currentPct_);
  // The update parameters start out equal to the values the series is built with.
  p.UpdateMinBars = currentMinBars_;
  p.UpdatePct = float(currentPct_);
  p.UseCloses = useCloses_->isChecked();
  p.IsATR = false;
  box_->SwingsManager()->ApplyDefinition(box_->Chart()->ChartNo(), box_->IntervalLetter(), Primary(), p);
  box_->MarkLastSwing();
  box_->Invalidate();
  cmdSave_->setEnabled(true);
  // Keeps the values per series, so that edits survive a switch to the other series and back.
  values_[Primary() ? 0 : 1] = {currentMinBars_, currentPct_, p.UseCloses};
}

int32_t TNewSwingsForm::Save()
{
  TSwingsManager* m = box_ ? box_->SwingsManager() : nullptr;
  if (!m)
    return -1;
  // The update parameters are set before SaveSeriesAs, so the manager has the last built values
  // when it stores the series.
  if (Primary()) {
    m->SetPrimaryUpdateMinBars(currentMinBars_);
    m->SetPrimaryUpdatePct(currentPct_);
  } else {
    m->SetReferenceUpdateMinBars(currentMinBars_);
    m->SetReferenceUpdatePct(currentPct_);
  }
  return m->SaveSeriesAs(Primary());
}
