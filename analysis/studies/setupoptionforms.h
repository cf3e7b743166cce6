#pragma once
// The option dialogs of the set-up studies, built from one table of plans and
// bound to the study's settings object: section "StudyOptions" of VuZezo.Ini
// or the section of a scan page. Each field's key names its option record,
// which gives the default.

#include <QString>
#include <memory>
#include <vector>

#include "analysis/study.h"
#include "core/widgets/optiondialogplan.h"

class TQvIniFile;

// Reads and writes option records through an open-around-each-call settings
// object.
class TOptionRecBinding : public TOptionBinding {
public:
  explicit TOptionRecBinding(TQvIniFile* options = nullptr) : options_(options) {}
  void SetOptions(TQvIniFile* options) { options_ = options; }
  QString Read(const QString& section, const QString& key, const QString& def) override;
  bool Write(const QList<TOptionWrite>& writes) override;

private:
  TQvIniFile* options_;
};

struct TSetupFormDef {
  int Tag = 0;  // the study's Setups menu tag
  TOptionDialogPlan Plan;
  // The GP dialogs: the trend key whose choice shows one options group.
  QString TrendKey;
  // The Stochastic RSI presets: caption and the four lengths.
  std::vector<std::pair<QString, std::vector<int>>> Presets;
  QStringList PresetKeys;
};

class TSetupOptionsForm : public TOptionPlanDialog, public TStudyOptionsForm {
  Q_OBJECT
public:
  TSetupOptionsForm(const TSetupFormDef& def, QWidget* owner);

  void Init(TQvIniFile* options) override;
  void SetHelpContext(int32_t context) override { SetDialogHelpContext(context); }
  int Exec() override { return exec(); }
  // The GP dialogs' "ADX options" and "VTF options" boxes.
  QWidget* GroupBox(const QString& caption) const;

private:
  TSetupOptionsForm(const TSetupFormDef& def, QWidget* owner,
                    std::shared_ptr<TOptionRecBinding> binding);
  void ShowTrendGroup();
  const TSetupFormDef& def_;
  std::shared_ptr<TOptionRecBinding> binding_;
};

// The twenty dialogs in table order.
const std::vector<TSetupFormDef>& SetupFormDefs();
// Registers each dialog under its study's tag.
void RegisterSetupStudyForms();
