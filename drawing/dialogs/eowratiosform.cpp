/*
 * Lets the user choose which Fibonacci ratios a wave projection uses, with one panel per tab. A
 * panel fills its rows from the tab's settings section when it is built, and its buttons change
 * nothing but the ticks. Nothing is stored until SaveSettings makes every panel write its rows
 * back. The captions double as data, since both saving and ticking by value read the numbers from
 * their text.
 */
#include "drawing/dialogs/eowratiosform.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <cmath>

#include "core/settings/vuzezoini.h"
#include "core/text/numberhelpers.h"

namespace {

constexpr float kFixedW13Ratio = 0.236f;

}  // namespace

TEowRatioPanel::TEowRatioPanel(const TEowRatioTab& tab, QWidget* parent) : QWidget(parent), tab_(tab)
{
  const TRatioList list = TRatioList::CreatePrice(tab.Section);
  auto* grid = new QGridLayout(this);
  for (int n = 1; n <= 16; ++n) {
    auto* box = new QCheckBox(this);
    box->setObjectName(QStringLiteral("R%1").arg(n));
    const TRatio& row = list.Row(n);
    box->setChecked(row.Selected);
    box->setText(n <= 11 ? QString::asprintf("%5.3f", double(row.Value)) : QString());
    boxes_[size_t(n - 1)] = box;
    // Rows 1 to 11 fill the first column from the top and rows 12 to 16 start again beside them:
    // 11 lands in grid row 10, 12 in grid row 0.
    const int r = n <= 11 ? n - 1 : n - 12;
    grid->addWidget(box, r, n <= 11 ? 0 : 1);
    if (n >= 12) {
      auto* field = new QDoubleSpinBox(this);
      // The decimals come before the range, because a spin box rounds its limits to the decimals
      // in force and 9.999 would become 10 with the default of two.
      field->setDecimals(3);
      field->setRange(0.0, 9.999);
      field->setSingleStep(0.001);
      field->setValue(double(row.Value));
      if (n == FixedRow()) {
        field->setValue(double(kFixedW13Ratio));
        field->setEnabled(false);
      }
      fields_[size_t(n - 12)] = field;
      grid->addWidget(field, r, 2);
    }
  }
  defaults_ = new QPushButton(QStringLiteral("Defaults"), this);
  grid->addWidget(defaults_, 6, 1, 1, 2);
  // The handler reads the panel's own copy of the tab, so it does not depend on the constructor's
  // argument living on.
  connect(defaults_, &QPushButton::clicked, this, [this] { CheckBoxesByValue(*this, tab_.Defaults); });
  if (!tab.LongList.empty()) {
    longList_ = new QPushButton(QStringLiteral("Long List"), this);
    grid->addWidget(longList_, 7, 1, 1, 2);
    connect(longList_, &QPushButton::clicked, this, [this] { CheckBoxesByValue(*this, tab_.LongList); });
  }
}

// Rows count from 1, so the answer 0 matches no row.
int TEowRatioPanel::FixedRow() const
{
  return tab_.Section.compare(QLatin1String("FibWave4RetW1_3"), Qt::CaseInsensitive) == 0 ? 16 : 0;
}

bool TEowRatioPanel::Save() const
{
  // Starts from the stored section, so whatever the panel does not show is carried over.
  TRatioList list = TRatioList::CreatePrice(tab_.Section);
  for (int n = 1; n <= 16; ++n) {
    TRatio& row = list.Rows[size_t(n - 1)];
    row.Selected = boxes_[size_t(n - 1)]->isChecked();
    if (n <= 11) {
      double v = 0;
      // A caption that cannot be read leaves the stored value alone. A readable one is saved as
      // shown, so 0.61803 becomes 0.618.
      if (TryStrToFloatAnySep(boxes_[size_t(n - 1)]->text(), v))
        row.Value = float(v);
    } else {
      row.Value = n == FixedRow() ? kFixedW13Ratio : float(fields_[size_t(n - 12)]->value());
    }
  }
  return list.SaveWithRows(tab_.Section);
}

void CheckBoxesByValue(TEowRatioPanel& panel, const std::vector<double>& values)
{
  for (int n = 1; n <= 16; ++n) {
    QCheckBox* box = panel.Box(n);
    box->setChecked(false);
    double v = 0;
    if (!TryStrToFloatAnySep(box->text(), v))
      continue;
    for (const double x : values)
      if (std::fabs(x - v) < 0.001) {
        // Captions are rounded to three decimals, so a stored 0.7862 shows as 0.786 and still
        // matches 0.786 in the list. User rows have no caption and end up cleared.
        box->setChecked(true);
        break;
      }
  }
}

TfrmEOWRatios::TfrmEOWRatios(int wave, QWidget* parent)
  : TOptionDialog(parent, EowRatioDialogDef(wave).Caption)
{
  const TEowRatioDialogDef& def = EowRatioDialogDef(wave);
  SetDialogHelpContext(def.HelpContext);
  Body()->addWidget(new QLabel(def.Page, this));
  tabs_ = new QTabWidget(this);
  for (const TEowRatioTab& tab : def.Tabs)
    tabs_->addTab(new TEowRatioPanel(tab, tabs_), tab.Caption);
  Body()->addWidget(tabs_);
}

int TfrmEOWRatios::TabCount() const { return tabs_->count(); }

TEowRatioPanel* TfrmEOWRatios::Panel(int i) const
{
  return qobject_cast<TEowRatioPanel*>(tabs_->widget(i));
}

void TfrmEOWRatios::SaveSettings()
{
  // Writes all tabs, including those the user never opened.
  for (int i = 0; i < TabCount(); ++i)
    Panel(i)->Save();
}
