// Babson channels and Andrews pitchforks.

#include <QPainter>
#include <cmath>
#include <vector>

#include "chart/view/chartview.h"
#include "core/data/chart.h"
#include "core/time/dateutils.h"
#include "drawing/objects/pointtool.h"
#include "drawing/objects/trend.h"
#include "drawing/tools/lines/linegeometry.h"
#include "drawing/tools/lines/linetools.h"

namespace {

bool AfterLastBar(const TLineTool& tool, const TChartPoint& point)
{
  return CompareTime(true, point.Date, tool.LastBarDate()) < 0;
}

// A line parallel to the reference through the point.
std::unique_ptr<TTrend> ParallelThrough(const TLine& reference, const TChartPoint& point, TColor color,
                                        int32_t width, uint8_t extension, uint8_t penStyle)
{
  std::unique_ptr<TTrend> line = TTrend::CreateAnchored(reference, point);
  line->SetColor(color);
  line->SetWidth(width);
  line->SetExtension(extension);
  line->SetPenStyle(penStyle);
  return line;
}

TChartPoint Displaced(TChart* chart, const TChartPoint& from, TDisplacement by, double factor)
{
  by.Scale(factor);
  TSPointTool p(chart, from);
  p.Displace(by);
  return p.Point();
}

}  // namespace

// ---- TBabsonTool

TBabsonTool::TBabsonTool(TChartView* view) : TLineTool(view), options_(TBabsonOptions::Create())
{
  SetCursorId(26);
  SetCursor();
  SetToolColor(options_.LineColor);
}

uint8_t TBabsonTool::FirstPoint(const TChartPoint& point)
{
  if (AfterLastBar(*this, point))
    return State();
  SetElement(NewToolTrend(View(), SnapToBar(point), Color(), 0));
  return tsSecondPoint;
}

void TBabsonTool::TrackAfterFirst(const TChartPoint& point)
{
  if (Element())
    Element()->SetSecondPoint(SnapToBar(point));
}

uint8_t TBabsonTool::SecondPoint(const TChartPoint& point)
{
  TLine* base = Element();
  if (!base || AfterLastBar(*this, point))
    return State();
  const TChartPoint p = SnapToBar(point);
  base->SetPoint2(p);
  base->SetExtension(1);
  parallel_ = ParallelThrough(*base, p, Color(), 1, 1, 0);
  RefreshOverlay();
  return tsThirdPoint;
}

void TBabsonTool::TrackAfterSecond(const TChartPoint& point)
{
  if (parallel_ && Element())
    parallel_->MoveAnchored(*Element(), SnapToBar(point));
}

uint8_t TBabsonTool::ThirdPoint(const TChartPoint& point)
{
  if (!Element() || !parallel_)
    return State();
  parallel_->AnchorTo(*Element(), SnapToBar(point));
  std::unique_ptr<TLine> base = TakeElement();
  TLine* const baseLine = base.get();
  std::unique_ptr<TLine> other = std::move(parallel_);
  // Bottom to top: the lower line is the one whose start lies below the other.
  const bool otherIsUpper = base->IsAbove(other->Point1());
  std::unique_ptr<TLine> lower = otherIsUpper ? std::move(base) : std::move(other);
  std::unique_ptr<TLine> upper = otherIsUpper ? std::move(other) : std::move(base);
  const uint8_t extension = options_.Extend ? 2 : 1;
  TChart* chart = Chart();
  const TDisplacement width = TDisplacement::CreateBetween(chart, lower->Point1(), upper->Point1());

  std::vector<std::unique_ptr<TLine>> channel;
  for (int k = options_.LowerLineCount; k >= 1; --k)
    channel.push_back(ParallelThrough(*lower, Displaced(chart, lower->Point1(), width, -k), Color(), 1,
                                      extension, 0));
  const TLine& top = *upper;
  channel.push_back(std::move(lower));
  channel.push_back(std::move(upper));
  for (int k = 1; k <= options_.UpperLineCount; ++k)
    channel.push_back(ParallelThrough(top, Displaced(chart, top.Point1(), width, k), Color(), 1,
                                      extension, 0));
  for (auto& line : channel)
    line->SetExtension(extension);

  auto set = std::make_unique<TLineSet>(View());
  set->SetOutsideRule(2);
  std::vector<std::unique_ptr<TLine>> divisions;
  for (size_t m = 0; m + 1 < channel.size(); ++m) {
    for (const TRatio& row : options_.Rows) {
      if (!row.Selected || row.Value == 0)
        continue;
      divisions.push_back(ParallelThrough(*channel[m],
                                          Displaced(chart, channel[m]->Point1(), width, row.Value),
                                          row.Color, row.Width, extension, 2));
    }
  }
  for (auto& line : channel) {
    if (line.get() == baseLine)
      set->Insert(0, std::move(line));
    else
      set->Add(std::move(line));
  }
  for (auto& line : divisions)
    set->Add(std::move(line));
  AddToTarget(std::move(set));
  RefreshChart();
  return tsFinished;
}

void TBabsonTool::RedrawAfterSecond(QPainter& painter)
{
  if (Element())
    Element()->Draw(painter);
  if (parallel_)
    parallel_->Draw(painter);
}

// ---- TAndrewsTool

TAndrewsTool::TAndrewsTool(TChartView* view) : TLineTool(view), options_(TAndrewsOptions::Create())
{
  SetSnapPercent(500);
  SetCursorId(4);
  SetCursor();
  SetToolColor(options_.LineColor);
}

uint8_t TAndrewsTool::FirstPoint(const TChartPoint& point)
{
  if (AfterLastBar(*this, point))
    return State();
  SetElement(NewToolTrend(View(), SnapToBar(point), Color(), 0, 2));
  return tsSecondPoint;
}

void TAndrewsTool::TrackAfterFirst(const TChartPoint& point)
{
  if (Element())
    Element()->SetSecondPoint(SnapToBar(point));
}

uint8_t TAndrewsTool::SecondPoint(const TChartPoint& point)
{
  TLine* handle = Element();
  if (!handle || AfterLastBar(*this, point))
    return State();
  p2_ = SnapToBar(point);
  handle->SetPenStyle(0);
  handle->SetExtension(1);
  handle->SetPoint2(p2_);
  if (options_.AutoSchiff)
    handle->SetPrice1((handle->Price1() + p2_.Price) / 2.0f);
  prong1_ = ParallelThrough(*handle, p2_, Color(), 1, 1, 0);
  prong2_ = ParallelThrough(*handle, p2_, Color(), 1, 1, 0);
  RefreshOverlay();
  return tsThirdPoint;
}

void TAndrewsTool::PlaceFork(const TChartPoint& point)
{
  TLine* median = Element();
  if (!median || !prong1_ || !prong2_)
    return;
  const TBarPrice handle = BarPriceOf(View(), median->Point1());
  const TBarPrice middle = ForkMidpoint(handle, BarPriceOf(View(), p2_), BarPriceOf(View(), point));
  median->SetPoint2(ChartPointAt(View(), middle));
  prong1_->AnchorTo(*median, p2_);
  prong2_->AnchorTo(*median, point);
}

void TAndrewsTool::TrackAfterSecond(const TChartPoint& point)
{
  PlaceFork(SnapToBar(point));
  RefreshOverlay();
}

uint8_t TAndrewsTool::ThirdPoint(const TChartPoint& point)
{
  if (!Element() || AfterLastBar(*this, point))
    return State();
  const TChartPoint p3 = SnapToBar(point);
  PlaceFork(p3);
  const uint8_t extension = options_.Extend ? 2 : 1;
  std::unique_ptr<TLine> median = TakeElement();
  median->SetExtension(extension);
  if (options_.Extend) {
    prong1_->SetExtension(2);
    prong2_->SetExtension(2);
  }
  const TChartPoint h = median->Point1();
  const auto dateAndPrice = [](const TChartPoint& p) { return TBarPrice{p.Date, p.Price}; };
  if (!ProngsInOrder(dateAndPrice(h), dateAndPrice(prong1_->Point1()), dateAndPrice(prong2_->Point1())))
    std::swap(prong1_, prong2_);

  const TBarPrice handle = BarPriceOf(View(), h);
  const TBarPrice far = BarPriceOf(View(), median->Point2());
  const double slope = far.Bar != handle.Bar ? (far.Price - handle.Price) / (far.Bar - handle.Bar) : 0.0;
  const TBarPrice first = BarPriceOf(View(), prong1_->Point1());
  const TBarPrice second = BarPriceOf(View(), prong2_->Point1());
  const TBarPrice d{second.Bar - first.Bar, second.Price - first.Price};

  auto set = std::make_unique<TLineSet>(View());
  set->SetOutsideRule(1);
  const TLine& reference = *median;
  set->Add(std::move(median));
  set->Add(std::move(prong1_));
  set->Add(std::move(prong2_));
  std::unique_ptr<TTrend> base = NewToolTrend(View(), p3, Color(), 0);
  base->SetPoint2(p2_);
  set->Add(std::move(base));

  // Lines parallel to the median through points of the band from a to b.
  const auto through = [&](const TBarPrice& a, const TBarPrice& b, double r, TColor color, int32_t width,
                           uint8_t penStyle) {
    const TBarPrice at = PointAlongOnSlope(a, b, r, slope);
    set->Add(ParallelThrough(reference, ChartPointAt(View(), at), color, width, extension, penStyle));
  };
  const auto ratioLines = [&](const TBarPrice& a, const TBarPrice& b) {
    for (const TRatio& row : options_.Rows)
      if (row.Selected && row.Value != 0)
        through(a, b, row.Value, row.Color, row.Width, 2);
  };
  ratioLines(first, second);
  // Warning lines: bands of the fork's width beyond either prong.
  for (const int side : {-1, 1}) {
    const int count = side < 0 ? options_.LowerLineCount : options_.UpperLineCount;
    for (int k = 1; k <= count; ++k) {
      const double j = double((k + 1) / 2) * side;
      const TBarPrice a{first.Bar + j * d.Bar, first.Price + j * d.Price};
      const TBarPrice b{second.Bar + j * d.Bar, second.Price + j * d.Price};
      if (k % 2 == 1) {
        through(a, b, 0.5, Color(), 1, 0);
        ratioLines(a, b);
      } else {
        through(a, b, side < 0 ? 0.0 : 1.0, Color(), 1, 0);
      }
    }
  }
  AddToTarget(std::move(set));
  RefreshChart();
  return tsFinished;
}

void TAndrewsTool::RedrawAfterSecond(QPainter& painter)
{
  if (Element())
    Element()->Draw(painter);
  if (prong1_)
    prong1_->Draw(painter);
  if (prong2_)
    prong2_->Draw(painter);
}
