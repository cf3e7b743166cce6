/*
 * Checks the date searches, leg ratios, temporary saves and workspace XML of a swings manager,
 * first on a small chart with six detected swings and then on pivots placed by hand. In the
 * fixture tests the chart is built first, detection runs over its bars, and the manager is
 * attached to the chart before it is searched. The lookup tests use a manager whose swings come
 * from a list of dates, and compare its searches with a table of edge cases and with plain walks
 * over the swings. Swing indexes start at 1.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "core/store/recordstore.h"
#include "support/givenswings.h"
#include "support/testsupport.h"
#include "timing/swingsfixture.h"

namespace {

// Gives each test a chart with a 5 % primary series: swings 1 to 6 lie on bars 1, 4, 9, 11, 16 and
// 20, lows and highs in turn. The expected indexes and bars in the fixture tests follow from this
// list.
class TManagerFixture : public ::testing::Test {
protected:
  void SetUp() override
  {
    // The chart has to exist before Detect runs, because detection works on the pointer to it.
    chart = std::make_unique<TSwingChart>(Turns(), 'D', false, 45294.0);
    manager.primary = Detect(5);
    manager.AttachChart(chart.get());
    // A failed ASSERT in SetUp makes googletest skip the test body, so the tests can count on one
    // primary series with six swings.
    ASSERT_EQ(manager.PrimarySeries(), 1);
    ASSERT_EQ(manager.LastSwingIndex(1), 6);
  }
  std::unique_ptr<TSwings> Detect(float pct)
  {
    TSwingParams p;
    p.SwingPct = pct;
    p.MinBars = 1;
    return TSwings::CreateFromDefinition(chart.get(), 0, QChar('D'), p);
  }
  const TBar& Bar(int32_t n) const { return chart->Bar(n); }

  // Members are destroyed in reverse order: the manager goes before the chart whose raw pointer it
  // was given, and the temporary root goes last.
  TTempRoot root;
  std::unique_ptr<TSwingChart> chart;
  TTestSwingsManager manager;
};

}  // namespace

TEST_F(TManagerFixture, SearchesByDate)
{
  EXPECT_EQ(chart->SwingsManager(), &manager);
  // Bar 10 lies halfway between the swings on bars 9 and 11: the earlier wins.
  EXPECT_EQ(manager.NearestSwing(1, Bar(10)), 3);
  // SwingBefore starts from the nearest swing and steps back if that one is not before the bar.
  // Bar 11 carries swing 4 itself, so the answer is 3; from bar 12 swing 4 already lies before; on
  // bar 1 the answer stays at the first swing.
  EXPECT_EQ(manager.SwingBefore(1, Bar(11)), 3);
  EXPECT_EQ(manager.SwingBefore(1, Bar(12)), 4);
  EXPECT_EQ(manager.SwingBefore(1, Bar(1)), 1);
  EXPECT_EQ(manager.SwingAfter(1, Bar(11)), 5);
  // Nothing follows bar 20, so the last index is returned instead of an invalid one.
  EXPECT_EQ(manager.SwingAfter(1, Bar(20)), 6);
  EXPECT_EQ(manager.LastSwingBefore(1, Bar(11)), 3);
  EXPECT_EQ(manager.LastSwingBefore(1, Bar(1)), 1);
  EXPECT_EQ(manager.FirstSwingAfter(1, Bar(11)), 5);
  EXPECT_EQ(manager.FirstSwingAfter(1, Bar(20)), 6);
  int32_t bar = 0;
  // The count starts at the swing that follows the marker: 1 is bar 16, 2 is bar 11 and 3 is bar
  // 9. With five swings up to bar 16, a count of 6 runs past the first and fails.
  ASSERT_TRUE(manager.SwingNBeforeMarker(Bar(12), 1, bar));
  EXPECT_EQ(bar, 16);
  ASSERT_TRUE(manager.SwingNBeforeMarker(Bar(12), 3, bar));
  EXPECT_EQ(bar, 9);
  EXPECT_FALSE(manager.SwingNBeforeMarker(Bar(12), 6, bar));
  // Swing points come from the chart's bars.
  const TSwingPoint s = manager.GetSwing(1, 2);
  // Comparing addresses shows that the swing refers to the chart's own bar, not to a copy.
  EXPECT_EQ(s.Bar, &chart->Bar(4));
  EXPECT_EQ(s.Price, 130.5f);
  // An index past the last swing gives a swing of kind N. The Back calls count from the end, with
  // 0 as the last swing.
  EXPECT_EQ(manager.GetSwing(1, 7).Kind, QChar('N'));
  EXPECT_EQ(manager.SwingKindBack(1, 0), QChar('H'));
  EXPECT_EQ(manager.SwingBack(1, 1).Bar->Number, 16);
}

TEST_F(TManagerFixture, RatiosAndSwingsAroundABar)
{
  // Starting at -1 proves that the zeros for bar 3 are really written: that bar lies in the first
  // leg, which has no earlier legs to be measured against.
  double retracement = -1, alternate = -1;
  manager.RatiosAtBar(1, 12, retracement, alternate);
  EXPECT_DOUBLE_EQ(retracement, 31.0 / 21.0);  // 125.5 -> 94.5 against 104.5 -> 125.5
  EXPECT_DOUBLE_EQ(alternate, 31.0 / 26.0);    // against 130.5 -> 104.5
  manager.RatiosAtBar(1, 3, retracement, alternate);
  EXPECT_EQ(retracement, 0);
  EXPECT_EQ(alternate, 0);

  int32_t before = 0, after = 0;
  // The result tells the kind of the swing before the bar: true after a low, false after a high.
  // Bar 20 carries a swing itself, and that one is reported as the swing after.
  EXPECT_TRUE(manager.SwingAroundBar(1, 10, before, after));  // after the low of bar 9
  EXPECT_EQ(before, 9);
  EXPECT_EQ(after, 11);
  EXPECT_TRUE(manager.SwingAroundBar(1, 20, before, after));  // the low of bar 16 before it
  EXPECT_EQ(before, 16);
  EXPECT_EQ(after, 20);
  EXPECT_FALSE(manager.SwingAroundBar(1, 12, before, after));  // after the high of bar 11
  EXPECT_EQ(before, 11);
  int32_t next = 0, prev = 0;
  // The chart's own call hands back the next pivot first and the previous one second.
  EXPECT_TRUE(chart->PivotsAround(1, 10, next, prev));
  EXPECT_EQ(prev, 9);
  EXPECT_EQ(next, 11);

  double price = 0, time = 0;
  // The four numbers count swings back in pairs: 2 and 1 are bars 11 and 16, 4 and 3 are bars 4
  // and 9. Both legs last five bars, hence the time ratio of 1. Number 7 in the next call reaches
  // past the first swing.
  ASSERT_TRUE(manager.LegRatios(Bar(20), false, false, 2, 1, 4, 3, price, time));
  EXPECT_DOUBLE_EQ(price, 31.0 / 26.0);  // bars 11 -> 16 against 4 -> 9
  EXPECT_DOUBLE_EQ(time, 1.0);
  EXPECT_FALSE(manager.LegRatios(Bar(20), false, false, 7, 1, 4, 3, price, time));

  // Bar 10 lies in the leg from 104.5 to 125.5, and the percentage is taken of the price where
  // that leg starts.
  EXPECT_NEAR(manager.SeriesSwingPercentAtBar(1, 10), 21.0 / 104.5 * 100, 1e-4);

  int32_t minBars = 0;
  double minPct = 0;
  manager.MinSwingSize(1, minBars, minPct);
  EXPECT_EQ(minBars, 2);       // bars 9 -> 11; the open swing into bar 20 is left out
  // 26 / 130.5 is 19.923 %, so the exact comparison also fixes the rounding to two decimals.
  EXPECT_EQ(minPct, 19.92);    // 130.5 -> 104.5
}

TEST_F(TManagerFixture, TemporaryFilesNeverTakeAUsersName)
{
  // The user's own file named like the old fixed temporary names.
  auto mine = Detect(20);
  const int32_t userKey = mine->SaveAs(0, "tempPri");
  ASSERT_GT(userKey, 0);
  const int32_t userPivots = mine->PivotCount();

  const int32_t temp = manager.SaveTempSeries(true, 3, 2.5);
  ASSERT_GT(temp, 0);
  // The new file must get its own key and leave the user's pivots readable under the old one. Two
  // sets are then stored, the user's and the temporary one, and a second save takes a fresh key
  // again.
  EXPECT_NE(temp, userKey);
  EXPECT_EQ(manager.UpdateMinBars(1), 3);
  EXPECT_EQ(TSwings(chart.get(), userKey).PivotCount(), userPivots);
  EXPECT_EQ(FindSwingsNo(0, "tempPri"), userKey);
  EXPECT_EQ(CountChartSwingSets(0), 2);
  EXPECT_NE(manager.SaveTempSeries(true, 3, 2.5), temp);
}

TEST_F(TManagerFixture, WorkspaceElement)
{
  pugi::xml_document doc;
  pugi::xml_node box = doc.append_child("chartbox");
  manager.SaveToXml(box);
  const pugi::xml_node e = box.child("swings");
  ASSERT_TRUE(e);
  EXPECT_STREQ(e.attribute("hasPrimary").value(), "1");
  EXPECT_STREQ(e.attribute("hasReference").value(), "0");
  EXPECT_STREQ(e.attribute("primaryDegree").value(), "1");
  EXPECT_STREQ(e.attribute("referenceDegree").value(), "-1");
  TTestSwingsManager other;
  // This manager has no chart and no series of its own, so degree 1 can only come from the
  // element. A null node then has to reset it to -1 rather than leave the loaded value.
  other.LoadFromXml(e);
  EXPECT_EQ(other.PrimarySeries(), 1);
  EXPECT_EQ(other.ReferenceSeries(), -1);
  other.LoadFromXml(pugi::xml_node());
  EXPECT_EQ(other.PrimarySeries(), -1);
}

namespace {

// Series 1 holds pivots at given dates (mapped to the chart's bars as the swing
// files are), series 2 is empty, series 3 does not exist.
class TDatedSwings : public TGivenSwings {
public:
  explicit TDatedSwings(TChart* chart) : TGivenSwings(chart, 3) {}
  std::vector<TDateTime> dates;

  bool HasPrimary() const override { return !dates.empty(); }
  int32_t LastSeries() const override { return 2; }
  int32_t LastSwingIndex(int32_t n) const override { return n == 1 ? int32_t(dates.size()) : n == 2 ? 0 : -1; }
  TSwingPoint GetSwing(int32_t n, int32_t i) const override
  {
    if (n != 1 || i < 1 || i > int32_t(dates.size()))
      return TSwingPoint();
    // Several dates can fall on one bar, which gives swings with equal bar dates. The searches
    // must settle such ties by index.
    return MakeSwing(Chart()->BarOfDate(dates[size_t(i - 1)]), i % 2 == 0, false);
  }
};

std::vector<THLC> FlatBars(int n) { return std::vector<THLC>(size_t(n), THLC{101, 99, 100}); }

// The searches as plain walks over every swing: what they answer by definition.
struct TWalkAnswers {
  int32_t nearest, lastBefore, firstAfter, before, after;
};

// Relies on swings in date order, since the second and third loops stop at the first one that
// fails the test. If no swing qualifies, the last before stays 1 and the first after stays the
// last index.
TWalkAnswers WalkAnswers(const TSwingsManager& m, int32_t n, const TBar& bar)
{
  const int32_t first = m.FirstSwingIndex(n), last = m.LastSwingIndex(n);
  TWalkAnswers a{0, 1, last, 0, 0};
  // Only a distance below 10000 days counts, so a swing exactly that far away leaves nearest at 0.
  // The strict comparison keeps the lower index on a tie.
  double dist = 10000;
  for (int32_t i = first; i <= last; ++i) {
    const double d = std::fabs(m.GetSwing(n, i).Bar->Date - bar.Date);
    if (d < dist)
      dist = d, a.nearest = i;
  }
  for (int32_t i = first; i <= last && m.GetSwing(n, i).Bar->Date < bar.Date; ++i)
    a.lastBefore = i;
  for (int32_t i = last; i >= first && m.GetSwing(n, i).Bar->Date > bar.Date; --i)
    a.firstAfter = i;
  const TSwingPoint s = m.GetSwing(n, a.nearest);
  // Both answers move at most one index from the nearest swing, so they can differ from the loops
  // above. With pivots on bars 1, 1, 10 and 10, bar 12 has nearest 3 and before 3, yet the last
  // swing before it is 4. A nearest of 0 finds no swing, and before is then raised to the first
  // index.
  a.before = std::max(a.nearest - (s.Exists() && s.Bar->Date >= bar.Date ? 1 : 0), first);
  a.after = std::min(a.nearest + (s.Exists() && s.Bar->Date <= bar.Date ? 1 : 0), last);
  return a;
}

}  // namespace

TEST(SwingLookups, EdgeAnswers)
{
  constexpr TDateTime kStart = 45292.0;
  // Pivot at bar b of a chart with one bar a day.
  const auto at = [](double b) { return kStart + b - 1; };
  struct TCase {
    const char* what;
    double step;  // days between bars
    int32_t series;
    std::vector<TDateTime> pivots;
    int32_t bar;
    TWalkAnswers want;  // nearest, last before, first after, swing before, swing after
  };
  const std::vector<TDateTime> four{at(3), at(7), at(12), at(18)};
  // Two pivots before the chart and on its first bar, two on bar 10.
  const std::vector<TDateTime> twins{at(1) - 3, at(1), at(10), at(10) + 0.3};
  // The wide rows use 1000 days a bar, so the pivot sits on bar 2: bar 11 is 9,000 days from it
  // and still finds it, while bar 12 is 10,000 days away and does not.
  const TCase cases[] = {
      {"before the first pivot", 1, 1, four, 1, {1, 1, 1, 1, 1}},
      {"on the first pivot", 1, 1, four, 3, {1, 1, 2, 1, 2}},
      {"halfway: the earlier is nearer", 1, 1, four, 5, {1, 1, 2, 1, 2}},
      {"nearer the second", 1, 1, four, 6, {2, 1, 2, 1, 2}},
      {"on the second", 1, 1, four, 7, {2, 1, 3, 1, 3}},
      {"after the second", 1, 1, four, 8, {2, 2, 3, 2, 3}},
      {"on the last", 1, 1, four, 18, {4, 3, 4, 3, 4}},
      {"after the last", 1, 1, four, 20, {4, 4, 4, 4, 4}},
      {"twins: on bar 1", 1, 1, twins, 1, {1, 1, 3, 1, 2}},
      {"twins: halfway from bar 1", 1, 1, twins, 5, {1, 2, 3, 1, 2}},
      {"twins: nearer bar 10", 1, 1, twins, 6, {3, 2, 3, 2, 3}},
      {"twins: on bar 10", 1, 1, twins, 10, {3, 2, 4, 2, 4}},
      {"twins: after bar 10", 1, 1, twins, 12, {3, 4, 4, 3, 4}},
      {"one pivot, before it", 1, 1, {at(10)}, 5, {1, 1, 1, 1, 1}},
      {"one pivot, after it", 1, 1, {at(10)}, 15, {1, 1, 1, 1, 1}},
      {"9,000 days away", 1000, 1, {kStart + 1000}, 11, {1, 1, 1, 1, 1}},
      {"10,000 days away is too far", 1000, 1, {kStart + 1000}, 12, {0, 1, 1, 1, 0}},
      {"empty series", 1, 2, {}, 5, {0, 1, 0, 1, 0}},
      {"no such series", 1, 3, {}, 5, {0, 1, -1, 1, -1}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    TSwingChart chart(FlatBars(20), 'D', false, kStart, c.step);
    TDatedSwings m(&chart);
    m.dates = c.pivots;
    const TBar& bar = chart.Bar(c.bar);
    EXPECT_EQ(m.NearestSwing(c.series, bar), c.want.nearest);
    EXPECT_EQ(m.LastSwingBefore(c.series, bar), c.want.lastBefore);
    EXPECT_EQ(m.FirstSwingAfter(c.series, bar), c.want.firstAfter);
    EXPECT_EQ(m.SwingBefore(c.series, bar), c.want.before);
    EXPECT_EQ(m.SwingAfter(c.series, bar), c.want.after);
  }
}

TEST(SwingLookups, EveryBarAgreesWithTheWalk)
{
  // Pivots in date order with repeats, some off the chart or between bars.
  std::mt19937 rng(7);
  for (int layout = 0; layout < 6; ++layout) {
    SCOPED_TRACE(layout);
    // Even layouts put 40 days between bars, so 300 bars span more than the 10000 days within
    // which a nearest swing is found.
    TSwingChart chart(FlatBars(300), 'D', false, 45292.0, layout % 2 ? 1.0 : 40.0);
    TDatedSwings m(&chart);
    std::uniform_real_distribution<double> gap(0.0, layout < 2 ? 3.0 : 25.0);
    TDateTime d = chart.Bar(1).Date - 10;
    for (int k = 0; k < 40 + 30 * layout; ++k) {
      // A first draw below 0.5 repeats the previous date, which yields the twins; otherwise a
      // second draw sets the step, scaled to the bar spacing.
      d += gap(rng) < 0.5 ? 0.0 : gap(rng) * (layout % 2 ? 1.0 : 40.0);
      m.dates.push_back(d);
    }
    for (int32_t b = 1; b <= chart.BarCount(); ++b) {
      const TBar& bar = chart.Bar(b);
      const TWalkAnswers w = WalkAnswers(m, 1, bar);
      // ASSERT ends the test at the first bar that differs, as its neighbours would mostly repeat
      // the same failure.
      ASSERT_EQ(m.NearestSwing(1, bar), w.nearest) << "bar " << b;
      ASSERT_EQ(m.LastSwingBefore(1, bar), w.lastBefore) << "bar " << b;
      ASSERT_EQ(m.FirstSwingAfter(1, bar), w.firstAfter) << "bar " << b;
      ASSERT_EQ(m.SwingBefore(1, bar), w.before) << "bar " << b;
      ASSERT_EQ(m.SwingAfter(1, bar), w.after) << "bar " << b;
    }
  }
}
