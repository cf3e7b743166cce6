/*
 * Pairs a plain parameter struct with an indicator class for each pane, and gives all the classes
 * the same set of members through one macro. A class hands itself and its struct to the base
 * template, so the base can refer to both types, and the static name, caption and parameter
 * functions need no instance. Parameters enter through the constructor, while recomputing,
 * painting, value display and range are overrides reached through the base interface. Three
 * classes own further series and expose them as plain pointers.
 */
#pragma once
// The eighteen indicators of the time-study panes, one per pane. Each holds its
// parameters, computes its series, draws lines, bars and levels with a title
// in the top left corner, shows its values for a bar and keeps its parameters
// as attributes of its element.

#include <cstdint>
#include <memory>

#include "analysis/indicators/paneindicator.h"

// TParams is looked up in the base class, so the macro works just inside a class derived from
// TPaneIndicatorOf. Replacement goes by whole tokens: Class and Element are replaced but
// ClassElementName is not, and a third parameter called Caption would also replace the method of
// that name. The expansion leaves access at public, so private members need their own label after
// it.
#define TESS_PANE_INDICATOR(Class, Element, CaptionText)                                 \
public:                                                                                 \
  Class(TChartView* view, const TParams& params, TQvTimeStudyBox* pane);                \
  static QString ClassElementName() { return QStringLiteral(Element); }                 \
  static QString Caption() { return QStringLiteral(CaptionText); }                      \
  static void ReadParams(const pugi::xml_node& element, TParams& p);                    \
  static void WriteParams(pugi::xml_node& element, const TParams& p);                   \
  void Recompute() override;                                                            \
  void Paint(QPainter& painter) override;                                               \
  void DisplayValues(int32_t bar, QPainter& painter, int& y) override;                  \
  void GetIndicatorValueRange(int32_t first, int32_t last, float& high, float& low)     \
      const override;                                                                   \
  QString Title() const;

struct TADXParams { int32_t length = 10, reference = 10; };
class TTIADXAnalysis : public TPaneIndicatorOf<TTIADXAnalysis, TADXParams> {
  TESS_PANE_INDICATOR(TTIADXAnalysis, "adx", "ADX Properties...")
};

struct TATRParams { int32_t length = 10; };
class TTIATRAnalysis : public TPaneIndicatorOf<TTIATRAnalysis, TATRParams> {
  TESS_PANE_INDICATOR(TTIATRAnalysis, "atr", "ATR Properties...")
};

struct TDIParams { int32_t length = 10; };
class TTIDIAnalysis : public TPaneIndicatorOf<TTIDIAnalysis, TDIParams> {
  TESS_PANE_INDICATOR(TTIDIAnalysis, "di", "DI Properties...")
};

struct TVTFParams { int32_t length = 10, min = 1; float scaler = 1.0f; };
class TTiVTFAnalysis : public TPaneIndicatorOf<TTiVTFAnalysis, TVTFParams> {
  TESS_PANE_INDICATOR(TTiVTFAnalysis, "vtf", "VTF Properties...")
};

// The ratio is a percentage, so its level defaults to 50.
struct THVRParams {
  int32_t short1 = 1, short2 = 1, longLength = 1, ratio = 50;
  bool drawShort1 = true, drawShort2 = true;
};
class TTiHVRAnalysis : public TPaneIndicatorOf<TTiHVRAnalysis, THVRParams> {
  TESS_PANE_INDICATOR(TTiHVRAnalysis, "hvr", "HVR Properties...")
};

struct TMACDParams { int32_t fast = 1, slow = 1, signal = 1, priceType = 1, maType = 1; };
class TTiMACDAnalysis : public TPaneIndicatorOf<TTiMACDAnalysis, TMACDParams> {
  TESS_PANE_INDICATOR(TTiMACDAnalysis, "macd", "MACD Properties...")
};

// Starts with a bool where TMACDParams starts with fast, so a brace list in the order of that
// struct would set the wrong members here.
struct TMAOSCParams {
  bool drawSignal = true;
  int32_t fast = 1, slow = 1, signal = 1, priceType = 1, maType = 1;
  bool maLines = false;
};
class TTiMAOSCAnalysis : public TPaneIndicatorOf<TTiMAOSCAnalysis, TMAOSCParams> {
  TESS_PANE_INDICATOR(TTiMAOSCAnalysis, "maosc", "MAOSC Properties...")
};

struct TOpIntParams { bool drawLine = true; int32_t length = 1; };
class TTiOpIntAnalysis : public TPaneIndicatorOf<TTiOpIntAnalysis, TOpIntParams> {
  TESS_PANE_INDICATOR(TTiOpIntAnalysis, "opInt", "Open Interest Properties...")
};

struct TROCParams { bool drawPriceRatio = true; int32_t length = 1; };
class TTiRocAnalysis : public TPaneIndicatorOf<TTiRocAnalysis, TROCParams> {
  TESS_PANE_INDICATOR(TTiRocAnalysis, "roc", "ROC Properties...")
};

// Sets A and B repeat the same six settings in the same order, while the two bands belong to both.
struct TQvStochParams {
  int32_t lengthA = 1, smoothA1 = 1, smoothA2 = 1, movingAverageA = 1;
  bool drawKA = true, drawDA = true;
  int32_t lengthB = 1, smoothB1 = 1, smoothB2 = 1, movingAverageB = 1;
  bool drawKB = true, drawDB = true;
  int32_t upperBand = 1, lowerBand = 1;
};
class TQvStochastic : public TPaneIndicatorOf<TQvStochastic, TQvStochParams> {
  TESS_PANE_INDICATOR(TQvStochastic, "qvstoch", "Qv Stochastic Properties...")
public:
  // The indicator keeps ownership, so callers must not delete the array or hold the pointer past
  // the indicator's life. It is null until kb_ has been given an array.
  TPriceArray* KB() const { return kb_.get(); }
  TPriceArray* DB() const { return db_.get(); }
private:
  std::unique_ptr<TPriceArray> kb_, db_;
};

struct TRSIParams {
  int32_t length = 1, emaLength = 1, upperBand = 1, lowerBand = 1;
  bool drawRSI = true, drawEMA = true;
};
class TTiRSIAnalysis : public TPaneIndicatorOf<TTiRSIAnalysis, TRSIParams> {
  TESS_PANE_INDICATOR(TTiRSIAnalysis, "rsi", "RSI Properties...")
};

// The three CCI lines and the EMA each have a switch, a colour and a width; the four level lines
// have no switch. TColor holds red in the low byte, so 255 is red, 16711680 (0xFF0000) is blue and
// 16776960 (0xFFFF00) is cyan.
struct TCCIParams {
  int32_t length1 = 1; bool drawCCI1 = true; TColor cci1Color = 0; int32_t cci1Width = 1;
  int32_t emaLength = 1; bool drawEMA = true; TColor emaColor = 32768; int32_t emaWidth = 1;
  int32_t length2 = 1; bool drawCCI2 = true; TColor cci2Color = 255; int32_t cci2Width = 1;
  int32_t length3 = 1; bool drawCCI3 = true; TColor cci3Color = 16776960; int32_t cci3Width = 1;
  TColor line0Color = 0; int32_t line0Width = 1;
  TColor line100Color = 16711680; int32_t line100Width = 1;
  TColor line200Color = 65280; int32_t line200Width = 1;
  TColor line300Color = 12632256; int32_t line300Width = 1;
};
class TTiCCIAnalysis : public TPaneIndicatorOf<TTiCCIAnalysis, TCCIParams> {
  TESS_PANE_INDICATOR(TTiCCIAnalysis, "cci", "CCI Properties...")
public:
  TPriceArray* CCI2() const { return cci2_.get(); }
  TPriceArray* CCI3() const { return cci3_.get(); }
private:
  std::unique_ptr<TPriceArray> cci2_, cci3_;
};

struct TStochParams { int32_t length = 1, k = 1, d = 1, upperBand = 1, lowerBand = 1; };
class TTiSTOCHAnalysis : public TPaneIndicatorOf<TTiSTOCHAnalysis, TStochParams> {
  TESS_PANE_INDICATOR(TTiSTOCHAnalysis, "stoch", "Stoch Properties...")
};

// Each setting of the first set returns with a 2 added: ma2Length is the second average of set 1,
// ma1Length2 the first average of set 2. Both sets share the bands.
struct TQvOscParams {
  int32_t rsiLength = 1, ma1Length = 1, ma2Length = 1, stochLength = 1;
  bool drawStochRSI = true, drawMA1StochRSI = true, drawMA2StochRSI = true;
  int32_t rsiLength2 = 1, ma1Length2 = 1, ma2Length2 = 1, stochLength2 = 1;
  bool drawStochRSI2 = true, drawMA1StochRSI2 = true, drawMA2StochRSI2 = true;
  int32_t upperBand = 80, lowerBand = 20;
};
class TTiStochRSIAnalysis : public TPaneIndicatorOf<TTiStochRSIAnalysis, TQvOscParams> {
  TESS_PANE_INDICATOR(TTiStochRSIAnalysis, "qvOscillator", "Qv Oscillator Properties...")
public:
  // Set 1: main, second, Average2(); set 2: the other three.
  TPriceArray* Average2() const { return avg2_.get(); }
  // The closing 2 marks the set here, unlike in Average2(): Average12() and Average22() are
  // averages 1 and 2 of set 2.
  TPriceArray* Oscillator2() const { return osc2_.get(); }
  TPriceArray* Average12() const { return avg12_.get(); }
  TPriceArray* Average22() const { return avg22_.get(); }
private:
  bool Set1Drawn() const;
  bool Set2Drawn() const;
  std::unique_ptr<TPriceArray> avg2_, osc2_, avg12_, avg22_;
};

// Serves both Bollinger classes below. Their base types still differ, because the class itself is
// also a template argument.
struct TBollParams { int32_t length = 1; float std = 1.1f; int32_t priceType = 1, maType = 1; };
class TTiBollingerPositionAnalysis
  : public TPaneIndicatorOf<TTiBollingerPositionAnalysis, TBollParams> {
  TESS_PANE_INDICATOR(TTiBollingerPositionAnalysis, "bollP", "Bollinger Position Properties...")
};
class TTiBollingerWidthAnalysis : public TPaneIndicatorOf<TTiBollingerWidthAnalysis, TBollParams> {
  TESS_PANE_INDICATOR(TTiBollingerWidthAnalysis, "bollW", "Bollinger Width Properties...")
};

struct TForceParams { int32_t length = 1, maType = 1; bool drawMA = true; };
class TTIForceIndexAnalysis : public TPaneIndicatorOf<TTIForceIndexAnalysis, TForceParams> {
  // QString comparison is case sensitive, so the capitals in this element name count; a changed
  // spelling would no longer match elements saved under the old one.
  TESS_PANE_INDICATOR(TTIForceIndexAnalysis, "FrcIndx", "Elder Force Index Properties...")
};

struct TVolParams { int32_t length = 1; bool drawLine = true; };
class TTiVOLAnalysis : public TPaneIndicatorOf<TTiVOLAnalysis, TVolParams> {
  TESS_PANE_INDICATOR(TTiVOLAnalysis, "vol", "Vol Properties...")
};

#undef TESS_PANE_INDICATOR
