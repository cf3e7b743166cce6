// eSignal feed: quote messages from a ring buffer into 5-minute bars, and a
// history answer of one-minute records built into 5-minute bars.

#include <benchmark/benchmark.h>

#include "core/time/datetime.h"
#include "feeds/esignal/dbc.h"
#include "feeds/esignal/messages.h"
#include "feeds/esignal/series.h"
#include "feeds/esignal/symbolmanager.h"
#include "platform/dbcwire.h"

namespace {

const TDateTime kDay = EncodeDate(2024, 3, 4);

void QuotesToBars(benchmark::State& state)
{
  constexpr int kSymbols = 20;
  constexpr int kMessages = 1000000;
  std::vector<QString> names;
  for (int i = 0; i < kSymbols; ++i)
    names.push_back(QStringLiteral("S%1").arg(i));
  int64_t closed = 0;
  for (auto _ : state) {
    // Building the manager, its 20 builders and the buffer is kept out of the time. Each iteration
    // needs new ones, because the trades start again at the same first second.
    state.PauseTiming();
    TSymbolManager sm;
    sm.NextBarClose = [&closed](TBuildBar&) { ++closed; };
    // Times are fractions of a day, so 1.0 - 1.0 / 86400 is 23:59:59.
    for (int i = 0; i < kSymbols; ++i)
      sm.AddBuilder(names[size_t(i)], 5, i + 1, 1, 0, true, 0, 1.0 - 1.0 / 86400, 0, kDay);
    // The data manager's buffer, filled in rounds that the drain keeps up with.
    TMessageHandler buffer(4000, false);
    // Turns the day count since the Unix epoch into seconds, the unit of the quote times.
    const double t0 = (kDay - kUnixEpochDate) * 86400.0;
    state.ResumeTiming();
    TMessageBlock block;
    TPriceRecord rec;
    // i advances only in the inner loop. Each round queues up to 3,000 messages, fewer than the
    // 4,000 the buffer is made with, and then drains them all on the same thread.
    for (int i = 0; i < kMessages;) {
      for (int k = 0; k < 3000 && i < kMessages; ++k, ++i) {
        dbcwire::TQuoteData q{};
        // Symbols take turns, so each gets one trade per second (20 * 0.05 s), or 300 in a
        // 5-minute bar.
        q.time = t0 + i * 0.05;   // 1,000,000 trades over 14 hours
        q.last = 400000 + (i * 7919) % 2000;
        q.size = 1;
        q.base = '2';
        q.flags = dbcwire::kQuoteTrade;
        buffer.AddMessage(dbcwire::kMsgQuote, names[size_t(i % kSymbols)], reinterpret_cast<uint8_t*>(&q),
                          int32_t(sizeof q));
      }
      while (buffer.TakeMessage(block)) {
        // Cleared for each message so that no field of the previous trade is left over.
        rec = TPriceRecord();
        TranslateMessage(block.type, block.symbol, block.data.data(), block.data.size(), rec);
        sm.ApplyTrade(rec);
      }
    }
  }
  benchmark::DoNotOptimize(closed);
  state.SetItemsProcessed(state.iterations() * kMessages);
}
BENCHMARK(QuotesToBars)->Unit(benchmark::kMillisecond);

void HistoryToBars(benchmark::State& state)
{
  constexpr int kRecords = 500000;
  std::vector<THistoryRecord> recs;
  recs.reserve(kRecords);
  for (int i = 0; i < kRecords; ++i) {
    const double p = 4000 + (i * 31) % 97;
    // Stamps the records 00:01, 00:02 and so on, so five of them span one 5-minute bar.
    recs.push_back({kDay + (i + 1) / 1440.0, p, p + 1, p - 1, p + 0.5, 10});
  }
  esignal::TSeriesManager manager;
  TSeriesRequest r;
  r.Symbol = "ES";
  r.Kind = 1;
  r.Interval = 5;
  r.AllDay = true;
  r.SessionEnd = 1.0 - 1.0 / 86400;
  // Well above the roughly 100,000 five-minute bars that 500,000 minutes can make.
  r.BarCount = kRecords;
  for (auto _ : state) {
    // A new series and bar list for each pass, so no pass builds on the bars of another.
    esignal::TSeries series(manager, r, 1);
    std::vector<TBar> bars;
    series.BuildIntraday(recs, bars, recs.back().Time + 1.0);
    benchmark::DoNotOptimize(bars.data());
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(HistoryToBars)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
