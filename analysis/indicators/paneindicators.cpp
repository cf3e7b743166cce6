/*
 * Computes a set of pane indicators from a chart's bars and draws them, each with its own
 * parameter record. The shared template stores the parameters and handles XML; each constructor
 * then starts the calculation, and Recompute fills the value series and the valid flag. Painting,
 * value tags and scaling only read those series. Where a draw flag decides whether a series
 * exists, the readers must test the same flag as Recompute. ReadParams and WriteParams of a class
 * have to agree on attribute names, or a setting is lost between saving and loading.
 */
#include "analysis/indicators/paneindicators.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>

#include "analysis/calc/calcatr.h"
#include "analysis/calc/indicatorcalcs.h"
#include "analysis/indicators/indicatorattrs.h"
#include "core/data/chart.h"
#include "core/data/pricearray.h"
#include "core/log/log.h"

namespace {

// Short names keep the parameter lists below readable as tables of attribute and default. The
// whole-number and float readers go through a range check on the way in; the writers hand the
// value on as it is.
int32_t I(const pugi::xml_node& e, const char* name, int32_t def) { return IndicatorIntAttr(e, name, def); }
bool B(const pugi::xml_node& e, const char* name, bool def) { return XmlAttrBool(e, name, def); }
float F(const pugi::xml_node& e, const char* name, float def) { return IndicatorFloatAttr(e, name, def); }
void SetI(pugi::xml_node& e, const char* name, int64_t v) { XmlSetAttrInt(e, name, v); }
void SetB(pugi::xml_node& e, const char* name, bool v) { XmlSetAttrBool(e, name, v); }
void SetF(pugi::xml_node& e, const char* name, float v) { XmlSetAttrFloat(e, name, v); }

// Shown in place of a number on a bar without a value, so the tag keeps its name and some width.
const QString kBlank = QStringLiteral("    ");

}  // namespace

// ---- ADX

TTIADXAnalysis::TTIADXAnalysis(TChartView* view, const TParams& params, TQvTimeStudyBox* pane)
  : TPaneIndicatorOf(view, params, pane)
{
  // Called here and not in the template, because virtual calls made while a base constructor runs
  // do not reach this class yet. The template has already stored p_, which the calculation reads.
  Recalculate();
}

void TTIADXAnalysis::ReadParams(const pugi::xml_node& e, TParams& p)
{
  // A missing attribute takes the default given here. When ReadElementAttributes reads into the
  // live record p_, such a parameter therefore goes back to its default and does not keep the
  // value it had: an element with only length 14 gives reference 10.
  p.length = I(e, "length", 10);
  p.reference = I(e, "reference", 10);
}

void TTIADXAnalysis::WriteParams(pugi::xml_node& e, const TParams& p)
{
  SetI(e, "length", p.length);
  SetI(e, "reference", p.reference);
}

void TTIADXAnalysis::Recompute()
{
  // The old result goes first, so a chart that has become too short cannot leave the former curve
  // on display.
  main_.reset();
  SetValid(false);
  const TChart* chart = Chart();
  // With fewer bars than the length no series is made at all: length 10 needs at least 10 bars.
  if (chart && BarCount() >= p_.length) {
    main_ = NewSeries();
    // The first valid bar is known only after the calculation, so it is tested second. A series
    // that would start after the last bar counts as not built, since it has nothing to draw. The
    // single length setting serves both length arguments.
    SetValid(CalcADX(*chart, *main_, BarCount(), p_.length, p_.length) &&
             main_->FirstValid() <= BarCount());
  }
  if (!IsValid())
    LogNotBuilt();
}

QString TTIADXAnalysis::Title() const
{
  return QStringLiteral("ADX %1,%2").arg(p_.length).arg(p_.reference);
}

void TTIADXAnalysis::Paint(QPainter& painter)
{
  if (!IsValid())
    return;
  // Drawn before the curve, so the curve lies on top where the two cross. The series passed along
  // gives the level its span.
  DrawLevel(painter, main_.get(), 1, 0, clSilver, float(p_.reference));
  DrawLine(painter, main_.get(), 1, 0, clFuchsia);
  DrawTitle(painter, Title());
}

void TTIADXAnalysis::DisplayValues(int32_t bar, QPainter& painter, int& y)
{
  // The incoming y is replaced, not added to, so the tag's height does not depend on what was
  // drawn before.
  y = LineHeight(painter);
  SeriesTag(QStringLiteral("adx"), main_.get(), bar, 2, clFuchsia, y, painter);
}

void TTIADXAnalysis::GetIndicatorValueRange(int32_t first, int32_t last, float& high,
                                            float& low) const
{
  high = low = 0;
  bool any = false;
  if (!IsValid())
    return;
  Extend(main_.get(), first, last, high, low, any);
  const float ref = float(p_.reference);
  // The reference line gets one unit of room so that it does not fall on the pane's edge. Values
  // from 12 to 30 with reference 10 give 9 to 30; with no value in view the range starts as 0 to 0
  // and becomes 0 to 11.
  if (ref >= high)
    high = ref + 1;
  if (ref <= low)
    low = ref - 1;
}

// ---- ATR

TTIATRAnalysis::TTIATRAnalysis(TChartView* view, const TParams& params, TQvTimeStudyBox* pane)
  : TPaneIndicatorOf(view, params, pane)
{
  Recalculate();
}

void TTIATRAnalysis::ReadParams(const pugi::xml_node& e, TParams& p) { p.length = I(e, "length", 10); }
void TTIATRAnalysis::WriteParams(pugi::xml_node& e, const TParams& p) { SetI(e, "length", p.length); }

void TTIATRAnalysis::Recompute()
{
  main_.reset();
  SetValid(false);
  const TChart* chart = Chart();
  if (chart && BarCount() >= p_.length) {
    main_ = NewSeries();
    // CalcATR marks length + 1 as the first valid bar. With length 10 a chart of exactly 10 bars
    // passes the test above but fails here, as 11 is past the last bar; 11 bars are the least that
    // give a curve.
    SetValid(CalcATR(*chart, *main_, BarCount(), p_.length) && main_->FirstValid() <= BarCount());
  }
  if (!IsValid())
    LogNotBuilt();
}

QString TTIATRAnalysis::Title() const { return QStringLiteral("ATR %1").arg(p_.length); }

void TTIATRAnalysis::Paint(QPainter& painter)
{
  if (!IsValid())
    return;
  DrawLine(painter, main_.get(), 1, 0, clFuchsia);
  DrawTitle(painter, Title());
}

void TTIATRAnalysis::DisplayValues(int32_t bar, QPainter& painter, int& y)
{
  y = LineHeight(painter);
  SeriesTag(QStringLiteral("ATR"), main_.get(), bar, 4, clFuchsia, y, painter);
}

void TTIATRAnalysis::GetIndicatorValueRange(int32_t first, int32_t last, float& high,
                                            float& low) const
{
  high = low = 0;
  bool any = false;
  // The bars from first to last set the scale, with no reference level to keep in view and so no
  // added margin.
  if (IsValid())
    Extend(main_.get(), first, last, high, low, any);
}

// ---- DI

TTIDIAnalysis::TTIDIAnalysis(TChartView* view, const TParams& params, TQvTimeStudyBox* pane)
  : TPaneIndicatorOf(view, params, pane)
{
  Recalculate();
}

void TTIDIAnalysis::ReadParams(const pugi::xml_node& e, TParams& p) { p.length = I(e, "length", 10); }
void TTIDIAnalysis::WriteParams(pugi::xml_node& e, const TParams& p) { SetI(e, "length", p.length); }

void TTIDIAnalysis::Recompute()
{
  // Both series are created before the chart is tested and stay in place after a failure. Paint
  // must therefore go by IsValid; a pointer that is set says nothing about its contents.
  main_ = NewSeries();
  second_ = NewSeries();
  const TChart* chart = Chart();
  SetValid(chart && CalcDI(*chart, *main_, *second_, BarCount(), p_.length));
  if (!IsValid())
    LogNotBuilt();
}

QString TTIDIAnalysis::Title() const { return QStringLiteral("DI %1").arg(p_.length); }

void TTIDIAnalysis::Paint(QPainter& painter)
{
  if (!IsValid())
    return;
  DrawLine(painter, main_.get(), 1, 0, clBlue);
  DrawLine(painter, second_.get(), 1, 2, clGreen);
  DrawTitle(painter, Title());
}

void TTIDIAnalysis::DisplayValues(int32_t bar, QPainter& painter, int& y)
{
  y = LineHeight(painter);
  SeriesTag(QStringLiteral("+DI"), main_.get(), bar, 2, clBlue, y, painter);
  SeriesTag(QStringLiteral(" -DI"), second_.get(), bar, 2, clGreen, y, painter);
}

void TTIDIAnalysis::GetIndicatorValueRange(int32_t first, int32_t last, float& high,
                                           float& low) const
{
  high = low = 0;
  bool any = false;
  if (!IsValid())
    return;
  // Both calls share the same flag and limits, which makes one range over the two curves: 10 to 30
  // and 5 to 25 give 5 to 30.
  Extend(main_.get(), first, last, high, low, any);
  Extend(second_.get(), first, last, high, low, any);
}

// ---- VTF

TTiVTFAnalysis::TTiVTFAnalysis(TChartView* view, const TParams& params, TQvTimeStudyBox* pane)
  : TPaneIndicatorOf(view, params, pane)
{
  Recalculate();
}

void TTiVTFAnalysis::ReadParams(const pugi::xml_node& e, TParams& p)
{
  p.length = I(e, "length", 10);
  p.min = I(e, "min", 1);
  p.scaler = F(e, "scaler", 1.0f);
}

void TTiVTFAnalysis::WriteParams(pugi::xml_node& e, const TParams& p)
{
  SetI(e, "length", p.length);
  SetI(e, "min", p.min);
  SetF(e, "scaler", p.scaler);
}

void TTiVTFAnalysis::Recompute()
{
  // The calculation has two outputs and needs a place for both, though the bars and the tag are
  // taken from second_ alone.
  main_ = NewSeries();
  second_ = NewSeries();
  const TChart* chart = Chart();
  SetValid(chart && CalcVTF(*chart, *main_, *second_, BarCount(), p_.length, p_.min, p_.scaler));
  if (!IsValid())
    LogNotBuilt();
}

QString TTiVTFAnalysis::Title() const
{
  return QString::asprintf("VTF %d,%d,%.2f", p_.length, p_.min, double(p_.scaler));
}

void TTiVTFAnalysis::Paint(QPainter& painter)
{
  if (!IsValid())
    return;
  DrawBars(painter, second_.get(), 1, 0, false, clRed, clGreen, 0.5f);
  DrawTitle(painter, Title());
}

void TTiVTFAnalysis::DisplayValues(int32_t bar, QPainter& painter, int& y)
{
  y = LineHeight(painter);
  if (!HasValue(second_.get(), bar)) {
    DrawValueTag(QStringLiteral("VTF"), kBlank, y, painter, ColorToQColor(clRed), Qt::black);
    return;
  }
  // An exact comparison works here because up is stored as exactly 1, a value a float holds
  // without rounding. Any other value reads as "dn".
  const bool up = second_->Item(bar) == 1.0f;
  DrawValueTag(QStringLiteral("VTF"), up ? QStringLiteral("up") : QStringLiteral("dn"), y,
               painter, ColorToQColor(up ? clGreen : clRed), Qt::black);
}

void TTiVTFAnalysis::GetIndicatorValueRange(int32_t, int32_t, float& high, float& low) const
{
  if (!IsValid()) {
    high = low = 0;
    return;
  }
  // The series shows a direction, not an amount, so the scale is fixed and the visible bars play
  // no part.
  high = 1;
  low = -1;
}

// ---- HVR

TTiHVRAnalysis::TTiHVRAnalysis(TChartView* view, const TParams& params, TQvTimeStudyBox* pane)
  : TPaneIndicatorOf(view, params, pane)
{
  Recalculate();
}

void TTiHVRAnalysis::ReadParams(const pugi::xml_node& e, TParams& p)
{
  p.short1 = I(e, "short1", 1);
  p.short2 = I(e, "short2", 1);
  // The attribute is called "long", a word C++ reserves, so the member needs another name.
  // WriteParams uses the same short key.
  p.longLength = I(e, "long", 1);
  p.ratio = I(e, "ratio", 50);
  p.drawShort1 = B(e, "drawShort1", true);
  p.drawShort2 = B(e, "drawShort2", true);
}

void TTiHVRAnalysis::WriteParams(pugi::xml_node& e, const TParams& p)
{
  SetI(e, "short1", p.short1);
  SetI(e, "short2", p.short2);
  SetI(e, "long", p.longLength);
  SetI(e, "ratio", p.ratio);
  SetB(e, "drawShort1", p.drawShort1);
  SetB(e, "drawShort2", p.drawShort2);
}

void TTiHVRAnalysis::Recompute()
{
  main_.reset();
  second_.reset();
  // Starts as true so that with both curves switched off the indicator still counts as built and
  // nothing is logged. Paint then stops on the two null pointers.
  SetValid(true);
  const TChart* chart = Chart();
  if (!chart) {
    SetValid(false);
  } else {
    if (p_.drawShort1) {
      main_ = NewSeries();
      SetValid(CalcHVR(*chart, *main_, BarCount(), p_.short1, p_.longLength));
      if (!IsValid())
        main_.reset();
    }
    // The second curve is tried only if the first did not fail. One failure makes the whole
    // indicator invalid, so there is no display with half of the requested curves.
    if (p_.drawShort2 && IsValid()) {
      second_ = NewSeries();
      SetValid(CalcHVR(*chart, *second_, BarCount(), p_.short2, p_.longLength));
      if (!IsValid())
        second_.reset();
    }
  }
  if (!IsValid())
    LogNotBuilt();
}

QString TTiHVRAnalysis::Title() const
{
  return QString::asprintf("Hist Vol %d%%, %d %d %d", p_.ratio, p_.short1, p_.short2,
                           p_.longLength);
}

void TTiHVRAnalysis::Paint(QPainter& painter)
{
  if (!IsValid() || (!main_ && !second_))
    return;
  // The ratio line needs a series for its span, and main_ is null when only the second curve is
  // switched on.
  DrawLevel(painter, main_ ? main_.get() : second_.get(), 1, 0, clFuchsia, float(p_.ratio));
  if (p_.drawShort1)
    DrawLine(painter, main_.get(), 1, 0, clBlue);
  if (p_.drawShort2)
    DrawLine(painter, second_.get(), 1, 0, clGreen);
  DrawTitle(painter, Title());
}

void TTiHVRAnalysis::DisplayValues(int32_t bar, QPainter& painter, int& y)
{
  y = LineHeight(painter);
  if (p_.drawShort1)
    SeriesTag(QStringLiteral("HVR1"), main_.get(), bar, 0, clBlue, y, painter);
  if (p_.drawShort2)
    SeriesTag(QStringLiteral("HVR2"), second_.get(), bar, 0, clGreen, y, painter);
}

void TTiHVRAnalysis::GetIndicatorValueRange(int32_t first, int32_t last, float& high,
                                            float& low) const
{
  high = low = 0;
  if (!IsValid())
    return;
  bool any = false;
  if (p_.drawShort1)
    Extend(main_.get(), first, last, high, low, any);
  if (p_.drawShort2)
    Extend(second_.get(), first, last, high, low, any);
  const float ratio = float(p_.ratio);
  // With no value in view high and low are still 0, and the lines below would make that 0 to 50
  // for a ratio of 50. Returning early puts both limits on the ratio line.
  if (!any) {
    high = low = ratio;
    return;
  }
  // The ratio line is kept in view: values from 20 to 40 with ratio 50 give 20 to 50.
  high = std::max(high, ratio);
  low = std::min(low, ratio);
}

// ---- MACD

TTiMACDAnalysis::TTiMACDAnalysis(TChartView* view, const TParams& params, TQvTimeStudyBox* pane)
  : TPaneIndicatorOf(view, params, pane)
{
  Recalculate();
}

void TTiMACDAnalysis::ReadParams(const pugi::xml_node& e, TParams& p)
{
  p.fast = I(e, "fast", 1);
  p.slow = I(e, "slow", 1);
  p.signal = I(e, "signal", 1);
  p.priceType = I(e, "priceType", 1);
  p.maType = I(e, "maType", 1);
}

void TTiMACDAnalysis::WriteParams(pugi::xml_node& e, const TParams& p)
{
  SetI(e, "fast", p.fast);
  SetI(e, "slow", p.slow);
  SetI(e, "signal", p.signal);
  SetI(e, "priceType", p.priceType);
  SetI(e, "maType", p.maType);
}

void TTiMACDAnalysis::Recompute()
{
  // One series is enough, because the histogram is all that is shown; the averages and the signal
  // line behind it are not kept.
  main_ = NewSeries();
  const TChart* chart = Chart();
  SetValid(chart && CalcMACDHistogram(*chart, *main_, BarCount(), p_.maType, p_.priceType,
                                      p_.fast, p_.slow, p_.signal));
  if (!IsValid())
    LogNotBuilt();
}

QString TTiMACDAnalysis::Title() const
{
  return QString::asprintf("MACD %d,%d,%d", p_.fast, p_.slow, p_.signal);
}

void TTiMACDAnalysis::Paint(QPainter& painter)
{
  if (!IsValid())
    return;
  // The zero line goes first so that the bars are painted over it.
  DrawLevel(painter, main_.get(), 1, 0, clSilver, 0);
  DrawBars(painter, main_.get(), 1, 0, false, clFuchsia, clBlue);
  DrawTitle(painter, Title());
}

void TTiMACDAnalysis::DisplayValues(int32_t bar, QPainter& painter, int& y)
{
  if (!HasValue(main_.get(), bar)) {
    DrawValueTag(QStringLiteral("MACD"), kBlank, y, painter, ColorToQColor(clBlue), Qt::black);
    return;
  }
  y = LineHeight(painter);
  const float v = main_->Item(bar);
  // The tag takes its color from the sign, with zero counted as positive: 0 is blue and -0.01
  // fuchsia, the same pair that Paint gives the bars.
  DrawValueTag(QStringLiteral("MACD"), ValueText(v, 2), y, painter,
               ColorToQColor(v >= 0 ? clBlue : clFuchsia), Qt::black);
}

void TTiMACDAnalysis::GetIndicatorValueRange(int32_t first, int32_t last, float& high,
                                             float& low) const
{
  high = low = 0;
  bool any = false;
  if (IsValid())
    Extend(main_.get(), first, last, high, low, any);
}

// ---- MAOSC

TTiMAOSCAnalysis::TTiMAOSCAnalysis(TChartView* view, const TParams& params,
                                   TQvTimeStudyBox* pane)
  : TPaneIndicatorOf(view, params, pane)
{
  Recalculate();
}

void TTiMAOSCAnalysis::ReadParams(const pugi::xml_node& e, TParams& p)
{
  p.drawSignal = B(e, "drawSignal", true);
  p.fast = I(e, "fast", 1);
  p.slow = I(e, "slow", 1);
  p.signal = I(e, "signal", 1);
  p.priceType = I(e, "priceType", 1);
  p.maType = I(e, "maType", 1);
  p.maLines = B(e, "maLines", false);
}

void TTiMAOSCAnalysis::WriteParams(pugi::xml_node& e, const TParams& p)
{
  SetB(e, "drawSignal", p.drawSignal);
  SetI(e, "fast", p.fast);
  SetI(e, "slow", p.slow);
  SetI(e, "signal", p.signal);
  SetI(e, "priceType", p.priceType);
  SetI(e, "maType", p.maType);
  SetB(e, "maLines", p.maLines);
}

void TTiMAOSCAnalysis::Recompute()
{
  // These two series have two meanings. With maLines they are the fast and the slow average,
  // otherwise the oscillator and its signal line. The methods that draw, label and scale them
  // branch on the same flag and must be changed together.
  main_ = NewSeries();
  second_ = NewSeries();
  const TChart* chart = Chart();
  bool ok = chart != nullptr;
  if (ok && p_.maLines) {
    // CalcMovingAverage numbers its prices differently from CalcMAOscillator, which takes
    // priceType unchanged. Type 1 becomes code 6, type 2 becomes 7, and any other type becomes 3.
    const uint8_t code = p_.priceType == 1 ? 6 : p_.priceType == 2 ? 7 : 3;
    // The slow average is computed only after the fast one succeeded; both are needed for a valid
    // result.
    ok = CalcMovingAverage(*chart, *main_, BarCount(), p_.fast, code, p_.maType) &&
         CalcMovingAverage(*chart, *second_, BarCount(), p_.slow, code, p_.maType);
  } else if (ok) {
    ok = CalcMAOscillator(*chart, *main_, *second_, BarCount(), p_.maType, p_.priceType,
                          p_.fast, p_.slow, p_.signal);
  }
  SetValid(ok);
  if (!IsValid())
    LogNotBuilt();
}

QString TTiMAOSCAnalysis::Title() const
{
  return QString::asprintf("MAOSC %d,%d,%d", p_.fast, p_.slow, p_.signal);
}

void TTiMAOSCAnalysis::Paint(QPainter& painter)
{
  if (!IsValid())
    return;
  if (p_.maLines) {
    DrawLine(painter, main_.get(), 1, 0, clMaroon);
    DrawLine(painter, second_.get(), 1, 0, clGreen);
  } else {
    DrawLevel(painter, main_.get(), 1, 0, clSilver, 0);
    DrawBars(painter, main_.get(), 1, 0, true, clRed, clGreen);
    if (p_.drawSignal)
      DrawLine(painter, second_.get(), 1, 0, clMaroon);
  }
  DrawTitle(painter, Title());
}

void TTiMAOSCAnalysis::DisplayValues(int32_t bar, QPainter& painter, int& y)
{
  if (!IsValid())
    return;
  y = LineHeight(painter);
  // The averages are price levels, so they go through FormatPrice and not the fixed decimals of
  // the oscillator. The lambda captures by reference, which lets its calls work on the caller's y.
  auto price = [&](const QString& name, const TPriceArray* s, TColor color) {
    const QString text = HasValue(s, bar) ? FormatPrice(s->Item(bar)) : kBlank;
    DrawValueTag(name, text, y, painter, ColorToQColor(color), Qt::black);
  };
  if (p_.maLines) {
    price(QStringLiteral("Fast"), main_.get(), clMaroon);
    price(QStringLiteral("Slow"), second_.get(), clGreen);
    return;
  }
  if (HasValue(main_.get(), bar)) {
    const float v = main_->Item(bar);
    // The color follows the direction and not the sign: green when the value is not below the one
    // before. The first valid bar has no predecessor, so 0 stands in for it and a first value of
    // -0.2 comes out red. The test also keeps the code from reading an entry ahead of the valid
    // ones.
    const float before = bar > main_->FirstValid() ? main_->Item(bar - 1) : 0.0f;
    DrawValueTag(QStringLiteral("MAOSC"), ValueText(v, 3), y, painter,
                 ColorToQColor(v >= before ? clGreen : clRed), Qt::black);
  } else {
    DrawValueTag(QStringLiteral("MAOSC"), kBlank, y, painter, ColorToQColor(clGreen), Qt::black);
  }
  if (p_.drawSignal)
    SeriesTag(QStringLiteral("Signal"), second_.get(), bar, 3, clMaroon, y, painter);
}

void TTiMAOSCAnalysis::GetIndicatorValueRange(int32_t first, int32_t last, float& high,
                                              float& low) const
{
  high = low = 0;
  bool any = false;
  if (!IsValid())
    return;
  Extend(main_.get(), first, last, high, low, any);
  // Two averages must both fit into the pane. In oscillator mode the bars alone set the scale.
  if (p_.maLines)
    Extend(second_.get(), first, last, high, low, any);
}

// ---- Open interest

TTiOpIntAnalysis::TTiOpIntAnalysis(TChartView* view, const TParams& params,
                                   TQvTimeStudyBox* pane)
  : TPaneIndicatorOf(view, params, pane)
{
  Recalculate();
}

void TTiOpIntAnalysis::ReadParams(const pugi::xml_node& e, TParams& p)
{
  p.drawLine = B(e, "drawLine", true);
  p.length = I(e, "length", 1);
}

void TTiOpIntAnalysis::WriteParams(pugi::xml_node& e, const TParams& p)
{
  SetB(e, "drawLine", p.drawLine);
  SetI(e, "length", p.length);
}

void TTiOpIntAnalysis::Recompute()
{
  // The last bar's open interest is never shown: both series stop one short.
  const int32_t n = BarCount() - 1;
  // A chart with no bars gives n = -1, which must not reach the array as a size. The arrays are
  // then empty, and the n > 0 test below keeps the calculation from running on them.
  main_ = std::make_unique<TPriceArray>(std::max(n, 0));
  second_ = std::make_unique<TPriceArray>(std::max(n, 0));
  const TChart* chart = Chart();
  SetValid(chart && n > 0 && CalcOpenInterest(*chart, *main_, *second_, p_.length, n));
  if (!IsValid())
    LogNotBuilt();
}

QString TTiOpIntAnalysis::Title() const { return QStringLiteral("OI %1").arg(p_.length); }

void TTiOpIntAnalysis::Paint(QPainter& painter)
{
  if (!IsValid())
    return;
  // Both bar colors are the same, so the bars show size only and no direction.
  DrawBars(painter, main_.get(), 1, 0, false, clBlue, clBlue);
  if (p_.drawLine)
    DrawLine(painter, second_.get(), 1, 0, clRed);
  DrawTitle(painter, Title());
}

void TTiOpIntAnalysis::DisplayValues(int32_t bar, QPainter& painter, int& y)
{
  y = LineHeight(painter);
  SeriesTag(QStringLiteral("OI"), main_.get(), bar, 2, clBlue, y, painter, true);
  if (p_.drawLine)
    SeriesTag(QStringLiteral("Mov. Av"), second_.get(), bar, 2, clRed, y, painter, true);
}

void TTiOpIntAnalysis::GetIndicatorValueRange(int32_t first, int32_t last, float& high,
                                              float& low) const
{
  high = low = 0;
  bool any = false;
  if (!IsValid())
    return;
  Extend(main_.get(), first, last, high, low, any);
  // The average counts for the scale only while it is drawn, so switching it off does not leave
  // room for a hidden line.
  if (p_.drawLine)
    Extend(second_.get(), first, last, high, low, any);
}

// ---- ROC

TTiRocAnalysis::TTiRocAnalysis(TChartView* view, const TParams& params, TQvTimeStudyBox* pane)
  : TPaneIndicatorOf(view, params, pane)
{
  Recalculate();
}

void TTiRocAnalysis::ReadParams(const pugi::xml_node& e, TParams& p)
{
  p.drawPriceRatio = B(e, "drawPriceRatio", true);
  p.length = I(e, "length", 1);
}

void TTiRocAnalysis::WriteParams(pugi::xml_node& e, const TParams& p)
{
  SetB(e, "drawPriceRatio", p.drawPriceRatio);
  SetI(e, "length", p.length);
}

void TTiRocAnalysis::Recompute()
{
  // One call computes both forms of the indicator, whichever of them is shown.
  main_ = NewSeries();
  second_ = NewSeries();
  const TChart* chart = Chart();
  SetValid(chart && CalcROC(*chart, *main_, *second_, BarCount(), p_.length));
  if (!IsValid())
    LogNotBuilt();
}

QString TTiRocAnalysis::Title() const { return QStringLiteral("ROC %1").arg(p_.length); }

void TTiRocAnalysis::Paint(QPainter& painter)
{
  if (!IsValid())
    return;
  // The ratio form has 100 as its mark of no change, the other form has 0. Series and level must
  // be switched by the same flag, or the line would lie far from the curve. The value tag and the
  // scale make the same choice.
  const TPriceArray* drawn = p_.drawPriceRatio ? second_.get() : main_.get();
  DrawLevel(painter, drawn, 1, 0, clSilver, p_.drawPriceRatio ? 100.0f : 0.0f);
  DrawLine(painter, drawn, 1, 0, clFuchsia);
  DrawTitle(painter, Title());
}

void TTiRocAnalysis::DisplayValues(int32_t bar, QPainter& painter, int& y)
{
  y = LineHeight(painter);
  SeriesTag(QStringLiteral("ROC"), p_.drawPriceRatio ? second_.get() : main_.get(), bar, 2,
            clFuchsia, y, painter);
}

void TTiRocAnalysis::GetIndicatorValueRange(int32_t first, int32_t last, float& high,
                                            float& low) const
{
  high = low = 0;
  bool any = false;
  if (IsValid())
    Extend(p_.drawPriceRatio ? second_.get() : main_.get(), first, last, high, low, any);
}

// ---- Qv stochastic

TQvStochastic::TQvStochastic(TChartView* view, const TParams& params, TQvTimeStudyBox* pane)
  : TPaneIndicatorOf(view, params, pane)
{
  Recalculate();
}

void TQvStochastic::ReadParams(const pugi::xml_node& e, TParams& p)
{
  // Sets A and B are independent of each other, with their own lengths and draw flags; the two
  // band levels at the end are shared.
  p.lengthA = I(e, "lengthA", 1);
  p.smoothA1 = I(e, "smoothA1", 1);
  p.smoothA2 = I(e, "smoothA2", 1);
  p.movingAverageA = I(e, "movingAverageA", 1);
  p.drawKA = B(e, "drawKA", true);
  p.drawDA = B(e, "drawDA", true);
  p.lengthB = I(e, "lengthB", 1);
  p.smoothB1 = I(e, "smoothB1", 1);
  p.smoothB2 = I(e, "smoothB2", 1);
  p.movingAverageB = I(e, "movingAverageB", 1);
  p.drawKB = B(e, "drawKB", true);
  p.drawDB = B(e, "drawDB", true);
  p.upperBand = I(e, "upperBand", 1);
  p.lowerBand = I(e, "lowerBand", 1);
}

void TQvStochastic::WriteParams(pugi::xml_node& e, const TParams& p)
{
  SetI(e, "lengthA", p.lengthA);
  SetI(e, "smoothA1", p.smoothA1);
  SetI(e, "smoothA2", p.smoothA2);
  SetI(e, "movingAverageA", p.movingAverageA);
  SetB(e, "drawKA", p.drawKA);
  SetB(e, "drawDA", p.drawDA);
  SetI(e, "lengthB", p.lengthB);
  SetI(e, "smoothB1", p.smoothB1);
  SetI(e, "smoothB2", p.smoothB2);
  SetI(e, "movingAverageB", p.movingAverageB);
  SetB(e, "drawKB", p.drawKB);
  SetB(e, "drawDB", p.drawDB);
  SetI(e, "upperBand", p.upperBand);
  SetI(e, "lowerBand", p.lowerBand);
}

void TQvStochastic::Recompute()
{
  main_.reset();
  second_.reset();
  kb_.reset();
  db_.reset();
  const TChart* chart = Chart();
  bool ok = chart != nullptr;
  // One calculation delivers %K and %D together, so either flag is enough to need both series. A
  // set with both flags off stays null, which Paint relies on when it chooses the span of the
  // levels.
  if (ok && (p_.drawKA || p_.drawDA)) {
    main_ = NewSeries();
    second_ = NewSeries();
    ok = CalcQvStochastic(*chart, *main_, *second_, BarCount(), p_.lengthA, p_.smoothA1,
                          p_.smoothA2, p_.movingAverageA);
  }
  // Set B is not tried once set A has failed, because the result is invalid by then in any case.
  if (ok && (p_.drawKB || p_.drawDB)) {
    kb_ = NewSeries();
    db_ = NewSeries();
    ok = CalcQvStochastic(*chart, *kb_, *db_, BarCount(), p_.lengthB, p_.smoothB1, p_.smoothB2,
                          p_.movingAverageB);
  }
  SetValid(ok);
  if (!IsValid())
    LogNotBuilt();
}

QString TQvStochastic::Title() const
{
  // A set is named if at least one of its curves is on. Lengths of 14,3,3,3 with bands 80 and 20
  // read "QvStoch 14,3,3,3 (80%-20%)"; with both sets on, the bands stand between the two groups
  // of numbers.
  const bool a = p_.drawKA || p_.drawDA, b = p_.drawKB || p_.drawDB;
  if (a && b)
    return QString::asprintf("QvStoch %d,%d,%d,%d (%d%%-%d%%) %d,%d,%d,%d", p_.lengthA,
                             p_.smoothA1, p_.smoothA2, p_.movingAverageA, p_.upperBand,
                             p_.lowerBand, p_.lengthB, p_.smoothB1, p_.smoothB2,
                             p_.movingAverageB);
  if (a)
    return QString::asprintf("QvStoch %d,%d,%d,%d (%d%%-%d%%)", p_.lengthA, p_.smoothA1,
                             p_.smoothA2, p_.movingAverageA, p_.upperBand, p_.lowerBand);
  if (b)
    return QString::asprintf("QvStoch %d,%d,%d,%d (%d%%-%d%%)", p_.lengthB, p_.smoothB1,
                             p_.smoothB2, p_.movingAverageB, p_.upperBand, p_.lowerBand);
  return QString::asprintf("QvStoch (%d%%-%d%%)", p_.upperBand, p_.lowerBand);
}

void TQvStochastic::Paint(QPainter& painter)
{
  if (!IsValid())
    return;
  // The levels span set A's %D, or set B's when only set B is drawn.
  const TPriceArray* span = second_ ? second_.get() : db_.get();
  DrawLevel(painter, span, 1, 0, clSilver, float(p_.lowerBand));
  DrawLevel(painter, span, 1, 0, clSilver, float(p_.upperBand));
  DrawTitle(painter, Title());
  // Set A is drawn with pen width 1 and set B with width 2, which tells them apart beyond their
  // colors. The draw flags guard against the series of a set that was not computed.
  if (p_.drawKA)
    DrawLine(painter, main_.get(), 1, 0, clFuchsia);
  if (p_.drawDA)
    DrawLine(painter, second_.get(), 1, 0, clGreen);
  if (p_.drawKB)
    DrawLine(painter, kb_.get(), 2, 0, clRed);
  if (p_.drawDB)
    DrawLine(painter, db_.get(), 2, 0, clBlack);
}

void TQvStochastic::DisplayValues(int32_t bar, QPainter& painter, int& y)
{
  y = LineHeight(painter);
  if (p_.drawKA)
    SeriesTag(QStringLiteral("%K"), main_.get(), bar, 2, clFuchsia, y, painter);
  if (p_.drawDA)
    SeriesTag(QStringLiteral("%D"), second_.get(), bar, 2, clGreen, y, painter);
  if (p_.drawKB)
    SeriesTag(QStringLiteral("%K"), kb_.get(), bar, 2, clRed, y, painter);
  if (p_.drawDB)
    SeriesTag(QStringLiteral("%D"), db_.get(), bar, 2, clBlack, y, painter);
}

void TQvStochastic::GetIndicatorValueRange(int32_t, int32_t, float& high, float& low) const
{
  // %K and %D lie between 0 and 100 by definition, so the scale needs no look at the visible bars.
  // An invalid indicator reports 0 to 0.
  high = IsValid() ? 100 : 0;
  low = 0;
}

// ---- RSI

TTiRSIAnalysis::TTiRSIAnalysis(TChartView* view, const TParams& params, TQvTimeStudyBox* pane)
  : TPaneIndicatorOf(view, params, pane)
{
  Recalculate();
}

void TTiRSIAnalysis::ReadParams(const pugi::xml_node& e, TParams& p)
{
  p.length = I(e, "length", 1);
  p.emaLength = I(e, "emaLength", 1);
  p.upperBand = I(e, "upperBand", 1);
  p.lowerBand = I(e, "lowerBand", 1);
  p.drawRSI = B(e, "drawRSI", true);
  p.drawEMA = B(e, "drawEMA", true);
}

void TTiRSIAnalysis::WriteParams(pugi::xml_node& e, const TParams& p)
{
  SetI(e, "length", p.length);
  SetI(e, "emaLength", p.emaLength);
  SetI(e, "upperBand", p.upperBand);
  SetI(e, "lowerBand", p.lowerBand);
  SetB(e, "drawRSI", p.drawRSI);
  SetB(e, "drawEMA", p.drawEMA);
}

void TTiRSIAnalysis::Recompute()
{
  main_.reset();
  second_.reset();
  const TChart* chart = Chart();
  bool ok = chart != nullptr;
  // The average needs the RSI beneath it, so this branch fills main_ even when the RSI curve
  // itself is hidden. The shorter calculation is used only when the average is off. With both off,
  // no series exists and the indicator still counts as valid.
  if (ok && p_.drawEMA) {
    main_ = NewSeries();
    second_ = NewSeries();
    ok = CalcRSIWithMA(*chart, *main_, *second_, BarCount(), p_.length, p_.emaLength);
  } else if (ok && p_.drawRSI) {
    main_ = NewSeries();
    ok = CalcRSI(*chart, *main_, BarCount(), p_.length);
  }
  SetValid(ok);
  if (!IsValid())
    LogNotBuilt();
}

QString TTiRSIAnalysis::Title() const
{
  return QString::asprintf("RSI %d,%d (%d%%-%d%%)", p_.length, p_.emaLength, p_.upperBand,
                           p_.lowerBand);
}

void TTiRSIAnalysis::Paint(QPainter& painter)
{
  // The second test matters for a valid indicator with both curves off: main_ is null then, and
  // the levels below would have no series to span.
  if (!IsValid() || !(p_.drawRSI || p_.drawEMA))
    return;
  DrawLevel(painter, main_.get(), 1, 0, clSilver, float(p_.lowerBand));
  DrawLevel(painter, main_.get(), 1, 0, clSilver, float(p_.upperBand));
  DrawTitle(painter, Title());
  if (p_.drawRSI)
    DrawLine(painter, main_.get(), 1, 0, clFuchsia);
  if (p_.drawEMA)
    DrawLine(painter, second_.get(), 1, 0, clGreen);
}

void TTiRSIAnalysis::DisplayValues(int32_t bar, QPainter& painter, int& y)
{
  y = LineHeight(painter);
  if (p_.drawRSI)
    SeriesTag(QStringLiteral("RSI"), main_.get(), bar, 2, clFuchsia, y, painter);
  if (p_.drawEMA)
    SeriesTag(QStringLiteral("EMA"), second_.get(), bar, 2, clGreen, y, painter);
}

void TTiRSIAnalysis::GetIndicatorValueRange(int32_t first, int32_t last, float& high,
                                            float& low) const
{
  high = low = 0;
  bool any = false;
  if (!IsValid())
    return;
  if (p_.drawRSI)
    Extend(main_.get(), first, last, high, low, any);
  if (p_.drawEMA)
    Extend(second_.get(), first, last, high, low, any);
  // With nothing in view the range stays at 0 to 0, with neither margin nor bands added.
  if (!any)
    return;
  // The margin comes before the bands, since they are compared with the widened range. RSI values
  // from 35 to 65 first become 34 to 66; bands at 30 and 70 then widen that to 29 to 71.
  high += 1;
  low -= 1;
  // Both bands are tested against the low edge, so an upper band that lies below the whole curve
  // stays in view too.
  for (int32_t band : {p_.lowerBand, p_.upperBand})
    if (float(band) <= low)
      low = float(band) - 1;
  if (float(p_.upperBand) >= high)
    high = float(p_.upperBand) + 1;
}

// ---- CCI

TTiCCIAnalysis::TTiCCIAnalysis(TChartView* view, const TParams& params, TQvTimeStudyBox* pane)
  : TPaneIndicatorOf(view, params, pane)
{
  Recalculate();
}

void TTiCCIAnalysis::ReadParams(const pugi::xml_node& e, TParams& p)
{
  p.length1 = I(e, "length1", 1);
  p.drawCCI1 = B(e, "drawCCI1", true);
  p.cci1Color = XmlAttrColor(e, "cci1Color", 0);
  // The ending "Width" matters: IndicatorIntAttr holds such a value to 0 to 20, while the lengths
  // here may go up to 100,000. A width stored under another ending would lose the pen limit.
  p.cci1Width = I(e, "cci1Width", 1);
  p.emaLength = I(e, "emaLength", 1);
  p.drawEMA = B(e, "drawEMA", true);
  p.emaColor = XmlAttrColor(e, "emaColor", 32768);
  p.emaWidth = I(e, "emaWidth", 1);
  p.length2 = I(e, "length2", 1);
  p.drawCCI2 = B(e, "drawCCI2", true);
  p.cci2Color = XmlAttrColor(e, "cci2Color", 255);
  p.cci2Width = I(e, "cci2Width", 1);
  p.length3 = I(e, "length3", 1);
  p.drawCCI3 = B(e, "drawCCI3", true);
  p.cci3Color = XmlAttrColor(e, "cci3Color", 16776960);
  p.cci3Width = I(e, "cci3Width", 1);
  p.line0Color = XmlAttrColor(e, "line0Color", 0);
  p.line0Width = I(e, "line0Width", 1);
  p.line100Color = XmlAttrColor(e, "line100Color", 16711680);
  p.line100Width = I(e, "line100Width", 1);
  p.line200Color = XmlAttrColor(e, "line200Color", 65280);
  p.line200Width = I(e, "line200Width", 1);
  p.line300Color = XmlAttrColor(e, "line300Color", 12632256);
  p.line300Width = I(e, "line300Width", 1);
}

void TTiCCIAnalysis::WriteParams(pugi::xml_node& e, const TParams& p)
{
  SetI(e, "length1", p.length1);
  SetB(e, "drawCCI1", p.drawCCI1);
  XmlSetAttrColor(e, "cci1Color", p.cci1Color);
  SetI(e, "cci1Width", p.cci1Width);
  SetI(e, "emaLength", p.emaLength);
  SetB(e, "drawEMA", p.drawEMA);
  XmlSetAttrColor(e, "emaColor", p.emaColor);
  SetI(e, "emaWidth", p.emaWidth);
  SetI(e, "length2", p.length2);
  SetB(e, "drawCCI2", p.drawCCI2);
  XmlSetAttrColor(e, "cci2Color", p.cci2Color);
  SetI(e, "cci2Width", p.cci2Width);
  SetI(e, "length3", p.length3);
  SetB(e, "drawCCI3", p.drawCCI3);
  XmlSetAttrColor(e, "cci3Color", p.cci3Color);
  SetI(e, "cci3Width", p.cci3Width);
  XmlSetAttrColor(e, "line0Color", p.line0Color);
  SetI(e, "line0Width", p.line0Width);
  XmlSetAttrColor(e, "line100Color", p.line100Color);
  SetI(e, "line100Width", p.line100Width);
  XmlSetAttrColor(e, "line200Color", p.line200Color);
  SetI(e, "line200Width", p.line200Width);
  XmlSetAttrColor(e, "line300Color", p.line300Color);
  SetI(e, "line300Width", p.line300Width);
}

void TTiCCIAnalysis::Recompute()
{
  main_.reset();
  second_.reset();
  cci2_.reset();
  cci3_.reset();
  const TChart* chart = Chart();
  bool ok = chart != nullptr;
  const int32_t n = BarCount();
  // The average is built on the first CCI, so main_ is filled here even if that curve is hidden.
  // Only with the average off does drawCCI1 decide whether main_ exists.
  if (ok && p_.drawEMA) {
    main_ = NewSeries();
    second_ = NewSeries();
    ok = CalcCCIWithEMA(*chart, *main_, *second_, n, p_.length1, p_.emaLength);
  } else if (ok && p_.drawCCI1) {
    main_ = NewSeries();
    ok = CalcCCI(*chart, *main_, n, p_.length1);
  }
  // The further curves have lengths of their own but depend on ok: after one failure the remaining
  // calculations are skipped.
  if (ok && p_.drawCCI2) {
    cci2_ = NewSeries();
    ok = CalcCCI(*chart, *cci2_, n, p_.length2);
  }
  if (ok && p_.drawCCI3) {
    cci3_ = NewSeries();
    ok = CalcCCI(*chart, *cci3_, n, p_.length3);
  }
  SetValid(ok);
  // A failure also drops the series that had been computed before it, so no partial result stays
  // in memory.
  if (!ok) {
    LogNotBuilt();
    main_.reset();
    second_.reset();
    cci2_.reset();
    cci3_.reset();
  }
}

QString TTiCCIAnalysis::Title() const
{
  QString t = QStringLiteral("CCI ");
  // Remembers whether a number has been written yet, so that a comma stands only between entries.
  // Lengths 14 and 50 with an average of 5 give "CCI 14[5],50"; with the second curve alone the
  // title is "CCI 50".
  bool any = false;
  if (p_.drawCCI1) {
    t += QString::number(p_.length1);
    any = true;
  }
  if (p_.drawEMA) {
    t += QStringLiteral("[%1]").arg(p_.emaLength);
    any = true;
  }
  for (const auto& [drawn, length] : {std::pair{p_.drawCCI2, p_.length2},
                                      std::pair{p_.drawCCI3, p_.length3}}) {
    if (!drawn)
      continue;
    if (any)
      t += QLatin1Char(',');
    t += QString::number(length);
    any = true;
  }
  return t;
}

void TTiCCIAnalysis::Paint(QPainter& painter)
{
  if (!IsValid())
    return;
  const TPriceArray* span = nullptr;
  // The levels should reach as far back as the longest curve, so the series with the earliest
  // first valid bar is chosen: of 15, 19 and 51 it is the one starting at 15. Curves that are
  // switched off are null and skipped, and on a tie the first in the list stays.
  for (const TPriceArray* s : {main_.get(), second_.get(), cci2_.get(), cci3_.get()})
    if (s && (!span || s->FirstValid() < span->FirstValid()))
      span = s;
  if (!span)
    return;
  // Levels come in pairs above and below zero that share one color and width setting. They are
  // drawn before the curves, which then lie on top.
  for (float v : {-100.0f, 100.0f})
    DrawLevel(painter, span, p_.line100Width, 0, p_.line100Color, v);
  for (float v : {-200.0f, 200.0f})
    DrawLevel(painter, span, p_.line200Width, 0, p_.line200Color, v);
  for (float v : {-300.0f, 300.0f})
    DrawLevel(painter, span, p_.line300Width, 0, p_.line300Color, v);
  DrawLevel(painter, span, p_.line0Width, 0, p_.line0Color, 0);
  DrawTitle(painter, Title());
  if (p_.drawCCI1)
    DrawLine(painter, main_.get(), p_.cci1Width, 0, p_.cci1Color);
  if (p_.drawEMA)
    DrawLine(painter, second_.get(), p_.emaWidth, 0, p_.emaColor);
  if (p_.drawCCI2)
    DrawLine(painter, cci2_.get(), p_.cci2Width, 0, p_.cci2Color);
  if (p_.drawCCI3)
    DrawLine(painter, cci3_.get(), p_.cci3Width, 0, p_.cci3Color);
}

void TTiCCIAnalysis::DisplayValues(int32_t bar, QPainter& painter, int& y)
{
  if (!IsValid())
    return;
  y = LineHeight(painter);
  if (p_.drawCCI1)
    SeriesTag(QStringLiteral("CCI 1 "), main_.get(), bar, 2, p_.cci1Color, y, painter);
  if (p_.drawEMA)
    SeriesTag(QStringLiteral("EMA"), second_.get(), bar, 2, p_.emaColor, y, painter);
  if (p_.drawCCI2)
    SeriesTag(QStringLiteral("CCI 2 "), cci2_.get(), bar, 2, p_.cci2Color, y, painter);
  if (p_.drawCCI3)
    SeriesTag(QStringLiteral("CCI 3 "), cci3_.get(), bar, 2, p_.cci3Color, y, painter);
}

void TTiCCIAnalysis::GetIndicatorValueRange(int32_t first, int32_t last, float& high,
                                            float& low) const
{
  high = low = 0;
  if (!IsValid())
    return;
  bool any = false;
  if (p_.drawCCI1)
    Extend(main_.get(), first, last, high, low, any);
  if (p_.drawEMA)
    Extend(second_.get(), first, last, high, low, any);
  if (p_.drawCCI2)
    Extend(cci2_.get(), first, last, high, low, any);
  if (p_.drawCCI3)
    Extend(cci3_.get(), first, last, high, low, any);
  // One unit of margin, then at least -101 to 101, so that the levels at -100 and 100 stay in
  // view. Values from -80 to 150 first become -81 to 151, and the low end then drops to -101. With
  // no value in view the result is -101 to 101.
  high += 1;
  low -= 1;
  if (low >= -100)
    low = -101;
  if (high <= 100)
    high = 101;
  // The larger distance is used on both sides, which keeps zero in the middle of the pane: -101
  // and 151 become -151 to 151.
  const float m = std::max(std::fabs(high), std::fabs(low));
  high = m;
  low = -m;
}

// ---- Slow stochastic

TTiSTOCHAnalysis::TTiSTOCHAnalysis(TChartView* view, const TParams& params,
                                   TQvTimeStudyBox* pane)
  : TPaneIndicatorOf(view, params, pane)
{
  Recalculate();
}

void TTiSTOCHAnalysis::ReadParams(const pugi::xml_node& e, TParams& p)
{
  p.length = I(e, "length", 1);
  p.k = I(e, "k", 1);
  p.d = I(e, "d", 1);
  p.upperBand = I(e, "upperBand", 1);
  p.lowerBand = I(e, "lowerBand", 1);
}

void TTiSTOCHAnalysis::WriteParams(pugi::xml_node& e, const TParams& p)
{
  SetI(e, "length", p.length);
  SetI(e, "k", p.k);
  SetI(e, "d", p.d);
  SetI(e, "upperBand", p.upperBand);
  SetI(e, "lowerBand", p.lowerBand);
}

void TTiSTOCHAnalysis::Recompute()
{
  main_ = NewSeries();
  second_ = NewSeries();
  const TChart* chart = Chart();
  SetValid(chart && CalcStochasticK(*chart, *main_, *second_, BarCount(), p_.length, p_.k, p_.d));
  if (!IsValid())
    LogNotBuilt();
}

QString TTiSTOCHAnalysis::Title() const
{
  return QString::asprintf("Stoch %d,%d,%d (%d%%-%d%%)", p_.length, p_.k, p_.d, p_.upperBand,
                           p_.lowerBand);
}

void TTiSTOCHAnalysis::Paint(QPainter& painter)
{
  if (!IsValid())
    return;
  // Recompute creates main_ here unconditionally, so the levels need no second series to fall back
  // on as in TQvStochastic.
  DrawLevel(painter, main_.get(), 1, 0, clSilver, float(p_.lowerBand));
  DrawLevel(painter, main_.get(), 1, 0, clSilver, float(p_.upperBand));
  DrawLine(painter, main_.get(), 1, 0, clNavy);
  DrawLine(painter, second_.get(), 1, 0, clGreen);
  DrawTitle(painter, Title());
}

void TTiSTOCHAnalysis::DisplayValues(int32_t bar, QPainter& painter, int& y)
{
  y = LineHeight(painter);
  SeriesTag(QStringLiteral("%K"), main_.get(), bar, 2, clNavy, y, painter);
  SeriesTag(QStringLiteral("%D"), second_.get(), bar, 2, clGreen, y, painter);
}

void TTiSTOCHAnalysis::GetIndicatorValueRange(int32_t, int32_t, float& high, float& low) const
{
  // Fixed limits keep the curves and bands at the same height while the chart is scrolled.
  high = IsValid() ? 100 : 0;
  low = 0;
}

// ---- Qv oscillator

TTiStochRSIAnalysis::TTiStochRSIAnalysis(TChartView* view, const TParams& params,
                                         TQvTimeStudyBox* pane)
  : TPaneIndicatorOf(view, params, pane)
{
  Recalculate();
}

void TTiStochRSIAnalysis::ReadParams(const pugi::xml_node& e, TParams& p)
{
  p.rsiLength = I(e, "rsiLength", 1);
  p.ma1Length = I(e, "ma1Length", 1);
  p.ma2Length = I(e, "ma2Length", 1);
  p.stochLength = I(e, "stochLength", 1);
  p.drawStochRSI = B(e, "drawStochRSI", true);
  p.drawMA1StochRSI = B(e, "drawMA1StochRSI", true);
  p.drawMA2StochRSI = B(e, "drawMA2StochRSI", true);
  p.rsiLength2 = I(e, "rsiLength2", 1);
  p.ma1Length2 = I(e, "ma1Length2", 1);
  p.ma2Length2 = I(e, "ma2Length2", 1);
  p.stochLength2 = I(e, "stochLength2", 1);
  p.drawStochRSI2 = B(e, "drawStochRSI2", true);
  p.drawMA1StochRSI2 = B(e, "drawMA1StochRSI2", true);
  p.drawMA2StochRSI2 = B(e, "drawMA2StochRSI2", true);
  p.upperBand = I(e, "upperBand", 80);
  p.lowerBand = I(e, "lowerBand", 20);
}

void TTiStochRSIAnalysis::WriteParams(pugi::xml_node& e, const TParams& p)
{
  SetI(e, "rsiLength", p.rsiLength);
  SetI(e, "ma1Length", p.ma1Length);
  SetI(e, "ma2Length", p.ma2Length);
  SetI(e, "stochLength", p.stochLength);
  SetB(e, "drawStochRSI", p.drawStochRSI);
  SetB(e, "drawMA1StochRSI", p.drawMA1StochRSI);
  SetB(e, "drawMA2StochRSI", p.drawMA2StochRSI);
  SetI(e, "rsiLength2", p.rsiLength2);
  SetI(e, "ma1Length2", p.ma1Length2);
  SetI(e, "ma2Length2", p.ma2Length2);
  SetI(e, "stochLength2", p.stochLength2);
  SetB(e, "drawStochRSI2", p.drawStochRSI2);
  SetB(e, "drawMA1StochRSI2", p.drawMA1StochRSI2);
  SetB(e, "drawMA2StochRSI2", p.drawMA2StochRSI2);
  SetI(e, "upperBand", p.upperBand);
  SetI(e, "lowerBand", p.lowerBand);
}

// Recompute, Title and Paint all ask this method, so they agree on whether the first set exists. A
// new curve in the set has to be added here as well, or it would be drawn from a null series when
// it is the only one on.
bool TTiStochRSIAnalysis::Set1Drawn() const
{
  return p_.drawStochRSI || p_.drawMA1StochRSI || p_.drawMA2StochRSI;
}

bool TTiStochRSIAnalysis::Set2Drawn() const
{
  return p_.drawStochRSI2 || p_.drawMA1StochRSI2 || p_.drawMA2StochRSI2;
}

void TTiStochRSIAnalysis::Recompute()
{
  main_.reset();
  second_.reset();
  avg2_.reset();
  osc2_.reset();
  avg12_.reset();
  avg22_.reset();
  const TChart* chart = Chart();
  // The valid flag doubles as progress state: true once there is a chart, then cleared by the
  // first set that fails. The second set is tried only while it is still true.
  SetValid(chart != nullptr);
  if (IsValid() && Set1Drawn()) {
    // Each set has its own try block, so the log line tells which of the two threw. Series made
    // before the exception stay allocated, and the cleared flag keeps Paint away from them.
    try {
      main_ = NewSeries();
      second_ = NewSeries();
      avg2_ = NewSeries();
      SetValid(CalcQvOscillator(*chart, *main_, *second_, *avg2_, BarCount(), p_.rsiLength,
                                p_.stochLength, p_.ma1Length, p_.ma2Length));
    } catch (const std::exception& e) {
      SetValid(false);
      LogDebug(QStringLiteral("Exception TTiStochRSIAnalysis.Recompute A: ") + e.what());
    }
  }
  if (IsValid() && Set2Drawn()) {
    try {
      osc2_ = NewSeries();
      avg12_ = NewSeries();
      avg22_ = NewSeries();
      SetValid(CalcQvOscillator(*chart, *osc2_, *avg12_, *avg22_, BarCount(), p_.rsiLength2,
                                p_.stochLength2, p_.ma1Length2, p_.ma2Length2));
    } catch (const std::exception& e) {
      SetValid(false);
      LogDebug(QStringLiteral("Exception QvOscillator.Recompute B: ") + e.what());
    }
  }
  if (!IsValid())
    LogNotBuilt();
}

QString TTiStochRSIAnalysis::Title() const
{
  const bool a = Set1Drawn(), b = Set2Drawn();
  if (a && b)
    return QString::asprintf("QvOSC %d,%d,%d,%d (%d%%-%d%%) %d,%d,%d,%d", p_.rsiLength,
                             p_.stochLength, p_.ma1Length, p_.ma2Length, p_.upperBand,
                             p_.lowerBand, p_.rsiLength2, p_.stochLength2, p_.ma1Length2,
                             p_.ma2Length2);
  if (a)
    return QString::asprintf("QvOSC %d,%d,%d,%d (%d%%-%d%%)", p_.rsiLength, p_.stochLength,
                             p_.ma1Length, p_.ma2Length, p_.upperBand, p_.lowerBand);
  if (b)
    return QString::asprintf("QvOSC %d,%d,%d,%d (%d%%-%d%%)", p_.rsiLength2, p_.stochLength2,
                             p_.ma1Length2, p_.ma2Length2, p_.upperBand, p_.lowerBand);
  // With all six curves off only the bands are left to name, for example "QvOSC (80%-20%)" with
  // the default levels.
  return QString::asprintf("QvOSC (%d%%-%d%%)", p_.upperBand, p_.lowerBand);
}

void TTiStochRSIAnalysis::Paint(QPainter& painter)
{
  if (!IsValid() || !(Set1Drawn() || Set2Drawn()))
    return;
  try {
    // In a valid indicator main_ is null only when the first set is switched off, and the second
    // set's oscillator then gives the levels their span.
    const TPriceArray* span = main_ ? main_.get() : osc2_.get();
    if (!span)
      return;
    DrawLevel(painter, span, 1, 0, clSilver, float(p_.lowerBand));
    DrawLevel(painter, span, 1, 0, clSilver, float(p_.upperBand));
    if (p_.drawStochRSI)
      DrawLine(painter, main_.get(), 1, 0, clBlue);
    if (p_.drawMA1StochRSI)
      DrawLine(painter, second_.get(), 1, 0, clNavy);
    // A length of 0 or less switches the second average off even though its draw flag is set.
    if (p_.drawMA2StochRSI && p_.ma2Length > 0)
      DrawLine(painter, avg2_.get(), 1, 0, clFuchsia);
    if (p_.drawStochRSI2)
      DrawLine(painter, osc2_.get(), 2, 0, clLime);
    if (p_.drawMA1StochRSI2)
      DrawLine(painter, avg12_.get(), 2, 0, clGreen);
    if (p_.drawMA2StochRSI2 && p_.ma2Length2 > 0)
      DrawLine(painter, avg22_.get(), 2, 0, clMaroon);
    DrawTitle(painter, Title());
  } catch (const std::exception& e) {
    LogDebug(QStringLiteral("Exception QvOscillator.PAINT : ") + e.what());
  }
}

void TTiStochRSIAnalysis::DisplayValues(int32_t bar, QPainter& painter, int& y)
{
  try {
    y = LineHeight(painter);
    if (p_.drawStochRSI)
      SeriesTag(QStringLiteral("QvOSC"), main_.get(), bar, 2, clBlue, y, painter);
    if (p_.drawMA1StochRSI)
      SeriesTag(QStringLiteral("MovAvg1"), second_.get(), bar, 2, clNavy, y, painter);
    // The flag alone decides about the tag. For a length of 0 or less null is passed in place of
    // avg2_, so the tag does not show a number for a line that Paint leaves out.
    if (p_.drawMA2StochRSI)
      SeriesTag(QStringLiteral("MovAvg2"), p_.ma2Length > 0 ? avg2_.get() : nullptr, bar, 2,
                clFuchsia, y, painter);
    if (p_.drawStochRSI2)
      SeriesTag(QStringLiteral("QvOSC"), osc2_.get(), bar, 2, clLime, y, painter);
    if (p_.drawMA1StochRSI2)
      SeriesTag(QStringLiteral("MovAvg1"), avg12_.get(), bar, 2, clGreen, y, painter);
    if (p_.drawMA2StochRSI2)
      SeriesTag(QStringLiteral("MovAvg2"), p_.ma2Length2 > 0 ? avg22_.get() : nullptr, bar, 2,
                clMaroon, y, painter);
  } catch (const std::exception& e) {
    LogDebug(QStringLiteral("Exception QvOscillator.DisplayValues: ") + e.what());
  }
}

void TTiStochRSIAnalysis::GetIndicatorValueRange(int32_t, int32_t, float& high,
                                                 float& low) const
{
  // Both sets share one fixed scale, so their curves can be compared with each other and with the
  // same two bands.
  high = IsValid() ? 100 : 0;
  low = 0;
}

// ---- Bollinger position and width

namespace {

// Position and width read the same four attributes through this function, so the two indicators
// cannot drift apart in how their settings are stored.
void ReadBoll(const pugi::xml_node& e, TBollParams& p)
{
  p.length = I(e, "length", 1);
  p.std = F(e, "std", 1.1f);
  p.priceType = I(e, "priceType", 1);
  p.maType = I(e, "maType", 1);
}

void WriteBoll(pugi::xml_node& e, const TBollParams& p)
{
  SetI(e, "length", p.length);
  SetF(e, "std", p.std);
  SetI(e, "priceType", p.priceType);
  SetI(e, "maType", p.maType);
}

// Position (true) or width of the bands into series.
bool BollingerInto(const TChart* chart, TPriceArray& series, int32_t n, const TBollParams& p,
                   bool position)
{
  // Tested here for both callers, which pass Chart() on without looking at it. False makes their
  // indicator invalid.
  if (!chart)
    return false;
  // The calculation fills five arrays and the caller wants one. The three bands and the unwanted
  // one of position and width go into local arrays that are released on return.
  TPriceArray upper(n), middle(n), lower(n), other(n);
  // The two conditionals swap the targets: for true the caller's series takes the position and the
  // local array the width, for false the other way round. Length and deviation are passed twice
  // because one setting serves both places.
  return CalcBollingerBands(*chart, upper, middle, lower, position ? series : other,
                            position ? other : series, n, p.length, p.length, p.priceType,
                            p.maType, p.std, p.std);
}

}  // namespace

TTiBollingerPositionAnalysis::TTiBollingerPositionAnalysis(TChartView* view,
                                                           const TParams& params,
                                                           TQvTimeStudyBox* pane)
  : TPaneIndicatorOf(view, params, pane)
{
  Recalculate();
}

void TTiBollingerPositionAnalysis::ReadParams(const pugi::xml_node& e, TParams& p) { ReadBoll(e, p); }
void TTiBollingerPositionAnalysis::WriteParams(pugi::xml_node& e, const TParams& p) { WriteBoll(e, p); }

void TTiBollingerPositionAnalysis::Recompute()
{
  main_ = NewSeries();
  SetValid(BollingerInto(Chart(), *main_, BarCount(), p_, true));
  if (!IsValid())
    LogNotBuilt();
}

QString TTiBollingerPositionAnalysis::Title() const
{
  return QString::asprintf("BollP %d,%.2f", p_.length, double(p_.std));
}

void TTiBollingerPositionAnalysis::Paint(QPainter& painter)
{
  if (!IsValid())
    return;
  // The position is measured against the bands, with 0 at the lower and 100 at the upper one, so
  // these two levels stand for the bands themselves.
  DrawLevel(painter, main_.get(), 1, 0, clGray, 0);
  DrawLevel(painter, main_.get(), 1, 0, clSilver, 100);
  DrawLine(painter, main_.get(), 1, 0, clBlue);
  DrawTitle(painter, Title());
}

void TTiBollingerPositionAnalysis::DisplayValues(int32_t bar, QPainter& painter, int& y)
{
  if (!IsValid())
    return;
  if (!HasValue(main_.get(), bar)) {
    DrawValueTag(QStringLiteral("BP"), kBlank, y, painter, ColorToQColor(clBlue), Qt::black);
    return;
  }
  y = LineHeight(painter);
  SeriesTag(QStringLiteral("BP"), main_.get(), bar, 2, clBlue, y, painter);
}

void TTiBollingerPositionAnalysis::GetIndicatorValueRange(int32_t first, int32_t last,
                                                          float& high, float& low) const
{
  // The position leaves 0 to 100 when the price is outside the bands, so the scale follows the
  // visible values and is not fixed as for the stochastics.
  high = low = 0;
  bool any = false;
  if (IsValid())
    Extend(main_.get(), first, last, high, low, any);
}

TTiBollingerWidthAnalysis::TTiBollingerWidthAnalysis(TChartView* view, const TParams& params,
                                                     TQvTimeStudyBox* pane)
  : TPaneIndicatorOf(view, params, pane)
{
  Recalculate();
}

void TTiBollingerWidthAnalysis::ReadParams(const pugi::xml_node& e, TParams& p) { ReadBoll(e, p); }
void TTiBollingerWidthAnalysis::WriteParams(pugi::xml_node& e, const TParams& p) { WriteBoll(e, p); }

void TTiBollingerWidthAnalysis::Recompute()
{
  main_ = NewSeries();
  SetValid(BollingerInto(Chart(), *main_, BarCount(), p_, false));
  if (!IsValid())
    LogNotBuilt();
}

QString TTiBollingerWidthAnalysis::Title() const { return QStringLiteral("BollW %1").arg(p_.length); }

void TTiBollingerWidthAnalysis::Paint(QPainter& painter)
{
  if (!IsValid())
    return;
  // No level is drawn, as the width has no fixed mark like the position's 0 and 100.
  DrawLine(painter, main_.get(), 1, 0, clRed);
  DrawTitle(painter, Title());
}

void TTiBollingerWidthAnalysis::DisplayValues(int32_t bar, QPainter& painter, int& y)
{
  if (!HasValue(main_.get(), bar)) {
    DrawValueTag(QStringLiteral("BW"), kBlank, y, painter, ColorToQColor(clRed), Qt::black);
    return;
  }
  y = LineHeight(painter);
  SeriesTag(QStringLiteral("BW"), main_.get(), bar, 2, clRed, y, painter);
}

void TTiBollingerWidthAnalysis::GetIndicatorValueRange(int32_t first, int32_t last,
                                                       float& high, float& low) const
{
  high = low = 0;
  bool any = false;
  if (IsValid())
    Extend(main_.get(), first, last, high, low, any);
}

// ---- Force index

TTIForceIndexAnalysis::TTIForceIndexAnalysis(TChartView* view, const TParams& params,
                                             TQvTimeStudyBox* pane)
  : TPaneIndicatorOf(view, params, pane)
{
  Recalculate();
}

void TTIForceIndexAnalysis::ReadParams(const pugi::xml_node& e, TParams& p)
{
  p.length = I(e, "length", 1);
  p.maType = I(e, "maType", 1);
  // XML names are case-sensitive, and this key starts with a capital unlike the other draw flags
  // here. WriteParams spells it the same way.
  p.drawMA = B(e, "DrawMA", true);
}

void TTIForceIndexAnalysis::WriteParams(pugi::xml_node& e, const TParams& p)
{
  SetI(e, "length", p.length);
  SetI(e, "maType", p.maType);
  SetB(e, "DrawMA", p.drawMA);
}

void TTIForceIndexAnalysis::Recompute()
{
  main_ = NewSeries();
  second_.reset();
  const TChart* chart = Chart();
  bool ok = chart && CalcForceIndex(*chart, *main_, BarCount());
  // The average is taken over the finished force index, so it can start only after that succeeded.
  // If the average fails, the force index is not shown either.
  if (ok && p_.drawMA) {
    second_ = NewSeries();
    ok = SmoothArray(*main_, *second_, BarCount(), p_.length, p_.maType);
  }
  SetValid(ok);
  if (!IsValid())
    LogNotBuilt();
}

QString TTIForceIndexAnalysis::Title() const
{
  // The length belongs to the average alone, so the title leaves it out when no average is drawn.
  return p_.drawMA ? QString::asprintf("EFI %d", p_.length) : QStringLiteral("EFI");
}

void TTIForceIndexAnalysis::Paint(QPainter& painter)
{
  if (!IsValid())
    return;
  DrawLevel(painter, main_.get(), 1, 0, clSilver, 0);
  DrawLine(painter, main_.get(), 1, 0, clBlue);
  if (p_.drawMA)
    DrawLine(painter, second_.get(), 1, 0, clRed);
  DrawTitle(painter, Title());
}

void TTIForceIndexAnalysis::DisplayValues(int32_t bar, QPainter& painter, int& y)
{
  y = LineHeight(painter);
  SeriesTag(QStringLiteral("EFI"), main_.get(), bar, 2, clBlue, y, painter, true);
  // The average starts later than the index itself. On bars before its first value the tag is left
  // out and not shown blank.
  if (p_.drawMA && HasValue(second_.get(), bar))
    SeriesTag(QStringLiteral("Mov Av"), second_.get(), bar, 2, clRed, y, painter, true);
}

void TTIForceIndexAnalysis::GetIndicatorValueRange(int32_t first, int32_t last, float& high,
                                                   float& low) const
{
  high = low = 0;
  bool any = false;
  if (IsValid())
    Extend(main_.get(), first, last, high, low, any);
}

// ---- Volume

TTiVOLAnalysis::TTiVOLAnalysis(TChartView* view, const TParams& params, TQvTimeStudyBox* pane)
  : TPaneIndicatorOf(view, params, pane)
{
  Recalculate();
}

void TTiVOLAnalysis::ReadParams(const pugi::xml_node& e, TParams& p)
{
  p.length = I(e, "length", 1);
  p.drawLine = B(e, "drawLine", true);
}

void TTiVOLAnalysis::WriteParams(pugi::xml_node& e, const TParams& p)
{
  SetI(e, "length", p.length);
  SetB(e, "drawLine", p.drawLine);
}

void TTiVOLAnalysis::Recompute()
{
  main_ = NewSeries();
  second_ = NewSeries();
  const TChart* chart = Chart();
  // The length comes before the bar count here, as in CalcOpenInterest, while the other
  // calculations called in this code take the count first. Both are whole numbers, so the compiler
  // would not notice a swap.
  SetValid(chart && CalcVolume(*chart, *main_, *second_, p_.length, BarCount()));
  if (!IsValid())
    LogNotBuilt();
}

QString TTiVOLAnalysis::Title() const { return QStringLiteral("Vol %1").arg(p_.length); }

void TTiVOLAnalysis::Paint(QPainter& painter)
{
  if (!IsValid())
    return;
  // The same color is given twice, so rising and falling volume look alike.
  DrawBars(painter, main_.get(), 1, 0, false, clRed, clRed);
  if (p_.drawLine)
    DrawLine(painter, second_.get(), 1, 0, clBlue);
  DrawTitle(painter, Title());
}

void TTiVOLAnalysis::DisplayValues(int32_t bar, QPainter& painter, int& y)
{
  y = LineHeight(painter);
  SeriesTag(QStringLiteral("Vol"), main_.get(), bar, 0, clRed, y, painter, true);
  if (p_.drawLine)
    SeriesTag(QStringLiteral("Mov. Av"), second_.get(), bar, 0, clBlue, y, painter, true);
}

void TTiVOLAnalysis::GetIndicatorValueRange(int32_t first, int32_t last, float& high,
                                            float& low) const
{
  high = low = 0;
  bool any = false;
  if (!IsValid())
    return;
  Extend(main_.get(), first, last, high, low, any);
  // As with open interest, a hidden average has no influence on the scale, although Recompute has
  // filled second_ in either case.
  if (p_.drawLine)
    Extend(second_.get(), first, last, high, low, any);
}
