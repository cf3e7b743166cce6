/*
 * Drives the marker and the hot bar of a chart box opened on daily bars. The marker must be shown
 * before it moves; a move redraws its overlay line, and listeners hear about moves made by MoveTo
 * and the arrow keys. Key presses also scroll the view when the marker would leave it. The hot bar
 * follows the mouse through Track, is kept inside the visible range by ClampHotBar, and goes to
 * the last bar on a refresh.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "chart/box/chartboxpaint.h"
#include "chart/box/hotbar.h"
#include "support/chartboxfixture.h"

namespace {

constexpr int kM = 77, kHome = 36, kEnd = 35, kLeft = 37, kRight = 39;

class THotBarTest : public TChartBoxFixture {
protected:
  // Set in the constructor, so it already holds when a test calls OpenDaily.
  THotBarTest() { withoutSwings_ = true; }
  TMarkee& Marker() { return *box_->Marker(); }
  THotBar& Hot() { return *box_->HotBar(); }
  // The marker shown on bar n with the swings' visibility known.
  void ShowMarkerAt(int32_t n)
  {
    // The order matters: keys such as End do nothing until the swing state is known, and a hidden
    // marker ignores MoveTo, so Show has to come first.
    box_->State().HideSwings();
    Marker().Show();
    Marker().MoveTo(&box_->Chart()->Bar(n));
  }
};

TEST_F(THotBarTest, ListenerSlotsFillInOrderAndFreedSlotsAreReused)
{
  OpenDaily(30);
  std::vector<int32_t> heard;
  for (int i = 1; i <= 15; ++i)
    EXPECT_EQ(Marker().AddListener([&heard](int32_t bar) { heard.push_back(bar); }, nullptr), i);
  // All fifteen slots are taken, numbered from 1, so the sixteenth listener is refused with -1.
  EXPECT_EQ(Marker().AddListener([](int32_t) {}, nullptr), -1);
  Marker().RemoveListener(3);
  EXPECT_FALSE(Marker().SlotInUse(3));
  QObject form;
  // The lowest free slot is 3, so the new listener gets it. It does not add to heard, which is why
  // 14 entries and not 15 are expected below.
  EXPECT_EQ(Marker().AddListener([](int32_t) {}, &form), 3);
  EXPECT_EQ(Marker().ListenerForm(3), &form);

  ShowMarkerAt(10);
  // 14 counting listeners heard the move to 10.
  ASSERT_EQ(heard.size(), 14u);
  for (int32_t bar : heard)
    EXPECT_EQ(bar, 10);
}

TEST_F(THotBarTest, ListenerOfAFreedFormIsNotCalledAndItsSlotIsFreed)
{
  OpenDaily(30);
  std::vector<int32_t> heard;
  auto form = std::make_unique<QObject>();
  QObject* f = form.get();
  const int slot = Marker().AddListener([&heard, f](int32_t bar) {
    heard.push_back(bar);
    f->setObjectName(QStringLiteral("moved"));  // what a form's listener does
  }, f);
  ASSERT_EQ(slot, 1);
  ShowMarkerAt(10);
  EXPECT_EQ(heard, std::vector<int32_t>{10});
  // The listener still holds the raw pointer f, so calling it after this would touch a deleted
  // object. The next move has to notice that the form is gone, skip the call and free the slot.
  form.reset();
  Marker().MoveTo(&box_->Chart()->Bar(12));
  EXPECT_EQ(heard, std::vector<int32_t>{10});
  EXPECT_FALSE(Marker().SlotInUse(slot));
}

TEST_F(THotBarTest, MarkerMovesOnlyWhenShownAndNotifiesOnMoves)
{
  OpenDaily(30);
  std::vector<int32_t> heard;
  Marker().AddListener([&heard](int32_t bar) { heard.push_back(bar); }, nullptr);
  Marker().MoveTo(&box_->Chart()->Bar(5));  // hidden: nothing
  // Bar number 0 means that the marker stands on no bar; real bars count from 1.
  EXPECT_EQ(box_->MarkerBarNumber(), 0);
  EXPECT_TRUE(heard.empty());
  // A null bar is accepted and changes nothing.
  Marker().MoveTo(nullptr);
  ShowMarkerAt(5);
  EXPECT_EQ(box_->MarkerBarNumber(), 5);

  Marker().KeyPressed(kLeft, Qt::ControlModifier);
  EXPECT_EQ(box_->MarkerBarNumber(), 4);
  Marker().KeyPressed(kRight, Qt::NoModifier);
  EXPECT_EQ(box_->MarkerBarNumber(), 5);
  EXPECT_EQ(heard, (std::vector<int32_t>{5, 4, 5}));

  // Home and End move without notifying.
  Marker().KeyPressed(kEnd, Qt::NoModifier);
  EXPECT_EQ(box_->MarkerBarNumber(), 30);
  Marker().KeyPressed(kHome, Qt::NoModifier);
  EXPECT_EQ(box_->MarkerBarNumber(), 1);
  EXPECT_EQ(heard.size(), 3u);
}

TEST_F(THotBarTest, MarkerStopsAtTheEnds)
{
  OpenDaily(30);
  const int32_t total = box_->Chart()->TotalBarCount();
  // The chart has future bars after the 30 real ones. Without them the two kinds of Right below
  // would stop at the same bar.
  ASSERT_GT(total, 30);
  ShowMarkerAt(1);
  Marker().KeyPressed(kLeft, Qt::ControlModifier);
  EXPECT_EQ(box_->MarkerBarNumber(), 1);
  Marker().KeyPressed(kLeft, Qt::NoModifier);
  EXPECT_EQ(box_->MarkerBarNumber(), 1);

  // Ctrl+Right runs on through the future bars, plain Right stops at the last
  // real bar.
  Marker().MoveTo(&box_->Chart()->Bar(30));
  Marker().KeyPressed(kRight, Qt::NoModifier);
  EXPECT_EQ(box_->MarkerBarNumber(), 30);
  Marker().MoveTo(&box_->Chart()->Bar(total));
  Marker().KeyPressed(kRight, Qt::ControlModifier);
  EXPECT_EQ(box_->MarkerBarNumber(), total);
}

TEST_F(THotBarTest, KeysOtherThanMNeedTheSwingStateAndAShownMarker)
{
  OpenDaily(30);
  Marker().KeyPressed(kEnd, Qt::NoModifier);  // hidden
  EXPECT_EQ(box_->MarkerBarNumber(), 0);
  Marker().Show();
  // Guards the premise: the marker is shown now, so only the unknown swing state can keep End from
  // working.
  ASSERT_FALSE(box_->State().SwingsVisibilityKnown());
  Marker().KeyPressed(kEnd, Qt::NoModifier);
  EXPECT_EQ(box_->MarkerBarNumber(), 0);
}

TEST_F(THotBarTest, MarkerScrollsTheViewToStayVisible)
{
  OpenDaily(100);
  View().SetRange(81, 100);
  box_->State().HideSwings();
  Marker().Show();
  Marker().KeyPressed(kHome, Qt::NoModifier);
  // Home goes to a bar left of the view, which then scrolls until that bar is the first visible
  // one.
  EXPECT_EQ(View().FirstVisibleBar(), box_->MarkerBarNumber());

  View().SetRange(1, 20);
  Marker().KeyPressed(kEnd, Qt::NoModifier);
  // End also puts its bar at the left edge, so the view starts at bar 100 and the space after it
  // is free.
  EXPECT_EQ(View().FirstVisibleBar(), 100);

  View().SetRange(41, 60);
  Marker().MoveTo(&box_->Chart()->Bar(60));
  Marker().KeyPressed(kRight, Qt::NoModifier);
  EXPECT_EQ(box_->MarkerBarNumber(), 61);
  // Stepping past the right edge leaves one bar of room: with the marker on 61 the last visible
  // bar is 62.
  EXPECT_EQ(View().LastVisibleBar() - 1, 61);

  Marker().MoveTo(&box_->Chart()->Bar(View().FirstVisibleBar()));
  const int32_t firstBefore = View().FirstVisibleBar();
  Marker().KeyPressed(kLeft, Qt::ControlModifier);
  // The marker steps back one bar and the view two, which again leaves one bar of room beside it.
  EXPECT_EQ(View().FirstVisibleBar(), firstBefore - 2);
}

TEST_F(THotBarTest, MarkerLineIsAnOverlayThatDrawingTwiceRemoves)
{
  OpenDaily(30);
  box_->State().HideSwings();
  const uint32_t before = box_->State().Flags();
  Marker().KeyPressed(kM, Qt::NoModifier);
  EXPECT_TRUE(Marker().Shown());
  ASSERT_TRUE(Marker().LineDrawn());
  // Use this reference only before the next DrawLine, which takes the item out of the list.
  const TOverlayItem& line = box_->Overlays().Items().back();
  EXPECT_EQ(line.layer, olMarkerLine);
  EXPECT_EQ(line.color, clMaroon);
  EXPECT_EQ(line.p1.y(), 10);
  EXPECT_EQ(line.p2.y(), box_->height() - 10);

  Marker().DrawLine();
  EXPECT_FALSE(Marker().LineDrawn());
  Marker().DrawLine();
  EXPECT_TRUE(Marker().LineDrawn());

  Marker().MoveTo(&box_->Chart()->Bar(12));
  ASSERT_TRUE(Marker().LineDrawn());
  EXPECT_EQ(box_->Overlays().Items().back().p1.x(), View().BarToPixel(12));
  int lines = 0;
  for (const TOverlayItem& item : box_->Overlays().Items())
    lines += item.layer == olMarkerLine;
  // A move must erase the line at the old bar before drawing the new one; a leftover would make
  // this 2.
  EXPECT_EQ(lines, 1);

  Marker().KeyPressed(kM, Qt::NoModifier);
  EXPECT_FALSE(Marker().LineDrawn());
  EXPECT_FALSE(Marker().Shown());
  // Hidden again: the marker pair is back, only the hidden element set.
  EXPECT_EQ(box_->State().Flags() & ~(1u << qsMarkerHidden), before & ~(1u << qsMarkerHidden));
}

TEST_F(THotBarTest, TrackTakesTheBarUnderTheMouseAndHighlightsIt)
{
  OpenDaily(30);
  EXPECT_EQ(box_->HotBarNumber(), 1);
  const int32_t x = View().BarToPixel(17);
  Hot().Track(x, View().PriceToPixel(box_->Chart()->Bar(17).High), false);
  EXPECT_EQ(box_->HotBarNumber(), 17);
  ASSERT_TRUE(Hot().Highlighted());
  for (const TOverlayItem& item : box_->Overlays().Items()) {
    if (item.layer == olHotBar) {
      EXPECT_EQ(item.color, clFuchsia);
    }
  }
  EXPECT_EQ(box_->Overlays().Items().front().p1.x(), x);

  // Bars hidden: the hot bar follows without any highlight.
  box_->State().SetBarsVisible(qsBarsHidden);
  // The highlight on bar 17 is removed first, so a highlight seen after the next Track could only
  // be a new one.
  Hot().ClearHighlight();
  Hot().Track(View().BarToPixel(9), 50, false);
  EXPECT_EQ(box_->HotBarNumber(), 9);
  EXPECT_FALSE(Hot().Highlighted());
}

TEST_F(THotBarTest, PaintKeepsTheHotBarVisibleAndFollowsNewBars)
{
  OpenDaily(60);
  Hot().Assign(&box_->Chart()->Bar(55));
  View().SetRange(10, 40);
  ClampHotBar(*box_);
  // Bar 55 is right of the range 10 to 40 and goes to its last bar; bar 2 is left of it and goes
  // to the first.
  EXPECT_EQ(box_->HotBarNumber(), 40);
  Hot().Assign(&box_->Chart()->Bar(2));
  ClampHotBar(*box_);
  EXPECT_EQ(box_->HotBarNumber(), 10);
  box_->RefreshAnalyses();
  // A refresh selects the last of the 60 bars even though the view was set to end at 40.
  EXPECT_EQ(box_->HotBarNumber(), 60);
}

}  // namespace
