/*
 * Runs the chart view against a real chart box filled with generated bars. The fixture opens the
 * bars, the tests set a visible range, margins or an axis type, and then compare the view's
 * mappings between bars, dates, prices and pixels. Scroll, zoom and margin commands are checked
 * for the range or margins they leave and for when they refuse to act. The zoom tool is driven by
 * mouse calls and changes the same view, the box's state and its overlays. Empty and flat price
 * ranges have tests of their own.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "chart/box/overlays.h"
#include "core/log/beep.h"
#include "support/chartboxfixture.h"

namespace {

using TChartViewTest = TChartBoxFixture;

// Highest high and lowest low of the visible real bars.
void VisibleHighLow(const TQvChartBox& box, float& high, float& low)
{
  // The start values lie far outside the fixture's prices, so the first bar replaces both.
  high = -1e9f;
  low = 1e9f;
  const TChartView& v = *box.View();
  for (int32_t i = v.FirstVisibleBar(); i <= v.LastVisibleBar(); ++i) {
    high = std::max(high, box.Chart()->High(i));
    low = std::min(low, box.Chart()->Low(i));
  }
}

TEST_F(TChartViewTest, HighestAndLowestPricesSitOnTheMargins)
{
  OpenDaily(40);
  for (bool log : {false, true}) {
    SCOPED_TRACE(log ? "log" : "linear");
    box_->SetLogScale(log);
    View().SetRange(5, 30);
    float high, low;
    VisibleHighLow(*box_, high, low);
    // The highest high sits on the last row of the top margin: with a margin of 7 rows that is row
    // 6, as rows count from 0.
    EXPECT_EQ(View().PriceToPixel(high), View().TopMargin() - 1);
    EXPECT_EQ(View().PriceToPixel(low), box_->height() - View().BottomMargin() - 1);
    // Rows back to prices: within one row's worth of price.
    const float mid = (high + low) / 2;
    const int y = View().PriceToPixel(mid);
    // Roughly the price covered by one row. Twice that is allowed below, since the price was
    // rounded to a row before it was turned back.
    const float rowPrice = (high - low) / float(box_->height() - 11);
    EXPECT_NEAR(View().PixelToPrice(y), mid, 2 * rowPrice);
    EXPECT_LT(View().PriceToPixel(mid + 3), y);
  }
}

TEST_F(TChartViewTest, BarsAndPixelsRoundTrip)
{
  // Wide bars (40 in 400 pixels) and narrow ones (400 in 200 pixels).
  for (int count : {40, 400}) {
    SCOPED_TRACE(count);
    OpenDaily(count, count == 40 ? 400 : 200);
    const TChartView& v = View();
    int32_t previous = -1;
    for (int32_t i = 1; i <= count; ++i) {
      const int32_t px = v.BarToPixel(i);
      EXPECT_GE(px, previous);
      previous = px;
      // A column is a whole number, so turning it back can miss the bar by half a pixel's worth of
      // x. The small extra term covers float error.
      EXPECT_NEAR(v.PixelToX(px), i, 0.5 * v.XSpan() / box_->width() + 1e-3);
      const int32_t back = v.BarAtPixel(px, 100, ' ');
      if (count == 40) {
        EXPECT_EQ(back, i);
      }
      // Narrow bars share columns, so BarAtPixel may return a neighbour of i. It must still be a
      // bar on the same column.
      EXPECT_EQ(v.BarToPixel(back), px);
    }
  }
}

TEST_F(TChartViewTest, NarrowBarsPickTheHighestOrLowestBarOnTheColumn)
{
  OpenDaily(400, 200);  // closes rise bar by bar
  const TChartView& v = View();
  for (int32_t px : {20, 77, 150}) {
    // Finds the first and last bar on the column by trying them all. As prices rise from bar to
    // bar, the last one is the highest and the first one the lowest.
    int32_t firstOn = 0, lastOn = 0;
    for (int32_t i = 1; i <= 400; ++i)
      if (v.BarToPixel(i) == px) {
        if (!firstOn)
          firstOn = i;
        lastOn = i;
      }
    ASSERT_GT(firstOn, 0) << px;
    EXPECT_EQ(v.BarAtPixel(px, 0, 'H'), lastOn);
    EXPECT_EQ(v.BarAtPixel(px, 0, 'L'), firstOn);
    EXPECT_EQ(v.BarAtPixel(px, 0, 'C'), lastOn);
    // Blank: the highest bar above the lowest low, the lowest bar below it.
    EXPECT_EQ(v.BarAtPixel(px, 0, ' '), lastOn);
    // The y value decides for a blank price type: row 0 lies above the bars and the bottom row
    // below them.
    EXPECT_EQ(v.BarAtPixel(px, box_->height() - 1, ' '), firstOn);
  }
}

TEST_F(TChartViewTest, FutureBarsMapBeyondTheLastRealBar)
{
  OpenDaily(40);
  const int32_t real = box_->Chart()->BarCount();
  // The range set next ends 10 slots after the last real bar, so those slots must exist.
  ASSERT_GT(box_->Chart()->TotalBarCount(), real + 10);
  View().SetRange(11, real + 10);
  // Only real bars are counted: from 11 up to the last one there are real - 11 + 1, which is 30 of
  // 40.
  EXPECT_EQ(View().VisibleBarCount(), real - 10);
  EXPECT_EQ(View().VisibleBarsText(), QStringLiteral("%1 bars").arg(real - 10));
  const int32_t px = View().BarToPixel(real + 5);
  EXPECT_GT(px, View().BarToPixel(real));
  EXPECT_LT(px, box_->width());
  EXPECT_GT(View().BarDate(real + 5), View().BarDate(real));
  EXPECT_EQ(View().PixelToDate(px), View().BarDate(real + 5));
  // Beyond every bar the date is the last slot's.
  EXPECT_EQ(View().BarDate(100000), box_->Chart()->LastSlotDate());
}

TEST_F(TChartViewTest, CalendarDaysLeaveRoomForWeekends)
{
  OpenDaily(10);  // Monday 1 January to Friday 12 January 2024
  box_->State().SetDayAxis(qsCalendarDays);
  View().SetRange(1, 10);
  TChartView& v = View();
  // Bar 1 is day 45292 and the origin lies one day before it. Bar 10 is day 45303, so the span is
  // 13 days although only 10 bars are shown.
  EXPECT_DOUBLE_EQ(v.XOrigin(), 45291.0);
  EXPECT_DOUBLE_EQ(v.XSpan(), 45303.0 + 1 - 45291.0);
  EXPECT_FLOAT_EQ(v.DateToX(45297.5), 45297.5f);
  const double oneDay = v.BarToPixelF(2) - v.BarToPixelF(1);
  EXPECT_NEAR(v.BarToPixelF(6) - v.BarToPixelF(5), 3 * oneDay, 1e-3);  // Friday to Monday
  // Bar 5 is Friday, day 45296, and bar 6 is Monday, day 45299. The days between them have columns
  // but no bars.
  EXPECT_EQ(v.DateToPixel(45296.0), v.BarToPixel(5));
  // Saturday is nearer Friday, Sunday nearer Monday.
  EXPECT_EQ(v.BarAtPixel(v.XToPixel(45297.0f), 0, ' '), 5);
  EXPECT_EQ(v.BarAtPixel(v.XToPixel(45298.0f), 0, ' '), 6);
  EXPECT_NEAR(v.PixelToDate(v.BarToPixel(3)), v.BarDate(3), 0.05);
}

// One row of the scroll and zoom table: a start range, the command and the range it should leave.
// The command is a plain function pointer, so its lambda can't capture anything.
struct TRangeCase {
  const char* name;
  int32_t first, last;
  void (*op)(TChartView&);
  int32_t wantFirst, wantLast;
};

TEST_F(TChartViewTest, ScrollAndZoomKeepTheirLimits)
{
  OpenDaily(300, 600);
  // Zooming in drops the left half, so 100..200 becomes 150..200, and zooming out adds as much as
  // is shown. Zooming out and adding bars stop at bar 1. A scroll that would go past an end is
  // refused as a whole and not shortened: 3..50 moved left by 3 stays put. A scroll to the right
  // may show future slots, but its first bar must stay below 300, the last real one.
  const TRangeCase cases[] = {
      {"zoom in", 100, 200, [](TChartView& v) { v.ZoomIn(); }, 150, 200},
      {"zoom in past the end", 300, 320, [](TChartView& v) { v.ZoomIn(); }, 300, 320},
      {"zoom out", 150, 200, [](TChartView& v) { v.ZoomOut(); }, 100, 200},
      {"zoom out from the start", 20, 100, [](TChartView& v) { v.ZoomOut(); }, 1, 100},
      {"remove left bars", 100, 108, [](TChartView& v) { v.RemoveLeftBars10(); }, 103, 108},
      {"add left bars", 5, 50, [](TChartView& v) { v.AddLeftBars10(); }, 1, 50},
      {"add left bar", 5, 50, [](TChartView& v) { v.AddLeftBar(); }, 4, 50},
      {"scroll left", 3, 50, [](TChartView& v) { v.ScrollLeft(2); }, 1, 48},
      {"scroll left past bar 1", 3, 50, [](TChartView& v) { v.ScrollLeft(3); }, 3, 50},
      {"scroll right", 250, 299, [](TChartView& v) { v.ScrollRight(49); }, 299, 348},
      {"scroll right past the end", 250, 299, [](TChartView& v) { v.ScrollRight(50); }, 250, 299},
      {"show last bar", 10, 60, [](TChartView& v) { v.ShowLastBar(); }, 250, 300},
      {"last bar already shown", 260, 310, [](TChartView& v) { v.ShowLastBar(); }, 260, 310},
  };
  for (const TRangeCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case sets its own start range, so the order of the cases doesn't matter.
    View().SetRange(c.first, c.last);
    c.op(View());
    EXPECT_EQ(View().FirstVisibleBar(), c.wantFirst);
    EXPECT_EQ(View().LastVisibleBar(), c.wantLast);
    EXPECT_DOUBLE_EQ(View().XOrigin(), c.wantFirst - 1.0);  // scales follow the range
  }
}

TEST_F(TChartViewTest, CycleZoomGoesThroughItsFourSteps)
{
  OpenDaily(400, 800);
  const int32_t total = box_->Chart()->TotalBarCount();
  // Without future slots the last two steps would give the same range.
  ASSERT_GT(total, 400);
  View().SetRange(1, 400);
  // Each step starts from the range the one before has left: the last 150 bars, the last 30,
  // everything with the future slots, then all real bars.
  const int32_t want[][2] = {{251, 400}, {371, 400}, {1, total}, {1, 400}};
  for (const auto& w : want) {
    View().CycleZoom();
    EXPECT_EQ(View().FirstVisibleBar(), w[0]);
    EXPECT_EQ(View().LastVisibleBar(), w[1]);
  }
}

TEST_F(TChartViewTest, ZoomToAndUnZoomSetTheZoomedElement)
{
  OpenDaily(100);
  View().SetRange(1, 100);
  EXPECT_TRUE(View().ZoomTo(20, 40));
  EXPECT_TRUE(box_->State().Zoomed());
  EXPECT_EQ(View().FirstVisibleBar(), 20);
  EXPECT_TRUE(View().UnZoom());
  EXPECT_FALSE(box_->State().Zoomed());
  EXPECT_EQ(View().FirstVisibleBar(), 1);
  EXPECT_EQ(View().LastVisibleBar(), 100);
}

TEST_F(TChartViewTest, ResizeKeepsTheRightEdgeAndTheBarWidth)
{
  OpenDaily(300, 400);
  View().SetRange(101, 200);
  // 100 bars in 400 pixels are about 4 pixels each. At twice the width about 200 bars fit, so the
  // first bar moves left while bar 200 stays at the right.
  const double before = View().PixelsPerX();
  box_->resize(800, 200);
  View().KeepBarWidthOnResize();
  EXPECT_EQ(View().LastVisibleBar(), 200);
  EXPECT_LT(View().FirstVisibleBar(), 101);
  // The range starts on a whole bar, so the width can only be kept approximately.
  EXPECT_NEAR(View().PixelsPerX() / before, 1.0, 0.02);
}

TEST_F(TChartViewTest, MarginCommands)
{
  OpenDaily(20, 400, 200);
  TChartView& v = View();
  v.SetTopMargin(45);
  v.SetBottomMargin(47);
  int beeps = 0;
  // The handler holds a reference to the local counter, so the previous one must be back before
  // this test returns.
  const TBeepHandler previous = SetBeepHandler([&beeps] { ++beeps; });
  // The margins take 45 + 47 = 92 rows. Another 4 on each side would make 100 and leave no row for
  // bars in a height of 100.
  v.GrowMargins(100);  // no room: beeps
  EXPECT_EQ(beeps, 1);
  EXPECT_EQ(v.TopMargin(), 45);
  EXPECT_EQ(v.BottomMargin(), 47);
  v.GrowMargins(200);
  EXPECT_EQ(beeps, 1);
  SetBeepHandler(previous);
  EXPECT_EQ(v.TopMargin(), 49);
  EXPECT_EQ(v.BottomMargin(), 51);

  v.SetTopMargin(11);
  v.SetBottomMargin(7);
  // Shrinking takes 4 rows from both margins or from neither. A bottom margin of 7 would fall to 3
  // and blocks the step, while 8 falls to 4 and lets it pass.
  v.ShrinkMargins();
  EXPECT_EQ(v.TopMargin(), 11);
  EXPECT_EQ(v.BottomMargin(), 7);
  v.SetBottomMargin(8);
  v.ShrinkMargins();
  EXPECT_EQ(v.TopMargin(), 7);
  EXPECT_EQ(v.BottomMargin(), 4);

  // Moves 4 rows from the top margin to the bottom one, so their sum stays 11.
  v.MoveBarsUp();
  EXPECT_EQ(v.TopMargin(), 3);
  EXPECT_EQ(v.BottomMargin(), 8);
  v.ResetMargins();
  EXPECT_EQ(v.TopMargin(), 6);
  EXPECT_EQ(v.BottomMargin(), 3);
}

TEST_F(TChartViewTest, MarginRequestsGrowOnceAndAddUpOverSlots)
{
  OpenDaily(20, 400, 200);
  TChartView& v = View();
  v.ClearMarginRequests();
  v.RequestMargins(0, 30, 0);
  EXPECT_EQ(v.TopMargin(), 30);
  EXPECT_EQ(v.BottomMargin(), 4);
  EXPECT_TRUE(v.MarginsGrew());

  // Clearing forgets the requests but keeps the margins they produced. The smaller request that
  // follows therefore changes nothing.
  v.ClearMarginRequests();
  v.RequestMargins(0, 10, 0);
  EXPECT_EQ(v.TopMargin(), 30);
  EXPECT_FALSE(v.MarginsGrew());

  v.RequestMargins(1, 25, 25);
  // The argument is a slot number, and the result adds up the requests of the slots before it: 10
  // for slot 0, then 10 + 25 = 35.
  EXPECT_EQ(v.TopMarginRequests(1), 10);
  EXPECT_EQ(v.TopMarginRequests(2), 35);
  EXPECT_EQ(v.TopMargin(), 35);
  EXPECT_EQ(v.BottomMargin(), 25);
  EXPECT_TRUE(v.MarginsGrew());
}

TEST_F(TChartViewTest, MarginRequestsStayInsideTheBox)
{
  OpenDaily(20, 400, 50);
  TChartView& v = View();
  v.ClearMarginRequests();
  v.RequestMargins(0, 40, 30);
  // 40 + 30 rows don't fit into 50, so the margins are cut until at least one row is left for the
  // bars.
  EXPECT_LE(v.TopMargin() + v.BottomMargin(), 49);
  EXPECT_GE(v.TopMargin(), 7);
  EXPECT_GE(v.BottomMargin(), 4);
  EXPECT_TRUE(v.MarginsGrew());
  v.Recalculate();
  float high, low;
  VisibleHighLow(*box_, high, low);
  EXPECT_LT(v.PriceToPixel(high), v.PriceToPixel(low));
  // The same request in the next paint asks for nothing more.
  v.ClearMarginRequests();
  v.RequestMargins(0, 40, 30);
  EXPECT_FALSE(v.MarginsGrew());
}

TEST_F(TChartViewTest, ZeroHeightBoxMapsToZero)
{
  OpenDaily(20, 400, 0);
  for (bool log : {false, true}) {
    box_->SetLogScale(log);
    TChartView& v = View();
    v.Recalculate();
    // Without rows there is nothing to scale. Both ranges are 0 and the mappings answer 0, while
    // the top values must remain finite numbers.
    EXPECT_EQ(v.PriceRange(), 0.0f);
    EXPECT_EQ(v.LogRange(), 0.0f);
    EXPECT_TRUE(std::isfinite(v.TopPrice()));
    EXPECT_TRUE(std::isfinite(v.LogTop()));
    EXPECT_EQ(v.PriceToPixel(15), 0);
    EXPECT_EQ(v.PixelToPrice(10), 0.0f);
    v.RequestMargins(0, 30, 30);
    EXPECT_FALSE(v.MarginsGrew());
    EXPECT_EQ(v.TopMarginPixels(), v.TopMargin());
  }
}

TEST_F(TChartViewTest, FlatChartUsesZeroToHundred)
{
  std::vector<TFixtureBar> bars;
  for (TDateTime d : Weekdays(45292.0, 10))
    bars.push_back({d, 50, 50, 50, 50, 100});
  Open(bars);
  TChartView& v = View();
  // High equals low on all bars, so the range would be 0. The scale runs from 0 to 100 instead,
  // with 50 about halfway.
  EXPECT_EQ(v.PriceToPixel(100), v.TopMargin() - 1);
  EXPECT_EQ(v.PriceToPixel(0), box_->height() - v.BottomMargin() - 1);
  EXPECT_NEAR(v.PriceToPixel(50), (v.PriceToPixel(0) + v.PriceToPixel(100)) / 2.0, 1.0);
  // No logarithm of 0: the log scale stays empty instead of dividing by it.
  box_->SetLogScale(true);
  v.Recalculate();
  EXPECT_EQ(v.LogRange(), 0.0f);
  EXPECT_EQ(v.LogTop(), 0.0f);
  EXPECT_EQ(v.PriceToPixel(50), 0);
  EXPECT_TRUE(std::isfinite(v.PixelToPrice(20)));
}

TEST_F(TChartViewTest, ZoomToolNeedsMoreThanThreeBars)
{
  OpenDaily(40);
  for (int span : {3, 4}) {
    SCOPED_TRACE(span);
    View().SetRange(1, 40);
    box_->State().ClearZoomed();
    TZoomTool tool(box_->View());
    // The tool waits for its first click in state 1 and for the second in state 2. 0 means it has
    // finished.
    EXPECT_EQ(tool.State(), 1);
    EXPECT_EQ(tool.MouseDown(View().BarToPixel(10), 50), 2);
    EXPECT_EQ(tool.FirstBar(), 10);
    EXPECT_TRUE(box_->Overlays().HasLayer(olZoomBand));

    // Both end bars count, so a span of 3 from bar 10 ends on bar 12.
    const int32_t endX = View().BarToPixel(10 + span - 1);
    tool.MouseMove(endX, 60);
    EXPECT_EQ(tool.LastBar(), 10 + span - 1);
    // Rows grow downwards, so the highest high of the chosen bars gives the smallest y and the
    // lowest low the largest.
    int32_t top = 32000, bottom = 0;
    for (int32_t i = 10; i < 10 + span; ++i) {
      top = std::min(top, View().PriceToPixel(box_->Chart()->High(i)));
      bottom = std::max(bottom, View().PriceToPixel(box_->Chart()->Low(i)));
    }
    EXPECT_EQ(tool.TopY(), top);
    EXPECT_EQ(tool.BottomY(), bottom);
    ASSERT_EQ(box_->Overlays().Items().size(), 1u);
    // The band follows the mouse sideways only. Its lower edge comes from the bars and not from
    // the mouse's y of 60.
    EXPECT_EQ(box_->Overlays().Items()[0].p2, QPointF(endX, bottom));

    EXPECT_EQ(tool.MouseDown(endX, 60), 0);
    EXPECT_FALSE(box_->Overlays().HasLayer(olZoomBand));
    // Three bars end the tool without changing the range. Four bars, 10 to 13, are zoomed to.
    EXPECT_EQ(box_->State().Zoomed(), span == 4);
    EXPECT_EQ(View().FirstVisibleBar(), span == 4 ? 10 : 1);
    EXPECT_EQ(View().LastVisibleBar(), span == 4 ? 13 : 40);
  }
}

TEST_F(TChartViewTest, ZoomToolBackwardsDragAndClickOnThePriceAxis)
{
  OpenDaily(40);
  TZoomTool tool(box_->View());
  tool.MouseDown(View().BarToPixel(30), 50);
  tool.MouseDown(View().BarToPixel(20), 50);  // right to left
  EXPECT_EQ(View().FirstVisibleBar(), 20);
  EXPECT_EQ(View().LastVisibleBar(), 30);

  View().SetRange(1, 40);
  TZoomTool axis(box_->View());
  axis.MouseDown(View().BarToPixel(30), 50);
  // Must be asked before the second click, because the zoom changes where bar 41 lies.
  const bool edgeBar = View().BarToPixel(41) == box_->width();
  axis.MouseDown(box_->width(), 50);  // beyond the box: up to the last visible bar
  EXPECT_EQ(View().FirstVisibleBar(), 30);
  // A bar on the right edge column joins.
  EXPECT_EQ(View().LastVisibleBar(), 40 + (edgeBar ? 1 : 0));
}

TEST_F(TChartViewTest, SetPriceScaleOfAnEqualRangeUsesZeroToHundred)
{
  OpenDaily(5);
  View().SetPriceScale(200, 50, 50);
  EXPECT_EQ(View().PriceToPixel(100), View().TopMargin() - 1);
  // The bottom row follows from the height passed in, 200.
  EXPECT_EQ(View().PriceToPixel(0), 200 - View().BottomMargin() - 1);
}

}  // namespace
