/*
 * Draws indicators over the price bars: moving-average lines, four kinds of bands and a trailing
 * ATR line with an alert. An analysis starts from a parameter struct, given directly or filled
 * from an XML element by ReadParams, and its Recompute turns that struct and the chart into price
 * arrays. Computed flags record which arrays hold results, and Paint and DisplayValues rely on
 * them before they touch an array. All but the trailing ATR hold several numbered parameter sets,
 * each with its own series. Reading and writing XML must use the same attribute names, or a
 * setting falls back to its default.
 */
#include "analysis/indicators/priceindicators.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <cstring>
#include <string>

#include "analysis/indicators/atralertform.h"
#include "analysis/calc/indicatorcalcs.h"
#include "analysis/indicators/indicatorattrs.h"
#include "chart/box/chartbox.h"
#include "chart/view/chartview.h"
#include "core/data/chart.h"
#include "core/data/pricearray.h"
#include "core/files/xmlattr.h"
#include "feeds/alertlist.h"

namespace {

// Attribute name with the set's number appended.
std::string Key(const char* name, size_t n) { return std::string(name) + std::to_string(n + 1); }

// These wrappers take the std::string that Key builds and pass on its c_str(), which stays valid
// for the length of the call.
int32_t I(const pugi::xml_node& e, const std::string& k, int32_t def) { return IndicatorIntAttr(e, k.c_str(), def); }
bool B(const pugi::xml_node& e, const std::string& k, bool def) { return XmlAttrBool(e, k.c_str(), def); }
float F(const pugi::xml_node& e, const std::string& k, float def) { return IndicatorFloatAttr(e, k.c_str(), def); }
TColor C(const pugi::xml_node& e, const std::string& k, TColor def) { return XmlAttrColor(e, k.c_str(), def); }
void SetI(pugi::xml_node& e, const std::string& k, int64_t v) { XmlSetAttrInt(e, k.c_str(), v); }
void SetB(pugi::xml_node& e, const std::string& k, bool v) { XmlSetAttrBool(e, k.c_str(), v); }
void SetF(pugi::xml_node& e, const std::string& k, float v) { XmlSetAttrFloat(e, k.c_str(), v); }
void SetC(pugi::xml_node& e, const std::string& k, TColor v) { XmlSetAttrColor(e, k.c_str(), v); }

// Works for a class that has a TParams type, a static ReadParams and a constructor taking the view
// and those parameters. The trailing ATR carries its alert flag inside its parameters and so has
// its own CreateForXML.
template <typename T>
std::unique_ptr<TQvAnalysis> FromXml(TChartView* view, const pugi::xml_node& e)
{
  typename T::TParams p;
  T::ReadParams(e, p);
  auto a = std::make_unique<T>(view, p);
  // The flag is not part of TParams, so it is set once the object exists. The attribute is looked
  // up under exactly this spelling; under another one an element that has it would read as false.
  a->SetAlertActive(XmlAttrBool(e, "AltertActive", false));
  return a;
}

}  // namespace

// Leaves all three pointers null, so a reader has to test computed before it dereferences any of
// them.
void TBandSeries::Reset()
{
  computed = false;
  middle.reset();
  upper.reset();
  lower.reset();
}

// Allocates the three arrays together but leaves computed alone: after Reset and Make the band
// still counts as not built until the caller stores the calculation's result in computed.
void TBandSeries::Make(int32_t n)
{
  middle = std::make_unique<TPriceArray>(n);
  upper = std::make_unique<TPriceArray>(n);
  lower = std::make_unique<TPriceArray>(n);
}

TTIPriceWindowAnalysis::TTIPriceWindowAnalysis(TChartView* view, int kind)
  : TTIMainWindowAnalysis(view), kind_(kind)
{
}

// The offset goes to all three lines alike, so the band keeps its shape when it is shifted. Upper
// and lower share one colour and style, and the middle has its own.
void TTIPriceWindowAnalysis::PaintBand(QPainter& painter, const TBandSeries& band,
                                       bool drawMiddle, bool drawBand, TColor middleColor,
                                       int middleStyle, TColor bandColor, int bandStyle,
                                       int32_t offset)
{
  if (!band.computed)
    return;
  if (drawMiddle)
    DrawLine(painter, band.middle.get(), 1, middleStyle, middleColor, offset);
  if (drawBand) {
    DrawLine(painter, band.upper.get(), 1, bandStyle, bandColor, offset);
    DrawLine(painter, band.lower.get(), 1, bandStyle, bandColor, offset);
  }
}

// Tells whether all three series have a value at the bar. BandText reads them without any test of
// its own, so this must be true before it is called.
bool TTIPriceWindowAnalysis::InBand(const TBandSeries& band, int32_t bar) const
{
  // Testing upper alone for null is enough here, since Make creates the three arrays together and
  // Reset drops them together.
  if (!band.computed || !band.upper || bar > BarCount())
    return false;
  // Each series is checked against its own first valid bar, as a value missing in one of them
  // would make the combined text wrong. If the middle starts at bar 20 and the upper at 25, bar 22
  // is refused.
  for (const TPriceArray* s : {band.middle.get(), band.upper.get(), band.lower.get()})
    if (bar < s->FirstValid() || bar > s->Count())
      return false;
  return true;
}

namespace {

// "upper,middle,lower" as the drawn lines ask: only the middle, only the band,
// or all three.
QString BandText(const TTIAnalysis& a, const TBandSeries& band, int32_t bar, bool drawMiddle,
                 bool drawBand, const QString& separator)
{
  // All three values are read whatever the draw flags say, which is why the bar must have passed
  // InBand for the whole band.
  const QString m = a.FormatPrice(band.middle->Item(bar));
  const QString u = a.FormatPrice(band.upper->Item(bar));
  const QString l = a.FormatPrice(band.lower->Item(bar));
  if (drawMiddle && !drawBand)
    return m;
  if (drawBand && !drawMiddle)
    return u + separator + l;
  // Reached when both flags are equal. The case with both off does not come up from the callers:
  // they skip such a set, or Recompute has left it unbuilt.
  return u + separator + m + separator + l;
}

}  // namespace

// ---- Moving-average lines

TTIMovingAverageLineAnalysis::TTIMovingAverageLineAnalysis(TChartView* view,
                                                           const TParams& params)
  : TTIPriceWindowAnalysis(view, 3), p_(params)
{
  // p_ is already filled by the initialiser list, so the series are built from the caller's
  // parameters and not from defaults.
  Recalculate();
}

std::unique_ptr<TQvAnalysis> TTIMovingAverageLineAnalysis::CreateForXML(TChartView* view,
                                                                        const pugi::xml_node& e)
{
  return FromXml<TTIMovingAverageLineAnalysis>(view, e);
}

// Overwrites every field of every set, so a missing attribute yields the default here and not the
// value p held before. The first set reads length1, offset1 and so on, the second length2,
// offset2.
void TTIMovingAverageLineAnalysis::ReadParams(const pugi::xml_node& e, TParams& p)
{
  for (size_t n = 0; n < p.size(); ++n) {
    TMALineParams& l = p[n];
    l.drawLine = B(e, Key("drawLine", n), true);
    l.length = I(e, Key("length", n), 1);
    // A missing offset reads as 1, not 0, so such a line is shifted by one bar.
    l.offset = I(e, Key("offset", n), 1);
    // The cast keeps the low eight bits only: 256 would arrive as 0.
    l.priceCode = uint8_t(I(e, Key("priceType", n), 0));
    l.maType = uint8_t(I(e, Key("maType", n), 0));
    l.color = C(e, Key("color", n), 16711935);
    l.style = uint8_t(I(e, Key("style", n), 0));
  }
}

// The base class writes its own attributes first. Each name below has to match the one in
// ReadParams, and a new field needs a line in both.
void TTIMovingAverageLineAnalysis::WriteElementAttributes(pugi::xml_node& e) const
{
  TTIPriceWindowAnalysis::WriteElementAttributes(e);
  for (size_t n = 0; n < p_.size(); ++n) {
    const TMALineParams& l = p_[n];
    SetB(e, Key("drawLine", n), l.drawLine);
    SetI(e, Key("length", n), l.length);
    SetI(e, Key("offset", n), l.offset);
    SetI(e, Key("priceType", n), l.priceCode);
    SetI(e, Key("maType", n), l.maType);
    SetC(e, Key("color", n), l.color);
    SetI(e, Key("style", n), l.style);
  }
}

void TTIMovingAverageLineAnalysis::ReadElementAttributes(const pugi::xml_node& e)
{
  TTIPriceWindowAnalysis::ReadElementAttributes(e);
  // Only the parameters change at this point; the series match them again once Recompute has run.
  ReadParams(e, p_);
}

// Builds each line on its own: one that fails is logged and skipped while the others go on, and
// the analysis is valid if at least one line was built. Lines that are switched off get no array
// and no log entry.
void TTIMovingAverageLineAnalysis::Recompute()
{
  const TChart* chart = Chart();
  bool any = false;
  for (size_t n = 0; n < p_.size(); ++n) {
    series_[n].reset();
    computed_[n] = false;
    if (!p_[n].drawLine)
      continue;
    // The array stays local until the calculation succeeds, so series_[n] is non-null exactly when
    // computed_[n] is true.
    auto s = std::make_unique<TPriceArray>(BarCount());
    if (chart && CalcMovingAverage(*chart, *s, BarCount(), p_[n].length, p_[n].priceCode,
                                   p_[n].maType)) {
      series_[n] = std::move(s);
      computed_[n] = true;
      any = true;
    } else {
      LogNotBuilt();
    }
  }
  SetValid(any);
}

void TTIMovingAverageLineAnalysis::Paint(QPainter& painter)
{
  // drawLine is tested as well as computed_, because ReadElementAttributes can replace p_ while
  // the series of the earlier parameters are still there.
  for (size_t n = 0; n < p_.size(); ++n)
    if (computed_[n] && p_[n].drawLine)
      DrawLine(painter, series_[n].get(), 1, p_[n].style, p_[n].color, p_[n].offset);
}

void TTIMovingAverageLineAnalysis::DisplayValues(int32_t bar, QPainter& painter, int& y)
{
  for (size_t n = 0; n < p_.size(); ++n) {
    if (!p_[n].drawLine)
      continue;
    const TPriceArray* s = series_[n].get();
    // Undoes the line's shift, so the tag shows the value that belongs to the bar on screen: with
    // offset 3, bar 50 shows Item(47). A negative offset looks ahead, -3 giving Item(53), which is
    // why the upper limits are tested as well as the first valid bar.
    const int32_t b = bar - p_[n].offset;
    const bool has = computed_[n] && s && b >= s->FirstValid() && b <= s->Count() &&
                     b <= BarCount();
    // A line that is switched on keeps its tag even without a value, with blanks in place of the
    // price, so the set of tags does not change from bar to bar.
    DrawValueTag(QStringLiteral("MA%1").arg(n + 1),
                 has ? FormatPrice(s->Item(b)) : QStringLiteral("    "), y, painter,
                 ColorToQColor(p_[n].color), Qt::black);
  }
}

// Goes by the draw flags alone, so it is true even for a line that could not be calculated. The
// band classes below answer in the same way.
bool TTIMovingAverageLineAnalysis::HasVisibleLines() const
{
  return std::any_of(p_.begin(), p_.end(), [](const TMALineParams& l) { return l.drawLine; });
}

// ---- Keltner bands

TTITrueRangeMovingAverageAnalysis::TTITrueRangeMovingAverageAnalysis(TChartView* view,
                                                                     const TParams& params)
  : TTIPriceWindowAnalysis(view, 4), p_(params)
{
  Recalculate();
}

std::unique_ptr<TQvAnalysis> TTITrueRangeMovingAverageAnalysis::CreateForXML(
    TChartView* view, const pugi::xml_node& e)
{
  return FromXml<TTITrueRangeMovingAverageAnalysis>(view, e);
}

// A set that is absent from the element comes out with both draw flags on and lengths of 1, so it
// is calculated and drawn.
void TTITrueRangeMovingAverageAnalysis::ReadParams(const pugi::xml_node& e, TParams& p)
{
  for (size_t n = 0; n < p.size(); ++n) {
    TKeltnerBandParams& b = p[n];
    b.maLength = I(e, Key("length", n), 1);
    b.drawBand = B(e, Key("drawBand", n), true);
    b.drawMiddle = B(e, Key("drawMiddle", n), true);
    b.atrLength = I(e, Key("atr", n), 1);
    // The spelling of lowerFacter and upperFacter is the stored key, shared with
    // WriteElementAttributes. Changing it on one side only would make the factors read back as 1.
    b.lowerFactor = F(e, Key("lowerFacter", n), 1);
    b.upperFactor = F(e, Key("upperFacter", n), 1);
    b.maType = uint8_t(I(e, Key("maType", n), 0));
    b.bandColor = C(e, Key("bandColor", n), 8421376);
    b.bandStyle = uint8_t(I(e, Key("bandStyle", n), 1));
    b.middleColor = C(e, Key("middleColor", n), 8421376);
    b.middleStyle = uint8_t(I(e, Key("middleStyle", n), 1));
  }
}

void TTITrueRangeMovingAverageAnalysis::WriteElementAttributes(pugi::xml_node& e) const
{
  TTIPriceWindowAnalysis::WriteElementAttributes(e);
  for (size_t n = 0; n < p_.size(); ++n) {
    const TKeltnerBandParams& b = p_[n];
    SetI(e, Key("length", n), b.maLength);
    SetB(e, Key("drawBand", n), b.drawBand);
    SetB(e, Key("drawMiddle", n), b.drawMiddle);
    SetI(e, Key("atr", n), b.atrLength);
    SetF(e, Key("lowerFacter", n), b.lowerFactor);
    SetF(e, Key("upperFacter", n), b.upperFactor);
    SetI(e, Key("maType", n), b.maType);
    SetC(e, Key("bandColor", n), b.bandColor);
    SetI(e, Key("bandStyle", n), b.bandStyle);
    SetC(e, Key("middleColor", n), b.middleColor);
    SetI(e, Key("middleStyle", n), b.middleStyle);
  }
}

void TTITrueRangeMovingAverageAnalysis::ReadElementAttributes(const pugi::xml_node& e)
{
  TTIPriceWindowAnalysis::ReadElementAttributes(e);
  ReadParams(e, p_);
}

// Treats each band separately, like the moving-average lines: a failure empties that band and is
// logged, and one success is enough to make the analysis valid.
void TTITrueRangeMovingAverageAnalysis::Recompute()
{
  const TChart* chart = Chart();
  bool any = false;
  for (size_t n = 0; n < p_.size(); ++n) {
    TBandSeries& band = bands_[n];
    band.Reset();
    const TKeltnerBandParams& b = p_[n];
    // The band was reset just above, so a set with nothing to draw ends up without arrays and with
    // computed false.
    if (!b.drawBand && !b.drawMiddle)
      continue;
    band.Make(BarCount());
    // A null chart stops the expression before it is dereferenced. The ATR length comes before the
    // average's length and the upper factor before the lower; swapping either pair would still
    // compile and give wrong bands.
    band.computed = chart && CalcKeltnerBands(*chart, *band.middle, *band.upper, *band.lower,
                                              BarCount(), b.atrLength, b.maLength, b.maType,
                                              b.upperFactor, b.lowerFactor);
    if (!band.computed) {
      band.Reset();
      LogNotBuilt();
    }
    any |= band.computed;
  }
  SetValid(any);
}

void TTITrueRangeMovingAverageAnalysis::Paint(QPainter& painter)
{
  for (size_t n = 0; n < p_.size(); ++n) {
    const TKeltnerBandParams& b = p_[n];
    PaintBand(painter, bands_[n], b.drawMiddle, b.drawBand, b.middleColor, b.middleStyle,
              b.bandColor, b.bandStyle, 0);
  }
}

// Shows upper, middle and lower whichever of them are drawn, in the middle line's colour, unlike
// the other bands, which follow the draw flags through BandText.
void TTITrueRangeMovingAverageAnalysis::DisplayValues(int32_t bar, QPainter& painter, int& y)
{
  for (size_t n = 0; n < p_.size(); ++n) {
    const TBandSeries& band = bands_[n];
    // A band that was not built gets no tag, while a built one without a value at this bar gets a
    // blank one.
    if (!band.computed)
      continue;
    const QString text =
        InBand(band, bar)
            ? FormatPrice(band.upper->Item(bar)) + QLatin1Char(' ') +
                  FormatPrice(band.middle->Item(bar)) + QLatin1Char(' ') +
                  FormatPrice(band.lower->Item(bar))
            : QString(13, QLatin1Char(' '));
    DrawValueTag(QStringLiteral("Keltner"), text, y, painter, ColorToQColor(p_[n].middleColor),
                 Qt::black);
  }
}

bool TTITrueRangeMovingAverageAnalysis::HasVisibleLines() const
{
  return std::any_of(p_.begin(), p_.end(),
                     [](const TKeltnerBandParams& b) { return b.drawBand || b.drawMiddle; });
}

// ---- VMA bands

TTIVanticMovingAverageAnalysis::TTIVanticMovingAverageAnalysis(TChartView* view,
                                                               const TParams& params)
  : TTIPriceWindowAnalysis(view, 5), p_(params)
{
  Recalculate();
}

std::unique_ptr<TQvAnalysis> TTIVanticMovingAverageAnalysis::CreateForXML(
    TChartView* view, const pugi::xml_node& e)
{
  return FromXml<TTIVanticMovingAverageAnalysis>(view, e);
}

void TTIVanticMovingAverageAnalysis::ReadParams(const pugi::xml_node& e, TParams& p)
{
  for (size_t n = 0; n < p.size(); ++n) {
    TVMABandParams& b = p[n];
    b.drawBand = B(e, Key("drawBand", n), true);
    b.length = I(e, Key("length", n), 1);
    b.drawMiddle = B(e, Key("drawMiddle", n), true);
    b.scaler = F(e, Key("scaler", n), 1);
    b.lowerPercent = F(e, Key("lowerFacter", n), 1);
    b.upperPercent = F(e, Key("upperFacter", n), 1);
    b.bandColor = C(e, Key("bandColor", n), 8421376);
    b.bandStyle = uint8_t(I(e, Key("bandStyle", n), 1));
    b.middleColor = C(e, Key("middleColor", n), 8421376);
    b.middleStyle = uint8_t(I(e, Key("middleStyle", n), 1));
  }
}

void TTIVanticMovingAverageAnalysis::WriteElementAttributes(pugi::xml_node& e) const
{
  TTIPriceWindowAnalysis::WriteElementAttributes(e);
  for (size_t n = 0; n < p_.size(); ++n) {
    const TVMABandParams& b = p_[n];
    SetB(e, Key("drawBand", n), b.drawBand);
    SetI(e, Key("length", n), b.length);
    SetB(e, Key("drawMiddle", n), b.drawMiddle);
    SetF(e, Key("scaler", n), b.scaler);
    SetF(e, Key("lowerFacter", n), b.lowerPercent);
    SetF(e, Key("upperFacter", n), b.upperPercent);
    SetC(e, Key("bandColor", n), b.bandColor);
    SetI(e, Key("bandStyle", n), b.bandStyle);
    SetC(e, Key("middleColor", n), b.middleColor);
    SetI(e, Key("middleStyle", n), b.middleStyle);
  }
}

void TTIVanticMovingAverageAnalysis::ReadElementAttributes(const pugi::xml_node& e)
{
  TTIPriceWindowAnalysis::ReadElementAttributes(e);
  ReadParams(e, p_);
}

// All or nothing: every set is calculated, even one with both draw flags off, and the first
// failure clears computed_ for the whole analysis. The sets after it are only reset, so one
// failure gives one log entry, and a null chart gives none.
void TTIVanticMovingAverageAnalysis::Recompute()
{
  const TChart* chart = Chart();
  computed_ = chart != nullptr;
  for (size_t n = 0; n < p_.size(); ++n) {
    TBandSeries& band = bands_[n];
    band.Reset();
    if (!computed_)
      continue;
    const TVMABandParams& b = p_[n];
    band.Make(BarCount());
    // The percentages become multipliers: an upper 2 gives 1 + 2/100 = 1.02 and a lower 2 gives 1
    // - 2/100 = 0.98. Here the upper value comes before the lower, while ReadParams lists them the
    // other way round.
    computed_ = CalcVMABands(*chart, *band.middle, *band.upper, *band.lower, BarCount(),
                             b.length, b.scaler, 1 + b.upperPercent / 100,
                             1 - b.lowerPercent / 100);
    // A set that fails keeps the arrays from Make but has computed false, and that flag is what
    // keeps PaintBand and InBand away from them.
    band.computed = computed_;
    if (!computed_)
      LogNotBuilt();
  }
  SetValid(computed_);
}

void TTIVanticMovingAverageAnalysis::Paint(QPainter& painter)
{
  // This test is needed besides the one in PaintBand: sets built before a later one failed still
  // have their own computed flag set.
  if (!computed_)
    return;
  for (size_t n = 0; n < p_.size(); ++n) {
    const TVMABandParams& b = p_[n];
    PaintBand(painter, bands_[n], b.drawMiddle, b.drawBand, b.middleColor, b.middleStyle,
              b.bandColor, b.bandStyle, 0);
  }
}

void TTIVanticMovingAverageAnalysis::DisplayValues(int32_t bar, QPainter& painter, int& y)
{
  if (!computed_)
    return;
  for (size_t n = 0; n < p_.size(); ++n) {
    const TVMABandParams& b = p_[n];
    // Undrawn sets are calculated too, so they have to be left out here by their flags.
    if ((!b.drawBand && !b.drawMiddle) || !InBand(bands_[n], bar))
      continue;
    DrawValueTag(QStringLiteral("Vama"),
                 BandText(*this, bands_[n], bar, b.drawMiddle, b.drawBand, QStringLiteral(",")),
                 y, painter, ColorToQColor(b.bandColor), Qt::black);
  }
}

bool TTIVanticMovingAverageAnalysis::HasVisibleLines() const
{
  return std::any_of(p_.begin(), p_.end(),
                     [](const TVMABandParams& b) { return b.drawBand || b.drawMiddle; });
}

// ---- Moving-average percent bands

TTIMovingAveragePercentAnalysis::TTIMovingAveragePercentAnalysis(TChartView* view,
                                                                 const TParams& params)
  : TTIPriceWindowAnalysis(view, 6), p_(params)
{
  Recalculate();
}

std::unique_ptr<TQvAnalysis> TTIMovingAveragePercentAnalysis::CreateForXML(
    TChartView* view, const pugi::xml_node& e)
{
  return FromXml<TTIMovingAveragePercentAnalysis>(view, e);
}

void TTIMovingAveragePercentAnalysis::ReadParams(const pugi::xml_node& e, TParams& p)
{
  for (size_t n = 0; n < p.size(); ++n) {
    TMAPercentBandParams& b = p[n];
    b.drawBand = B(e, Key("drawBand", n), true);
    b.drawMiddle = B(e, Key("drawMiddle", n), true);
    b.length = I(e, Key("length", n), 1);
    b.offset = I(e, Key("offset", n), 1);
    b.lowerFactor = F(e, Key("lowerFacter", n), 1);
    b.upperFactor = F(e, Key("upperFacter", n), 1);
    b.priceCode = uint8_t(I(e, Key("priceType", n), 0));
    b.maType = uint8_t(I(e, Key("maType", n), 0));
    b.bandType = uint8_t(I(e, Key("bandType", n), 0));
    b.bandColor = C(e, Key("bandColor", n), 8421376);
    b.bandStyle = uint8_t(I(e, Key("bandStyle", n), 1));
    b.middleColor = C(e, Key("middleColor", n), 8421376);
    b.middleStyle = uint8_t(I(e, Key("middleStyle", n), 1));
  }
}

void TTIMovingAveragePercentAnalysis::WriteElementAttributes(pugi::xml_node& e) const
{
  TTIPriceWindowAnalysis::WriteElementAttributes(e);
  for (size_t n = 0; n < p_.size(); ++n) {
    const TMAPercentBandParams& b = p_[n];
    SetB(e, Key("drawBand", n), b.drawBand);
    SetB(e, Key("drawMiddle", n), b.drawMiddle);
    SetI(e, Key("length", n), b.length);
    SetI(e, Key("offset", n), b.offset);
    SetF(e, Key("lowerFacter", n), b.lowerFactor);
    SetF(e, Key("upperFacter", n), b.upperFactor);
    SetI(e, Key("priceType", n), b.priceCode);
    SetI(e, Key("maType", n), b.maType);
    SetI(e, Key("bandType", n), b.bandType);
    SetC(e, Key("bandColor", n), b.bandColor);
    SetI(e, Key("bandStyle", n), b.bandStyle);
    SetC(e, Key("middleColor", n), b.middleColor);
    SetI(e, Key("middleStyle", n), b.middleStyle);
  }
}

void TTIMovingAveragePercentAnalysis::ReadElementAttributes(const pugi::xml_node& e)
{
  TTIPriceWindowAnalysis::ReadElementAttributes(e);
  ReadParams(e, p_);
}

// Follows the same all-or-nothing course as the VMA bands: a set that fails stops the calculation
// of those after it and makes the whole analysis invalid.
void TTIMovingAveragePercentAnalysis::Recompute()
{
  const TChart* chart = Chart();
  computed_ = chart != nullptr;
  for (size_t n = 0; n < p_.size(); ++n) {
    TBandSeries& band = bands_[n];
    band.Reset();
    if (!computed_)
      continue;
    const TMAPercentBandParams& b = p_[n];
    const bool points = b.bandType == 1;
    // With bandType 1 the factors go on unchanged, so 3 stays 3. Any other type treats them as
    // percentages and makes multipliers of them: 3 becomes 1.03 above and 0.97 below. The band
    // type is passed along too, so the calculation can tell which form it was given.
    const float up = points ? b.upperFactor : 1 + b.upperFactor / 100;
    const float lo = points ? b.lowerFactor : 1 - b.lowerFactor / 100;
    band.Make(BarCount());
    computed_ = CalcMAPercentBands(*chart, *band.middle, *band.upper, *band.lower, BarCount(),
                                   b.length, b.priceCode, b.maType, up, lo, b.bandType);
    band.computed = computed_;
    if (!computed_)
      LogNotBuilt();
  }
  SetValid(computed_);
}

void TTIMovingAveragePercentAnalysis::Paint(QPainter& painter)
{
  // Guards against sets that were built before a later one failed, as these would still pass
  // PaintBand's own test.
  if (!computed_)
    return;
  for (size_t n = 0; n < p_.size(); ++n) {
    const TMAPercentBandParams& b = p_[n];
    PaintBand(painter, bands_[n], b.drawMiddle, b.drawBand, b.middleColor, b.middleStyle,
              b.bandColor, b.bandStyle, b.offset);
  }
}

void TTIMovingAveragePercentAnalysis::DisplayValues(int32_t bar, QPainter& painter, int& y)
{
  if (!computed_)
    return;
  for (size_t n = 0; n < p_.size(); ++n) {
    const TMAPercentBandParams& b = p_[n];
    if ((!b.drawBand && !b.drawMiddle) || !InBand(bands_[n], bar))
      continue;
    DrawValueTag(QStringLiteral("MAband"),
                 BandText(*this, bands_[n], bar, b.drawMiddle, b.drawBand, QStringLiteral(",")),
                 y, painter, ColorToQColor(b.bandColor), Qt::black);
  }
}

bool TTIMovingAveragePercentAnalysis::HasVisibleLines() const
{
  return std::any_of(p_.begin(), p_.end(),
                     [](const TMAPercentBandParams& b) { return b.drawBand || b.drawMiddle; });
}

// ---- Bollinger bands

TTIBollingerAnalysis::TTIBollingerAnalysis(TChartView* view, const TParams& params)
  : TTIPriceWindowAnalysis(view, 7), p_(params)
{
  Recalculate();
}

std::unique_ptr<TQvAnalysis> TTIBollingerAnalysis::CreateForXML(TChartView* view,
                                                                const pugi::xml_node& e)
{
  return FromXml<TTIBollingerAnalysis>(view, e);
}

// Unlike in the other classes with numbered sets, both draw flags default to off, so a set missing
// from the element is neither calculated nor drawn.
void TTIBollingerAnalysis::ReadParams(const pugi::xml_node& e, TParams& p)
{
  for (size_t n = 0; n < p.size(); ++n) {
    TBollingerBandParams& b = p[n];
    b.drawBand = B(e, Key("drawBand", n), false);
    b.drawMiddle = B(e, Key("drawMiddle", n), false);
    b.length = I(e, Key("length", n), 3);
    b.deviations = F(e, Key("std", n), 2);
    b.priceType = uint8_t(I(e, Key("priceType", n), 0));
    b.maType = uint8_t(I(e, Key("maType", n), 0));
    b.bandColor = C(e, Key("bandColor", n), 8421376);
    b.bandStyle = uint8_t(I(e, Key("bandStyle", n), 1));
    b.middleColor = C(e, Key("middleColor", n), 8421376);
    b.middleStyle = uint8_t(I(e, Key("middleStyle", n), 1));
  }
}

void TTIBollingerAnalysis::WriteElementAttributes(pugi::xml_node& e) const
{
  TTIPriceWindowAnalysis::WriteElementAttributes(e);
  for (size_t n = 0; n < p_.size(); ++n) {
    const TBollingerBandParams& b = p_[n];
    SetB(e, Key("drawBand", n), b.drawBand);
    SetB(e, Key("drawMiddle", n), b.drawMiddle);
    SetI(e, Key("length", n), b.length);
    SetF(e, Key("std", n), b.deviations);
    SetI(e, Key("priceType", n), b.priceType);
    SetI(e, Key("maType", n), b.maType);
    SetC(e, Key("bandColor", n), b.bandColor);
    SetI(e, Key("bandStyle", n), b.bandStyle);
    SetC(e, Key("middleColor", n), b.middleColor);
    SetI(e, Key("middleStyle", n), b.middleStyle);
  }
}

void TTIBollingerAnalysis::ReadElementAttributes(const pugi::xml_node& e)
{
  TTIPriceWindowAnalysis::ReadElementAttributes(e);
  ReadParams(e, p_);
}

// One band that succeeds makes the analysis valid. A single failure among several goes unlogged;
// the log entry comes only when no band was built, which includes the case where none is switched
// on.
void TTIBollingerAnalysis::Recompute()
{
  const TChart* chart = Chart();
  bool any = false;
  const int32_t n = BarCount();
  for (size_t k = 0; k < p_.size(); ++k) {
    TBandSeries& band = bands_[k];
    band.Reset();
    const TBollingerBandParams& b = p_[k];
    if (!b.drawBand && !b.drawMiddle)
      continue;
    band.Make(n);
    // The calculation fills these two as well, but they are not kept: they go away at the end of
    // each pass.
    TPriceArray position(n), width(n);
    // The order is upper, middle, lower, whereas the other band calculations take the middle
    // first. All three have the same type, so the compiler would not notice a mix-up. The set's
    // single length and single deviation count are each passed twice.
    band.computed = chart && CalcBollingerBands(*chart, *band.upper, *band.middle, *band.lower,
                                                position, width, n, b.length, b.length,
                                                b.priceType, b.maType, b.deviations,
                                                b.deviations);
    any |= band.computed;
  }
  if (!any)
    LogNotBuilt();
  SetValid(any);
}

void TTIBollingerAnalysis::Paint(QPainter& painter)
{
  for (size_t n = 0; n < p_.size(); ++n) {
    const TBollingerBandParams& b = p_[n];
    PaintBand(painter, bands_[n], b.drawMiddle, b.drawBand, b.middleColor, b.middleStyle,
              b.bandColor, b.bandStyle, 0);
  }
}

void TTIBollingerAnalysis::DisplayValues(int32_t bar, QPainter& painter, int& y)
{
  for (size_t n = 0; n < p_.size(); ++n) {
    const TBollingerBandParams& b = p_[n];
    if (!bands_[n].computed || !InBand(bands_[n], bar))
      continue;
    DrawValueTag(QStringLiteral("Boll"),
                 BandText(*this, bands_[n], bar, b.drawMiddle, b.drawBand, QStringLiteral(",")),
                 y, painter, ColorToQColor(b.bandColor), Qt::black);
  }
}

bool TTIBollingerAnalysis::HasVisibleLines() const
{
  return std::any_of(p_.begin(), p_.end(),
                     [](const TBollingerBandParams& b) { return b.drawBand || b.drawMiddle; });
}

// ---- Trailing ATR

TTIMonotonicATRAnalysis::TTIMonotonicATRAnalysis(TChartView* view,
                                                 const TTrailingATRParams& params)
  : TTIPriceWindowAnalysis(view, 8)
{
  // The alert has to exist before SetParameters runs, since that sets the active flag and
  // refreshes the alert's description.
  CreateAlert();
  SetParameters(params);
}

TTIMonotonicATRAnalysis::~TTIMonotonicATRAnalysis() = default;

// The form is created without a parent, so no Qt parent will delete it on account of this call.
QWidget* TTIMonotonicATRAnalysis::CreateAlertSetupForm()
{
  auto* form = new TfrmTIMonotonicATR;
  form->Bind(ChartBox());
  return form;
}

// The alert flag travels inside the parameters, and the constructor applies it through
// SetParameters.
std::unique_ptr<TQvAnalysis> TTIMonotonicATRAnalysis::CreateForXML(TChartView* view,
                                                                   const pugi::xml_node& e)
{
  TTrailingATRParams p;
  ReadParams(e, p);
  return std::make_unique<TTIMonotonicATRAnalysis>(view, p);
}

void TTIMonotonicATRAnalysis::ReadParams(const pugi::xml_node& e, TTrailingATRParams& p)
{
  // Length is read with bounds of 1 and kMaxIndicatorParameter and a default of 10, factor with
  // bounds of -1000 and 1000 and a default of 1.
  p.length = XmlAttrIntIn(e, "length", 10, 1, kMaxIndicatorParameter);
  p.factor = XmlAttrFloatIn(e, "factor", 1, -1000, 1000);
  // Despite its name, startBar holds a date, not a bar number.
  p.startDate = XmlAttrDate(e, "startBar", 0);
  p.bull = XmlAttrBool(e, "isBull", true);
  p.alertActive = XmlAttrBool(e, "AltertActive", false);
}

void TTIMonotonicATRAnalysis::WriteElementAttributes(pugi::xml_node& e) const
{
  TTIPriceWindowAnalysis::WriteElementAttributes(e);
  XmlSetAttrInt(e, "length", p_.length);
  XmlSetAttrFloat(e, "factor", p_.factor);
  XmlSetAttrDate(e, "startBar", p_.startDate, true);
  XmlSetAttrBool(e, "isBull", p_.bull);
}

// Starts from a fresh struct, so missing attributes take their defaults and do not keep the
// current settings. Going through SetParameters also rebuilds the series and updates the alert.
void TTIMonotonicATRAnalysis::ReadElementAttributes(const pugi::xml_node& e)
{
  TTrailingATRParams p;
  ReadParams(e, p);
  SetParameters(p);
}

// The single way in for new settings, used by the constructor and the XML reader. p_ is stored
// first because both the calculation and the alert's description read it.
void TTIMonotonicATRAnalysis::SetParameters(const TTrailingATRParams& params)
{
  p_ = params;
  SetAlertActive(params.alertActive);
  Recalculate();
  if (Alert())
    Alert()->RefreshDescription();
}

// The array is allocated even when the calculation cannot run, so computed_, not a null pointer,
// tells whether it holds a line.
void TTIMonotonicATRAnalysis::Recompute()
{
  const int32_t n = BarCount();
  series_ = std::make_unique<TPriceArray>(n);
  const TChart* chart = Chart();
  // The tests run from left to right: with length 10 and 9 bars the calculation is not called. The
  // last one demands a valid value within the chart, so a result without a single usable bar
  // counts as not built.
  computed_ = chart && n >= p_.length &&
              CalcTrailingATR(*chart, *series_, n, p_.startDate, p_.bull, p_.length, p_.factor) &&
              series_->FirstValid() <= n;
  if (!computed_)
    LogNotBuilt();
  SetValid(computed_);
}

void TTIMonotonicATRAnalysis::Paint(QPainter& painter)
{
  if (!computed_)
    return;
  DrawLine(painter, series_.get(), 1, 0, clFuchsia, 0);
  // The line itself is already drawn; with no visible part, only the level and its label are left
  // out.
  int32_t first = 0, last = 0;
  if (!VisibleSpan(*series_, first, last))
    return;
  TQvChartBox* box = ChartBox();
  TPaintContext& canvas = Context(painter, box ? box->ActiveContext() : nullptr);
  // Takes the latest value of the series, not the one at the right edge, so a chart scrolled back
  // still shows the current level.
  const float v = series_->Item(series_->Count());
  // Starts at the first visible bar but reaches at least ten bars back where there are that many.
  // With last 200, a first of 50 gives 50, and a first of 195 gives 190; with last 6 the start is
  // held at bar 1.
  const int32_t from = std::min(first, std::max(last - 10, 1));
  // The dotted pen must not leak into what is painted next, so the painter's state is saved here
  // and restored after the label.
  painter.save();
  painter.setPen(QPen(ColorToQColor(clFuchsia), 1, Qt::DotLine));
  View()->MoveTo(canvas, View()->BarX(from), v);
  View()->LineTo(canvas, View()->BarX(last), v);
  // The pen now rests at the right end of the level, which is the point the label is aligned to.
  const QPoint end = canvas.PenPos();
  const QString text = FormatPrice(v);
  const QFontMetrics metrics(painter.font(), painter.device());
  painter.setPen(ColorToQColor(clFuchsia));
  // drawText takes the left end of the baseline. For an end at (500, 300), a text 40 wide and a
  // descent of 3, it starts at (460, 297), so it ends with the line and sits just above it.
  painter.drawText(QPoint(end.x() - metrics.horizontalAdvance(text), end.y() - metrics.descent()),
                   text);
  painter.restore();
}

// Compares the line's value at the bar before the last with the last bar, and a mere touch counts
// as met.
bool TTIMonotonicATRAnalysis::AlertConditionMet() const
{
  const int32_t n = BarCount();
  const TChart* chart = Chart();
  // Bar n - 1 must exist and lie within the valid part of the series. A line whose first value is
  // at the last bar has no earlier level, so the alert stays off.
  if (!computed_ || !chart || !series_ || series_->Count() < 3 || n < 2 ||
      n - 1 < series_->FirstValid() || n - 1 > series_->Count())
    return false;
  const float v = series_->Item(n - 1);
  const TBar& last = chart->Bar(n);
  const bool live = chart->IsLive();
  // While the chart is live only the close counts, otherwise the bar's extreme does. For a bull
  // line at 98.50 and a bar with low 98.40 and close 98.70, the condition is met when the chart is
  // not live, but not while it is.
  if (p_.bull)
    return v >= (live ? last.Close : last.Low);
  return (live ? last.Close : last.High) >= v;
}

QString TTIMonotonicATRAnalysis::GetAlertName() const
{
  return p_.bull ? QStringLiteral("ATR (Bull)") : QStringLiteral("ATR (Bear)");
}

// Words the test that AlertConditionMet makes, so the two must change together. A bull line with
// factor 3 and length 10 on a live chart reads "Prev low - 3.00 * ATR(10) >= last".
QString TTIMonotonicATRAnalysis::GetAlertDescription() const
{
  const TChart* chart = Chart();
  const bool live = chart && chart->IsLive();
  // Without a chart the text is that of a chart that is not live. The choice is made at each call,
  // so a description fetched earlier does not follow a later change of the live state.
  const char* against = live ? "last" : p_.bull ? "low" : "high";
  if (p_.bull)
    return QString::asprintf("Prev low - %.2f * ATR(%d) >= %s", p_.factor, p_.length, against);
  return QString::asprintf("Prev high + %.2f * ATR(%d) <= %s", p_.factor, p_.length, against);
}
