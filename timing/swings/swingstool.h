#pragma once
// Swing detection: the percent detector and the ATR detector, each computing a
// whole pivot list from a swing definition or extending a swing file over the
// bars after its last pivot. A detector is made for one run and holds no state
// between runs.

#include <cstdint>
#include <memory>

#include "core/data/pricearray.h"
#include "core/store/swingsrec.h"
#include "timing/swings/pivot.h"

class TChart;
class TSwings;

class TSwingsTool {
public:
  explicit TSwingsTool(const TChart* chart);
  virtual ~TSwingsTool() = default;

  // The bar confirms the low (high) pivot: a swing the other way has begun.
  virtual bool ReversalUp(const TBar& bar, const TPivot& lowPivot);
  virtual bool ReversalDown(const TBar& bar, const TPivot& highPivot);
  // The pivot state machine from firstBar to the last real bar, starting on
  // the current, unconfirmed pivot. With append set the walk owns the pivot
  // and adds it to the list when it is left and at the end; with append clear
  // the pivot already stands in the list and is moved in place.
  virtual void Walk(TPivotList& list, int32_t firstBar, bool append, TPivot* pivot);
  virtual std::unique_ptr<TPivotList> Compute(const TSwingParams& params);
  virtual void Extend(TSwings& swings);

  int32_t FirstUpReversalBar();
  int32_t FirstDownReversalBar();
  bool FirstPivotIsLow();

  float Fraction = 0;
  int32_t MinBars = 1;
  bool OnCloses = false;

protected:
  const TBar& BarAt(int32_t n) const
  {
    return n >= 1 && n <= barCount_ ? bars_[n - 1] : OutsideBar(n);
  }
  const TBar& OutsideBar(int32_t n) const;
  // Whether x is at least as high (low) as the pivot's measure on every bar
  // strictly between the pivot and barNo. The running extreme is kept between
  // calls, so a walk costs one pass over the bars.
  bool NotBelowBetween(const TPivot& pivot, int32_t barNo, float x) { return Between(pivot, barNo, x, true); }
  bool NotAboveBetween(const TPivot& pivot, int32_t barNo, float x) { return Between(pivot, barNo, x, false); }
  void PrepareExtend(TSwings& swings);

  const TChart* chart_;
  const TBar* bars_ = nullptr;  // bar 1 of the chart's contiguous bars
  int32_t barCount_ = 0;

private:
  struct TBetween {
    int32_t pivotBar = -1;
    bool onCloses = false;
    bool high = false;
    int32_t coveredTo = 0;  // bars pivotBar + 1 .. coveredTo are in value
    float value = 0;
    bool any = false;
  };
  bool Between(const TPivot& pivot, int32_t barNo, float x, bool wantHigh)
  {
    TBetween& b = between_;
    // The usual case in a walk: the same pivot, one bar further.
    if (b.pivotBar == pivot.BarNumber() && b.high == wantHigh && b.onCloses == pivot.OnCloses() &&
        b.coveredTo == barNo - 2 && barNo - 1 <= barCount_ && barNo - 1 > b.pivotBar && barNo >= 2) {
      const TBar& bar = bars_[barNo - 2];
      const float m = b.onCloses ? bar.Close : (wantHigh ? bar.High : bar.Low);
      if (!b.any || (wantHigh ? m > b.value : m < b.value)) {
        b.value = m;
        b.any = true;
      }
      b.coveredTo = barNo - 1;
      return wantHigh ? !(x < b.value) : !(x > b.value);
    }
    return BetweenSlow(pivot, barNo, x, wantHigh);
  }
  bool BetweenSlow(const TPivot& pivot, int32_t barNo, float x, bool wantHigh);
  TBetween between_;
};

class TATRSwingsTool : public TSwingsTool {
public:
  explicit TATRSwingsTool(const TChart* chart);

  bool ReversalUp(const TBar& bar, const TPivot& lowPivot) override;
  bool ReversalDown(const TBar& bar, const TPivot& highPivot) override;
  void Walk(TPivotList& list, int32_t firstBar, bool append, TPivot* pivot) override;
  std::unique_ptr<TPivotList> Compute(const TSwingParams& params) override;
  void Extend(TSwings& swings) override;

  // A low on bar 1 and a high on the last real bar when the last close is
  // higher, else the other way round.
  void TwoPivots(TPivotList& list);

  double ATRFactor = 0;
  int32_t ATRLength = 0;

private:
  bool FillATR(int32_t length);
  // The ATR of bar n, when n is a valid item.
  bool ATRAt(int32_t n, double& value) const
  {
    if (!atr_ || n < atrFirstValid_ || n > barCount_)
      return false;
    value = atrItems_[n - 1];
    return true;
  }
  std::unique_ptr<TPriceArray> atr_;
  const float* atrItems_ = nullptr;
  int32_t atrFirstValid_ = 1;
};
