/*
 * Runs five settings dialogs for price window indicators from data: a definition holds a field
 * plan and callbacks, and a single form class drives them all. An element name picks the
 * definition, and its slot in the chart box gives the current indicator, whose parameters Fill
 * copies into the controls; without a match the form calls Load() instead. Rebuild then has Build
 * make a new indicator from the control values and puts it in the slot. Controls are found by text
 * keys of a name and a band number, so the plan, Fill, Build and DrawKeys must spell them alike.
 */
#include "analysis/indicators/priceindicatordialogs.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <pugixml.hpp>

#include "analysis/indicators/priceindicators.h"
#include "chart/box/chartbox.h"
#include "core/data/chart.h"
#include "core/log/messages.h"

// The base receives the plan first, so Extra, called last, can already reach controls and
// handlers. The Bollinger dialog gets All and None, which just set check boxes and leave the
// dialog open; the others get Remove, which also closes it.
TPriceWindowIndicatorForm::TPriceWindowIndicatorForm(const TPriceWindowDialogDef& def,
                                                     QWidget* parent)
  : TOptionPlanDialog(def.Plan, parent), def_(def)
{
  // Created without a parent; addLayout makes the body layout its owner.
  auto* line = new QHBoxLayout;
  Body()->addLayout(line);
  if (def_.Slot == ciBollinger) {
    all_ = new QPushButton(QStringLiteral("All"), this);
    none_ = new QPushButton(QStringLiteral("None"), this);
    line->addWidget(all_);
    line->addWidget(none_);
    connect(all_, &QPushButton::clicked, this, [this] { SetDrawBoxes(true); });
    connect(none_, &QPushButton::clicked, this, [this] { SetDrawBoxes(false); });
  } else {
    remove_ = new QPushButton(QStringLiteral("Remove"), this);
    line->addWidget(remove_);
    connect(remove_, &QPushButton::clicked, this, [this] { Remove(); });
  }
  line->addStretch();
  // This is the one route to Rebuild, so the chart box is not touched while the user is still
  // editing.
  AfterOk = [this] { Rebuild(); };
  if (def_.Extra)
    def_.Extra(*this);
}

// The slot may be empty or hold another kind of indicator, so the element name is compared before
// Fill reads any parameters. Otherwise Load() supplies the values, and the bar count of the chart,
// if there is one, sets a limit. A null box is accepted here and makes Rebuild do nothing later.
void TPriceWindowIndicatorForm::Init(TQvChartBox* box)
{
  box_ = box;
  const TQvAnalysis* own = box ? box->Indicator(def_.Slot) : nullptr;
  if (own && own->ElementName() == def_.Element && def_.Fill) {
    def_.Fill(*this, *own);
  } else {
    Load();
    const TChart* chart = box ? box->Chart() : nullptr;
    if (chart)
      SetBarLimit(chart->BarCount());
  }
  // Rules and OnChange come after the values, because they depend on them: the percent dialog, for
  // one, picks its suffix from the band type just set.
  ApplyRules();
  if (OnChange)
    OnChange();
  adjustSize();
}

// A key whose control is missing or is not a check box gives a null cast and is skipped. DrawKeys
// includes the middle lines where a dialog has them, so bands and middle lines switch together.
void TPriceWindowIndicatorForm::SetDrawBoxes(bool on)
{
  for (const QString& key : def_.DrawKeys)
    if (auto* check = qobject_cast<QCheckBox*>(Control(key)))
      check->setChecked(on);
}

// Does not empty the slot itself. The boxes must be cleared before accept(), as an indicator built
// afterwards takes its draw flags from them; lengths and factors stay as entered.
void TPriceWindowIndicatorForm::Remove()
{
  SetDrawBoxes(false);
  accept();
}

// Reads the controls through Build, so the form must still exist. The old indicator leaves the
// slot before the new one is constructed, and the new one is recomputed before the box receives
// it. If Build returns null, the slot stays empty, and the box is still invalidated so that the
// old drawing goes.
void TPriceWindowIndicatorForm::Rebuild()
{
  if (!box_ || !def_.Build)
    return;
  box_->SetIndicator(def_.Slot, nullptr);
  std::unique_ptr<TQvAnalysis> a = def_.Build(*this, box_->View());
  if (a)
    a->Recompute();
  box_->SetIndicator(def_.Slot, std::move(a));
  box_->Invalidate();
}

// ---- the five dialogs

namespace {

// The index in this list is stored directly as maType, 0 for Simple and 1 for Exp, so new entries
// belong at the end.
const QStringList kMaTypes{"Simple", "Exp"};

// The arguments come in the reverse order of the result: Num("2", "ATR") gives "ATR2".
QString Num(const QString& n, const char* key) { return QString::fromLatin1(key) + n; }

// The counterpart of On(), which accepts exactly "1"; a text such as "true" would read as off.
QString Bool(bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); }
// Three decimals are enough for the finest mask used here, "#.###". QString::number writes a point
// whatever the locale, which toFloat reads back: 2.5 becomes "2.500".
QString Real(double v) { return QString::number(v, 'f', 3); }

TOptionField Draw(const QString& key, const QString& label, bool on, const QString& group)
{
  TOptionField f = SwitchField(key, label, on);
  f.Group = group;
  return f;
}

// Starts as a whole-number field and turns into a real one if MaskRange finds decimals in the
// mask. Only then are the minimum and default kept with their fraction: a default of 2.5 becomes
// "2.500", whereas the whole-number path would cut it to "2".
TOptionField Masked(const QString& key, const QString& label, double def, const char* mask,
                    const QString& group, double min = 0, bool clamp = false)
{
  TOptionField f = WholeField(key, label, 0, int(min), 0, clamp);
  f.Mask = QString::fromLatin1(mask);
  double max = 0;
  int decimals = 0;
  MaskRange(f.Mask, max, decimals);
  if (decimals > 0) {
    f.Kind = TFieldKind::Real;
    f.Decimals = decimals;
    f.Min = min;
    f.Default = Real(def);
  } else {
    f.Default = QString::number(int(def));
  }
  f.Group = group;
  return f;
}

// A horizontal shift: four places, a sign among them.
TOptionField Shift(const QString& key, const QString& group)
{
  TOptionField f = WholeField(key, QStringLiteral("H Shift"), 0, -999, 9999);
  f.Group = group;
  return f;
}

TOptionField Combo(const QString& key, const QString& label, int def, QStringList items,
                   const QString& group)
{
  TOptionField f = ListField(key, label, def, std::move(items));
  f.Group = group;
  return f;
}

TOptionDialogPlan Plan(const char* name, const char* caption, int help, const char* section)
{
  TOptionDialogPlan s;
  s.Name = QString::fromLatin1(name);
  s.Caption = QString::fromLatin1(caption);
  s.Help = help;
  s.Section = QString::fromLatin1(section);
  return s;
}

// Text that is not a whole number gives 0, the result of toInt on failure; Float likewise falls
// back to 0.
int Int(const TOptionPlanDialog& d, const QString& key) { return d.Value(key).toInt(); }
float Float(const TOptionPlanDialog& d, const QString& key) { return d.Value(key).toFloat(); }
bool On(const TOptionPlanDialog& d, const QString& key) { return d.Value(key) == QLatin1String("1"); }

// Reads the parameters through the indicator's own XML form, so no cast to T is needed. The
// compiler cannot check the match: the caller must know that the indicator is a T, which Init
// ensures by comparing element names.
template <class T>
typename T::TParams ParamsOf(const TQvAnalysis& a)
{
  // The node is just a handle into this document, so the document has to live until ReadParams has
  // returned.
  pugi::xml_document doc;
  pugi::xml_node e = doc.append_child("p");
  a.WriteElementAttributes(e);
  typename T::TParams p;
  T::ReadParams(e, p);
  return p;
}

// Price codes of the lines dialog's combo, by index.
constexpr uint8_t kLinePriceCodes[] = {3, 1, 2, 6, 7};
// Turns a combo index into a price code and must follow the order of the list in Percent(): Close
// 3, HL avg 6, HLC avg 7. BandPriceIndex is the way back.
constexpr uint8_t kBandPriceCodes[] = {3, 6, 7};

// The inverse of kLinePriceCodes: code 6 gives index 3, and entry 3 of the table is 6 again. Code
// 3 reaches Close through the default, as does an unknown code, which is then written back as 3 on
// a rebuild.
int LinePriceIndex(int code)
{
  switch (code) {
  case 1: return 1;
  case 2: return 2;
  case 6: return 3;
  case 7: return 4;
  default: return 0;
  }
}

// Codes outside the band list, such as 1 or 2 from the lines dialog, also show as Close.
int BandPriceIndex(int code) { return code == 6 ? 1 : code == 7 ? 2 : 0; }

// The pattern for the other four: fields and DrawKeys first, then Fill from an indicator, then
// Build from the controls. Band 1 starts switched on and band 2 off. The average type starts at
// index 1, Exp, where the other dialogs with that field start at Simple.
TPriceWindowDialogDef Keltner()
{
  TPriceWindowDialogDef d;
  d.Plan = Plan("TfrmTIatrbands", "Keltner  Average True Range Bands", 1150, "KeltnerAverage");
  d.Slot = ciTrueRangeMovingAverage;
  d.Element = TTITrueRangeMovingAverageAnalysis::ClassElementName();
  const double factor[] = {2.5, 1.5};
  for (int i = 0; i < 2; ++i) {
    const QString n = QString::number(i + 1);
    const QString g = QStringLiteral("Band ") + n;
    d.Plan.Fields.push_back(Draw(Num(n, "DrawBand"), QStringLiteral("Band &") + n, i == 0, g));
    d.Plan.Fields.push_back(Draw(Num(n, "DrawMiddleLine"), QStringLiteral("Middle line"), false, g));
    // The minimum of 1 and the clamp apply to both lengths, while the factors below may go down to
    // 0.
    d.Plan.Fields.push_back(Masked(Num(n, "ATR"), QStringLiteral("ATR"), 20, "999", g, 1, true));
    d.Plan.Fields.push_back(Masked(Num(n, "Length"), QStringLiteral("Length"), 20, "999", g, 1, true));
    d.Plan.Fields.push_back(Masked(Num(n, "UpperFactor"), QStringLiteral("Upper"), factor[i], "#.##", g));
    d.Plan.Fields.push_back(Masked(Num(n, "LowerFactor"), QStringLiteral("Lower"), factor[i], "#.##", g));
    d.Plan.Fields.push_back(Combo(Num(n, "MovingAverageType"), QString(), 1, kMaTypes, g));
    d.DrawKeys << Num(n, "DrawBand") << Num(n, "DrawMiddleLine");
  }
  // Captures nothing, as the definition outlives this function and its locals.
  d.Fill = [](TOptionPlanDialog& dlg, const TQvAnalysis& a) {
    const auto p = ParamsOf<TTITrueRangeMovingAverageAnalysis>(a);
    for (int i = 0; i < 2; ++i) {
      const QString n = QString::number(i + 1);
      const TKeltnerBandParams& b = p[size_t(i)];
      dlg.SetValue(Num(n, "DrawBand"), Bool(b.drawBand));
      dlg.SetValue(Num(n, "DrawMiddleLine"), Bool(b.drawMiddle));
      dlg.SetValue(Num(n, "ATR"), QString::number(b.atrLength));
      dlg.SetValue(Num(n, "Length"), QString::number(b.maLength));
      dlg.SetValue(Num(n, "UpperFactor"), Real(b.upperFactor));
      dlg.SetValue(Num(n, "LowerFactor"), Real(b.lowerFactor));
      dlg.SetValue(Num(n, "MovingAverageType"), QString::number(b.maType));
    }
  };
  d.Build = [](const TOptionPlanDialog& dlg, TChartView* view) -> std::unique_ptr<TQvAnalysis> {
    TTITrueRangeMovingAverageAnalysis::TParams p;
    // Red is in the low byte, as the unpacking in Bollinger() shows: 8421376 is 0x808000, teal,
    // and 32768 is 0x008000, green.
    const TColor colour[] = {8421376, 32768};
    for (int i = 0; i < 2; ++i) {
      const QString n = QString::number(i + 1);
      TKeltnerBandParams& b = p[size_t(i)];
      b.drawBand = On(dlg, Num(n, "DrawBand"));
      b.drawMiddle = On(dlg, Num(n, "DrawMiddleLine"));
      b.atrLength = Int(dlg, Num(n, "ATR"));
      b.maLength = Int(dlg, Num(n, "Length"));
      b.upperFactor = Float(dlg, Num(n, "UpperFactor"));
      b.lowerFactor = Float(dlg, Num(n, "LowerFactor"));
      b.maType = uint8_t(Int(dlg, Num(n, "MovingAverageType")));
      // Colour and style have no controls, so each rebuild sets these fixed values, whatever the
      // previous indicator had.
      b.bandColor = b.middleColor = colour[i];
      b.bandStyle = 0;
      b.middleStyle = 2;
    }
    return std::make_unique<TTITrueRangeMovingAverageAnalysis>(view, p);
  };
  return d;
}

// Has no average type field but adds a scaler for each band. The keys UpperFactor and LowerFactor
// stand for the members upperPercent and lowerPercent, so Fill and Build must keep the same
// pairing.
TPriceWindowDialogDef Vma()
{
  TPriceWindowDialogDef d;
  d.Plan = Plan("TfrmTIvma", "Vantic Moving Average Bands", 1160, "VanticMovingAverageLines");
  d.Slot = ciVanticMovingAverage;
  d.Element = TTIVanticMovingAverageAnalysis::ClassElementName();
  const int length[] = {13, 8};
  for (int i = 0; i < 2; ++i) {
    const QString n = QString::number(i + 1);
    const QString g = QStringLiteral("Band ") + n;
    d.Plan.Fields.push_back(Draw(Num(n, "DrawBand"), QStringLiteral("Band &") + n, i == 0, g));
    d.Plan.Fields.push_back(Draw(Num(n, "DrawMiddleLine"), QStringLiteral("Middle line"), false, g));
    d.Plan.Fields.push_back(Masked(Num(n, "Length"), QStringLiteral("Length"), length[i], "999", g, 1, true));
    d.Plan.Fields.push_back(Masked(Num(n, "Scaler"), QStringLiteral("Scaler"), 0.2, "#.#", g));
    d.Plan.Fields.push_back(Masked(Num(n, "UpperFactor"), QStringLiteral("Upper"), 1, "#.##%", g));
    d.Plan.Fields.push_back(Masked(Num(n, "LowerFactor"), QStringLiteral("Lower"), 1, "#.##%", g));
    d.DrawKeys << Num(n, "DrawBand") << Num(n, "DrawMiddleLine");
  }
  d.Fill = [](TOptionPlanDialog& dlg, const TQvAnalysis& a) {
    const auto p = ParamsOf<TTIVanticMovingAverageAnalysis>(a);
    for (int i = 0; i < 2; ++i) {
      const QString n = QString::number(i + 1);
      const TVMABandParams& b = p[size_t(i)];
      dlg.SetValue(Num(n, "DrawBand"), Bool(b.drawBand));
      dlg.SetValue(Num(n, "DrawMiddleLine"), Bool(b.drawMiddle));
      dlg.SetValue(Num(n, "Length"), QString::number(b.length));
      dlg.SetValue(Num(n, "Scaler"), Real(b.scaler));
      dlg.SetValue(Num(n, "UpperFactor"), Real(b.upperPercent));
      dlg.SetValue(Num(n, "LowerFactor"), Real(b.lowerPercent));
    }
  };
  d.Build = [](const TOptionPlanDialog& dlg, TChartView* view) -> std::unique_ptr<TQvAnalysis> {
    TTIVanticMovingAverageAnalysis::TParams p;
    const TColor colour[] = {16711680, 255};
    for (int i = 0; i < 2; ++i) {
      const QString n = QString::number(i + 1);
      TVMABandParams& b = p[size_t(i)];
      b.drawBand = On(dlg, Num(n, "DrawBand"));
      b.drawMiddle = On(dlg, Num(n, "DrawMiddleLine"));
      b.length = Int(dlg, Num(n, "Length"));
      b.scaler = Float(dlg, Num(n, "Scaler"));
      b.upperPercent = Float(dlg, Num(n, "UpperFactor"));
      b.lowerPercent = Float(dlg, Num(n, "LowerFactor"));
      b.bandColor = b.middleColor = colour[i];
      b.bandStyle = 0;
      b.middleStyle = 2;
    }
    return std::make_unique<TTIVanticMovingAverageAnalysis>(view, p);
  };
  return d;
}

// Four separate lines, all switched on at first, with no middle line; the DrawLine keys alone
// therefore decide what Remove switches off.
TPriceWindowDialogDef Lines()
{
  TPriceWindowDialogDef d;
  d.Plan = Plan("TfrmTImalin", "Moving Average Lines", 1170, "MovingAverageLines");
  d.Slot = ciMovingAverageLines;
  d.Element = TTIMovingAverageLineAnalysis::ClassElementName();
  const int length[] = {34, 21, 13, 5};
  // Must keep the order and number of kLinePriceCodes, since Build uses the chosen index to look
  // up the code there: "HLC avg" is index 4 and gives 7.
  const QStringList prices{"Close", "High", "Low", "HL avg", "HLC avg"};
  for (int i = 0; i < 4; ++i) {
    const QString n = QString::number(i + 1);
    const QString g = QStringLiteral("Line ") + n;
    d.Plan.Fields.push_back(Draw(Num(n, "DrawLine"), QStringLiteral("Line &") + n, true, g));
    d.Plan.Fields.push_back(Masked(Num(n, "Length"), QStringLiteral("Length"), length[i], "999", g, 1, true));
    d.Plan.Fields.push_back(Shift(Num(n, "Offset"), g));
    d.Plan.Fields.push_back(Combo(Num(n, "PriceType"), QStringLiteral("PriceType"), 0, prices, g));
    d.Plan.Fields.push_back(Combo(Num(n, "MovingAverageType"), QStringLiteral("MA Type"), 0, kMaTypes, g));
    d.DrawKeys << Num(n, "DrawLine");
  }
  d.Fill = [](TOptionPlanDialog& dlg, const TQvAnalysis& a) {
    const auto p = ParamsOf<TTIMovingAverageLineAnalysis>(a);
    for (int i = 0; i < 4; ++i) {
      const QString n = QString::number(i + 1);
      const TMALineParams& l = p[size_t(i)];
      dlg.SetValue(Num(n, "DrawLine"), Bool(l.drawLine));
      dlg.SetValue(Num(n, "Length"), QString::number(l.length));
      dlg.SetValue(Num(n, "Offset"), QString::number(l.offset));
      dlg.SetValue(Num(n, "PriceType"), QString::number(LinePriceIndex(l.priceCode)));
      dlg.SetValue(Num(n, "MovingAverageType"), QString::number(l.maType));
    }
  };
  d.Build = [](const TOptionPlanDialog& dlg, TChartView* view) -> std::unique_ptr<TQvAnalysis> {
    TTIMovingAverageLineAnalysis::TParams p;
    const TColor colour[] = {16711680, 255, 32768, 16711935};
    for (int i = 0; i < 4; ++i) {
      const QString n = QString::number(i + 1);
      TMALineParams& l = p[size_t(i)];
      l.drawLine = On(dlg, Num(n, "DrawLine"));
      l.length = Int(dlg, Num(n, "Length"));
      l.offset = Int(dlg, Num(n, "Offset"));
      // The bound keeps the index inside the five-entry table: a combo with no selection, reported
      // as -1, would become 0, Close.
      l.priceCode = kLinePriceCodes[qBound(0, Int(dlg, Num(n, "PriceType")), 4)];
      l.maType = uint8_t(Int(dlg, Num(n, "MovingAverageType")));
      l.color = colour[i];
      // The first three lines get style 0 and the fourth gets 2.
      l.style = i == 3 ? 2 : 0;
    }
    return std::make_unique<TTIMovingAverageLineAnalysis>(view, p);
  };
  return d;
}

// Works like the Keltner dialog, but a band may be given in percent or in points, and the average
// can be shifted by Offset. Extra keeps the suffix of the two factor fields in step with the
// chosen band type.
TPriceWindowDialogDef Percent()
{
  TPriceWindowDialogDef d;
  d.Plan = Plan("TfrmTImapct", "Moving Average Bands", 1180, "MovingAveragePercent");
  d.Slot = ciMovingAveragePercent;
  d.Element = TTIMovingAveragePercentAnalysis::ClassElementName();
  const int length[] = {21, 13};
  const QStringList prices{"Close", "HL avg", "HLC avg"};
  const QStringList types[] = {{"Percent", "Point"}, {"Percent", "Poiint"}};
  for (int i = 0; i < 2; ++i) {
    const QString n = QString::number(i + 1);
    const QString g = QStringLiteral("Band ") + n;
    d.Plan.Fields.push_back(Draw(Num(n, "DrawBand"), QStringLiteral("Band &") + n, i == 0, g));
    d.Plan.Fields.push_back(Draw(Num(n, "DrawMiddleLine"), QStringLiteral("Middle line"), false, g));
    d.Plan.Fields.push_back(Masked(Num(n, "Length"), QStringLiteral("Length"), length[i], "999", g, 1, true));
    d.Plan.Fields.push_back(Shift(Num(n, "Offset"), g));
    d.Plan.Fields.push_back(Combo(Num(n, "PriceType"), QStringLiteral("PriceType"), 0, prices, g));
    d.Plan.Fields.push_back(Combo(Num(n, "MovingAverageType"), QStringLiteral("MA Type"), 0, kMaTypes, g));
    d.Plan.Fields.push_back(Masked(Num(n, "UpperFactor"), QStringLiteral("Upper"), 1, "##.##%", g));
    d.Plan.Fields.push_back(Masked(Num(n, "LowerFactor"), QStringLiteral("Lower"), 1, "##.##%", g));
    d.Plan.Fields.push_back(Combo(Num(n, "BandType"), QString(), 0, types[i], g));
    d.DrawKeys << Num(n, "DrawBand") << Num(n, "DrawMiddleLine");
  }
  // Points show plain, percents with "%".
  d.Extra = [](TOptionPlanDialog& dlg) {
    // The existing handler is copied before it is replaced and is called at the end of the new
    // one, so both run. The copy is captured by value because this local is gone by then; dlg can
    // be captured by reference because the handler is stored in it.
    auto previous = dlg.OnChange;
    dlg.OnChange = [&dlg, previous] {
      for (int i = 1; i <= 2; ++i) {
        const QString n = QString::number(i);
        const bool points = dlg.Value(Num(n, "BandType")) == QLatin1String("1");
        // Only the suffix changes, not the number: a factor of 1 shown as "1%" becomes 1 point
        // when the type is switched.
        for (const char* key : {"UpperFactor", "LowerFactor"})
          if (auto* spin = qobject_cast<QDoubleSpinBox*>(dlg.Control(Num(n, key))))
            spin->setSuffix(points ? QString() : QStringLiteral("%"));
      }
      if (previous)
        previous();
    };
  };
  d.Fill = [](TOptionPlanDialog& dlg, const TQvAnalysis& a) {
    const auto p = ParamsOf<TTIMovingAveragePercentAnalysis>(a);
    for (int i = 0; i < 2; ++i) {
      const QString n = QString::number(i + 1);
      const TMAPercentBandParams& b = p[size_t(i)];
      dlg.SetValue(Num(n, "DrawBand"), Bool(b.drawBand));
      dlg.SetValue(Num(n, "DrawMiddleLine"), Bool(b.drawMiddle));
      dlg.SetValue(Num(n, "Length"), QString::number(b.length));
      dlg.SetValue(Num(n, "Offset"), QString::number(b.offset));
      dlg.SetValue(Num(n, "PriceType"), QString::number(BandPriceIndex(b.priceCode)));
      dlg.SetValue(Num(n, "MovingAverageType"), QString::number(b.maType));
      dlg.SetValue(Num(n, "UpperFactor"), Real(b.upperFactor));
      dlg.SetValue(Num(n, "LowerFactor"), Real(b.lowerFactor));
      // Any code other than 1 counts as percent, here and in Build, so the combo receives an index
      // it has.
      dlg.SetValue(Num(n, "BandType"), QString::number(b.bandType == 1 ? 1 : 0));
    }
  };
  d.Build = [](const TOptionPlanDialog& dlg, TChartView* view) -> std::unique_ptr<TQvAnalysis> {
    TTIMovingAveragePercentAnalysis::TParams p;
    const TColor colour[] = {16711680, 255};
    for (int i = 0; i < 2; ++i) {
      const QString n = QString::number(i + 1);
      TMAPercentBandParams& b = p[size_t(i)];
      b.drawBand = On(dlg, Num(n, "DrawBand"));
      b.drawMiddle = On(dlg, Num(n, "DrawMiddleLine"));
      b.length = Int(dlg, Num(n, "Length"));
      b.offset = Int(dlg, Num(n, "Offset"));
      b.priceCode = kBandPriceCodes[qBound(0, Int(dlg, Num(n, "PriceType")), 2)];
      b.maType = uint8_t(Int(dlg, Num(n, "MovingAverageType")));
      b.upperFactor = Float(dlg, Num(n, "UpperFactor"));
      b.lowerFactor = Float(dlg, Num(n, "LowerFactor"));
      b.bandType = Int(dlg, Num(n, "BandType")) == 1 ? 1 : 0;
      b.bandColor = b.middleColor = colour[i];
      b.bandStyle = 0;
      b.middleStyle = 2;
    }
    return std::make_unique<TTIMovingAveragePercentAnalysis>(view, p);
  };
  return d;
}

// The first band has no number: i = 0 gives "DrawBand" and i = 7 gives "DrawBand8". The other
// dialogs number from 1, so their key scheme does not fit here.
QString BollSuffix(int i) { return i == 0 ? QString() : QString::number(i + 1); }

// Eight bands of six fields, each band gathered under one strip and group name. All bands start on
// with their middle lines off, and the sixteen DrawKeys are what All and None switch.
TPriceWindowDialogDef Bollinger()
{
  TPriceWindowDialogDef d;
  d.Plan = Plan("TfrmTIboll", "Standard Deviation (Bollinger) Bands", 1190, "Bollinger");
  d.Slot = ciBollinger;
  d.Element = TTIBollingerAnalysis::ClassElementName();
  const QStringList prices{"Close", "H and L", "HLC Avg"};
  for (int i = 0; i < 8; ++i) {
    const QString s = BollSuffix(i);
    const QString g = QStringLiteral("Band ") + QString::number(i + 1);
    TOptionField band = Draw(Num(s, "DrawBand"), QStringLiteral(" Band"), true, g);
    band.Strip = g;
    TOptionField middle = Draw(Num(s, "DrawMiddleLine"), QStringLiteral(" Middle line"), false, g);
    middle.Strip = g;
    TOptionField length = Masked(Num(s, "Length"), QString(), 21, "999", g, 1, true);
    length.Strip = g;
    TOptionField std = Masked(Num(s, "Std"), QString(), 2, "#.###", g);
    std.Strip = g;
    TOptionField price = Combo(Num(s, "PriceType"), QString(), 0, prices, g);
    price.Strip = g;
    TOptionField type = Combo(Num(s, "MovingAverageType"), QString(), 0, kMaTypes, g);
    type.Strip = g;
    // Pointers are listed because the elements of an initializer list are const and could not be
    // moved from. Their order is the order of the fields in the plan.
    for (TOptionField* f : {&band, &middle, &length, &std, &price, &type})
      d.Plan.Fields.push_back(std::move(*f));
    d.DrawKeys << Num(s, "DrawBand") << Num(s, "DrawMiddleLine");
  }
  // Static storage lets both lambdas use the table without capturing it, even after this function
  // has returned. One table for check boxes and bands keeps their colours equal.
  static constexpr TColor kColours[] = {255, 16711680, 32768, 16711935, 16776960, 128, 0, 710394};
  // Each band's check boxes in its colour.
  d.Extra = [](TOptionPlanDialog& dlg) {
    for (int i = 0; i < 8; ++i) {
      const TColor c = kColours[i];
      // The low byte is red, the next green, the third blue: 710394 is 0x0AD6FA, which gives red
      // 250, green 214 and blue 10.
      const QColor colour(int(c & 0xff), int((c >> 8) & 0xff), int((c >> 16) & 0xff));
      for (const char* key : {"DrawBand", "DrawMiddleLine"})
        if (QWidget* w = dlg.Control(Num(BollSuffix(i), key))) {
          QPalette pal = w->palette();
          // Both text roles are set, since widget styles can differ in which one they use for a
          // check box label.
          pal.setColor(QPalette::WindowText, colour);
          pal.setColor(QPalette::ButtonText, colour);
          w->setPalette(pal);
        }
    }
  };
  d.Fill = [](TOptionPlanDialog& dlg, const TQvAnalysis& a) {
    const auto p = ParamsOf<TTIBollingerAnalysis>(a);
    for (int i = 0; i < 8; ++i) {
      const QString s = BollSuffix(i);
      const TBollingerBandParams& b = p[size_t(i)];
      dlg.SetValue(Num(s, "DrawBand"), Bool(b.drawBand));
      dlg.SetValue(Num(s, "DrawMiddleLine"), Bool(b.drawMiddle));
      dlg.SetValue(Num(s, "Length"), QString::number(b.length));
      dlg.SetValue(Num(s, "Std"), Real(b.deviations));
      // The price type is the combo index itself, with no code table between as in the lines and
      // percent dialogs.
      dlg.SetValue(Num(s, "PriceType"), QString::number(b.priceType));
      dlg.SetValue(Num(s, "MovingAverageType"), QString::number(b.maType));
    }
  };
  d.Build = [](const TOptionPlanDialog& dlg, TChartView* view) -> std::unique_ptr<TQvAnalysis> {
    TTIBollingerAnalysis::TParams p;
    for (int i = 0; i < 8; ++i) {
      const QString s = BollSuffix(i);
      TBollingerBandParams& b = p[size_t(i)];
      b.drawBand = On(dlg, Num(s, "DrawBand"));
      b.drawMiddle = On(dlg, Num(s, "DrawMiddleLine"));
      b.length = Int(dlg, Num(s, "Length"));
      b.deviations = Float(dlg, Num(s, "Std"));
      // Bounded before the cast, because -1 would turn into 255 in a uint8_t.
      b.priceType = uint8_t(qBound(0, Int(dlg, Num(s, "PriceType")), 2));
      b.maType = uint8_t(Int(dlg, Num(s, "MovingAverageType")));
      b.bandColor = b.middleColor = kColours[i];
      b.bandStyle = 0;
      b.middleStyle = 2;
    }
    return std::make_unique<TTIBollingerAnalysis>(view, p);
  };
  return d;
}

}  // namespace

// Built once, on the first call, and not changed afterwards, so pointers to its entries stay
// valid. That call must come after this file's static objects are initialised, because the plans
// copy kMaTypes.
const std::vector<TPriceWindowDialogDef>& PriceWindowDialogDefs()
{
  static const std::vector<TPriceWindowDialogDef> defs = {Keltner(), Lines(), Vma(), Percent(),
                                                          Bollinger()};
  return defs;
}

// Matches the element name exactly, capitals included, and returns null for an unknown one. The
// caller does not own the result.
const TPriceWindowDialogDef* PriceWindowDialogDef(const QString& element)
{
  for (const TPriceWindowDialogDef& d : PriceWindowDialogDefs())
    if (d.Element == element)
      return &d;
  return nullptr;
}

// Returns 0 for an unknown element or a null box, the same value as a cancelled dialog, so callers
// cannot tell these apart. Init must come before exec(), which blocks until the form closes; the
// form can therefore live on the stack.
int ShowPriceWindowIndicatorDialog(TQvChartBox* box, const QString& element, QWidget* parent)
{
  const TPriceWindowDialogDef* def = PriceWindowDialogDef(element);
  if (!def || !box)
    return 0;
  TPriceWindowIndicatorForm form(*def, parent);
  form.Init(box);
  return form.exec();
}
