#pragma once
// The base of swing managers over pivots a test places itself: no swing files,
// series 1 primary, no reference; a kind gives HasPrimary, LastSeries,
// LastSwingIndex and GetSwing.

#include "core/data/chart.h"
#include "timing/swings/swingsmanager.h"

class TGivenSwings : public TSwingsManager {
public:
  TGivenSwings(TChart* chart, int32_t degrees) : TSwingsManager(nullptr, nullptr)
  {
    SizeDegrees(degrees);
    AttachChart(chart);
  }

  void Load() override {}
  int32_t PrimaryId() const override { return 0; }
  int32_t ReferenceId() const override { return 0; }
  void DefaultSeries(int32_t& p, int32_t& r) override { p = 1, r = -1; }
  void SelectPrimary(int32_t) override {}
  void SelectReference(int32_t) override {}
  void ClearPrimary() override {}
  void ClearReference() override {}
  bool HasReference() const override { return false; }
  int32_t FirstSeries() const override { return 1; }
  const TBar* SwingBar(int32_t n, int32_t i) const override { return GetSwing(n, i).Bar; }
};
