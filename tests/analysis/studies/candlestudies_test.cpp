/*
 * Checks the six candle patterns of TCandleStudy on small hand-made charts and on a long random
 * walk. A hand-made chart is a three-bar trend joined to a pattern shape, and the same shape must
 * fire after one trend and stay silent after the other. On the walk, Scan has to find the same
 * hits as Evaluate does bar by bar.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

#include "analysis/studies/trendstudies.h"
#include "studyfixtures.h"

namespace {

// Both trends close at 11 on their third bar, so a shape priced around 11 can follow either of
// them.
const std::vector<TOHLC> kFalling = {{13, 13.2f, 12.8f, 13}, {13, 13.1f, 11.9f, 12}, {12, 12.1f, 10.9f, 11}};
const std::vector<TOHLC> kRising = {{9, 9.2f, 8.8f, 9}, {9, 10.1f, 8.9f, 10}, {10, 11.1f, 9.9f, 11}};
// A small body at the top of the bar with a long lower shadow, and the reverse.
const std::vector<TOHLC> kHammer = {{10.8f, 11.05f, 9.5f, 11}};
const std::vector<TOHLC> kInverted = {{9.7f, 11, 9.45f, 9.5f}};
const std::vector<TOHLC> kMorning = {{11, 11.1f, 9.9f, 10}, {9.6f, 9.8f, 9.4f, 9.7f}, {9.8f, 10.9f, 9.7f, 10.8f}};
const std::vector<TOHLC> kEvening = {{11, 12.1f, 10.9f, 12}, {12.3f, 12.6f, 12.2f, 12.4f}, {12.2f, 12.3f, 11.2f, 11.3f}};

// The first list is taken by value, so the shared constants stay unchanged.
std::vector<TOHLC> Join(std::vector<TOHLC> a, const std::vector<TOHLC>& b)
{
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(CandleStudyTest, EachPatternFiresAfterItsTrendOnly)
{
  const struct {
    int pattern;
    const char* name;
    std::vector<TOHLC> shape;
    bool afterFall;
  } cases[] = {{0, "Hammer", kHammer, true},         {1, "Hanging Man", kHammer, false},
               {2, "Inverted Hammer", kInverted, true}, {3, "Shooting Star", kInverted, false},
               {4, "Evening Star", kEvening, false},   {5, "Morning Star", kMorning, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TCandleStudy study(c.pattern);
    EXPECT_EQ(study.Name(), QLatin1String(c.name));
    EXPECT_EQ(study.Description(), QStringLiteral("Candle"));
    TStudyChart right(Join(c.afterFall ? kFalling : kRising, c.shape));
    TStudyChart wrong(Join(c.afterFall ? kRising : kFalling, c.shape));
    const int32_t n = right.BarCount();
    auto r = study.Evaluate(&right, n);
    ASSERT_NE(r, nullptr);
    // Each pattern reports a buy, Hanging Man and Shooting Star included, with the high of the
    // last bar as the reference; the sell side holds a single blank.
    EXPECT_TRUE(study.BuySignal());
    EXPECT_FALSE(study.SellSignal());
    EXPECT_EQ(r->BuyReference, right.FormatPrice(false, false, right.High(n)));
    EXPECT_EQ(r->SellReference, QStringLiteral(" "));
    EXPECT_EQ(study.Evaluate(&right, n - 1), nullptr);
    EXPECT_EQ(study.Evaluate(&wrong, n), nullptr);
    THits hits;
    study.Scan(&right, 1, hits, n);
    // The hit lies on the last bar of the shape: 3 + 1 = bar 4 for a single candle, 3 + 3 = bar 6
    // for a star.
    EXPECT_EQ(HitList(hits), (std::vector<std::pair<int32_t, int>>{{n, 0}}));
  }
}

TEST(CandleStudyTest, ScanEqualsEvaluateBarByBar)
{
  TStudyChart chart(WalkBars(5000, 13));
  for (int p = 0; p < 6; ++p) {
    SCOPED_TRACE(p);
    TCandleStudy study(p);
    THits hits;
    study.Scan(&chart, 1, hits, chart.BarCount());
    // Without a hit the comparison below could pass on two empty lists.
    EXPECT_GT(hits.Count(), 0);
    const auto all = EvaluateHits(study, chart);
    EXPECT_EQ(HitList(hits), all);
    // A part of the chart gives the same hits within it.
    study.Scan(&chart, 1200, hits, 3400);
    // Both ends of the range count. The list is reused on purpose: Scan must replace the earlier
    // hits, not add to them.
    std::vector<std::pair<int32_t, int>> part;
    std::copy_if(all.begin(), all.end(), std::back_inserter(part),
                 [](const auto& h) { return h.first >= 1200 && h.first <= 3400; });
    EXPECT_EQ(HitList(hits), part);
  }
}

}  // namespace
