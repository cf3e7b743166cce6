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

QAction* AddToolButton(QToolBar* bar, const char* name, const char* text,
                       std::function<TQvChartBox*()> activeBox, std::function<void()> prepare,
                       TLineToolMaker make)
{
  QAction* action = bar->addAction(QString::fromLatin1(text));
  action->setObjectName(QString::fromLatin1(name));
  QObject::connect(action, &QAction::triggered, bar,
                   [activeBox, prepare, make] { StartOnActiveBox(activeBox, prepare, make); });
  return action;
}

void AddToolButtons(QToolBar* bar, std::initializer_list<TToolButton> buttons,
                    std::function<TQvChartBox*()> activeBox, std::function<void()> prepare)
{
  for (const TToolButton& b : buttons) {
    if (!b.SetExtension) {
      AddToolButton(bar, b.Name, b.Text, activeBox, prepare, b.Make);
      continue;
    }
    const TLineToolMaker make = b.Make;
    AddSetToolButton(bar, b.Name, b.Text, QLatin1String(b.SetExtension), QLatin1String(b.SetSection),
                     b.FibTimeSets, [activeBox, prepare, make] { StartOnActiveBox(activeBox, prepare, make); });
  }
}

void AddTimeToolButtons(QToolBar* bar, std::function<TQvChartBox*()> activeBox,
                        std::function<void()> prepare)
{
  if (!bar)
    return;
  AddToolButtons(bar,
                 {
                   {"TimeLineTool", "Time Line", ToolMaker<TTimeLineTool>()},
                   {"FibTime2Tool", "Fib Time 2", ToolMaker<TFibTime2Tool>(), "F2R", "Time2Ratios"},
                   {"FibTime3Tool", "Fib Time 3", ToolMaker<TFibTime3Tool>(), "F3R", "Time3Ratios"},
                   {"CycleAccordionTool", "Cycle Accordion", ToolMaker<TCycleAccordionTool>()},
                   // Its section follows the active chart (UpdateTimeCountsSection).
                   {"TimeCountsTool", "Time Counts", ToolMaker<TTimeCountsTool>(), "TDC", ""},
                   {"DateFileTool", "Date File",
                    [](TChartView* view) -> std::unique_ptr<TLineTool> {
                      // The chooser first; Cancel starts no tool.
                      TDateFileCountsForm chooser(QApplication::activeWindow());
                      if (chooser.exec() != QDialog::Accepted)
                        return nullptr;
                      return std::make_unique<TDateFileTool>(view);
                    }},
                   {"FastFibTimeTool", "Fast Fib Time", ToolMaker<TAutoFibTimeTool>(), "fft", "AnyNonBlank", true},
                 },
                 activeBox, prepare);
  if (auto* counts = bar->findChild<QAction*>(QStringLiteral("TimeCountsTool")))
    counts->setToolTip(QStringLiteral("Time counts*"));
}

void AddLineToolEndListener(QObject* context, std::function<void()> run)
{
  if (context && run)
    EndListeners().emplace_back(context, std::move(run));
}

namespace {

class TRightPressFilter : public QObject {
public:
  TRightPressFilter(QObject* owner, std::function<void()> run, bool eatMenu)
    : QObject(owner), run_(std::move(run)), eatMenu_(eatMenu)
  {
  }
  bool eventFilter(QObject* watched, QEvent* event) override
  {
    if (event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
      QPointer<TSelectSetSpeedButton> set = qobject_cast<TSelectSetSpeedButton*>(watched);
      if (set && set->InCorner(static_cast<QMouseEvent*>(event)->position().toPoint()))
        return false;  // the set menu
      run_();
      if (set)
        set->AfterPress();
      return true;
    }
    return eatMenu_ && event->type() == QEvent::ContextMenu;
  }

private:
  std::function<void()> run_;
  bool eatMenu_;
};

}  // namespace

void InstallRightPress(QWidget* widget, std::function<void()> run, bool eatContextMenu)
{
  if (widget && run)
    widget->installEventFilter(new TRightPressFilter(widget, std::move(run), eatContextMenu));
}
