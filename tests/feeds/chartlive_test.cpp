/*
 * Creates live charts directly from a symbol, interval, session flag and feed number, then checks
 * that the chart accessors report those values.
 */
#include <gtest/gtest.h>

#include "feeds/chartlive.h"

namespace {

TEST(ChartLiveTest, AnswersWhatItWasCreatedFor)
{
  TChartLive live("ES #F", "5", true, 2);
  const TChart& chart = live;
  EXPECT_TRUE(chart.IsLive());
  EXPECT_EQ(chart.SymbolText(), "ES #F");
  EXPECT_EQ(chart.IntervalText(), "5");
  EXPECT_EQ(chart.IntervalDescription(), "5");
  EXPECT_TRUE(chart.AllSessions());
  EXPECT_EQ(chart.FeedKind(), 2);
  // Without bars it still answers safely.
  EXPECT_EQ(chart.BarCount(), 0);
  // Comparing addresses proves that the shared dummy bar itself comes back, not a copy.
  EXPECT_EQ(&chart.Bar(1), &DummyBar());

  TChartLive other("CL", "D", false, 3);
  EXPECT_FALSE(other.AllSessions());
  EXPECT_EQ(other.FeedKind(), 3);
  EXPECT_EQ(other.IntervalText(), "D");
}

}  // namespace
