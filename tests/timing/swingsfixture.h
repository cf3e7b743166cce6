#pragma once
// Charts of given bars and a small swing manager over two swing files, for the
// swing tests.

#include <QString>
#include <memory>
#include <random>
#include <vector>

#include "core/data/barlist.h"
#include "support/chartfixtures.h"
#include "core/data/chart.h"
#include "timing/swings/swings.h"
#include "timing/swings/swingsmanager.h"

struct THLC {
  float high, low, close;
};

// Fixture bars of the turns on the days, each opening at its close.
inline std::vector<TFixtureBar> FixtureBars(const std::vector<THLC>& turns, const std::vector<TDateTime>& days)
{
  std::vector<TFixtureBar> bars;
  for (size_t i = 0; i < turns.size() && i < days.size(); ++i)
    bars.push_back({days[i], turns[i].close, turns[i].high, turns[i].low, turns[i].close});
  return bars;
}

// The same on the weekdays from 2 January 2024.
inline std::vector<TFixtureBar> WeekdayBars(const std::vector<THLC>& turns)
{
  return FixtureBars(turns, Weekdays(45292.0, int(turns.size())));
}

class TSwingChart : public TChart {
public:
  // Bars dated start, start + step, ...; future bars after them when asked.
  explicit TSwingChart(const std::vector<THLC>& bars, char interval = 'D', bool future = false,
                       TDateTime start = 45292.0, double step = 1.0)
      : step_(step), future_(future)
  {
    auto list = std::make_unique<TBarList>();
    list->SetIntervalAndFormat(interval, 0);
    SetBars(std::move(list));
    next_ = start;
    Add(bars);
  }

  void Add(const std::vector<THLC>& bars)
  {
    Bars()->RemoveFutureBars();
    for (const THLC& b : bars) {
      TBar bar;
      bar.Date = next_;
      next_ += step_;
      bar.Open = b.close;
      bar.High = b.high;
      bar.Low = b.low;
      bar.Close = b.close;
      bar.SetNumber(Bars()->RealCount() + 1);
      Bars()->AddBar(bar);
    }
    if (future_)
      Bars()->Finish();
  }

private:
  TDateTime next_;
  double step_;
  bool future_;
};

// A random walk of n bars (seeded), prices around 100.
inline std::vector<THLC> RandomBars(int n, unsigned seed, bool ticks = true)
{
  std::mt19937 rng(seed);
  std::normal_distribution<double> step(0.0, 1.0);
  std::uniform_real_distribution<double> spread(0.0, 1.5);
  std::vector<THLC> bars;
  double close = 100;
  for (int i = 0; i < n; ++i) {
    close = std::max(5.0, close + step(rng));
    double high = close + spread(rng), low = close - spread(rng);
    if (ticks) {  // quarter ticks, so that ties happen
      high = std::round(high * 4) / 4;
      low = std::round(low * 4) / 4;
      close = std::round(close * 4) / 4;
    }
    bars.push_back({float(high), float(std::min(low, close)), float(close)});
    bars.back().high = std::max(bars.back().high, bars.back().close);
  }
  return bars;
}

// Turning points at bars 1 (L), 4 (H), 9 (L), 11 (H), 16 (L) and 20 (H, the
// open last pivot); highs and lows half a point around the close. With one
// calendar day per bar from a Wednesday (45294), bar 20 is a Monday.
inline std::vector<THLC> Turns()
{
  const int at[] = {1, 4, 9, 11, 16, 20};
  const float price[] = {100, 130, 105, 125, 95, 120};
  std::vector<THLC> bars;
  for (int k = 0; k < 5; ++k)
    for (int b = at[k]; b < at[k + 1]; ++b) {
      const float v = price[k] + (price[k + 1] - price[k]) * float(b - at[k]) / float(at[k + 1] - at[k]);
      bars.push_back({v + 0.5f, v - 0.5f, v});
    }
  bars.push_back({120.5f, 119.5f, 120});
  return bars;
}

// Series 1 is the primary file, series 2 the reference file.
class TTestSwingsManager : public TSwingsManager {
public:
  TTestSwingsManager() : TSwingsManager(nullptr, nullptr) { SizeDegrees(2); }
  using TSwingsManager::TSwingsManager;

  std::unique_ptr<TSwings> primary, reference;

  TSwings* File(int32_t n) const { return n == 1 ? primary.get() : n == 2 ? reference.get() : nullptr; }

  void Load() override {}
  int32_t PrimaryId() const override { return primary ? primary->SwingsNo() : 0; }
  int32_t ReferenceId() const override { return reference ? reference->SwingsNo() : 0; }
  void DefaultSeries(int32_t& p, int32_t& r) override
  {
    p = primary ? 1 : -1;
    r = reference ? 2 : -1;
  }
  void SelectPrimary(int32_t) override {}
  void SelectReference(int32_t) override {}
  void ClearPrimary() override { primary.reset(); }
  void ClearReference() override { reference.reset(); }
  bool HasPrimary() const override { return primary && primary->PivotCount() > 0; }
  bool HasReference() const override { return reference != nullptr; }
  int32_t FirstSeries() const override { return 1; }
  int32_t LastSeries() const override { return 2; }
  int32_t LastSwingIndex(int32_t n) const override
  {
    const TSwings* f = File(n);
    return f ? f->PivotCount() : -1;
  }
  TSwingPoint GetSwing(int32_t n, int32_t i) const override
  {
    const TSwings* f = File(n);
    const TPivot* p = f ? f->Pivot(i) : nullptr;
    if (!p || !Chart())
      return TSwingPoint();
    return MakeSwing(Chart()->BarOfDate(p->Date()), p->IsHigh(), p->OnCloses());
  }
  const TBar* SwingBar(int32_t n, int32_t i) const override { return GetSwing(n, i).Bar; }
  bool PrimaryUseCloses() const override { return primary && primary->UseCloses(); }
  int32_t SavePrimaryAs(const QString& name, bool) override
  {
    return primary ? primary->SaveAs(Chart() ? Chart()->ChartNo() : 0, name) : -1;
  }
};
