#pragma once
// "Swing updates": the update parameters with which automatic swings become
// manual swing files.

#include <QDialog>
#include <cstdint>

class QDoubleSpinBox;
class QSpinBox;
class QWidget;

class TConvertToManualSwingsForm : public QDialog {
  Q_OBJECT
public:
  explicit TConvertToManualSwingsForm(QWidget* parent = nullptr);
  // The reference panel is hidden without a reference.
  void SetValues(bool hasReference, int32_t primaryMinBars, double primaryPct, int32_t referenceMinBars,
                 double referencePct);
  void GetValues(int32_t& primaryMinBars, double& primaryPct, int32_t& referenceMinBars,
                 double& referencePct) const;
  QWidget* ReferencePanel() const { return referencePanel_; }

private:
  QSpinBox* primaryMinBars_ = nullptr;
  QDoubleSpinBox* primaryPct_ = nullptr;
  QWidget* referencePanel_ = nullptr;
  QSpinBox* referenceMinBars_ = nullptr;
  QDoubleSpinBox* referencePct_ = nullptr;
};
