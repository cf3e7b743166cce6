#include <gtest/gtest.h>

#include "core/store/recordstore.h"
#include "support/testsupport.h"
#include "timing/swingsfixture.h"

namespace {

class TManagerFixture : public ::testing::Test {
protected:
  void SetUp() override
  {
    chart = std::make_unique<TSwingChart>(Turns(), 'D', false, 45294.0);
    manager.primary = Detect(5);
    manager.AttachChart(chart.get());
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
  EXPECT_EQ(manager.SwingBefore(1, Bar(11)), 3);
  EXPECT_EQ(manager.SwingBefore(1, Bar(12)), 4);
  EXPECT_EQ(manager.SwingBefore(1, Bar(1)), 1);
  EXPECT_EQ(manager.SwingAfter(1, Bar(11)), 5);
  EXPECT_EQ(manager.SwingAfter(1, Bar(20)), 6);
  EXPECT_EQ(manager.LastSwingBefore(1, Bar(11)), 3);
  EXPECT_EQ(manager.LastSwingBefore(1, Bar(1)), 1);
  EXPECT_EQ(manager.FirstSwingAfter(1, Bar(11)), 5);
  EXPECT_EQ(manager.FirstSwingAfter(1, Bar(20)), 6);
  int32_t bar = 0;
  ASSERT_TRUE(manager.SwingNBeforeMarker(Bar(12), 1, bar));
  EXPECT_EQ(bar, 16);
  ASSERT_TRUE(manager.SwingNBeforeMarker(Bar(12), 3, bar));
  EXPECT_EQ(bar, 9);
  EXPECT_FALSE(manager.SwingNBeforeMarker(Bar(12), 6, bar));
  // Swing points come from the chart's bars.
  const TSwingPoint s = manager.GetSwing(1, 2);
  EXPECT_EQ(s.Bar, &chart->Bar(4));
  EXPECT_EQ(s.Price, 130.5f);
  EXPECT_EQ(manager.GetSwing(1, 7).Kind, QChar('N'));
  EXPECT_EQ(manager.SwingKindBack(1, 0), QChar('H'));
  EXPECT_EQ(manager.SwingBack(1, 1).Bar->Number, 16);
}

TEST_F(TManagerFixture, RatiosAndSwingsAroundABar)
{
  double retracement = -1, alternate = -1;
  manager.RatiosAtBar(1, 12, retracement, alternate);
  EXPECT_DOUBLE_EQ(retracement, 31.0 / 21.0);  // 125.5 -> 94.5 against 104.5 -> 125.5
  EXPECT_DOUBLE_EQ(alternate, 31.0 / 26.0);    // against 130.5 -> 104.5
  manager.RatiosAtBar(1, 3, retracement, alternate);
  EXPECT_EQ(retracement, 0);
  EXPECT_EQ(alternate, 0);

  int32_t before = 0, after = 0;
  EXPECT_TRUE(manager.SwingAroundBar(1, 10, before, after));  // after the low of bar 9
  EXPECT_EQ(before, 9);
  EXPECT_EQ(after, 11);
  EXPECT_TRUE(manager.SwingAroundBar(1, 20, before, after));  // the low of bar 16 before it
  EXPECT_EQ(before, 16);
  EXPECT_EQ(after, 20);
  EXPECT_FALSE(manager.SwingAroundBar(1, 12, before, after));  // after the high of bar 11
  EXPECT_EQ(before, 11);
  int32_t next = 0, prev = 0;
  EXPECT_TRUE(chart->PivotsAround(1, 10, next, prev));
  EXPECT_EQ(prev, 9);
  EXPECT_EQ(next, 11);

  double price = 0, time = 0;
  ASSERT_TRUE(manager.LegRatios(Bar(20), false, false, 2, 1, 4, 3, price, time));
  EXPECT_DOUBLE_EQ(price, 31.0 / 26.0);  // bars 11 -> 16 against 4 -> 9
  EXPECT_DOUBLE_EQ(time, 1.0);
  EXPECT_FALSE(manager.LegRatios(Bar(20), false, false, 7, 1, 4, 3, price, time));

  EXPECT_NEAR(manager.SeriesSwingPercentAtBar(1, 10), 21.0 / 104.5 * 100, 1e-4);

  int32_t minBars = 0;
  double minPct = 0;
  manager.MinSwingSize(1, minBars, minPct);
  EXPECT_EQ(minBars, 2);       // bars 9 -> 11; the open swing into bar 20 is left out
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
  other.LoadFromXml(e);
  EXPECT_EQ(other.PrimarySeries(), 1);
  EXPECT_EQ(other.ReferenceSeries(), -1);
  other.LoadFromXml(pugi::xml_node());
  EXPECT_EQ(other.PrimarySeries(), -1);
}
