#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "analysis/calc/calcatr.h"
#include "analysis/calc/indicatorcalcs.h"
#include "core/data/pricearray.h"
#include "support/testchart.h"
#include "support/testsupport.h"

namespace {

constexpr float kSentinel = -777.0f;

// A zigzag of 60 bars with volume and open interest, no two bars alike.
std::vector<THLCBar> Zigzag(int n = 60)
{
  std::vector<THLCBar> bars;
  for (int i = 0; i < n; ++i) {
    const float c = 50 + 6 * std::sin(i * 0.45f) + 0.1f * i;
    bars.push_back({c - 0.3f, c + 1.0f + 0.05f * (i % 4), c - 1.2f, c, 1000.0f + 37 * i,
                    500.0f + 11 * i});
  }
  return bars;
}

TPriceArray Marked(int32_t n)
{
  TPriceArray a(n);
  for (int32_t i = 1; i <= n; ++i)
    a.SetItem(i, kSentinel);
  return a;
}

// Each procedure's outputs and their first valid items; the item there and
// every later one was written.
TEST(IndicatorCalcs, FirstValidItemsAreWritten)
{
  const TMemChart chart(Zigzag());
  const int32_t n = chart.BarCount();
  struct Case {
    const char* name;
    std::function<bool(std::vector<TPriceArray>&)> run;
    std::vector<int32_t> firsts;
  };
  const std::vector<Case> cases = {
      {"ADX 5", [&](auto& o) { return CalcADX(chart, o[0], n, 5, 5); }, {11}},
      {"CCI 5", [&](auto& o) { return CalcCCI(chart, o[0], n, 5); }, {10}},
      {"CCI 5 with average 3", [&](auto& o) { return CalcCCIWithEMA(chart, o[0], o[1], n, 5, 3); }, {10, 13}},
      {"DI 5", [&](auto& o) { return CalcDI(chart, o[0], o[1], n, 5); }, {6, 6}},
      {"ADX and DI 5", [&](auto& o) { return CalcADXAndDI(chart, o[0], o[1], o[2], n, 5); }, {11, 6, 6}},
      {"stochastic 5,3,3", [&](auto& o) { return CalcStochasticK(chart, o[0], o[1], n, 5, 3, 3); }, {8, 11}},
      {"Qv stochastic 5,3,3,4", [&](auto& o) { return CalcQvStochastic(chart, o[0], o[1], n, 5, 3, 3, 4); }, {11, 15}},
      {"RSI 13", [&](auto& o) { return CalcRSI(chart, o[0], n, 13); }, {14}},
      {"RSI 13 with average 5", [&](auto& o) { return CalcRSIWithMA(chart, o[0], o[1], n, 13, 5); }, {14, 19}},
      {"ROC 4", [&](auto& o) { return CalcROC(chart, o[0], o[1], n, 4); }, {5, 5}},
      {"Qv oscillator 5,4,3,2", [&](auto& o) { return CalcQvOscillator(chart, o[0], o[1], o[2], n, 5, 4, 3, 2); }, {9, 12, 14}},
      {"VTF 5", [&](auto& o) { return CalcVTF(chart, o[0], o[1], n, 5, 1, 1.0f); }, {6, 6}},
      {"HVR 3,10", [&](auto& o) { return CalcHVR(chart, o[0], n, 3, 10); }, {11}},
      {"HVR 10,3", [&](auto& o) { return CalcHVR(chart, o[0], n, 10, 3); }, {11}},
      {"moving average 7", [&](auto& o) { return CalcMovingAverage(chart, o[0], n, 7, 3, 1); }, {7}},
      {"double average 4,3", [&](auto& o) { return CalcDoubleMA(chart, o[0], n, 4, 3, 3, 0); }, {6}},
      {"MA oscillator 3,5,2", [&](auto& o) { return CalcMAOscillator(chart, o[0], o[1], n, 1, 2, 3, 5, 2); }, {8, 10}},
      {"MACD 3,5,2", [&](auto& o) { return CalcMACDHistogram(chart, o[0], n, 1, 0, 3, 5, 2); }, {10}},
      {"volume 4", [&](auto& o) { return CalcVolume(chart, o[0], o[1], 4, n); }, {1, 4}},
      {"force index", [&](auto& o) { return CalcForceIndex(chart, o[0], n); }, {2}},
      {"Bollinger 6", [&](auto& o) { return CalcBollingerBands(chart, o[0], o[1], o[2], o[3], o[4], n, 6, 6, 0, 0, 2, 2); }, {6, 6, 6, 6, 6}},
      {"Keltner 4,6", [&](auto& o) { return CalcKeltnerBands(chart, o[0], o[1], o[2], n, 4, 6, 0, 2, 2); }, {6, 6, 6}},
      {"VMA 5", [&](auto& o) { return CalcVMABands(chart, o[0], o[1], o[2], n, 5, 1, 1.02f, 0.98f); }, {6, 6, 6}},
      {"MA percent 5", [&](auto& o) { return CalcMAPercentBands(chart, o[0], o[1], o[2], n, 5, 7, 1, 1.03f, 0.97f, 0); }, {5, 5, 5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<TPriceArray> out;
    for (size_t k = 0; k < 5; ++k)
      out.push_back(Marked(n));
    ASSERT_TRUE(c.run(out));
    for (size_t k = 0; k < c.firsts.size(); ++k) {
      EXPECT_EQ(out[k].FirstValid(), c.firsts[k]) << "output " << k;
      for (int32_t i = out[k].FirstValid(); i <= n; ++i)
        ASSERT_NE(out[k].Item(i), kSentinel) << "output " << k << " item " << i;
    }
  }
}

// From one copy of the bars, the same items as the two procedures apart.
TEST(IndicatorCalcs, ADXAndDIAsApart)
{
  const TMemChart chart(Zigzag());
  const int32_t n = chart.BarCount();
  for (int32_t length : {1, 5, 29, 30, 60}) {
    SCOPED_TRACE(length);
    TPriceArray adx = Marked(n), plus = Marked(n), minus = Marked(n);
    TPriceArray adx1 = Marked(n), plus1 = Marked(n), minus1 = Marked(n);
    const bool apart = CalcADX(chart, adx1, n, length, length) && CalcDI(chart, plus1, minus1, n, length);
    ASSERT_EQ(CalcADXAndDI(chart, adx, plus, minus, n, length), apart);
    if (!apart)
      continue;
    for (const auto& [a, b] : {std::pair(&adx, &adx1), std::pair(&plus, &plus1), std::pair(&minus, &minus1)}) {
      ASSERT_EQ(a->FirstValid(), b->FirstValid());
      for (int32_t i = 1; i <= n; ++i)
        ASSERT_EQ(a->Item(i), b->Item(i)) << "item " << i;
    }
  }
}

TEST(IndicatorCalcs, BadTypesCountsAndLengthsAnswerFalse)
{
  const TMemChart chart(Zigzag());
  const int32_t n = chart.BarCount();
  TPriceArray a(n), b(n), c(n), shortArray(n - 1);
  EXPECT_FALSE(CalcMovingAverage(chart, a, n, 5, 3, 2));          // no such average type
  EXPECT_FALSE(CalcMAOscillator(chart, a, b, n, 0, 3, 3, 5, 2));  // no such price type
  EXPECT_FALSE(CalcRSI(chart, shortArray, n, 5));                 // output too short
  EXPECT_FALSE(CalcRSI(chart, a, n + 400, 5));                    // beyond the bars
  EXPECT_FALSE(CalcRSI(chart, a, n, n));                          // nothing valid
  EXPECT_TRUE(a.Empty());
  EXPECT_FALSE(CalcQvOscillator(chart, a, b, c, n, 14, 14, 20, 20));
  TLogCapture log;
  EXPECT_FALSE(CalcHVR(chart, a, n, 0, 5));
  EXPECT_EQ(a.FirstValid(), 6);  // set even though the call failed
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_EQ(log.Lines()[0].text, "Invalid Param called from HVR");
}

// An average of a series starts at the series' first valid item.
TEST(IndicatorCalcs, SecondAveragesStartAtTheirInputsFirstValidItem)
{
  const TMemChart chart(Zigzag());
  const int32_t n = chart.BarCount();
  TPriceArray in(n), out = Marked(n);
  for (int32_t i = 10; i <= n; ++i)
    in.SetItem(i, float(i));
  in.SetItem(9, 1000);  // before the first valid item: never averaged
  in.SetFirstValid(10);
  ASSERT_TRUE(SmoothArray(in, out, n, 3, 0));
  EXPECT_EQ(out.FirstValid(), 12);
  EXPECT_FLOAT_EQ(out.Item(12), 11);  // (10 + 11 + 12) / 3
  EXPECT_EQ(out.Item(11), kSentinel);

  // Double average: the second average of 3 over the 4-bar average from bar 4.
  TPriceArray ma4(n), twice(n);
  ASSERT_TRUE(CalcMovingAverage(chart, ma4, n, 4, 3, 0));
  ASSERT_TRUE(CalcDoubleMA(chart, twice, n, 4, 3, 3, 0));
  EXPECT_NEAR(twice.Item(6), (ma4.Item(4) + ma4.Item(5) + ma4.Item(6)) / 3, 1e-4);
}

TEST(IndicatorCalcs, BandsAroundTheirMiddle)
{
  const TMemChart chart(Zigzag());
  const int32_t n = chart.BarCount();
  TPriceArray m(n), u(n), l(n), atr(n);
  ASSERT_TRUE(CalcKeltnerBands(chart, m, u, l, n, 4, 6, 0, 2, 1.5f));
  // Simple ATR over 4 with the same average code.
  ASSERT_TRUE(CalcMovingAverage(chart, atr, n, 6, 3, 0));
  for (int32_t i : {6, 30, n}) {
    EXPECT_FLOAT_EQ(m.Item(i), atr.Item(i));
    EXPECT_GT(u.Item(i), m.Item(i));
    EXPECT_NEAR((u.Item(i) - m.Item(i)) / (m.Item(i) - l.Item(i)), 2 / 1.5, 1e-4);
  }

  TPriceArray pm(n), pu(n), pl(n), points(n), pointsLow(n);
  ASSERT_TRUE(CalcMAPercentBands(chart, pm, pu, pl, n, 5, 3, 0, 1.03f, 0.98f, 0));
  EXPECT_NEAR(pu.Item(20), pm.Item(20) * 1.03, 1e-4);
  EXPECT_NEAR(pl.Item(20), pm.Item(20) * 0.98, 1e-4);
  ASSERT_TRUE(CalcMAPercentBands(chart, pm, points, pointsLow, n, 5, 3, 0, 3, 2, 1));
  EXPECT_NEAR(points.Item(20), pm.Item(20) + 3, 1e-4);
  EXPECT_NEAR(pointsLow.Item(20), pm.Item(20) - 2, 1e-4);

  // A band shorter than the middle gets only the items it has.
  TPriceArray mid(6), up(4), lo(6);
  for (int32_t i = 2; i <= 6; ++i)
    mid.SetItem(i, float(i));
  mid.SetFirstValid(2);
  ASSERT_TRUE(OffsetBandsByPoints(mid, up, lo, 1, 1));
  EXPECT_EQ(up.Count(), 4);
  EXPECT_FLOAT_EQ(up.Item(4), 5);
  EXPECT_FLOAT_EQ(lo.Item(6), 5);
  EXPECT_EQ(up.FirstValid(), 2);
}

TEST(IndicatorCalcs, TrailingStopOnlyMovesInTheTradesFavour)
{
  const TMemChart chart(Zigzag());
  const int32_t n = chart.BarCount();
  for (bool bull : {true, false}) {
    SCOPED_TRACE(bull ? "bull" : "bear");
    TPriceArray stop(n);
    // A start date before the first bar starts at bar length + 1.
    ASSERT_TRUE(CalcTrailingATR(chart, stop, n, 40000.0, bull, 5, 2.0));
    EXPECT_EQ(stop.FirstValid(), 7);
    TPriceArray ranges(n);
    ASSERT_TRUE(CalcATR(chart, ranges, n, 5));
    // The first computed value is taken as computed: the previous bar's
    // extreme less (bull) or plus (bear) twice its ATR.
    const float first = bull ? chart.Low(5) - 2 * ranges.Item(5) : chart.High(5) + 2 * ranges.Item(5);
    EXPECT_NEAR(stop.Item(6), first, 1e-4);
    bool moved = false;
    for (int32_t i = 7; i <= n; ++i) {
      if (bull)
        ASSERT_GE(stop.Item(i), stop.Item(i - 1));
      else
        ASSERT_LE(stop.Item(i), stop.Item(i - 1));
      moved |= stop.Item(i) != stop.Item(i - 1);
    }
    EXPECT_TRUE(moved);
  }
  TPriceArray stop(n);
  // From bar 30: nothing before it is written.
  ASSERT_TRUE(CalcTrailingATR(chart, stop, n, chart.Bar(30).Date, true, 5, 2.0));
  EXPECT_EQ(stop.FirstValid(), 31);
  EXPECT_EQ(stop.Item(29), 0);
}

TEST(IndicatorCalcs, OscillatorStates)
{
  TMemChart chart(Zigzag());
  const int32_t n = chart.BarCount();
  EXPECT_EQ(QvOscillatorState(chart, n, 5, 4, 3, 0, 80, 20), "NA");   // no second average
  EXPECT_EQ(QvOscillatorState(chart, n, 30, 30, 3, 2, 80, 20), "NA");  // too few bars

  // Equal averages on a flat chart: no state.
  TMemChart flat(std::vector<THLCBar>(40, THLCBar{10, 11, 9, 10, 100, 100}));
  EXPECT_EQ(QvOscillatorState(flat, 40, 5, 4, 3, 2, 80, 20), "");

  // The state follows the two averages of the last bar and the levels: one
  // count with the first average below the second, one with it above.
  bool below = false, above = false;
  for (int32_t count = 20; count <= n; ++count) {
    TPriceArray osc(count), m1(count), m2(count);
    ASSERT_TRUE(CalcQvOscillator(chart, osc, m1, m2, count, 5, 4, 3, 2));
    const float a = m1.Item(count), b = m2.Item(count);
    SCOPED_TRACE(count);
    if (a < b && !below) {
      below = true;
      EXPECT_EQ(QvOscillatorState(chart, count, 5, 4, 3, 2, 100, b - 1), "Bear");
      EXPECT_EQ(QvOscillatorState(chart, count, 5, 4, 3, 2, 100, b + 1), "BearOS");
      EXPECT_EQ(QvOscillatorState(chart, count, 5, 4, 3, 2, 100, b), "");
    } else if (a > b && !above) {
      above = true;
      EXPECT_EQ(QvOscillatorState(chart, count, 5, 4, 3, 2, b + 1, 0), "Bull");
      EXPECT_EQ(QvOscillatorState(chart, count, 5, 4, 3, 2, b - 1, 0), "BullOB");
      EXPECT_EQ(QvOscillatorState(chart, count, 5, 4, 3, 2, b, 0), "");
    }
  }
  EXPECT_TRUE(below && above);
}

}  // namespace
