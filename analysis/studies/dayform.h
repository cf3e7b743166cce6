#pragma once
// The reversal-day option form: the swing degree as the radio group "Auto Swing".

#include "analysis/studies/optform.h"

class QButtonGroup;
class QRadioButton;

class TfrmDay : public TOptForm {
  Q_OBJECT
public:
  explicit TfrmDay(QWidget* owner);

  // Item index = degree - 1.
  int ItemIndex() const;
  void SetItemIndex(int index);
  QRadioButton* Item(int index) const;

protected:
  void ReadFields(TQvIniFile& options) override;
  void WriteFields(TQvIniFile& options) override;

private:
  QButtonGroup* group_;
};
