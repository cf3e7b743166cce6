// Reading large price files through ReadDataFile.

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <memory>

#include "core/data/barlist.h"
#include "core/data/pricefile.h"
#include "tools/pricegen/pricegenerator.h"

namespace {

constexpr int64_t kBars = 1000000;

// The generated files, made once per run.
struct TBenchFiles {
  QTemporaryDir dir;
  bool ok = false;
  TBenchFiles()
  {
    TPriceGenOptions daily;
    daily.seed = 11;
    daily.bars = kBars;
    daily.year = 1950;
    TPriceGenOptions intraday;
    intraday.seed = 12;
    intraday.interval = 'I';
    intraday.minutes = 5;
    intraday.bars = kBars;
    intraday.year = 2010;
    ok = dir.isValid() && WritePriceFile(daily, (dir.path() + "/daily.csv").toStdString()) &&
         WritePriceFile(intraday, (dir.path() + "/intraday.csv").toStdString());
  }
};

TBenchFiles& Files()
{
  static TBenchFiles files;
  return files;
}

void ReadFile(benchmark::State& state, const char* name)
{
  TBenchFiles& files = Files();
  if (!files.ok) {
    state.SkipWithError("cannot write the price files");
    return;
  }
  const QString dir = files.dir.path();
  const double bytes = static_cast<double>(QFileInfo(dir + "/" + name).size());
  int64_t bars = 0;
  for (auto _ : state) {
    TBarList list;
    const int32_t n = ReadDataFile(list, dir, name, static_cast<int32_t>(kBars), 0, 0, "QVI");
    if (n != kBars) {
      state.SkipWithError("short read");
      return;
    }
    bars += n;
    benchmark::DoNotOptimize(list.Bar(n).Close);
  }
  state.counters["bars_per_s"] = benchmark::Counter(static_cast<double>(bars), benchmark::Counter::kIsRate);
  state.counters["MB_per_s"] = benchmark::Counter(
      bytes * static_cast<double>(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
}

void BM_ReadDaily(benchmark::State& state)
{
  ReadFile(state, "daily.csv");
}
void BM_ReadIntraday(benchmark::State& state)
{
  ReadFile(state, "intraday.csv");
}

BENCHMARK(BM_ReadDaily)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadIntraday)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
