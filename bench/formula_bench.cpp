// Formula parsing and scanning over charts generated in memory.

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <memory>
#include <vector>

#include "analysis/hits.h"
#include "core/data/barlist.h"
#include "core/data/chart.h"
#include "formulas/language/formula.h"

namespace {

class TBenchChart : public TChart {
public:
  // Fills the chart with a repeatable random walk. step is the bar spacing in days: 1.0 for daily
  // bars, 1.0 / 288 for 5-minute bars. The multiplication spreads neighbouring seeds, so charts 1
  // and 2 do not start from nearly the same state.
  TBenchChart(int count, uint32_t seed, double step)
  {
    auto list = std::make_unique<TBarList>();
    uint32_t x = seed * 2654435761u + 1;
    float close = 100.0f;
    for (int i = 1; i <= count; ++i) {
      x = x * 1664525u + 1013904223u;
      // Takes bits 8 to 23 of the state, as the lowest bits of such a generator repeat quickly,
      // and scales them to a move of -1 to +1: 0 gives -1 and 0xFFFF gives +1.
      const float move = (float((x >> 8) & 0xFFFF) / 65535.0f - 0.5f) * 2.0f;
      TBar b;
      b.Date = 40000.0 + i * step;
      b.Open = close;
      // Held at 1 or more, so the low, 0.5 under the body, stays positive.
      close = std::max(1.0f, close + move);
      b.Close = close;
      b.High = std::max(b.Open, b.Close) + 0.5f;
      b.Low = std::min(b.Open, b.Close) - 0.5f;
      // Cycles through 1,000 to 1,099, so the breakout formula's VO > 1050 holds on 49 of every
      // 100 bars.
      b.Volume = 1000.0f + float(i % 100);
      list->AddBar(b);
    }
    SetBars(std::move(list));
  }
};

const char* const kTypical = "(CL > MA(50,C,0,0)) AND (RSI(14,0) < 30)";

// 500 charts of 5,000 bars, 2.5 million in all, each with its own seed. They are built on the
// first call, which the benchmarks make before their timed loop, and are shared from then on.
const std::vector<std::unique_ptr<TBenchChart>>& DailyCharts()
{
  static const std::vector<std::unique_ptr<TBenchChart>> charts = [] {
    std::vector<std::unique_ptr<TBenchChart>> v;
    for (int i = 0; i < 500; ++i)
      v.push_back(std::make_unique<TBenchChart>(5000, uint32_t(i + 1), 1.0));
    return v;
  }();
  return charts;
}

// 100,000 bars at 288 a day cover about 347 days.
TBenchChart& IntradayChart()
{
  static TBenchChart chart(100000, 7u, 1.0 / 288.0);
  return chart;
}

// No chart is bound, so this times the definition alone. The same name is defined again on each
// pass in one set of variables.
void BM_ParseTypicalFormula(benchmark::State& state)
{
  TVariables ns;
  for (auto _ : state)
    benchmark::DoNotOptimize(ns.DefineFormula(QStringLiteral("F = ") + QString::fromLatin1(kTypical)));
}
BENCHMARK(BM_ParseTypicalFormula);

// Times what a scan costs for each chart: a new set of variables, the binding, the parse and the
// evaluation. The text is parsed 500 times per iteration, yet the rate counts bars only.
void ScanCharts(benchmark::State& state, const char* text)
{
  const auto& charts = DailyCharts();
  int64_t bars = 0;
  for (auto _ : state) {
    for (const auto& c : charts) {
      TVariables ns;
      // The chart is bound before the formula is defined; the other scans keep this order too.
      ns.SetChart(c.get());
      TFormula* f = ns.DefineFormula(QStringLiteral("F = ") + QString::fromLatin1(text));
      THits hits;
      ScanFormula(f, hits);
      benchmark::DoNotOptimize(hits.Count());
      bars += c->BarCount();
    }
  }
  state.counters["bars/s"] = benchmark::Counter(double(bars), benchmark::Counter::kIsRate);
}

void BM_ScanTypical500Daily(benchmark::State& state) { ScanCharts(state, kTypical); }
BENCHMARK(BM_ScanTypical500Daily)->Unit(benchmark::kMillisecond);

void BM_ScanCloseAboveOpen500Daily(benchmark::State& state) { ScanCharts(state, "CL > OP"); }
BENCHMARK(BM_ScanCloseAboveOpen500Daily)->Unit(benchmark::kMillisecond);

// A formula that is evaluated bar by bar (HH reads a range of bars).
void BM_ScanBreakout500Daily(benchmark::State& state) { ScanCharts(state, "CL > HH(20,1) AND VO > 1050"); }
BENCHMARK(BM_ScanBreakout500Daily)->Unit(benchmark::kMillisecond);

// The hand-written loop that CL > OP stands for.
void BM_HandLoopCloseAboveOpen500Daily(benchmark::State& state)
{
  const auto& charts = DailyCharts();
  int64_t bars = 0;
  for (auto _ : state) {
    for (const auto& c : charts) {
      THits hits;
      const int32_t n = c->BarCount();
      // Bars are numbered from 1 to BarCount(), both included.
      for (int32_t b = 1; b <= n; ++b)
        if (c->Close(b) > c->Open(b))
          hits.Add(b, 1);
      benchmark::DoNotOptimize(hits.Count());
      bars += n;
    }
  }
  state.counters["bars/s"] = benchmark::Counter(double(bars), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_HandLoopCloseAboveOpen500Daily)->Unit(benchmark::kMillisecond);

void BM_ScanTypicalIntraday100k(benchmark::State& state)
{
  TBenchChart& chart = IntradayChart();
  for (auto _ : state) {
    TVariables ns;
    ns.SetChart(&chart);
    TFormula* f = ns.DefineFormula(QStringLiteral("F = ") + QString::fromLatin1(kTypical));
    THits hits;
    ScanFormula(f, hits);
    benchmark::DoNotOptimize(hits.Count());
  }
}
BENCHMARK(BM_ScanTypicalIntraday100k)->Unit(benchmark::kMillisecond);

// Bind, load 20 formula files, define a condition and evaluate it at the last bar.
void BM_PortfolioPath500(benchmark::State& state)
{
  QTemporaryDir dir;
  for (int i = 0; i < 20; ++i) {
    // The number is padded to two digits, so i = 3 gives F03.FOR, matching the formula name F03
    // used in the alert below.
    QFile f(dir.path() + QStringLiteral("/F%1.FOR").arg(i, 2, 10, QLatin1Char('0')));
    if (!f.open(QIODevice::WriteOnly))
      state.SkipWithError("cannot write formula files");
    // File 3 holds "Len: 13" and "F03: CL > MA(Len,C,0,0) AND RSI(14,0) > 33". Each file defines a
    // Len of its own value, 10 to 29.
    f.write(QStringLiteral("// file %1\nLen: %2\nF%3: CL > MA(Len,C,0,0) AND RSI(14,0) > %4\n")
                .arg(i)
                .arg(10 + i)
                .arg(i, 2, 10, QLatin1Char('0'))
                .arg(30 + i)
                .toUtf8());
  }
  const auto& charts = DailyCharts();
  for (auto _ : state) {
    for (const auto& c : charts) {
      TVariables ns;
      ns.SetChart(c.get());
      ns.LoadFormulaFiles(dir.path(), [](const QString&) {});
      // Uses three of the twenty loaded formulas, so the files have to be loaded first.
      TFormula* f = ns.DefineFormula(QStringLiteral("Alert = F03 OR F07 OR F19"));
      benchmark::DoNotOptimize(f->GetValue());
    }
  }
  state.counters["charts/s"] =
      benchmark::Counter(double(state.iterations()) * double(charts.size()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PortfolioPath500)->Unit(benchmark::kMillisecond);

// Growth with the size of the input: each pair of sizes should differ in time by
// the factor of the sizes.

TBenchChart& SmallChart()
{
  static TBenchChart chart(50, 3u, 1.0);
  return chart;
}

// One file of n formulas, each using the one before.
void BM_LoadChainedFile(benchmark::State& state)
{
  const int n = int(state.range(0));
  QTemporaryDir dir;
  QFile f(dir.path() + QStringLiteral("/Chain.FOR"));
  if (!f.open(QIODevice::WriteOnly)) {
    state.SkipWithError("cannot write the formula file");
    return;
  }
  QByteArray text = "// a chain\nF0: CL\n";
  // Each line refers to the one above it: F1: F0 + 1, F2: F1 + 1. The closing name Chain depends
  // on all n formulas, and its lookup is what the loop keeps.
  for (int i = 1; i < n; ++i)
    text += QStringLiteral("F%1: F%2 + 1\n").arg(i).arg(i - 1).toUtf8();
  text += QStringLiteral("Chain: F%1\n").arg(n - 1).toUtf8();
  f.write(text);
  // Closed before the loop, so the buffered text is on disk when the loader opens the file.
  f.close();
  for (auto _ : state) {
    TVariables ns;
    ns.SetChart(&SmallChart());
    ns.LoadFormulaFiles(dir.path(), [](const QString&) {});
    benchmark::DoNotOptimize(ns.Find(QStringLiteral("Chain")));
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * text.size());
  // Gives n to the library, which fits the growth from the registered sizes, here 1,000 and 8,000.
  state.SetComplexityN(n);
}
BENCHMARK(BM_LoadChainedFile)->Arg(1000)->Arg(8000)->Unit(benchmark::kMillisecond)->Complexity();

// A folder of n files, each using the one before.
void BM_LoadChainedFolder(benchmark::State& state)
{
  const int n = int(state.range(0));
  QTemporaryDir dir;
  for (int i = 0; i < n; ++i) {
    // Five digits make the names sort in number order, G00002 before G00010, which is also the
    // order in which the formulas depend on each other.
    QFile f(dir.path() + QStringLiteral("/G%1.FOR").arg(i, 5, 10, QLatin1Char('0')));
    if (!f.open(QIODevice::WriteOnly)) {
      state.SkipWithError("cannot write formula files");
      return;
    }
    f.write(i == 0 ? QByteArray("G00000: CL\n")
                   : QStringLiteral("G%1: G%2 + 1\n").arg(i, 5, 10, QLatin1Char('0')).arg(i - 1, 5, 10, QLatin1Char('0')).toUtf8());
  }
  for (auto _ : state) {
    TVariables ns;
    ns.SetChart(&SmallChart());
    ns.LoadFormulaFiles(dir.path(), [](const QString&) {});
    benchmark::DoNotOptimize(ns.Count());
  }
  state.SetComplexityN(n);
}
BENCHMARK(BM_LoadChainedFolder)->Arg(500)->Arg(4000)->Unit(benchmark::kMillisecond)->Complexity();

// One formula of about n bytes: a long sum of prices and numbers.
void BM_ParseLongFormula(benchmark::State& state)
{
  const int n = int(state.range(0));
  QString text = QStringLiteral("CL");
  // Adds " - 1.5" and " + OP" in turn, 11 characters a pair, until the text has n characters; it
  // can end up to 5 over. With n = 100,000 that is about 18,000 terms.
  for (int i = 0; text.size() < n; ++i)
    text += i % 2 ? QStringLiteral(" + OP") : QStringLiteral(" - 1.5");
  TVariables ns;
  ns.SetChart(&SmallChart());
  for (auto _ : state)
    benchmark::DoNotOptimize(ns.DefineFormula(QStringLiteral("Long = ") + text));
  // Characters count as bytes here because the text is plain ASCII.
  state.SetBytesProcessed(int64_t(state.iterations()) * text.size());
  state.SetComplexityN(n);
}
BENCHMARK(BM_ParseLongFormula)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace

BENCHMARK_MAIN();
