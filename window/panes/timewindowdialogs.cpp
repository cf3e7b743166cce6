/*
 * Runs the pane indicators' option dialogs from a table: a definition holds the fields, the
 * attribute names, the bar limits and the maker, and one form class serves them. Control values
 * are written as attributes of a scratch XML element, and the maker builds the analysis from that
 * element; Init goes the other way and fills the controls from the attributes of the analysis it
 * took. Init has to run before the dialog is shown, because it sets the pane, the bar count and
 * the kept analysis that the rebuilds and the closing use. Rebuilds are held off while Init fills
 * the controls, and the first one comes with the show event. The registration at the end hands out
 * a fresh form for each request.
 */
#include "window/panes/timewindowdialogs.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QShowEvent>
#include <QSpinBox>
#include <array>
#include <exception>

#include "analysis/histograms/histogramanalysis.h"
#include "analysis/indicators/paneindicators.h"
#include "chart/box/chartbox.h"
#include "chart/box/timestudybox.h"
#include "core/data/chart.h"
#include "core/log/log.h"
#include "core/log/messagebox.h"
#include "core/widgets/controlhelpers.h"
#include "timing/reports/runreportform.h"
#include "window/panes/paneindicatordialogs.h"

// The base is constructed first and gets def.Plan while def is still whole; only then is def moved
// into def_. Code that reads def in the body would find it emptied, so the body uses def_.
TTimeWindowIndicatorBaseForm::TTimeWindowIndicatorBaseForm(TTimeWindowDialogDef def, QWidget* parent)
  : TOptionPlanDialog(def.Plan, parent), def_(std::move(def))
{
  // The hooks call through this when they fire, so an override of Validate in a derived class is
  // the one that runs.
  Check = [this] { return Validate(); };
  AfterOk = [this] { ReadChoicesAndRedraw(); };
  OnChange = [this] { ReadChoicesAndRedraw(); };
  // Extra runs last, when the base has been constructed and the hooks are set, since it adds
  // widgets to the body and presets that call back into this form.
  if (def_.Extra)
    def_.Extra(*this);
}

TTimeWindowIndicatorBaseForm::~TTimeWindowIndicatorBaseForm() = default;

// Adds up the fields of each Sums list and stops at the first list that is too long. With the MACD
// defaults 5 + 34 + 5 = 44, a chart of 45 bars passes (44 > 44 is false) and one of 44 bars does
// not. A pane without a chart leaves bars_ at 0, so there a definition with a Sums list fails,
// while one without lists passes.
bool TTimeWindowIndicatorBaseForm::Validate()
{
  for (const QStringList& keys : def_.Sums) {
    int sum = 0;
    for (const QString& k : keys)
      sum += Value(k).toInt();
    if (sum > bars_ - 1) {
      ShowMessageBox(QStringLiteral("Settings exceeds number of bars."));
      return false;
    }
  }
  return true;
}

void TTimeWindowIndicatorBaseForm::SaveDefaults()
{
  Binding().Write(Writes());
}

// Takes the analysis out of the pane, so from here until done the form owns it and the pane shows
// what the dialog builds. Nothing is built here; that waits for showEvent.
void TTimeWindowIndicatorBaseForm::Init(QWidget* window, TQvTimeStudyBox* pane)
{
  window_ = window;
  pane_ = pane;
  // The flags are passed along because setParent without them resets the window flags, and the
  // form would then become a child widget inside the window instead of a dialog of its own.
  if (window && !parent())
    setParent(window, windowFlags() | Qt::Dialog);
  const TChart* chart = pane ? pane->Chart() : nullptr;
  bars_ = chart ? chart->BarCount() : 0;
  // Setting the controls can fire OnChange. With filling_ set, ReadChoicesAndRedraw returns at
  // once, so no analysis is built from a half-filled form.
  filling_ = true;
  kept_ = pane ? pane->TakeAnalysis() : nullptr;
  // The cast gives null for an empty pane and for an analysis that is not a TQvAnalysis; both go
  // to the saved section, as does an indicator of another element name.
  const auto* own = dynamic_cast<const TQvAnalysis*>(kept_.get());
  if (own && own->ElementName() == def_.Element) {
    // The analysis writes its parameters to a throwaway node, so the form needs no getters for
    // them. The node's name plays no part, as only its attributes are read.
    pugi::xml_document doc;
    pugi::xml_node e = doc.append_child("p");
    own->WriteElementAttributes(e);
    for (const TAttrMap& m : def_.Attrs) {
      // An attribute the analysis did not write leaves its control as it is.
      const pugi::xml_attribute a = e.attribute(m.Attr);
      if (!a)
        continue;
      QString v = QString::fromUtf8(a.value());
      // Translates to the controls' "1" and "0": a Bool attribute goes through XmlAttrBool, and
      // for Thick only a width of 3 counts as on, so a width of 2 shows as not thick.
      // ReadChoicesAndRedraw holds the reverse mapping, and the two have to be changed together.
      if (m.Form == TAttrForm::Bool)
        v = XmlAttrBool(e, m.Attr, false) ? QStringLiteral("1") : QStringLiteral("0");
      else if (m.Form == TAttrForm::Thick)
        v = v.toInt() == 3 ? QStringLiteral("1") : QStringLiteral("0");
      SetValue(m.Key, v);
    }
  } else {
    Load();
  }
  // The limits come after the values, so they apply to what was just filled in, whether it came
  // from the analysis or from the section. On a chart of 100 bars the ClampToBarCount fields get
  // the limit 100 and the ClampToBarsLess2 fields 98.
  SetBarLimit(bars_);
  for (const QString& k : def_.ClampToBarCount)
    ClampNumericField(bars_, qobject_cast<QSpinBox*>(Control(k)));
  for (const QString& k : def_.ClampToBarsLess2)
    ClampNumericField(bars_ - 2, qobject_cast<QSpinBox*>(Control(k)));
  ApplyRules();
  filling_ = false;
  adjustSize();
}

// Tells whether the number fields can be read yet. With a minimum of 2, a lone "1" typed on the
// way to "14" is not acceptable, and the rebuild waits for the next digit. Disabled fields are
// passed over, so an entry that is switched off cannot block the others.
bool TTimeWindowIndicatorBaseForm::EntriesAcceptable() const
{
  for (const TOptionField& f : Plan().Fields) {
    auto* spin = qobject_cast<QAbstractSpinBox*>(Control(f.Key));
    if (spin && spin->isEnabled() && !spin->hasAcceptableInput())
      return false;
  }
  return true;
}

// Runs on each change, after OK and on the first show.
void TTimeWindowIndicatorBaseForm::ReadChoicesAndRedraw()
{
  // The order of the tests matters: Validate can open a message box, so it comes last and is not
  // reached while the form is filling, without a pane or with an entry half typed.
  if (filling_ || !pane_ || !EntriesAcceptable() || !Validate())
    return;
  const TQvChartBox* box = pane_->OwnerBox();
  if (!box)
    return;
  // The document owns the node, so e is good only while doc lives, which covers the call to the
  // maker below.
  pugi::xml_document doc;
  pugi::xml_node e = doc.append_child(def_.Element.toUtf8().constData());
  for (const TAttrMap& m : def_.Attrs) {
    // The reverse of the mapping in Init: a switch at "1" becomes "true" for Bool and "3" for
    // Thick, otherwise "false" and "1". The other values go out as the control gives them.
    QString v = Value(m.Key);
    if (m.Form == TAttrForm::Bool)
      v = v == QLatin1String("1") ? QStringLiteral("true") : QStringLiteral("false");
    else if (m.Form == TAttrForm::Thick)
      v = v == QLatin1String("1") ? QStringLiteral("3") : QStringLiteral("1");
    e.append_attribute(m.Attr).set_value(v.toUtf8().constData());
  }
  for (const auto& [attr, value] : def_.Fixed)
    e.append_attribute(attr).set_value(value);
  // The previous analysis leaves the pane before the new one is made. If making it throws, the
  // pane therefore stays empty instead of showing an indicator that no longer matches the
  // controls, and the dialog remains open for another try.
  pane_->SetAnalysis(nullptr);
  try {
    pane_->SetAnalysis(def_.Make(box->View(), e, pane_));
  } catch (const std::exception& ex) {
    // A definition's own ErrorLine takes the place of the exception's text; CCI is the one that
    // sets it.
    LogError(def_.ErrorLine.isEmpty() ? QString::fromUtf8(ex.what()) : def_.ErrorLine);
  }
  pane_->update();
}

// Builds the indicator from the values Init filled in. Spontaneous show events come from the
// window system, for example when a minimised window is restored, and need no rebuild as nothing
// has changed.
void TTimeWindowIndicatorBaseForm::showEvent(QShowEvent* event)
{
  TOptionPlanDialog::showEvent(event);
  if (!event->spontaneous())
    ReadChoicesAndRedraw();
}

// Decides which analysis the pane keeps. On any result but mrOk the kept one goes back, which also
// empties the pane again if it was empty before; on mrOk the pane stays with the last one built
// and the kept one is destroyed.
void TTimeWindowIndicatorBaseForm::done(int result)
{
  if (pane_) {
    if (result != mrOk) {
      pane_->SetAnalysis(std::move(kept_));
    } else if (dynamic_cast<THistogramAnalysis*>(kept_.get())) {
      // The report that showed its histogram here lets go of the pane.
      for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* report = qobject_cast<TfrmRunReport*>(w))
          report->ReleaseHistogram(pane_);
    }
    kept_.reset();
    pane_->update();
  }
  TOptionPlanDialog::done(result);
}

// ---- the eighteen dialogs

namespace {

// Wraps the static CreateForXML of an analysis class in the signature of Make, so a table entry
// names only the class.
template <class T>
auto MakerOf()
{
  return [](TChartView* view, const pugi::xml_node& e, TQvTimeStudyBox* pane) {
    return T::CreateForXML(view, e, pane);
  };
}

TOptionDialogPlan Plan(const char* name, const char* caption, int help, const char* section,
                       std::vector<TOptionField> fields, bool hasHelp = true)
{
  TOptionDialogPlan s;
  s.Name = QString::fromLatin1(name);
  s.Caption = QString::fromLatin1(caption);
  s.Help = help;
  s.Section = QString::fromLatin1(section);
  s.HasHelp = hasHelp;
  s.Fields = std::move(fields);
  return s;
}

// A whole-number field with the range most lengths use, 2 to 999. Entries pass their own bounds
// where these do not fit, such as 1 to 99 for the band levels.
TOptionField Len(const char* key, const char* label, int def, int min = 2, int max = 999,
                 bool clamp = true)
{
  return WholeField(QString::fromLatin1(key), QString::fromLatin1(label), def, min, max, clamp);
}

TOptionField Check(const char* key, const char* label, bool on)
{
  return SwitchField(QString::fromLatin1(key), QString::fromLatin1(label), on);
}

// Ties a field to a switch: its rule is met when the field named by ruleKey holds "1", the value
// of a switch that is on.
TOptionField Ruled(TOptionField f, const char* ruleKey)
{
  f.RuleKey = QString::fromLatin1(ruleKey);
  f.RuleValues = {QStringLiteral("1")};
  return f;
}

const QStringList kMacdPrices{"Close", "HL avg", "HLC avg"};
const QStringList kBollPrices{"Close", "H and L", "HLC Avg"};
const QStringList kMaTypes{"Simple", "Exp"};

// Builds the table in menu order. The definitions are filled by position, so the values have to
// follow the order of the members of TTimeWindowDialogDef, and each key in an attribute map, a sum
// or a clamp list has to match the key of a field in the same entry.
std::vector<TTimeWindowDialogDef> MakeDefs()
{
  std::vector<TTimeWindowDialogDef> d;
  using F = TAttrForm;

  // The six empty braces after the attributes are Fixed, Sums, ClampToBarCount, ClampToBarsLess2,
  // ErrorLine and Extra. Neighbours of the same type are easily swapped without a compile error: a
  // key list one place too far would limit its fields to bars - 2 instead of bars.
  d.push_back({Plan("TfrmTIadx", "ADX", 1010, "ADX",
                    {Len("Length", "Length", 14), Len("Reference", "Reference line", 30, 2, 99, false)}),
               "adx", {{"Length", "length"}, {"Reference", "reference"}}, {}, {}, {}, {}, {}, {},
               MakerOf<TTIADXAnalysis>()});
  d.push_back({Plan("TfrmTIatr", "ATR", 1010, "ATR", {Len("Length", "Length", 14, 1)}, false), "atr",
               {{"Length", "length"}}, {}, {}, {}, {}, {}, {}, MakerOf<TTIATRAnalysis>()});
  d.push_back({Plan("TfrmTIdi", "Directional Indicator", 1020, "DI", {Len("Length", "Length", 14)}),
               "di", {{"Length", "length"}}, {}, {}, {}, {}, {}, {}, MakerOf<TTIDIAnalysis>()});
  d.push_back({Plan("TfrmTIvtf", "Vantic Trend Filter", 1030, "VTF",
                    {Len("Length", "Length", 21), Len("Min", "Min", 2, 1, 99, false),
                     RealField("Scaler", "Scaler", 0.2, 0.2, 0.5, 2)}),
               "vtf", {{"Length", "length"}, {"Min", "min"}, {"Scaler", "scaler"}}, {}, {}, {}, {},
               {}, {}, MakerOf<TTiVTFAnalysis>()});
  d.push_back({Plan("TfrmTIhvr", "Historical Volatility Ratio", 1040, "HVR",
                    {Check("DrawShort1", "Short 1", true), Len("Short1", "Short 1 length", 6, 2, 99, false),
                     Check("DrawShort2", "Short 2", false), Len("Short2", "Short 2 length", 10, 2, 99, false),
                     Len("Long", "Long", 100, 1), Len("Ratio", "Ratio", 50, 1, 99, false)}),
               "hvr",
               {{"DrawShort1", "drawShort1", F::Bool}, {"Short1", "short1"},
                {"DrawShort2", "drawShort2", F::Bool}, {"Short2", "short2"}, {"Long", "long"},
                {"Ratio", "ratio"}},
               {}, {}, {}, {}, {}, {}, MakerOf<TTiHVRAnalysis>()});
  d.push_back({Plan("TfrmTImacd", "MACD Histogram", 1050, "MACD",
                    {Len("Fast", "Fast", 5), Len("Slow", "Slow", 34), Len("Signal", "Signal", 5),
                     ListField("PriceType", "Price type", 1, kMacdPrices),
                     ListField("MovAvType", "MA type", 1, kMaTypes)}),
               "macd",
               {{"Fast", "fast"}, {"Slow", "slow"}, {"Signal", "signal"}, {"PriceType", "priceType"},
                {"MovAvType", "maType"}},
               {}, {{"Fast", "Slow", "Signal"}}, {}, {}, {}, {}, MakerOf<TTiMACDAnalysis>()});
  {
    // The choice between histogram and lines is a radio field but is stored as a Bool attribute.
    // That works because its codes are exactly "0" and "1": "MA lines" gives "1", written as
    // maLines="true". Other codes would be written as "false".
    TOptionField lines;
    lines.Key = "DrawMAlines";
    lines.Kind = TFieldKind::Radio;
    lines.Items = {"Histogram", "MA lines"};
    lines.Codes = {"0", "1"};
    lines.Default = "0";
    // The signal length and its switch belong to the histogram, so their rule asks for code "0" of
    // the radio field, the opposite of what Ruled sets.
    auto onHistogram = [](TOptionField f) {
      f.RuleKey = "DrawMAlines";
      f.RuleValues = {"0"};
      return f;
    };
    d.push_back({Plan("TfrmTImaosc", "Moving Avg Oscillator", 1060, "MAOSC",
                      {Len("Fast", "Fast", 5, 1, 999, false), Len("Slow", "Slow", 34, 2, 999, false),
                       onHistogram(Len("Signal", "Signal", 5, 1, 999, false)),
                       ListField("PriceType", "Price type", 0, kMacdPrices),
                       ListField("MovAvType", "MA type", 1, kMaTypes), lines,
                       onHistogram(Check("DrawSignal", "Signal MA", false))}),
                 "maosc",
                 {{"Fast", "fast"}, {"Slow", "slow"}, {"Signal", "signal"}, {"PriceType", "priceType"},
                  {"MovAvType", "maType"}, {"DrawMAlines", "maLines", F::Bool},
                  {"DrawSignal", "drawSignal", F::Bool}},
                 {}, {{"Fast", "Slow", "Signal"}}, {"Fast", "Slow", "Signal"}, {}, {}, {},
                 MakerOf<TTiMAOSCAnalysis>()});
  }
  d.push_back({Plan("TfrmTIopint", "Open Interest", 1070, "OpInt",
                    {Check("DrawLine", "MA Length", true), Len("Length", "Length", 21)}),
               "opInt", {{"DrawLine", "drawLine", F::Bool}, {"Length", "length"}}, {}, {}, {}, {}, {},
               {}, MakerOf<TTiOpIntAnalysis>()});
  d.push_back({Plan("TfrmTIroc", "Rate of Change", 1080, "ROC",
                    {Len("Length", "Length", 5), Check("DrawPriceRatio", "Price ratio", false)}),
               "roc", {{"Length", "length"}, {"DrawPriceRatio", "drawPriceRatio", F::Bool}}, {}, {}, {},
               {}, {}, {}, MakerOf<TTiRocAnalysis>()});
  {
    // Both sets are made by one loop, so keys, attrs and labels have to stay in the same column
    // order. Columns 0 to 3 are lengths, copied as they are, and columns 4 and 5 are switches; set
    // 1 with column 4, for example, pairs DrawKB with drawKB.
    std::vector<TOptionField> f;
    std::vector<TAttrMap> m;
    QStringList lengths;
    static const char* const keys[2][6] = {
        {"LengthA", "SmoothA1", "SmoothA2", "MovAvgA", "DrawKA", "DrawDA"},
        {"LengthB", "SmoothB1", "SmoothB2", "MovAvgB", "DrawKB", "DrawDB"}};
    static const char* const attrs[2][6] = {
        {"lengthA", "smoothA1", "smoothA2", "movingAverageA", "drawKA", "drawDA"},
        {"lengthB", "smoothB1", "smoothB2", "movingAverageB", "drawKB", "drawDB"}};
    const char* labels[6] = {"Length", "Smooth 1", "Smooth 2", "Mov Avg", "%K", "%D"};
    const int defs[4] = {8, 5, 3, 8};
    for (int set = 0; set < 2; ++set) {
      const QString g = set ? QStringLiteral("Set B") : QStringLiteral("Set A");
      for (int i = 0; i < 6; ++i) {
        const QString key = QString::fromLatin1(keys[set][i]);
        TOptionField field = i < 4 ? WholeField(key, QString::fromLatin1(labels[i]), defs[i], 1, 99)
                                   : SwitchField(key, QString::fromLatin1(labels[i]), true);
        field.Group = g;
        f.push_back(field);
        m.push_back({key, attrs[set][i], i < 4 ? F::Same : F::Bool});
        // Collects the length keys of both sets for ClampToBarsLess2; the band levels are not bar
        // counts and stay out.
        if (i < 4)
          lengths << key;
      }
    }
    f.push_back(Len("UpperBand", "Upper band", 80, 1, 99, false));
    f.push_back(Len("LowerBand", "Lower band", 20, 1, 99, false));
    m.push_back({"UpperBand", "upperBand"});
    m.push_back({"LowerBand", "lowerBand"});
    d.push_back({Plan("TDSSForm", "Qv Stochastic", 1210, "QvStoch", f), "qvstoch", m, {}, {}, {},
                 lengths, {}, {}, MakerOf<TQvStochastic>()});
  }
  // Each switch carries the caption of the length beside it, so the lengths have empty labels. The
  // sum reads the lengths and not the switches: 13 + 5 = 18 by default, which needs 19 bars even
  // with the EMA off.
  d.push_back({Plan("TfrmTIrsi", "Relative Strength Index", 1090, "RSI",
                    {Check("DrawRSI", "RSI Length:", true), Len("RSILength", "", 13),
                     Check("DrawEMA", "EMA Length:", false), Len("EMALength", "", 5),
                     Len("UpperBand", "Upper band", 80, 1, 99, false),
                     Len("LowerBand", "Lower band", 20, 1, 99, false)}),
               "rsi",
               {{"DrawRSI", "drawRSI", F::Bool}, {"RSILength", "length"}, {"DrawEMA", "drawEMA", F::Bool},
                {"EMALength", "emaLength"}, {"UpperBand", "upperBand"}, {"LowerBand", "lowerBand"}},
               {}, {{"RSILength", "EMALength"}}, {}, {}, {}, {}, MakerOf<TTiRSIAnalysis>()});
  {
    // Each line: its switch and length (none for the horizontal lines), colour and thickness.
    struct TLine {
      const char* caption;
      const char* drawKey;
      const char* drawAttr;
      const char* lengthKey;
      const char* lengthAttr;
      int length;
      bool drawn;
      const char* colourKey;
      const char* colourAttr;
      int64_t colour;
      const char* thickKey;
      const char* widthAttr;
    };
    static const TLine lines[] = {
        {"CCI 1", "DrawCCI1", "drawCCI1", "CCILength1", "length1", 13, true, "CCI1Color", "cci1Color", 0,
         "CCI1Thick", "cci1Width"},
        {"EMA", "DrawEMA", "drawEMA", "EMALength", "emaLength", 5, false, "EMAColor", "emaColor", 32768,
         "EMAThick", "emaWidth"},
        {"CCI 2", "DrawCCI2", "drawCCI2", "CCILength2", "length2", 8, true, "CCI2Color", "cci2Color", 255,
         "CCI2Thick", "cci2Width"},
        {"CCI 3", "DrawCCI3", "drawCCI3", "CCILength3", "length3", 5, true, "CCI3Color", "cci3Color",
         16776960, "CCI3Thick", "cci3Width"},
        {"Line 0", nullptr, nullptr, nullptr, nullptr, 0, false, "Line0Color", "line0Color", 0,
         "Line0Thick", "line0Width"},
        {"Line 100", nullptr, nullptr, nullptr, nullptr, 0, false, "Line100Color", "line100Color",
         16711680, "Line100Thick", "line100Width"},
        {"Line 200", nullptr, nullptr, nullptr, nullptr, 0, false, "Line200Color", "line200Color", 65280,
         "Line200Thick", "line200Width"},
        {"Line 300", nullptr, nullptr, nullptr, nullptr, 0, false, "Line300Color", "line300Color",
         12632256, "Line300Thick", "line300Width"},
    };
    std::vector<TOptionField> f;
    std::vector<TAttrMap> m;
    // Adds the fields of a line and their attribute entries together, so the two lists cannot
    // drift apart. A null drawKey marks a horizontal line, which gets no switch or length.
    for (const TLine& l : lines) {
      const QString strip = QString::fromLatin1(l.caption);
      // The key is copied into the map before the field is moved away; the other order would leave
      // the map with an emptied key.
      auto add = [&](TOptionField field, const char* attr, TAttrForm form) {
        field.Strip = strip;
        m.push_back({field.Key, attr, form});
        f.push_back(std::move(field));
      };
      if (l.drawKey) {
        add(Check(l.drawKey, l.caption, l.drawn), l.drawAttr, F::Bool);
        add(Len(l.lengthKey, "", l.length), l.lengthAttr, F::Same);
        add(ColourField(QString::fromLatin1(l.colourKey), QString(), l.colour), l.colourAttr, F::Same);
      } else {
        // Without a switch to carry the caption, the colour field shows it.
        add(ColourField(QString::fromLatin1(l.colourKey), strip, l.colour), l.colourAttr, F::Same);
      }
      // The Thick form turns this switch into a width, 3 when on and 1 when off.
      add(Check(l.thickKey, "Thick", false), l.widthAttr, F::Thick);
    }
    d.push_back({Plan("TfrmTICCI", "Commodity Channel Index", 1015, "CCI", f), "cci", m, {},
                 {{"CCILength1", "EMALength"}}, {}, {}, QStringLiteral("Error in CCI"), {},
                 MakerOf<TTiCCIAnalysis>()});
  }
  d.push_back({Plan("TfrmTIstoch", "Slow Stochastic", 1100, "STOCH",
                    {Len("Length", "Length", 13), Len("K", "%K", 3, 1, 999, false),
                     Len("D", "%D", 3, 1, 999, false), Len("UpperBand", "Upper band", 70, 1, 99, false),
                     Len("LowerBand", "Lower band", 30, 1, 99, false)}),
               "stoch",
               {{"Length", "length"}, {"K", "k"}, {"D", "d"}, {"UpperBand", "upperBand"},
                {"LowerBand", "lowerBand"}},
               {}, {{"Length", "K", "D"}}, {}, {}, {}, {}, MakerOf<TTiSTOCHAnalysis>()});
  {
    std::vector<TOptionField> f;
    std::vector<TAttrMap> m;
    std::vector<QStringList> sums;
    static const char* const attrs[2][7] = {
        {"rsiLength", "stochLength", "ma1Length", "ma2Length", "drawStochRSI", "drawMA1StochRSI",
         "drawMA2StochRSI"},
        {"rsiLength2", "stochLength2", "ma1Length2", "ma2Length2", "drawStochRSI2", "drawMA1StochRSI2",
         "drawMA2StochRSI2"}};
    const int defs[2][4] = {{13, 8, 5, 5}, {21, 13, 8, 8}};
    // The keys and attributes of the second set end in "2", and its defaults differ. The first
    // four columns are lengths and the last three are switches, reached with 4 + i.
    for (int set = 0; set < 2; ++set) {
      const QString n = set ? QStringLiteral("2") : QString();
      const QString g = QStringLiteral("Qv Osc %1").arg(set + 1);
      const QString keys[7] = {"RSILength" + n,    "StochasticLength" + n, "MA1Length" + n,
                               "MA2Length" + n,    "DrawStochRSI" + n,     "DrawMA1StochRSI" + n,
                               "DrawMA2StochRSI" + n};
      const char* labels[4] = {"RSI length", "Stochastic length", "Average 1 length", "Average 2 length"};
      const char* checks[3] = {"", "Mov Avg 1", "Mov Avg 2"};
      for (int i = 0; i < 4; ++i) {
        TOptionField s = WholeField(keys[i], QString::fromLatin1(labels[i]), defs[set][i], 2, 999, true);
        s.Group = g;
        f.push_back(s);
        m.push_back({keys[i], attrs[set][i]});
      }
      for (int i = 0; i < 3; ++i) {
        // The first switch of a set shows the set's own name and starts on; the two averages start
        // off.
        TOptionField c = SwitchField(keys[4 + i], i ? QString::fromLatin1(checks[i]) : g, i == 0);
        c.Group = g;
        f.push_back(c);
        m.push_back({keys[4 + i], attrs[set][4 + i], F::Bool});
      }
      // Each set is checked by itself. The defaults give 13 + 8 + 5 + 5 = 31 for the first and 21
      // + 13 + 8 + 8 = 50 for the second, so a chart needs at least 51 bars for both to pass.
      sums.push_back({keys[0], keys[1], keys[2], keys[3]});
    }
    f.push_back(Len("UpperBand", "Upper band", 80, 1, 99, false));
    f.push_back(Len("LowerBand", "Lower band", 20, 1, 99, false));
    m.push_back({"UpperBand", "upperBand"});
    m.push_back({"LowerBand", "lowerBand"});
    // Adds a chooser for the set and four presets that fill in its lengths. The chooser's widgets
    // are children of the form, so the pointer the presets capture lives as long as the form does.
    auto presets = [](TTimeWindowIndicatorBaseForm& form) {
      auto* chooser = new QWidget(&form);
      auto* line = new QHBoxLayout(chooser);
      line->setContentsMargins(0, 0, 0, 0);
      auto* one = new QRadioButton(QStringLiteral("Qv Osc 1"), chooser);
      auto* two = new QRadioButton(QStringLiteral("Qv Osc 2"), chooser);
      one->setObjectName(QStringLiteral("PresetSet1"));
      two->setObjectName(QStringLiteral("PresetSet2"));
      one->setChecked(true);
      line->addWidget(one);
      line->addWidget(two);
      line->addStretch();
      form.Body()->addWidget(chooser);
      const int values[4][4] = {{34, 21, 13, 13}, {21, 13, 8, 8}, {13, 8, 5, 5}, {8, 5, 3, 3}};
      const char* captions[4] = {"34 21 13  13", "21 13  8  8", "13  8  5  5", "8  5  3  3"};
      for (int p = 0; p < 4; ++p) {
        // The row is copied into an array that the preset captures by value, because values is
        // gone by the time a button is pressed.
        const std::array<int, 4> v{values[p][0], values[p][1], values[p][2], values[p][3]};
        form.AddPreset(QString::fromLatin1(captions[p]), [&form, two, v] {
          // The target set is read at the click, not when the preset is made. With "Qv Osc 2"
          // chosen, the second preset puts 21, 13, 8 and 8 into RSILength2, StochasticLength2,
          // MA1Length2 and MA2Length2.
          const QString n = two->isChecked() ? QStringLiteral("2") : QString();
          const QString keys[4] = {"RSILength" + n, "StochasticLength" + n, "MA1Length" + n,
                                   "MA2Length" + n};
          for (int i = 0; i < 4; ++i)
            form.SetValue(keys[i], QString::number(v[size_t(i)]));
        });
      }
    };
    d.push_back({Plan("TfrmTIstorsi", "Qv Oscillator", 1130, "STOCHRSI", f), "qvOscillator", m, {},
                 sums, {}, {}, {}, presets, MakerOf<TTiStochRSIAnalysis>()});
  }
  // Shared by the two Bollinger entries; the position dialog works on a copy, so its extra STD
  // entry does not reach the width dialog.
  const std::vector<TAttrMap> boll{{"Length", "length"}, {"PriceType", "priceType"},
                                   {"MovAvType", "maType"}};
  {
    std::vector<TAttrMap> m = boll;
    m.push_back({"STD", "std"});
    d.push_back({Plan("TfrmTIbp", "Bollinger Bands - Position", 1110, "BollingerPosition",
                      {Len("Length", "Length", 21, 3, 32767), RealField("STD", "Std deviations", 2, 0.1, 9.99, 2),
                       ListField("PriceType", "Price type", 0, kBollPrices),
                       ListField("MovAvType", "MA type", 0, kMaTypes)}),
                 "bollP", m, {}, {}, {}, {}, {}, {}, MakerOf<TTiBollingerPositionAnalysis>()});
  }
  // There is no field for the deviations here, so std is written as the fixed value 1.0 on each
  // rebuild.
  d.push_back({Plan("TfrmTIbw", "Bollinger Bands - Width", 1120, "BollingerWidth",
                    {Len("Length", "Length", 21, 3, 32767), ListField("PriceType", "Price type", 0, kBollPrices),
                     ListField("MovAvType", "MA type", 0, kMaTypes)}),
               "bollW", boll, {{"std", "1.0"}}, {}, {}, {}, {}, {},
               MakerOf<TTiBollingerWidthAnalysis>()});
  // Length and MA type depend on the DrawMA switch. The attribute DrawMA is spelt with a capital
  // D, unlike the other entries' drawing switches; attribute names are case-sensitive, so it has
  // to stay the same as the name the analysis uses.
  d.push_back({Plan("TfrmTIForceIndex", "Elder Force Index", 1120, "ForceIndex",
                    {Check("DrawMA", "Draw MA", true), Ruled(Len("Length", "Length", 21, 3, 32767), "DrawMA"),
                     Ruled(ListField("MovAvType", "MA type", 0, kMaTypes), "DrawMA")},
                    false),
               "FrcIndx",
               {{"DrawMA", "DrawMA", F::Bool}, {"Length", "length"}, {"MovAvType", "maType"}}, {}, {},
               {}, {}, {}, {}, MakerOf<TTIForceIndexAnalysis>()});
  d.push_back({Plan("TfrmTIvol", "Volume", 1140, "OpInt",
                    {Check("DrawLine", "MA Length", true), Len("Length", "Length", 21)}),
               "vol", {{"DrawLine", "drawLine", F::Bool}, {"Length", "length"}}, {}, {}, {}, {}, {}, {},
               MakerOf<TTiVOLAnalysis>()});
  return d;
}

// Fits the form to the interface of the dialog registry and owns it. The form starts without a
// parent and gets the window as its parent in Init.
class TTimeWindowDialogAdapter : public TPaneIndicatorDialog {
public:
  explicit TTimeWindowDialogAdapter(const TTimeWindowDialogDef& def)
    : form_(std::make_unique<TTimeWindowIndicatorBaseForm>(def))
  {
  }
  void Init(QWidget* window, TQvTimeStudyBox* pane) override { form_->Init(window, pane); }
  int Exec() override { return form_->exec(); }

private:
  std::unique_ptr<TTimeWindowIndicatorBaseForm> form_;
};

}  // namespace

// The table is built at the first call and then lives until the program ends, so references to its
// entries may be kept.
const std::vector<TTimeWindowDialogDef>& TimeWindowDialogDefs()
{
  static const std::vector<TTimeWindowDialogDef> defs = MakeDefs();
  return defs;
}

// The registered function holds a reference to its table entry, which is valid because the table
// is static and is not changed after it is built. The form takes a copy of the definition, so open
// dialogs share no state through it.
void RegisterTimeWindowIndicatorDialogs()
{
  for (const TTimeWindowDialogDef& def : TimeWindowDialogDefs())
    RegisterPaneIndicatorDialog(def.Element, [&def] {
      return std::make_unique<TTimeWindowDialogAdapter>(def);
    });
}
