#pragma once
// Hand-made swings for the rhythm zone tests: flat daily bars whose prices
// zig-zag between twelve primary pivots, and a swing manager that places the
// primary and the reference pivots on given bars.

#include <utility>
#include <vector>

#include "support/chartfixtures.h"
#include "timing/swings/swingsmanager.h"

// Primary pivots: 1 L100 (bar 1), 2 H120 (4), 3 L108 (9), 4 H130 (11),
// 5 L112 (16), 6 H125 (22), 7 L105 (25), 8 H128 (31), 9 L110 (34),
// 10 H135 (40), 11 L115 (43), 12 H140 (50).
struct TZonePivot {
  int32_t bar;
  char kind;
  float price;
};

inline const std::vector<TZonePivot>& ZonePivots()
{
  static const std::vector<TZonePivot> pivots = {
      {1, 'L', 100},  {4, 'H', 120},  {9, 'L', 108},  {11, 'H', 130}, {16, 'L', 112}, {22, 'H', 125},
      {25, 'L', 105}, {31, 'H', 128}, {34, 'L', 110}, {40, 'H', 135}, {43, 'L', 115}, {50, 'H', 140}};
  return pivots;
}

// Reference pivots on primary pivots 1, 4, 7 and 12.
inline std::vector<int32_t> ZoneReferencePivots() { return {1, 4, 7, 12}; }

// 60 weekday bars from Monday 2024-01-01 with high = low = close on the
// zig-zag through the pivots (flat after the last).
inline std::vector<TFixtureBar> ZoneBars(int count = 60)
{
  const std::vector<TDateTime> days = Weekdays(45292.0, count);
  const std::vector<TZonePivot>& p = ZonePivots();
  std::vector<TFixtureBar> bars;
  for (int b = 1; b <= count; ++b) {
    float v = p.back().price - 0.25f * float(b - p.back().bar);
    for (size_t k = 0; k + 1 < p.size(); ++k)
      if (b >= p[k].bar && b <= p[k + 1].bar) {
        const float f = float(b - p[k].bar) / float(p[k + 1].bar - p[k].bar);
        v = p[k].price + (p[k + 1].price - p[k].price) * f;
        break;
      }
    bars.push_back({days[size_t(b - 1)], v, v, v, v});
  }
  return bars;
}

// Series 1 the primary, series 2 the reference, each a list of (bar, kind).
class TZoneSwings : public TSwingsManager {
public:
  TZoneSwings(TQvChartBox* box, TQvState* state, bool withReference = true) : TSwingsManager(box, state)
  {
    SizeDegrees(2);
    for (const TZonePivot& p : ZonePivots())
      primary.push_back({p.bar, p.kind});
    if (withReference)
      for (int32_t i : ZoneReferencePivots())
        reference.push_back(primary[size_t(i - 1)]);
  }

  std::vector<std::pair<int32_t, char>> primary, reference;

  const std::vector<std::pair<int32_t, char>>* File(int32_t n) const
  {
    return n == 1 ? &primary : n == 2 ? &reference : nullptr;
  }
  void Load() override {}
  int32_t PrimaryId() const override { return 0; }
  int32_t ReferenceId() const override { return 0; }
  void DefaultSeries(int32_t& p, int32_t& r) override
  {
    p = 1;
    r = reference.empty() ? -1 : 2;
  }
  void SelectPrimary(int32_t) override {}
  void SelectReference(int32_t) override {}
  void ClearPrimary() override { primary.clear(); }
  void ClearReference() override { reference.clear(); }
  bool HasPrimary() const override { return !primary.empty(); }
  bool HasReference() const override { return !reference.empty(); }
  QString SeriesName(int32_t n) const override { return n == 1 ? QStringLiteral("Zone primary") : QStringLiteral("Zone reference"); }
  int32_t FirstSeries() const override { return 1; }
  int32_t LastSeries() const override { return 2; }
  int32_t LastSwingIndex(int32_t n) const override
  {
    const auto* f = File(n);
    return f ? int32_t(f->size()) : -1;
  }
  TSwingPoint GetSwing(int32_t n, int32_t i) const override
  {
    const auto* f = File(n);
    if (!f || i < 1 || i > int32_t(f->size()))
      return TSwingPoint();
    const auto& [bar, kind] = (*f)[size_t(i - 1)];
    return MakeSwing(bar, kind == 'H', false);
  }
  const TBar* SwingBar(int32_t n, int32_t i) const override { return GetSwing(n, i).Bar; }
};
