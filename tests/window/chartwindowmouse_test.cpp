// The chart window's mouse by mode and button, driven by synthetic mouse
// events on its chart box, axes and strips.

#include <gtest/gtest.h>

#include <QApplication>
#include <QMdiArea>
#include <QMenu>
#include <QMouseEvent>
#include <cmath>
#include <functional>
#include <memory>

#include "chart/box/chartbox.h"
#include "chart/box/pricebox.h"
#include "chart/box/pricestudybox.h"
#include "chart/box/timebox.h"
#include "chart/view/chartview.h"
#include "core/data/chart.h"
#include "core/settings/qvinifile.h"
#include "drawing/cpp/cppgridform.h"
#include "drawing/dialogs/fibpricecommands.h"
#include "drawing/line.h"
#include "drawing/lineset.h"
#include "drawing/linetool.h"
#include "drawing/tools/toolstart.h"
#include "shell/mdi/mdihost.h"
#include "support/chartfixtures.h"
#include "window/chartchildwindow.h"

namespace {

// What the window tells the main window.
class TRecordingHost : public TMdiHost {
public:
  void ShowStatusText(const QString& text) override { status = text; }
  void ShowStatusPrice(const QString& text) override { price = text; }
  void ShowOpenPriceText(const QString& text) override { openPrice = text; }
  void SetCrosshairFlag(bool on) override { crosshair = on; }
  // Counted, not flagged, so a test can tell exactly one cancel from none or several.
  void CancelTool() override { ++cancels; }
  QString status, price, openPrice;
  bool crosshair = false;
  int cancels = 0;
};

// A two-click tool that records what reaches it.
class TFakeTool : public TLineTool {
public:
  explicit TFakeTool(TChartView* view) : TLineTool(view) {}
  // Returning tsSecondPoint keeps the tool waiting for another click, while the tsFinished of
  // SecondPoint ends it and leads to its being freed.
  uint8_t FirstPoint(const TChartPoint&) override
  {
    ++(*clicks);
    return tsSecondPoint;
  }
  uint8_t SecondPoint(const TChartPoint&) override
  {
    ++(*clicks);
    return tsFinished;
  }
  void MouseMove(int x, int y, bool) override { *moved = QPoint(x, y); }
  // Shared because the tool is gone after its second click. A test copies both pointers first and
  // can still read the final count and position afterwards.
  std::shared_ptr<int> clicks = std::make_shared<int>(0);
  // Starts at a point that no test sends, so a missing move cannot pass for a real one.
  std::shared_ptr<QPoint> moved = std::make_shared<QPoint>(-1, -1);
};

// An object hit within 10 pixels of a column, with a hint padded by blanks.
class THintedLine : public TLine {
public:
  THintedLine(TChartView* view, int x) : TLine(view), x_(x) {}
  // The distance is both input and output: on entry it is the largest gap accepted, on a hit it
  // shrinks to the actual gap. With the line at 300 and a limit of 10, x = 305 hits and leaves 5,
  // while x = 340 misses and leaves 10. The y is ignored.
  TLine* HitTest(int x, int, int& distance) override
  {
    if (std::abs(x - x_) > distance)
      return nullptr;
    distance = std::abs(x - x_);
    return this;
  }
  // The blanks let the hint test show that the window trims the text before showing it.
  QString HintText() const override { return QStringLiteral("  Line 12.5  "); }

private:
  int x_;
};

// Delivers the event synchronously, so its direct effects can be checked on the next line.
// Anything the window posts still needs processEvents. The point is in the coordinates of the
// given widget, not of the window.
void Send(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButton button = Qt::NoButton,
          Qt::MouseButtons buttons = Qt::NoButton, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
  QMouseEvent e(type, QPointF(at), QPointF(w->mapToGlobal(at)), button, buttons, mods);
  QApplication::sendEvent(w, &e);
}

// The pressed button is also in the set of held buttons, as Qt reports a real press.
void Press(QWidget* w, QPoint at, Qt::MouseButton button, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
  Send(w, QEvent::MouseButtonPress, at, button, button, mods);
}

// The held set is empty here because Qt reports the buttons left down after the release.
void Release(QWidget* w, QPoint at, Qt::MouseButton button)
{
  Send(w, QEvent::MouseButtonRelease, at, button, Qt::NoButton);
}

// A move has no button of its own; the held set alone tells a drag from a plain move.
void Move(QWidget* w, QPoint at, Qt::MouseButtons held = Qt::NoButton)
{
  Send(w, QEvent::MouseMove, at, Qt::NoButton, held);
}

// Null when no popup is open, and also when the open popup is not a menu.
QMenu* OpenMenu() { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); }

// Closes the topmost popup until none is left, so submenus go as well.
void CloseMenus()
{
  while (QWidget* w = QApplication::activePopupWidget())
    w->close();
}

class ChartWindowMouseTest : public ::testing::Test {
public:
  void SetUp() override
  {
    root_.WriteFile(QStringLiteral("m.csv"), PriceFileText(DailyBars(Weekdays(EncodeDate(2024, 1, 1), 120)), false));
    const int32_t chartNo = AddChartRecord(root_, QStringLiteral("Mouse Chart"), QStringLiteral("m.csv"));
    window_ = std::make_unique<TChartChildWindow>();
    // The host is set before the chart opens and the window is used, so nothing it reports is
    // lost.
    window_->SetScreenManager(&host_);
    TOpenChartRequest r;
    r.ChartNumber = chartNo;
    ASSERT_TRUE(window_->OpenChart(r));
    window_->resize(800, 500);
    window_->show();
    // Lets the pending show and layout events run; before that the box has no dependable size.
    QApplication::processEvents();
    ASSERT_GT(Box()->width(), 300);
    // Shows 60 bars, 21 to 80, and leaves hidden ones on both sides, so a drag has room either
    // way.
    View()->SetRange(21, 80);
  }
  // Runs before the fixture's members are destroyed, so the tool is freed while the view it was
  // built on still exists. It does not touch window_, which one test leaves null.
  void TearDown() override
  {
    CloseMenus();
    FreeCurrentLineTool();
  }

  // Goes through window_, so Box, View, Mode and Middle cannot be used once a test has released
  // the window.
  TQvChartBox* Box() const { return window_->ChartBox(); }
  TChartView* View() const { return Box()->View(); }
  uint8_t Mode() const { return Box()->State().MouseMode(); }
  QPoint Middle() const { return QPoint(Box()->width() / 2, Box()->height() / 2); }
  // StartLineTool takes ownership. The raw pointer returned is good only until the tool finishes
  // or is cancelled.
  TFakeTool* StartFakeTool()
  {
    auto tool = std::make_unique<TFakeTool>(View());
    TFakeTool* raw = tool.get();
    StartLineTool(Box(), std::move(tool));
    return raw;
  }
  // Starts dragging at the point with a double click.
  void StartDrag(QPoint at) { Send(Box(), QEvent::MouseButtonDblClick, at, Qt::LeftButton, Qt::LeftButton); }

  // The order matters: members are destroyed in reverse, so the window goes first, while the host
  // it points to and the folder its chart came from still exist.
  TTempRoot root_;
  TRecordingHost host_;
  std::unique_ptr<TChartChildWindow> window_;
};

TEST_F(ChartWindowMouseTest, PressesActByModeAndButton)
{
  // Each row starts in the default mode with the menu attached. A null before skips the
  // preparation, and a null check means that mode and menu are all there is to test.
  struct TCase {
    const char* name;
    std::function<void(ChartWindowMouseTest&)> before;
    Qt::MouseButton button;
    Qt::KeyboardModifiers mods;
    uint8_t modeAfter;
    bool menuOpen;
    std::function<void(ChartWindowMouseTest&)> check;
  };
  auto toCrosshair = [](ChartWindowMouseTest& t) { t.window_->ToggleCrosshair(); };
  auto toZoom = [](ChartWindowMouseTest& t) { t.window_->StartZoom(); };
  const TCase cases[] = {
    {"shift + left starts the crosshair", nullptr, Qt::LeftButton, Qt::ShiftModifier, mmCrosshair, false,
     [](ChartWindowMouseTest& t) { EXPECT_TRUE(t.host_.crosshair); }},
    {"a plain left press does nothing", nullptr, Qt::LeftButton, Qt::NoModifier, mmDefault, false, nullptr},
    {"a right press opens the chart's menu", nullptr, Qt::RightButton, Qt::NoModifier, mmDefault, true, nullptr},
    {"a right press with the menu detached opens none",
     [](ChartWindowMouseTest& t) { t.window_->DetachPopup(); }, Qt::RightButton, Qt::NoModifier, mmDefault,
     false, nullptr},
    {"crosshair: left opens its menu", toCrosshair, Qt::LeftButton, Qt::NoModifier, mmCrosshair, true,
     [](ChartWindowMouseTest& t) { EXPECT_TRUE(t.host_.crosshair); }},
    {"crosshair: right leaves it and cancels the tool", toCrosshair, Qt::RightButton, Qt::NoModifier,
     mmDefault, false,
     [](ChartWindowMouseTest& t) {
       EXPECT_FALSE(t.host_.crosshair);
       EXPECT_EQ(t.host_.cancels, 1);
       EXPECT_FALSE(t.Box()->CrosshairDrawn());
     }},
    {"zoom: right cancels it", toZoom, Qt::RightButton, Qt::NoModifier, mmDefault, false,
     [](ChartWindowMouseTest& t) { EXPECT_EQ(t.window_->ZoomTool(), nullptr); }},
    {"zoom: left starts the band", toZoom, Qt::LeftButton, Qt::NoModifier, mmZoom, false,
     [](ChartWindowMouseTest& t) {
       ASSERT_NE(t.window_->ZoomTool(), nullptr);
       EXPECT_EQ(t.window_->ZoomTool()->State(), 2);
     }},
    {"zoom mode without a zoom tool falls back to the default",
     [](ChartWindowMouseTest& t) { t.Box()->State().SetMouseMode(mmZoom); }, Qt::LeftButton,
     Qt::NoModifier, mmDefault, false, nullptr},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Assigned in place, so the window's pointer to the host stays valid while the counters and
    // texts start afresh.
    host_ = TRecordingHost();
    // An earlier row may have detached the menu. Reattaching is only posted, hence the event pass
    // before the assertion.
    window_->PostReattachPopup();
    QApplication::processEvents();
    ASSERT_TRUE(window_->PopupAttached());
    if (c.before)
      c.before(*this);
    Press(Box(), Middle(), c.button, c.mods);
    EXPECT_EQ(Mode(), c.modeAfter);
    // The check runs right after the press returns, so it also relies on the menu opening without
    // blocking.
    EXPECT_EQ(OpenMenu() != nullptr, c.menuOpen);
    if (c.check)
      c.check(*this);
    CloseMenus();
    Release(Box(), Middle(), c.button);
    // Undoes whatever the row left on. The crosshair is toggled only if its mode is still set,
    // since a toggle in the default mode would switch it on for the next row.
    window_->CancelZoom();
    if (Mode() == mmCrosshair)
      window_->ToggleCrosshair();
  }
}

TEST_F(ChartWindowMouseTest, TheZoomBandZoomsToTheBarsUnderIt)
{
  window_->StartZoom();
  ASSERT_EQ(Mode(), mmZoom);
  EXPECT_FALSE(window_->PopupAttached());
  // Read before the zoom, because afterwards the same pixel column belongs to another bar. The
  // same goes for the end bar at 500.
  const int32_t a = View()->BarAtPixel(200, 1, ' ');
  // The band takes two separate presses, one for each end, with no button held during the move
  // between them.
  Press(Box(), QPoint(200, 150), Qt::LeftButton);
  Move(Box(), QPoint(500, 160));
  EXPECT_EQ(window_->ZoomTool()->EndX(), 500);
  const int32_t b = View()->BarAtPixel(500, 1, ' ');
  Press(Box(), QPoint(500, 160), Qt::LeftButton);
  EXPECT_EQ(Mode(), mmDefault);
  EXPECT_EQ(window_->ZoomTool(), nullptr);
  EXPECT_TRUE(Box()->State().Zoomed());
  EXPECT_EQ(View()->FirstVisibleBar(), a);
  EXPECT_EQ(View()->LastVisibleBar(), b);
  // The menu comes back through a posted message, so it is attached only after the events have
  // run.
  QApplication::processEvents();
  EXPECT_TRUE(window_->PopupAttached()) << "the end of the zoom re-attaches the menu";

  window_->StartZoom();
  Press(window_->PriceBox(), QPoint(5, 100), Qt::RightButton);
  EXPECT_EQ(Mode(), mmDefault) << "a right press on the price axis cancels the zoom";
  EXPECT_EQ(window_->ZoomTool(), nullptr);

  // A band started on the chart ends on the price axis at the last visible bar.
  View()->SetRange(21, 80);
  // Taken before the zoom as the reference for the right end, which the zoom itself will set anew.
  const int32_t last = View()->LastVisibleBar();
  window_->StartZoom();
  const int32_t c = View()->BarAtPixel(300, 1, ' ');
  Press(Box(), QPoint(300, 150), Qt::LeftButton);
  // The point is local to the axis, where x = 5 already lies beyond the chart box; the band's end
  // is therefore held at the box's width.
  Move(window_->PriceBox(), QPoint(5, 120));
  EXPECT_EQ(window_->ZoomTool()->EndX(), Box()->width()) << "the band follows onto the axis";
  Press(window_->PriceBox(), QPoint(5, 120), Qt::LeftButton);
  EXPECT_EQ(Mode(), mmDefault);
  EXPECT_EQ(window_->ZoomTool(), nullptr);
  EXPECT_EQ(View()->FirstVisibleBar(), c);
  // The band ends at the last visible bar, or the next one when it sits on
  // the edge's pixel column.
  EXPECT_GE(View()->LastVisibleBar(), last);
  EXPECT_LE(View()->LastVisibleBar(), last + 1);
}

TEST_F(ChartWindowMouseTest, ARightPressBringsAnInactiveWindowToTheFront)
{
  QMdiArea area;
  area.resize(900, 700);
  area.show();
  // The area becomes the parent of both windows and deletes them when it goes out of scope, so the
  // fixture must give up its ownership first.
  TChartChildWindow* first = window_.release();
  area.addSubWindow(first);
  first->show();
  auto* second = new TChartChildWindow;
  second->SetScreenManager(&host_);
  area.addSubWindow(second);
  second->show();
  area.setActiveSubWindow(second);
  QApplication::processEvents();
  ASSERT_EQ(area.activeSubWindow(), second);
  Press(first->ChartBox(), QPoint(50, 50), Qt::LeftButton);
  EXPECT_EQ(area.activeSubWindow(), second) << "a left press leaves the order to the frame";
  Press(first->ChartBox(), QPoint(50, 50), Qt::RightButton);
  EXPECT_EQ(area.activeSubWindow(), first);
  // Needed here because the area and its windows are destroyed at the end of the test, before
  // TearDown runs.
  CloseMenus();
}

TEST_F(ChartWindowMouseTest, ARightReleasePostsTheReattachMessage)
{
  window_->DetachPopup();
  // A left release serves as the counter-check: even after the events have run, the menu stays
  // detached.
  Release(Box(), Middle(), Qt::LeftButton);
  QApplication::processEvents();
  EXPECT_FALSE(window_->PopupAttached());
  Release(Box(), Middle(), Qt::RightButton);
  EXPECT_FALSE(window_->PopupAttached()) << "posted, not handled at once";
  QApplication::processEvents();
  EXPECT_TRUE(window_->PopupAttached());
}

TEST_F(ChartWindowMouseTest, ToolClicksMovesAndTheRightButtonReachTheTool)
{
  TFakeTool* tool = StartFakeTool();
  // Copied now because the second click frees the tool, after which the raw pointer must not be
  // used.
  const auto clicks = tool->clicks;
  const auto moved = tool->moved;
  // Cleared so that the later check proves the click itself marks the chart as modified.
  window_->SetModified(false);
  const QPoint at(300, 120);
  Move(Box(), at);
  EXPECT_EQ(*moved, at);
  // The expected text is built with the chart's own conversion and formatting, so the test covers
  // what reaches the host, not how a price is written.
  const QString price = window_->Chart()->FormatPrice(false, false, Box()->PixelToPrice(at.y()));
  EXPECT_EQ(host_.openPrice, QStringLiteral("P ") + price);
  EXPECT_EQ(host_.price, price);
  EXPECT_EQ(host_.status, window_->Chart()->BarLongDateText(Box()->HotBarNumber()));
  EXPECT_EQ(Box()->HotBarNumber(), View()->BarAtPixel(at.x(), at.y(), ' '));

  Press(Box(), at, Qt::LeftButton);
  EXPECT_EQ(*clicks, 1);
  EXPECT_TRUE(window_->IsModified());
  EXPECT_EQ(Mode(), mmDrawingTool);
  Press(Box(), at, Qt::LeftButton);
  EXPECT_EQ(*clicks, 2);
  EXPECT_EQ(CurrentLineTool(), nullptr) << "the finished tool is freed";
  EXPECT_EQ(Mode(), mmDefault);

  // Emptied first, since the text left by the earlier move would otherwise hide whether a new one
  // arrived.
  host_.openPrice.clear();
  Move(Box(), at);
  EXPECT_TRUE(host_.openPrice.isEmpty()) << "no tool, no P price";

  StartFakeTool();
  Press(Box(), at, Qt::RightButton);
  EXPECT_EQ(CurrentLineTool(), nullptr);
  EXPECT_EQ(Mode(), mmDefault);
  EXPECT_EQ(OpenMenu(), nullptr) << "the right press went to the tool";
}

TEST_F(ChartWindowMouseTest, DragsMoveTheBarsOrTheMargins)
{
  // Measured with 60 bars visible. Every row below also shows 60, so the scale holds for all of
  // them.
  const double perBar = View()->PixelsPerX();
  // Distances are rounded to whole pixels, at most half a pixel off. Above 2 pixels per bar that
  // is under a quarter of a bar, too little to change the expected count.
  ASSERT_GT(perBar, 2.0);
  const int32_t total = View()->TotalBarCount();
  struct TCase {
    const char* name;
    int32_t first, last;  // visible range before
    QPoint move;          // first move from the start
    int direction;
    int32_t firstAfter, lastAfter;
  };
  const QPoint start(400, 200);
  auto bars = [&](int n) { return int(std::lround(n * perBar)); };
  // The limits come in pairs. Starting at bar 5, a drag of 5 bars would reach 0 and is refused,
  // while 4 reaches 1 and is taken. At the other end total - 5 plus 5 equals the total and is
  // refused, while plus 4 gives total - 1. A refused drag leaves both ends unchanged.
  const TCase cases[] = {
    {"an exactly diagonal move is horizontal", 21, 80, start - QPoint(bars(3), bars(3)), 1, 24, 83},
    {"a move to the right shows earlier bars", 21, 80, start + QPoint(bars(5), 1), 1, 16, 75},
    {"first bar 0 does nothing", 5, 64, start + QPoint(bars(5), 0), 1, 5, 64},
    {"first bar 1 is taken", 5, 64, start + QPoint(bars(4), 0), 1, 1, 60},
    {"last bar at the total count does nothing", total - 64, total - 5, start - QPoint(bars(5), 0), 1,
     total - 64, total - 5},
    {"one before the total count is taken", total - 64, total - 5, start - QPoint(bars(4), 0), 1, total - 60,
     total - 1},
    {"a steeper move is vertical", 21, 80, start + QPoint(3, 10), 2, 21, 80},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    View()->SetRange(c.first, c.last);
    View()->ResetMargins();
    StartDrag(start);
    ASSERT_TRUE(window_->Dragging());
    // The double click only arms the drag; the direction stays 0 until the first move decides
    // between 1, horizontal, and 2, vertical.
    EXPECT_EQ(window_->DragDirection(), 0);
    Move(Box(), c.move, Qt::LeftButton);
    EXPECT_EQ(window_->DragDirection(), c.direction);
    EXPECT_EQ(View()->FirstVisibleBar(), c.firstAfter);
    EXPECT_EQ(View()->LastVisibleBar(), c.lastAfter);
    Release(Box(), c.move, Qt::LeftButton);
    EXPECT_FALSE(window_->Dragging());
  }
}

// Each move counts from the previous one, not from the start. Offsets of -10, -14 and -8 are steps
// of -10, -4 and +6, so the top margin ends 8 below its first value. The bottom margin changes by
// the opposite amount.
TEST_F(ChartWindowMouseTest, VerticalDragsShiftTheMarginsStepByStep)
{
  View()->ResetMargins();
  const int32_t top = View()->TopMargin();
  const int32_t bottom = View()->BottomMargin();
  const QPoint start(400, 200);
  StartDrag(start);
  Move(Box(), start + QPoint(0, -10), Qt::LeftButton);  // up 10: the bars go up
  EXPECT_EQ(View()->TopMargin(), top - 10);
  EXPECT_EQ(View()->BottomMargin(), bottom + 10);
  Move(Box(), start + QPoint(0, -14), Qt::LeftButton);  // 4 more, not 14 again
  EXPECT_EQ(View()->TopMargin(), top - 14);
  Move(Box(), start + QPoint(0, -8), Qt::LeftButton);
  EXPECT_EQ(View()->TopMargin(), top - 8);
  EXPECT_EQ(View()->FirstVisibleBar(), 21) << "a vertical drag keeps the bars";
  Release(Box(), start, Qt::LeftButton);
  Move(Box(), start + QPoint(0, 30));
  EXPECT_EQ(View()->TopMargin(), top - 8) << "the drag ended at the release";
}

TEST_F(ChartWindowMouseTest, ADoubleClickStartsNoDragWhileAToolIsOn)
{
  StartFakeTool();
  StartDrag(QPoint(100, 100));
  EXPECT_FALSE(window_->Dragging());
}

TEST_F(ChartWindowMouseTest, AxisDragsChangeMarginsAndLeftBars)
{
  QWidget* priceAxis = window_->PriceBox();
  View()->ResetMargins();
  const int32_t top = View()->TopMargin();
  // The step depends on the direction of a move, not its length: 10 pixels down add 4, and only 5
  // pixels up take 4 off again.
  Press(priceAxis, QPoint(5, 100), Qt::LeftButton);
  Move(priceAxis, QPoint(5, 110), Qt::LeftButton);
  EXPECT_EQ(View()->TopMargin(), top + 4);
  Move(priceAxis, QPoint(5, 120), Qt::LeftButton);
  EXPECT_EQ(View()->TopMargin(), top + 8);
  Move(priceAxis, QPoint(5, 115), Qt::LeftButton);
  EXPECT_EQ(View()->TopMargin(), top + 4) << "up shrinks";
  Move(priceAxis, QPoint(5, 140), Qt::NoButton);
  EXPECT_EQ(View()->TopMargin(), top + 4) << "no button, no change";
  Release(priceAxis, QPoint(5, 115), Qt::LeftButton);
  // The button is reported as held here, so it is the earlier release, not the button state, that
  // stops the change.
  Move(priceAxis, QPoint(5, 140), Qt::LeftButton);
  EXPECT_EQ(View()->TopMargin(), top + 4) << "after the release";

  QWidget* timeAxis = window_->TimeBox();
  View()->SetRange(21, 80);
  // Each move changes the left end by one bar whatever its length: 21, 20, 19, then back to 20.
  // Unlike a drag on the chart, the right end stays at 80.
  Press(timeAxis, QPoint(200, 5), Qt::LeftButton);
  Move(timeAxis, QPoint(210, 5), Qt::LeftButton);
  EXPECT_EQ(View()->FirstVisibleBar(), 20) << "to the right adds a bar at the left";
  Move(timeAxis, QPoint(220, 5), Qt::LeftButton);
  EXPECT_EQ(View()->FirstVisibleBar(), 19);
  Move(timeAxis, QPoint(215, 5), Qt::LeftButton);
  EXPECT_EQ(View()->FirstVisibleBar(), 20) << "to the left removes one";
  EXPECT_EQ(View()->LastVisibleBar(), 80);
  Release(timeAxis, QPoint(215, 5), Qt::LeftButton);
  Move(timeAxis, QPoint(300, 5), Qt::LeftButton);
  EXPECT_EQ(View()->FirstVisibleBar(), 20) << "after the release";
}

TEST_F(ChartWindowMouseTest, ACppStripPressLightsTheRowsOfItsBin)
{
  TCPPGridForm* form = CppGridFormOf(Box());
  ASSERT_NE(form, nullptr);
  for (const char* p : {"40", "40.5", "70"})
    form->List().AddProjection(p, " Ret", p, " 0.618", "d", "p", "H", "d1", "p1", "L", "d2", "p2", "H");
  form->SetBinWidth(5);
  TQvPriceStudyBox* strip = window_->CppBox();
  strip->show();
  // The strip has just been shown, so it needs a layout pass before its height and its
  // price-to-pixel conversion can be used.
  window_->LayoutBoxes();
  ASSERT_GT(strip->height(), 100);
  const QPoint at(5, strip->PriceToPixel(40.2f));

  Press(strip, at, Qt::RightButton);
  EXPECT_FALSE(form->List().HasSelectedBin()) << "the right button is the strip's menu";
  Press(strip, at, Qt::LeftButton);
  ASSERT_TRUE(form->List().HasSelectedBin());
  EXPECT_TRUE(form->isVisible());
  // The click at 40.2 falls in the 5-wide bin that holds 40 and 40.5. The row at 70 lies outside
  // it, and 50 merely separates the two groups.
  for (int row = 0; row < int(form->List().Rows().size()); ++row) {
    const double price = form->List().Rows()[row].Price();
    EXPECT_EQ(form->List().IsHighlighted(row), price < 50) << price;
  }
}

TEST_F(ChartWindowMouseTest, CrosshairMovesRepaintFromTheKeptPicture)
{
  // Draws the chart once so there is a picture to keep. The repaint after the toggle settles the
  // mode change before the counted moves begin.
  Box()->repaint();
  window_->ToggleCrosshair();
  ASSERT_EQ(Mode(), mmCrosshair);
  Box()->repaint();
  for (int x : {100, 180, 260, 340}) {
    SCOPED_TRACE(x);
    Move(Box(), QPoint(x, 150));
    EXPECT_EQ(Box()->CrosshairPoint(), QPoint(x, 150));
    EXPECT_TRUE(Box()->CrosshairDrawn());
    EXPECT_EQ(Box()->ValuesBar(), Box()->CrosshairBar());
    // Paints at once instead of queuing an update, so the flag read next belongs to this very
    // move.
    Box()->repaint();
    EXPECT_FALSE(Box()->LastPaintDrewChart()) << "a crosshair move does not draw the chart again";
  }
  Move(Box(), QPoint(0, 150));
  EXPECT_EQ(Box()->CrosshairPoint(), QPoint(340, 150)) << "x = 0 leaves the crosshair";
}

TEST_F(ChartWindowMouseTest, HintsFollowTheLineValuesOption)
{
  // The options are global to the process, so the whole set is saved and put back for later tests.
  // The loop uses only non-fatal checks, which lets the restore below always be reached.
  const TQvGlobals saved = QvGlobals;
  Box()->MainLineSet()->Add(std::make_unique<THintedLine>(View(), 300));
  struct TCase {
    bool wanted;
    int x;
    const char* hint;
  } const cases[] = {
      {true, 305, "Line 12.5"}, {true, 340, ""}, {false, 305, ""}, {true, 300, "Line 12.5"}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.x);
    QvGlobals.LineLabelsWanted = c.wanted;
    Move(Box(), QPoint(c.x, 100));
    EXPECT_EQ(window_->HintText(), QString::fromLatin1(c.hint));
  }
  QvGlobals = saved;
}

}  // namespace
