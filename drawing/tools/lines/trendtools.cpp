// Trend lines, the eraser, parallels and regression channels.

#include <QPainter>
#include <algorithm>
#include <cmath>

#include "chart/box/chartbox.h"
#include "chart/view/chartview.h"
#include "core/data/chart.h"
#include "core/log/log.h"
#include "core/time/dateutils.h"
#include "drawing/objects/regressionset.h"
#include "drawing/objects/trend.h"
#include "drawing/tools/lines/linegeometry.h"
#include "drawing/tools/lines/linetools.h"

namespace {

// A negative CompareTime result is read as the first date being the later one;
// TRegressionLineTool::TrackAfterFirst relies on the same sign.
bool AfterLastBar(const TLineTool& tool, const TChartPoint& point)
{
  return CompareTime(true, point.Date, tool.LastBarDate()) < 0;
}

}  // namespace

std::unique_ptr<TTrend> NewToolTrend(TChartView* view, const TChartPoint& point, TColor color,
                                     uint8_t extension, uint8_t penStyle)
{
  auto trend = std::make_unique<TTrend>(view, point);
  trend->SetColor(color);
  trend->SetExtension(extension);
  trend->SetPenStyle(penStyle);
  return trend;
}

TBarPrice BarPriceOf(const TChartView* view, const TChartPoint& point)
{
  // Without a view the bar is 0, which lies outside the 1-based range that ChartPointAt produces.
  return {view ? double(view->DateToBar(point.Date)) : 0.0, double(point.Price)};
}

TChartPoint ChartPointAt(const TChartView* view, const TBarPrice& place)
{
  TChartPoint p;
  p.Price = float(place.Price);
  if (view) {
    // The upper limit is at least 1 even for a chart with no bars, because std::clamp needs its
    // low bound not to exceed its high one.
    const int32_t last = std::max<int32_t>(1, view->TotalBarCount());
    p.Date = view->BarDate(std::clamp<int32_t>(int32_t(std::lround(place.Bar)), 1, last));
  }
  return p;
}

// ---- TTrendTool

TTrendTool::TTrendTool(TChartView* view) : TLineTool(view)
{
  SetCursorId(7);
  SetCursor();
  const TTrendOptions options = TTrendOptions::Create();
  extension_ = ExtensionCode(options.Extension);
  SetToolColor(options.LineColor);
}

uint8_t TTrendTool::ExtensionCode(const QString& text)
{
  if (text == QLatin1String("Both"))
    return 2;
  if (text == QLatin1String("Right"))
    return 1;
  if (text == QLatin1String("Arrow"))
    return 5;
  return 0;
}

QString TTrendTool::PriceText(float price) const
{
  const TChart* chart = Chart();
  return chart ? chart->FormatPrice(false, false, price) : QString();
}

void TTrendTool::TrackBeforeFirst(const TChartPoint& point)
{
  SetLabelTexts(PriceText(point.Price), LabelText2());
}

uint8_t TTrendTool::FirstPoint(const TChartPoint& point)
{
  // The chosen extension waits for the second click, so the line is drawn plain while it is being
  // dragged; only the arrow form, 5, shows from the start.
  SetElement(NewToolTrend(View(), point, Color(), extension_ == 5 ? 5 : 0));
  return tsSecondPoint;
}

void TTrendTool::TrackAfterFirst(const TChartPoint& point)
{
  const TChartPoint p = SnapToBar(point);
  if (Element())
    Element()->SetSecondPoint(p);
  SetLabelTexts(PriceText(p.Price), LabelText2());
}

uint8_t TTrendTool::SecondPoint(const TChartPoint& point)
{
  const TChartPoint p = SnapToBar(point);
  if (TLine* line = Element()) {
    line->SetPoint2(p);
    line->SetExtension(extension_);
    // TakeElement gives the line away, so point 2 and the extension have to be set before it.
    // Returning tsFirstPoint then readies the tool for another line.
    AddToTarget(TakeElement());
    RefreshChart();
  }
  SetLabelTexts(PriceText(p.Price), LabelText2());
  return tsFirstPoint;
}

// ---- TEraseTool

TEraseTool::TEraseTool(TChartView* view, int mode) : TLineTool(view), mode_(mode)
{
  SetSnapPercent(5);
  SetCursorId(mode == 1 ? 2 : mode == 3 ? 48 : 1);
  SetCursor();
}

uint8_t TEraseTool::FirstPoint(const TChartPoint& point)
{
  TLineSet* target = TargetSet();
  if (!target)
    return State();
  // Only the mouse pixels count here, so a pivot-snapped date changes nothing.
  int distance = SnapPercent() + 1;
  TLine* hit = target->HitTest(point.X, point.Y, distance);
  if (!hit || distance > 5)
    return State();
  // The undo step is taken after the hit is confirmed and before anything is removed, so a click
  // that misses leaves no step behind.
  PushUndo();
  TLineSet* owner = target->FindOwnerSet(hit);
  switch (mode_) {
  case 0:
    target->Remove(hit);
    break;
  case 1:
    // An owner equal to the target means the object stands alone in the user set. Removing the
    // owner is then not an option, so only the object goes.
    if (owner && owner != target)
      target->Remove(owner);
    else
      target->Remove(hit);
    break;
  case 3:
    if (owner && owner != target)
      owner->RemoveAllExcept(hit);
    break;
  default:
    break;
  }
  RefreshChart();
  // The state is unchanged, so the eraser stays active for the next click.
  return State();
}

void TEraseTool::EraseAll()
{
  // An empty set returns before PushUndo, so no undo step is made when there is nothing to erase.
  TLineSet* target = TargetSet();
  if (!target || target->Count() == 0)
    return;
  PushUndo();
  target->Clear();
  RefreshChart();
}

// ---- TParallelTool

TParallelTool::TParallelTool(TChartView* view) : TLineTool(view)
{
  SetCursorId(6);
  SetCursor();
  SetToolColor(TParallelOptions::Create().LineColor);
}

TParallelTool::TParallelTool(TChartView* view, const TLine& reference) : TLineTool(view)
{
  SetCursorId(49);
  SetCursor();
  SetToolColor(TParallelOptions::Create().LineColor);
  // Two clones are made: reference_ stays put as the line that moves are measured from, while the
  // other goes to the user set. copy_ is a plain pointer to that second clone and does not own it,
  // so it is taken before the move.
  reference_ = reference.Clone();
  std::unique_ptr<TLine> copy = reference.Clone();
  copy_ = copy.get();
  if (TargetSet())
    TargetSet()->Add(std::move(copy));
  // Skips the first two clicks: mouse moves go straight to TrackAfterSecond and the next click to
  // ThirdPoint.
  SetState(tsThirdPoint);
}

TParallelTool::~TParallelTool() = default;

uint8_t TParallelTool::FirstPoint(const TChartPoint& point)
{
  SetElement(NewToolTrend(View(), SnapToBar(point), Color(), 0));
  return tsSecondPoint;
}

void TParallelTool::TrackAfterFirst(const TChartPoint& point)
{
  if (Element())
    Element()->SetSecondPoint(SnapToBar(point));
}

uint8_t TParallelTool::SecondPoint(const TChartPoint& point)
{
  TLine* first = Element();
  if (!first)
    return State();
  const TChartPoint p = SnapToBar(point);
  first->SetPoint2(p);
  first->SetExtension(1);
  // The parallel starts through the second point itself, on top of the first line, and separates
  // from it as the mouse moves.
  parallel_ = TTrend::CreateAnchored(*first, p);
  parallel_->SetColor(Color());
  parallel_->SetExtension(1);
  RefreshOverlay();
  return tsThirdPoint;
}

bool TParallelTool::CopyInUserSet() const
{
  // An undo or an erase can remove the copy while the tool still runs, so callers must ask this
  // before using copy_.
  return copy_ && TargetSet() && TargetSet()->FindOwnerSet(copy_);
}

void TParallelTool::TrackAfterSecond(const TChartPoint& point)
{
  const TChartPoint p = SnapToBar(point);
  // If the copy has gone, the other branch does nothing either, since parallel_ is created only in
  // the two-click form.
  if (reference_ && CopyInUserSet())
    copy_->MoveAnchored(*reference_, p);
  else if (parallel_ && Element())
    parallel_->MoveAnchored(*Element(), p);
}

uint8_t TParallelTool::ThirdPoint(const TChartPoint& point)
{
  const TChartPoint p = SnapToBar(point);
  if (reference_) {
    if (!CopyInUserSet())  // erased or undone meanwhile
      return tsFinished;
    copy_->AnchorTo(*reference_, p);
    // The user set keeps the copy; clearing the pointer ends this tool's hold on it.
    copy_ = nullptr;
    RefreshChart();
    return tsFinished;
  }
  if (!Element() || !parallel_)
    return State();
  // Anchoring reads the first line through Element(), so it must come before TakeElement gives
  // that line away.
  parallel_->AnchorTo(*Element(), p);
  AddToTarget(TakeElement());
  if (TargetSet())
    TargetSet()->Add(std::move(parallel_));
  RefreshChart();
  return tsFinished;
}

void TParallelTool::RedrawAfterSecond(QPainter& painter)
{
  // Draws the two-click form, whose lines are not in the user set until the third click. When
  // started from an object both pointers are empty here.
  if (Element())
    Element()->Draw(painter);
  if (parallel_)
    parallel_->Draw(painter);
}

// ---- TRegressionLineTool

TRegressionLineTool::TRegressionLineTool(TChartView* view)
  : TLineTool(view), options_(TRegressionOptions::Create())
{
  SetCursorId(27);
  SetCursor();
  SetToolColor(options_.LineColor);
}

uint8_t TRegressionLineTool::FirstPoint(const TChartPoint& point)
{
  if (AfterLastBar(*this, point))
    return State();
  const TChartPoint p = SnapToBar(point);
  if (options_.AutoUpdate) {
    std::unique_ptr<TRegressionLineSet> set = TRegressionLineSet::CreateWith(View(), p.Date, options_);
    // A set without lines is dropped and logged, and the tool finishes all the same, so another
    // try needs a new start.
    if (set->Count() > 0) {
      AddToTarget(std::move(set));
      RefreshChart();
    } else {
      LogInfo(QStringLiteral("Regression channel not added: no fit from the chosen bar"));
    }
    return tsFinished;
  }
  SetElement(NewToolTrend(View(), p, Color(), 0));
  return tsSecondPoint;
}

void TRegressionLineTool::TrackAfterFirst(const TChartPoint& point)
{
  TLine* line = Element();
  // The end point follows the mouse only while it is later than point 1. Otherwise it keeps its
  // last place, which keeps bar2 from falling before bar1 in SecondPoint.
  if (line && CompareTime(true, point.Date, line->Date1()) < 0)
    line->SetSecondPoint(SnapToBar(point));
}

uint8_t TRegressionLineTool::SecondPoint(const TChartPoint&)
{
  TLine* line = Element();
  const TChart* chart = Chart();
  if (!line || !chart)
    return State();
  // The second point stays where the mouse last placed it.
  const int32_t bar1 = DateToBar(line->Date1());
  const int32_t bar2 = DateToBar(line->Point2().Date);
  TRegressionFit fit;
  const bool fitted = FitRegression(*chart, bar1, bar2, uint8_t(options_.PriceType), fit);
  auto set = std::make_unique<TLineSet>(View());
  set->SetOutsideRule(2);
  if (fitted) {
    // The drawn line is turned into the fitted one: intercept 100 and slope 0.5 over bars 10 to 30
    // give end prices 100 and 110. The bands below are anchored to it, so this comes first.
    line->SetPrice1(fit.Intercept);
    line->SetPrice2(fit.Intercept + fit.Slope * float(bar2 - bar1));
    if (options_.ShowTrendLine)
      set->Add(line->Clone());
    if (options_.ShowSDBands) {
      // LowerSDs is a positive count that is negated here: with deviation 2, UpperSDs 1.5 and
      // LowerSDs 1 the bands lie 3 above and 2 below the line.
      for (const float shift : {options_.UpperSDs * fit.Deviation, -options_.LowerSDs * fit.Deviation}) {
        TChartPoint at = line->Point1();
        at.Price += shift;
        std::unique_ptr<TTrend> band = TTrend::CreateAnchored(*line, at);
        band->SetColor(options_.LineColor);
        set->Add(std::move(band));
      }
    }
    SetLabelTexts(QString(), LabelText2());
  } else {
    // Without a fit the line is kept as it was drawn, and the third click still adds it.
    set->Add(line->Clone());
    SetLabelTexts(std::abs(bar2 - bar1) < 1 ? QStringLiteral("No regression: fewer than two bars")
                                            : QStringLiteral("No regression: the fit failed"),
                  LabelText2());
  }
  // The set holds a clone and bands, not the element itself, so the element can go; line must not
  // be used after this.
  TakeElement();
  SetScratchSet(std::move(set));
  return tsThirdPoint;
}

uint8_t TRegressionLineTool::ThirdPoint(const TChartPoint&)
{
  std::unique_ptr<TLineSet> set = TakeScratchSet();
  if (!set)
    return State();
  // The extension is applied at the last click, so the preview between the second and third clicks
  // shows the channel only between its two bars.
  for (int i = 0; i < set->Count(); ++i)
    set->Item(i)->SetExtension(1);
  // The set is empty when the fit worked but both ShowTrendLine and ShowSDBands are off; nothing
  // is added then, and the tool still finishes.
  if (set->Count() > 0)
    AddToTarget(std::move(set));
  RefreshChart();
  return tsFinished;
}
