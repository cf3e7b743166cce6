#include "drawing/tools/toolstart.h"

#include <QApplication>

#include "drawing/tools/datefileforms.h"

#include <QAction>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <algorithm>
#include <vector>
#include <QToolBar>

#include "chart/box/chartbox.h"
#include "chart/box/chartboxpaint.h"
#include "chart/view/chartview.h"
#include "chart/view/qvstate.h"
#include "chart/box/chartwindowhost.h"
#include "drawing/linetool.h"
#include "drawing/tools/setbuttons.h"
#include "drawing/tools/timetools.h"

namespace {

std::vector<std::pair<QPointer<QObject>, std::function<void()>>>& EndListeners()
{
  static std::vector<std::pair<QPointer<QObject>, std::function<void()>>> listeners;
  return listeners;
}

void ToolEnded()
{
  auto& all = EndListeners();
  all.erase(std::remove_if(all.begin(), all.end(), [](const auto& l) { return l.first.isNull(); }), all.end());
  const auto copy = all;  // a listener may add another
  for (const auto& [context, run] : copy)
    if (context)
      run();
}

TLineTool* ToolOf(TQvChartBox* box)
{
  TLineTool* tool = CurrentLineTool();
  const bool drawing = box && box->State().MouseMode() == mmDrawingTool && tool && tool->View() == box->View();
  return drawing ? tool : nullptr;
}

void EndToolOn(TQvChartBox& box)
{
  if (box.CrosshairDrawn())
    EraseCrosshair(box);
  FreeCurrentLineTool();
  box.State().SetMouseMode(mmDefault);
  box.unsetCursor();
  box.Invalidate();
  ToolEnded();
}

// Sends the box's paint events to the current tool in drawing mode, and its
// mouse events when no chart window routes them.
class TLineToolRouter : public QObject {
public:
  explicit TLineToolRouter(TQvChartBox* box) : QObject(box), box_(box) {}

  bool eventFilter(QObject* watched, QEvent* event) override
  {
    // While the box is destroyed Qt still sends it events (a synthetic leave);
    // by then it is no chart box any more.
    if (watched != box_ || !qobject_cast<TQvChartBox*>(watched))
      return false;
    TLineTool* tool = ToolOf(box_);
    if (!tool)
      return false;
    const TChartWindowHost* host = box_->WindowHost();
    const bool routed = host && host->RoutesMouse();
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
      if (routed)
        return false;
      auto* mouse = static_cast<QMouseEvent*>(event);
      const QPoint p = mouse->position().toPoint();
      LineToolMouseDown(box_, mouse->button(), p.x(), p.y());
      return true;
    }
    case QEvent::MouseMove: {
      if (routed)
        return false;
      const QPoint p = static_cast<QMouseEvent*>(event)->position().toPoint();
      LineToolMouseMove(box_, p.x(), p.y());
      return false;
    }
    case QEvent::ContextMenu:
      return true;  // the right click cancels the tool instead
    case QEvent::Paint: {
      // The box paints its picture first; the rubber band goes on top.
      static_cast<QObject*>(box_)->event(event);
      QPainter painter(box_);
      painter.setFont(box_->font());
      tool->RepaintRubberBand(painter);
      return true;
    }
    default:
      return false;
    }
  }

private:
  TQvChartBox* box_;
};

}  // namespace

bool LineToolMouseDown(TQvChartBox* box, Qt::MouseButton button, int32_t x, int32_t y)
{
  TLineTool* tool = ToolOf(box);
  if (!tool)
    return false;
  if (button == Qt::LeftButton) {
    if (tool->MouseClick(x, y, box->SnapsToPivots()) == tsFinished)
      EndToolOn(*box);
    if (TChartWindowHost* host = box->WindowHost())
      host->SetModified(true);
    box->update();
  } else if (button == Qt::RightButton) {
    EndToolOn(*box);
  }
  return true;
}

bool LineToolMouseMove(TQvChartBox* box, int32_t x, int32_t y)
{
  TLineTool* tool = ToolOf(box);
  if (!tool)
    return false;
  tool->MouseMove(x, y, box->SnapsToPivots());
  if (tool->UsesCrosshair())  // the crosshair follows the mouse as overlay marks
    MoveCrosshair(*box, x, y);
  return true;
}

void StartLineTool(TQvChartBox* box, std::unique_ptr<TLineTool> tool)
{
  FreeCurrentLineTool();
  // A tool that adds or removes price levels has the window show or hide its
  // price-label strip.
  SetPriceLabelLayoutHook([](TChartView* view) {
    if (TChartWindowHost* host = view && view->Box() ? view->Box()->WindowHost() : nullptr)
      host->LayoutBoxes();
  });
  if (!box || !tool)
    return;
  // The router has no meta-object of its own, so findChild would take any child.
  const QObjectList& children = box->children();
  const bool routed = std::any_of(children.begin(), children.end(),
                                  [](QObject* o) { return dynamic_cast<TLineToolRouter*>(o) != nullptr; });
  if (!routed) {
    auto* router = new TLineToolRouter(box);
    box->installEventFilter(router);
    box->setMouseTracking(true);
  }
  SetCurrentLineTool(std::move(tool));
  box->State().SetMouseMode(mmDrawingTool);
  box->update();
}

void StartOnActiveBox(const std::function<TQvChartBox*()>& activeBox, const std::function<void()>& prepare,
                      const TLineToolMaker& make)
{
  TQvChartBox* box = activeBox ? activeBox() : nullptr;
  if (!box || !box->Chart())
    return;
  if (prepare)
    prepare();
  StartLineTool(box, make(box->View()));
}

void AddLineToolEndListener(QObject* context, std::function<void()> run)
{
  if (context && run)
    EndListeners().emplace_back(context, std::move(run));
}

