/*
 * Tests single bars of a chart for set-up patterns built from inside bars, narrow and wide ranges,
 * volatility ratios, gaps and new highs or lows. Each study loads its options on construction, and
 * its Evaluate starts with BeginEvaluate and returns null when bar n does not show the pattern.
 * Studies that pick a direction call SetSignals before they make the result; the others make it
 * without setting signals. Reference prices come from bar n, the bar before it or an earlier
 * extreme, depending on the pattern. BOOM also has its own scan over a range of bars.
 */
#include "analysis/studies/setupstudies.h"

#include <algorithm>

#include "analysis/studies/studyaux.h"
#include "core/data/chart.h"
#include "core/data/pricearray.h"

namespace {
const TStudyDescriptor kBOOM{"BOOM", "BOOMERS [tm]"};
const TStudyDescriptor kHVR{"HVR", "Historical Volatility Ratio"};
const TStudyDescriptor kHVRIBNR{"HVR/IBNR", "Historical Volatility Ratio w/ IBNR"};
const TStudyDescriptor kHVRWR{"HVR/WR", "Historical Volatility Ratio w/ WR"};
const TStudyDescriptor kIBNR{"IB/NR", "Inside Bar and Narrow Range"};
const TStudyDescriptor kIBNRTC{"IBNR/TC", "Inside Bar Narrow Range with Trend Cont."};
const TStudyDescriptor kNR{"NR", "Narrow Range"};
const TStudyDescriptor kWRR{"WRR", "Wide Range Reversal"};
const TStudyDescriptor kGI{"GI", "Gilligan's Island [tm]"};
const TStudyDescriptor kLIZ{"LIZ", "Lizards [tm]"};
const TStudyDescriptor kSOUP{"SOUP", "Turtle Soup Plus One [tm]"};
}  // namespace

// Fills values[i] with the close volatility for lengths[i] at bar n. A current TStudySeriesCache
// answers directly; without one the closes are copied into a temporary array, once for all the
// lengths.
void CloseVolatilities(const TChart& chart, int32_t n, const int32_t* lengths, float* values,
                       int count)
{
  if (TStudySeriesCache* cache = TStudySeriesCache::Current()) {
    for (int i = 0; i < count; ++i)
      values[i] = cache->CloseVolatility(chart, n, lengths[i]);
    return;
  }
  int32_t widest = 1;
  for (int i = 0; i < count; ++i)
    widest = std::max(widest, lengths[i]);
  // The array reaches up to n so that bar k sits at item k, but just the window of the widest
  // length is set. With n = 250 and a widest length of 100 these are bars 151 to 250. The start is
  // held at 1 when the history is shorter.
  TPriceArray closes(std::max(n, 0), TPriceArray::TUnfilled{});
  for (int32_t k = std::max(1, n - widest + 1); k <= n; ++k)
    closes.SetItem(k, chart.Close(k));
  for (int i = 0; i < count; ++i)
    values[i] = closes.IndicatorAValue(n, lengths[i]);
}

// ---- BOOM

TBOOMERSStudy::TBOOMERSStudy(TQvIniFile* options, TStudyFormClass form)
  : TSetupStudy(options, kBOOM, std::move(form))
{
  LoadOptions();
}

void TBOOMERSStudy::LoadOptions()
{
  const TOptionReader r(Options());
  Length = r.Int(soBOOMLength);
  Ref = r.Int(soBOOMRef);
  UseTrendRule = r.Flag(soBOOMUseTrendRule);
}

std::unique_ptr<TStudyResult> TBOOMERSStudy::Evaluate(TChart* chart, int32_t n)
{
  BeginEvaluate();
  if (Length <= 0 || n <= 1)
    return nullptr;
  // The pattern needs two inside bars in a row, n and n - 1, and the references come from the
  // first of them. With the trend rule a flat trend rejects the bar and any other signals one
  // side; without it both sides are signalled.
  if (!IsInsideBar(*chart, n) || !IsInsideBar(*chart, n - 1))
    return nullptr;
  if (UseTrendRule) {
    const uint8_t code = ADXTrend(*chart, n, Length, Ref);
    if (code == tcFlat)
      return nullptr;
    SetSignals(code == tcUp, code == tcDown);
  } else {
    SetSignals(true, true);
  }
  return RefsFromBar(*chart, n - 1);
}

int TBOOMERSStudy::Scan(TChart* chart, int32_t first, THits& hits, int32_t last)
{
  BeginEvaluate();
  hits.Clear();
  if (Length <= 0 || last < 2)
    return 0;
  int32_t from = first;
  TTrendArray codes(UseTrendRule ? last : 0);
  // The trend codes are computed once up to the last bar instead of once per bar as in Evaluate.
  // No hits are reported when they can't be computed.
  if (UseTrendRule) {
    if (!ADXTrendArray(*chart, codes, last, Length, Ref))
      return 0;
    from = std::max(first, codes.FirstValid());
  }
  // Testing starts one bar after from, as a bar is tested together with its predecessor. With
  // first = 10 and FirstValid = 28 the first bar tested is 29.
  for (int32_t i = from + 1; i <= last; ++i) {
    if (!IsInsideBar(*chart, i) || !IsInsideBar(*chart, i - 1))
      continue;
    // Without the trend rule tcFlat is handed on as the code of a hit with no trend direction;
    // with the rule flat bars are skipped before they get that far.
    const uint8_t code = UseTrendRule ? codes.Item(i) : tcFlat;
    if (UseTrendRule && code == tcFlat)
      continue;
    AddMappedHit(hits, i, code);
  }
  return hits.Count();
}

// ---- HVR

THVRStudy::THVRStudy(TQvIniFile* options, TStudyFormClass form)
  : TSetupStudy(options, kHVR, std::move(form))
{
  LoadOptions();
}

void THVRStudy::LoadOptions()
{
  const TOptionReader r(Options());
  Short1 = r.Int(soHVRShort1);
  Short2 = r.Int(soHVRShort2);
  Long = r.Int(soHVRLong);
  Pct = r.Int(soHVRPct);
}

std::unique_ptr<TStudyResult> THVRStudy::Evaluate(TChart* chart, int32_t n)
{
  BeginEvaluate();
  if (!(Long < n))
    return nullptr;
  const int32_t lengths[] = {Short1, Short2, Long};
  float v[3];
  CloseVolatilities(*chart, n, lengths, v, 3);
  // Both short volatilities must lie strictly below Pct percent of the long one. A long value of
  // 20 with Pct = 50 gives a limit of 10, so 9.5 and 8 pass while 10 fails.
  const float limit = v[2] * float(Pct) / 100.0f;
  if (!(v[0] < limit && v[1] < limit))
    return nullptr;
  return NewResult(*chart);
}

// ---- HVR/IBNR

THVRIBNRStudy::THVRIBNRStudy(TQvIniFile* options, TStudyFormClass form)
  : TSetupStudy(options, kHVRIBNR, std::move(form))
{
  LoadOptions();
}

void THVRIBNRStudy::LoadOptions()
{
  const TOptionReader r(Options());
  Length = r.Int(soHVRIBNRLength);
  Long = r.Int(soHVRIBNRLong);
  Pct = r.Int(soHVRIBNRPct);
  Short = r.Int(soHVRIBNRShort);
}

std::unique_ptr<TStudyResult> THVRIBNRStudy::Evaluate(TChart* chart, int32_t n)
{
  BeginEvaluate();
  if (n <= 1)
    return nullptr;
  const bool inside = IsInsideBar(*chart, n);
  if (!inside && !IsNarrowestRange(*chart, n, Length))
    return nullptr;
  if (!HVRBelow(*chart, n, Short, Pct, Long))
    return nullptr;
  auto r = NewResult(*chart);
  // An inside bar takes its references from the bar before it, even when it is also the narrowest;
  // a bar that is merely the narrowest uses its own.
  r->SetRefsFromBar(*chart, inside ? n - 1 : n, true, true);
  return r;
}

// ---- HVR/WR

THVRWRStudy::THVRWRStudy(TQvIniFile* options, TStudyFormClass form)
  : TSetupStudy(options, kHVRWR, std::move(form))
{
  LoadOptions();
}

void THVRWRStudy::LoadOptions()
{
  const TOptionReader r(Options());
  Length = r.Int(soHVRWRLength);
  Pct = r.Int(soHVRWRPct);
  Short = r.Int(soHVRWRShort);
  Long = r.Int(soHVRWRLong);
}

std::unique_ptr<TStudyResult> THVRWRStudy::Evaluate(TChart* chart, int32_t n)
{
  BeginEvaluate();
  if (!IsWidestRange(*chart, n, Length) || !HVRBelow(*chart, n, Short, Pct, Long))
    return nullptr;
  auto r = NewResult(*chart);
  r->SetRefsFromBar(*chart, n, true, true);
  return r;
}

// ---- IB/NR

TIBNRStudy::TIBNRStudy(TQvIniFile* options, TStudyFormClass form)
  : TSetupStudy(options, kIBNR, std::move(form))
{
  LoadOptions();
}

void TIBNRStudy::LoadOptions()
{
  const TOptionReader r(Options());
  Length = r.Int(soIBNRLength);
}

std::unique_ptr<TStudyResult> TIBNRStudy::Evaluate(TChart* chart, int32_t n)
{
  BeginEvaluate();
  // Both conditions are required here, whereas HVR/IBNR accepts either one.
  if (n < 2 || !IsInsideBar(*chart, n) || !IsNarrowestRange(*chart, n, Length))
    return nullptr;
  auto r = NewResult(*chart);
  r->SetRefsFromBar(*chart, n - 1, true, true);
  return r;
}

// ---- IBNR/TC

TIBNRTCStudy::TIBNRTCStudy(TQvIniFile* options, TStudyFormClass form)
  : TSetupStudy(options, kIBNRTC, std::move(form))
{
  LoadOptions();
}

void TIBNRTCStudy::LoadOptions()
{
  const TOptionReader r(Options());
  Length = r.Int(soIDTCVTFLength);
  Min = r.Int(soIDTCMinUpDn);
  Scaler = r.Real(soIDTCScaler);
  NRLength = r.Int(soIDTCNRLength);
  PrevBar = r.Flag(soIDTCPrevBar);
}

std::unique_ptr<TStudyResult> TIBNRTCStudy::Evaluate(TChart* chart, int32_t n)
{
  BeginEvaluate();
  if (n <= 1 || !(Length < n))
    return nullptr;
  if (!IsInsideBar(*chart, n) || !IsNarrowestRange(*chart, n, NRLength))
    return nullptr;
  // The trend filter settles the direction, so a flat trend gives no result. PrevBar then chooses
  // whether the references come from the bar before or from the inside bar itself.
  const uint8_t code = FilterTrend(*chart, n, Length, Min, Scaler);
  if (code == tcFlat)
    return nullptr;
  SetSignals(code == tcUp, code == tcDown);
  return RefsFromBar(*chart, PrevBar ? n - 1 : n);
}

// ---- NR

TNRStudy::TNRStudy(TQvIniFile* options, TStudyFormClass form)
  : TSetupStudy(options, kNR, std::move(form))
{
  LoadOptions();
}

void TNRStudy::LoadOptions()
{
  const TOptionReader r(Options());
  Length = r.Int(soNRLength);
}

std::unique_ptr<TStudyResult> TNRStudy::Evaluate(TChart* chart, int32_t n)
{
  BeginEvaluate();
  if (!IsNarrowestRange(*chart, n, Length))
    return nullptr;
  auto r = NewResult(*chart);
  // The result name is kept between calls and rebuilt when Length changes. The empty test covers
  // the first call, when nameLength_ could already equal Length.
  if (nameLength_ != Length || resultName_.isEmpty()) {
    nameLength_ = Length;
    resultName_ = (Name() + QLatin1Char(' ') + QString::number(Length)).left(24);
  }
  r->StudyName = resultName_;
  r->SetRefsFromBar(*chart, n, true, true);
  return r;
}

// ---- WRR

TWRRStudy::TWRRStudy(TQvIniFile* options, TStudyFormClass form)
  : TSetupStudy(options, kWRR, std::move(form))
{
  LoadOptions();
}

void TWRRStudy::LoadOptions()
{
  const TOptionReader r(Options());
  Length = r.Int(soWRRLength);
  Pct = r.Int(soWRRPct);
}

std::unique_ptr<TStudyResult> TWRRStudy::Evaluate(TChart* chart, int32_t n)
{
  BeginEvaluate();
  if (n <= Length)
    return nullptr;
  const TChart& c = *chart;
  const float h = c.High(n), l = c.Low(n), cl = c.Close(n), r = c.Range(n);
  const float p = float(Pct);
  // Buy needs a close within Pct percent of the range from the high. With high 50, low 40, close
  // 48 and Pct = 25, 200 <= 250 holds. Multiplying instead of dividing by the range keeps a zero
  // range from causing a division by zero.
  bool buy = (h - cl) * 100.0f <= p * r;
  // Compares with the Length - 1 bars before n: for n = 50 and Length = 10 these are bars 41 to
  // 49. An equal low still counts, but the range must be strictly the widest.
  for (int32_t k = n - Length + 1; buy && k <= n - 1; ++k)
    buy = l <= c.Low(k) && r > c.Range(k);
  bool sell = false;
  // Sell is tried just when buy has failed, so one bar never signals both sides.
  if (!buy) {
    sell = (cl - l) * 100.0f <= p * r;
    for (int32_t k = n - Length + 1; sell && k <= n - 1; ++k)
      sell = h >= c.High(k) && r > c.Range(k);
  }
  if (!buy && !sell)
    return nullptr;
  SetSignals(buy, sell);
  auto result = RefsFromBar(c, n);
  result->StudyName = buy ? QStringLiteral("WRR-NL") : QStringLiteral("WRR-NH");
  return result;
}

// ---- GI

TGIStudy::TGIStudy(TQvIniFile* options, TStudyFormClass form)
  : TSetupStudy(options, kGI, std::move(form))
{
  LoadOptions();
}

void TGIStudy::LoadOptions()
{
  const TOptionReader r(Options());
  Length = r.Int(soGILength);
  Pct = r.Int(soGIPct);
}

std::unique_ptr<TStudyResult> TGIStudy::Evaluate(TChart* chart, int32_t n)
{
  BeginEvaluate();
  if (n <= Length)
    return nullptr;
  const TChart& c = *chart;
  const float o = c.Open(n), cl = c.Close(n), l = c.Low(n), r = c.Range(n);
  int32_t at = 0;
  // Buy needs an open below the previous low, a close no lower than the open and a close in the
  // top part of the range. Sell below is the mirror image.
  bool buy = o < c.Low(n - 1) && o <= cl && ClosesInTop(float(Pct), l, r, cl);
  if (buy) {
    // MinLow reports the bar of the lowest low through at, and that has to be n itself. For n = 30
    // and Length = 20 the window is bars 11 to 30.
    MinLow(c, n - Length + 1, Length, at);
    buy = at == n;
  }
  bool sell = false;
  if (!buy) {
    sell = o > c.High(n - 1) && cl <= o && ClosesInBottom(float(Pct), l, r, cl);
    if (sell) {
      MaxHigh(c, n - Length + 1, Length, at);
      sell = at == n;
    }
  }
  if (!buy && !sell)
    return nullptr;
  SetSignals(buy, sell);
  auto result = RefsFromBar(c, n);
  // The numbering is the reverse of TSOUPStudy, where 1 marks a buy and 2 a sell.
  result->Kind = buy ? 2 : 1;
  return result;
}

// ---- LIZ

TLIZStudy::TLIZStudy(TQvIniFile* options, TStudyFormClass form)
  : TSetupStudy(options, kLIZ, std::move(form))
{
  LoadOptions();
}

void TLIZStudy::LoadOptions()
{
  const TOptionReader r(Options());
  Length = r.Int(soLIZLength);
  Pct = r.Int(soLIZPct);
}

std::unique_ptr<TStudyResult> TLIZStudy::Evaluate(TChart* chart, int32_t n)
{
  BeginEvaluate();
  const TChart& c = *chart;
  // Without a range the top and bottom limits would both fall on the low, and the position of open
  // and close would say nothing.
  if (n < Length || c.Range(n) <= 0)
    return nullptr;
  const float p = float(Pct) / 100.0f;
  const float o = c.Open(n), cl = c.Close(n), l = c.Low(n), r = c.Range(n);
  // With low 40, range 10 and Pct = 25 the limits are 47.5 and 42.5. Open and close must both lie
  // at or above the upper one on a new low for a buy, or at or below the lower one on a new high
  // for a sell.
  const float top = l + (1 - p) * r, bottom = l + p * r;
  const bool buy = o >= top && cl >= top && IsNewLow(c, n, Length);
  const bool sell = !buy && o <= bottom && cl <= bottom && IsNewHigh(c, n, Length);
  if (!buy && !sell)
    return nullptr;
  SetSignals(buy, sell);
  return RefsFromBar(c, n);
}

// ---- SOUP

TSOUPStudy::TSOUPStudy(TQvIniFile* options, TStudyFormClass form)
  : TSetupStudy(options, kSOUP, std::move(form))
{
  LoadOptions();
}

void TSOUPStudy::LoadOptions()
{
  const TOptionReader r(Options());
  Length = r.Int(soSOUPLength);
  MinBars = r.Int(soSOUPMinBars);
}

std::unique_ptr<TStudyResult> TSOUPStudy::Evaluate(TChart* chart, int32_t n)
{
  BeginEvaluate();
  const TChart& c = *chart;
  // n > Length keeps the search for the earlier extreme, which starts at bar n - Length, from
  // going below bar 1.
  if (c.Range(n) <= 0 || !(n > Length))
    return nullptr;
  const int32_t N = Length;
  // Buy: a new low that closes at or below an earlier low at least MinBars back.
  bool buy = true;
  for (int32_t k = n - N + 1; buy && k <= n - 1; ++k)
    buy = c.Low(n) <= c.Low(k);
  int32_t lowBar = n - 1;
  float low = c.Low(lowBar);
  if (buy) {
    // Finds the lowest low of the Length bars before n. For n = 50 and Length = 20 that is bars 30
    // to 49, one bar further back than the new-low test above. The strict comparison leaves a tie
    // with bar n - 1, so its distance is 1 and a MinBars above 1 rejects it; among the other bars
    // the earliest of equal lows is kept.
    for (int32_t k = n - N; k <= n - 2; ++k)
      if (c.Low(k) < low) {
        low = c.Low(k);
        lowBar = k;
      }
    buy = c.Close(n) <= low && n - lowBar >= MinBars;
  }
  if (buy) {
    SetSignals(true, false);
    auto r = NewResult(c);
    // The reference price and the hit both belong to the earlier low, not to bar n.
    r->BuyReference = StudyPriceText(c, low);
    r->Kind = 1;
    r->Hit = std::make_unique<THit>(THit{lowBar, 3});
    return r;
  }
  // Reached just when no buy was found. The steps mirror those above with highs for lows,
  // including the treatment of ties, and the hit carries code 4 instead of 3.
  bool sell = true;
  for (int32_t k = n - N + 1; sell && k <= n - 1; ++k)
    sell = c.High(n) >= c.High(k);
  int32_t highBar = n - 1;
  float high = c.High(highBar);
  if (sell) {
    for (int32_t k = n - N; k <= n - 2; ++k)
      if (c.High(k) > high) {
        high = c.High(k);
        highBar = k;
      }
    sell = c.Close(n) >= high && n - highBar >= MinBars;
  }
  if (!sell)
    return nullptr;
  SetSignals(false, true);
  auto r = NewResult(c);
  r->SellReference = StudyPriceText(c, high);
  r->Kind = 2;
  r->Hit = std::make_unique<THit>(THit{highBar, 4});
  return r;
}
