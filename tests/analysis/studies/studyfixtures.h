#pragma once
// Charts of bars given by hand or generated, and a swing manager whose pivots
// are placed by hand, for the study tests.

#include <memory>
#include <random>
#include <vector>

#include "analysis/hits.h"
#include "analysis/study.h"
#include "core/data/barlist.h"
#include "core/data/chart.h"
#include "support/givenswings.h"
#include "timing/swings/swingsmanager.h"

struct TOHLC {
  float o, h, l, c;
};

// Bars dated start, start + 1, ... (calendar days).
class TStudyChart : public TChart {
public:
  explicit TStudyChart(const std::vector<TOHLC>& bars, TDateTime start = 45292.0)
  {
    auto list = std::make_unique<TBarList>();
    list->SetIntervalAndFormat('D', 2);
    int32_t n = 0;
    for (const TOHLC& b : bars) {
      TBar bar;
      bar.Date = start + n;
      bar.Open = b.o;
      bar.High = b.h;
      bar.Low = b.l;
      bar.Close = b.c;
      bar.Volume = 100;
      bar.SetNumber(++n);
      list->AddBar(bar);
    }
    SetBars(std::move(list));
  }
};

// count flat bars: open 10, high 11, low 9, close 10.
inline std::vector<TOHLC> FlatBars(int count)
{
  return std::vector<TOHLC>(size_t(count), TOHLC{10, 11, 9, 10});
}

// A seeded random walk with ranges that vary a lot, so every set-up fires
// somewhere.
inline std::vector<TOHLC> WalkBars(int count, unsigned seed = 7)
{
  std::mt19937 gen(seed);
  std::uniform_real_distribution<float> step(-1.0f, 1.0f), spread(0.05f, 2.0f), frac(0.0f, 1.0f);
  std::vector<TOHLC> bars;
  float close = 100;
  for (int i = 0; i < count; ++i) {
    const float drift = (i / 400) % 2 == 0 ? 0.15f : -0.15f;
    const float o = close + step(gen) * 0.5f;
    close = std::max(5.0f, o + step(gen) + drift);
    const float r = spread(gen) * (frac(gen) < 0.1f ? 3.0f : 1.0f);
    const float h = std::max(o, close) + r * frac(gen);
    const float l = std::min(o, close) - r * frac(gen);
    if (frac(gen) < 0.03f) {  // a wide bar that opens at one end and closes at the other
      const float w = 4 * r + 1;
      const bool down = frac(gen) < 0.5f;
      bars.push_back({down ? o + w : o - w, o + w, o - w, down ? o - w : o + w});
      close = bars.back().c;
      continue;
    }
    bars.push_back({o, h, l, close});
  }
  return bars;
}

// Pivots of degree 1 (and 2) placed at given bars.
class THandSwings : public TGivenSwings {
public:
  struct TPivotAt {
    int32_t bar;
    bool high;
  };
  explicit THandSwings(TChart* chart) : TGivenSwings(chart, 4) {}
  std::vector<TPivotAt> series[5];

  bool HasPrimary() const override { return !series[1].empty(); }
  int32_t LastSeries() const override { return 4; }
  int32_t LastSwingIndex(int32_t n) const override
  {
    return n >= 1 && n <= 4 ? int32_t(series[n].size()) : -1;
  }
  TSwingPoint GetSwing(int32_t n, int32_t i) const override
  {
    if (n < 1 || n > 4 || i < 1 || i > int32_t(series[n].size()) || !Chart())
      return TSwingPoint();
    const TPivotAt& p = series[n][size_t(i - 1)];
    return MakeSwing(p.bar, p.high, false);
  }
  int32_t SavePrimaryAs(const QString&, bool) override { return -1; }
};

// The hits as (bar, kind) pairs.
inline std::vector<std::pair<int32_t, int>> HitList(const THits& hits)
{
  std::vector<std::pair<int32_t, int>> out;
  for (int i = 0; i < hits.Count(); ++i)
    out.emplace_back(hits.Item(i).Bar, hits.Item(i).Kind);
  return out;
}

// The hits that Evaluate gives bar by bar, as the default Scan adds them.
inline std::vector<std::pair<int32_t, int>> EvaluateHits(TStudy& study, TChart& chart)
{
  std::vector<std::pair<int32_t, int>> out;
  for (int32_t n = 1; n <= chart.BarCount(); ++n)
    if (auto r = study.Evaluate(&chart, n)) {
      if (r->Hit)
        out.emplace_back(r->Hit->Bar, r->Hit->Kind);
      out.emplace_back(n, r->Kind);
    }
  return out;
}
