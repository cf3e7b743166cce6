/*
 * Keeps two movable copies of a chart bar and shows them as overlay items of the chart box. Mouse
 * tracking takes the bar under the pointer, snaps it on request and highlights it; keys step the
 * other marker between pivots or single bars and scroll the view when it leaves the visible range.
 * Pivot lookups ask the box's swing manager, or count plain bars without one. Whether the marker
 * is shown lives in the box's display state, separate from whether its line is currently drawn.
 */
#include "chart/box/hotbar.h"

#include <algorithm>

#include "chart/box/chartbox.h"
#include "chart/box/chartboxpaint.h"
#include "chart/view/chartview.h"
#include "core/data/chart.h"

namespace {

constexpr int kKeyM = 77;
constexpr int kKeyHome = 36;
constexpr int kKeyEnd = 35;
constexpr int kKeyLeft = 37;
constexpr int kKeyRight = 39;

// Pivots of the primary swing series, as bar numbers. A box without a swing
// manager steps over the real bars of the chart instead.
const TBoxSwings* Manager(const TQvChartBox& box) { return box.SwingsLayer(); }

int32_t NearestPivotBar(const TQvChartBox& box, int32_t bar)
{
  if (const TBoxSwings* m = Manager(box))
    return m->PrimaryPivotNear(box.Chart()->Bar(bar));
  return bar;
}

int32_t FirstPivotBar(const TQvChartBox& box)
{
  if (const TBoxSwings* m = Manager(box))
    return m->FirstPrimaryPivot();
  return 1;
}

int32_t LastPivotBar(const TQvChartBox& box)
{
  if (const TBoxSwings* m = Manager(box))
    return m->LastPrimaryPivot();
  return box.Chart()->BarCount();
}

// 0 when there is none.
int32_t PivotBefore(const TQvChartBox& box, int32_t bar)
{
  if (const TBoxSwings* m = Manager(box))
    return m->PrimaryPivotBefore(box.Chart()->Bar(bar));
  // A bar past the last real one steps back to that one: with 100 real bars, bar 105 gives
  // min(104, 100) = 100.
  return bar > 1 ? std::min(bar - 1, box.Chart()->BarCount()) : 0;
}

int32_t PivotAfter(const TQvChartBox& box, int32_t bar)
{
  if (const TBoxSwings* m = Manager(box))
    return m->PrimaryPivotAfter(box.Chart()->Bar(bar));
  return bar < box.Chart()->BarCount() ? bar + 1 : 0;
}

}  // namespace

bool HasPrimaryPivots(const TQvChartBox& box)
{
  if (!box.Chart() || box.Chart()->BarCount() == 0)
    return false;
  return box.SwingsLayer() ? box.HasPrimarySwings() : true;
}

// ---- hot bar

THotBar::THotBar(TQvChartBox* box) : box_(box) {}

void THotBar::Assign(const TBar* bar)
{
  if (bar)
    TBar::Assign(*bar);
}

void THotBar::Track(int32_t x, int32_t y, bool snap)
{
  const TChart* chart = box_->Chart();
  if (!chart || chart->BarCount() == 0)
    return;
  int32_t n = box_->View()->BarAtPixel(x, y, ' ');
  if (n < 1 || n > chart->TotalBarCount())
    return;
  if (snap && HasPrimaryPivots(*box_))
    n = chart->BarOfDate(chart->Bar(NearestPivotBar(*box_, n)).Date);
  if (box_->State().BarsShown()) {
    ClearHighlight();
    Assign(&chart->Bar(n));
    Highlight();
  } else {
    Assign(&chart->Bar(n));
  }
}

bool THotBar::Highlighted() const { return box_->Overlays().HasLayer(olHotBar); }

void THotBar::Highlight()
{
  // Toggling an item equal to one still shown would remove it, as when the same bar is tracked
  // twice, so the layer is emptied first.
  box_->ClearOverlays(olHotBar);
  for (const TOverlayItem& item : RedrawBar(*box_, Number, clFuchsia))
    box_->ToggleOverlay(item);
}

void THotBar::ClearHighlight() { box_->ClearOverlays(olHotBar); }

// ---- marker

TMarkee::TMarkee(TQvChartBox* box) : box_(box) {}

bool TMarkee::Shown() const { return box_->State().MarkerShown(); }

void TMarkee::DrawLine()
{
  const TChartView* view = box_->View();
  if (view->PriceRange() == 0)
    return;
  const double x = view->DateToPixel(Date);
  box_->ToggleOverlay(TOverlayItem::Line(olMarkerLine, QPointF(x, 10),
                                         QPointF(x, box_->PaintHeight() - 10), clMaroon, 2));
}

void TMarkee::DrawIfShown()
{
  if (Shown())
    DrawOnBox();
}

bool TMarkee::LineDrawn() const { return box_->Overlays().HasLayer(olMarkerLine); }

void TMarkee::DrawOnBox()
{
  // DrawLine toggles, so without this check a second call at the same place would remove the line,
  // and one at another place would add a second line.
  if (!LineDrawn())
    DrawLine();
}

void TMarkee::EraseFromBox()
{
  // The line was drawn at the scale of its time; take it away whole.
  if (LineDrawn())
    box_->ClearOverlays(olMarkerLine);
}

void TMarkee::Show()
{
  if (Shown())
    return;
  box_->State().ShowMarker();
  DrawOnBox();
}

bool TMarkee::Hide()
{
  if (Shown())
    EraseFromBox();
  return box_->State().HideMarker();
}

void TMarkee::MoveTo(const TBar* bar)
{
  if (!bar || !Shown())
    return;
  // The old line goes first because DrawOnBox draws nothing while the layer holds one.
  EraseFromBox();
  TBar::Assign(*bar);
  DrawOnBox();
  for (TListenerSlot& slot : listeners_) {
    // A null form means either that none was given or that it was destroyed. Only the second case
    // empties the slot, which also clears the method and so skips the call below.
    if (slot.hasForm && !slot.form)
      slot = TListenerSlot{};
    if (slot.method)
      slot.method(Number);
  }
}

void TMarkee::SetPosition(const TBar& pivotBar)
{
  TBar::Assign(pivotBar);
  // The copied number gives way to this chart's number for the same date; without a chart the
  // copied one stays.
  if (const TChart* chart = box_->Chart())
    Number = chart->BarOfDate(Date);
}

int TMarkee::AddListener(TMarkerListener method, QObject* form)
{
  if (!method)
    return -1;
  // Slot numbers start at 1, so index 0 is slot 1. A slot whose form is gone still counts as taken
  // until MoveTo empties it.
  for (int i = 0; i < kListenerSlots; ++i) {
    if (!listeners_[size_t(i)].method) {
      listeners_[size_t(i)] = TListenerSlot{std::move(method), form, form != nullptr};
      return i + 1;
    }
  }
  return -1;
}

void TMarkee::RemoveListener(int slot)
{
  if (slot >= 1 && slot <= kListenerSlots)
    listeners_[size_t(slot - 1)] = TListenerSlot{};
}

bool TMarkee::SlotInUse(int slot) const
{
  return slot >= 1 && slot <= kListenerSlots && bool(listeners_[size_t(slot - 1)].method);
}

QObject* TMarkee::ListenerForm(int slot) const
{
  return SlotInUse(slot) ? listeners_[size_t(slot - 1)].form.data() : nullptr;
}

bool TMarkee::PivotsAvailable() const
{
  return Shown() && box_->Chart() && HasPrimaryPivots(*box_) &&
         box_->State().SwingsVisibilityKnown();
}

void TMarkee::KeyPressed(int key, Qt::KeyboardModifiers shift)
{
  // Handled before the pivot check, so the marker can be switched on a chart without pivots. The
  // state is read again after the change, and the line follows what it says.
  if (key == kKeyM) {
    if (Shown())
      box_->State().HideMarker();
    else
      box_->State().ShowMarker();
    if (Shown())
      DrawIfShown();
    else
      EraseFromBox();
    return;
  }
  if (!PivotsAvailable())
    return;
  const TChart* chart = box_->Chart();
  TChartView* view = box_->View();
  const bool ctrl = shift.testFlag(Qt::ControlModifier);
  switch (key) {
  case kKeyHome:
  case kKeyEnd: {
    const int32_t pivot = key == kKeyHome ? FirstPivotBar(*box_) : LastPivotBar(*box_);
    EraseFromBox();
    SetPosition(chart->Bar(pivot));
    view->ScrollTo(Number);
    box_->Invalidate();
    break;
  }
  case kKeyLeft: {
    if (ctrl) {
      if (Number > 1)
        MoveTo(&chart->Bar(Number - 1));
    } else if (const int32_t pivot = PivotBefore(*box_, Number); pivot > 0) {
      MoveTo(&chart->Bar(pivot));
    }
    if (Number < view->FirstVisibleBar()) {
      view->ScrollTo(Number - 1);
      box_->Invalidate();
    }
    break;
  }
  case kKeyRight: {
    if (ctrl) {
      // Ctrl steps by single bars up to the total count, the limit Track uses too, whereas plain
      // stepping without a swing manager ends at BarCount.
      if (Number < chart->TotalBarCount())
        MoveTo(&chart->Bar(Number + 1));
    } else if (const int32_t pivot = PivotAfter(*box_, Number); pivot > 0) {
      MoveTo(&chart->Bar(pivot));
    }
    if (Number > view->LastVisibleBar()) {
      // With bars 101 to 200 visible and the marker on 201, the argument is 201 + 101 - 200 + 1 =
      // 103, the old first bar moved on by two.
      view->ScrollTo(Number + view->FirstVisibleBar() - view->LastVisibleBar() + 1);
      box_->Invalidate();
    }
    break;
  }
  default:
    break;
  }
}
