#pragma once
// Option dialogs described as data: a plan names the caption, help topic,
// settings section and the rows of fields; TOptionPlanDialog builds the
// controls, reads every key when it opens (and, when asked, on each showing),
// and on OK checks the fields and the dialog's own check, then writes all its
// keys at once. A refused write keeps the dialog open and the file as it was.

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

#include "core/widgets/optiondialog.h"

class QAbstractSpinBox;
class QGroupBox;
class QWidget;

enum class TFieldKind {
  Whole,    // integer spin field
  Real,     // decimal spin field, stored with three decimals
  Percent,  // shown with "%", stored without
  Switch,   // check box in its key's form
  Word,     // check box storing one of two words (Codes: on, off)
  List,     // combo box: stored code or index
  Radio,    // group of radio buttons: stored code or index
  Colour,   // colour picker button
  Text,     // line edit
  Table,    // a ratio table editor; its key holds the shown set name
};

enum class TSwitchForm { OneZero, TrueFalse, YesNo };

// How a rule acts on its field when the rule's field holds none of the values.
enum class TRuleEffect { Disable, DisableAndClear, Hide };

// A table editor placed by a plan: the drawing floor supplies it.
class TOptionTable {
public:
  virtual ~TOptionTable() = default;
  virtual QWidget* Widget() = 0;
  virtual void LoadRows(const QString& section) = 0;
  virtual void SaveRows(const QString& section) = 0;
  virtual QString SetName() const = 0;
  virtual void SetSetName(const QString& name) = 0;
  // Runs on OK before anything is written; false keeps the dialog open.
  virtual bool Check() { return true; }
  // Called by the dialog on every change of the rows.
  std::function<void()> Changed;
};

struct TOptionField {
  QString Key;
  QString Label;
  TFieldKind Kind = TFieldKind::Whole;
  QString Default;    // in the stored form
  double Min = 0;
  double Max = 0;     // with Min: the accepted range (a mask sets Max and decimals)
  int Decimals = 0;
  QString Mask;       // "99", "999", "#.#", "#.##", "99%" ...
  QStringList Items;  // captions of a list or radio group
  QStringList Codes;  // stored codes of the items; empty: the item index
  int Fallback = 0;   // item shown for a stored code not among Codes
  TSwitchForm Form = TSwitchForm::OneZero;
  QString Group;      // caption of the group box it sits in
  QString Strip;      // fields of one strip stand side by side
  QString Section;    // its own section; empty: the dialog's
  bool ClampToBars = false;
  bool Hidden = false;
  // Enabled (or shown) only while field RuleKey holds one of RuleValues.
  QString RuleKey;
  QStringList RuleValues;
  TRuleEffect Rule = TRuleEffect::Disable;
  std::function<std::unique_ptr<TOptionTable>(QWidget* parent)> MakeTable;
};

struct TOptionDialogPlan {
  QString Name;  // the dialog's class name
  QString Caption;
  int32_t Help = 0;
  QString Section;
  QString AutoSection;      // the section in automatic mode
  QString CancelCaption;    // empty: "Cancel"
  bool HasHelp = true;
  bool LoadOnShow = false;  // reread the keys on every showing
  std::vector<TOptionField> Fields;
};

// Short makers of the common fields.
TOptionField WholeField(const QString& key, const QString& label, int def, int min, int max,
                        bool clampToBars = false);
TOptionField RealField(const QString& key, const QString& label, double def, double min,
                       double max, int decimals);
TOptionField SwitchField(const QString& key, const QString& label, bool on,
                         TSwitchForm form = TSwitchForm::OneZero);
// Stores the item index.
TOptionField ListField(const QString& key, const QString& label, int def, QStringList items);
TOptionField ColourField(const QString& key, const QString& label, int64_t def);

// One key to write.
struct TOptionWrite {
  QString Section;
  QString Key;
  QString Value;
};

// Where the keys live. Write answers false when any entry was refused, and
// then has written nothing.
class TOptionBinding {
public:
  virtual ~TOptionBinding() = default;
  virtual QString Read(const QString& section, const QString& key, const QString& def) = 0;
  virtual bool Write(const QList<TOptionWrite>& writes) = 0;
};

// VuZezo.Ini, each section in one rewrite, every entry checked first.
class TVuZezoBinding : public TOptionBinding {
public:
  QString Read(const QString& section, const QString& key, const QString& def) override;
  bool Write(const QList<TOptionWrite>& writes) override;
};

// The range a picture mask admits: "99" 0-99, "#.#" 0.0-9.9, "#.##" 0.00-9.99.
void MaskRange(const QString& mask, double& max, int& decimals);

class TOptionPlanDialog : public TOptionDialog {
  Q_OBJECT
public:
  // binding null: VuZezo.Ini.
  explicit TOptionPlanDialog(TOptionDialogPlan plan, QWidget* parent = nullptr,
                             std::shared_ptr<TOptionBinding> binding = nullptr);
  ~TOptionPlanDialog() override;

  const TOptionDialogPlan& Plan() const { return plan_; }
  QString Section() const { return section_; }
  // Automatic mode edits the plan's AutoSection; rereads the keys.
  void SetAutoMode(bool on);
  bool AutoMode() const { return autoMode_; }

  // Reads every key into its control (no change hook runs meanwhile).
  void Load();
  // Lowers the range of the fields marked ClampToBars to bars - 1.
  void SetBarLimit(int bars);

  // The control of a key (a QGroupBox for a radio group), or null.
  QWidget* Control(const QString& key) const;
  TOptionTable* Table(const QString& key) const;
  // The table fields in plan order.
  std::vector<TOptionTable*> Tables() const;
  // A field's value in its stored form, and setting it from that form.
  QString Value(const QString& key) const;
  void SetValue(const QString& key, const QString& stored);

  // Hooks: any change; the dialog's check on OK (false: stays open, nothing
  // written); after the keys were written.
  std::function<void()> OnChange;
  std::function<bool()> Check;
  std::function<void()> AfterOk;
  // A preset button in the body; its click runs apply, then the change hook.
  QPushButton* AddPreset(const QString& caption, std::function<void()> apply);

  // Every enabled numeric field holds a value in range; else names the first
  // that does not, focuses it, false.
  bool FieldsValid();
  void accept() override;

protected:
  void showEvent(QShowEvent* event) override;
  void SaveSettings() override {}
  // The keys OK writes; a subclass may add its own.
  virtual QList<TOptionWrite> Writes() const;
  // After the keys: the tables' rows.
  virtual void WriteTables();
  void ApplyRules();
  void Changed();
  TOptionBinding& Binding() const { return *binding_; }
  QString FieldSection(const TOptionField& f) const;

private:
  struct TBuilt {
    const TOptionField* field = nullptr;
    QWidget* control = nullptr;
    QWidget* row = nullptr;  // label and control together
    std::vector<class QRadioButton*> radios;
    std::unique_ptr<TOptionTable> table;
  };
  void Build();
  TBuilt* Find(const QString& key);
  const TBuilt* Find(const QString& key) const;
  QString ReadStored(const TOptionField& f) const;

  TOptionDialogPlan plan_;
  std::shared_ptr<TOptionBinding> binding_;
  QString section_;
  bool autoMode_ = false;
  bool loading_ = false;
  std::vector<TBuilt> built_;
  QHash<QString, QGroupBox*> groups_;
  QHash<QString, QWidget*> strips_;
  QWidget* presets_ = nullptr;
};
