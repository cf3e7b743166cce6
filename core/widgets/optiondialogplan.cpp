/*
 * Turns a plan of field records into a working dialog and converts between stored text and control
 * states. The constructor builds one row per field, then Load reads the keys through the binding.
 * An edit passes through Changed to the rules and the change hook; OK runs the checks, collects
 * the values as text, writes them and then saves the table rows. The loading_ flag holds Changed
 * back while many controls are set at once. The built rows point into plan_.Fields, so that vector
 * must not change after Build.
 */
#include "core/widgets/optiondialogplan.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QSpinBox>
#include <QVBoxLayout>
#include <cmath>

#include "core/log/log.h"
#include "core/log/messagebox.h"
#include "core/settings/vuzezoini.h"
#include "core/widgets/colorbutton.h"
#include "core/widgets/controlhelpers.h"

namespace {

bool IsNumeric(TFieldKind k)
{
  return k == TFieldKind::Whole || k == TFieldKind::Real || k == TFieldKind::Percent;
}

QString SwitchText(TSwitchForm form, bool on)
{
  switch (form) {
  case TSwitchForm::TrueFalse: return on ? QStringLiteral("True") : QStringLiteral("False");
  case TSwitchForm::YesNo: return on ? QStringLiteral("Yes") : QStringLiteral("No");
  case TSwitchForm::OneZero: break;
  }
  return on ? QStringLiteral("1") : QStringLiteral("0");
}

// Any of the three forms reads; other text gives def.
bool ReadSwitchText(const QString& text, bool def)
{
  const QString t = text.trimmed();
  for (const char* on : {"True", "Yes"})
    if (t.compare(QLatin1String(on), Qt::CaseInsensitive) == 0)
      return true;
  for (const char* off : {"False", "No"})
    if (t.compare(QLatin1String(off), Qt::CaseInsensitive) == 0)
      return false;
  // Any whole number other than 0 counts as on, so "2" reads as true, while "abc" gives def.
  bool ok = false;
  const int n = t.toInt(&ok);
  return ok ? n != 0 : def;
}

// Accepts a decimal comma: "1,5" reads as 1.5, but "1,234.5" becomes "1.234.5" and fails. On
// failure value keeps what it had, so the caller can try another text.
bool ReadNumber(const QString& text, double& value)
{
  QString t = text.trimmed();
  t.replace(QLatin1Char(','), QLatin1Char('.'));
  bool ok = false;
  const double v = t.toDouble(&ok);
  if (ok && std::isfinite(v))
    value = v;
  return ok && std::isfinite(v);
}

// Without codes the stored text is the index itself: with three items "2" gives 2, while "7" or
// "x" gives Fallback. With codes the first match wins, ignoring case.
int ItemOf(const TOptionField& f, const QString& stored)
{
  if (f.Codes.isEmpty()) {
    bool ok = false;
    const int i = stored.trimmed().toInt(&ok);
    return ok && i >= 0 && i < f.Items.size() ? i : f.Fallback;
  }
  for (int i = 0; i < f.Codes.size(); ++i)
    if (f.Codes[i].compare(stored.trimmed(), Qt::CaseInsensitive) == 0)
      return i;
  return f.Fallback;
}

// The reverse of ItemOf. A combo box with nothing selected reports -1, which is stored as the
// fallback item; an item beyond Codes also takes the fallback's code.
QString CodeOf(const TOptionField& f, int item)
{
  if (item < 0)
    item = f.Fallback;
  if (f.Codes.isEmpty())
    return QString::number(item);
  return f.Codes.value(item, f.Codes.value(f.Fallback));
}

}  // namespace

// Only the number of places counts, not which characters fill them. For "999.9" the dot is at 3,
// so whole is 3, decimals is 5 - 3 - 1 = 1 and max is 1000 - 0.1 = 999.9.
void MaskRange(const QString& mask, double& max, int& decimals)
{
  QString m = mask;
  m.remove(QLatin1Char('%'));
  const qsizetype dot = m.indexOf(QLatin1Char('.'));
  const int whole = int(dot < 0 ? m.size() : dot);
  decimals = dot < 0 ? 0 : int(m.size() - dot - 1);
  max = std::pow(10.0, std::max(whole, 1)) - std::pow(10.0, -decimals);
}

TOptionField WholeField(const QString& key, const QString& label, int def, int min, int max,
                        bool clampToBars)
{
  TOptionField f;
  f.Key = key;
  f.Label = label;
  f.Default = QString::number(def);
  f.Min = min;
  f.Max = max;
  f.ClampToBars = clampToBars;
  return f;
}

TOptionField RealField(const QString& key, const QString& label, double def, double min,
                       double max, int decimals)
{
  // Borrowed for the key and label only; the zeros are replaced below.
  TOptionField f = WholeField(key, label, 0, 0, 0);
  f.Kind = TFieldKind::Real;
  // Three decimals, the same form Value produces for a decimal control: 1.5 becomes "1.500".
  f.Default = QString::number(def, 'f', 3);
  f.Min = min;
  f.Max = max;
  f.Decimals = decimals;
  return f;
}

TOptionField SwitchField(const QString& key, const QString& label, bool on, TSwitchForm form)
{
  TOptionField f;
  f.Key = key;
  f.Label = label;
  f.Kind = TFieldKind::Switch;
  f.Form = form;
  f.Default = SwitchText(form, on);
  return f;
}

TOptionField ListField(const QString& key, const QString& label, int def, QStringList items)
{
  TOptionField f;
  f.Key = key;
  f.Label = label;
  f.Kind = TFieldKind::List;
  f.Default = QString::number(def);
  f.Items = std::move(items);
  // The same index serves as the default for a missing key and as the item shown for an unusable
  // stored one.
  f.Fallback = def;
  return f;
}

TOptionField ColourField(const QString& key, const QString& label, int64_t def)
{
  TOptionField f;
  f.Key = key;
  f.Label = label;
  f.Kind = TFieldKind::Colour;
  f.Default = QString::number(def);
  return f;
}

// ---- the VuZezo.Ini binding

QString TVuZezoBinding::Read(const QString& section, const QString& key, const QString& def)
{
  return TVuZezoIni().ReadText(section, key, def);
}

bool TVuZezoBinding::Write(const QList<TOptionWrite>& writes)
{
  // All entries are checked before the first section is written, so one refused entry stops the
  // whole save here.
  for (const TOptionWrite& w : writes) {
    const QString problem = TIniFile::EntryProblem(w.Section, w.Key, w.Value);
    if (!problem.isEmpty()) {
      LogError(QStringLiteral("Settings write refused: %1; nothing written").arg(problem));
      return false;
    }
  }
  // Groups the entries by section, ignoring case, so that each section goes out in a single
  // WriteKeys call: "Main" and "MAIN" become one group under the spelling met first.
  QStringList sections;
  for (const TOptionWrite& w : writes)
    if (!sections.contains(w.Section, Qt::CaseInsensitive))
      sections.append(w.Section);
  TVuZezoIni vz;
  for (const QString& s : sections) {
    QList<QPair<QString, QString>> values;
    for (const TOptionWrite& w : writes)
      if (w.Section.compare(s, Qt::CaseInsensitive) == 0)
        values.append({w.Key, w.Value});
    if (!vz.WriteKeys(s, values))
      return false;
  }
  return true;
}

// ---- the dialog

TOptionPlanDialog::TOptionPlanDialog(TOptionDialogPlan plan, QWidget* parent,
                                     std::shared_ptr<TOptionBinding> binding)
  : TOptionDialog(parent, plan.Caption), plan_(std::move(plan)), binding_(std::move(binding))
{
  // The argument plan has been moved from by now, so the body reads plan_ only.
  if (!binding_)
    binding_ = std::make_shared<TVuZezoBinding>();
  setObjectName(plan_.Name);
  section_ = plan_.Section;
  SetDialogHelpContext(plan_.Help);
  HelpButton()->setVisible(plan_.HasHelp);
  if (!plan_.CancelCaption.isEmpty())
    CancelButton()->setText(plan_.CancelCaption);
  // Build comes first because Load fills the controls it makes; section_ must already be set, as
  // fields without their own section read from it.
  Build();
  Load();
}

TOptionPlanDialog::~TOptionPlanDialog() = default;

void TOptionPlanDialog::Build()
{
  built_.reserve(plan_.Fields.size());
  // Puts a finished row into its strip, its group box or straight into the body. A strip wins when
  // a field names both. Strips and boxes are made at their first field, which fixes their position
  // among the rows.
  auto place = [this](const QString& group, const QString& strip, QWidget* w) {
    if (!strip.isEmpty()) {
      // A reference into the hash: the first lookup inserts null, and the assignment below stores
      // the new widget for later fields.
      QWidget*& line = strips_[strip];
      if (!line) {
        line = new QWidget(this);
        new QHBoxLayout(line);
        line->layout()->setContentsMargins(0, 0, 0, 0);
        Body()->addWidget(line);
      }
      w->setParent(line);
      line->layout()->addWidget(w);
      return;
    }
    if (group.isEmpty()) {
      w->setParent(this);
      Body()->addWidget(w);
      return;
    }
    QGroupBox*& box = groups_[group];
    if (!box) {
      box = new QGroupBox(group, this);
      new QVBoxLayout(box);
      Body()->addWidget(box);
    }
    w->setParent(box);
    box->layout()->addWidget(w);
  };

  for (const TOptionField& f : plan_.Fields) {
    TBuilt b;
    b.field = &f;
    auto* row = new QWidget;
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    auto labelled = [&](QWidget* control) {
      if (!f.Label.isEmpty()) {
        auto* label = new QLabel(f.Label, row);
        label->setBuddy(control);
        line->addWidget(label);
      }
      line->addWidget(control);
      line->addStretch();
    };
    switch (f.Kind) {
    case TFieldKind::Whole:
    case TFieldKind::Real:
    case TFieldKind::Percent: {
      double max = f.Max;
      int decimals = f.Decimals;
      // A mask replaces the plan's Max and Decimals, while Min still comes from the plan.
      if (!f.Mask.isEmpty())
        MaskRange(f.Mask, max, decimals);
      const bool percent = f.Kind == TFieldKind::Percent || f.Mask.contains(QLatin1Char('%'));
      QAbstractSpinBox* spin = nullptr;
      // A Whole or Percent field whose mask has decimals also gets a decimal control. Later code
      // therefore finds the control's type by cast, not from Kind.
      if (f.Kind == TFieldKind::Real || decimals > 0) {
        auto* d = new QDoubleSpinBox(row);
        // Set before the range, because QDoubleSpinBox rounds its bounds to the current decimals:
        // at the default two, 9.999 would become 10.
        d->setDecimals(decimals);
        d->setRange(f.Min, max);
        d->setSingleStep(decimals > 0 ? std::pow(10.0, -decimals) : 1.0);
        if (percent)
          d->setSuffix(QStringLiteral("%"));
        connect(d, &QDoubleSpinBox::valueChanged, this, [this] { Changed(); });
        spin = d;
      } else {
        auto* s = new QSpinBox(row);
        s->setRange(int(f.Min), int(max));
        if (percent)
          s->setSuffix(QStringLiteral("%"));
        connect(s, &QSpinBox::valueChanged, this, [this] { Changed(); });
        spin = s;
      }
      spin->setObjectName(f.Key);
      b.control = spin;
      labelled(spin);
      break;
    }
    case TFieldKind::Switch:
    case TFieldKind::Word: {
      auto* check = new QCheckBox(f.Label, row);
      check->setObjectName(f.Key);
      connect(check, &QCheckBox::toggled, this, [this] { Changed(); });
      b.control = check;
      line->addWidget(check);
      line->addStretch();
      break;
    }
    case TFieldKind::List: {
      auto* combo = new QComboBox(row);
      combo->setObjectName(f.Key);
      combo->addItems(f.Items);
      // Connected after the items are added, since the first insertion already changes the current
      // index and would run the rules on a half-built dialog.
      connect(combo, &QComboBox::currentIndexChanged, this, [this] { Changed(); });
      b.control = combo;
      labelled(combo);
      break;
    }
    case TFieldKind::Radio: {
      auto* box = new QGroupBox(f.Label, row);
      box->setObjectName(f.Key);
      auto* inner = new QVBoxLayout(box);
      auto* group = new QButtonGroup(box);
      for (int i = 0; i < f.Items.size(); ++i) {
        auto* radio = new QRadioButton(f.Items[i], box);
        group->addButton(radio, i);
        inner->addWidget(radio);
        b.radios.push_back(radio);
        // Choosing a button toggles two, the old one off and the new one on; reacting to "on"
        // alone gives one change per choice.
        connect(radio, &QRadioButton::toggled, this, [this](bool on) {
          if (on)
            Changed();
        });
      }
      b.control = box;
      line->addWidget(box);
      break;
    }
    case TFieldKind::Colour: {
      auto* colour = new TWin95ColorButton(row);
      colour->setObjectName(f.Key);
      connect(colour, &TWin95ColorButton::ColorChanged, this, [this] { Changed(); });
      b.control = colour;
      labelled(colour);
      break;
    }
    case TFieldKind::Text: {
      auto* edit = new QLineEdit(row);
      edit->setObjectName(f.Key);
      connect(edit, &QLineEdit::textChanged, this, [this] { Changed(); });
      b.control = edit;
      labelled(edit);
      break;
    }
    case TFieldKind::Table: {
      // Without a maker, or when it returns null, the field keeps a null control and the code that
      // uses controls passes over it.
      if (f.MakeTable)
        b.table = f.MakeTable(row);
      if (b.table) {
        b.control = b.table->Widget();
        b.control->setMinimumSize(b.control->size());  // the editor sizes itself
        b.table->Changed = [this] { Changed(); };
        auto* column = new QVBoxLayout;
        if (!f.Label.isEmpty())
          column->addWidget(new QLabel(f.Label, row));
        column->addWidget(b.control);
        line->addLayout(column);
      }
      break;
    }
    }
    b.row = row;
    if (f.Hidden)
      row->setVisible(false);
    place(f.Group, f.Strip, row);
    built_.push_back(std::move(b));
  }
}

// The first match wins, ignoring case, so a key should appear once in the plan.
TOptionPlanDialog::TBuilt* TOptionPlanDialog::Find(const QString& key)
{
  for (TBuilt& b : built_)
    if (b.field->Key.compare(key, Qt::CaseInsensitive) == 0)
      return &b;
  return nullptr;
}

const TOptionPlanDialog::TBuilt* TOptionPlanDialog::Find(const QString& key) const
{
  return const_cast<TOptionPlanDialog*>(this)->Find(key);
}

QWidget* TOptionPlanDialog::Control(const QString& key) const
{
  const TBuilt* b = Find(key);
  return b ? b->control : nullptr;
}

TOptionTable* TOptionPlanDialog::Table(const QString& key) const
{
  const TBuilt* b = Find(key);
  return b ? b->table.get() : nullptr;
}

std::vector<TOptionTable*> TOptionPlanDialog::Tables() const
{
  std::vector<TOptionTable*> out;
  for (const TBuilt& b : built_)
    if (b.table)
      out.push_back(b.table.get());
  return out;
}

QString TOptionPlanDialog::FieldSection(const TOptionField& f) const
{
  return f.Section.isEmpty() ? section_ : f.Section;
}

QString TOptionPlanDialog::ReadStored(const TOptionField& f) const
{
  return binding_->Read(FieldSection(f), f.Key, f.Default);
}

QString TOptionPlanDialog::Value(const QString& key) const
{
  const TBuilt* b = Find(key);
  if (!b || !b->control)
    return QString();
  const TOptionField& f = *b->field;
  switch (f.Kind) {
  case TFieldKind::Whole:
  case TFieldKind::Real:
  case TFieldKind::Percent:
    // Reads the number, not the shown text, so the "%" suffix never reaches the stored value.
    if (auto* s = qobject_cast<QSpinBox*>(b->control))
      return QString::number(s->value());
    return QString::number(static_cast<QDoubleSpinBox*>(b->control)->value(), 'f', 3);
  case TFieldKind::Switch:
    return SwitchText(f.Form, static_cast<QCheckBox*>(b->control)->isChecked());
  case TFieldKind::Word:
    // Codes holds the word for on first and for off second; a missing one gives an empty string.
    return f.Codes.value(static_cast<QCheckBox*>(b->control)->isChecked() ? 0 : 1);
  case TFieldKind::List:
    return CodeOf(f, static_cast<QComboBox*>(b->control)->currentIndex());
  case TFieldKind::Radio:
    for (size_t i = 0; i < b->radios.size(); ++i)
      if (b->radios[i]->isChecked())
        return CodeOf(f, int(i));
    return CodeOf(f, f.Fallback);
  case TFieldKind::Colour:
    return QString::number(static_cast<TWin95ColorButton*>(b->control)->Color());
  case TFieldKind::Text:
    return static_cast<QLineEdit*>(b->control)->text();
  case TFieldKind::Table:
    return b->table ? b->table->SetName() : QString();
  }
  return QString();
}

void TOptionPlanDialog::SetValue(const QString& key, const QString& stored)
{
  TBuilt* b = Find(key);
  if (!b || !b->control)
    return;
  const TOptionField& f = *b->field;
  switch (f.Kind) {
  case TFieldKind::Whole:
  case TFieldKind::Real:
  case TFieldKind::Percent: {
    double v = 0;
    // Unreadable text falls back to the field's default, and an unreadable default to 0.
    if (!ReadNumber(stored, v) && !ReadNumber(f.Default, v))
      v = 0;
    if (auto* s = qobject_cast<QSpinBox*>(b->control))
      s->setValue(int(std::lround(v)));  // out of range shows clamped
    else
      static_cast<QDoubleSpinBox*>(b->control)->setValue(v);
    break;
  }
  case TFieldKind::Switch:
    static_cast<QCheckBox*>(b->control)
      ->setChecked(ReadSwitchText(stored, ReadSwitchText(f.Default, false)));
    break;
  case TFieldKind::Word:
    // Any word other than the first code, ignoring case, clears the box.
    static_cast<QCheckBox*>(b->control)
      ->setChecked(stored.trimmed().compare(f.Codes.value(0), Qt::CaseInsensitive) == 0);
    break;
  case TFieldKind::List:
    static_cast<QComboBox*>(b->control)->setCurrentIndex(ItemOf(f, stored));
    break;
  case TFieldKind::Radio: {
    const int item = ItemOf(f, stored);
    if (item >= 0 && item < int(b->radios.size()))
      b->radios[size_t(item)]->setChecked(true);
    break;
  }
  case TFieldKind::Colour: {
    double v = 0;
    if (!ReadNumber(stored, v) && !ReadNumber(f.Default, v))
      v = 0;
    static_cast<TWin95ColorButton*>(b->control)->SetColor(TColor(int64_t(v)));
    break;
  }
  case TFieldKind::Text:
    static_cast<QLineEdit*>(b->control)->setText(stored);
    break;
  case TFieldKind::Table:
    if (b->table)
      b->table->SetSetName(stored);
    break;
  }
  // A control set to the value it already has sends no signal, so the rules are applied here as
  // well. During Load they wait until every field is filled.
  if (!loading_)
    ApplyRules();
}

// Replaces whatever the controls hold, including edits not yet saved.
void TOptionPlanDialog::Load()
{
  loading_ = true;
  for (TBuilt& b : built_) {
    if (b.table)
      b.table->LoadRows(FieldSection(*b.field));
    if (!b.field->Key.isEmpty())
      SetValue(b.field->Key, ReadStored(*b.field));
  }
  loading_ = false;
  ApplyRules();
}

void TOptionPlanDialog::SetAutoMode(bool on)
{
  autoMode_ = on;
  // A plan without an AutoSection keeps its normal section in automatic mode. Fields with their
  // own section are not affected either way.
  section_ = on && !plan_.AutoSection.isEmpty() ? plan_.AutoSection : plan_.Section;
  Load();
}

void TOptionPlanDialog::SetBarLimit(int bars)
{
  // With 200 bars the highest value is 199. The range is only ever lowered: a later call with more
  // bars does not widen it again.
  const int limit = bars - 1;
  for (TBuilt& b : built_) {
    if (!b.field->ClampToBars)
      continue;
    if (auto* s = qobject_cast<QSpinBox*>(b.control))
      ClampNumericField(limit, s);
    else if (auto* d = qobject_cast<QDoubleSpinBox*>(b.control))
      ClampNumericField(double(limit), d);
  }
}

// A rule compares stored forms, so a switch in the TrueFalse form must be matched by "True", not
// "1". A RuleKey that names no field reads as empty text.
void TOptionPlanDialog::ApplyRules()
{
  for (TBuilt& b : built_) {
    const TOptionField& f = *b.field;
    if (f.RuleKey.isEmpty() || !b.row)
      continue;
    const QString v = Value(f.RuleKey);
    bool on = false;
    for (const QString& want : f.RuleValues)
      on = on || want.compare(v, Qt::CaseInsensitive) == 0;
    if (f.Rule == TRuleEffect::Hide) {
      // A field marked Hidden stays out of sight even when its rule is met.
      b.row->setVisible(on && !f.Hidden);
      continue;
    }
    b.row->setEnabled(on);
    if (!on && f.Rule == TRuleEffect::DisableAndClear)
      if (auto* check = qobject_cast<QCheckBox*>(b.control))
        check->setChecked(false);
  }
}

void TOptionPlanDialog::Changed()
{
  if (loading_)
    return;
  // Rules first, so the hook sees the rows already enabled, disabled or hidden for the new values.
  ApplyRules();
  if (OnChange)
    OnChange();
}

QPushButton* TOptionPlanDialog::AddPreset(const QString& caption, std::function<void()> apply)
{
  // The row is made with the first preset; as Build has run by then, it stands below the plan's
  // fields.
  if (!presets_) {
    presets_ = new QWidget(this);
    auto* line = new QHBoxLayout(presets_);
    line->setContentsMargins(0, 0, 0, 0);
    Body()->addWidget(presets_);
  }
  auto* button = new QPushButton(caption, presets_);
  presets_->layout()->addWidget(button);
  connect(button, &QPushButton::clicked, this, [this, apply = std::move(apply)] {
    // Holds back the signals of each control that apply sets, so the rules and the hook run once
    // for the whole preset.
    loading_ = true;
    apply();
    loading_ = false;
    Changed();
  });
  return button;
}

bool TOptionPlanDialog::FieldsValid()
{
  for (TBuilt& b : built_) {
    auto* spin = qobject_cast<QAbstractSpinBox*>(b.control);
    // A row switched off by a rule cannot block OK, even with incomplete text in its field.
    if (!spin || !b.row->isEnabled() || !spin->isEnabled() || spin->hasAcceptableInput())
      continue;
    spin->setFocus();
    double max = b.field->Max;
    int decimals = b.field->Decimals;
    if (!b.field->Mask.isEmpty())
      MaskRange(b.field->Mask, max, decimals);
    // The control's own maximum may be lower than the plan's after SetBarLimit: with mask "99" and
    // 50 bars the message says 0 to 49.
    if (auto* s = qobject_cast<QSpinBox*>(spin))
      max = s->maximum();
    else if (auto* d = qobject_cast<QDoubleSpinBox*>(spin))
      max = d->maximum();
    ShowMessageBox(QStringLiteral("'%1' is not a valid value. Enter a number from %2 to %3.")
                     .arg(spin->text(), QString::number(b.field->Min, 'f', decimals),
                          QString::number(max, 'f', decimals)));
    return false;
  }
  return true;
}

QList<TOptionWrite> TOptionPlanDialog::Writes() const
{
  QList<TOptionWrite> writes;
  // Disabled and hidden fields are written too; only fields without a key or a control are left
  // out.
  for (const TBuilt& b : built_)
    if (!b.field->Key.isEmpty() && b.control)
      writes.append({FieldSection(*b.field), b.field->Key, Value(b.field->Key)});
  return writes;
}

void TOptionPlanDialog::WriteTables()
{
  for (TBuilt& b : built_)
    if (b.table)
      b.table->SaveRows(FieldSection(*b.field));
}

// Replaces the base version and closes through done, so SaveSettings is not called. Each failed
// check returns with the dialog still open and comes before any writing.
void TOptionPlanDialog::accept()
{
  if (!FieldsValid())
    return;
  for (TBuilt& b : built_)
    if (b.table && !b.table->Check())
      return;
  if (Check && !Check())
    return;
  if (!binding_->Write(Writes())) {
    ShowMessageBox(QStringLiteral("The settings could not be saved; nothing was changed."));
    return;
  }
  // The rows follow only once the keys were accepted, and AfterOk then runs while the dialog is
  // still open.
  WriteTables();
  if (AfterOk)
    AfterOk();
  done(mrOk);
}

void TOptionPlanDialog::showEvent(QShowEvent* event)
{
  // A spontaneous show comes from the window system, such as restoring a minimized window;
  // rereading then would throw away the user's edits.
  if (plan_.LoadOnShow && !event->spontaneous())
    Load();
  TOptionDialog::showEvent(event);
}
