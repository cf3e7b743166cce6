#pragma once
// The "Chart Colors" dialog: one named-colour combo for each chart colour of
// QV.INI [Colors] and each wave-band colour of [WaveBand]. It loads the combos
// when shown, writes all of them on OK; "Defaults" only resets the combos.
// Whoever opens it has every chart window reload its colours afterwards.

#include <QString>
#include <vector>

#include "core/text/colors.h"
#include "core/widgets/optiondialog.h"

class TColorComboBox;

struct TChartColorKey {
  const char* combo;    // object name of the combo
  const char* section;  // "Colors" or "WaveBand"
  const char* key;
  TColor missing;       // when the key is missing
  TColor reset;         // what "Defaults" shows
  const char* group;
};

// The twelve [Colors] keys, then the thirteen [WaveBand] keys.
const std::vector<TChartColorKey>& ChartColorKeys();

class TChartColorsForm : public TOptionDialog {
  Q_OBJECT
public:
  explicit TChartColorsForm(QWidget* parent = nullptr);

  TColorComboBox* Combo(const QString& objectName) const;
  void LoadFromIni();
  void SetDefaults();

protected:
  void showEvent(QShowEvent* event) override;
  void SaveSettings() override;

private:
  std::vector<TColorComboBox*> combos_;  // in ChartColorKeys order
};

// Shows the dialog modally, centred on the parent; the modal result.
int RunChartColorsForm(QWidget* parent);
