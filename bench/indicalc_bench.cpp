/*
 * Times the Mkt indicator calls over a shared series of a million synthetic bars and, where
 * TESS_PEER_INDICATORS is defined, the calls of a peer library over the same bars in double
 * precision. An own benchmark hands its call to Run, which picks the vector path from the
 * benchmark's argument, times the call and switches the narrow path off again. A peer benchmark
 * goes through Peer, which first lays out the input and output pointers. Both end in Finish, so
 * their bars/s figures compare directly. What goes through Run has to be registered with OURS,
 * which supplies the argument Run reads.
 */
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

#include "platform/indicalc.h"

#if defined(TESS_PEER_INDICATORS)
extern "C" {
#include <indicators.h>
}
#endif

namespace {

constexpr int32_t kBars = 1000000;

struct Prices {
  std::vector<float> high, low, close, volume;
};

// Makes the series on the first call and keeps it. The seed is fixed, so with the same standard
// library each program run times the same prices.
const Prices& SyntheticPrices()
{
  static const Prices p = [] {
    Prices r;
    r.high.resize(kBars);
    r.low.resize(kBars);
    r.close.resize(kBars);
    r.volume.resize(kBars);
    std::mt19937 gen(20240614u);
    std::normal_distribution<float> step(0.0f, 0.5f);
    std::uniform_real_distribution<float> span(0.1f, 2.0f), where(0.0f, 1.0f);
    float price = 100.0f;
    for (int32_t i = 0; i < kBars; ++i) {
      // A random walk held at 1 or more, with steps of 0.5 standard deviation.
      price = std::max(1.0f, price + step(gen));
      const float s = span(gen);
      // The low is set up to s under the price and the high exactly s above the low, so the price
      // lies between them; the close is drawn inside the same range. With price 100, s = 2 and
      // draws of 0.25 and 0.5, the low is 99.5, the high 101.5 and the close 100.5.
      r.low[i] = price - s * where(gen);
      r.high[i] = r.low[i] + s;
      r.close[i] = r.low[i] + s * where(gen);
      r.volume[i] = 1000.0f + 9000.0f * where(gen);
    }
    return r;
  }();
  return p;
}

// Output series of one benchmark, kept apart from the inputs.
struct Outputs {
  // a has to stay first: members are initialised in order, and the others copy it. Each holds a
  // million floats, 4 MB.
  std::vector<float> a = std::vector<float>(kBars), b = a, c = a, d = a, e = a;
};

void Finish(benchmark::State& state)
{
  // kIsRate divides the total by the measured time: 100 iterations in 0.5 s give 200 million
  // bars/s.
  state.counters["bars/s"] = benchmark::Counter(double(state.iterations()) * kBars,
                                                benchmark::Counter::kIsRate);
}

// Argument 1 runs the call on the 128-bit path, as on processors without
// 512-bit vectors.
template <typename F>
void Run(benchmark::State& state, F&& call)
{
  // Allocated before the loop, so the time holds no allocation of output series.
  Outputs o;
  // Set before the loop and switched off after it, as the setting would otherwise carry over into
  // the next benchmark.
  MktUseNarrowVectors(state.range(0) != 0);
  for (auto _ : state) {
    benchmark::DoNotOptimize(call(o));
    // Makes the compiler treat the output memory as read, so the stores of the call cannot be
    // dropped.
    benchmark::ClobberMemory();
  }
  MktUseNarrowVectors(false);
  Finish(state);
}

const float* H() { return SyntheticPrices().high.data(); }
const float* L() { return SyntheticPrices().low.data(); }
const float* C() { return SyntheticPrices().close.data(); }
// The cast is needed because MktIndicatorB takes its second series as a non-const pointer. The
// volume is shared, so a call that wrote to it would change the input of later runs.
float* V() { return const_cast<float*>(SyntheticPrices().volume.data()); }


// The number after kBars selects the calculation. Selector 6 takes the period 20 directly, while 8
// and 9 take the kind of average there and their periods through pointers.
void BM_SimpleAverageA6_20(benchmark::State& s) { Run(s, [](Outputs& o) { return MktIndicatorA(C(), o.a.data(), kBars, 6, 20, nullptr, nullptr, 0); }); }
// The lambda passes the address of n, which stays valid because Run returns before n goes out of
// scope.
void BM_ExponentialAverage20(benchmark::State& s) { const int32_t n = 20; Run(s, [&](Outputs& o) { return MktIndicatorA(C(), o.a.data(), kBars, 8, MktMaExponential, &n, nullptr, 0); }); }
void BM_SimpleAverage20(benchmark::State& s) { const int32_t n = 20; Run(s, [&](Outputs& o) { return MktIndicatorA(C(), o.a.data(), kBars, 8, MktMaSimple, &n, nullptr, 0); }); }
void BM_Volatility20(benchmark::State& s) { Run(s, [](Outputs& o) { return MktIndicatorA(C(), o.a.data(), kBars, 7, 20, nullptr, nullptr, 0); }); }
void BM_MaOscillator12_26(benchmark::State& s) { const int32_t f = 12, w = 26; Run(s, [&](Outputs& o) { return MktIndicatorA(C(), o.a.data(), kBars, 9, MktMaExponential, &f, &w, 0); }); }
// MACD 12, 26, 9 as the histogram pane computes it: oscillator, signal, difference.
void BM_Macd12_26_9(benchmark::State& s)
{
  const int32_t f = 12, w = 26, g = 9;
  Run(s, [&](Outputs& o) {
    // The three steps must run in this order, as each reads what the one before wrote. The last
    // argument moves the start past the warm-up: a 26-bar average has its first value at index 25,
    // and a 9-bar average of that at 25 + 8 = 33.
    int32_t r = MktIndicatorA(C(), o.a.data(), kBars, 9, MktMaExponential, &f, &w, 0);
    // The results are joined with OR, so a nonzero code from any step shows in the value returned.
    r |= MktIndicatorA(o.a.data(), o.b.data(), kBars, 8, MktMaExponential, &g, nullptr, 25);
    r |= MktOperatorA(o.a.data(), o.b.data(), o.c.data(), kBars, 3, 33);
    return r;
  });
}
// The same in the library's one pass.
void BM_MacdFused12_26_9(benchmark::State& s)
{
  // Fills the same three series as BM_Macd12_26_9 with one call, so the two rates show what the
  // single pass saves.
  Run(s, [&](Outputs& o) {
    return MktMACD(C(), o.a.data(), o.b.data(), o.c.data(), kBars, MktMaExponential, 12, 26, 9, 25, 0);
  });
}
void BM_RateOfChange10(benchmark::State& s) { Run(s, [](Outputs& o) { return MktIndicatorA(C(), o.a.data(), kBars, 10, 10, nullptr, nullptr, 0); }); }
void BM_PriceRatio10(benchmark::State& s) { Run(s, [](Outputs& o) { return MktIndicatorA(C(), o.a.data(), kBars, 11, 10, nullptr, nullptr, 0); }); }
void BM_Rsi14(benchmark::State& s) { Run(s, [](Outputs& o) { return MktIndicatorA(C(), o.a.data(), kBars, 12, 14, nullptr, nullptr, 0); }); }
void BM_StochasticOfSeries14(benchmark::State& s) { Run(s, [](Outputs& o) { return MktIndicatorA(C(), o.a.data(), kBars, 15, 14, nullptr, nullptr, 0); }); }
// With selector 4 the second pointer is the volume input and the third the output;
// BM_AdaptiveAverage10 uses the same function with other roles.
void BM_ForceIndex(benchmark::State& s) { Run(s, [](Outputs& o) { return MktIndicatorB(C(), V(), o.a.data(), kBars, 4, nullptr, 0, 0, 0, 0); }); }
void BM_Adx14(benchmark::State& s) { Run(s, [](Outputs& o) { return MktIndicatorC(H(), L(), C(), o.a.data(), kBars, 0, 14, 14, nullptr, 0); }); }
void BM_AverageTrueRange14(benchmark::State& s) { Run(s, [](Outputs& o) { return MktIndicatorC(H(), L(), C(), o.a.data(), kBars, 1, MktMaSimple, 14, nullptr, 0); }); }
// The same selector as BM_AverageTrueRange14 with a period of 1, as the average of a single value
// is that value.
void BM_TrueRange(benchmark::State& s) { Run(s, [](Outputs& o) { return MktIndicatorC(H(), L(), C(), o.a.data(), kBars, 1, MktMaSimple, 1, nullptr, 0); }); }
void BM_Cci20(benchmark::State& s) { Run(s, [](Outputs& o) { return MktIndicatorC(H(), L(), C(), o.a.data(), kBars, 2, 20, 0, nullptr, 0); }); }
void BM_QvStochasticK14_3_3(benchmark::State& s) { const int32_t x = 3; Run(s, [&](Outputs& o) { return MktIndicatorC(H(), L(), C(), o.a.data(), kBars, 3, 14, 3, &x, 0); }); }
void BM_Bands(benchmark::State& s) { float up = 1.05f, lo = 0.95f; Run(s, [&](Outputs& o) { return MktIndicatorD(C(), o.a.data(), o.b.data(), &up, &lo, kBars, 0, 0, 0, 0, 0, 0); }); }
// The pointer slots of MktIndicatorD change role with the selector after kBars. With 0, in
// BM_Bands, the second and third are outputs; with 1 the second to fourth are prices and the fifth
// is the output. The casts let shared prices pass through non-const slots.
void BM_CandlesHammer(benchmark::State& s) { Run(s, [](Outputs& o) { return MktIndicatorD(C(), const_cast<float*>(H()), const_cast<float*>(L()), const_cast<float*>(C()), o.a.data(), kBars, 1, 0, 200, 60, 5, 0); }); }
// Differs from BM_CandlesHammer in the first series and in the pattern number, 5 instead of 0.
void BM_CandlesMorningStar(benchmark::State& s) { Run(s, [](Outputs& o) { return MktIndicatorD(L(), const_cast<float*>(H()), const_cast<float*>(L()), const_cast<float*>(C()), o.a.data(), kBars, 1, 5, 200, 60, 5, 0); }); }
void BM_DirectionalIndexes14(benchmark::State& s) { Run(s, [](Outputs& o) { return MktIndicatorD(H(), const_cast<float*>(L()), const_cast<float*>(C()), o.a.data(), o.b.data(), kBars, 2, 14, 0, 0, 0, 0); }); }
void BM_Stochastic14_3_3(benchmark::State& s) { Run(s, [](Outputs& o) { return MktIndicatorD(H(), const_cast<float*>(L()), const_cast<float*>(C()), o.b.data(), o.a.data(), kBars, 4, 14, 3, 3, 0, 0); }); }
void BM_OperatorSum(benchmark::State& s) { Run(s, [](Outputs& o) { return MktOperatorA(H(), L(), o.a.data(), kBars, 0, 0); }); }
void BM_OperatorDifference(benchmark::State& s) { Run(s, [](Outputs& o) { return MktOperatorA(H(), L(), o.a.data(), kBars, 3, 0); }); }
void BM_Hvr10_100(benchmark::State& s) { const int32_t a = 10, b = 100; Run(s, [&](Outputs& o) { return MktHVR(C(), o.a.data(), kBars, &a, &b, 0); }); }
// Fills five series in one call, the reason Outputs holds that many.
void BM_Bollinger20(benchmark::State& s) { Run(s, [](Outputs& o) { return MktBollinger(H(), L(), C(), o.a.data(), o.b.data(), o.c.data(), o.d.data(), o.e.data(), kBars, 0, MktMaSimple, 20, 2, 2, 20, 0); }); }
// The same series and period as BM_SimpleAverageA6_20, with selector 13 in place of 6.
void BM_SimpleAverageA13_20(benchmark::State& s) { Run(s, [](Outputs& o) { return MktIndicatorA(C(), o.a.data(), kBars, 13, 20, nullptr, nullptr, 0); }); }
void BM_TrendFilterA4(benchmark::State& s) { Run(s, [](Outputs& o) { return MktIndicatorA(C(), o.a.data(), kBars, 4, 2, nullptr, nullptr, 0); }); }
void BM_TrendFilterA5(benchmark::State& s) { Run(s, [](Outputs& o) { return MktIndicatorA(C(), o.a.data(), kBars, 5, 2, nullptr, nullptr, 0); }); }
void BM_AdaptiveAverage10(benchmark::State& s)
{
  const int32_t n = 10;
  float scaler = 0.8f;
  // With selector 0 the second pointer is the output and the third the scaler, which must be a
  // variable because the slot is not const.
  Run(s, [&](Outputs& o) { return MktIndicatorB(C(), o.a.data(), &scaler, kBars, 0, &n, 0, 0, 0, 0); });
}
void BM_Regression(benchmark::State& s)
{
  // Gives three numbers instead of a series, so the outputs Run allocates go unused.
  Run(s, [](Outputs&) {
    float slope = 0, intercept = 0, dev = 0;
    return MktRegression(C(), kBars, 0, &slope, &intercept, &dev);
  });
}

// Registers a benchmark twice, as narrow:0 and narrow:1. A plain BENCHMARK would leave Run without
// the argument it reads through state.range(0).
#define OURS(f) BENCHMARK(f)->ArgName("narrow")->Arg(0)->Arg(1)

OURS(BM_SimpleAverageA6_20);
OURS(BM_ExponentialAverage20);
OURS(BM_SimpleAverage20);
OURS(BM_Volatility20);
OURS(BM_MaOscillator12_26);
OURS(BM_Macd12_26_9);
OURS(BM_MacdFused12_26_9);
OURS(BM_RateOfChange10);
OURS(BM_PriceRatio10);
OURS(BM_Rsi14);
OURS(BM_StochasticOfSeries14);
OURS(BM_ForceIndex);
OURS(BM_Adx14);
OURS(BM_AverageTrueRange14);
OURS(BM_TrueRange);
OURS(BM_Cci20);
OURS(BM_QvStochasticK14_3_3);
OURS(BM_Bands);
OURS(BM_CandlesHammer);
OURS(BM_CandlesMorningStar);
OURS(BM_DirectionalIndexes14);
OURS(BM_Stochastic14_3_3);
OURS(BM_OperatorSum);
OURS(BM_OperatorDifference);
OURS(BM_Hvr10_100);
OURS(BM_Bollinger20);
OURS(BM_Regression);
OURS(BM_SimpleAverageA13_20);
OURS(BM_TrendFilterA4);
OURS(BM_TrendFilterA5);
OURS(BM_AdaptiveAverage10);

#if defined(TESS_PEER_INDICATORS)
// The peer library named at configure time, over the same series in its own
// double precision, each item converted once outside the timing.
struct PeerPrices {
  std::vector<double> high, low, close, volume;
};

const PeerPrices& PeerSeries()
{
  static const PeerPrices p = [] {
    const Prices& f = SyntheticPrices();
    return PeerPrices{{f.high.begin(), f.high.end()}, {f.low.begin(), f.low.end()},
                      {f.close.begin(), f.close.end()}, {f.volume.begin(), f.volume.end()}};
  }();
  return p;
}

// One peer call: its inputs by name (h, l, c, v), options and output count.
void Peer(benchmark::State& state, int (*fn)(int, const double* const*, const double*, double* const*),
          const char* inputs, std::vector<double> options, int outputs)
{
  const PeerPrices& p = PeerSeries();
  std::vector<const double*> in;
  // The letters set the order of the inputs: "hlc" gives high, low, close. Any letter other than
  // h, l and c selects the volume.
  for (const char* k = inputs; *k; ++k)
    in.push_back(*k == 'h' ? p.high.data() : *k == 'l' ? p.low.data()
                 : *k == 'c' ? p.close.data() : p.volume.data());
  // Each output is as long as the input, enough for one value per bar with no warm-up left out.
  std::vector<std::vector<double>> out(static_cast<size_t>(outputs), std::vector<double>(kBars));
  std::vector<double*> outPtr;
  // Pointers are taken once out is complete; resizing it or its vectors later would leave them
  // dangling.
  for (auto& o : out)
    outPtr.push_back(o.data());
  for (auto _ : state) {
    benchmark::DoNotOptimize(fn(kBars, in.data(), options.data(), outPtr.data()));
    benchmark::ClobberMemory();
  }
  Finish(state);
}

// {20} makes a list of one option with the value 20, not twenty zeros, because a braced list
// prefers the list constructor.
void BM_PeerSma20(benchmark::State& s) { Peer(s, ti_sma, "c", {20}, 1); }
void BM_PeerEma20(benchmark::State& s) { Peer(s, ti_ema, "c", {20}, 1); }
void BM_PeerApo12_26(benchmark::State& s) { Peer(s, ti_apo, "c", {12, 26}, 1); }
// Three outputs, as in the two own MACD benchmarks.
void BM_PeerMacd12_26_9(benchmark::State& s) { Peer(s, ti_macd, "c", {12, 26, 9}, 3); }
void BM_PeerRoc10(benchmark::State& s) { Peer(s, ti_roc, "c", {10}, 1); }
void BM_PeerRocr10(benchmark::State& s) { Peer(s, ti_rocr, "c", {10}, 1); }
void BM_PeerRsi14(benchmark::State& s) { Peer(s, ti_rsi, "c", {14}, 1); }
void BM_PeerAdx14(benchmark::State& s) { Peer(s, ti_adx, "hlc", {14}, 1); }
void BM_PeerAtr14(benchmark::State& s) { Peer(s, ti_atr, "hlc", {14}, 1); }
// True range has no period; the single 0 just keeps the options pointer on a real element.
void BM_PeerTrueRange(benchmark::State& s) { Peer(s, ti_tr, "hlc", {0}, 1); }
void BM_PeerCci20(benchmark::State& s) { Peer(s, ti_cci, "hlc", {20}, 1); }
void BM_PeerStoch14_3_3(benchmark::State& s) { Peer(s, ti_stoch, "hlc", {14, 3, 3}, 2); }
void BM_PeerDi14(benchmark::State& s) { Peer(s, ti_di, "hlc", {14}, 2); }
void BM_PeerAdd(benchmark::State& s) { Peer(s, ti_add, "hl", {0}, 1); }
void BM_PeerSub(benchmark::State& s) { Peer(s, ti_sub, "hl", {0}, 1); }
// Reads closes only and fills three series, while BM_Bollinger20 takes high, low and close and
// fills five, so the two rates do not measure equal work.
void BM_PeerBbands20(benchmark::State& s) { Peer(s, ti_bbands, "c", {20, 2}, 3); }

// Registered without an argument, since Peer reads none and the narrow path concerns only the Mkt
// calls.
BENCHMARK(BM_PeerSma20);
BENCHMARK(BM_PeerEma20);
BENCHMARK(BM_PeerApo12_26);
BENCHMARK(BM_PeerMacd12_26_9);
BENCHMARK(BM_PeerRoc10);
BENCHMARK(BM_PeerRocr10);
BENCHMARK(BM_PeerRsi14);
BENCHMARK(BM_PeerAdx14);
BENCHMARK(BM_PeerAtr14);
BENCHMARK(BM_PeerTrueRange);
BENCHMARK(BM_PeerCci20);
BENCHMARK(BM_PeerStoch14_3_3);
BENCHMARK(BM_PeerDi14);
BENCHMARK(BM_PeerAdd);
BENCHMARK(BM_PeerSub);
BENCHMARK(BM_PeerBbands20);
#endif

}  // namespace

BENCHMARK_MAIN();
