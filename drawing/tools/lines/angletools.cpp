// Gann fans and range angles.

#include <QPainter>

#include "chart/box/chartbox.h"
#include "chart/view/chartview.h"
#include "core/data/chart.h"
#include "core/log/messagebox.h"
#include "core/time/dateutils.h"
#include "drawing/objects/trend.h"
#include "drawing/tools/lines/linegeometry.h"
#include "drawing/tools/lines/linetools.h"
#include "timing/swings/swingsmanager.h"

// ---- TGannAnglesTool

TGannAnglesTool::TGannAnglesTool(TChartView* view) : TLineTool(view), ratios_(TRatioList::CreateGann())
{
  SetCursorId(19);
  SetCursor();
  SetToolColor(0xFF00FF);
}

uint8_t TGannAnglesTool::FirstPoint(const TChartPoint& point)
{
  if (CompareTime(true, point.Date, LastBarDate()) < 0)
    return State();
  const uint8_t extension = ratios_.Extend ? 1 : 0;
  std::unique_ptr<TTrend> base = NewToolTrend(View(), point, Color(), extension);
  auto set = std::make_unique<TLineSet>(View());
  set->SetOutsideRule(2);
  for (const TRatio& row : ratios_.Rows) {
    if (!row.Selected || row.Value == 0)
      continue;
    std::unique_ptr<TTrend> angle = NewToolTrend(View(), point, row.Color, extension);
    angle->SetWidth(row.Width);
    angle->SetValue(row.Value);
    set->Add(std::move(angle));
  }
  SetElement(std::move(base));
  SetScratchSet(std::move(set));
  return tsSecondPoint;
}

void TGannAnglesTool::BuildProjection(const TChartPoint& point)
{
  TLine* base = Element();
  TLineSet* set = ScratchSet();
  if (!base || !set)
    return;
  const TChartPoint pivot = base->Point1();
  TChartPoint end = point;
  if (ratios_.UseTics && Chart()) {
    const int32_t bars = DateToBar(point.Date) - DateToBar(pivot.Date);
    end.Price = float(GannTicsPrice(pivot.Price, Chart()->TickSize(), bars, ratios_.TicsPerBar,
                                    ratios_.DrawUp));
  }
  base->SetPoint2(end);
  const double change = double(end.Price) - double(pivot.Price);
  for (int i = 0; i < set->Count(); ++i) {
    auto* angle = dynamic_cast<TTrend*>(set->Item(i));
    if (!angle)
      continue;
    if (angle->Value() == 1.0f) {
      angle->SetPoint1(base->Point1());
      angle->SetPoint2(base->Point2());
      continue;
    }
    TChartPoint p2 = end;
    p2.Price = float(GannAnglePrice(pivot.Price, change, angle->Value()));
    angle->SetPoint2(p2);
  }
}

void TGannAnglesTool::TrackAfterFirst(const TChartPoint& point)
{
  BuildProjection(point);
  RefreshOverlay();
}

uint8_t TGannAnglesTool::SecondPoint(const TChartPoint& point)
{
  if (!ScratchSet())
    return State();
  BuildProjection(point);
  std::unique_ptr<TLineSet> set = TakeScratchSet();
  // A fan without a selected angle is not stored.
  if (set->Count() > 0)
    AddToTarget(std::move(set));
  RefreshChart();
  return tsFinished;
}

void TGannAnglesTool::RedrawAfterFirst(QPainter& painter)
{
  if (Element())
    Element()->Draw(painter);
  if (TLineSet* set = ScratchSet())
    for (int i = 0; i < set->Count(); ++i) {
      auto* angle = dynamic_cast<TTrend*>(set->Item(i));
      if (angle && angle->Value() != 1.0f)
        angle->Draw(painter);
    }
}

// ---- TRetAnglesTool

TRetAnglesTool::TRetAnglesTool(TChartView* view) : TLineTool(view), ratios_(TRatioList::CreateRetAngle())
{
  SetCursorId(43);
  SetCursor();
  SetToolColor(ratios_.LineColor);
}

TChartPoint TRetAnglesTool::Snapped(const TChartPoint& point) const
{
  return ratios_.Snap ? SnapToBar(point) : point;
}

uint8_t TRetAnglesTool::FirstPoint(const TChartPoint& point)
{
  if (ratios_.Automatic)
    return Automatic(point);
  const TChartPoint a = ratios_.UseCloses ? PriceAtClose(point) : SnapToBar(point);
  SetElement(NewToolTrend(View(), a, 0, 0, 2));
  a_ = Element()->Point1();
  return tsSecondPoint;
}

void TRetAnglesTool::TrackAfterFirst(const TChartPoint& point)
{
  if (Element())
    Element()->SetSecondPoint(Snapped(point));
}

uint8_t TRetAnglesTool::SecondPoint(const TChartPoint& point)
{
  if (!Element())
    return State();
  b_ = Snapped(point);
  Element()->SetPoint2(b_);
  second_ = NewToolTrend(View(), a_, Color(), 0, 2);
  second_->SetPoint2(b_);
  RefreshOverlay();
  return tsThirdPoint;
}

void TRetAnglesTool::TrackAfterSecond(const TChartPoint& point)
{
  if (second_)
    second_->SetSecondPoint(Snapped(point));
}

uint8_t TRetAnglesTool::ThirdPoint(const TChartPoint& point)
{
  AddAngles(a_, b_, Snapped(point));
  second_.reset();
  SetElement(nullptr);
  return tsFirstPoint;
}

void TRetAnglesTool::RedrawAfterSecond(QPainter& painter)
{
  if (Element())
    Element()->Draw(painter);
  if (second_)
    second_->Draw(painter);
}

uint8_t TRetAnglesTool::Automatic(const TChartPoint& point)
{
  const TSwingsManager* swings = View() ? View()->Box()->SwingsManager() : nullptr;
  if (!swings || !swings->HasPrimary()) {
    ShowMessageBox(QStringLiteral("Load a Swing File and try again."));
    return State();
  }
  const int32_t i = swings->NearestPrimarySwing(BarAtDate(point.Date));
  if (i < 1 || i < swings->FirstPrimarySwingIndex()) {
    // No pivot of the swing file lies near the click.
    SetLabelTexts(QStringLiteral("No swing pivot near the chosen bar"), LabelText2());
    return State();
  }
  if (i > swings->LastPrimarySwingIndex() - 3) {
    ShowMessageBox(QStringLiteral("Chosen pivot is too close to end of Swing File."));
    return State();
  }
  TChartPoint abc[3];
  for (int k = 0; k < 3; ++k) {
    TSwingPoint s;
    if (!swings->PrimarySwing(i + k, s) || !s.Exists())
      return State();
    abc[k].Date = s.Bar->Date;
    abc[k].Price = ratios_.UseCloses ? s.Bar->Close : s.IsHigh() ? s.Bar->High : s.Bar->Low;
  }
  SetLabelTexts(QString(), LabelText2());
  AddAngles(abc[0], abc[1], abc[2]);
  return tsFirstPoint;
}

void TRetAnglesTool::AddAngles(const TChartPoint& a, const TChartPoint& b, const TChartPoint& c)
{
  auto set = std::make_unique<TLineSet>(View());
  const TBarPrice from = BarPriceOf(View(), b), to = BarPriceOf(View(), c);
  for (const TRatio& row : ratios_.Rows) {
    if (!row.Selected || row.Value == 0)
      continue;
    auto line = std::make_unique<TTrend>(View());
    line->SetPoint1(a);
    line->SetPoint2(ChartPointAt(View(), RangeAnglePoint(from, to, row.Value)));
    line->SetColor(row.Color);
    line->SetWidth(row.Width);
    line->SetExtension(1);
    set->Add(std::move(line));
  }
  if (set->Count() > 0)
    AddToTarget(std::move(set));
  RefreshChart();
}
