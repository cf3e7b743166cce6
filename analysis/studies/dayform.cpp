/*
 * Shows the swing degrees 1 to 4 as radio buttons whose ids are 0 to 3, and shifts by one when
 * reading or writing the stored option.
 */
#include "analysis/studies/dayform.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>

#include "analysis/studies/daystudies.h"
#include "analysis/studies/studyoptions.h"

TfrmDay::TfrmDay(QWidget* owner) : TOptForm(owner, QString())
{
  auto* box = new QGroupBox(QStringLiteral("Auto Swing"), this);
  auto* layout = new QVBoxLayout(box);
  group_ = new QButtonGroup(this);
  for (int i = 0; i < 4; ++i) {
    auto* b = new QRadioButton(QStringLiteral("sw%1").arg(i + 1), box);
    layout->addWidget(b);
    group_->addButton(b, i);
  }
  Body()->addWidget(box);
  SetItemIndex(0);
}

int TfrmDay::ItemIndex() const { return group_->checkedId(); }

void TfrmDay::SetItemIndex(int index)
{
  // Clamping keeps a button checked for odd stored values: degree 0 arrives as -1 and selects the
  // first, degree 9 arrives as 8 and selects the last.
  if (QAbstractButton* b = group_->button(std::clamp(index, 0, 3)))
    b->setChecked(true);
}

QRadioButton* TfrmDay::Item(int index) const
{
  return static_cast<QRadioButton*>(group_->button(index));
}

void TfrmDay::ReadFields(TQvIniFile& options)
{
  SetItemIndex(options.ReadOptionInt(StudyOption(soDaySwingDegree)) - 1);
}

void TfrmDay::WriteFields(TQvIniFile& options)
{
  // checkedId is -1 when nothing is checked; max turns that into degree 1.
  options.WriteOptionInt(StudyOption(soDaySwingDegree), std::max(ItemIndex(), 0) + 1);
}

TStudyFormClass DayStudyFormClass()
{
  return [](QWidget* owner) -> std::unique_ptr<TStudyOptionsForm> {
    return std::make_unique<TfrmDay>(owner);
  };
}
