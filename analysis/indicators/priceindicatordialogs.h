#pragma once
// The option dialogs of the indicators drawn over the price bars: each keeps
// its last choices in a section of VuZezo.Ini and, on OK, puts a new analysis
// built from its fields into the chart box's slot of that indicator.

#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "core/widgets/optiondialogplan.h"

class QPushButton;
class TChartView;
class TQvAnalysis;
class TQvChartBox;

struct TPriceWindowDialogDef {
  TOptionDialogPlan Plan;
  int Slot = 0;
  QString Element;
  // The draw check boxes that Remove (or "None") clears.
  QStringList DrawKeys;
  // Shows an analysis of the slot's class in the fields.
  std::function<void(TOptionPlanDialog&, const TQvAnalysis&)> Fill;
  std::function<std::unique_ptr<TQvAnalysis>(const TOptionPlanDialog&, TChartView*)> Build;
  // Wires what the table cannot say (band-type suffixes, check box colours).
  std::function<void(TOptionPlanDialog&)> Extra;
};

class TPriceWindowIndicatorForm : public TOptionPlanDialog {
  Q_OBJECT
public:
  explicit TPriceWindowIndicatorForm(const TPriceWindowDialogDef& def, QWidget* parent = nullptr);

  // Fills the fields from the box's analysis of this kind, else from the
  // section with the length fields lowered to the chart's bars.
  void Init(TQvChartBox* box);
  const TPriceWindowDialogDef& Def() const { return def_; }
  // "Remove"; null for the Bollinger dialog, which has "All" and "None".
  QPushButton* RemoveButton() const { return remove_; }
  QPushButton* AllButton() const { return all_; }
  QPushButton* NoneButton() const { return none_; }

  // Clears every draw box, then does what OK does.
  void Remove();

private:
  void SetDrawBoxes(bool on);
  void Rebuild();
  const TPriceWindowDialogDef& def_;
  TQvChartBox* box_ = nullptr;
  QPushButton* remove_ = nullptr;
  QPushButton* all_ = nullptr;
  QPushButton* none_ = nullptr;
};

// The five dialogs: Keltner, moving-average lines, VMA, moving-average bands,
// Bollinger.
const std::vector<TPriceWindowDialogDef>& PriceWindowDialogDefs();
const TPriceWindowDialogDef* PriceWindowDialogDef(const QString& element);

// Opens the element's dialog modally on the box; its modal result (0 for an
// element without one).
int ShowPriceWindowIndicatorDialog(TQvChartBox* box, const QString& element,
                                   QWidget* parent = nullptr);
