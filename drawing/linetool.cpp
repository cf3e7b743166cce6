/*
 * Turns mouse input on one chart view into drawn objects, and owns the program's single current
 * tool. MouseClick converts the pixel position to a chart point and runs the step for the current
 * state, whose return value becomes the next state; MouseMove and RepaintRubberBand dispatch on
 * that same state without advancing it. The unfinished object lives in element_ or scratch_ until
 * it is handed to the target set, with an undo snapshot taken first. Destroying the tool at any
 * stage discards what is left and gives the view its normal mouse mode back.
 */
#include "drawing/linetool.h"

#include <QPainter>

#include "chart/box/chartbox.h"
#include "chart/view/chartview.h"
#include "core/data/chart.h"
#include "chart/box/pricelabelbox.h"
#include "drawing/lineset.h"
#include "drawing/objects/pointtool.h"
#include "drawing/objects/trend.h"
#include "chart/box/toolhooks.h"
#include "timing/swings/swingsmanager.h"

namespace {

// Each tool copies this in its constructor, so a change reaches only tools created afterwards.
int32_t gSnapWeight = 5;
std::function<void(TChartView*)> gLayoutHook;
std::unique_ptr<TLineTool> gCurrentTool;

// Repaints only the chart box's overlay, where the tool's rubber band lies.
void UpdateOverlay(const TChartView* view)
{
  if (view)
    view->Box()->update();
}

}  // namespace

int32_t ToolSnapWeight() { return gSnapWeight; }
void SetToolSnapWeight(int32_t weight) { gSnapWeight = weight; }

void SetPriceLabelLayoutHook(std::function<void(TChartView*)> hook) { gLayoutHook = std::move(hook); }

// The pointer is borrowed: it dangles after the next SetCurrentLineTool or FreeCurrentLineTool.
TLineTool* CurrentLineTool() { return gCurrentTool.get(); }

// The new tool is already constructed when the old one's destructor sets the mouse mode to 0. On a
// shared view, a mode meant for the new tool therefore has to be set after this call.
void SetCurrentLineTool(std::unique_ptr<TLineTool> tool)
{
  gCurrentTool.reset();  // the old tool goes before the new one takes over
  gCurrentTool = std::move(tool);
}

void FreeCurrentLineTool() { gCurrentTool.reset(); }

TLineTool::TLineTool(TChartView* view)
  : target_(view ? view->Box()->MainLineSet() : nullptr),
    snapPercent_(ToolSnapWeight()),
    view_(view)
{
  // Virtual calls in a constructor stop at this class, so UsesCrosshair answers false here and the
  // cursor comes from the default id 5. A derived tool with another cursor must call SetCursor
  // again once it is constructed.
  TLineTool::SetCursor();
}

TLineTool::~TLineTool()
{
  // The element goes before scratch_, because FreeElement asks the scratch set whether it owns the
  // object. The view is used below as well, so it must outlive the tool.
  if (element_)
    FreeElement(element_.release());
  scratch_.reset();
  if (view_)
    view_->State().SetMouseMode(0);
  UpdateOverlay(view_);
}

void TLineTool::SetCursor()
{
  if (view_)
    view_->Box()->setCursor(UsesCrosshair() ? QCursor(Qt::BlankCursor) : ToolCursor(cursorId_));
}

void TLineTool::ClearLabelTexts(const TChartPoint&) { SetLabelTexts(QString(), QString()); }
bool TLineTool::UsesCrosshair() const { return false; }

void TLineTool::MouseMove(int x, int y, bool snapToPivots)
{
  const TChartPoint point = PointFromMouse(x, y, snapToPivots);
  switch (state_) {
  case tsFirstPoint: TrackBeforeFirst(point); break;
  case tsSecondPoint: TrackAfterFirst(point); break;
  case tsThirdPoint: TrackAfterSecond(point); break;
  default: break;
  }
}

void TLineTool::SpareHook() {}
void TLineTool::PageDownKey() {}

uint8_t TLineTool::FirstPoint(const TChartPoint& point)
{
  SetElement(std::make_unique<TLine>(view_, point));
  return tsSecondPoint;
}

// Taking the element leaves element_ empty, so the destructor has nothing more to free. Without a
// target set the object is destroyed, yet the tool still finishes.
uint8_t TLineTool::SecondPoint(const TChartPoint& point)
{
  if (element_) {
    element_->SetPoint2(point);
    AddToTarget(TakeElement());
  }
  return tsFinished;
}

uint8_t TLineTool::ThirdPoint(const TChartPoint&) { return tsFinished; }
void TLineTool::TrackBeforeFirst(const TChartPoint&) {}

void TLineTool::TrackAfterFirst(const TChartPoint& point)
{
  if (element_)
    element_->SetSecondPoint(point);
}

void TLineTool::TrackAfterSecond(const TChartPoint& point) { TrackAfterFirst(point); }
void TLineTool::RedrawBeforeFirst(QPainter&) {}

// A scratch set hides the single element; the two are not painted together.
void TLineTool::RedrawAfterFirst(QPainter& painter)
{
  if (scratch_)
    scratch_->Draw(painter);
  else if (element_)
    element_->Draw(painter);
}

void TLineTool::RedrawAfterSecond(QPainter& painter) { RedrawAfterFirst(painter); }

// The step's result is assigned last, so a SetState made inside a step is overwritten. A finished
// tool ignores further clicks.
uint8_t TLineTool::MouseClick(int x, int y, bool snapToPivots)
{
  const TChartPoint point = PointFromMouse(x, y, snapToPivots);
  switch (state_) {
  case tsFirstPoint: state_ = FirstPoint(point); break;
  case tsSecondPoint: state_ = SecondPoint(point); break;
  case tsThirdPoint: state_ = ThirdPoint(point); break;
  default: break;
  }
  return state_;
}

void TLineTool::RepaintRubberBand(QPainter& painter)
{
  switch (state_) {
  case tsFirstPoint: RedrawBeforeFirst(painter); break;
  case tsSecondPoint: RedrawAfterFirst(painter); break;
  case tsThirdPoint: RedrawAfterSecond(painter); break;
  default: break;
  }
}

TChartPoint TLineTool::PointFromMouse(int x, int y, bool snapToPivots) const
{
  return TSPointTool::CreateFromMouse(view_, x, y, snapToPivots).Point();
}

TChart* TLineTool::Chart() const { return view_ ? view_->Chart() : nullptr; }
bool TLineTool::CalendarDays() const { return view_ && view_->State().CalendarDays(); }
bool TLineTool::IsIntraday() const { return view_ && view_->Box()->IsIntraday(); }
int32_t TLineTool::DateToBar(TDateTime date) const { return view_ ? view_->DateToBar(date) : 0; }

const TBar& TLineTool::BarAtDate(TDateTime date) const
{
  // Static because a reference is returned, which must stay valid after the call.
  static const TBar kNoBar{};
  return view_ ? view_->BarAtDate(date) : kNoBar;
}

TChartPoint TLineTool::PriceAtOpen(TChartPoint point) const
{
  point.Price = BarAtDate(point.Date).Open;
  return point;
}

TChartPoint TLineTool::PriceAtHigh(TChartPoint point) const
{
  point.Price = BarAtDate(point.Date).High;
  return point;
}

TChartPoint TLineTool::PriceAtLow(TChartPoint point) const
{
  point.Price = BarAtDate(point.Date).Low;
  return point;
}

TChartPoint TLineTool::PriceAtClose(TChartPoint point) const
{
  point.Price = BarAtDate(point.Date).Close;
  return point;
}

// With high 110 and low 100, a price of 106 is 4 from the high and 6 from the low and gives H; 105
// is a tie and gives L. On a flat bar a price equal to both gives H, as the high is tested first.
TChartPoint TLineTool::NearerExtreme(TChartPoint point, QChar& letter) const
{
  const TBar& bar = BarAtDate(point.Date);
  bool high;
  if (point.Price >= bar.High)
    high = true;
  else if (point.Price <= bar.Low)
    high = false;
  else
    high = bar.High - point.Price < point.Price - bar.Low;
  letter = high ? QChar('H') : QChar('L');
  point.Price = high ? bar.High : bar.Low;
  return point;
}

TChartPoint TLineTool::SnapToBar(const TChartPoint& point) const
{
  return SnapPointToBar(view_, point, snapPercent_);
}

TDateTime TLineTool::LastBarDate() const
{
  return view_ ? view_->BarDate(view_->RealBarCount()) : 0.0;
}

void TLineTool::PushUndo()
{
  if (view_)
    RequestUndoOf(view_->Box());
}

void TLineTool::AddToTarget(std::unique_ptr<TLine> object)
{
  if (!object || !target_)
    return;
  // The snapshot comes after the checks, so no undo step is made for nothing, and before Add, so
  // it shows the set without the object.
  PushUndo();
  target_->Add(std::move(object));
}

void TLineTool::FreeElement(TLine* object)
{
  if (!object)
    return;
  // Ownership is dropped here first, so that element_ cannot delete the object a second time. The
  // early return below does the same for an object that the scratch set removes.
  if (element_.get() == object)
    element_.release();
  if (scratch_ && scratch_->FindOwnerSet(object)) {
    scratch_->Remove(object);
    return;
  }
  delete object;
}

void TLineTool::RefreshChart()
{
  if (!view_)
    return;
  view_->ResetMargins();
  const QWidget* strip = view_->Box()->PriceLabelBox();
  const bool shown = strip && strip->isVisible();
  // A missing strip counts as hidden. The hook runs when labels exist without a strip or a strip
  // is shown without labels, and before the box is invalidated, so the repaint follows the new
  // layout.
  if (target_ && target_->HasPriceLabel() != shown && gLayoutHook)
    gLayoutHook(view_);
  view_->Box()->Invalidate();
}

void TLineTool::RefreshOverlay() { UpdateOverlay(view_); }

void TLineTool::SetLabelTexts(const QString& text1, const QString& text2)
{
  label1_ = text1;
  label2_ = text2;
}

// The previous element is deleted directly, not through FreeElement, so it must not also belong to
// the scratch set.
void TLineTool::SetElement(std::unique_ptr<TLine> element)
{
  element_ = std::move(element);
  UpdateOverlay(view_);
}

std::unique_ptr<TLine> TLineTool::TakeElement() { return std::move(element_); }

void TLineTool::SetScratchSet(std::unique_ptr<TLineSet> set)
{
  scratch_ = std::move(set);
  UpdateOverlay(view_);
}

std::unique_ptr<TLineSet> TLineTool::TakeScratchSet() { return std::move(scratch_); }
