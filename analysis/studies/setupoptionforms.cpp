/*
 * Builds the table of study option dialogs once and registers a factory for each under its study's
 * tag. A dialog reaches its fields through a binding that looks each key up in StudyOptionTable,
 * so the table decides both the default and how a value is read or written. The dialog is
 * constructed with no settings object and works from the record defaults until Init supplies the
 * object and loads again. Dialogs with a trend key also swap two group boxes when the trend choice
 * changes.
 */
#include "analysis/studies/setupoptionforms.h"

#include <QGroupBox>
#include <QPushButton>
#include <cstring>

#include "analysis/studies/studycatalogue.h"
#include "analysis/studies/studyoptions.h"
#include "core/log/log.h"
#include "core/settings/qvinifile.h"

namespace {

// Searches the table from the front and compares the whole key, case included. Null tells the
// caller that the key has no option record.
const TOptionRec* RecordOf(const QString& key)
{
  const QByteArray k = key.toLatin1();
  for (const TOptionRec& r : StudyOptionTable)
    if (std::strcmp(r.Key, k.constData()) == 0)
      return &r;
  return nullptr;
}

}  // namespace

QString TOptionRecBinding::Read(const QString&, const QString& key, const QString& def)
{
  // The section argument plays no part, as the record found by key says what to read. The passed
  // default is used just for a key without a record; for a known key it is ignored.
  const TOptionRec* rec = RecordOf(key);
  if (!rec)
    return def;
  if (!options_) {
    TOptionRec r = *rec;
    // Real defaults are held in tenths, so a Default of 15 gives "1.5", while a whole-number
    // Default of 15 gives "15".
    return r.Kind == okReal ? QString::number(r.Default / 10.0, 'f', 1) : QString::number(r.Default);
  }
  options_->Open();
  const QString text = options_->ReadOptionText(*rec);
  options_->Close();
  return text;
}

bool TOptionRecBinding::Write(const QList<TOptionWrite>& writes)
{
  if (!options_)
    return false;
  // All keys are checked before the settings object is opened, so one unknown key rejects the
  // whole batch instead of leaving part of it written. The write loop below relies on this when it
  // dereferences RecordOf without a test.
  for (const TOptionWrite& w : writes)
    if (!RecordOf(w.Key)) {
      LogError(QStringLiteral("No study option ") + w.Key);
      return false;
    }
  options_->Open();
  for (const TOptionWrite& w : writes)
    options_->WriteOptionText(*RecordOf(w.Key), w.Value);
  options_->Close();
  return true;
}

TSetupOptionsForm::TSetupOptionsForm(const TSetupFormDef& def, QWidget* owner)
  : TSetupOptionsForm(def, owner, std::make_shared<TOptionRecBinding>())
{
}

// The public constructor makes the binding first so that the base dialog and binding_ share one
// object, which lets Init change the settings object under the base. Bases are initialized before
// members, so the base gets its copy before the pointer is moved. def_ is a reference, so the
// definition has to outlive the dialog.
TSetupOptionsForm::TSetupOptionsForm(const TSetupFormDef& def, QWidget* owner,
                                     std::shared_ptr<TOptionRecBinding> binding)
  : TOptionPlanDialog(def.Plan, owner, binding), def_(def), binding_(std::move(binding))
{
  for (const auto& [caption, lengths] : def_.Presets) {
    // The closure keeps its own copy of the lengths and pairs them with PresetKeys by position,
    // stopping at the shorter list. The preset {21, 13, 8, 8} thus puts 21 in GPStoRSIRSILength,
    // 13 in GPStoRSIStoLength and 8 in both moving average lengths.
    AddPreset(caption, [this, lengths = lengths] {
      for (size_t i = 0; i < lengths.size() && i < size_t(def_.PresetKeys.size()); ++i)
        SetValue(def_.PresetKeys[qsizetype(i)], QString::number(lengths[i]));
    });
  }
  if (!def_.TrendKey.isEmpty())
    OnChange = [this] { ShowTrendGroup(); };
  ShowTrendGroup();
}

void TSetupOptionsForm::Init(TQvIniFile* options)
{
  // The order matters: Load before SetOptions would read the record defaults again, the group
  // boxes depend on the loaded trend choice, and the size depends on which box is visible.
  binding_->SetOptions(options);
  Load();
  ShowTrendGroup();
  adjustSize();
}

QWidget* TSetupOptionsForm::GroupBox(const QString& caption) const
{
  // Takes the first box whose title matches exactly; null when the dialog has none, so callers
  // test the result.
  for (QGroupBox* box : findChildren<QGroupBox*>())
    if (box->title() == caption)
      return box;
  return nullptr;
}

void TSetupOptionsForm::ShowTrendGroup()
{
  if (def_.TrendKey.isEmpty())
    return;
  // Just "1" shows the VTF box. Another value, the default "0" included, shows the ADX box, so the
  // two are not visible together.
  const bool vtf = Value(def_.TrendKey) == QLatin1String("1");
  if (QWidget* adx = GroupBox(QStringLiteral("ADX options")))
    adx->setVisible(!vtf);
  if (QWidget* box = GroupBox(QStringLiteral("VTF options")))
    box->setVisible(vtf);
}

// ---- the twenty dialogs

namespace {

// A masked field: "99", "999", "99%" whole; "#.#" real.
TOptionField F(const char* label, const char* key, const char* mask, const char* group = "")
{
  TOptionField f;
  f.Key = QString::fromLatin1(key);
  f.Label = QString::fromLatin1(label);
  f.Mask = QString::fromLatin1(mask);
  double max = 0;
  int decimals = 0;
  // The mask alone sets the upper limit and the number of decimals, and the decimals in turn
  // decide between a real and a whole field. Changing a mask therefore changes the range and
  // possibly the kind.
  MaskRange(f.Mask, max, decimals);
  f.Kind = decimals > 0 ? TFieldKind::Real : TFieldKind::Whole;
  f.Decimals = decimals;
  f.Min = 0;
  f.Max = max;
  f.Group = QString::fromLatin1(group);
  // The default is formatted as in TOptionRecBinding::Read, with reals in tenths. A key without a
  // record keeps the field's initial default.
  if (const TOptionRec* rec = RecordOf(f.Key))
    f.Default = rec->Kind == okReal ? QString::number(rec->Default / 10.0, 'f', 1)
                                    : QString::number(rec->Default);
  return f;
}

TOptionField Check(const char* label, const char* key)
{
  return SwitchField(QString::fromLatin1(key), QString::fromLatin1(label), false);
}

TSetupFormDef Def(int tag, const char* name, const char* caption, std::vector<TOptionField> fields)
{
  TSetupFormDef d;
  d.Tag = tag;
  d.Plan.Name = QString::fromLatin1(name);
  d.Plan.Caption = QString::fromLatin1(caption);
  // Each plan carries the same section name, but TOptionRecBinding goes by the key alone.
  d.Plan.Section = QStringLiteral("StudyOptions");
  d.Plan.Fields = std::move(fields);
  return d;
}

// The GP fields under a key prefix ("GP" or "GPStoRSI").
std::vector<TOptionField> GpFields(const QString& p)
{
  auto key = [&p](const char* rest) { return (p + QString::fromLatin1(rest)).toLatin1(); };
  // These byte arrays own the text that constData points to and must live until the F calls below
  // have copied it. The prefix "GP" gives "GPTrend" and "GPADXLength", and "GPStoRSI" gives
  // "GPStoRSITrend".
  const QByteArray trend = key("Trend"), adx = key("ADXLength"), ref = key("Ref"),
                   vtf = key("VTFLength"), min = key("MinUpDn"), scaler = key("Scaler");
  TOptionField choice;
  choice.Key = QString::fromLatin1(trend);
  choice.Label = QStringLiteral("For trend determination, use:");
  choice.Kind = TFieldKind::Radio;
  choice.Items = {QStringLiteral("ADX and DI"), QStringLiteral("Vantic Trend Filter")};
  choice.Default = QStringLiteral("0");
  // The two group names must stay equal to the titles ShowTrendGroup searches for, otherwise a box
  // would remain visible whatever the trend choice.
  return {choice,
          F("&Length", adx.constData(), "99", "ADX options"),
          F("&Ref Line", ref.constData(), "99", "ADX options"),
          F("&Length", vtf.constData(), "999", "VTF options"),
          F("&Min", min.constData(), "99", "VTF options"),
          F("&Scaler", scaler.constData(), "#.#", "VTF options")};
}

// The order here is the order SetupFormDefs returns. Each key has to match its option record
// letter by letter: without a match F finds no default, and Write refuses every change that is
// saved together with it.
std::vector<TSetupFormDef> MakeDefs()
{
  std::vector<TSetupFormDef> d;
  d.push_back(Def(5, "TfrmWRROptions", "Wide Range Reversal Options",
                  {F("&Length ", "WRRLength", "99"), F("&Top/Bot ", "WRRPct", "99%")}));
  d.push_back(Def(16, "TfrmEbOptions", "Expansion  Breakout Options",
                  {F("&Length", "EBLength", "99"), F("&Range", "EBRange", "99")}));
  d.push_back(Def(17, "TfrmEpOptions", "Expansion Pivots Options",
                  {F("&Length", "EPLength", "99"), F("&Range", "EPRange", "99")}));
  d.push_back(Def(7, "TfrmGiOptions", "Gilligan's Island Gap Options",
                  {F("&Length", "GILength", "99"), F("&Top/Bot", "GIPct", "99%")}));
  {
    TSetupFormDef gp = Def(13, "TfrmGPOptions", "GP Options", GpFields(QStringLiteral("GP")));
    // Must equal the key GpFields builds from the same prefix, since ShowTrendGroup reads the
    // radio choice by this name.
    gp.TrendKey = QStringLiteral("GPTrend");
    d.push_back(std::move(gp));
  }
  d.push_back(Def(18, "TfrmHvrOptions", "HVR Options",
                  {F("Short &1", "HVRShort1", "99"), F("Short &2", "HVRShort2", "99"),
                   F("&Long", "HVRLong", "999"), F("&Ratio", "HVRPct", "99%")}));
  d.push_back(Def(1, "TfrmHVRIBNROptions", "HVR / IBNR Options",
                  {F("&NR", "HVRIBNRLength", "99"), F("&Ratio", "HVRIBNRPct", "99%"),
                   F("&Short", "HVRIBNRShort", "99"), F("&Long", "HVRIBNRLong", "999")}));
  d.push_back(Def(19, "TfrmHVRTBOOptions", "HVR / TBO Options",
                  {F("&Short", "HVRRBOShort", "99"), F("&Long", "HVRTBOLong", "999"),
                   F("&Length", "HVRTBOLength", "99"), F("&Ref Line", "HVRTBORef", "99"),
                   F("&Ratio", "HVRTBOPct", "99%")}));
  d.push_back(Def(4, "TfrmHVRWROptions", "HVR / WR Options",
                  {F("&WR", "HVRWRLength", "99"), F("&Ratio", "HVRWRPct", "99%"),
                   F("&Short", "HVRWRShort", "99"), F("&Long", "HVRWRLong", "999")}));
  d.push_back(Def(2, "TfrmIBNROptions", "IB / NR Options", {F("&Length: ", "IBNRLength", "99")}));
  d.push_back(Def(8, "TfrmLizardsOptions", "Lizards Options",
                  {F("&Length", "LIZLength", "99"), F("Top/Bot", "LIZPct", "99%")}));
  d.push_back(Def(3, "TfrmNROptions", "Narrow Range Options", {F("&Length: ", "NRLength", "99")}));
  d.push_back(Def(11, "TfrmOsdtcOptions", "Outside Day Trend Continuation",
                  {F("&Length", "OSDTCLength", "999"), F("&Min", "OSDTCMinUpDn", "99"),
                   F("&Scaler", "OSDTCScaler", "#.#")}));
  d.push_back(Def(10, "TfrmS180sOptions", "180's",
                  {F("&Short MA", "180sShort", "99"), F("&Long MA", "180sLong", "99"),
                   F("&Top/Bot", "180sPct", "99%"), F("&NH/NL", "180sLength", "999"),
                   Check("Use new high/low filter", "180sFilter")}));
  d.push_back(Def(14, "TfrmBoomersOptions", "Boomers Options",
                  {F("&Length", "BOOMLength", "99"), F("&Ref Line", "BOOMRef", "99"),
                   Check("Use trend rule", "BOOMUseTrendRule")}));
  d.push_back(Def(15, "TfrmSlingOptions", "Slingshot Options", {F("&Length:", "SLINGLength", "99")}));
  d.push_back(Def(9, "TfrmSOUPOptions", "Turtle Soup Plus One Options",
                  {F("&Length ", "SOUPLength", "999"), F("&Min Bars ", "SOUPMinBars", "99")}));
  d.push_back(Def(24, "TfrmIBNRTC", "IBNR w/ Trend Continuation",
                  {F("&Length", "IDTCVTFLength", "999"), F("&Min", "IDTCMinUpDn", "99"),
                   F("&Scaler", "IDTCScaler", "#.#"), F("&NR Length: ", "IDTCNRLength", "99"),
                   Check("Prev Bar", "IDTCPrevBar")}));
  d.push_back(Def(26, "TfrmIR8020", "8020's Options",
                  {F("&Length ", "IR8020Length", "99"), F("&Top", "IR8020TopPct", "99%"),
                   F("&Bottom", "IR8020BottomPct", "99%")}));
  {
    std::vector<TOptionField> fields = GpFields(QStringLiteral("GPStoRSI"));
    const char* g = "Stochastic RSI options";
    // The elements of a braced list are const, so the loop takes each field by value and can then
    // move its copy into the vector.
    for (TOptionField f : {F("&RSI Length:", "GPStoRSIRSILength", "999", g),
                           F("&Stoch Length:", "GPStoRSIStoLength", "999", g),
                           F("&MA 1 Length:", "GPStoRSIMA1Length", "999", g),
                           F("&MA 2 Length:", "GPStoRSIMA2Length", "999", g),
                           F("&Upper Band:", "GPStoRSIUpperPct", "99%", g),
                           F("&Lower Band:", "GPStoRSILowerPct", "99%", g)})
      fields.push_back(std::move(f));
    TOptionField use;
    use.Key = QStringLiteral("GPStoRSIChoice");
    use.Label = QStringLiteral("Use:");
    use.Kind = TFieldKind::Radio;
    use.Items = {QStringLiteral("Stochastic RSI"), QStringLiteral("Mov Avg 1 Stoch RSI"),
                 QStringLiteral("Mov Avg 2 Stoch RSI")};
    use.Default = QStringLiteral("0");
    fields.push_back(std::move(use));
    TSetupFormDef s = Def(37, "TfrmGPStoRSIOptions", "Gann Pullback with Stochastic RSI",
                          std::move(fields));
    s.TrendKey = QStringLiteral("GPStoRSITrend");
    // The order of the keys is the order of the numbers in each preset below.
    s.PresetKeys = {"GPStoRSIRSILength", "GPStoRSIStoLength", "GPStoRSIMA1Length",
                    "GPStoRSIMA2Length"};
    s.Presets = {{QStringLiteral("34 21 13  13"), {34, 21, 13, 13}},
                 {QStringLiteral("21 13  8  8"), {21, 13, 8, 8}},
                 {QStringLiteral("13  8  5  5"), {13, 8, 5, 5}},
                 {QStringLiteral("8  5  3  3"), {8, 5, 3, 3}}};
    d.push_back(std::move(s));
  }
  return d;
}

}  // namespace

const std::vector<TSetupFormDef>& SetupFormDefs()
{
  // Built on the first call and kept unchanged until the program ends, so dialogs and registered
  // factories can hold references to its elements.
  static const std::vector<TSetupFormDef> defs = MakeDefs();
  return defs;
}

void RegisterSetupStudyForms()
{
  // The factory captures the definition by reference, which holds because the elements belong to
  // the static table. Iterating over a copy would leave the reference dangling.
  for (const TSetupFormDef& def : SetupFormDefs())
    RegisterStudyForm(def.Tag, [&def](QWidget* owner) -> std::unique_ptr<TStudyOptionsForm> {
      return std::make_unique<TSetupOptionsForm>(def, owner);
    });
}
