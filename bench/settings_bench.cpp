// Reading list sections of the settings file.

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QFile>
#include <QStringList>

#include "benchroot.h"
#include "core/files/directories.h"
#include "core/settings/qvinifile.h"

namespace {

// A list section of n items among a few other sections; the time should grow
// by the factor of the sizes.
void BM_LoadIniList(benchmark::State& state)
{
  const int n = int(state.range(0));
  TBenchRoot root;
  QByteArray text = "[Livedata]\r\nBarCount=100\r\n[Symbols]\r\n";
  for (int i = 0; i < n; ++i)
    text += "Symbol" + QByteArray::number(i) + "=X\r\n";
  text += "[List]\r\nSorted=1\r\n";
  for (int i = 0; i < n; ++i)
    text += QByteArray::number(i) + "=item " + QByteArray::number(i) + "\r\n";
  text += "last item=" + QByteArray::number(n - 1) + "\r\n";
  QFile ini(GetIniPath());
  if (!root.Ok() || !ini.open(QIODevice::WriteOnly) || ini.write(text) != text.size()) {
    state.SkipWithError("cannot write the settings file");
    return;
  }
  ini.close();
  QStringList items;
  for (auto _ : state) {
    benchmark::DoNotOptimize(LoadIniList(QStringLiteral("List"), items));
    if (items.size() != n)
      state.SkipWithError("the list did not load whole");
  }
  state.SetComplexityN(n);
}
BENCHMARK(BM_LoadIniList)->Arg(4000)->Arg(32000)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace

BENCHMARK_MAIN();
