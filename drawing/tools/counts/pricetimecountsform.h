#pragma once
// "Price and Time Counts": the count rows and named sets of the price counts,
// calendar-day counts or bar counts, with their switches and line colour. OK
// writes the list's section and then the editor's rows; Cancel writes nothing.

#include "core/settings/vuzezoini.h"
#include "core/widgets/optiondialog.h"

class QCheckBox;
class QRadioButton;
class TQvRatiosWithSetsSetup;
class TWin95ColorButton;

class TfrmPriceTimeCounts : public TOptionDialog {
  Q_OBJECT
public:
  enum TMode { kPriceCounts, kCalendarDayCounts, kBarCounts };

  explicit TfrmPriceTimeCounts(TMode mode, QWidget* parent = nullptr);

  TMode Mode() const { return mode_; }
  QString SectionName() const;
  QString Extension() const;
  const TCountsList& List() const { return list_; }
  TQvRatiosWithSetsSetup* Editor() const { return editor_; }
  QCheckBox* RepeatBox() const { return repeat_; }
  QCheckBox* LabelsBox() const { return labels_; }
  QCheckBox* LongLinesBox() const { return longLines_; }
  QCheckBox* StartAtZeroBox() const { return startAtZero_; }
  QRadioButton* TickButton() const { return tick_; }
  QRadioButton* WholeButton() const { return whole_; }
  TWin95ColorButton* ColorButton() const { return color_; }

protected:
  void SaveSettings() override;

private:
  TMode mode_;
  TCountsList list_;
  TQvRatiosWithSetsSetup* editor_ = nullptr;
  QCheckBox* repeat_ = nullptr;
  QCheckBox* labels_ = nullptr;
  QCheckBox* longLines_ = nullptr;
  QCheckBox* startAtZero_ = nullptr;
  QRadioButton* tick_ = nullptr;
  QRadioButton* whole_ = nullptr;
  TWin95ColorButton* color_ = nullptr;
};
