/*
 * Tests chart bars for trend set-ups, reversals, candle patterns and price extremes. The set-up
 * constructors load their options first; Evaluate then judges one bar and returns a result with
 * reference prices, or null when a set-up finds no signal. The Scan overrides collect hits over a
 * range, and those that need a trend compute its codes once for all bars instead of once per bar.
 * A set-up with both methods states its conditions twice, so a change to one usually has to be
 * made in the other. Scans that open a TStudyScanScope give the helpers called inside it a shared
 * series cache.
 */
#include "analysis/studies/trendstudies.h"

#include <algorithm>

#include "analysis/studies/studyaux.h"
#include "analysis/calc/indicatorcalcs.h"
#include "core/data/chart.h"
#include "core/data/pricearray.h"

namespace {
const TStudyDescriptor kGP{"GP", "Gann Pullback [tm]"};
const TStudyDescriptor kGPStoRSI{"GP/StochRSI", "Gann Pullback [tm] w/ Stoch RSI"};
const TStudyDescriptor k180s{"180s", " [tm] - Trend Snap Back Reversal"};
const TStudyDescriptor kOSDTC{"OSD/TC", "Outside Day w/ Trend Continuation"};
const TStudyDescriptor kSLING{"SLING", "Slingshots"};
const TStudyDescriptor kEB{"EB", "Expansion Breakouts [tm]"};
const TStudyDescriptor kEP{"EP", "Expansion Pivots [tm]"};
const TStudyDescriptor kHVRTBO{"HVR/TBO", "Historical Volatility Ratio w/ Trend Breakout"};
const TStudyDescriptor kIR8020{"80/20s", "80/20s (tm) Intraday Reversal"};
const TStudyDescriptor kDHL{"DHL", "Data File High and Low"};
const TStudyDescriptor kW52{"W52", "Fifty-two Week High Low"};
// Indexed by pattern number, so the order must agree with the numbers that the catalogue passes to
// MakeCandle.
const char* const kCandleNames[] = {"Hammer",       "Hanging Man",  "Inverted Hammer",
                                    "Shooting Star", "Evening Star", "Morning Star"};
constexpr uint8_t kSimpleAverage = 13;
}  // namespace

// ---- GP

TGPStudy::TGPStudy(TQvIniFile* options, TStudyFormClass form)
  : TGPStudy(options, kGP, std::move(form))
{
  // During construction this call reaches TGPStudy's own LoadOptions, not an override in a derived
  // class. That is why the protected constructor loads nothing and leaves the derived constructor
  // to read its own keys.
  LoadOptions();
}

TGPStudy::TGPStudy(TQvIniFile* options, const TStudyDescriptor& descriptor, TStudyFormClass form)
  : TSetupStudy(options, descriptor, std::move(form))
{
}

void TGPStudy::LoadGPOptions(const TOptionReader& r, TStudyOptionId trendKey)
{
  // Keys are found by adding an offset to trendKey, so the six option ids of a group must stay
  // consecutive and in this order.
  const auto key = [trendKey](int offset) { return TStudyOptionId(trendKey + offset); };
  // Only the chosen trend method's options are read. Length comes from offset 1 for the ADX trend
  // and from offset 3 otherwise, and the fields of the method not chosen keep their earlier
  // values.
  Trend = r.Int(key(0));
  if (Trend == 0) {
    Length = r.Int(key(1));
    Ref = r.Int(key(2));
  } else {
    Length = r.Int(key(3));
    Min = r.Int(key(4));
    Scaler = r.Real(key(5));
  }
}

void TGPStudy::LoadOptions()
{
  const TOptionReader r(Options());
  LoadGPOptions(r, soGPTrend);
}

namespace {

// The pullback on bars n-3 to n with the highs and lows that high(k) and low(k) give.
template <typename THigh, typename TLow>
void PullbackOf(int32_t n, bool& buy, bool& sell, THigh high, TLow low)
{
  // Each bar must go below the lowest low so far, not merely below the bar before, and one bar is
  // excused if its high does not exceed the previous high. With lows 10, 9, 9.5, 8 the third bar
  // uses up the exception and the fourth undercuts 9, so buy stays. Had the third bar also made a
  // higher high, or the fourth stopped at 9, buy would be cleared.
  if (buy) {
    int32_t ref = n - 3;
    bool excepted = false;
    for (int32_t b = n - 2; buy && b <= n; ++b) {
      if (low(b) < low(ref))
        ref = b;
      else if (!excepted && !(high(b) > high(b - 1)))
        excepted = true;
      else
        buy = false;
    }
  }
  // The mirror image: each bar must exceed the highest high so far, and one bar is excused if its
  // low is not under the previous low.
  if (sell) {
    int32_t ref = n - 3;
    bool excepted = false;
    for (int32_t b = n - 2; sell && b <= n; ++b) {
      if (high(b) > high(ref))
        ref = b;
      else if (!excepted && !(low(b) < low(b - 1)))
        excepted = true;
      else
        sell = false;
    }
  }
}

}  // namespace

// The flags are input as well as output: a direction that is false on entry is not tested and
// stays false. Scan uses this to check only the direction its trend codes allow.
void TGPStudy::Pullback(const TChart& c, int32_t n, bool& buy, bool& sell)
{
  PullbackOf(n, buy, sell, [&c](int32_t k) { return c.High(k); }, [&c](int32_t k) { return c.Low(k); });
}

bool TGPStudy::GPSignals(const TChart& chart, int32_t n, bool& buy, bool& sell)
{
  buy = sell = false;
  // Before bar 4 the pattern would read bars before the first.
  if (n < 4)
    return false;
  buy = sell = true;
  Pullback(chart, n, buy, sell);
  // The trend is tested only when Length is above 4 and below n; otherwise the pullback alone
  // decides. With Length 14 the test therefore begins at bar 15.
  if ((buy || sell) && Length > 4 && Length < n) {
    // The trend must point the same way on all three of the last bars. This also separates the
    // directions when a run of widening bars has passed both pullback tests, since one code cannot
    // be up and down.
    for (int32_t b = n - 2; b <= n && (buy || sell); ++b) {
      const uint8_t code =
          Trend == 0 ? ADXTrend(chart, b, Length, Ref) : FilterTrend(chart, b, Length, Min, Scaler);
      buy = buy && code == tcUp;
      sell = sell && code == tcDown;
    }
  }
  return buy || sell;
}

std::unique_ptr<TStudyResult> TGPStudy::Evaluate(TChart* chart, int32_t n)
{
  BeginEvaluate();
  bool buy = false, sell = false;
  if (!GPSignals(*chart, n, buy, sell))
    return nullptr;
  SetSignals(buy, sell);
  return RefsFromBar(*chart, n);
}

int TGPStudy::Scan(TChart* chart, int32_t first, THits& hits, int32_t last)
{
  BeginEvaluate();
  hits.Clear();
  // Trend values other than 0 and 1 give no hits here.
  if (last < 1 || (Trend != 0 && Trend != 1))
    return 0;
  // Codes are computed from bar 1 even when the scan starts later, so an array index is a bar
  // number.
  TTrendArray codes(last);
  // With the ADX trend the pullbacks read the highs and lows copied for it, not
  // the bars again.
  std::unique_ptr<THLCArray> hlc;
  // If last lies beyond the chart, no copy is made and the scan ends below with no hits.
  if (Trend == 0 && last <= chart->TotalBarCount())
    hlc = std::make_unique<THLCArray>(THLCArray::CreateFromChart(*chart, 1, last));
  const bool ok = Trend == 0 ? hlc && ADXTrendArray(*hlc, codes, last, Length, Ref)
                             : FilterTrendArray(*chart, codes, last, Length, Min, Scaler);
  if (!ok)
    return 0;
  // The addresses point at bar 1, so bar k is at index k - 1 in the lambdas below.
  const float* highs = hlc ? hlc->ItemAddress(pcHigh, 1) : nullptr;
  const float* lows = hlc ? hlc->ItemAddress(pcLow, 1) : nullptr;
  const int32_t f = std::max(first, codes.FirstValid());
  // Starts five bars after the later of first and the first valid code, which keeps the reads of i
  // - 3 and i - 2 inside valid bars. With first 1 and the first valid code at 15, bar 20 is the
  // first one tested.
  for (int32_t i = f + 5; i <= last; ++i) {
    const uint8_t a = codes.Item(i - 2), b = codes.Item(i - 1), c = codes.Item(i);
    bool buy = a == tcUp && b == tcUp && c == tcUp;
    bool sell = a == tcDown && b == tcDown && c == tcDown;
    if (!buy && !sell)
      continue;
    if (hlc)
      PullbackOf(i, buy, sell, [highs](int32_t k) { return highs[k - 1]; }, [lows](int32_t k) { return lows[k - 1]; });
    else
      Pullback(*chart, i, buy, sell);
    if (buy || sell)
      AddHit(hits, i, 0);
  }
  return hits.Count();
}

// ---- GP/StochRSI

namespace {

// The chosen line of the oscillator at n; false when it has no value there.
bool OscillatorValue(const TChart& chart, int32_t n, const TGPStoRSIStudy& s, float& value)
{
  // Choice indexes the three oscillator lines further down, so it has to be checked before
  // anything is read.
  if (s.Choice < 0 || s.Choice > 2)
    return false;
  // An average-2 length below 1 takes the first average as it is.
  const int32_t ma2 = std::max(s.MA2Length, 1);
  const TStudySeriesCache::TOscillator* osc = nullptr;
  // Declared at function level because osc may point to it after the branch below has ended.
  TStudySeriesCache::TOscillator own;
  // Inside a scan scope the series comes from the cache. Without one, all three lines are
  // calculated afresh up to bar n, which costs a full calculation for a single value.
  if (TStudySeriesCache* cache = TStudySeriesCache::Current()) {
    osc = &cache->Oscillator(chart, s.RSILength, s.StoLength, s.MA1Length, ma2);
  } else {
    if (n < 1 || n > chart.TotalBarCount())
      return false;
    for (auto& line : own.lines)
      line = std::make_unique<TPriceArray>(n);
    own.ok = CalcQvOscillator(chart, *own.lines[0], *own.lines[1], *own.lines[2], n, s.RSILength,
                              s.StoLength, s.MA1Length, ma2);
    osc = &own;
  }
  if (!osc->ok)
    return false;
  const TPriceArray& line = *osc->lines[s.Choice];
  // Rejects bars before the line's first valid value and, on the cached path, bars past its end.
  if (n < line.FirstValid() || n > line.Count())
    return false;
  value = line.Item(n);
  return true;
}

}  // namespace

TGPStoRSIStudy::TGPStoRSIStudy(TQvIniFile* options, TStudyFormClass form)
  : TGPStudy(options, kGPStoRSI, std::move(form))
{
  LoadOptions();
}

void TGPStoRSIStudy::LoadOptions()
{
  const TOptionReader r(Options());
  LoadGPOptions(r, soGPStoRSITrend);
  RSILength = r.Int(soGPStoRSIRSILength);
  StoLength = r.Int(soGPStoRSIStoLength);
  MA1Length = r.Int(soGPStoRSIMA1Length);
  MA2Length = r.Int(soGPStoRSIMA2Length);
  UpperPct = r.Int(soGPStoRSIUpperPct);
  LowerPct = r.Int(soGPStoRSILowerPct);
  Choice = r.Int(soGPStoRSIChoice);
}

std::unique_ptr<TStudyResult> TGPStoRSIStudy::Evaluate(TChart* chart, int32_t n)
{
  BeginEvaluate();
  bool buy = false, sell = false;
  if (!GPSignals(*chart, n, buy, sell))
    return nullptr;
  float v = 0;
  if (!OscillatorValue(*chart, n, *this, v))
    return nullptr;
  // The pullback only admits the bar; the direction now comes from the oscillator alone. With
  // limits 20 and 80, a value of 15 buys, 85 sells, and 20, 50 or 80 gives nothing because the
  // comparisons are strict.
  buy = v < float(LowerPct);
  sell = v > float(UpperPct);
  if (!buy && !sell)
    return nullptr;
  SetSignals(buy, sell);
  return RefsFromBar(*chart, n);
}

int TGPStoRSIStudy::Scan(TChart* chart, int32_t first, THits& hits, int32_t last)
{
  THits pullbacks;
  // The qualified call runs the plain GP scan; an unqualified one would call this override again
  // without end. The hits go to a local list, which is then filtered into the caller's.
  TGPStudy::Scan(chart, first, pullbacks, last);
  hits.Clear();
  // OscillatorValue finds this scope through Current(), so the hits in the loop share the cached
  // series.
  const TStudyScanScope series;
  for (int i = 0; i < pullbacks.Count(); ++i) {
    const int32_t bar = pullbacks.Item(i).Bar;
    float v = 0;
    if (OscillatorValue(*chart, bar, *this, v) && (v < float(LowerPct) || v > float(UpperPct)))
      AddHit(hits, bar, 0);
  }
  return hits.Count();
}

// ---- 180s

T180sStudy::T180sStudy(TQvIniFile* options, TStudyFormClass form)
  : TSetupStudy(options, k180s, std::move(form))
{
  LoadOptions();
}

void T180sStudy::LoadOptions()
{
  const TOptionReader r(Options());
  Short = r.Int(soN180sShort);
  Long = r.Int(soN180sLong);
  Pct = r.Int(soN180sPct);
  Length = r.Int(soN180sLength);
  Filter = r.Flag(soN180sFilter);
}

std::unique_ptr<TStudyResult> T180sStudy::Evaluate(TChart* chart, int32_t n)
{
  BeginEvaluate();
  const TChart& c = *chart;
  // Bar n - 1 is read below, and a bar without range has no upper or lower part for its close to
  // lie in.
  if (n <= 1 || c.Range(n) <= 0)
    return nullptr;
  const float p = float(Pct) / 100.0f;
  float a1 = 0, a2 = 0;
  if (!TwoCloseAverages(c, n, kSimpleAverage, a1, a2, Short, Long))
    return nullptr;
  const float cl = c.Close(n), pos = cl - c.Low(n), r = c.Range(n);
  const float prevPos = c.Close(n - 1) - c.Low(n - 1), prevR = c.Range(n - 1);
  // The close must move from one end of the range to the other between two bars. With Pct 25, a
  // previous bar from 10 to 12 closing at 10.4 is in its lowest quarter (0.4 <= 0.5), and a bar
  // from 10 to 14 closing at 13.2 is in its highest (3.2 >= 3). A buy also needs the close above
  // both averages and, with Filter on, a new high.
  const bool buy = pos >= r * (1 - p) && prevPos <= prevR * p &&
                   (!Filter || IsNewHigh(c, n, Length)) && cl > a1 && cl > a2;
  const bool sell = !buy && pos <= r * p && prevPos >= prevR * (1 - p) &&
                    (!Filter || IsNewLow(c, n, Length)) && cl < a1 && cl < a2;
  if (!buy && !sell)
    return nullptr;
  SetSignals(buy, sell);
  auto result = RefsFromBar(c, n);
  result->Kind = SignalKind();
  return result;
}

// ---- OSD/TC

TOSDTCStudy::TOSDTCStudy(TQvIniFile* options, TStudyFormClass form)
  : TSetupStudy(options, kOSDTC, std::move(form))
{
  LoadOptions();
}

void TOSDTCStudy::LoadOptions()
{
  const TOptionReader r(Options());
  Length = r.Int(soOSDTCLength);
  Min = r.Int(soOSDTCMinUpDn);
  Scaler = r.Real(soOSDTCScaler);
}

std::unique_ptr<TStudyResult> TOSDTCStudy::Evaluate(TChart* chart, int32_t n)
{
  BeginEvaluate();
  const TChart& c = *chart;
  if (n <= 1 || !(Length < n))
    return nullptr;
  // Both ends must be passed strictly; a high or low equal to the previous bar's is not an outside
  // day.
  if (!(c.High(n) > c.High(n - 1) && c.Low(n) < c.Low(n - 1)))
    return nullptr;
  const uint8_t code = FilterTrend(c, n, Length, Min, Scaler);
  if (code == tcFlat)
    return nullptr;
  SetSignals(code == tcUp, code == tcDown);
  return RefsFromBar(c, n);
}

int TOSDTCStudy::Scan(TChart* chart, int32_t first, THits& hits, int32_t last)
{
  BeginEvaluate();
  hits.Clear();
  if (last < 1)
    return 0;
  const TChart& c = *chart;
  TTrendArray codes(last);
  if (!FilterTrendArray(c, codes, last, Length, Min, Scaler))
    return 0;
  // Begins one bar late because bar i is compared with i - 1, so bar first itself is never a hit.
  for (int32_t i = std::max(first, codes.FirstValid()) + 1; i <= last; ++i) {
    const uint8_t code = codes.Item(i);
    if (code != tcFlat && c.High(i) > c.High(i - 1) && c.Low(i) < c.Low(i - 1))
      AddMappedHit(hits, i, code);
  }
  return hits.Count();
}

// ---- SLING

TSlingStudy::TSlingStudy(TQvIniFile* options, TStudyFormClass form)
  : TSetupStudy(options, kSLING, std::move(form))
{
  LoadOptions();
}

void TSlingStudy::LoadOptions()
{
  const TOptionReader r(Options());
  Length = r.Int(soSLINGLength);
}

std::unique_ptr<TStudyResult> TSlingStudy::Evaluate(TChart* chart, int32_t n)
{
  BeginEvaluate();
  const TChart& c = *chart;
  if (n <= Length)
    return nullptr;
  // The set-up spans two bars: m makes the new extreme, and n then trades beyond the opposite end
  // of m. If m is a new high with its low at 48, a low of 47.5 on n gives a buy. The reference
  // prices come from m, not from n.
  const int32_t m = n - 1;
  const bool sell = c.High(n) > c.High(m) && IsNewLow(c, m, Length);
  const bool buy = c.Low(n) < c.Low(m) && IsNewHigh(c, m, Length);
  if (!buy && !sell)
    return nullptr;
  SetSignals(buy, sell);
  auto result = RefsFromBar(c, m);
  result->Kind = SignalKind();
  return result;
}

// ---- EB

TEBStudy::TEBStudy(TQvIniFile* options, TStudyFormClass form)
  : TSetupStudy(options, kEB, std::move(form))
{
  LoadOptions();
}

void TEBStudy::LoadOptions()
{
  const TOptionReader r(Options());
  Length = r.Int(soEBLength);
  Range = r.Int(soEBRange);
}

std::unique_ptr<TStudyResult> TEBStudy::Evaluate(TChart* chart, int32_t n)
{
  BeginEvaluate();
  const TChart& c = *chart;
  if (n < Length || c.Range(n) <= 0)
    return nullptr;
  // Both directions start as true and are struck out by earlier bars, so the loop can stop once
  // neither is left.
  bool buy = true, sell = true;
  const float h = c.High(n), l = c.Low(n), r = c.Range(n);
  // The window counts bar n itself: with Length 43 and n 100 it covers bars 99 down to 58. With
  // Range 10, a wider range on any of bars 99 to 91 rejects both directions. An equal range is
  // accepted, but an equal high rules out the buy and an equal low the sell.
  for (int32_t k = n - 1; k >= n - Length + 1 && k >= 1 && (buy || sell); --k) {
    if (k > n - Range && c.Range(k) > r) {
      buy = sell = false;
      break;
    }
    if (c.High(k) >= h)
      buy = false;
    if (c.Low(k) <= l)
      sell = false;
  }
  if (!buy && !sell)
    return nullptr;
  SetSignals(buy, sell);
  auto result = RefsFromBar(c, n);
  result->Kind = SignalKind();
  return result;
}

// ---- EP

TEPStudy::TEPStudy(TQvIniFile* options, TStudyFormClass form)
  : TSetupStudy(options, kEP, std::move(form))
{
  LoadOptions();
}

void TEPStudy::LoadOptions()
{
  const TOptionReader r(Options());
  Length = r.Int(soEPLength);
  Range = r.Int(soEPRange);
}

std::unique_ptr<TStudyResult> TEPStudy::Evaluate(TChart* chart, int32_t n)
{
  BeginEvaluate();
  const TChart& c = *chart;
  if (n < Range || n < 1)
    return nullptr;
  int32_t at = 0;
  // Compares with the Range - 1 bars before n: for Range 10 and n 100 those are bars 91 to 99. A
  // tie passes, and a Range of 1 leaves nothing to compare.
  if (Range > 1 && c.Range(n) < MaxRange(c, n - Range + 1, Range - 1, at))
    return nullptr;
  // The average is also taken at n - 1, which needs Length bars up to that point.
  if (!(n > Length))
    return nullptr;
  float v = 0, p = 0;
  if (!CloseAverageAt(c, n, kSimpleAverage, Length, v) ||
      !CloseAverageAt(c, n - 1, kSimpleAverage, Length, p))
    return nullptr;
  // One of the two bars must straddle its own average strictly, so merely touching it does not
  // count. The close of bar n then picks the side, and a close exactly on the average gives no
  // signal.
  const bool crosses = (c.Low(n) < v && v < c.High(n)) || (c.Low(n - 1) < p && p < c.High(n - 1));
  if (!crosses)
    return nullptr;
  const bool buy = c.Close(n) > v, sell = c.Close(n) < v;
  if (!buy && !sell)
    return nullptr;
  SetSignals(buy, sell);
  return RefsFromBar(c, n);
}

// ---- HVR/TBO

THVRTBOStudy::THVRTBOStudy(TQvIniFile* options, TStudyFormClass form)
  : TSetupStudy(options, kHVRTBO, std::move(form))
{
  LoadOptions();
}

void THVRTBOStudy::LoadOptions()
{
  const TOptionReader r(Options());
  Short = r.Int(soHVRRBOShort);
  Long = r.Int(soHVRTBOLong);
  Length = r.Int(soHVRTBOLength);
  Ref = r.Int(soHVRTBORef);
  Pct = r.Int(soHVRTBOPct);
}

std::unique_ptr<TStudyResult> THVRTBOStudy::Evaluate(TChart* chart, int32_t n)
{
  BeginEvaluate();
  const TChart& c = *chart;
  // The length checks come first so that HVRBelow is not called with fewer than Short or Long bars
  // up to n.
  if (n < Length || n < Long || n < Short || !HVRBelow(c, n, Short, Pct, Long))
    return nullptr;
  const uint8_t code = ADXTrend(c, n, Length, Ref);
  if (code == tcFlat)
    return nullptr;
  auto result = NewResult(c);
  result->SetRefsFromBar(c, n, code == tcUp, code == tcDown);
  return result;
}

int THVRTBOStudy::Scan(TChart* chart, int32_t first, THits& hits, int32_t last)
{
  BeginEvaluate();
  hits.Clear();
  const TStudyScanScope series;
  if (last < 1)
    return 0;
  const TChart& c = *chart;
  TTrendArray codes(last);
  if (!ADXTrendArray(c, codes, last, Length, Ref))
    return 0;
  // The warm-up is counted from first: with first 10 and the first valid code at 15 the loop
  // starts at bar 25, and with first 1 at bar 16.
  for (int32_t i = std::max(first, first + codes.FirstValid() - 1) + 1; i <= last; ++i) {
    const uint8_t code = codes.Item(i);
    if (code != tcFlat && HVRBelow(c, i, Short, Pct, Long))
      AddMappedHit(hits, i, code);
  }
  return hits.Count();
}

// ---- 80/20s

TIR8020Study::TIR8020Study(TQvIniFile* options, TStudyFormClass form)
  : TSetupStudy(options, kIR8020, std::move(form))
{
  LoadOptions();
}

void TIR8020Study::LoadOptions()
{
  const TOptionReader r(Options());
  Length = r.Int(soIR8020Length);
  TopPct = r.Int(soIR8020TopPct);
  BottomPct = r.Int(soIR8020BottomPct);
}

std::unique_ptr<TStudyResult> TIR8020Study::Evaluate(TChart* chart, int32_t n)
{
  BeginEvaluate();
  const TChart& c = *chart;
  const float l = c.Low(n), r = c.Range(n), o = c.Open(n), cl = c.Close(n);
  // With the default 80 and 20, a bar from 10 to 20 has its limits at 18 and 12. Opening at 18.5
  // and closing at 11.5 gives a buy with the low as its reference; the opposite course gives a
  // sell with the high.
  const float top = l + float(TopPct) / 100.0f * r;
  const float bottom = l + float(BottomPct) / 100.0f * r;
  bool buy = o >= top && cl <= bottom;
  bool sell = cl >= top && o <= bottom;
  // A Length below 2 switches the widest-range test off.
  if ((buy || sell) && Length >= 2 && !IsWidestRange(c, n, Length))
    buy = sell = false;
  if (!buy && !sell)
    return nullptr;
  SetSignals(buy, sell);
  auto result = NewResult(c);
  if (buy)
    result->BuyReference = StudyPriceText(c, l);
  if (sell)
    result->SellReference = StudyPriceText(c, c.High(n));
  return result;
}

// ---- candles

TCandleStudy::TCandleStudy(int pattern)
  : TStudy(QString::fromLatin1(kCandleNames[std::clamp(pattern, 0, 5)]), QStringLiteral("Candle")),
    pattern_(pattern)
{
}

std::unique_ptr<TStudyResult> TCandleStudy::Evaluate(TChart* chart, int32_t n)
{
  SetSignals(false, false);
  float out = 0;
  // Any non-zero output counts as the pattern, and the signal is then a buy with the bar's high as
  // reference, whichever pattern was asked for.
  if (!CandleOutputAt(*chart, n, pattern_, out) || out == 0)
    return nullptr;
  SetSignals(true, false);
  auto result = std::make_unique<TStudyResult>(chart->GetName(), Name());
  result->BuyReference = StudyPriceText(*chart, chart->High(n));
  return result;
}

int TCandleStudy::Scan(TChart* chart, int32_t first, THits& hits, int32_t last)
{
  hits.Clear();
  SetSignals(false, false);
  // Must be opened before Current() is dereferenced and outlive s, which refers to a series held
  // by the cache.
  const TStudyScanScope scope;
  const TStudySeriesCache::TSeries& s = TStudySeriesCache::Current()->Candles(*chart, pattern_);
  if (!s.ok)
    return 0;
  // The series may end before last, so the loop is limited to the values it has.
  const int32_t to = std::min(last, s.values->Count());
  for (int32_t n = std::max(first, 1); n <= to; ++n)
    if (s.values->Item(n) != 0)
      hits.Add(n, 0);
  // The signals of the last bar, as its evaluation leaves them.
  SetSignals(to == last && to >= 1 && s.values->Item(to) != 0, false);
  return hits.Count();
}

// ---- DHL

TCHLStudy::TCHLStudy() : TStudy(kDHL) {}

std::unique_ptr<TStudyResult> TCHLStudy::Evaluate(TChart* chart, int32_t n)
{
  // The helpers require a variable for the bar they find, but only the prices are used here. They
  // cover the n bars from bar 1, so later bars do not count.
  int32_t at = 0;
  auto result = std::make_unique<TStudyResult>(chart->GetName(), Name());
  result->BuyReference = StudyPriceText(*chart, MaxHigh(*chart, 1, n, at));
  result->SellReference = StudyPriceText(*chart, MinLow(*chart, 1, n, at));
  return result;
}

int TCHLStudy::Scan(TChart* chart, int32_t first, THits& hits, int32_t last)
{
  hits.Clear();
  // An empty range has no extremes, and the bar count passed below would be zero or negative.
  if (last < first)
    return 0;
  int32_t highBar = 0, lowBar = 0;
  MaxHigh(*chart, first, last - first + 1, highBar);
  MinLow(*chart, first, last - first + 1, lowBar);
  // The low is added first even if its bar comes later, so the hits are not necessarily in bar
  // order; the kind tells them apart.
  AddHit(hits, lowBar, 1);
  AddHit(hits, highBar, 2);
  return hits.Count();
}

// ---- W52

TDateTime SameDayYearBefore(TDateTime date)
{
  // The year before a leap year is never a leap year, so without the change of day EncodeDate
  // would be given a 29 February that does not exist. Any time of day in the argument is dropped.
  int y = 0, m = 0, d = 0;
  DecodeDate(date, y, m, d);
  if (m == 2 && d == 29)
    d = 28;
  return EncodeDate(y - 1, m, d);
}

TW52Study::TW52Study() : TStudy(kW52) { SetScannable(false); }

std::unique_ptr<TStudyResult> TW52Study::Evaluate(TChart* chart, int32_t n)
{
  // A start below 1 is raised to the first bar, so the search never begins before the chart.
  const int32_t s = std::max(1, chart->BarOfDate(SameDayYearBefore(chart->Bar(n).Date)));
  // Both ends are included: from bar 50 to bar 300 makes 251 bars. The lower limit of 1 keeps the
  // search from being empty.
  const int32_t count = std::max(n - s + 1, 1);
  int32_t at = 0;
  auto result = std::make_unique<TStudyResult>(chart->GetName(), Name());
  result->BuyReference = StudyPriceText(*chart, MaxHigh(*chart, s, count, at));
  result->SellReference = StudyPriceText(*chart, MinLow(*chart, s, count, at));
  return result;
}

int TW52Study::Scan(TChart*, int32_t first, THits& hits, int32_t last)
{
  hits.Clear();
  // The range is taken as given, without a look at the chart, so the caller must pass bars that
  // exist.
  for (int32_t n = first; n <= last; ++n)
    AddHit(hits, n, 0);
  return hits.Count();
}
