// Market hours lookups over a file of 1,000 lines (100 blocks of ten lines):
// the sessions of 300 weekdays for a symbol of the last block, as a live chart's
// future bars ask them.
#include <benchmark/benchmark.h>

#include <QByteArray>

#include "core/time/datetime.h"
#include "feeds/hours/markethours.h"

namespace {

QByteArray ThousandLines()
{
  QByteArray text;
  for (int block = 0; block < 100; ++block) {
    text += "=  {62[-17:00,16:15,1]}{62[08:30,15:15,2]}\n";
    for (int year = 2020; year < 2028; ++year)
      text += QByteArray::number(year) + (year % 2 ? "1225H\n" : "1224P {62[08:30,12:15,1]}\n");
    text += ":X" + QByteArray::number(block) + ":S" + QByteArray::number(block) + "*\n";
  }
  return text;
}

void BM_MarketHours300Days(benchmark::State& state)
{
  TMarketHours hours;
  hours.LoadText(ThousandLines());
  const TDateTime first = EncodeDate(2026, 1, 5);
  for (auto _ : state) {
    int open = 0;
    for (int day = 0, weekdays = 0; weekdays < 300; ++day) {
      const TDateTime date = first + day;
      if (DayOfTheWeek(date) == 1 || DayOfTheWeek(date) == 7)
        continue;
      ++weekdays;
      TDateTime start = 0, end = 0;
      bool closed = false;
      if (hours.Lookup("X99", "S99H7", 1, start, end, closed, date) && !closed)
        ++open;
    }
    benchmark::DoNotOptimize(open);
  }
}
BENCHMARK(BM_MarketHours300Days)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
