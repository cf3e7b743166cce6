/*
 * Checks swing detection by percentage and by ATR, and the extension of a finished series when
 * bars are added. A slow, direct walk written here acts as the reference: it rescans the bars
 * since the pivot for each reversal test, and its pivots must equal the detector's on generated
 * series. Small hand-made charts fix the thresholds, the ties and the choice of the first pivot.
 * Results from both sides are turned into plain bar, kind and price records, so whole pivot lists
 * can be compared at once.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "analysis/calc/calcatr.h"
#include "core/data/pricearray.h"
#include "core/log/messagebox.h"
#include "support/testsupport.h"
#include "timing/swings/swingstool.h"
#include "timing/swingsfixture.h"

namespace {

struct TP {
  int32_t bar;
  char kind;
  float price;
  // Prices are compared exactly, without a tolerance: detector and reference must take the same
  // float from the same bar.
  bool operator==(const TP& o) const { return bar == o.bar && kind == o.kind && price == o.price; }
};

// Lets googletest print a failed list in readable form, for example H4@20 for a high of 20 on bar
// 4.
std::ostream& operator<<(std::ostream& os, const TP& p)
{
  return os << p.kind << p.bar << "@" << p.price;
}

std::vector<TP> Points(const TPivotList& list)
{
  std::vector<TP> v;
  // Pivots in the list are numbered from 1 to Count inclusive.
  for (int32_t i = 1; i <= list.Count(); ++i)
    v.push_back({list.Pivot(i)->BarNumber(), char(list.Pivot(i)->Kind.toLatin1()), list.Pivot(i)->Price});
  return v;
}

TSwingParams Percent(float pct, int32_t minBars, bool closes = false)
{
  TSwingParams p;
  p.SwingPct = pct;
  p.MinBars = minBars;
  p.UseCloses = closes;
  // The update settings equal the detection settings, so that extending a series follows the same
  // rules as computing it anew. Tests that want them to differ change them afterwards.
  p.UpdatePct = pct;
  p.UpdateMinBars = minBars;
  return p;
}

// ---- a direct reading of the detection walk, with every reversal test
// scanning the bars since the pivot, as the reference for the detector.

struct TRefPivot {
  TBar bar;
  bool high;
  bool closes;
  float price;
};

// Holds the chart by reference and the ATR array by plain pointer, so both must outlive the walk.
// The array is read only in ATR mode and must be set before Run in that case; fraction is used
// only in percent mode.
class TRefWalk {
public:
  TRefWalk(const TChart& chart, bool atr) : c_(chart), atr_(atr) {}
  float fraction = 0;
  int32_t minBars = 1;
  bool closes = false;
  double factor = 0;
  const TPriceArray* atrArray = nullptr;

  static float Measure(const TRefPivot& p, const TBar& b, bool high)
  {
    return p.closes ? b.Close : (high ? b.High : b.Low);
  }
  // A tie on the measured price is decided by the other one, close against low. The <= means that
  // a bar equal in both also counts, so the pivot moves on to the later bar.
  bool LowerLow(const TRefPivot& p, const TBar& b) const
  {
    if (p.closes)
      return b.Close < p.price || (b.Close == p.price && b.Low <= p.bar.Low);
    return b.Low < p.price || (b.Low == p.price && b.Close <= p.bar.Close);
  }
  bool HigherHigh(const TRefPivot& p, const TBar& b) const
  {
    if (p.closes)
      return b.Close > p.price || (b.Close == p.price && b.High >= p.bar.High);
    return b.High > p.price || (b.High == p.price && b.Close >= p.bar.Close);
  }
  void Move(TRefPivot& p, const TBar& b) const
  {
    p.bar = b;
    p.price = p.closes ? b.Close : (p.high ? b.High : b.Low);
  }
  TRefPivot Make(const TBar& b, bool high, bool onCloses) const
  {
    TRefPivot p{b, high, onCloses, 0};
    Move(p, b);
    return p;
  }
  // Confirms a rise from the low p on bar b. The bar must be at least minBars after the pivot, the
  // move must be larger than the threshold, and no bar in between may have reached higher. A price
  // of 0 is refused first because it is the divisor in the percent test.
  bool Up(const TBar& b, const TRefPivot& p) const
  {
    if (b.Number - p.bar.Number < minBars || p.price == 0)
      return false;
    const float x = Measure(p, b, true);
    if (atr_) {
      const float move = float(double(x) - p.price);
      // Bars before the first valid ATR value cannot confirm, and a move of exactly ATR times
      // factor is not enough.
      if (b.Number < atrArray->FirstValid() || double(atrArray->Item(b.Number)) * factor >= move)
        return false;
    } else if (float((double(x) - p.price) / p.price) <= fraction) {
      return false;
    }
    // Only the bars strictly between are scanned, and an equal high passes. After a low on bar 1
    // with highs of 12, 11 and 12, bar 4 confirms, but a high of 11.9 on bar 5 does not.
    for (int32_t k = p.bar.Number + 1; k < b.Number; ++k)
      if (x < Measure(p, c_.Bar(k), true))
        return false;
    return true;
  }
  // The mirror of Up: the fall is measured from the high p, and a bar between with a lower price
  // blocks it.
  bool Down(const TBar& b, const TRefPivot& p) const
  {
    if (b.Number - p.bar.Number < minBars || p.price == 0)
      return false;
    const float x = Measure(p, b, false);
    if (atr_) {
      const float move = float(double(p.price) - x);
      if (b.Number < atrArray->FirstValid() || std::fabs(double(atrArray->Item(b.Number))) * factor >= move)
        return false;
    } else if (float((double(p.price) - x) / p.price) <= fraction) {
      return false;
    }
    for (int32_t k = p.bar.Number + 1; k < b.Number; ++k)
      if (x > Measure(p, c_.Bar(k), false))
        return false;
    return true;
  }
  // Assumes a low on bar 1, moves it down with each lower low met, and returns the first bar that
  // confirms a rise. If none does, the last bar is returned, so a chart without a reversal either
  // way gives the same number here and in FirstDown.
  int32_t FirstUp() const
  {
    TRefPivot p = Make(c_.Bar(1), false, closes);
    for (int32_t n = minBars; n <= c_.BarCount(); ++n) {
      if (LowerLow(p, c_.Bar(n)))
        Move(p, c_.Bar(n));
      else if (Up(c_.Bar(n), p))
        return n;
    }
    return c_.BarCount();
  }
  int32_t FirstDown() const
  {
    TRefPivot p = Make(c_.Bar(1), true, closes);
    for (int32_t n = minBars; n <= c_.BarCount(); ++n) {
      if (HigherHigh(p, c_.Bar(n)))
        Move(p, c_.Bar(n));
      else if (Down(c_.Bar(n), p))
        return n;
    }
    return c_.BarCount();
  }
  std::vector<TP> Run() const
  {
    std::vector<TP> out;
    // The first pivot is a low only if the up reversal comes strictly earlier; a tie makes it a
    // high.
    TRefPivot p = Make(c_.Bar(1), !(FirstUp() < FirstDown()), closes);
    // The side not yet seen gets a value beyond the prices, so the breakout test below cannot fire
    // before a real opposite extreme has been recorded.
    double lastHigh = p.high ? p.price : 2147483647.0;
    double lastLow = p.high ? -2147483647.0 : p.price;
    auto push = [&out](const TRefPivot& q) { out.push_back({q.bar.Number, q.high ? 'H' : 'L', q.price}); };
    for (int32_t n = 2; n <= c_.BarCount(); ++n) {
      const TBar& b = c_.Bar(n);
      if (!p.high) {
        // In ATR mode, passing the previous high confirms the low whatever the size of the move,
        // though minBars still applies. This has to be tested before LowerLow: a bar that also
        // makes a lower low would otherwise only move the pivot.
        if (atr_ && b.High > lastHigh && lastHigh > p.price && b.Number - p.bar.Number >= minBars) {
          lastLow = p.price;
          push(p);
          p = Make(b, true, closes);
        } else if (LowerLow(p, b)) {
          Move(p, b);
        } else if (Up(b, p)) {
          lastLow = p.price;
          push(p);
          p = Make(b, true, closes);
        }
      } else {
        if (atr_ && b.Low < lastLow && lastLow < p.price && b.Number - p.bar.Number >= minBars) {
          lastHigh = p.price;
          push(p);
          p = Make(b, false, closes);
        } else if (HigherHigh(p, b)) {
          Move(p, b);
        } else if (Down(b, p)) {
          lastHigh = p.price;
          push(p);
          p = Make(b, false, closes);
        }
      }
    }
    // The last pivot is still open, as no reversal has confirmed it, but it belongs to the result.
    push(p);
    return out;
  }

private:
  const TChart& c_;
  bool atr_;
};

std::vector<TP> Detect(const TChart& chart, const TSwingParams& p)
{
  if (p.IsATR)
    return Points(*TATRSwingsTool(&chart).Compute(p));
  return Points(*TSwingsTool(&chart).Compute(p));
}

}  // namespace

TEST(SwingsToolTest, PercentDetectionOnKnownSeries)
{
  // Up from 10 to 20 on bar 4, down to 12 on bar 7, up again to 18.
  const std::vector<THLC> bars = {{11, 10, 10.5f}, {14, 12, 13}, {17, 15, 16}, {20, 18, 19},
                                  {18, 15, 16},   {15, 13, 14}, {14, 12, 13}, {16, 13, 15},
                                  {18, 15, 17}};
  const TSwingChart chart(bars);
  // In the first case bar 2 is 40 % above the low of 10 and confirms it. The high moves to 20 on
  // bar 4, and bar 5 confirms it with a fall of 25 %. The low moves to 12 on bar 7, bar 8 confirms
  // it, and the last high ends open on bar 9.
  struct {
    float pct;
    int32_t minBars;
    bool closes;
    std::vector<TP> want;
  } cases[] = {
      {10, 1, false, {{1, 'L', 10}, {4, 'H', 20}, {7, 'L', 12}, {9, 'H', 18}}},
      // On closes: the low close 10.5, the high close 19, the low close 13.
      {10, 1, true, {{1, 'L', 10.5f}, {4, 'H', 19}, {7, 'L', 13}, {9, 'H', 17}}},
      // 45 %: the fall of 40 % confirms nothing; the high stays the open extreme.
      {45, 1, false, {{1, 'L', 10}, {4, 'H', 20}}},
      // MinBars 4: no bar far enough from an extreme is also beyond all bars
      // since it, so neither first reversal happens; the first pivot is then a
      // high on bar 1, which moves up to bar 4 and stays open.
      {10, 4, false, {{4, 'H', 20}}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Detect(chart, Percent(c.pct, c.minBars, c.closes)), c.want) << c.pct << " " << c.minBars;
}

TEST(SwingsToolTest, ReversalThresholdsAndTies)
{
  const TSwingChart chart({{10, 10, 10}, {12, 11, 11}, {11, 10.5f, 11}, {12, 11, 11.5f}, {11.9f, 11, 11}});
  TSwingsTool tool(&chart);
  // The tests on single reversals set the tool's fields directly, because Compute, which takes the
  // parameters, is not called.
  tool.MinBars = 1;
  tool.Fraction = 0.2f;  // 10 -> 12 is exactly 20 %: not enough
  auto low = TPivot::CreateLow(chart.Bar(1), false);
  EXPECT_FALSE(tool.ReversalUp(chart.Bar(2), *low));
  tool.Fraction = 0.1f;
  EXPECT_TRUE(tool.ReversalUp(chart.Bar(2), *low));
  // Bar 4's high ties bar 2's: confirms; bar 5 is a tick below bar 2's high.
  EXPECT_TRUE(tool.ReversalUp(chart.Bar(4), *low));
  // 11.9 is 19 % above the low and clears the threshold of 10 %, so it is the higher bar 2 that
  // blocks it.
  EXPECT_FALSE(tool.ReversalUp(chart.Bar(5), *low));
  tool.MinBars = 5;
  EXPECT_FALSE(tool.ReversalUp(chart.Bar(5), *low));  // 4 bars after the low
  // A zero price never confirms.
  TSwingChart zero({{0, 0, 0}, {5, 0, 5}});
  TSwingsTool z(&zero);
  auto zlow = TPivot::CreateLow(zero.Bar(1), false);
  EXPECT_FALSE(z.ReversalUp(zero.Bar(2), *zlow));

  // Pivot comparisons: a tie on the measure is decided by the close.
  auto high = TPivot::CreateHigh(chart.Bar(2), false);  // high 12, close 11
  // A copy of the bar, so changing its close below leaves the chart as it is.
  TBar b = chart.Bar(4);                                // high 12, close 11.5
  EXPECT_TRUE(high->IsHigherHigh(b));
  b.Close = 10.9f;
  EXPECT_FALSE(high->IsHigherHigh(b));
}

TEST(SwingsToolTest, FirstPivotIsHighWhenBothReversalsFallOnOneBar)
{
  // Bar 2 rises 50 % above bar 1's low and falls 50 % below its high.
  const TSwingChart chart({{10, 8, 9}, {16, 4, 9}});
  TSwingsTool tool(&chart);
  tool.Fraction = 0.3f;
  EXPECT_EQ(tool.FirstUpReversalBar(), 2);
  EXPECT_EQ(tool.FirstDownReversalBar(), 2);
  // Equal bar numbers are a tie, and the up reversal would have to be strictly earlier for a low
  // to come first.
  EXPECT_FALSE(tool.FirstPivotIsLow());
}

TEST(SwingsToolTest, AtrWithTooFewBarsGivesTwoPivots)
{
  std::vector<THLC> bars = RandomBars(30, 5);
  // The last close is put below the first so that the direction is certain: with too few bars for
  // the ATR, the result is just bar 1 as a high and bar 30 as a low.
  bars.back().close = bars.front().close - 1;
  const TSwingChart chart(bars);
  TSwingParams p;
  p.IsATR = true;
  p.ATRLength = 25;  // 30 - 10 < 25
  p.ATRFactor = 2;
  p.MinBars = 2;
  const std::vector<TP> got = Detect(chart, p);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].bar, 1);
  EXPECT_EQ(got[0].kind, 'H');
  EXPECT_EQ(got[1].bar, 30);
  EXPECT_EQ(got[1].kind, 'L');
}

TEST(SwingsToolTest, AtrBreakoutConfirmsBelowTheFactor)
{
  // After the high on bar 14, bar 17 undercuts the low of bar 12 by a little:
  // far less than ATR x 10, yet the previous low is broken.
  std::vector<THLC> bars;
  for (int i = 0; i < 12; ++i)
    bars.push_back({float(20 - i), float(19 - i), float(19.5 - i)});   // falling to a low of 8 on bar 12
  bars.push_back({12, 9, 11.5f});
  bars.push_back({14, 11, 13});   // bar 14: high
  bars.push_back({13, 10, 11});
  bars.push_back({12, 9, 10});
  bars.push_back({11, 7.9f, 8});  // bar 17: below 8
  const TSwingChart chart(bars);
  TSwingParams p;
  p.IsATR = true;
  p.ATRLength = 3;
  p.ATRFactor = 1.5;
  p.MinBars = 2;
  TRefWalk ref(chart, true);
  TPriceArray atr(chart.BarCount());
  // The length of 3 has to match p.ATRLength, since the reference reads this array while the tool
  // works from the parameters.
  ASSERT_TRUE(CalcATR(chart, atr, chart.BarCount(), 3));
  ref.atrArray = &atr;
  ref.factor = 1.5;
  ref.minBars = 2;
  const std::vector<TP> got = Detect(chart, p);
  EXPECT_EQ(got, ref.Run());
  // Must be an ASSERT: with fewer than two pivots, the unsigned size() - 2 below would wrap
  // around.
  ASSERT_GE(got.size(), 3u);
  EXPECT_EQ(got[got.size() - 2].bar, 14);
  EXPECT_EQ(got.back().bar, 17);
  EXPECT_EQ(got.back().kind, 'L');
}

TEST(SwingsToolTest, SamePivotsAsTheDirectWalkOnGeneratedSeries)
{
  for (unsigned seed = 1; seed <= 12; ++seed) {
    const TSwingChart chart(RandomBars(600, seed, seed % 2 == 0));
    for (bool closes : {false, true}) {
      TRefWalk ref(chart, false);
      // The reference takes a fraction and the parameters a percentage, so 3 % is 0.03 here and 3
      // below. Both sides are set up separately and have to be changed together.
      ref.fraction = float(3.0 + seed % 4) / 100.0f;
      ref.minBars = int32_t(seed % 5);
      ref.closes = closes;
      TSwingParams p = Percent(3.0f + float(seed % 4), int32_t(seed % 5), closes);
      EXPECT_EQ(Detect(chart, p), ref.Run()) << "percent seed " << seed << " closes " << closes;
    }
    TPriceArray atr(chart.BarCount());
    ASSERT_TRUE(CalcATR(chart, atr, chart.BarCount(), 10));
    TRefWalk ref(chart, true);
    ref.atrArray = &atr;
    // The seeds vary factor from 1 to 3 and minBars from 0 to 3, so the combinations change from
    // chart to chart.
    ref.factor = 1.0 + seed % 3;
    ref.minBars = int32_t(seed % 4);
    TSwingParams p;
    p.IsATR = true;
    p.ATRLength = 10;
    p.ATRFactor = ref.factor;
    p.MinBars = ref.minBars;
    EXPECT_EQ(Detect(chart, p), ref.Run()) << "atr seed " << seed;
  }
}

TEST(SwingsToolTest, ExtendAgreesWithComputeOverTheSameBars)
{
  TTempRoot root;
  for (unsigned seed = 20; seed < 26; ++seed) {
    const std::vector<THLC> all = RandomBars(500, seed);
    // Cuts after 340 to 375 of the 500 bars, so at least 125 bars are left to extend over.
    const int cut = 200 + int(seed) * 7;
    TSwingChart grown(std::vector<THLC>(all.begin(), all.begin() + cut));
    const TSwingParams p = Percent(4, 3, seed % 2 == 1);
    auto swings = TSwings::CreateFromDefinition(&grown, 0, QChar('D'), p);
    // Clearing the flag first makes the check after Extend meaningful: adding pivots for new bars
    // must not mark the series as changed.
    swings->ClearChanged();
    grown.Add(std::vector<THLC>(all.begin() + cut, all.end()));
    swings->Extend();
    EXPECT_FALSE(swings->Changed());
    const TSwingChart whole(all);
    EXPECT_EQ(Points(swings->Pivots()), Detect(whole, p)) << seed;
  }
}

TEST(SwingsToolTest, ExtendMovesTheOpenPivotOrAppends)
{
  TTempRoot root;
  TSwingChart chart({{10, 9, 9.5f}, {12, 10, 11}, {14, 12, 13}, {13, 12, 12.5f}, {15, 13, 14}});
  auto swings = TSwings::CreateFromDefinition(&chart, 0, QChar('D'), Percent(20, 1));
  // Bar 4's low of 12 is only 14.3 % below bar 3's high of 14, so it starts no new swing and the
  // high moves on to bar 5.
  ASSERT_EQ(Points(swings->Pivots()), (std::vector<TP>{{1, 'L', 9}, {5, 'H', 15}}));
  // A higher high only moves the open high.
  chart.Add({{16, 14, 15}});
  swings->Extend();
  EXPECT_EQ(Points(swings->Pivots()), (std::vector<TP>{{1, 'L', 9}, {6, 'H', 16}}));
  // A fall of more than 20 % on the very last bar appends the new open low.
  chart.Add({{15, 14, 14.5f}, {13, 12.5f, 12.6f}});
  swings->Extend();
  EXPECT_EQ(Points(swings->Pivots()), (std::vector<TP>{{1, 'L', 9}, {6, 'H', 16}, {8, 'L', 12.5f}}));

  // Update parameters 0 and 0: the next bar that is no lower low and the
  // highest since the low confirms it.
  TSwingChart c2({{10, 9, 9.5f}, {20, 18, 19}, {12, 8, 9}});
  auto s2 = TSwings::CreateFromDefinition(&c2, 0, QChar('D'), Percent(30, 1));
  ASSERT_EQ(Points(s2->Pivots()), (std::vector<TP>{{1, 'L', 9}, {2, 'H', 20}, {3, 'L', 8}}));
  // Shows that Extend goes by the update settings: the high of 8.5 is 6.25 % above the low of 8,
  // far below the 30 % used for detection, but enough when the update percentage is 0.
  s2->SetUpdatePct(0);
  s2->SetUpdateMinBars(0);
  c2.Add({{8.5f, 8.2f, 8.4f}});
  s2->Extend();
  EXPECT_EQ(Points(s2->Pivots()).back(), (TP{4, 'H', 8.5f}));

  // No pivots: logged, nothing changes.
  TLogCapture log;
  // The switch outlives this test, so it is turned off again at the end. The checks in between are
  // EXPECTs, which do not return early and skip that.
  SetLogDebugEnabled(true);
  TSwingParams empty;
  TSwingChart none({});
  auto s3 = TSwings::CreateFromDefinition(&none, 0, QChar('D'), empty);
  s3->Extend();
  EXPECT_EQ(s3->PivotCount(), 0);
  EXPECT_TRUE(log.Contains("Error # 59 in pivot list"));
  SetLogDebugEnabled(false);
}

TEST(SwingsToolTest, AtrExtendWithoutAnAtrLeavesTheFile)
{
  TTempRoot root;
  std::vector<std::string> shown;
  // Answers the message box without a dialog and keeps its text. The responder refers to the local
  // vector, so the previous one is put back at the end.
  const auto previous = SetMessageBoxResponder([&shown](const TMessageRequest& r) {
    shown.push_back(r.text.toStdString());
    return mrOk;
  });
  TSwingChart chart(RandomBars(40, 3));
  TSwingParams p;
  p.IsATR = true;
  p.ATRLength = 100;  // longer than the bars: two pivots, and no ATR to extend with
  p.ATRFactor = 1;
  p.MinBars = 2;
  auto swings = TSwings::CreateFromDefinition(&chart, 0, QChar('D'), p);
  const std::vector<TP> before = Points(swings->Pivots());
  ASSERT_EQ(before.size(), 2u);
  // Even with 45 bars the length of 100 cannot be met, so Extend reports it once and leaves both
  // pivots alone.
  chart.Add(RandomBars(5, 4));
  swings->Extend();
  EXPECT_EQ(shown, std::vector<std::string>{"ATR Length not valid."});
  EXPECT_EQ(Points(swings->Pivots()), before);
  SetMessageBoxResponder(previous);
}
