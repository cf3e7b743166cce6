#include "drawing/tools/counts/pricetimecountsform.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

#include "core/widgets/colorbutton.h"
#include "drawing/ratios/ratiossetup.h"

TfrmPriceTimeCounts::TfrmPriceTimeCounts(TMode mode, QWidget* parent)
  : TOptionDialog(parent, QStringLiteral("Price and Time Counts")), mode_(mode)
{
  switch (mode_) {
  case kPriceCounts:
    setWindowTitle(QStringLiteral("Price Counts"));
    list_ = TCountsList::CreatePriceCounts();
    SetDialogHelpContext(5120);
    break;
  case kCalendarDayCounts:
    setWindowTitle(QStringLiteral("Time Projections Using CD Counts"));
    list_ = TCountsList::CreateCalendarDays();
    SetDialogHelpContext(6030);
    break;
  case kBarCounts:
    setWindowTitle(QStringLiteral("Time Projections Using Bar Counts"));
    list_ = TCountsList::CreateTradingDays();
    SetDialogHelpContext(6030);
    break;
  }

  editor_ = new TQvRatiosWithSetsSetup(this);
  editor_->setObjectName(QStringLiteral("CountsEditor"));
  editor_->SetHasWidthControl(true);
  editor_->SetHasColorControl(true);
  editor_->SetColumnCount(3);
  editor_->SetRatioCount(36);
  editor_->SetDecimalDigits(0);
  editor_->SetIniSection(SectionName());
  editor_->SetFileExtension(Extension());
  // The list read the same section, with the built-in counts for rows the
  // file lacks; the editor shows those rows.
  for (int i = 0; i < list_.Count() && i < editor_->RatioCount(); ++i) {
    const TCount& row = list_.Rows[size_t(i)];
    editor_->SetRowSelected(i, row.Selected);
    editor_->SetFieldText(i, 0, QString::number(row.Count));
    editor_->SetRowWidth(i, row.Width);
    editor_->SetRowColor(i, row.Color);
  }
  editor_->SetCurrentSetName(list_.CurrentSet);
  Body()->addWidget(editor_);

  auto* options = new QHBoxLayout;
  repeat_ = new QCheckBox(QStringLiteral("Repeat count"), this);
  repeat_->setChecked(list_.RepeatEnabled);
  labels_ = new QCheckBox(QStringLiteral("Labels on"), this);
  labels_->setChecked(list_.ShowLabels);
  options->addWidget(repeat_);
  options->addWidget(labels_);
  if (mode_ == kPriceCounts) {
    auto* countBy = new QGroupBox(QStringLiteral("Count by:"), this);
    countBy->setToolTip(QStringLiteral("Bond example:100 (number) and 16 32s (ticks)"));
    auto* row = new QHBoxLayout(countBy);
    tick_ = new QRadioButton(QStringLiteral("Tick"), countBy);
    whole_ = new QRadioButton(QStringLiteral("Whole"), countBy);
    auto* group = new QButtonGroup(countBy);
    group->addButton(tick_);
    group->addButton(whole_);
    (list_.UseTics ? tick_ : whole_)->setChecked(true);
    row->addWidget(tick_);
    row->addWidget(whole_);
    options->addWidget(countBy);
    startAtZero_ = new QCheckBox(QStringLiteral("Start at zero"), this);
    startAtZero_->setChecked(list_.StartAtZero);
    options->addWidget(startAtZero_);
  } else {
    longLines_ = new QCheckBox(QStringLiteral("Long lines"), this);
    longLines_->setChecked(list_.UseLongLines);
    options->addWidget(longLines_);
  }
  options->addWidget(new QLabel(QStringLiteral("Line color:"), this));
  color_ = new TWin95ColorButton(this);
  color_->setFixedSize(46, 24);
  color_->SetColor(list_.LineColor);
  options->addWidget(color_);
  options->addStretch();
  Body()->addLayout(options);
}

QString TfrmPriceTimeCounts::SectionName() const
{
  switch (mode_) {
  case kPriceCounts: return QStringLiteral("PriceCounts");
  case kCalendarDayCounts: return QStringLiteral("CDTimeCounts");
  case kBarCounts: break;
  }
  return QStringLiteral("TDTimeCounts");
}

QString TfrmPriceTimeCounts::Extension() const
{
  switch (mode_) {
  case kPriceCounts: return QStringLiteral("PC");
  case kCalendarDayCounts: return QStringLiteral("CDC");
  case kBarCounts: break;
  }
  return QStringLiteral("TDC");
}

void TfrmPriceTimeCounts::SaveSettings()
{
  list_.RepeatEnabled = repeat_->isChecked();
  list_.ShowLabels = labels_->isChecked();
  if (longLines_)
    list_.UseLongLines = longLines_->isChecked();
  if (tick_)
    list_.UseTics = tick_->isChecked();
  if (startAtZero_)
    list_.StartAtZero = startAtZero_->isChecked();
  list_.LineColor = color_->Color();
  list_.CurrentSet = editor_->GetCurrentSetName().left(31);
  // The list's rows as the editor shows them, so both writers agree.
  for (int i = 0; i < list_.Count() && i < editor_->RatioCount(); ++i) {
    TCount& row = list_.Rows[size_t(i)];
    row.Selected = editor_->RowSelected(i);
    row.Count = int32_t(editor_->FieldValue(i));
    row.Width = editor_->RowWidth(i);
    row.Color = editor_->RowColor(i);
  }
  switch (mode_) {
  case kPriceCounts: list_.SavePriceCounts(); break;
  case kCalendarDayCounts: list_.SaveCalendarDays(); break;
  case kBarCounts: list_.SaveTradingDays(); break;
  }
  editor_->SaveToIni();
}
