// Painting many bars: one line per bar against one line per pixel column.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <cmath>
#include <vector>

#include "chart/box/columnreduce.h"

namespace {

constexpr int kWidth = 1000;
constexpr int kHeight = 400;

std::vector<TBarValues> MakeBars(int n)
{
  std::vector<TBarValues> bars(static_cast<size_t>(n));
  float price = 100;
  for (int i = 0; i < n; ++i) {
    const float open = price;
    price += std::sin(i * 0.37f) * 0.8f;
    bars[size_t(i)] = {open, std::max(open, price) + 0.5f, std::min(open, price) - 0.5f, price};
  }
  return bars;
}

// Spreads n bars over the columns 0 to 999; with n = 100,000, bar 250 falls in column 2 and each
// column gets 100 bars. The product is 64 bits wide so that larger counts cannot overflow it.
int32_t Column(int i, int n) { return int32_t(int64_t(i) * kWidth / n); }
// Maps price 130 to row 0 and price 70 to row 400, so the starting price of 100 lies at row 200.
double Row(float price) { return (130.0 - price) * kHeight / 60.0; }

void BM_DrawEveryBar(benchmark::State& state)
{
  const int n = int(state.range(0));
  const auto bars = MakeBars(n);
  QImage image(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    QPainter painter(&image);
    for (int i = 0; i < n; ++i) {
      const double x = Column(i, n);
      painter.drawLine(QLineF(x, Row(bars[size_t(i)].high), x, Row(bars[size_t(i)].low)));
    }
  }
  state.SetItemsProcessed(state.iterations() * n);
}

void BM_DrawReducedColumns(benchmark::State& state)
{
  const int n = int(state.range(0));
  const auto bars = MakeBars(n);
  QImage image(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
  std::vector<TColumnBar> columns;
  TLineBatch batch;
  for (auto _ : state) {
    QPainter painter(&image);
    ReduceColumns(
        0, n - 1, [n](int32_t i) { return Column(i, n); }, [&](int32_t i) { return bars[size_t(i)]; },
        columns);
    for (const TColumnBar& c : columns)
      batch.Add(c.column, Row(c.high), c.column, Row(c.low));
    // The lines are only gathered until here, so the flush has to come while the painter is still
    // alive.
    batch.Flush(painter);
  }
  // Counts bars rather than columns, so the rate compares directly with BM_DrawEveryBar.
  state.SetItemsProcessed(state.iterations() * n);
}

}  // namespace

BENCHMARK(BM_DrawEveryBar)->Arg(1000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawReducedColumns)->Arg(1000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
