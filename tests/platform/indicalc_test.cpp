#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/indicalc.h"

namespace {

// Six bars worked by hand below.
const std::vector<float> kHigh = {10, 12, 11.5f, 14, 12.5f, 13};
const std::vector<float> kLow = {8, 9.5f, 10.5f, 12, 11, 11.5f};
const std::vector<float> kClose = {9, 11, 11, 13, 11.5f, 12.5f};
constexpr int32_t kBars = 6;
constexpr float kUntouched = -777.0f;

std::vector<float> Fresh(size_t n = kBars) { return std::vector<float>(n, kUntouched); }

// Items before `first` keep the sentinel; items from `first` match `expected`.
void ExpectSeries(const std::vector<float>& out, int32_t first, const std::vector<double>& expected,
                  double tol = 1e-4)
{
  for (int32_t i = 0; i < first; ++i)
    EXPECT_EQ(out[i], kUntouched) << "item " << i << " written before the first valid item";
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
  ExpectSeries(out, 2, {2.0, 2.5, 2.25, 1.875});

  // Starting at bar 2 its own high - low (12 - 9.5 = 2.5) is the first range:
  // ATR(2) bar 3 (2.5+1)/2 = 1.75, then (1+3)/2 = 2, (3+2)/2 = 2.5, (2+1.5)/2 = 1.75.
  out = Fresh();
  ASSERT_EQ(MktIndicatorC(kHigh.data(), kLow.data(), kClose.data(), out.data(), kBars, 1,
                          MktMaSimple, 2, nullptr, 1), MktSuccess);
  ExpectSeries(out, 2, {1.75, 2.0, 2.5, 1.75});

  // Length 1 is the true range itself.
  out = Fresh();
  ASSERT_EQ(MktIndicatorC(kHigh.data(), kLow.data(), kClose.data(), out.data(), kBars, 1,
                          MktMaSimple, 1, nullptr, 0), MktSuccess);
  ExpectSeries(out, 0, {2, 3, 1, 3, 2, 1.5});
}

TEST(Indicalc, AverageTrueRangeMatchesWindowSumsOnLongData)
{
  // The running sum must agree with summing each window afresh.
  const int32_t n = 5000, len = 14;
  std::vector<float> h(n), l(n), c(n);
  float price = 100;
  for (int32_t i = 0; i < n; ++i) {
    price += float(((i * 7919) % 13) - 6) * 0.25f;
    h[i] = price + float((i * 31) % 5) * 0.5f + 0.25f;
    l[i] = price - float((i * 17) % 7) * 0.5f;
    c[i] = l[i] + (h[i] - l[i]) * float((i * 13) % 4) / 3.0f;
  }
  std::vector<float> out(n, kUntouched);
  ASSERT_EQ(MktIndicatorC(h.data(), l.data(), c.data(), out.data(), n, 1, MktMaSimple, len,
                          nullptr, 0), MktSuccess);
  for (int32_t i = len - 1; i < n; i += 97) {
    double sum = 0;
    for (int32_t j = i - len + 1; j <= i; ++j)
      sum += j == 0 ? h[0] - l[0]
                    : std::max(h[j], c[j - 1]) - std::min(l[j], c[j - 1]);
    EXPECT_NEAR(out[i], sum / len, 1e-4) << i;
  }
  EXPECT_EQ(out[len - 2], kUntouched);
}

// Closes 9, 11, 11, 13, 11.5, 12.5.
TEST(Indicalc, SingleSeriesKindsByHand)
{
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
      // Started where the rate starts, as the chart does: 11/9, 13/11, 11.5/11, 12.5/13.
      {"price ratio", 11, 2, 0, 0, 2, 2, {1.222222, 1.181818, 1.045455, 0.961538}},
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
    ExpectSeries(out, c.first, c.expected);
  }
}

TEST(Indicalc, AverageInPlaceEqualsAverageIntoNewSeries)
{
  const int32_t len = 2;
  for (int32_t code : {MktMaSimple, MktMaExponential}) {
    auto separate = Fresh();
    ASSERT_EQ(MktIndicatorA(kClose.data(), separate.data(), kBars, 8, code, &len, nullptr, 0), 0);
    std::vector<float> inPlace = kClose;
    ASSERT_EQ(MktIndicatorA(inPlace.data(), inPlace.data(), kBars, 8, code, &len, nullptr, 0), 0);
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
  std::vector<float> h = kHigh, l = kLow, c = kClose;
  ASSERT_EQ(MktIndicatorD(h.data(), l.data(), c.data(), plus.data(), minus.data(), kBars, 2, 2, 0,
                          0, 0, 0), MktSuccess);
  ExpectSeries(plus, 2, {50, 70, 38.888889, 36.666667});
  ExpectSeries(minus, 2, {0, 0, 22.222222, 13.333333});

  // DX 100, 100, 27.2727, 46.6667; ADX(2): (100+100)/2 = 100, (100 + 27.2727)/2 = 63.6364,
  // (63.6364 + 46.6667)/2 = 55.1515.
  auto adx = Fresh();
  ASSERT_EQ(MktIndicatorC(h.data(), l.data(), c.data(), adx.data(), kBars, 0, 2, 2, nullptr, 0),
            MktSuccess);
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
  ASSERT_EQ(MktIndicatorD(h.data(), l.data(), c.data(), d.data(), k.data(), kBars, 4, 3, 2, 2, 0,
                          0), MktSuccess);
  ExpectSeries(k, 3, {76.388889, 53.174603, 39.285714});
  ExpectSeries(d, 4, {64.781746, 46.230159});

  // The smoothed %K (3, 2, 1) is the same %K.
  auto qk = Fresh();
  const int32_t smooth2 = 1;
  ASSERT_EQ(MktIndicatorC(h.data(), l.data(), c.data(), qk.data(), kBars, 3, 3, 2, &smooth2, 0),
            MktSuccess);
  ExpectSeries(qk, 3, {76.388889, 53.174603, 39.285714});
}

TEST(Indicalc, BandsForceIndexAndOperators)
{
  std::vector<float> mid = {10, 20, 30}, up(3, kUntouched), lo(3, kUntouched);
  float fu = 1.1f, fl = 0.9f;
  ASSERT_EQ(MktIndicatorD(mid.data(), up.data(), lo.data(), &fu, &fl, 3, 0, 0, 0, 0, 0, 1), 0);
  ExpectSeries(up, 1, {22, 33});
  ExpectSeries(lo, 1, {18, 27});

  // (11-9)*200, (11-11)*300, (13-11)*50.
  std::vector<float> closes = {9, 11, 11, 13}, vols = {100, 200, 300, 50}, fi(4, kUntouched);
  ASSERT_EQ(MktIndicatorB(closes.data(), vols.data(), fi.data(), 4, 4, nullptr, 0, 0, 0, 0), 0);
  ExpectSeries(fi, 1, {400, 0, 100});

  std::vector<float> a = {5, 7, 9}, b = {1, 2, 4}, sum(3, kUntouched), diff(3, kUntouched);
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
  ASSERT_EQ(MktIndicatorA(closes.data(), &v, 4, 7, 4, nullptr, nullptr, 0), 0);
  EXPECT_NEAR(v, ln2 * std::sqrt(8.0) / 3.0, 1e-5);
  ASSERT_EQ(MktIndicatorA(closes.data(), &v, 4, 7, 3, nullptr, nullptr, 0), 0);
  EXPECT_NEAR(v, ln2, 1e-5);

  // HVR(2, 3): at item 3 ln2 / (ln2 sqrt(8)/3) = 3/sqrt(8); at item 4 the two returns
  // are equal, so the short deviation is 0.
  auto hvr = Fresh(5);
  const int32_t s = 2, l = 3;
  ASSERT_EQ(MktHVR(closes.data(), hvr.data(), 5, &s, &l, 0), 0);
  ExpectSeries(hvr, 3, {3.0 / std::sqrt(8.0), 0});

  // Closes 9, 11, 11: mean 31/3, population deviation sqrt(8/9) = 0.942809; upper
  // 10.333333 + 2 * 0.942809, lower 10.333333 - 0.942809; position
  // (11 - 9.390524) / 2.828427; width 2.828427 / 10.333333.
  auto upper = Fresh(), middle = Fresh(), lower = Fresh(), pos = Fresh(), width = Fresh();
  ASSERT_EQ(MktBollinger(kHigh.data(), kLow.data(), kClose.data(), upper.data(), middle.data(),
                         lower.data(), pos.data(), width.data(), kBars, 0, MktMaSimple, 3, 2.0f,
                         1.0f, 3, 0), 0);
  EXPECT_EQ(upper[1], kUntouched);
  EXPECT_NEAR(middle[2], 10.333333, 1e-4);
  EXPECT_NEAR(upper[2], 12.218951, 1e-4);
  EXPECT_NEAR(lower[2], 9.390524, 1e-4);
  EXPECT_NEAR(pos[2], 0.569036, 1e-4);
  EXPECT_NEAR(width[2], 0.273719, 1e-4);
  // Averaging over 2 and deviation over 4: everything starts at the longer, item 3.
  for (auto* o : {&upper, &middle, &lower, &pos, &width})
    *o = Fresh();
  ASSERT_EQ(MktBollinger(kHigh.data(), kLow.data(), kClose.data(), upper.data(), middle.data(),
                         lower.data(), pos.data(), width.data(), kBars, 1, MktMaSimple, 2, 2.0f,
                         2.0f, 4, 0), 0);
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
  auto out = Fresh(), out2 = Fresh();
  std::vector<float> h = kHigh, l = kLow, c = kClose;
  const int32_t three = 3, zero = 0;
  struct Case { const char* name; int32_t code; };
  const Case cases[] = {
      {"A unknown kind", MktIndicatorA(c.data(), out.data(), kBars, 13, 3, &three, nullptr, 0)},
      {"A average code 1", MktIndicatorA(c.data(), out.data(), kBars, 8, 1, &three, nullptr, 0)},
      {"A zero length", MktIndicatorA(c.data(), out.data(), kBars, 8, 2, &zero, nullptr, 0)},
      {"A missing length", MktIndicatorA(c.data(), out.data(), kBars, 8, 2, nullptr, nullptr, 0)},
      {"A negative count", MktIndicatorA(c.data(), out.data(), -1, 12, 3, nullptr, nullptr, 0)},
      {"A start past count", MktIndicatorA(c.data(), out.data(), kBars, 12, 3, nullptr, nullptr, 7)},
      {"A negative start", MktIndicatorA(c.data(), out.data(), kBars, 12, 3, nullptr, nullptr, -1)},
      {"A missing input", MktIndicatorA(nullptr, out.data(), kBars, 12, 3, nullptr, nullptr, 0)},
      {"A volatility too long", MktIndicatorA(c.data(), out.data(), kBars, 7, 7, nullptr, nullptr, 0)},
      {"A slow length 0", MktIndicatorA(c.data(), out.data(), kBars, 9, 2, &three, &zero, 0)},
      {"B unknown kind", MktIndicatorB(c.data(), h.data(), out.data(), kBars, 0, &three, 0, 0, 0, 0)},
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
  const int32_t big = INT32_MAX, two = 2;
  const int32_t s = 3;
  struct Case { const char* name; int32_t code; };
  const Case cases[] = {
      {"A sma", MktIndicatorA(c.data(), out.data(), kBars, 6, big, nullptr, nullptr, s)},
      {"A average", MktIndicatorA(c.data(), out.data(), kBars, 8, MktMaSimple, &big, nullptr, s)},
      {"A oscillator", MktIndicatorA(c.data(), out.data(), kBars, 9, MktMaSimple, &two, &big, s)},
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
