// The chart window's mouse: presses, moves, releases and double clicks on the
// chart box by the chart's mouse mode, the drag of the chart, the axis drags,
// the custom price projection strip, the crosshair and the zoom band.

#include "window/chartchildwindow.h"

#include <QMdiArea>
#include <QMouseEvent>
#include <QToolTip>
#include <cmath>
#include <cstdlib>

#include "chart/box/chartbox.h"
#include "chart/box/chartboxpaint.h"
#include "chart/box/hotbar.h"
#include "chart/box/pricebox.h"
#include "chart/box/pricestudybox.h"
#include "chart/box/timebox.h"
#include "chart/box/toolhooks.h"
#include "chart/view/chartview.h"
#include "core/data/chart.h"
#include "core/log/log.h"
#include "core/settings/qvinifile.h"
#include "core/widgets/postedmessage.h"
#include "drawing/cpp/cppgridform.h"
#include "drawing/dialogs/fibpricecommands.h"
#include "drawing/linetool.h"
#include "drawing/tools/toolstart.h"
#include "shell/mdi/mdihost.h"

namespace {

// Numbers of the program's cursor table.
constexpr int kZoomCursor = 33;
constexpr int kDragCursor = 40;
constexpr int kDragHorizontalCursor = 44;
constexpr int kDragVerticalCursor = 45;
// At most this much of a price shows after a tool's "P ".
constexpr int kMaxToolPriceText = 22;

}  // namespace

void TChartChildWindow::InstallMouseDispatch()
{
  // Moves reach the window with no button held: hints, the hot bar, the status.
  chartBox_->setMouseTracking(true);
  // The chart surface's menu opens from the right press (ShowChartPopup).
  chartBox_->setContextMenuPolicy(Qt::PreventContextMenu);
  // A zoom band follows the mouse onto the price axis with no button held.
  priceBox_->setMouseTracking(true);
  // Makes this window the event filter of the four strips, so it sees their events before their
  // own handlers do, and a true from the filter keeps an event from the strip.
  for (QWidget* strip : std::initializer_list<QWidget*>{priceBox_, timeBox_, przBox_, cppBox_})
    strip->installEventFilter(this);
}

// Routes a mouse event by the widget it was meant for. True consumes the event even when the
// handler chose to do nothing; false lets it go on to the widget.
bool TChartChildWindow::DispatchMouse(QObject* watched, QEvent* event)
{
  const QEvent::Type type = event->type();
  // This test has to come before the cast below: static_cast checks nothing, and only these four
  // types are sure to carry a QMouseEvent here.
  if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease &&
      type != QEvent::MouseButtonDblClick)
    return false;
  const auto* m = static_cast<QMouseEvent*>(event);
  const QPoint p = m->position().toPoint();
  if (watched == chartBox_) {
    switch (type) {
    case QEvent::MouseButtonPress:
      ChartMouseDown(m->button(), m->modifiers(), p.x(), p.y());
      break;
    case QEvent::MouseMove:
      ChartMouseMove(m->modifiers(), p.x(), p.y());
      break;
    case QEvent::MouseButtonRelease:
      ChartMouseUp(m->button(), p.x(), p.y());
      break;
    // Only a double click can reach this branch, since the type test above let four types through
    // and three have their own case.
    default:
      ChartDoubleClick(p.x(), p.y());
      break;
    }
    return true;
  }
  if (watched == priceBox_) {
    if (type == QEvent::MouseButtonPress)
      PriceAxisMouseDown(m->button(), p.y());
    else if (type == QEvent::MouseMove)
      PriceAxisMouseMove(m->buttons(), p.y());
    else if (type == QEvent::MouseButtonRelease)
      PriceAxisMouseUp();
    // A double click matches no branch but is still consumed. Qt sends the second press of a
    // double click as its own type, so holding that press does not start an axis drag.
    return true;
  }
  if (watched == timeBox_) {
    if (type == QEvent::MouseButtonPress)
      TimeAxisMouseDown(m->button(), p.x());
    else if (type == QEvent::MouseMove)
      TimeAxisMouseMove(m->buttons(), p.x());
    else if (type == QEvent::MouseButtonRelease)
      TimeAxisMouseUp();
    return true;
  }
  // A strip's right press is its menu's.
  if (watched == cppBox_ && type == QEvent::MouseButtonPress && m->button() != Qt::RightButton) {
    CppStripMouseDown(m->button(), p.y());
    return true;
  }
  if (watched == przBox_ && type == QEvent::MouseButtonPress && m->button() != Qt::RightButton) {
    ShowPRZDetail();  // the zone report's detail, when the strip holds one
    return true;
  }
  return false;
}

void TChartChildWindow::PostReattachPopup() { PostMessageTo(this, kMsgReattachPopup); }

// ---- the chart box

void TChartChildWindow::ChartMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int32_t x,
                                       int32_t y)
{
  // A right press on a chart that is not the host's active one activates its window first, before
  // any menu opens. mdiArea() is null while the window is in no MDI area.
  if (button == Qt::RightButton && Host().ActiveChartBox() != chartBox_ && mdiArea())
    mdiArea()->setActiveSubWindow(this);
  // The hot bar is moved to the press before the mode's handler runs, so handlers that read the
  // hot bar get the bar that was pressed.
  if (Chart() && BarCount() > 0)
    chartBox_->HotBar()->Track(x, y, chartBox_->SnapsToPivots());
  uint8_t mode = chartBox_->State().MouseMode();
  // Zoom mode without a zoom tool falls back to the default mode. The local copy changes too, so
  // this same press is handled as a default one and the mmZoom case below can use zoomTool_
  // without a test.
  if (mode == mmZoom && !zoomTool_) {
    chartBox_->State().SetMouseMode(mmDefault);
    mode = mmDefault;
  }
  switch (mode) {
  case mmDefault:
    CancelHit();
    // Shift decides before the button does: Shift with any button toggles the crosshair, a right
    // press alone opens the menu, and a plain left press does no more than CancelHit.
    if (button == Qt::RightButton && !(shift & Qt::ShiftModifier)) {
      ShowChartPopup(QPoint(x, y));
    } else if (shift & Qt::ShiftModifier) {
      ToggleCrosshair();
    }
    break;
  case mmZoom:
    // A left press goes to the zoom tool, and a result of 0 ends the zoom. With any other result
    // the mode and the tool stay for the next press.
    if (button == Qt::RightButton)
      CancelZoom();
    else if (button == Qt::LeftButton && zoomTool_->MouseDown(x, y) == 0)
      EndZoom();
    break;
  case mmDrawingTool:
    // The tool is offered the right press first, and only if it declines is it cancelled. For a
    // left press the answer is not needed.
    if (button == Qt::RightButton) {
      if (!LineToolMouseDown(chartBox_, button, x, y))
        Host().CancelTool();
    } else if (button == Qt::LeftButton) {
      LineToolMouseDown(chartBox_, button, x, y);
    }
    break;
  case mmCrosshair:
    if (button == Qt::RightButton) {
      ToggleCrosshair();
      Host().CancelTool();
    } else {
      ShowCrosshairMenu(QPoint(x, y));
    }
    break;
  default:
    // The date tools' picks, swing editing and the swing-update pick.
    SwingMouseDown(button, x, y);
    break;
  }
}

void TChartChildWindow::ChartMouseMove(Qt::KeyboardModifiers, int32_t x, int32_t y)
{
  if (!Chart() || BarCount() == 0)
    return;
  // Qt does not support exceptions leaving an event handler, so they are logged here. The rest of
  // that move is skipped, and the next move starts afresh.
  try {
    // A running drag comes before the mouse mode, so no mode sees the moves until the button is
    // released.
    if (dragging_) {
      DragTo(x, y);
    } else {
      switch (chartBox_->State().MouseMode()) {
      case mmDefault: {
        const QString hint = QvGlobals.LineLabelsWanted ? chartBox_->HintAt(x, y).trimmed() : QString();
        // The tooltip is touched only when the text changes, not on each move. With line labels
        // switched off the hint is empty, which also hides one still showing.
        if (hint != hintText_) {
          hintText_ = hint;
          if (hint.isEmpty())
            QToolTip::hideText();
          else
            QToolTip::showText(chartBox_->mapToGlobal(QPoint(x, y)), hint, chartBox_);
        }
        break;
      }
      case mmZoom:
        if (zoomTool_)
          zoomTool_->MouseMove(x, y);
        break;
      case mmDrawingTool:
        LineToolMouseMove(chartBox_, x, y);
        break;
      case mmCrosshair:
        // At x of 0 or less the crosshair stays where it was, while the hot bar and the status
        // line below still follow the mouse.
        if (x > 0)
          MoveCrosshair(x, y);
        break;
      case mmEditSwings:
        SwingMouseMove(x, y);
        break;
      default:
        break;
      }
    }
    // Track comes before ShowMousePrice, which reads the hot bar's number for the date text.
    chartBox_->HotBar()->Track(x, y, chartBox_->SnapsToPivots());
    ShowMousePrice(y);
  } catch (const std::exception& e) {
    LogDebug(QStringLiteral("Chart mouse move: ") + QString::fromUtf8(e.what()));
  }
}

// Needs a chart, which it does not check itself; ChartMouseMove has returned already when there is
// none.
void TChartChildWindow::ShowMousePrice(int32_t y)
{
  TChart* chart = Chart();
  const float price = chartBox_->PixelToPrice(y);
  Host().ShowStatusPrice(chart->FormatPrice(false, false, price));
  Host().ShowStatusText(chart->BarLongDateText(chartBox_->HotBarNumber()));
  // The bar's figures fill the status line; a tool's price goes over its open.
  if (chartBox_->State().MouseMode() == mmDrawingTool && CurrentLineTool())
    Host().ShowOpenPriceText(QStringLiteral("P ") +
                             chart->FormatPrice(false, false, price).left(kMaxToolPriceText));
}

void TChartChildWindow::ChartMouseUp(Qt::MouseButton button, int32_t, int32_t)
{
  // The release of any button ends the drag, and clearing the direction lets the next drag choose
  // its own.
  if (dragging_) {
    dragging_ = false;
    dragDirection_ = 0;
    chartBox_->unsetCursor();
  }
  if (button == Qt::RightButton)
    PostReattachPopup();
}

// Starts a drag that lasts while the second press is held: Qt sends press, release, double click
// and then the final release, which ends it in ChartMouseUp. The visible range is stored as the
// base for horizontal moves.
void TChartChildWindow::ChartDoubleClick(int32_t x, int32_t y)
{
  if (CurrentLineTool() || !Chart())
    return;
  dragging_ = true;
  dragDirection_ = 0;
  dragX_ = x;
  dragY_ = y;
  dragFirst_ = chartBox_->View()->FirstVisibleBar();
  dragLast_ = chartBox_->View()->LastVisibleBar();
  chartBox_->setCursor(ToolCursor(kDragCursor));
}

void TChartChildWindow::DragTo(int32_t x, int32_t y)
{
  TChartView* view = chartBox_->View();
  const int32_t dx = dragX_ - x;
  const int32_t dy = dragY_ - y;
  if (dragDirection_ == 0) {
    // The first move fixes the direction until release. A move of 2 across and 5 down is vertical
    // (2); a tie such as 3 and 3 is horizontal (1), because the comparison is strict.
    dragDirection_ = std::abs(dx) < std::abs(dy) ? 2 : 1;
    chartBox_->setCursor(ToolCursor(dragDirection_ == 2 ? kDragVerticalCursor : kDragHorizontalCursor));
  }
  if (dragDirection_ == 1) {
    const double perBar = view->PixelsPerX();
    if (perBar <= 0)
      return;
    // Counted from the start of the drag, so rounding does not add up over many moves. At 6 pixels
    // a bar, dragging from x 300 to 280 gives 20 / 6, rounded to 3, and a range of 100 to 200
    // becomes 103 to 203. Dragging right gives a negative n and earlier bars.
    const auto n = int32_t(std::lround(double(dx) / perBar));
    // The range moves as a whole or not at all; it is not clamped. With dragFirst_ at 5, an n of
    // -5 would give 0 and is refused.
    if (dragFirst_ + n > 0 && dragLast_ + n < view->TotalBarCount()) {
      view->SetRange(dragFirst_ + n, dragLast_ + n);
      RepaintChart();
    }
  } else {
    // Unlike the horizontal case, dy is the step since the last move, so dragY_ must be brought up
    // to date after each shift or the same distance would be applied again.
    view->ShiftMargins(dy);
    dragY_ = y;
    RepaintChart();
  }
}

// ---- crosshair and zoom

void TChartChildWindow::ToggleCrosshair()
{
  const bool on = chartBox_->State().MouseMode() != mmCrosshair;
  SetCrosshair(on);
  Host().SetCrosshairFlag(on);
}

void TChartChildWindow::StartZoom()
{
  if (!Chart() || BarCount() == 0)
    return;
  Host().CancelTool();
  // The tool exists before the mode is set, so zoom mode starts with a tool to take its presses
  // and moves. A band left from before is destroyed by the assignment.
  zoomTool_ = std::make_unique<TZoomTool>(chartBox_->View());
  chartBox_->State().SetMouseMode(mmZoom);
  DetachPopup();
  chartBox_->setCursor(ToolCursor(kZoomCursor));
  RefreshCommands();
}

void TChartChildWindow::EndZoom()
{
  // Destroys the tool, so a caller must be done with zoomTool_ before it calls this.
  zoomTool_.reset();
  chartBox_->State().SetMouseMode(mmDefault);
  chartBox_->setCursor(Qt::CrossCursor);
  PostReattachPopup();
  RepaintChart();
  RefreshCommands();
}

// Posts no reattach message, as EndZoom does; after a right press on the chart box, ChartMouseUp
// posts it on the release.
void TChartChildWindow::CancelZoom()
{
  zoomTool_.reset();
  chartBox_->setCursor(Qt::CrossCursor);
  chartBox_->State().SetMouseMode(mmDefault);
  RepaintChart();
  RefreshCommands();
}

// ---- axes and strips

void TChartChildWindow::PriceAxisMouseDown(Qt::MouseButton button, int32_t y)
{
  // Outside zoom mode a press only records where the drag starts. In zoom mode it acts as a press
  // at the chart's right edge, so the chart box's width is passed as x.
  if (chartBox_->State().MouseMode() != mmZoom) {
    priceAxisY_ = y;
    return;
  }
  if (!zoomTool_)
    chartBox_->State().SetMouseMode(mmDefault);
  else if (button == Qt::RightButton)
    CancelZoom();
  else if (button == Qt::LeftButton && zoomTool_->MouseDown(chartBox_->width(), y) == 0)
    EndZoom();  // a click on the axis ends the band at the last visible bar
}

void TChartChildWindow::PriceAxisMouseMove(Qt::MouseButtons buttons, int32_t y)
{
  if (chartBox_->State().MouseMode() == mmZoom) {
    if (zoomTool_)
      zoomTool_->MouseMove(chartBox_->width(), y);
    return;
  }
  if (!(buttons & Qt::LeftButton) || priceAxisY_ < 0 || !Chart())
    return;
  TChartView* view = chartBox_->View();
  // Each move event makes one step, whatever its length: from 200 to 190 shrinks the margins once,
  // and so does 200 to 150.
  if (y < priceAxisY_)
    view->ShrinkMargins();
  else
    view->GrowMargins(chartBox_->height());
  priceAxisY_ = y;
  RepaintChart();
}

// -1 means no drag is running, and PriceAxisMouseMove ignores moves while it is set.
void TChartChildWindow::PriceAxisMouseUp() { priceAxisY_ = -1; }

void TChartChildWindow::TimeAxisMouseDown(Qt::MouseButton, int32_t x) { timeAxisX_ = x; }

void TChartChildWindow::TimeAxisMouseMove(Qt::MouseButtons buttons, int32_t x)
{
  if (!(buttons & Qt::LeftButton) || timeAxisX_ < 0 || !Chart())
    return;
  TChartView* view = chartBox_->View();
  // One bar per move event, however far the mouse went: a move to the right adds a bar on the
  // left, otherwise one is removed.
  if (timeAxisX_ < x)
    view->AddLeftBars(1);
  else
    view->RemoveLeftBars(1);
  timeAxisX_ = x;
  RepaintChart();
}

void TChartChildWindow::TimeAxisMouseUp() { timeAxisX_ = -1; }

void TChartChildWindow::CppStripMouseDown(Qt::MouseButton button, int32_t y)
{
  if (button == Qt::RightButton || !Chart())
    return;
  // Without a grid form for this chart box the press has no effect.
  if (TCPPGridForm* form = CppGridFormOf(chartBox_))
    form->ShowBinAt(cppBox_->PixelToPrice(y));
}
