/*
 * Builds and reads a small dialog with two like groups of settings, one for the primary and one
 * for the reference swings. The caller fills it with SetValues, runs it and, if it was accepted,
 * fetches the numbers with GetValues; the spin boxes hold the values in between.
 */
#include "timing/dialogs/converttomanualswingsform.h"

#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// bars and pct are references to the form's member pointers, which are filled here. The percentage
// gets no start value and so stands at its minimum, 0.01, until SetValues runs.
QGroupBox* SeriesBox(const QString& title, QSpinBox*& bars, QDoubleSpinBox*& pct, QWidget* parent)
{
  auto* box = new QGroupBox(title, parent);
  auto* form = new QFormLayout(box);
  bars = new QSpinBox(box);
  bars->setRange(1, 999);
  bars->setValue(5);
  pct = new QDoubleSpinBox(box);
  pct->setRange(0.01, 99.99);
  pct->setDecimals(2);
  form->addRow(QStringLiteral("Min Bars:"), bars);
  form->addRow(QStringLiteral("Minimum Swing %"), pct);
  return box;
}

}  // namespace

TConvertToManualSwingsForm::TConvertToManualSwingsForm(QWidget* parent) : QDialog(parent)
{
  setWindowTitle(QStringLiteral("Swing updates"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(SeriesBox(QStringLiteral("Primary"), primaryMinBars_, primaryPct_, this));
  referencePanel_ = SeriesBox(QStringLiteral("Reference"), referenceMinBars_, referencePct_, this);
  referencePanel_->setObjectName(QStringLiteral("ReferencePanel"));
  layout->addWidget(referencePanel_);
  auto* buttons = new QHBoxLayout;
  auto* ok = new QPushButton(QStringLiteral("OK"), this);
  ok->setDefault(true);
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
  cancel->setToolTip(QStringLiteral("Close and keep manual swings on chart"));
  auto* help = new QPushButton(QStringLiteral("&Help"), this);
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  buttons->addWidget(help);
  layout->addLayout(buttons);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// The spin boxes clamp what they are given: 0 bars become 1 and 100 percent becomes 99.99.
// Reference values are stored even when their panel is hidden, and adjustSize then fits the window
// to the visible panels.
void TConvertToManualSwingsForm::SetValues(bool hasReference, int32_t primaryMinBars, double primaryPct,
                                           int32_t referenceMinBars, double referencePct)
{
  primaryMinBars_->setValue(primaryMinBars);
  primaryPct_->setValue(primaryPct);
  referenceMinBars_->setValue(referenceMinBars);
  referencePct_->setValue(referencePct);
  referencePanel_->setVisible(hasReference);
  adjustSize();
}

// Returns reference values also when their panel is hidden, so the caller has to remember whether
// there is a reference.
void TConvertToManualSwingsForm::GetValues(int32_t& primaryMinBars, double& primaryPct,
                                           int32_t& referenceMinBars, double& referencePct) const
{
  primaryMinBars = primaryMinBars_->value();
  primaryPct = primaryPct_->value();
  referenceMinBars = referenceMinBars_->value();
  referencePct = referencePct_->value();
}
