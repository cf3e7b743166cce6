/*
 * Turns a chart's bars into alternating high and low pivots. Compute picks the kind of the first
 * pivot by trial runs from bar 1, then Walk carries one unconfirmed pivot forward: a bar can move
 * it to a new extreme or, when a reversal test passes, close it and open the opposite pivot.
 * Extend runs the same Walk from the last stored pivot. The ATR variant has its own reversal tests
 * and Walk, so its ATR array must be filled before either path starts.
 */
#include "timing/swings/swingstool.h"

#include <cmath>

#include "analysis/calc/calcatr.h"
#include "core/data/chart.h"
#include "core/log/log.h"
#include "core/log/messages.h"
#include "timing/swings/swings.h"

namespace {

// A move rounded to single precision, as the reversal tests compare it.
inline float Move(float from, float to)
{
  // Only the final result is rounded to float: 100 to 103 gives 0.03f, which equals the Fraction
  // of a 3 percent setting and so does not yet count as a reversal.
  return float((double(to) - double(from)) / double(from));
}

}  // namespace

TSwingsTool::TSwingsTool(const TChart* chart) : chart_(chart)
{
  barCount_ = chart ? chart->BarCount() : 0;
  if (barCount_ > 0)
    bars_ = &chart->Bar(1);
}

const TBar& TSwingsTool::OutsideBar(int32_t n) const
{
  return chart_->Bar(n);
}

bool TSwingsTool::BetweenSlow(const TPivot& pivot, int32_t barNo, float x, bool wantHigh)
{
  TBetween& b = between_;
  const bool closes = pivot.OnCloses();
  // The running extreme is reusable only for the same pivot bar, price measure and direction, and
  // only while it has not taken in barNo itself. A pivot moved by MoveTo to another bar therefore
  // starts afresh.
  if (b.pivotBar != pivot.BarNumber() || b.onCloses != closes || b.high != wantHigh || b.coveredTo >= barNo) {
    b.pivotBar = pivot.BarNumber();
    b.onCloses = closes;
    b.high = wantHigh;
    b.coveredTo = b.pivotBar;
    b.any = false;
  }
  const int32_t last = std::min(barNo - 1, barCount_);
  // Catches up on bars passed over while the cheaper tests failed: with coveredTo 12 and barNo 16
  // it reads bars 13 to 15.
  for (int32_t k = std::max(b.coveredTo + 1, 1); k <= last; ++k) {
    const TBar& bar = bars_[k - 1];
    const float m = closes ? bar.Close : (wantHigh ? bar.High : bar.Low);
    if (!b.any || (wantHigh ? m > b.value : m < b.value)) {
      b.value = m;
      b.any = true;
    }
  }
  if (last > b.coveredTo)
    b.coveredTo = last;
  // With no bar in between there is nothing to beat. Below, a price equal to the extreme also
  // passes.
  if (!b.any)
    return true;
  return wantHigh ? !(x < b.value) : !(x > b.value);
}

bool TSwingsTool::ReversalUp(const TBar& bar, const TPivot& pivot)
{
  if (bar.Number - pivot.BarNumber() < MinBars)
    return false;
  if (pivot.Price == 0)
    return false;
  const float x = pivot.OnCloses() ? bar.Close : bar.High;
  if (Move(pivot.Price, x) <= Fraction)
    return false;
  // Tested last, as it may have to scan bars. It ensures that the confirming bar is at least as
  // high as the bars since the low, so Walk can open the new high right on it.
  return NotBelowBetween(pivot, bar.Number, x);
}

bool TSwingsTool::ReversalDown(const TBar& bar, const TPivot& pivot)
{
  if (bar.Number - pivot.BarNumber() < MinBars)
    return false;
  if (pivot.Price == 0)
    return false;
  const float x = pivot.OnCloses() ? bar.Close : bar.Low;
  // The fall counts as positive here: 100 down to 96 gives 0.04, which must exceed Fraction.
  if (float((double(pivot.Price) - double(x)) / double(pivot.Price)) <= Fraction)
    return false;
  return NotAboveBetween(pivot, bar.Number, x);
}

void TSwingsTool::Walk(TPivotList& list, int32_t firstBar, bool append, TPivot* pivot)
{
  // With append clear the list owns the pivot, so owned stays empty and the first turn adds
  // nothing; later pivots are owned here until the list takes them.
  std::unique_ptr<TPivot> owned(append ? pivot : nullptr);
  for (int32_t n = firstBar; n <= barCount_; ++n) {
    const TBar& bar = BarAt(n);
    if (pivot->IsLow()) {
      // A new extreme is tried before a reversal, so a bar that makes a lower low moves the pivot
      // and cannot also confirm it.
      if (pivot->IsLowerLow(bar)) {
        pivot->MoveTo(bar);
      } else if (ReversalUp(bar, *pivot)) {
        if (append)
          list.Add(std::move(owned));
        owned = TPivot::CreateHigh(bar, OnCloses);
        pivot = owned.get();
        append = true;
      }
    } else {
      if (pivot->IsHigherHigh(bar)) {
        pivot->MoveTo(bar);
      } else if (ReversalDown(bar, *pivot)) {
        if (append)
          list.Add(std::move(owned));
        owned = TPivot::CreateLow(bar, OnCloses);
        pivot = owned.get();
        append = true;
      }
    }
  }
  // The last pivot is added although no reversal confirmed it; a later Extend may still move it.
  if (append)
    list.Add(std::move(owned));
}

int32_t TSwingsTool::FirstUpReversalBar()
{
  auto pivot = TPivot::CreateLow(BarAt(1), OnCloses);
  for (int32_t n = MinBars; n <= barCount_; ++n) {
    const TBar& bar = BarAt(n);
    if (pivot->IsLowerLow(bar))
      pivot->MoveTo(bar);
    else if (ReversalUp(bar, *pivot))
      return n;
  }
  return barCount_;
}

int32_t TSwingsTool::FirstDownReversalBar()
{
  auto pivot = TPivot::CreateHigh(BarAt(1), OnCloses);
  for (int32_t n = MinBars; n <= barCount_; ++n) {
    const TBar& bar = BarAt(n);
    if (pivot->IsHigherHigh(bar))
      pivot->MoveTo(bar);
    else if (ReversalDown(bar, *pivot))
      return n;
  }
  return barCount_;
}

bool TSwingsTool::FirstPivotIsLow()
{
  const int32_t up = FirstUpReversalBar();
  // A tie, including no reversal either way (both return the last bar), starts on a high. The
  // reversal tests are virtual, so the ATR class decides by its own rule.
  return up < FirstDownReversalBar();
}

std::unique_ptr<TPivotList> TSwingsTool::Compute(const TSwingParams& params)
{
  MinBars = params.MinBars;
  Fraction = params.SwingPct / 100.0f;
  OnCloses = params.UseCloses;
  auto list = std::make_unique<TPivotList>();
  if (barCount_ < 1)
    return list;
  std::unique_ptr<TPivot> first =
      FirstPivotIsLow() ? TPivot::CreateLow(BarAt(1), OnCloses) : TPivot::CreateHigh(BarAt(1), OnCloses);
  // Bar 1 already holds the pivot, so the walk starts on bar 2; with append set it takes over the
  // released pointer.
  Walk(*list, 2, true, first.release());
  return list;
}

void TSwingsTool::PrepareExtend(TSwings& swings)
{
  MinBars = swings.UpdateMinBars();
  Fraction = swings.UpdatePct() / 100.0f;
  OnCloses = swings.UseCloses();
}

void TSwingsTool::Extend(TSwings& swings)
{
  if (swings.PivotCount() == 0) {
    LogDebug(QStringLiteral("Error # 59 in pivot list"));
    return;
  }
  PrepareExtend(swings);
  TPivot* p = swings.Pivots().Last();
  Walk(swings.Pivots(), chart_->BarOfDate(p->Date()) + 1, false, p);
}

// ---- ATR

TATRSwingsTool::TATRSwingsTool(const TChart* chart) : TSwingsTool(chart) {}

bool TATRSwingsTool::FillATR(int32_t length)
{
  atr_ = std::make_unique<TPriceArray>(barCount_, TPriceArray::TUnfilled{});
  if (!CalcATR(*chart_, *atr_, barCount_, length)) {
    atr_.reset();
    return false;
  }
  // Points into atr_ and is valid only until that is reset, which is why ATRAt checks atr_ first.
  atrItems_ = atr_->ItemAddress(1);
  atrFirstValid_ = atr_->FirstValid();
  return atrItems_ != nullptr;
}

bool TATRSwingsTool::ReversalUp(const TBar& bar, const TPivot& pivot)
{
  if (bar.Number - pivot.BarNumber() < MinBars)
    return false;
  if (pivot.Price == 0)
    return false;
  const float x = pivot.OnCloses() ? bar.Close : bar.High;
  const float move = float(double(x) - double(pivot.Price));
  double atr = 0;
  // A bar without a valid ATR cannot confirm. With ATR 2 and factor 1.5 the rise must be more than
  // 3 in price.
  if (!ATRAt(bar.Number, atr) || atr * ATRFactor >= move)
    return false;
  return NotBelowBetween(pivot, bar.Number, x);
}

bool TATRSwingsTool::ReversalDown(const TBar& bar, const TPivot& pivot)
{
  if (bar.Number - pivot.BarNumber() < MinBars)
    return false;
  if (pivot.Price == 0)
    return false;
  const float x = pivot.OnCloses() ? bar.Close : bar.Low;
  const float move = float(double(pivot.Price) - double(x));
  double atr = 0;
  if (!ATRAt(bar.Number, atr) || std::fabs(atr) * ATRFactor >= move)
    return false;
  return NotAboveBetween(pivot, bar.Number, x);
}

void TATRSwingsTool::Walk(TPivotList& list, int32_t firstBar, bool append, TPivot* pivot)
{
  std::unique_ptr<TPivot> owned(append ? pivot : nullptr);
  double lastHigh, lastLow;
  if (pivot->IsHigh()) {
    lastHigh = pivot->Price;
    // The pivot before the starting one is not looked up; this extreme value keeps the breakout
    // rule off until the walk has made a turn itself.
    lastLow = -2147483647.0;
  } else {
    lastLow = pivot->Price;
    lastHigh = 2147483647.0;
  }
  for (int32_t n = firstBar; n <= barCount_; ++n) {
    const TBar& bar = BarAt(n);
    if (pivot->IsLow()) {
      // Passing the previous high turns the swing without the ATR test: with that high at 50, a
      // low of 44 on bar 20 and MinBars 3, a high of 50.5 on bar 23 is enough. It is checked
      // before a lower low, so the turn wins when one bar does both.
      const bool breakout = bar.High > lastHigh && lastHigh > pivot->Price && bar.Number - pivot->BarNumber() >= MinBars;
      bool turn = breakout;
      if (!breakout) {
        if (pivot->IsLowerLow(bar))
          pivot->MoveTo(bar);
        else
          turn = TATRSwingsTool::ReversalUp(bar, *pivot);
      }
      if (turn) {
        lastLow = pivot->Price;
        if (append)
          list.Add(std::move(owned));
        owned = TPivot::CreateHigh(bar, OnCloses);
        pivot = owned.get();
        append = true;
      }
    } else {
      const bool breakout = bar.Low < lastLow && lastLow < pivot->Price && bar.Number - pivot->BarNumber() >= MinBars;
      bool turn = breakout;
      if (!breakout) {
        if (pivot->IsHigherHigh(bar))
          pivot->MoveTo(bar);
        else
          turn = TATRSwingsTool::ReversalDown(bar, *pivot);
      }
      if (turn) {
        lastHigh = pivot->Price;
        if (append)
          list.Add(std::move(owned));
        owned = TPivot::CreateLow(bar, OnCloses);
        pivot = owned.get();
        append = true;
      }
    }
  }
  if (append)
    list.Add(std::move(owned));
}

void TATRSwingsTool::TwoPivots(TPivotList& list)
{
  if (barCount_ < 1)
    return;
  const TBar& first = BarAt(1);
  const TBar& last = BarAt(barCount_);
  if (last.Close > first.Close) {
    list.Add(TPivot::CreateLow(first, false));
    list.Add(TPivot::CreateHigh(last, false));
  } else {
    list.Add(TPivot::CreateHigh(first, false));
    list.Add(TPivot::CreateLow(last, false));
  }
}

std::unique_ptr<TPivotList> TATRSwingsTool::Compute(const TSwingParams& params)
{
  MinBars = params.MinBars;
  OnCloses = false;
  ATRFactor = params.ATRFactor;
  ATRLength = params.ATRLength;
  auto list = std::make_unique<TPivotList>();
  if (barCount_ < 1)
    return list;
  // Length 14 needs at least 24 bars; with 23, or when the ATR cannot be computed, the result is
  // the two-pivot fallback.
  if (barCount_ - 10 < ATRLength || !FillATR(ATRLength)) {
    TwoPivots(*list);
    return list;
  }
  std::unique_ptr<TPivot> first =
      FirstPivotIsLow() ? TPivot::CreateLow(BarAt(1), false) : TPivot::CreateHigh(BarAt(1), false);
  Walk(*list, 2, true, first.release());
  atr_.reset();
  return list;
}

void TATRSwingsTool::Extend(TSwings& swings)
{
  if (!FillATR(swings.ATRLength())) {
    ShowMessageBox(QStringLiteral("ATR Length not valid."));
    return;
  }
  ATRFactor = swings.ATRFactor();
  ATRLength = swings.ATRLength();
  // The base reads the update minimum and the closes setting, then calls the virtual Walk, which
  // uses the ATR and factor set above.
  TSwingsTool::Extend(swings);
  atr_.reset();
}
