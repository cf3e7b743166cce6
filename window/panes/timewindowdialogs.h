#pragma once
// The option dialogs of the pane indicators: each shows its indicator's
// parameters, rebuilds the pane's indicator on every change and keeps the last
// choices in its section of VuZezo.Ini. The pane's analysis is kept aside while
// the dialog is open; Cancel or the close box put it back.

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <pugixml.hpp>
#include <vector>

#include "core/widgets/optiondialogplan.h"

class TBoxAnalysis;
class TChartView;
class TQvAnalysis;
class TQvTimeStudyBox;

// How a field's value and the indicator's attribute relate.
enum class TAttrForm { Same, Bool, Thick };

struct TAttrMap {
  QString Key;
  const char* Attr;
  TAttrForm Form = TAttrForm::Same;
};

struct TTimeWindowDialogDef {
  TOptionDialogPlan Plan;
  QString Element;
  std::vector<TAttrMap> Attrs;
  // Attributes set whatever the fields hold.
  std::vector<std::pair<const char*, const char*>> Fixed;
  // Each list of keys may not add up to more than bars - 1.
  std::vector<QStringList> Sums;
  // Fields limited to the bar count itself; and to bars - 2.
  QStringList ClampToBarCount;
  QStringList ClampToBarsLess2;
  QString ErrorLine;  // logged when building fails
  // Adds what the table cannot say (presets).
  std::function<void(class TTimeWindowIndicatorBaseForm&)> Extra;
  std::function<std::unique_ptr<TQvAnalysis>(TChartView*, const pugi::xml_node&, TQvTimeStudyBox*)>
      Make;
};

class TTimeWindowIndicatorBaseForm : public TOptionPlanDialog {
  Q_OBJECT
public:
  explicit TTimeWindowIndicatorBaseForm(TTimeWindowDialogDef def, QWidget* parent = nullptr);
  ~TTimeWindowIndicatorBaseForm() override;

  // True when the parameters fit the chart; else the message box.
  virtual bool Validate();
  virtual void SaveDefaults();
  // Keeps the pane's analysis aside and fills the controls from it when it is
  // this dialog's indicator, else from the section.
  virtual void Init(QWidget* window, TQvTimeStudyBox* pane);
  // Rebuilds the pane's indicator from the controls when they are acceptable.
  void ReadChoicesAndRedraw();

  TQvTimeStudyBox* Pane() const { return pane_; }
  int Bars() const { return bars_; }
  const TTimeWindowDialogDef& Def() const { return def_; }
  // The analysis kept aside at Init; null when the pane had none.
  const TBoxAnalysis* Kept() const { return kept_.get(); }

  void done(int result) override;

protected:
  void showEvent(QShowEvent* event) override;

private:
  bool EntriesAcceptable() const;
  TTimeWindowDialogDef def_;
  QWidget* window_ = nullptr;
  TQvTimeStudyBox* pane_ = nullptr;
  int bars_ = 0;
  bool filling_ = false;
  std::unique_ptr<TBoxAnalysis> kept_;
};

// The eighteen dialogs' definitions, in menu order.
const std::vector<TTimeWindowDialogDef>& TimeWindowDialogDefs();
// Registers each dialog under its indicator's element name.
void RegisterTimeWindowIndicatorDialogs();
