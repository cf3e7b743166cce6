#pragma once
// The end-of-wave and Gartley ratio dialogs: one tab per wave relation, each a
// panel of 16 ratio rows (11 fixed ratios shown as captions, 5 user ratios)
// with "Defaults" and "Long List". Read when opened, written on OK only.

#include <QDialog>

#include "core/widgets/optiondialog.h"
#include <array>
#include <vector>

#include "drawing/dialogs/eowratiotables.h"

class QCheckBox;
class QDoubleSpinBox;
class QPushButton;
class QTabWidget;

class TEowRatioPanel : public QWidget {
  Q_OBJECT
public:
  TEowRatioPanel(const TEowRatioTab& tab, QWidget* parent = nullptr);
  QCheckBox* Box(int n) const { return boxes_[size_t(n - 1)]; }        // 1 .. 16
  QDoubleSpinBox* Field(int n) const { return fields_[size_t(n - 12)]; }  // 12 .. 16
  QPushButton* DefaultsButton() const { return defaults_; }
  QPushButton* LongListButton() const { return longList_; }
  const TEowRatioTab& Tab() const { return tab_; }
  // Rows 1 .. 16 into the section (keeping its options) and written.
  bool Save() const;
  // The section's row that the tab fixes whatever its field shows (0 for none).
  int FixedRow() const;

private:
  TEowRatioTab tab_;
  std::array<QCheckBox*, 16> boxes_{};
  std::array<QDoubleSpinBox*, 5> fields_{};
  QPushButton* defaults_ = nullptr;
  QPushButton* longList_ = nullptr;
};

// Clears every check box of the panel and ticks those whose caption is a
// number within 0.001 of a value; captions that are no number stay cleared.
void CheckBoxesByValue(TEowRatioPanel& panel, const std::vector<double>& values);

class TfrmEOWRatios : public TOptionDialog {
  Q_OBJECT
public:
  // wave 2 .. 5, 6 for C, 7 for the Gartley dialog.
  explicit TfrmEOWRatios(int wave, QWidget* parent = nullptr);
  int TabCount() const;
  TEowRatioPanel* Panel(int i) const;
  QTabWidget* Tabs() const { return tabs_; }
  // OK: every tab written, then accepted.
  void Ok() { accept(); }

protected:
  void SaveSettings() override;

private:
  QTabWidget* tabs_ = nullptr;
};
