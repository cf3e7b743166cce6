/*
 * Describes the option dialogs of the drawing tools as data and creates them by name. Small
 * builder functions make the single fields, BuildPlans gathers the fields into one plan per
 * dialog, and CreateToolDialog turns a plan into a window, using a subclass where a dialog needs
 * more than its plan can say. Ratio tables reach the dialogs through TRatioTable, which passes
 * loading, saving and change notices on to a TQvRatiosSetup editor. The subclasses extend
 * Writes(), so values that belong to no plain field are saved along with the rest. The two dialogs
 * with three tables share a base that saves and loads those tables as one named set.
 */
#include "drawing/dialogs/tooldialogs.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "chart/box/chartbox.h"
#include "core/files/directories.h"
#include "core/files/filedialogs.h"
#include "core/text/texthelpers.h"
#include "drawing/ratios/ratiossetup.h"
#include "drawing/tools/price/pricetools.h"
#include "drawing/tools/setbuttons.h"
#include "drawing/tools/toolstart.h"

// ---- the table field

TRatioTable::TRatioTable(TQvRatiosSetup* editor) : editor_(editor)
{
  // The Changed callback is looked up at each signal, so it may be assigned after construction or
  // left empty. The lambda holds this adapter's pointer while the connection lives as long as the
  // editor, so the adapter must exist whenever the editor can still signal.
  QObject::connect(editor_, &TQvRatiosSetup::Changed, editor_, [this] {
    if (Changed)
      Changed();
  });
}

QWidget* TRatioTable::Widget() { return editor_; }

void TRatioTable::LoadRows(const QString& section)
{
  // The section has to be set first, because LoadFromIni takes no argument and works on the
  // editor's current one. The editor keeps this section after the call.
  editor_->SetIniSection(section);
  editor_->LoadFromIni();
}

void TRatioTable::SaveRows(const QString& section)
{
  editor_->SetIniSection(section);
  editor_->SaveToIni();
}

QString TRatioTable::SetName() const
{
  // Only editors with sets carry a name; for the others the cast gives null and the name is empty.
  auto* sets = qobject_cast<TQvRatiosWithSetsSetup*>(editor_);
  return sets ? sets->GetCurrentSetName() : QString();
}

void TRatioTable::SetSetName(const QString& name)
{
  // For an editor without sets the name is dropped silently, so callers need not know which kind
  // of table they hold.
  if (auto* sets = qobject_cast<TQvRatiosWithSetsSetup*>(editor_))
    sets->SetCurrentSetName(name);
}

namespace {

// Selects the editor class in MakeTable. Plain also turns off the table's own All and None
// buttons; it is used by the three-table dialogs, where TTripleSetDialog supplies one pair for all
// tables.
enum class TTableKind { Sets, Internal, Plain };

// Filled by position in the plans, so the order of the members matters. {12, 2, "PPR"} means 12
// rows, 2 columns and that file extension, with the defaults for the rest; {12, 1, {},
// TTableKind::Plain, 1, false} also gives up the colour control.
struct TShape {
  int Rows;
  int Columns;
  QString Ext;
  TTableKind Kind = TTableKind::Sets;
  int Edits = 1;
  bool Colour = true;
  TColor DefaultColour = 0;
};

// Returns a factory rather than a table, since the plans are built once while every dialog needs
// an editor under its own parent. The shape is captured by value, so the factory stays valid after
// the temporary passed in is gone.
std::function<std::unique_ptr<TOptionTable>(QWidget*)> MakeTable(TShape s)
{
  return [s](QWidget* parent) -> std::unique_ptr<TOptionTable> {
    TQvRatiosSetup* e = nullptr;
    if (s.Kind == TTableKind::Internal)
      e = new TQvRatiosWithInternal(parent);
    else if (s.Kind == TTableKind::Sets)
      e = new TQvRatiosWithSetsSetup(parent);
    else
      e = new TQvRatiosSetup(parent);
    e->SetEditCount(s.Edits);
    e->SetColumnCount(s.Columns);
    e->SetRatioCount(s.Rows);
    e->SetHasWidthControl(true);
    e->SetHasColorControl(s.Colour);
    e->SetHasAllNoneButtons(s.Kind != TTableKind::Plain);
    e->SetDecimalDigits(3);
    e->SetDefaultWidth(1);
    e->SetDefaultColor(s.DefaultColour);
    // The extension matters only for editors that work with sets; for others Ext is ignored, which
    // is why the Plain shapes leave it empty.
    if (auto* sets = qobject_cast<TQvRatiosWithSetsSetup*>(e))
      sets->SetFileExtension(s.Ext);
    return std::make_unique<TRatioTable>(e);
  };
}

// A label does more than name the table: it also puts the field into the "tables" strip. The
// three-table plans pass an empty key with it, and their dialogs find the editors by position
// instead.
TOptionField Table(TShape shape, const QString& key = QStringLiteral("CurrentSet"), const QString& section = {},
                   const QString& label = {})
{
  TOptionField f;
  if (!label.isEmpty())
    f.Strip = QStringLiteral("tables");  // the three tables of a set side by side
  f.Key = key;
  f.Label = label;
  f.Kind = TFieldKind::Table;
  f.Section = section;
  f.MakeTable = MakeTable(std::move(shape));
  return f;
}

TOptionField Switch(const QString& key, const QString& label, bool on, TSwitchForm form = TSwitchForm::OneZero,
                    const QString& group = {})
{
  TOptionField f;
  f.Key = key;
  f.Label = label;
  f.Kind = TFieldKind::Switch;
  f.Form = form;
  // The default must be spelled in the form the switch is stored in, so the same "on" becomes
  // "True", "Yes" or "1".
  f.Default = form == TSwitchForm::TrueFalse ? (on ? "True" : "False")
              : form == TSwitchForm::YesNo   ? (on ? "Yes" : "No")
                                             : (on ? "1" : "0");
  f.Group = group;
  return f;
}

// The default is kept as text like that of the other field kinds, while the limits stay numbers.
TOptionField Whole(const QString& key, const QString& label, int def, int min, int max, const QString& group = {})
{
  TOptionField f;
  f.Key = key;
  f.Label = label;
  f.Kind = TFieldKind::Whole;
  f.Default = QString::number(def);
  f.Min = min;
  f.Max = max;
  f.Group = group;
  return f;
}

// Takes its default as ready text and sets no Min or Max; the mask is the only format it passes
// on.
TOptionField Real(const QString& key, const QString& label, const QString& def, const QString& mask,
                  const QString& group = {})
{
  TOptionField f;
  f.Key = key;
  f.Label = label;
  f.Kind = TFieldKind::Real;
  f.Default = def;
  f.Mask = mask;
  f.Group = group;
  return f;
}

// The default is stored as decimal text, so 0xFF00FF becomes "16711935". Dialogs whose settings
// use another key or label must pass it, as the squaring plan does with "BoxColor".
TOptionField Colour(TColor def, const QString& key = QStringLiteral("Line Color"),
                    const QString& label = QStringLiteral("Line color"))
{
  TOptionField f;
  f.Key = key;
  f.Label = label;
  f.Kind = TFieldKind::Colour;
  f.Default = QString::number(def);
  return f;
}

// Items are the captions and Codes the stored values, listed in the same order, so an entry added
// to one needs its partner in the other. The default is a code, not a caption: in the regression
// plan "1" stands for "High", the third entry of both lists.
TOptionField Choice(TFieldKind kind, const QString& key, const QString& label, QStringList items,
                    QStringList codes, const QString& def)
{
  TOptionField f;
  f.Key = key;
  f.Label = label;
  f.Kind = kind;
  f.Items = std::move(items);
  f.Codes = std::move(codes);
  f.Default = def;
  return f;
}

// Takes a finished field, adds a condition and returns it, so it can wrap any of the builders
// above. The values are those of the other field under which this one applies: "Price" goes with
// "Define1x1" at "Spec". A field holds one rule, so wrapping it twice keeps only the outer one.
TOptionField Ruled(TOptionField f, const QString& key, QStringList values, TRuleEffect effect = TRuleEffect::Disable)
{
  f.RuleKey = key;
  f.RuleValues = std::move(values);
  f.Rule = effect;
  return f;
}

TOptionDialogPlan PriceRatioPlan(const char* name, const char* caption, int help, const char* section,
                                 const char* autoSection, const char* ext)
{
  TOptionDialogPlan s;
  s.Name = name;
  s.Caption = caption;
  s.Help = help;
  s.Section = section;
  s.AutoSection = autoSection;
  // Only plans with an automatic section load on show. The section is tested by its first
  // character, so callers without one must pass "" and not a null pointer; the EXP plan does so
  // and gets false.
  s.LoadOnShow = autoSection[0] != 0;
  s.Fields = {Table({16, 2, ext}),
              Choice(TFieldKind::Radio, "Option", "", {"&Range", "&% Chg"}, {"Range", "Percent"}, "Range"),
              Choice(TFieldKind::Radio, "Prices", "", {"&Hi - Lo", "&Closes"}, {"HiLo", "Close"}, "HiLo"),
              Switch("ShowLabels", "Labels on", true),
              Switch("ShowAllProjections", "Show all proj.", true),
              Switch("ShowReferenceLines", "Show ref lines", true)};
  return s;
}

// Shared by the two time projection dialogs. Their switches are stored as "True" and "False",
// unlike the "1" and "0" of the price ratio plans, and both tables have 18 rows.
TOptionDialogPlan TimeRatioPlan(const char* name, const char* caption, int help, const char* section,
                                const char* ext, TTableKind kind)
{
  TOptionDialogPlan s;
  s.Name = name;
  s.Caption = caption;
  s.Help = help;
  s.Section = section;
  s.Fields = {Table({18, 3, ext, kind}), Switch("ShowLabels", "Labels on", true, TSwitchForm::TrueFalse),
              Switch("UseLongLines", "Long lines", false, TSwitchForm::TrueFalse), Colour(0)};
  return s;
}

// Most plans here are filled by position, so a change to the member order of TOptionDialogPlan
// must be carried through all of them. Names have to be unique, because ToolDialogPlan returns the
// first match.
std::vector<TOptionDialogPlan> BuildPlans()
{
  std::vector<TOptionDialogPlan> plans;
  plans.push_back(PriceRatioPlan("TfrmPriceRatioRet", "Price Retracement Ratios - RET", 5106,
                                 "FibPriceRetRatios", "AUTOFibPriceRetRatios", "RET"));
  plans.push_back(PriceRatioPlan("TfrmPriceRatioApp", "Alternate Price Projection Ratios - APP", 5107,
                                 "FibPriceAppRatios", "AUTOFibPriceAppRatios", "APP"));
  plans.push_back(
    PriceRatioPlan("TfrmPriceRatioExp", "Price Expansion Ratios - EXP", 5108, "FibPriceExpRatios", "", "EXP"));
  plans.push_back({"TfrmPctPrice", "% of Price", 5130, "PricePctRatios", {}, {}, true, false,
                   {Table({12, 2, "PPR"}), Colour(0xFF00FF)}});
  plans.push_back(TimeRatioPlan("TfrmTratio2dates", "Time Projection Ratios Using 2 Dates", 6010, "Time2Ratios",
                                "F2R", TTableKind::Internal));
  plans.push_back(TimeRatioPlan("TfrmTratio3dates", "Time Projection Ratios Using 3 Dates", 6020, "Time3Ratios",
                                "F3R", TTableKind::Sets));
  {
    TOptionDialogPlan s{"TFastFibTProjectionsForm", "Fast FibT Projections", 6015, "FibTimeAutoHHLLRatios",
                        {}, QStringLiteral("Close"), true, true, {}};
    // The order of the tables is binding: TFastFibTProjectionsForm pairs them by index with "fft",
    // "ffr" and "ffa". Swapping two tables here would make them read each other's set files.
    s.Fields = {Table({5, 1, {}, TTableKind::Plain, 1, true, 0}, {}, "FibTimeAutoHHLLRatios", "H - H or L - L"),
                Table({5, 1, {}, TTableKind::Plain, 1, true, 0x008080}, {}, "FibTimeAutoRETRatios", "Retracement"),
                Table({5, 1, {}, TTableKind::Plain, 1, true, 0}, {}, "FibTimeAutoAPPRatios", "Alternate"),
                Switch("LabelsOn", "Labels on", true), Colour(0)};
    plans.push_back(std::move(s));
  }
  {
    TOptionDialogPlan s{"TfrmPTSqOptions", "Squaring Price and Time", 6050, "PTSquareOptions", {}, {}, true,
                        false, {}};
    // "Price" and "Time" share this condition: both apply only while the box is user defined. The
    // "Price per bar" choice has a field of its own, and "Reflect" belongs to drawing the box and
    // is cleared under the other choices.
    const QStringList plan{"Spec"};
    s.Fields = {
      Table({12, 1, {}, TTableKind::Plain}, {}, "PTSquareHorizontalRatios", "Horizontal"),
      Table({12, 1, {}, TTableKind::Plain}, {}, "PTSquareVerticalRatios", "Vertical"),
      Table({12, 1, {}, TTableKind::Plain, 1, false}, {}, "PTSquareAngleRatios", "Angles"),
      Choice(TFieldKind::Radio, "Units", "Price by:", {"Ticks", "Whole"}, {"Tics", "Whole"}, "Whole"),
      Choice(TFieldKind::Radio, "Define1x1", "Box determination:", {"User defined", "Draw the box", "Price Per Bar"},
             {"Spec", "Draw", "PricePerBar"}, "Draw"),
      Ruled(Whole("Price", "Price:", 100, 0, 9999), "Define1x1", plan),
      Ruled(Whole("Time", "Time:", 100, 0, 9999), "Define1x1", plan),
      Ruled(Whole("PricePerTick", "Price per bar:", 1, 0, 9999), "Define1x1", {"PricePerBar"}),
      Ruled(Switch("Reflect", "Reflect", false), "Define1x1", {"Draw"}, TRuleEffect::DisableAndClear),
      Ruled(Choice(TFieldKind::Radio, "DrawDirection", "Draw direction:", {"Up", "Down"}, {"Up", "Down"}, "Up"),
            "Define1x1", {"Spec", "PricePerBar"}),
      Switch("Snap", "Snap to bars", false),
      Colour(0x808080, "BoxColor", "Box color"),
      Switch("DrawBorder", "Show border", true),
      Switch("Repeat", "Repeat", false),
      Switch("ShowLabels", "Labels on", true)};
    plans.push_back(std::move(s));
  }
  // The fifth value of the shape asks for two edits per ratio, where the other plans keep one. The
  // ticks and the direction apply only under "UseTics".
  plans.push_back({"TfrmGannAngles", "Gann Angles Options", 7040, "GannOptions", {}, {}, true, false,
                   {Table({18, 2, "ga", TTableKind::Sets, 2}),
                    Choice(TFieldKind::Radio, "Define1x1", "", {"Ticks per bar:", "Draw the 1x1"},
                           {"UseTics", "Draw"}, "Draw"),
                    Ruled(Whole("TicsPerBar", "Ticks per bar", 10, 0, 99999), "Define1x1", {"UseTics"}),
                    Ruled(Choice(TFieldKind::Radio, "DrawDir", "Draw direction:", {"Up", "Down"}, {"Up", "Down"},
                                 "Up"),
                          "Define1x1", {"UseTics"}),
                    Switch("Extend", "Extend angles", false)}});
  plans.push_back({"TfrmAndrewsOptions", "Andrews Line Options", 7050, "AndrewsOptions", {}, {}, true, false,
                   {Table({10, 2, "al"}), Whole("UpperLineCnt", "&Upper", 0, 0, 9, "Number of Warning Lines"),
                    Whole("LowerLineCnt", "&Lower", 0, 0, 9, "Number of Warning Lines"),
                    Switch("AutoSchiff", "Use a 50% offset", false, TSwitchForm::YesNo),
                    Switch("Extend", "Extend lines left", false), Colour(0xFF00FF)}});
  plans.push_back({"TfrmBabsonOptions", "Babson Line Options", 7030, "BabsonOptions", {}, {}, true, false,
                   {Table({10, 2, "bl"}), Whole("UpperLineCnt", "&Upper", 0, 0, 99, "Number of Action Reaction Lines"),
                    Whole("LowerLineCnt", "&Lower", 0, 0, 99, "Number of Action Reaction Lines"),
                    Switch("Extend", "Extend lines left", false), Colour(0x8000)}});
  // "Use Closes" applies only while "Automatic" is "0". Its effect is DisableAndClear rather than
  // plain Disable, so the tick does not linger once auto draw is on.
  plans.push_back({"TfrmRaoptions", "Range  Angle Options", 7080, "RetAngleRatios", {}, {}, true, false,
                   {Table({12, 2, "ra"}), Switch("Automatic", "Auto draw", false),
                    Ruled(Switch("Use Closes", "Draw from close", false), "Automatic", {"0"},
                          TRuleEffect::DisableAndClear),
                    Switch("Snap", "Snap to bars", false)}});
  plans.push_back({"TfrmTrendLineType", "Type of Trend Line", 7010, "TrendOptions", {}, {}, true, false,
                   {Choice(TFieldKind::Radio, "Extension", "",
                           {" Line Segment", " Extend to the right", " Extend both ways", "Arrow"},
                           {"None", "Right", "Both", "Arrow"}, "None"),
                    Colour(255)}});
  plans.push_back({"TfrmPLMethod", "Parallel line color", 7020, "ParallelOptions", {}, {}, true, false,
                   {Colour(0xFF0000)}});
  {
    // Switch has no parameter for Hidden, so this field is built first and altered before it joins
    // the plan.
    TOptionField autoUpdate = Switch("AutoUpdate", "Auto Update", false);
    autoUpdate.Hidden = true;
    plans.push_back({"TrlOptions", "Regression Line Options", 7060, "RegressionOptions", {}, {}, true, false,
                     {Switch("ShowTrendLine", "Trend Line", true, TSwitchForm::OneZero, "Show"),
                      Switch("ShowSDBands", "Std Dev Bands", true, TSwitchForm::OneZero, "Show"),
                      Real("UpperSDs", "Upper", "1", "#.##", "# of Std Dev"),
                      Real("LowerSDs", "Lower", "1", "#.##", "# of Std Dev"),
                      Choice(TFieldKind::List, "PriceType", "Price type",
                             {"HL avg", "HLC avg", "High", "Low", "Close"}, {"6", "7", "1", "2", "3"}, "1"),
                      autoUpdate, Colour(0x808000)}});
  }
  // Keys are part of the stored settings and must keep their exact spelling, such as "Long Lines"
  // with a space and "Linecolor" without one. The line count applies only while "ToEndOfScreen" is
  // "0", a field that comes after it in the list.
  plans.push_back({"TCycleAccordionForm", "Cycle Accordion", 6040, "CycleAccordion", {}, {}, true, false,
                   {Ruled(Whole("LineCount", "Number of lines to draw", 4, 1, 999), "ToEndOfScreen", {"0"}),
                    Switch("ToEndOfScreen", "whatever will fit on screen", false),
                    Switch("Long Lines", "Long lines", true), Switch("ShowLabels", "Labels on", false),
                    Colour(0xFF0000, QStringLiteral("Linecolor"))}});
  plans.push_back({"TLastDayProjectionForm", "Previous Day Levels", 5140, "Last Day Projection", {}, {}, true, true,
                   {Switch("PrintLabels", "Labels On", true), Switch("open", "Open", true),
                    Switch("high", "High", true), Switch("low", "Low", true), Switch("close", "Close", true),
                    Colour(12632256)}});
  plans.push_back({"TDailyPivotLevelsForm", "Daily Pivot Levels", 5145, "Daily Pivot Levels", {}, {}, true, true,
                   {Switch("PrintLabels", "Labels On", true), Switch("R1", "R1", true), Switch("S1", "S1", true),
                    Switch("R2", "R2", true), Switch("S2", "S2", true), Switch("Thick", "Thick", false),
                    Colour(12632256)}});
  return plans;
}

}  // namespace

const std::vector<TOptionDialogPlan>& ToolDialogPlans()
{
  // Built on the first call and kept until the program ends. As the list is constant, references
  // and pointers into it stay valid, which ToolDialogPlan relies on when it returns an address.
  static const std::vector<TOptionDialogPlan> plans = BuildPlans();
  return plans;
}

const TOptionDialogPlan* ToolDialogPlan(const QString& name)
{
  // The match is exact and case sensitive, and an unknown name gives null. The constructors of the
  // subclasses below dereference the result directly, so the plan names they use must stay in
  // BuildPlans.
  for (const TOptionDialogPlan& s : ToolDialogPlans())
    if (s.Name == name)
      return &s;
  return nullptr;
}

std::unique_ptr<TOptionPlanDialog> CreateToolDialog(const QString& name, QWidget* parent)
{
  // The special classes are tested before the plans are searched. These four names have plans too,
  // so without its test such a dialog would still open, but as a generic one lacking its extra
  // behaviour.
  if (name == QLatin1String("TfrmTratio2dates"))
    return std::make_unique<TfrmTratio2dates>(parent);
  if (name == QLatin1String("TfrmPTSqOptions"))
    return std::make_unique<TfrmPTSqOptions>(parent);
  if (name == QLatin1String("TFastFibTProjectionsForm"))
    return std::make_unique<TFastFibTProjectionsForm>(parent);
  if (name == QLatin1String("TCycleAccordionForm"))
    return std::make_unique<TCycleAccordionForm>(parent);
  const TOptionDialogPlan* plan = ToolDialogPlan(name);
  // An unknown name gives an empty pointer, so callers have to test the result.
  return plan ? std::make_unique<TOptionPlanDialog>(*plan, parent) : nullptr;
}

TQvRatiosSetup* ToolDialogEditor(TOptionPlanDialog& dialog, const QString& key)
{
  // Gives null when the table is missing or is not a TRatioTable, and the callers here test for
  // that.
  auto* table = dynamic_cast<TRatioTable*>(dialog.Table(key));
  return table ? table->Editor() : nullptr;
}

// ---- cycle accordion

TCycleAccordionForm::TCycleAccordionForm(QWidget* parent)
  : TOptionPlanDialog(*ToolDialogPlan(QStringLiteral("TCycleAccordionForm")), parent)
{
}

void TCycleAccordionForm::showEvent(QShowEvent* event)
{
  // The base goes first so that the reset below has the last word over whatever values it puts
  // into the fields.
  TOptionPlanDialog::showEvent(event);
  // The box only frees the line count for this use; it always opens cleared.
  SetValue(QStringLiteral("ToEndOfScreen"), QStringLiteral("0"));
  // The line count depends on the box just cleared, so the rules are applied again to match the
  // new value.
  ApplyRules();
}

QList<TOptionWrite> TCycleAccordionForm::Writes() const
{
  // Changes only the list to be stored, not the field itself. If the user ticks the box, Value()
  // still reports the tick for this use, while the settings receive "0".
  QList<TOptionWrite> writes = TOptionPlanDialog::Writes();
  for (TOptionWrite& w : writes) {
    if (w.Key == QLatin1String("ToEndOfScreen"))
      w.Value = QStringLiteral("0");
  }
  return writes;
}

// ---- two dates

TfrmTratio2dates::TfrmTratio2dates(QWidget* parent)
  : TOptionPlanDialog(*ToolDialogPlan(QStringLiteral("TfrmTratio2dates")), parent)
{
  // The internal switch is not a field of the plan, so it is restored here by hand; only the exact
  // text "True" turns it on. The check further down counts rows from zero, so 12 to 17 are the
  // rows 13 to 18 the user sees. Without an editor the check passes.
  auto* editor = qobject_cast<TQvRatiosWithInternal*>(ToolDialogEditor(*this));
  if (editor)
    editor->SetUseInternal(Binding().Read(Section(), QStringLiteral("UseInternal"), QStringLiteral("False")) ==
                           QLatin1String("True"));
  // The internal rows (13 to 18) may not exceed 1 while they are in use.
  Check = [editor] { return !editor || !editor->GetUseInternal() || editor->ValidateMax(12, 17, 1.0); };
}

bool TfrmTratio2dates::UseInternal() const
{
  // The cast is needed because ToolDialogEditor takes a dialog it may change; this method only
  // reads from it. Without a matching editor the answer is false.
  auto* editor = qobject_cast<TQvRatiosWithInternal*>(
    ToolDialogEditor(const_cast<TfrmTratio2dates&>(*this)));
  return editor && editor->GetUseInternal();
}

QList<TOptionWrite> TfrmTratio2dates::Writes() const
{
  QList<TOptionWrite> writes = TOptionPlanDialog::Writes();
  // Must use the same section, key and spelling that the constructor reads, or the switch would
  // not survive reopening the dialog.
  writes.append({Section(), QStringLiteral("UseInternal"),
                 UseInternal() ? QStringLiteral("True") : QStringLiteral("False")});
  return writes;
}

// A call of close() from code also arrives here and is refused, so code that wants the dialog gone
// has to take another way.
void TfrmTratio2dates::closeEvent(QCloseEvent* event)
{
  // Only Cancel or a checked OK close it, never the close box.
  event->ignore();
}

// ---- three tables as one set

TTripleSetDialog::TTripleSetDialog(const QString& name, QString setSection, QStringList exts,
                                   QString filter, QWidget* parent)
  : TOptionPlanDialog(*ToolDialogPlan(name), parent), setSection_(std::move(setSection)),
    exts_(std::move(exts)), filter_(std::move(filter))
{
  // This extra line sits below the fields of the plan. The base constructor must already have
  // built the tables, because the connections below ask Editor(i) for them.
  auto* line = new QWidget(this);
  auto* row = new QHBoxLayout(line);
  row->setContentsMargins(0, 0, 0, 0);
  auto* all = new QPushButton(QStringLiteral("All"), line);
  auto* none = new QPushButton(QStringLiteral("None"), line);
  auto* save = new QPushButton(QStringLiteral("&Save Set"), line);
  auto* load = new QPushButton(QStringLiteral("&Load Set"), line);
  all->setObjectName(QStringLiteral("AllButton"));
  none->setObjectName(QStringLiteral("NoneButton"));
  save->setObjectName(QStringLiteral("SaveSetButton"));
  load->setObjectName(QStringLiteral("LoadSetButton"));
  nameLabel_ = new QLabel(line);
  nameLabel_->setObjectName(QStringLiteral("SetName"));
  for (QWidget* w : std::initializer_list<QWidget*>{all, none, save, load, nameLabel_})
    row->addWidget(w);
  row->addStretch();
  Body()->addWidget(line);
  // A change in any of the three tables means they no longer match the named set, so the name is
  // blanked. LoadSet raises applying_ to keep its own changes from doing the same.
  for (int i = 0; i < 3; ++i)
    if (TQvRatiosSetup* e = Editor(i))
      connect(e, &TQvRatiosSetup::Changed, this, [this] {
        if (!applying_)
          ShowName(QString());
      });
  // applying_ stays down here, so a change signalled by CheckAll counts like an edit by hand and
  // blanks the set name.
  connect(all, &QPushButton::clicked, this, [this] {
    for (int i = 0; i < 3; ++i)
      if (TQvRatiosSetup* e = Editor(i))
        e->CheckAll(true);
  });
  connect(none, &QPushButton::clicked, this, [this] {
    for (int i = 0; i < 3; ++i)
      if (TQvRatiosSetup* e = Editor(i))
        e->CheckAll(false);
  });
  connect(save, &QPushButton::clicked, this, &TTripleSetDialog::SaveSet);
  connect(load, &QPushButton::clicked, this, &TTripleSetDialog::LoadSet);
  // Brings back the name that Writes() stored under the same section and key; with nothing stored
  // the label stays empty.
  ShowName(Binding().Read(setSection_, QStringLiteral("CurrentSet"), QString()));
}

TQvRatiosSetup* TTripleSetDialog::Editor(int i) const
{
  // Tables are addressed by their position in the plan. An index out of range or a table of
  // another class gives null, which the loops over the three tables skip.
  const std::vector<TOptionTable*> tables = Tables();
  auto* table = i >= 0 && i < int(tables.size()) ? dynamic_cast<TRatioTable*>(tables[size_t(i)]) : nullptr;
  return table ? table->Editor() : nullptr;
}

void TTripleSetDialog::ShowName(const QString& name)
{
  // The member and the label are changed together here, so what Writes() stores is what the user
  // sees.
  setName_ = name;
  nameLabel_->setText(name);
}

namespace {
// Swaps the last extension and keeps the folder and earlier dots: "sets/a.b.pth" with "ptv"
// becomes "sets/a.b.ptv". A path without an extension simply gains one. This is how one chosen
// file name leads to all three files of a set.
QString WithExtension(const QString& path, const QString& ext)
{
  const QFileInfo info(path);
  return info.dir().filePath(info.completeBaseName() + QLatin1Char('.') + ext);
}
}  // namespace

void TTripleSetDialog::SaveSet()
{
  // Creates the folder beforehand so the file dialog has a place to start in; mkpath also succeeds
  // when it already exists.
  QDir().mkpath(GetQvSetsDir());
  // AskSetFile, when assigned, replaces the file dialog and is told true for saving and false for
  // loading. An empty path means the user cancelled, and nothing is changed.
  const QString path = AskSetFile ? AskSetFile(true)
                                  : ExecuteSaveDialog(this, GetQvSetsDir(), filter_, QString(), exts_.value(0));
  if (path.isEmpty())
    return;
  // The call stands before "&& ok", so the remaining files are still written after one has failed.
  // With the operands the other way round the first failure would skip them. The name is taken
  // over only if all the saves succeeded.
  bool ok = true;
  for (int i = 0; i < 3; ++i)
    if (TQvRatiosSetup* e = Editor(i))
      ok = e->SaveToFile(WithExtension(path, exts_.value(i))) && ok;
  if (ok)
    ShowName(FileNameNoExt(path));
}

void TTripleSetDialog::LoadSet()
{
  const QString path = AskSetFile ? AskSetFile(false)
                                  : ExecuteOpenDialog(this, GetQvSetsDir(), filter_, QString(), exts_.value(0));
  if (path.isEmpty())
    return;
  // Raised only around the loading, so the Changed signals sent by the editors during it do not
  // blank the name. It must come down again afterwards, or later edits would leave a stale name
  // standing.
  applying_ = true;
  bool ok = true;
  // As in SaveSet, each table is tried even when an earlier one failed.
  for (int i = 0; i < 3; ++i)
    if (TQvRatiosSetup* e = Editor(i))
      ok = e->LoadFromFile(WithExtension(path, exts_.value(i))) && ok;
  applying_ = false;
  if (ok)
    ShowName(FileNameNoExt(path));
}

QList<TOptionWrite> TTripleSetDialog::Writes() const
{
  // The set name belongs to no field, so it is appended here. It is written even when empty, so
  // that edited tables do not come back under the name of an old set.
  QList<TOptionWrite> writes = TOptionPlanDialog::Writes();
  writes.append({setSection_, QStringLiteral("CurrentSet"), setName_});
  return writes;
}

// The extensions follow the order of the tables in the plan: horizontal, vertical, angles. The
// filter lists only the first, since the other two names are derived from it.
TfrmPTSqOptions::TfrmPTSqOptions(QWidget* parent)
  : TTripleSetDialog(QStringLiteral("TfrmPTSqOptions"), QStringLiteral("PTSquareOptions"),
                     {QStringLiteral("pth"), QStringLiteral("ptv"), QStringLiteral("pta")},
                     QStringLiteral("Price Time Square Options | *.pth"), parent)
{
}

TFastFibTProjectionsForm::TFastFibTProjectionsForm(QWidget* parent)
  : TTripleSetDialog(QStringLiteral("TFastFibTProjectionsForm"), QStringLiteral("FibTimeAutoHHLLRatios"),
                     {QStringLiteral("fft"), QStringLiteral("ffr"), QStringLiteral("ffa")},
                     QStringLiteral("Fast fibT projections | *.fft"), parent)
{
}

QList<TOptionWrite> TFastFibTProjectionsForm::Writes() const
{
  // The dialog has one colour field, while each of its three tables has its own section. The value
  // is therefore copied to the retracement and alternate sections, which keeps all three in the
  // same colour.
  QList<TOptionWrite> writes = TTripleSetDialog::Writes();
  const QString colour = Value(QStringLiteral("Line Color"));
  for (const char* s : {"FibTimeAutoRETRatios", "FibTimeAutoAPPRatios"})
    writes.append({QLatin1String(s), QStringLiteral("Line Color"), colour});
  return writes;
}
