/*
 * Asks how ticks become bars and copies the answer into a chart box's settings. RunGenTickSetup
 * drives it: the constructor builds the controls and fills them from the ini section,
 * UpdateEnabled keeps the inputs in step with the radio buttons, and accept saves the values
 * before the dialog closes. Only after that are the settings filled, straight from the form's
 * controls. A cancelled dialog changes neither the ini section nor the settings.
 */
#include "window/gentickform.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "chart/box/chartbox.h"
#include "core/settings/vuzezoini.h"
#include "shell/mdi/mdihost.h"
#include "window/chartchildwindow.h"

namespace {

const QString kSection = QStringLiteral("GenTick");

QString TrueFalseText(bool on) { return on ? QStringLiteral("True") : QStringLiteral("False"); }

QSpinBox* Spin(QWidget* parent, int low, int high, const QString& suffix = QString())
{
  auto* s = new QSpinBox(parent);
  s->setRange(low, high);
  s->setSingleStep(1);
  s->setSuffix(suffix);
  return s;
}

}  // namespace

TfrmGenTick::TfrmGenTick(QWidget* parent) : QDialog(parent)
{
  setObjectName(QStringLiteral("TfrmGenTick"));
  setWindowTitle(QStringLiteral("GenTick Setup"));
  setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);
  auto* layout = new QVBoxLayout(this);

  auto* convert = new QGroupBox(QStringLiteral("Convert ticks to bars using"), this);
  auto* grid = new QGridLayout(convert);
  optBarsPerDay = new QRadioButton(QStringLiteral(" Bars per day"), convert);
  optBarsPerDay->setObjectName(QStringLiteral("optBarsPerDay"));
  inpBarsPerDay = Spin(convert, 1, 99);
  inpBarsPerDay->setObjectName(QStringLiteral("inpBarsPerDay"));
  optMinutesPerBar = new QRadioButton(QStringLiteral(" Minutes per bar"), convert);
  optMinutesPerBar->setObjectName(QStringLiteral("optMinutesPerBar"));
  inpMinutesPerBar = Spin(convert, 1, 99);
  inpMinutesPerBar->setObjectName(QStringLiteral("inpMinutesPerBar"));
  grid->addWidget(optBarsPerDay, 0, 0);
  grid->addWidget(inpBarsPerDay, 0, 1);
  grid->addWidget(new QLabel(QStringLiteral("or"), convert), 1, 0);
  grid->addWidget(optMinutesPerBar, 2, 0);
  grid->addWidget(inpMinutesPerBar, 2, 1);
  grid->addWidget(new QLabel(QStringLiteral("(min = 5)"), convert), 2, 2);
  layout->addWidget(convert);

  auto* last = new QGroupBox(QStringLiteral("What to do with last bar"), this);
  auto* lastLayout = new QVBoxLayout(last);
  chkExtendLastBar = new QCheckBox(QStringLiteral("Merge last bar into previous"), last);
  chkExtendLastBar->setObjectName(QStringLiteral("chkExtendLastBar"));
  lastLayout->addWidget(chkExtendLastBar);
  auto* row = new QHBoxLayout;
  lessThan_ = new QLabel(QStringLiteral("bar if last bar is LESS than"), last);
  inpExtendPct = Spin(last, 0, 99, QStringLiteral(" %"));
  inpExtendPct->setObjectName(QStringLiteral("inpExtendPct"));
  ofPrevious_ = new QLabel(QStringLiteral("of the previous bar."), last);
  row->addWidget(lessThan_);
  row->addWidget(inpExtendPct);
  row->addWidget(ofPrevious_);
  lastLayout->addLayout(row);
  layout->addWidget(last);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel |
                                           QDialogButtonBox::Help, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);

  const TVuZezoIni vz;
  chkExtendLastBar->setChecked(vz.ReadTrueFalse(kSection, QStringLiteral("Extend last bar"), true));
  // The spin box limits what it is given to its range, so a stored 150 would show as 99.
  inpExtendPct->setValue(vz.ReadInt(kSection, QStringLiteral("Extend Percent"), 10));
  const bool perDay = vz.ReadTrueFalse(kSection, QStringLiteral("Is Bars per day"), true);
  optBarsPerDay->setChecked(perDay);
  optMinutesPerBar->setChecked(!perDay);
  inpBarsPerDay->setValue(vz.ReadInt(kSection, QStringLiteral("Bars per day"), 10));
  inpMinutesPerBar->setValue(vz.ReadInt(kSection, QStringLiteral("Minutes per bar"), 10));
  // The two radio buttons share a parent and exclude each other, so a change in either direction
  // toggles this one and a single connection is enough.
  connect(optBarsPerDay, &QRadioButton::toggled, this, [this] { UpdateEnabled(); });
  // The values were loaded before the signal was connected, so the first enabled state has to be
  // set by hand.
  UpdateEnabled();
}

void TfrmGenTick::UpdateEnabled()
{
  // The merge controls go with minutes per bar only; with bars per day the percentage is fixed in
  // RunGenTickSetup.
  const bool minutes = optMinutesPerBar->isChecked();
  inpBarsPerDay->setEnabled(!minutes);
  for (QWidget* w : std::initializer_list<QWidget*>{chkExtendLastBar, inpExtendPct, lessThan_, ofPrevious_,
                                                     inpMinutesPerBar})
    w->setEnabled(minutes);
}

void TfrmGenTick::accept()
{
  TVuZezoIni vz;
  // Inputs that are disabled at the moment are saved too, so the values of the other mode are
  // still there the next time.
  vz.WriteKeys(kSection, {{QStringLiteral("Extend last bar"), TrueFalseText(chkExtendLastBar->isChecked())},
                          {QStringLiteral("Extend Percent"), QString::number(inpExtendPct->value())},
                          {QStringLiteral("Is Bars per day"), TrueFalseText(optBarsPerDay->isChecked())},
                          {QStringLiteral("Bars per day"), QString::number(inpBarsPerDay->value())},
                          {QStringLiteral("Minutes per bar"), QString::number(inpMinutesPerBar->value())}});
  QDialog::accept();
}

bool RunGenTickSetup(TChartChildWindow& window)
{
  TfrmGenTick form(&window);
  if (form.exec() != QDialog::Accepted) {
    window.Host().CancelTool();
    return false;
  }
  TChartBoxSettings& s = window.ChartBox()->Settings();
  s.GenTickIsDay = true;
  s.GenTickIsBarsPerDay = form.optBarsPerDay->isChecked();
  // One field holds either count, and GenTickIsBarsPerDay tells which it is, so the two must be
  // set together.
  s.GenTickBars = s.GenTickIsBarsPerDay ? form.inpBarsPerDay->value() : form.inpMinutesPerBar->value();
  // An unchecked merge box is passed on as 0 percent. With minutes chosen, 5 minutes and a checked
  // 10 % give 5 and 10.
  s.GenTickExtendPct = form.chkExtendLastBar->isChecked() ? form.inpExtendPct->value() : 0;
  // Bars per day overrides whatever the merge controls hold: 10 bars with a checked 10 % give 10
  // and 99.
  if (s.GenTickIsBarsPerDay)
    s.GenTickExtendPct = 99;
  return true;
}
