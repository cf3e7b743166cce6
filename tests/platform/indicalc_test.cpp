/*
 * Checks the indicator functions against values worked out by hand, against plain recomputation
 * and against each other. Results go into series filled beforehand with a sentinel, which shows
 * both wrong values and items written too early. The first tests use six fixed bars; the later
 * ones run a table of calls over seeded random walks and test properties such as causality,
 * in-place use and finite results. Several tests switch between two vector paths through a setting
 * that outlasts the call, so it has to be put back before anything can leave the test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <random>
#include <vector>

#include "platform/indicalc.h"

namespace {

// Six bars worked by hand below.
const std::vector<float> kHigh = {10, 12, 11.5f, 14, 12.5f, 13};
// The lows, highs and closes belong together by index, so changing one value alters the
// hand-worked numbers of many tests.
const std::vector<float> kLow = {8, 9.5f, 10.5f, 12, 11, 11.5f};
const std::vector<float> kClose = {9, 11, 11, 13, 11.5f, 12.5f};
constexpr int32_t kBars = 6;
// No expected result has this value, so an item that still holds it was never written.
constexpr float kUntouched = -777.0f;

// By default the series is as long as the six bars; tests on longer data pass their own length.
std::vector<float> Fresh(size_t n = kBars) { return std::vector<float>(n, kUntouched); }

// Items before `first` keep the sentinel; items from `first` match `expected`.
void ExpectSeries(const std::vector<float>& out, int32_t first, const std::vector<double>& expected,
                  double tol = 1e-4)
{
  // The functions leave the warm-up items alone instead of clearing them, and callers can rely on
  // that.
  for (int32_t i = 0; i < first; ++i)
    EXPECT_EQ(out[i], kUntouched) << "item " << i << " written before the first valid item";
  // Forces the expected list to reach the last item of the series, and stops before the loop could
  // read past its end.
  ASSERT_EQ(out.size(), first + expected.size());
  for (size_t k = 0; k < expected.size(); ++k)
    EXPECT_NEAR(out[first + k], expected[k], tol) << "item " << first + k;
}

}  // namespace

// True ranges of the six bars: bar 1 (no previous close) high - low = 2;
// bar 2 max(12, 9) - min(9.5, 9) = 3; bar 3 11.5 - 10.5 = 1; bar 4 gap up
// max(14, 11) - min(12, 11) = 3; bar 5 gap down max(12.5, 13) - min(11, 13) = 2;
// bar 6 max(13, 11.5) - min(11.5, 11.5) = 1.5.
TEST(Indicalc, AverageTrueRangeByHand)
{
  auto out = Fresh();
  int32_t p = 3;
  ASSERT_EQ(MktIndicatorC(kHigh.data(), kLow.data(), kClose.data(), out.data(), kBars, 1,
                          MktMaSimple, p, nullptr, 0), MktSuccess);
  // Simple ATR(3): bar 3 (2+3+1)/3 = 2 (holds bar 1's high - low); bar 4 =
  // (3+1+3)/3 = 2.333333, the first item the chart marks valid (length + 1);
  // bar 5 (1+3+2)/3 = 2; bar 6 (3+2+1.5)/3 = 2.166667.
  ExpectSeries(out, 2, {2.0, 2.333333, 2.0, 2.166667});

  // Exponential ATR(3), factor 0.5, seeded with the simple value 2 at bar 3:
  // 2 + 0.5 (3 - 2) = 2.5; 2.5 + 0.5 (2 - 2.5) = 2.25; 2.25 + 0.5 (1.5 - 2.25) = 1.875.
  out = Fresh();
  ASSERT_EQ(MktIndicatorC(kHigh.data(), kLow.data(), kClose.data(), out.data(), kBars, 1,
                          MktMaExponential, p, nullptr, 0), MktSuccess);
  // The exponential form starts at the same item as the simple one because its seed is a full
  // simple average of three ranges.
  ExpectSeries(out, 2, {2.0, 2.5, 2.25, 1.875});

  // Starting at bar 2 its own high - low (12 - 9.5 = 2.5) is the first range:
  // ATR(2) bar 3 (2.5+1)/2 = 1.75, then (1+3)/2 = 2, (3+2)/2 = 2.5, (2+1.5)/2 = 1.75.
  out = Fresh();
  ASSERT_EQ(MktIndicatorC(kHigh.data(), kLow.data(), kClose.data(), out.data(), kBars, 1,
                          MktMaSimple, 2, nullptr, 1), MktSuccess);
  // Start 1 and length 2 make item 1 + 2 - 1 = 2 the first valid one, so items 0 and 1 keep the
  // sentinel.
  ExpectSeries(out, 2, {1.75, 2.0, 2.5, 1.75});

  // Length 1 is the true range itself.
  out = Fresh();
  ASSERT_EQ(MktIndicatorC(kHigh.data(), kLow.data(), kClose.data(), out.data(), kBars, 1,
                          MktMaSimple, 1, nullptr, 0), MktSuccess);
  // A window of one bar has no warm-up, so item 0 is written too.
  ExpectSeries(out, 0, {2, 3, 1, 3, 2, 1.5});
}

TEST(Indicalc, AverageTrueRangeMatchesWindowSumsOnLongData)
{
  // The running sum must agree with summing each window afresh.
  const int32_t n = 5000, len = 14;
  std::vector<float> h(n), l(n), c(n);
  float price = 100;
  for (int32_t i = 0; i < n; ++i) {
    // The step is a fixed function of the index between -1.5 and 1.5, so the data is the same in
    // every run without a random generator.
    price += float(((i * 7919) % 13) - 6) * 0.25f;
    // The high lies at least 0.25 above the price and the low at or below it, so the range never
    // becomes zero or negative.
    h[i] = price + float((i * 31) % 5) * 0.5f + 0.25f;
    l[i] = price - float((i * 17) % 7) * 0.5f;
    // Puts the close at the low, a third or two thirds up, or at the high.
    c[i] = l[i] + (h[i] - l[i]) * float((i * 13) % 4) / 3.0f;
  }
  std::vector<float> out(n, kUntouched);
  ASSERT_EQ(MktIndicatorC(h.data(), l.data(), c.data(), out.data(), n, 1, MktMaSimple, len,
                          nullptr, 0), MktSuccess);
  // Checks one item in 97 to keep the double loop short. Rounding error in a running sum would
  // build up along the series, so late items matter most.
  for (int32_t i = len - 1; i < n; i += 97) {
    double sum = 0;
    // Bar 0 has no previous close and counts with high minus low, as in the test by hand.
    for (int32_t j = i - len + 1; j <= i; ++j)
      sum += j == 0 ? h[0] - l[0]
                    : std::max(h[j], c[j - 1]) - std::min(l[j], c[j - 1]);
    EXPECT_NEAR(out[i], sum / len, 1e-4) << i;
  }
  // The item just before the first full window must be untouched.
  EXPECT_EQ(out[len - 2], kUntouched);
}

// Closes 9, 11, 11, 13, 11.5, 12.5.
TEST(Indicalc, SingleSeriesKindsByHand)
{
  // The first parameter goes by value and the next two by address. Kinds that do not use the
  // latter get addresses of zeros, and these must not be refused as zero lengths.
  struct Case { const char* name; uint8_t kind; int32_t p1, p2, extra, start, first;
                std::vector<double> expected; };
  const Case cases[] = {
      // 3-bar sums 31, 35, 35.5, 37.
      {"simple average", 8, MktMaSimple, 3, 0, 0, 2, {10.333333, 11.666667, 11.833333, 12.333333}},
      // Seed 31/3; (31/3 + 13)/2 = 35/3; (35/3 + 11.5)/2 = 69.5/6; (69.5/6 + 12.5)/2 = 144.5/12.
      {"exponential average", 8, MktMaExponential, 3, 0, 0, 2,
       {10.333333, 11.666667, 11.583333, 12.041667}},
      {"stochastic %D average", 6, 3, 0, 0, 0, 2, {10.333333, 11.666667, 11.833333, 12.333333}},
      // 2-bar averages 10, 11, 12, 12.25, 12 less the 3-bar ones.
      {"average oscillator", 9, MktMaSimple, 2, 3, 0, 2, {0.666667, 0.333333, 0.416667, -0.333333}},
      // 100 (11-9)/9, 100 (13-11)/11, 100 (11.5-11)/11, 100 (12.5-13)/13.
      {"rate of change", 10, 2, 0, 0, 0, 2, {22.222222, 18.181818, 4.545455, -3.846154}},
      // Started where the rate starts, as the chart does: 100 times 11/9, 13/11, 11.5/11, 12.5/13.
      {"price ratio", 11, 2, 0, 0, 2, 2, {122.2222, 118.1818, 104.5455, 96.15385}},
      // Changes +2, 0, +2, -1.5, +1. Gain/loss averages (1, 0) -> 100; (1.5, 0) -> 100;
      // (0.75, 0.75) -> 50; (0.875, 0.375) -> 70.
      {"RSI", 12, 2, 0, 0, 0, 2, {100, 100, 50, 70}},
      // Windows (9,11,11) (11,11,13) (11,13,11.5) (13,11.5,12.5).
      {"stochastic of a series", 15, 3, 0, 0, 0, 2, {100, 100, 25, 66.666667}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto out = Fresh();
    ASSERT_EQ(MktIndicatorA(kClose.data(), out.data(), kBars, c.kind, c.p1, &c.p2, &c.extra,
                            c.start), MktSuccess);
    // A kind that compares with p1 bars earlier starts at item p1, such as item 2 for a rate over
    // 2; an average over p1 items starts one earlier, at p1 - 1.
    ExpectSeries(out, c.first, c.expected);
  }
}

TEST(Indicalc, AverageInPlaceEqualsAverageIntoNewSeries)
{
  const int32_t len = 2;
  for (int32_t code : {MktMaSimple, MktMaExponential}) {
    auto separate = Fresh();
    ASSERT_EQ(MktIndicatorA(kClose.data(), separate.data(), kBars, 8, code, &len, nullptr, 0), 0);
    // Input and output are the same memory here, so a value leaving the window has been
    // overwritten by the time it is needed unless the function keeps it.
    std::vector<float> inPlace = kClose;
    ASSERT_EQ(MktIndicatorA(inPlace.data(), inPlace.data(), kBars, 8, code, &len, nullptr, 0), 0);
    // Item 0 lies before the first full window of two: it still holds a close in one series and
    // the sentinel in the other.
    for (int32_t i = 1; i < kBars; ++i)
      EXPECT_FLOAT_EQ(inPlace[i], separate[i]) << "code " << code << " item " << i;
  }
}

TEST(Indicalc, ThreeSeriesKindsByHand)
{
  // Directional movement: +DM 2, 0, 2.5, 0, 0.5; -DM 0, 0, 0, 1, 0; true ranges 3, 1, 3, 2, 1.5.
  // Wilder sums over 2: (+2, -0, tr 4) -> +DI 50; then S - S/2 + x: (3.5, 0, 5) -> 70, 0;
  // (1.75, 1, 4.5) -> 38.8889, 22.2222; (1.375, 0.5, 3.75) -> 36.6667, 13.3333.
  auto plus = Fresh(), minus = Fresh();
  // The second function family takes writable pointers, because the same argument places are
  // inputs for some kinds and outputs for others; the constant bars are copied for that.
  std::vector<float> h = kHigh, l = kLow, c = kClose;
  ASSERT_EQ(MktIndicatorD(h.data(), l.data(), c.data(), plus.data(), minus.data(), kBars, 2, 2, 0,
                          0, 0, 0), MktSuccess);
  // The first change belongs to item 1, so two summed changes are complete at item 2.
  ExpectSeries(plus, 2, {50, 70, 38.888889, 36.666667});
  ExpectSeries(minus, 2, {0, 0, 22.222222, 13.333333});

  // DX 100, 100, 27.2727, 46.6667; ADX(2): (100+100)/2 = 100, (100 + 27.2727)/2 = 63.6364,
  // (63.6364 + 46.6667)/2 = 55.1515.
  auto adx = Fresh();
  ASSERT_EQ(MktIndicatorC(h.data(), l.data(), c.data(), adx.data(), kBars, 0, 2, 2, nullptr, 0),
            MktSuccess);
  // The directional lines start at item 2, and averaging two of their values moves the start to
  // item 3.
  ExpectSeries(adx, 3, {100, 63.636364, 55.151515});

  // Typical prices 27/3, 32.5/3, 33/3, 39/3, 35/3, 37/3. First window: mean 92.5/9,
  // mean deviation (11.5 + 5 + 6.5)/27 = 23/27, CCI (6.5/9) / (0.015 * 23/27) = 56.5217.
  auto cci = Fresh();
  ASSERT_EQ(MktIndicatorC(h.data(), l.data(), c.data(), cci.data(), kBars, 2, 3, 0, nullptr, 0),
            MktSuccess);
  EXPECT_EQ(cci[1], kUntouched);
  EXPECT_NEAR(cci[2], 56.521739, 1e-3);

  // Raw %K over 3 bars: (11-8)/(12-8) = 75, (13-9.5)/(14-9.5) = 77.7778,
  // (11.5-10.5)/(14-10.5) = 28.5714, (12.5-11)/(14-11) = 50. %K over 2: 76.3889, 53.1746,
  // 39.2857; %D over 2: 64.7817, 46.2302.
  auto k = Fresh(), d = Fresh();
  // The output order is %D first and then %K.
  ASSERT_EQ(MktIndicatorD(h.data(), l.data(), c.data(), d.data(), k.data(), kBars, 4, 3, 2, 2, 0,
                          0), MktSuccess);
  // Raw %K starts at item 2; smoothing over 2 moves that to item 3, and %D over 2 moves it once
  // more to item 4.
  ExpectSeries(k, 3, {76.388889, 53.174603, 39.285714});
  ExpectSeries(d, 4, {64.781746, 46.230159});

  // The smoothed %K (3, 2, 1) is the same %K.
  auto qk = Fresh();
  // A last smoothing length of 1 averages each value with nothing else, which is why the result
  // must equal the %K above.
  const int32_t smooth2 = 1;
  ASSERT_EQ(MktIndicatorC(h.data(), l.data(), c.data(), qk.data(), kBars, 3, 3, 2, &smooth2, 0),
            MktSuccess);
  ExpectSeries(qk, 3, {76.388889, 53.174603, 39.285714});
}

TEST(Indicalc, BandsForceIndexAndOperators)
{
  std::vector<float> mid = {10, 20, 30}, up(3, kUntouched), lo(3, kUntouched);
  // Kind 0 reads its two factors through the fourth and fifth pointers, where kinds 2 and 4 write
  // their results.
  float fu = 1.1f, fl = 0.9f;
  ASSERT_EQ(MktIndicatorD(mid.data(), up.data(), lo.data(), &fu, &fl, 3, 0, 0, 0, 0, 0, 1), 0);
  // The last argument is the start, so item 0 is skipped and item 1 gives 20 * 1.1 = 22 and 20 *
  // 0.9 = 18.
  ExpectSeries(up, 1, {22, 33});
  ExpectSeries(lo, 1, {18, 27});

  // (11-9)*200, (11-11)*300, (13-11)*50.
  std::vector<float> closes = {9, 11, 11, 13}, vols = {100, 200, 300, 50}, fi(4, kUntouched);
  ASSERT_EQ(MktIndicatorB(closes.data(), vols.data(), fi.data(), 4, 4, nullptr, 0, 0, 0, 0), 0);
  // Each value needs the previous close, so the first one is at item 1.
  ExpectSeries(fi, 1, {400, 0, 100});

  std::vector<float> a = {5, 7, 9}, b = {1, 2, 4}, sum(3, kUntouched), diff(3, kUntouched);
  // Operator 0 adds and operator 3 subtracts the second series. The sum starts at item 1 with 7 +
  // 2 = 9, the difference at item 0 with 5 - 1 = 4.
  ASSERT_EQ(MktOperatorA(a.data(), b.data(), sum.data(), 3, 0, 1), 0);
  ASSERT_EQ(MktOperatorA(a.data(), b.data(), diff.data(), 3, 3, 0), 0);
  ExpectSeries(sum, 1, {9, 13});
  ExpectSeries(diff, 0, {4, 5, 5});
}

TEST(Indicalc, VolatilityHvrBollingerRegression)
{
  // Log returns ln2, -ln2, ln2, ln2. Three returns: mean ln2/3, mean square ln2^2, deviation
  // ln2 * sqrt(8)/3; two returns (-ln2, ln2): deviation ln2.
  const double ln2 = std::log(2.0);
  std::vector<float> closes = {100, 200, 100, 200, 400};
  float v = kUntouched;
  // Kind 7 writes one number and not a series, so a single float is enough as output. The count of
  // 4 leaves the close of 400 out.
  ASSERT_EQ(MktIndicatorA(closes.data(), &v, 4, 7, 4, nullptr, nullptr, 0), 0);
  EXPECT_NEAR(v, ln2 * std::sqrt(8.0) / 3.0, 1e-5);
  // Length 3 takes the last three of the four closes, 200, 100, 200, and so two returns with mean
  // 0.
  ASSERT_EQ(MktIndicatorA(closes.data(), &v, 4, 7, 3, nullptr, nullptr, 0), 0);
  EXPECT_NEAR(v, ln2, 1e-5);

  // HVR(2, 3) in percent: at item 3 100 ln2 / (ln2 sqrt(8)/3) = 300/sqrt(8); at item 4
  // the two returns are equal, so the short deviation is 0.
  auto hvr = Fresh(5);
  const int32_t s = 2, l = 3;
  ASSERT_EQ(MktHVR(closes.data(), hvr.data(), 5, &s, &l, 0), 0);
  // The long window needs three returns and these need four closes, hence the start at item 3.
  ExpectSeries(hvr, 3, {300.0 / std::sqrt(8.0), 0});

  // Closes 9, 11, 11: mean 31/3, population deviation sqrt(8/9) = 0.942809; upper
  // 10.333333 + 2 * 0.942809, lower 10.333333 - 0.942809; position in percent
  // 100 (11 - 9.390524) / 2.828427; width 2.828427 / 10.333333.
  auto upper = Fresh(), middle = Fresh(), lower = Fresh(), pos = Fresh(), width = Fresh();
  // After the price type and the average code come the average length, the upper and the lower
  // factor, the deviation length and the start. Different factors of 2 and 1 show up a mix-up of
  // the two bands.
  ASSERT_EQ(MktBollinger(kHigh.data(), kLow.data(), kClose.data(), upper.data(), middle.data(),
                         lower.data(), pos.data(), width.data(), kBars, 0, MktMaSimple, 3, 2.0f,
                         1.0f, 3, 0), 0);
  EXPECT_EQ(upper[1], kUntouched);
  EXPECT_NEAR(middle[2], 10.333333, 1e-4);
  EXPECT_NEAR(upper[2], 12.218951, 1e-4);
  EXPECT_NEAR(lower[2], 9.390524, 1e-4);
  EXPECT_NEAR(pos[2], 56.9036, 1e-2);
  EXPECT_NEAR(width[2], 0.273719, 1e-4);
  // Averaging over 2 and deviation over 4: everything starts at the longer, item 3.
  for (auto* o : {&upper, &middle, &lower, &pos, &width})
    *o = Fresh();
  ASSERT_EQ(MktBollinger(kHigh.data(), kLow.data(), kClose.data(), upper.data(), middle.data(),
                         lower.data(), pos.data(), width.data(), kBars, 1, MktMaSimple, 2, 2.0f,
                         2.0f, 4, 0), 0);
  // Even the middle band, whose own average over 2 would be ready at item 1, waits for the
  // deviation over 4.
  for (auto* o : {&upper, &middle, &lower, &pos, &width}) {
    EXPECT_EQ((*o)[2], kUntouched);
    EXPECT_NE((*o)[3], kUntouched);
  }
  EXPECT_NEAR(middle[3], 12.0, 1e-4);  // (high + low) / 2 of bars 3 and 4: 11 and 13

  // y = 1, 3, 2, 4 on x = 0..3: Sxy = 19 - 4*1.5*2.5 = 4, Sxx = 5, slope 0.8, intercept
  // 2.5 - 0.8*1.5 = 1.3; residuals -0.3, 0.9, -0.9, 0.3: sqrt(1.8/4).
  std::vector<float> y = {7, 1, 3, 2, 4};
  float slope = 0, intercept = 0, dev = 0;
  ASSERT_EQ(MktRegression(y.data(), 5, 1, &slope, &intercept, &dev), 0);
  EXPECT_NEAR(slope, 0.8, 1e-6);
  EXPECT_NEAR(intercept, 1.3, 1e-6);
  EXPECT_NEAR(dev, std::sqrt(0.45), 1e-6);
}

TEST(Indicalc, BadParametersFailAndWriteNothing)
{
  // The calls below share these two outputs, so one stray write by any of them is found by the
  // loop at the end.
  auto out = Fresh(), out2 = Fresh();
  std::vector<float> h = kHigh, l = kLow, c = kClose;
  // Kept as variables because these lengths are passed by address; a null pointer in their place
  // is a separate case.
  const int32_t three = 3, zero = 0;
  struct Case { const char* name; int32_t code; };
  // The calls run while this array is built; the loops afterwards only look at the stored codes.
  const Case cases[] = {
      {"A unknown kind", MktIndicatorA(c.data(), out.data(), kBars, 14, 3, &three, nullptr, 0)},
      {"A trend filter minimum 0", MktIndicatorA(c.data(), out.data(), kBars, 4, 0, nullptr, nullptr, 0)},
      {"A average code 1", MktIndicatorA(c.data(), out.data(), kBars, 8, 1, &three, nullptr, 0)},
      {"A zero length", MktIndicatorA(c.data(), out.data(), kBars, 8, 2, &zero, nullptr, 0)},
      {"A missing length", MktIndicatorA(c.data(), out.data(), kBars, 8, 2, nullptr, nullptr, 0)},
      {"A negative count", MktIndicatorA(c.data(), out.data(), -1, 12, 3, nullptr, nullptr, 0)},
      {"A start past count", MktIndicatorA(c.data(), out.data(), kBars, 12, 3, nullptr, nullptr, 7)},
      {"A negative start", MktIndicatorA(c.data(), out.data(), kBars, 12, 3, nullptr, nullptr, -1)},
      {"A missing input", MktIndicatorA(nullptr, out.data(), kBars, 12, 3, nullptr, nullptr, 0)},
      {"A volatility too long", MktIndicatorA(c.data(), out.data(), kBars, 7, 7, nullptr, nullptr, 0)},
      {"A slow length 0", MktIndicatorA(c.data(), out.data(), kBars, 9, 2, &three, &zero, 0)},
      {"B unknown kind", MktIndicatorB(c.data(), h.data(), out.data(), kBars, 1, &three, 0, 0, 0, 0)},
      {"B adaptive length 0", MktIndicatorB(c.data(), out.data(), h.data(), kBars, 0, &zero, 0, 0, 0, 0)},
      {"MACD signal 0", MktMACD(c.data(), out.data(), out.data(), out.data(), kBars, 0, 2, 3, 0, 0, 0)},
      {"MACD code 1", MktMACD(c.data(), out.data(), out.data(), out.data(), kBars, 1, 2, 3, 2, 0, 0)},
      {"C unknown kind", MktIndicatorC(h.data(), l.data(), c.data(), out.data(), kBars, 9, 2, 3, nullptr, 0)},
      {"C ATR length 0", MktIndicatorC(h.data(), l.data(), c.data(), out.data(), kBars, 1, 2, 0, nullptr, 0)},
      {"C ATR code 5", MktIndicatorC(h.data(), l.data(), c.data(), out.data(), kBars, 1, 5, 3, nullptr, 0)},
      {"C missing closes", MktIndicatorC(h.data(), l.data(), nullptr, out.data(), kBars, 1, 2, 3, nullptr, 0)},
      {"C %K no smoothing", MktIndicatorC(h.data(), l.data(), c.data(), out.data(), kBars, 3, 3, 2, nullptr, 0)},
      {"D unknown kind", MktIndicatorD(h.data(), l.data(), c.data(), out.data(), out2.data(), kBars, 3, 2, 0, 0, 0, 0)},
      {"D %D length 0", MktIndicatorD(h.data(), l.data(), c.data(), out.data(), out2.data(), kBars, 4, 3, 2, 0, 0, 0)},
      {"operator 1", MktOperatorA(h.data(), l.data(), out.data(), kBars, 1, 0)},
      {"HVR long 0", MktHVR(c.data(), out.data(), kBars, &three, &zero, 0)},
      {"Bollinger price type 3", MktBollinger(h.data(), l.data(), c.data(), out.data(), out.data(), out.data(), out.data(), out.data(), kBars, 3, 2, 3, 2, 2, 3, 0)},
      {"Bollinger code 1", MktBollinger(h.data(), l.data(), c.data(), out.data(), out.data(), out.data(), out.data(), out.data(), kBars, 0, 1, 3, 2, 2, 3, 0)},
  };
  for (const Case& k : cases)
    EXPECT_EQ(k.code, MktInvalidParam) << k.name;
  float slope = kUntouched, icpt = kUntouched, dev = kUntouched;
  // Starting at the last item leaves a single point, which has no slope. That is an error here,
  // and the results stay as they were.
  EXPECT_EQ(MktRegression(c.data(), kBars, kBars - 1, &slope, &icpt, &dev), MktInvalidParam);
  EXPECT_EQ(slope, kUntouched);
  for (int32_t i = 0; i < kBars; ++i) {
    EXPECT_EQ(out[i], kUntouched) << i;
    EXPECT_EQ(out2[i], kUntouched) << i;
  }
}

TEST(Indicalc, LengthsLongerThanTheDataSucceedAndWriteNothing)
{
  auto out = Fresh(), out2 = Fresh();
  std::vector<float> h = kHigh, l = kLow, c = kClose;
  const int32_t seven = 7, six = 6;
  // These requests are well formed but lack data by the smallest margin. An RSI over 6 needs seven
  // closes, an average over 6 from item 1 finds only five, and ADX with 3 and 4 would start at
  // item 3 + 4 - 1 = 6, one past the end. A start equal to the count and a count of 0 are accepted
  // as well.
  const int32_t codes[] = {
      MktIndicatorA(c.data(), out.data(), kBars, 8, 2, &seven, nullptr, 0),
      MktIndicatorA(c.data(), out.data(), kBars, 9, 0, &seven, &six, 0),
      MktIndicatorA(c.data(), out.data(), kBars, 12, 6, nullptr, nullptr, 0),
      MktIndicatorA(c.data(), out.data(), kBars, 10, 6, nullptr, nullptr, 0),
      MktIndicatorA(c.data(), out.data(), kBars, 15, 7, nullptr, nullptr, 0),
      MktIndicatorA(c.data(), out.data(), kBars, 8, 2, &six, nullptr, 1),
      MktIndicatorC(h.data(), l.data(), c.data(), out.data(), kBars, 1, 2, 7, nullptr, 0),
      MktIndicatorC(h.data(), l.data(), c.data(), out.data(), kBars, 0, 3, 4, nullptr, 0),
      MktIndicatorC(h.data(), l.data(), c.data(), out.data(), kBars, 2, 7, 0, nullptr, 0),
      MktIndicatorD(h.data(), l.data(), c.data(), out.data(), out2.data(), kBars, 2, 6, 0, 0, 0, 0),
      MktIndicatorD(h.data(), l.data(), c.data(), out.data(), out2.data(), kBars, 4, 5, 3, 1, 0, 0),
      MktHVR(c.data(), out.data(), kBars, &six, &six, 0),
      MktIndicatorA(c.data(), out.data(), kBars, 12, 2, nullptr, nullptr, kBars),
      MktIndicatorA(c.data(), out.data(), 0, 8, 2, &six, nullptr, 0),
  };
  // The list carries no names, so the position in it identifies a failing call.
  for (size_t i = 0; i < std::size(codes); ++i)
    EXPECT_EQ(codes[i], MktSuccess) << "call " << i;
  for (int32_t i = 0; i < kBars; ++i) {
    EXPECT_EQ(out[i], kUntouched) << i;
    EXPECT_EQ(out2[i], kUntouched) << i;
  }
}

// Lengths near the 32-bit limit added to a start past 1 must not wrap round to
// an index inside (or before) the series.
TEST(Indicalc, HugeLengthsSucceedAndWriteNothing)
{
  auto out = Fresh(), out2 = Fresh();
  std::vector<float> h = kHigh, l = kLow, c = kClose;
  // Added to the start of 3 in 32 bits, this length would turn negative and could pass a simple
  // check against the count.
  const int32_t big = INT32_MAX, two = 2;
  const int32_t s = 3;
  float scaler = 1;
  struct Case { const char* name; int32_t code; };
  // The calls use the same outputs, and some combine a short length with a huge one: the
  // oscillator must not write its fast average when the slow one does not fit.
  const Case cases[] = {
      {"A sma", MktIndicatorA(c.data(), out.data(), kBars, 6, big, nullptr, nullptr, s)},
      {"A average", MktIndicatorA(c.data(), out.data(), kBars, 8, MktMaSimple, &big, nullptr, s)},
      {"A oscillator", MktIndicatorA(c.data(), out.data(), kBars, 9, MktMaSimple, &two, &big, s)},
      {"MACD", MktMACD(c.data(), out.data(), out.data(), out.data(), kBars, MktMaSimple, big, 2, big, big, s)},
      {"B adaptive", MktIndicatorB(c.data(), out.data(), &scaler, kBars, 0, &big, 0, 0, 0, s)},
      {"A rsi", MktIndicatorA(c.data(), out.data(), kBars, 12, big, nullptr, nullptr, s)},
      {"A stochastic", MktIndicatorA(c.data(), out.data(), kBars, 15, big, nullptr, nullptr, s)},
      {"C adx", MktIndicatorC(h.data(), l.data(), c.data(), out.data(), kBars, 0, big, big, nullptr, s)},
      {"C atr", MktIndicatorC(h.data(), l.data(), c.data(), out.data(), kBars, 1, MktMaSimple, big, nullptr, s)},
      {"C cci", MktIndicatorC(h.data(), l.data(), c.data(), out.data(), kBars, 2, big, 0, nullptr, s)},
      {"C %K", MktIndicatorC(h.data(), l.data(), c.data(), out.data(), kBars, 3, big, big, &big, s)},
      {"D di", MktIndicatorD(h.data(), l.data(), c.data(), out.data(), out2.data(), kBars, 2, big, 0, 0, 0, s)},
      {"D stochastic", MktIndicatorD(h.data(), l.data(), c.data(), out.data(), out2.data(), kBars, 4, big, big, big, 0, s)},
      {"HVR", MktHVR(c.data(), out.data(), kBars, &big, &big, s)},
      {"Bollinger", MktBollinger(h.data(), l.data(), c.data(), out.data(), out.data(), out.data(), out.data(), out.data(), kBars, 0, MktMaSimple, big, 2, 2, big, s)},
  };
  for (const Case& k : cases)
    EXPECT_EQ(k.code, MktSuccess) << k.name;
  for (int32_t i = 0; i < kBars; ++i) {
    EXPECT_EQ(out[i], kUntouched) << i;
    EXPECT_EQ(out2[i], kUntouched) << i;
  }
}

TEST(Indicalc, TrendFilterAdaptiveAverageAndSecondAverageByHand)
{
  // Rises, rises, falls, falls, flat, rises: up after two rises, down after two falls.
  const std::vector<float> x = {1, 2, 3, 2, 1, 1, 2};
  auto up = Fresh(7), down = Fresh(7);
  ASSERT_EQ(MktIndicatorA(x.data(), up.data(), 7, 4, 2, nullptr, nullptr, 0), MktSuccess);
  ASSERT_EQ(MktIndicatorA(x.data(), down.data(), 7, 5, 2, nullptr, nullptr, 0), MktSuccess);
  // Two rises complete at item 2 and give 1. The single fall at item 3 changes nothing, the second
  // at item 4 gives -1, and the flat bar and the lone rise keep it. Before the first trend the
  // value is 0.
  ExpectSeries(up, 0, {0, 0, 1, 1, -1, -1, -1});
  // Kind 5 reports the same trend with the opposite sign.
  ExpectSeries(down, 0, {0, 0, -1, -1, 1, 1, 1});

  auto sma = Fresh();
  ASSERT_EQ(MktIndicatorA(kClose.data(), sma.data(), kBars, 13, 3, nullptr, nullptr, 0), MktSuccess);
  // Kind 13 with length 3 gives the same values as the simple average of kind 8.
  ExpectSeries(sma, 2, {10.333333, 11.666667, 11.833333, 12.333333});

  // Length 2: seed (11 + 13) / 2 = 12 at item 2. Item 3: up 2, down 3, k 0.2,
  // 0.2 * 10 + 0.8 * 12 = 11.6. Item 4: up 4, down 3, k 1/7, 14/7 + 6/7 * 11.6.
  // The scaler 0.5 halves k.
  const std::vector<float> v = {10, 11, 13, 10, 14};
  const int32_t len = 2;
  // In the third row the scaler 7 gives the results of scaler 1, so a larger value acts as 1.
  // Taken as it is, 7 * 0.2 = 1.4 would push the average beyond the new price.
  for (const auto& [scaler, expected] :
       {std::pair{1.0f, std::vector<double>{12, 11.6, 11.942857}},
        std::pair{0.5f, std::vector<double>{12, 11.8, 11.957143}},
        std::pair{7.0f, std::vector<double>{12, 11.6, 11.942857}}}) {
    auto out = Fresh(5);
    // The scaler is passed through a writable pointer, since kind 4 of the same function writes
    // its series there; the bound value is constant and has to be copied.
    float s = scaler;
    ASSERT_EQ(MktIndicatorB(v.data(), out.data(), &s, 5, 0, &len, 0, 0, 0, 0), MktSuccess);
    ExpectSeries(out, 2, expected, 1e-5);
  }
  auto out = Fresh(5);
  float one = 1;
  // This kind cannot do without its length, so a null pointer is refused and not replaced by a
  // default.
  EXPECT_EQ(MktIndicatorB(v.data(), out.data(), &one, 5, 0, nullptr, 0, 0, 0, 0), MktInvalidParam);
  EXPECT_EQ(out[4], kUntouched);
}

namespace {

// A seeded random walk with volumes.
struct TWalk {
  std::vector<float> h, l, c, v;
  // A level of 0 or more makes all four series constant at that level, volumes included; the
  // default of -1 asks for the random walk.
  explicit TWalk(int32_t n, float flatAt = -1)
  {
    // The fixed seed makes two walks of the same length identical, which the in-place test relies
    // on when it builds a second one for comparison.
    std::mt19937 gen(77u);
    std::normal_distribution<float> step(0.0f, 0.7f);
    std::uniform_real_distribution<float> u(0.0f, 1.0f);
    float p = 50;
    for (int32_t i = 0; i < n; ++i) {
      // Keeps the walk value itself at 1 or higher; the low can still be drawn below it.
      p = std::max(1.0f, p + step(gen));
      const float span = 0.2f + 2 * u(gen);
      // The low lies up to one span below the walk value and the high exactly one span above the
      // low, so low <= walk value <= high, and the close falls between them too.
      l.push_back(flatAt >= 0 ? flatAt : p - span * u(gen));
      h.push_back(flatAt >= 0 ? flatAt : l.back() + span);
      c.push_back(flatAt >= 0 ? flatAt : l.back() + span * u(gen));
      v.push_back(flatAt >= 0 ? flatAt : 100 + 900 * u(gen));
    }
  }
};

// Every kind as one call over the first n items, writing up to five outputs.
using TKindCall = std::function<int32_t(TWalk&, std::vector<float>* out, int32_t n)>;
struct TKind {
  const char* name;
  TKindCall call;
  // Tells how many of the leading output vectors the call fills; tests look at no others.
  int outputs;
};

const std::vector<TKind>& Kinds()
{
  // The lambdas take the addresses of these values without capturing them, which works only
  // because they are static and outlive each call.
  static const int32_t k5 = 5, k9 = 9, k3 = 3, k12 = 12, k26 = 26, k20 = 20;
  static float scaler = 0.8f, f1 = 1.1f, f2 = 0.9f;
  // Starts and lengths differ on purpose, so that windows begin at different offsets. The last bar
  // of a 300-bar walk lies well past the warm-up of each entry.
  static const std::vector<TKind> kinds = {
      {"A4", [](TWalk& w, std::vector<float>* o, int32_t n) { return MktIndicatorA(w.c.data(), o[0].data(), n, 4, 2, nullptr, nullptr, 3); }, 1},
      {"A5", [](TWalk& w, std::vector<float>* o, int32_t n) { return MktIndicatorA(w.c.data(), o[0].data(), n, 5, 3, nullptr, nullptr, 0); }, 1},
      {"A6", [](TWalk& w, std::vector<float>* o, int32_t n) { return MktIndicatorA(w.c.data(), o[0].data(), n, 6, 7, nullptr, nullptr, 2); }, 1},
      {"A8 simple", [](TWalk& w, std::vector<float>* o, int32_t n) { return MktIndicatorA(w.c.data(), o[0].data(), n, 8, MktMaSimple, &k9, nullptr, 1); }, 1},
      {"A8 exponential", [](TWalk& w, std::vector<float>* o, int32_t n) { return MktIndicatorA(w.c.data(), o[0].data(), n, 8, MktMaExponential, &k9, nullptr, 1); }, 1},
      {"A9", [](TWalk& w, std::vector<float>* o, int32_t n) { return MktIndicatorA(w.c.data(), o[0].data(), n, 9, MktMaExponential, &k12, &k26, 0); }, 1},
      {"A10", [](TWalk& w, std::vector<float>* o, int32_t n) { return MktIndicatorA(w.c.data(), o[0].data(), n, 10, 5, nullptr, nullptr, 0); }, 1},
      {"A11", [](TWalk& w, std::vector<float>* o, int32_t n) { return MktIndicatorA(w.c.data(), o[0].data(), n, 11, 5, nullptr, nullptr, 5); }, 1},
      {"A12", [](TWalk& w, std::vector<float>* o, int32_t n) { return MktIndicatorA(w.c.data(), o[0].data(), n, 12, 14, nullptr, nullptr, 0); }, 1},
      {"A13", [](TWalk& w, std::vector<float>* o, int32_t n) { return MktIndicatorA(w.c.data(), o[0].data(), n, 13, 4, nullptr, nullptr, 0); }, 1},
      {"A15", [](TWalk& w, std::vector<float>* o, int32_t n) { return MktIndicatorA(w.c.data(), o[0].data(), n, 15, 14, nullptr, nullptr, 0); }, 1},
      {"B0", [](TWalk& w, std::vector<float>* o, int32_t n) { return MktIndicatorB(w.c.data(), o[0].data(), &scaler, n, 0, &k5, 0, 0, 0, 0); }, 1},
      {"B4", [](TWalk& w, std::vector<float>* o, int32_t n) { return MktIndicatorB(w.c.data(), w.v.data(), o[0].data(), n, 4, nullptr, 0, 0, 0, 0); }, 1},
      {"C0", [](TWalk& w, std::vector<float>* o, int32_t n) { return MktIndicatorC(w.h.data(), w.l.data(), w.c.data(), o[0].data(), n, 0, 5, 5, nullptr, 0); }, 1},
      {"C1", [](TWalk& w, std::vector<float>* o, int32_t n) { return MktIndicatorC(w.h.data(), w.l.data(), w.c.data(), o[0].data(), n, 1, MktMaExponential, 6, nullptr, 0); }, 1},
      {"C2", [](TWalk& w, std::vector<float>* o, int32_t n) { return MktIndicatorC(w.h.data(), w.l.data(), w.c.data(), o[0].data(), n, 2, 13, 0, nullptr, 0); }, 1},
      {"C3", [](TWalk& w, std::vector<float>* o, int32_t n) { return MktIndicatorC(w.h.data(), w.l.data(), w.c.data(), o[0].data(), n, 3, 10, 3, &k3, 0); }, 1},
      {"D0", [](TWalk& w, std::vector<float>* o, int32_t n) { return MktIndicatorD(w.c.data(), o[0].data(), o[1].data(), &f1, &f2, n, 0, 0, 0, 0, 0, 4); }, 2},
      {"D1", [](TWalk& w, std::vector<float>* o, int32_t n) { return MktIndicatorD(w.v.data(), w.h.data(), w.l.data(), w.c.data(), o[0].data(), n, 1, 0, 50, 40, 3, 0); }, 1},
      {"D1 star", [](TWalk& w, std::vector<float>* o, int32_t n) { return MktIndicatorD(w.c.data(), w.h.data(), w.l.data(), w.c.data(), o[0].data(), n, 1, 5, 50, 40, 3, 0); }, 1},
      {"D2", [](TWalk& w, std::vector<float>* o, int32_t n) { return MktIndicatorD(w.h.data(), w.l.data(), w.c.data(), o[0].data(), o[1].data(), n, 2, 14, 0, 0, 0, 0); }, 2},
      {"D4", [](TWalk& w, std::vector<float>* o, int32_t n) { return MktIndicatorD(w.h.data(), w.l.data(), w.c.data(), o[0].data(), o[1].data(), n, 4, 14, 3, 3, 0, 0); }, 2},
      {"operator 0", [](TWalk& w, std::vector<float>* o, int32_t n) { return MktOperatorA(w.h.data(), w.l.data(), o[0].data(), n, 0, 1); }, 1},
      {"operator 3", [](TWalk& w, std::vector<float>* o, int32_t n) { return MktOperatorA(w.h.data(), w.l.data(), o[0].data(), n, 3, 1); }, 1},
      {"MACD", [](TWalk& w, std::vector<float>* o, int32_t n) { return MktMACD(w.c.data(), o[0].data(), o[1].data(), o[2].data(), n, MktMaExponential, 12, 26, 9, 30, 0); }, 3},
      {"HVR", [](TWalk& w, std::vector<float>* o, int32_t n) { return MktHVR(w.c.data(), o[0].data(), n, &k5, &k20, 0); }, 1},
      {"Bollinger", [](TWalk& w, std::vector<float>* o, int32_t n) { return MktBollinger(w.h.data(), w.l.data(), w.c.data(), o[0].data(), o[1].data(), o[2].data(), o[3].data(), o[4].data(), n, 2, MktMaSimple, 20, 2, 1.5f, 20, 0); }, 5},
      {"Bollinger exponential", [](TWalk& w, std::vector<float>* o, int32_t n) { return MktBollinger(w.h.data(), w.l.data(), w.c.data(), o[0].data(), o[1].data(), o[2].data(), o[3].data(), o[4].data(), n, 0, MktMaExponential, 10, 2, 2, 15, 0); }, 5},
  };
  return kinds;
}

// Compares the stored bytes, which is stricter than ==: 0.0 and -0.0 differ here, while two
// identical NaN patterns count as the same.
bool SameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace

// A prefix computed alone gives the same items, bit for bit, as the whole.
TEST(Indicalc, EveryKindIsCausalBitForBit)
{
  // The prefix length is no multiple of 4 or 8, so code that works in blocks of that size handles
  // the last prefix items in another way than in the whole run, and must still reach the same
  // bits.
  constexpr int32_t kWhole = 300, kPrefix = 211;
  for (const TKind& k : Kinds()) {
    SCOPED_TRACE(k.name);
    TWalk w(kWhole);
    std::vector<float> whole[5], prefix[5];
    for (int j = 0; j < 5; ++j) {
      whole[j] = Fresh(kWhole);
      // The prefix outputs have the full length as well; only the count passed to the call is
      // shorter.
      prefix[j] = Fresh(kWhole);
    }
    ASSERT_EQ(k.call(w, whole, kWhole), MktSuccess);
    ASSERT_EQ(k.call(w, prefix, kPrefix), MktSuccess);
    for (int j = 0; j < k.outputs; ++j) {
      // Without this check, two series that were never written would pass as equal.
      EXPECT_NE(whole[j][kWhole - 1], kUntouched) << "output " << j;
      // Starts at 0, so the untouched warm-up items have to agree as well.
      for (int32_t i = 0; i < kPrefix; ++i)
        ASSERT_TRUE(SameBits(whole[j][i], prefix[j][i])) << "output " << j << " item " << i;
    }
  }
}

// Flat and zero prices give finite values everywhere, with the documented
// answers of the flat cases.
TEST(Indicalc, FlatAndZeroSeriesStayFinite)
{
  constexpr int32_t n = 60;
  // A level of 0 makes the price in a denominator zero. At 25 the ranges, changes and deviations
  // are still zero, so the other divisions by zero are met.
  for (float level : {0.0f, 25.0f}) {
    for (const TKind& k : Kinds()) {
      SCOPED_TRACE(std::string(k.name) + " at " + std::to_string(level));
      TWalk w(n, level);
      std::vector<float> out[5];
      for (auto& o : out)
        o = std::vector<float>(n, 0.0f);
      ASSERT_EQ(k.call(w, out, n), MktSuccess);
      for (int j = 0; j < k.outputs; ++j)
        for (int32_t i = 0; i < n; ++i)
          ASSERT_TRUE(std::isfinite(out[j][i])) << "output " << j << " item " << i;
    }
  }
  TWalk flat(n, 25);
  // The three results read from this series are 100, 50 and 0. Each differs from what the item
  // held before the call, so a call that writes nothing is noticed.
  std::vector<float> o(n, -1);
  MktIndicatorA(flat.c.data(), o.data(), n, 11, 3, nullptr, nullptr, 0);
  // The ratio of a price to itself, in percent.
  EXPECT_EQ(o[n - 1], 100);
  MktIndicatorA(flat.c.data(), o.data(), n, 12, 3, nullptr, nullptr, 0);
  // With neither gains nor losses the index sits in the middle of its scale.
  EXPECT_EQ(o[n - 1], 50);
  std::vector<float> u(n), m(n), lo(n), pos(n), wid(n);
  MktBollinger(flat.h.data(), flat.l.data(), flat.c.data(), u.data(), m.data(), lo.data(),
               pos.data(), wid.data(), n, 0, MktMaSimple, 5, 2, 2, 5, 0);
  // Bands that meet have no inside, so the price counts as halfway between them.
  EXPECT_EQ(pos[n - 1], 50);
  EXPECT_EQ(wid[n - 1], 0);
  const int32_t s = 3, l = 9;
  MktHVR(flat.c.data(), o.data(), n, &s, &l, 0);
  // Both deviations are 0, and the ratio 0 / 0 is defined as 0.
  EXPECT_EQ(o[n - 1], 0);
}

// Single-series kinds computed into their own input equal the same kind into a
// new series.
TEST(Indicalc, InPlaceEqualsOutOfPlace)
{
  constexpr int32_t n = 120;
  for (const TKind& k : Kinds()) {
    // The search from position 0 acts as a test for the first letter. The kinds kept are those
    // that read the closes and write one series.
    if (k.outputs != 1 || std::string(k.name).rfind('A', 0) != 0)
      continue;
    SCOPED_TRACE(k.name);
    TWalk w(n);
    // The output begins as a copy of the closes, so its untouched warm-up items equal those of the
    // series that is overwritten in place.
    std::vector<float> out[5] = {w.c};
    ASSERT_EQ(k.call(w, out, n), MktSuccess);
    // The call reads the closes; make them its output too.
    TWalk alias(n);
    // The address of one vector serves as the array of outputs, which is allowed only because
    // these kinds use just the first.
    ASSERT_EQ(k.call(alias, &alias.c, n), MktSuccess);
    for (int32_t i = 0; i < n; ++i)
      ASSERT_TRUE(SameBits(out[0][i], alias.c[i])) << "item " << i;
  }
}

// Bollinger bands written over their own closes, into each output in turn, equal
// the bands into new series; long enough for the window to reach back past
// items already written.
TEST(Indicalc, BollingerInPlaceEqualsOutOfPlace)
{
  // Long enough for the average and the deviation, which look back 20 items, to cross many
  // stretches that have already been overwritten.
  constexpr int32_t n = 3000;
  TWalk w(n);
  for (int32_t code : {MktMaSimple, MktMaExponential}) {
    std::vector<float> out[5];
    for (auto& o : out)
      o = Fresh(n);
    ASSERT_EQ(MktBollinger(w.h.data(), w.l.data(), w.c.data(), out[0].data(), out[1].data(),
                           out[2].data(), out[3].data(), out[4].data(), n, 0, code, 20, 2, 1.5f,
                           20, 3), MktSuccess);
    for (int j = 0; j < 5; ++j) {
      SCOPED_TRACE("code " + std::to_string(code) + ", closes as output " + std::to_string(j));
      // The call destroys its input, so each round starts from a fresh copy of the closes.
      std::vector<float> closes = w.c, alias[5];
      float* o[5];
      for (int k = 0; k < 5; ++k) {
        alias[k] = Fresh(n);
        // Exactly one output per round is the input series itself; the other four are separate.
        o[k] = k == j ? closes.data() : alias[k].data();
      }
      ASSERT_EQ(MktBollinger(w.h.data(), w.l.data(), closes.data(), o[0], o[1], o[2], o[3], o[4],
                             n, 0, code, 20, 2, 1.5f, 20, 3), MktSuccess);
      for (int k = 0; k < 5; ++k)
        for (int32_t i = 22; i < n; ++i)
          ASSERT_TRUE(SameBits(out[k][i], o[k][i])) << "output " << k << " item " << i;
    }
  }
}

// The bands have the same bits whatever vector width computes them.
TEST(Indicalc, BollingerSameBitsAtEveryVectorWidth)
{
  constexpr int32_t n = 1000;
  TWalk w(n);
  // The cases mix equal and different window lengths, a window of one bar, three price types, and
  // starts that are not a multiple of a vector width.
  const struct {
    int32_t priceType, code, length, devLength, start;
  } cases[] = {{0, MktMaSimple, 20, 20, 0},  {1, MktMaSimple, 10, 25, 7},
               {2, MktMaExponential, 14, 9, 3}, {0, MktMaSimple, 1, 1, 0},
               {2, MktMaSimple, 33, 33, 5}};
  for (const auto& c : cases) {
    SCOPED_TRACE("type " + std::to_string(c.priceType) + ", lengths " + std::to_string(c.length) +
                 "/" + std::to_string(c.devLength));
    std::vector<float> out[2][5];
    for (int narrow = 0; narrow < 2; ++narrow) {
      for (auto& o : out[narrow])
        o = Fresh(n);
      // The setting stays in force until it is changed again.
      MktUseNarrowVectors(narrow == 1);
      const int32_t rc = MktBollinger(w.h.data(), w.l.data(), w.c.data(), out[narrow][0].data(),
                                      out[narrow][1].data(), out[narrow][2].data(),
                                      out[narrow][3].data(), out[narrow][4].data(), n, c.priceType,
                                      c.code, c.length, 2.5f, 1.5f, c.devLength, c.start);
      // Put back before the ASSERT, which may leave the test and would otherwise let the following
      // tests run on the narrow path.
      MktUseNarrowVectors(false);
      ASSERT_EQ(rc, MktSuccess);
    }
    for (int k = 0; k < 5; ++k)
      for (int32_t i = 0; i < n; ++i)
        ASSERT_TRUE(SameBits(out[0][k][i], out[1][k][i])) << "output " << k << " item " << i;
  }
}

// The fused oscillator, signal and histogram equal kind 9, kind 8 and operator 3.
TEST(Indicalc, FusedMacdEqualsTheThreeCalls)
{
  constexpr int32_t n = 400;
  TWalk w(n);
  for (int32_t code : {MktMaExponential, MktMaSimple}) {
    // With a slow length of 26 the oscillator begins at item 25. The first value starts the signal
    // right there, the second leaves a gap of twelve items.
    for (int32_t signalStart : {25, 37}) {
      SCOPED_TRACE(std::to_string(code) + " from " + std::to_string(signalStart));
      const int32_t fast = 12, slow = 26, sig = 9;
      auto osc = Fresh(n), signal = Fresh(n), hist = Fresh(n);
      auto osc2 = Fresh(n), signal2 = Fresh(n), hist2 = Fresh(n);
      ASSERT_EQ(MktIndicatorA(w.c.data(), osc.data(), n, 9, code, &fast, &slow, 0), MktSuccess);
      ASSERT_EQ(MktIndicatorA(osc.data(), signal.data(), n, 8, code, &sig, nullptr, signalStart),
                MktSuccess);
      // The signal needs nine oscillator values: from 25 it is ready at item 33, from 37 at item
      // 45. Subtracting any earlier would use the sentinel.
      const int32_t histStart = signalStart + sig - 1;
      ASSERT_EQ(MktOperatorA(osc.data(), signal.data(), hist.data(), n, 3, histStart), MktSuccess);
      ASSERT_EQ(MktMACD(w.c.data(), osc2.data(), signal2.data(), hist2.data(), n, code, fast,
                        slow, sig, signalStart, 0), MktSuccess);
      for (int32_t i = 0; i < n; ++i) {
        ASSERT_TRUE(SameBits(osc[i], osc2[i])) << "oscillator " << i;
        ASSERT_TRUE(SameBits(signal[i], signal2[i])) << "signal " << i;
        // The histogram is compared only from the item where the separate call starts writing; the
        // other two series are compared from item 0.
        if (i >= histStart) {
          ASSERT_TRUE(SameBits(hist[i], hist2[i])) << "histogram " << i;
        }
      }
    }
  }
}

// Candle patterns worked by hand: each fixture completes its pattern on its
// last bar after a trend over one bar.
TEST(Indicalc, CandlePatternsByHand)
{
  struct Bar { float o, h, l, c; };
  struct Case {
    const char* name;
    // Selects the shape: 0 to 3 are shapes of a single bar, 4 and 5 are stars of three bars.
    int32_t pattern;
    std::vector<Bar> bars;
    bool hit;
  };
  // Hammer: body 1 (10 to 11), lower shadow 10 - 7 = 3 >= 200 % of 1, body top 11
  // >= 7 + 60 % of 4.2; closes fall before it.
  const Bar hammer{10, 11.2f, 7, 11};
  const Bar shooting{10, 14, 9.8f, 9};  // upper shadow 4 >= 2 * body 1
  // The closes fall from 14 to 12.5 here and rise from 8 to 9.5 in the next list. The same last
  // bar is put after both, because the trend before it decides which pattern it is.
  const std::vector<Bar> down = {{14, 14.5f, 13, 14}, {13, 13.5f, 12, 12.5f}};
  const std::vector<Bar> up = {{8, 9, 7.5f, 8}, {9, 9.8f, 8.5f, 9.5f}};
  // Takes the leading bars by value, so the shared lists stay unchanged for the next case.
  auto with = [](std::vector<Bar> before, const std::vector<Bar>& tail) {
    before.insert(before.end(), tail.begin(), tail.end());
    return before;
  };
  // The evening star mirrors the morning star: the first body goes from 10 to 12 with its middle
  // at 11, and the last bar closes below that at 10.5. The failing morning star closes at 12.7,
  // short of the middle 13.
  const Case cases[] = {
      {"hammer", 0, with(down, {hammer}), true},
      {"hammer after a rise", 0, with(up, {hammer}), false},
      {"hanging man", 1, with(up, {hammer}), true},
      {"shooting star", 3, with(up, {shooting}), true},
      {"inverted hammer", 2, with(down, {shooting}), true},
      {"hammer shape is no shooting star", 3, with(up, {hammer}), false},
      // Falls 14 to 12, small body 11 to 11.3 below 12, rises 11.5 to 13.5 past 13.
      {"morning star", 5, with(down, {{14, 14.2f, 11.8f, 12}, {11, 11.5f, 10.8f, 11.3f},
                                      {11.5f, 13.8f, 11.4f, 13.5f}}), true},
      {"morning star short of the middle", 5,
       with(down, {{14, 14.2f, 11.8f, 12}, {11, 11.5f, 10.8f, 11.3f}, {11.5f, 12.8f, 11.4f, 12.7f}}),
       false},
      {"evening star", 4, with(up, {{10, 12.2f, 9.8f, 12}, {12.5f, 13, 12.4f, 12.8f},
                                    {12.4f, 12.5f, 10.2f, 10.5f}}), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<float> o, h, l, cl;
    // The function wants one series for each price, so the bars are split up.
    for (const Bar& b : c.bars) {
      o.push_back(b.o);
      h.push_back(b.h);
      l.push_back(b.l);
      cl.push_back(b.c);
    }
    const int32_t n = int32_t(c.bars.size());
    auto out = Fresh(size_t(n));
    // The percentages 200 and 60 are the limits for shadow and body position, and the 1 is the
    // number of bars over which the trend is measured.
    ASSERT_EQ(MktIndicatorD(o.data(), h.data(), l.data(), cl.data(), out.data(), n, 1, c.pattern,
                            200, 60, 1, 0), MktSuccess);
    // A bar without the pattern is written as 0, so a sentinel here would fail both kinds of case.
    EXPECT_EQ(out[size_t(n - 1)], c.hit ? 1.0f : 0.0f);
    // A trend over one bar needs a bar before it, so item 0 gets no answer.
    EXPECT_EQ(out[0], kUntouched);
  }
  std::vector<float> x(5, 1), out = Fresh(5);
  // The codes end at 5, so 6 is refused. The next call has a known pattern but a trend length of
  // 0, which is refused too.
  EXPECT_EQ(MktIndicatorD(x.data(), x.data(), x.data(), x.data(), out.data(), 5, 1, 6, 0, 0, 1, 0),
            MktInvalidParam);
  EXPECT_EQ(MktIndicatorD(x.data(), x.data(), x.data(), x.data(), out.data(), 5, 1, 0, 0, 0, 0, 0),
            MktInvalidParam);
}

namespace {

// Closes that walk by up to 2 % a bar, jump to a million for one bar, move in
// small steps near 1.2345 and then stay flat there.
std::vector<float> JumpMoveFlat()
{
  std::vector<float> c;
  std::mt19937 gen(5u);
  std::uniform_real_distribution<float> u(-1.0f, 1.0f);
  float p = 50.0f;
  for (int i = 0; i < 2000; ++i)
    c.push_back(p *= 1.0f + 0.02f * u(gen));
  // The square of this value is about 1e12, next to which the squares of the small closes are lost
  // to rounding. A running sum that merely adds and subtracts stays wrong after the value has left
  // the window.
  c.push_back(1000000.0f);
  for (int i = 0; i < 60; ++i)
    c.push_back(1.2345f + 0.0004f * u(gen));
  // 300 equal closes outlast the longest window used on this series, 100 returns, so the last
  // windows are completely flat.
  c.insert(c.end(), 300, 1.2345f);
  return c;
}

// Population mean and variance of x[i - len + 1 .. i] in two passes.
std::pair<long double, long double> TwoPass(const std::vector<float>& x, int32_t i, int32_t len)
{
  // The mean is finished before the squares are taken, so no large sums are subtracted from each
  // other. For a flat window of these lengths the sum of equal floats is exact, and the variance
  // comes out as exactly 0, which the callers test for.
  long double mean = 0, var = 0;
  for (int32_t j = i - len + 1; j <= i; ++j)
    mean += x[j];
  mean /= len;
  for (int32_t j = i - len + 1; j <= i; ++j)
    var += (x[j] - mean) * (x[j] - mean);
  return {mean, var / len};
}

// The absolute part keeps the check usable where the wanted value is near 0. For a value of 100
// the default limits allow 2e-6 * 100 + 1e-6, about 0.0002.
bool Near(double got, long double want, double rel = 2e-6, double abs = 1e-6)
{
  return std::fabs(got - double(want)) <= rel * std::fabs(double(want)) + abs;
}

}  // namespace

// Bands over windows that a large value has passed through equal two passes over
// each window, and a flat window has no width, on either vector path.
TEST(Indicalc, BollingerMatchesTwoPassWindowsAfterAJump)
{
  const std::vector<float> c = JumpMoveFlat();
  const int32_t n = int32_t(c.size());
  for (int narrow = 0; narrow < 2; ++narrow) {
    // The short windows drop the large value after a few bars, the long one carries it through
    // twenty.
    for (int32_t len : {2, 5, 20}) {
      SCOPED_TRACE("narrow " + std::to_string(narrow) + ", length " + std::to_string(len));
      std::vector<float> out[5];
      for (auto& o : out)
        o = Fresh(size_t(n));
      MktUseNarrowVectors(narrow == 1);
      const int32_t rc = MktBollinger(c.data(), c.data(), c.data(), out[0].data(), out[1].data(),
                                      out[2].data(), out[3].data(), out[4].data(), n, 0,
                                      MktMaSimple, len, 2, 1.5f, len, 0);
      // Goes back to the normal path before the result is checked, as a failed ASSERT ends the
      // test.
      MktUseNarrowVectors(false);
      ASSERT_EQ(rc, MktSuccess);
      for (int32_t i = len - 1; i < n; ++i) {
        const auto [mean, var] = TwoPass(c, i, len);
        // The factors match the call: 2 for the upper band and 1.5 for the lower, so the bands do
        // not lie evenly around the mean.
        const long double d = std::sqrt(var), up = mean + 2 * d, lo = mean - 1.5L * d;
        ASSERT_TRUE(Near(out[1][i], mean)) << "middle " << i << ": " << out[1][i];
        ASSERT_TRUE(Near(out[0][i], up)) << "upper " << i << ": " << out[0][i] << " for " << double(up);
        ASSERT_TRUE(Near(out[2][i], lo)) << "lower " << i << ": " << out[2][i] << " for " << double(lo);
        // On flat windows nearness is not enough: the bands must equal the middle exactly. The
        // branch also keeps the reference values from dividing by up - lo = 0.
        if (var == 0) {
          ASSERT_EQ(out[0][i], out[1][i]) << i;
          ASSERT_EQ(out[2][i], out[1][i]) << i;
          ASSERT_EQ(out[3][i], 50.0f) << i;
          ASSERT_EQ(out[4][i], 0.0f) << i;
        } else {
          // The position and the width are quotients of small differences, so they get a wider
          // limit than the bands.
          ASSERT_TRUE(Near(out[3][i], 100 * (c[i] - lo) / (up - lo), 1e-5)) << "position " << i;
          ASSERT_TRUE(Near(out[4][i], (up - lo) / mean, 1e-5)) << "width " << i;
        }
      }
    }
  }
  // The bands of a million and two equal closes meet on the flat bars.
  const std::vector<float> jump = {1000000.0f, 1.2345f, 1.2345f, 1.2345f, 1.2345f};
  std::vector<float> out[5];
  for (auto& o : out)
    o = Fresh(jump.size());
  ASSERT_EQ(MktBollinger(jump.data(), jump.data(), jump.data(), out[0].data(), out[1].data(),
                         out[2].data(), out[3].data(), out[4].data(), 5, 0, MktMaSimple, 2, 2, 2,
                         2, 0), MktSuccess);
  // With length 2, the window at item 1 still holds the million; item 2 is the first whose window
  // has only equal closes.
  for (int32_t i = 2; i < 5; ++i) {
    EXPECT_EQ(out[0][i], 1.2345f) << i;
    EXPECT_EQ(out[2][i], 1.2345f) << i;
  }
}

// Closes that wander within a narrow range for longer than the bands go without
// taking their sums afresh agree at both vector widths bit for bit and stay
// with two passes over each window.
TEST(Indicalc, BollingerLongSteadySeriesSameBitsAndTwoPassAtBothWidths)
{
  std::mt19937 gen(9u);
  std::uniform_real_distribution<float> u(-1.0f, 1.0f);
  // The values stay between 99 and 101, so no jump gives a reason to sum afresh, and rounding
  // errors have 140000 steps in which to build up.
  std::vector<float> c(140000);
  for (float& x : c)
    x = 100.0f + u(gen);
  // One window length is enough here; it is the number of steps that puts the running sums under
  // strain.
  const int32_t n = int32_t(c.size()), len = 20;
  std::vector<float> out[2][5];
  for (int narrow = 0; narrow < 2; ++narrow) {
    for (auto& o : out[narrow])
      o = Fresh(size_t(n));
    MktUseNarrowVectors(narrow == 1);
    const int32_t rc = MktBollinger(c.data(), c.data(), c.data(), out[narrow][0].data(),
                                    out[narrow][1].data(), out[narrow][2].data(),
                                    out[narrow][3].data(), out[narrow][4].data(), n, 0,
                                    MktMaSimple, len, 2, 1.5f, len, 0);
    // Restored before the ASSERT can leave the test.
    MktUseNarrowVectors(false);
    ASSERT_EQ(rc, MktSuccess);
  }
  for (int k = 0; k < 5; ++k)
    for (int32_t i = 0; i < n; ++i)
      ASSERT_TRUE(SameBits(out[0][k][i], out[1][k][i])) << "output " << k << " item " << i;
  // Only the first run is compared with the two passes, since the loop above has shown the second
  // to have the same bits.
  for (int32_t i = len - 1; i < n; ++i) {
    const auto [mean, var] = TwoPass(c, i, len);
    const long double d = std::sqrt(var), up = mean + 2 * d, lo = mean - 1.5L * d;
    ASSERT_TRUE(Near(out[0][1][i], mean)) << "middle " << i;
    ASSERT_TRUE(Near(out[0][0][i], up)) << "upper " << i;
    ASSERT_TRUE(Near(out[0][2][i], lo)) << "lower " << i;
    // The wider limit is for the quotients; the draws in a window vary, so up - lo is not zero.
    ASSERT_TRUE(Near(out[0][3][i], 100 * (c[i] - lo) / (up - lo), 1e-5)) << "position " << i;
    ASSERT_TRUE(Near(out[0][4][i], (up - lo) / mean, 1e-5)) << "width " << i;
  }
}

// The volatility ratio equals two passes over the log returns of each window,
// and is 0 where the closes stay flat.
TEST(Indicalc, HvrMatchesTwoPassWindowsAndIsZeroWhenFlat)
{
  const std::vector<float> c = JumpMoveFlat();
  const int32_t n = int32_t(c.size());
  // Item 0 has no return and keeps a 0 that no window reads: the first window ends at the longer
  // length and begins at item 1 or later.
  std::vector<float> r(size_t(n), 0.0f);
  for (int32_t i = 1; i < n; ++i)
    r[i] = float(std::log(double(c[i]) / double(c[i - 1])));
  for (int narrow = 0; narrow < 2; ++narrow) {
    // With equal lengths, as in the last pair, both variances are the same and the ratio must be
    // 100 wherever the closes move.
    for (const auto& [sl, ll] : {std::pair{5, 20}, std::pair{10, 100}, std::pair{3, 3}}) {
      SCOPED_TRACE("narrow " + std::to_string(narrow) + ", lengths " + std::to_string(sl) + "/" +
                   std::to_string(ll));
      auto out = Fresh(size_t(n));
      MktUseNarrowVectors(narrow == 1);
      const int32_t rc = MktHVR(c.data(), out.data(), n, &sl, &ll, 0);
      // Switched back before the ASSERT below.
      MktUseNarrowVectors(false);
      ASSERT_EQ(rc, MktSuccess);
      // A window of n returns needs n + 1 closes, so the longer length is itself the first valid
      // index.
      const int32_t first = std::max(sl, ll);
      EXPECT_EQ(out[first - 1], kUntouched);
      for (int32_t i = first; i < n; ++i) {
        const long double sv = TwoPass(r, i, sl).second, lv = TwoPass(r, i, ll).second;
        // The root of the ratio of variances is the ratio of the deviations. A long window without
        // movement would divide by 0 and counts as 0.
        const long double want = lv > 0 ? 100 * std::sqrt(sv / lv) : 0;
        ASSERT_TRUE(Near(out[i], want, 1e-5)) << i << ": " << out[i] << " for " << double(want);
        // Tolerance is not accepted here: once the short window is flat, nothing may be left over
        // from the jump.
        if (sv == 0) {
          ASSERT_EQ(out[i], 0.0f) << i;
        }
      }
      // The last 100 returns are all zero, so the series must end in an exact 0.
      EXPECT_EQ(out[n - 1], 0.0f);
    }
  }
}

// Prices equal in decimals compare equal: a shadow of exactly twice the body is
// a hammer (the chart's studies ask 200 % and 75 %), a shadow a cent short is
// not, and a star that closes exactly at the middle of the first body is none.
TEST(Indicalc, CandlePatternsTakeDecimalTiesAsEqual)
{
  // Most of these prices have no exact float form, so a difference such as 3.62 - 3.58 can come
  // out slightly above or below 0.04.
  struct Bar { float o, h, l, c; };
  struct Case {
    const char* name;
    int32_t pattern;
    std::vector<Bar> bars;
    bool hit;
  };
  // In the first case the body is 3.64 - 3.62 = 0.02 and the shadow 3.62 - 3.58 = 0.04, exactly
  // twice as much, which passes. With a low of 3.59 the shadow is 0.03 and fails. For the stars
  // the first body runs from 3.80 to 3.60 with its middle at 3.70: closing there is a miss,
  // closing at 3.71 a hit.
  const Case cases[] = {
      {"hammer, shadow twice the body", 0,
       {{3.72f, 3.75f, 3.68f, 3.70f}, {3.69f, 3.70f, 3.64f, 3.65f}, {3.62f, 3.65f, 3.58f, 3.64f}}, true},
      {"hammer, shadow a cent short", 0,
       {{3.72f, 3.75f, 3.68f, 3.70f}, {3.69f, 3.70f, 3.64f, 3.65f}, {3.62f, 3.65f, 3.59f, 3.64f}}, false},
      {"shooting star, shadow twice the body", 3,
       {{3.55f, 3.59f, 3.54f, 3.58f}, {3.59f, 3.63f, 3.58f, 3.62f}, {3.64f, 3.68f, 3.61f, 3.62f}}, true},
      {"hanging man, body top at 75 % of the range", 1,
       {{1.10f, 1.12f, 1.09f, 1.11f}, {1.12f, 1.14f, 1.11f, 1.13f}, {1.13f, 1.15f, 1.07f, 1.14f}}, true},
      {"morning star closing at the middle", 5,
       {{3.95f, 3.97f, 3.90f, 3.92f}, {3.90f, 3.92f, 3.84f, 3.85f}, {3.80f, 3.81f, 3.59f, 3.60f}, {3.55f, 3.57f, 3.53f, 3.56f},
        {3.58f, 3.71f, 3.57f, 3.70f}}, false},
      {"morning star closing a cent past the middle", 5,
       {{3.95f, 3.97f, 3.90f, 3.92f}, {3.90f, 3.92f, 3.84f, 3.85f}, {3.80f, 3.81f, 3.59f, 3.60f}, {3.55f, 3.57f, 3.53f, 3.56f},
        {3.58f, 3.72f, 3.57f, 3.71f}}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<float> o, h, l, cl;
    for (const Bar& b : c.bars) {
      o.push_back(b.o);
      h.push_back(b.h);
      l.push_back(b.l);
      cl.push_back(b.c);
    }
    const int32_t n = int32_t(c.bars.size());
    auto out = Fresh(size_t(n));
    // Compared with the test of plain shapes, only the body position limit changes, from 60 to 75
    // percent.
    ASSERT_EQ(MktIndicatorD(o.data(), h.data(), l.data(), cl.data(), out.data(), n, 1, c.pattern,
                            200, 75, 1, 0), MktSuccess);
    // The tie decides the answer on the last bar, so a comparison of the raw floats could turn a
    // hit into a 0 or a miss into a 1.
    EXPECT_EQ(out[size_t(n - 1)], c.hit ? 1.0f : 0.0f);
  }
}
