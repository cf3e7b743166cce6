/*
 * Turns two clicks, or one click when the size comes from the settings, into price-time boxes on
 * the chart. FirstPoint keeps the snapped corner and hands the base class a temporary diagonal,
 * which TrackAfterFirst stretches to the pointer. SecondPoint orders the corners by price, loads
 * the ratio tables and adds a single box, a box with its mirror image, or a grid of boxes. MakeBox
 * draws from the tables held in members, so they must be loaded before it runs. Widths are days or
 * bars depending on CalendarDays, and WidthOf and DateAfter must use the same unit.
 */
#include "drawing/tools/square/ptsquaretool.h"

#include <algorithm>
#include <cmath>

#include "chart/box/chartbox.h"
#include "chart/view/chartview.h"
#include "core/data/chart.h"
#include "core/log/log.h"
#include "core/log/messages.h"
#include "core/widgets/busycursor.h"
#include "drawing/objects/ptsquare.h"
#include "drawing/objects/trend.h"

namespace {

std::unique_ptr<TTrend> Segment(TChartView* view, TDateTime d1, float p1, TDateTime d2, float p2, TColor color,
                                int32_t width)
{
  auto line = std::make_unique<TTrend>(view);
  TChartPoint a, b;
  a.Date = d1;
  a.Price = p1;
  b.Date = d2;
  b.Price = p2;
  line->SetPoint1(a);
  line->SetPoint2(b);
  line->SetColor(color);
  line->SetWidth(width);
  line->SetExtension(0);
  line->SetLabelType(0);
  return line;
}

TChartPoint Corner(TDateTime date, float price)
{
  TChartPoint p;
  p.Date = date;
  p.Price = price;
  return p;
}

}  // namespace

TPTSquareTool::TPTSquareTool(TChartView* view, bool boxMode)
  : TLineTool(view), boxMode_(boxMode), options_(TRatioList::CreatePTSquare())
{
  SetCursorId(boxMode ? 36 : 3);
  SetCursor();
}

TChartPoint TPTSquareTool::Snapped(const TChartPoint& point) const
{
  return options_.Snap ? SnapToBar(point) : point;
}

// Sizing from the settings, a fixed price per bar and box mode each switch reflection off.
// SecondPoint and GridCorners both ask here, so a single box and a grid follow the same rule.
bool TPTSquareTool::Reflects() const
{
  return options_.Reflect && !options_.DefineBySize && !options_.PricePerBar && !boxMode_;
}

// Only the corner's date matters here; its price is computed anew from the bar distance. With
// PricePerTick 2, a tick size of 0.25 and UseTics on, a step is 0.5: from price 100 on bar 10 to a
// corner on bar 16, n is 6 and the price becomes 103, or 97 when drawing downward. A corner left
// of the first point has a negative n, which turns the direction round.
TChartPoint TPTSquareTool::PerBar(TChartPoint point) const
{
  if (!options_.PricePerBar || boxMode_)
    return point;
  const TChart* chart = Chart();
  const double step = double(options_.PricePerTick) * (options_.UseTics && chart ? chart->TickSize() : 1.0);
  const int32_t n = DateToBar(point.Date) - DateToBar(first_.Date);
  const double move = double(n) * step;
  point.Price = float(double(first_.Price) + (options_.DrawDirectionUp ? move : -move));
  return point;
}

void TPTSquareTool::TrackBeforeFirst(const TChartPoint& point)
{
  const TChartPoint p = Snapped(point);
  const TChart* chart = Chart();
  SetLabelTexts(chart ? chart->FormatPrice(false, false, p.Price).trimmed() : QString::number(double(p.Price)),
                QString());
}

uint8_t TPTSquareTool::FirstPoint(const TChartPoint& point)
{
  first_ = Snapped(point);
  auto diagonal = std::make_unique<TTrend>(View());
  diagonal->SetPoint1(first_);
  diagonal->SetPoint2(first_);
  diagonal->SetColor(clRed);
  diagonal->SetWidth(1);
  diagonal->SetExtension(0);
  diagonal->SetRectangleFlag(1);  // dragged as a silver box
  SetElement(std::move(diagonal));
  // The size is already known, so the first click finishes the tool by calling SecondPoint itself.
  // With PriceUnits 20 and a tick size of 0.5 in use, the height is 10, and a first price of 100
  // gives a corner at 110, or at 90 when drawing downward.
  if (options_.DefineBySize && !boxMode_) {
    const TChart* chart = Chart();
    const double unit = options_.UseTics && chart ? chart->TickSize() : 1.0;
    const double height = double(options_.PriceUnits) * unit;
    TChartPoint corner = first_;
    corner.Price = float(double(first_.Price) + (options_.DrawDirectionUp ? height : -height));
    corner.Date = DateAfter(first_.Date, options_.TimeUnits);
    Element()->SetPoint2(corner);
    return SecondPoint(corner);
  }
  return tsSecondPoint;
}

void TPTSquareTool::TrackAfterFirst(const TChartPoint& point)
{
  TLine* diagonal = Element();
  if (!diagonal)
    return;
  const TChartPoint corner = PerBar(Snapped(point));
  diagonal->SetPoint2(corner);
  const TChart* chart = Chart();
  SetLabelTexts(chart ? chart->FormatPrice(false, false, corner.Price).trimmed()
                      : QString::number(double(corner.Price)),
                diagonal->SpanText(options_.UseTics));
  RefreshOverlay();
}

// In bars the result is held inside the chart: on a chart of 100 bars, 10 bars after bar 95 gives
// bar 100, so a box near the end can come out narrower than asked. Calendar-day charts, and a tool
// without a view, add plain days with no limit.
TDateTime TPTSquareTool::DateAfter(TDateTime date, double span) const
{
  if (CalendarDays() || !View())
    return date + span;
  // At least 1, because std::clamp needs an upper bound that is not below its lower bound, even
  // when the view has no bars.
  const int32_t last = std::max<int32_t>(1, View()->TotalBarCount());
  const double bar = std::clamp(double(DateToBar(date)) + span, 1.0, double(last));
  return View()->BarDate(int32_t(std::lround(bar)));
}

double TPTSquareTool::WidthOf(TDateTime from, TDateTime to) const
{
  if (CalendarDays())
    return to - from;
  return double(DateToBar(to) - DateToBar(from));
}

std::unique_ptr<TPTSqrLineSet> TPTSquareTool::MakeBox(const TChartPoint& p, const TChartPoint& q) const
{
  TChartView* view = View();
  auto box = std::make_unique<TPTSqrLineSet>(view, options_.UseTics);
  box->SetPoint1(Corner(p.Date, p.Price));
  box->SetPoint2(Corner(q.Date, q.Price));
  box->SetShowLabel(boxMode_ ? false : options_.ShowLabels);
  box->SetDrawBorder(options_.DrawBorder);
  box->SetColor(boxMode_ ? clRed : options_.BoxColor);
  // Box mode stops before the ratio tables, leaving just the border box.
  if (boxMode_)
    return box;
  // Price at ratio r of the height, measured from P: with P at 100 and Q at 120, 0.5 gives 110,
  // and a ratio above 1 lands beyond Q.
  auto h = [&](double r) { return float(double(p.Price) + r * double(q.Price - p.Price)); };
  const bool intraday = IsIntraday();
  const int32_t pBar = DateToBar(p.Date), qBar = DateToBar(q.Date);
  // Date at ratio r of the width. Intraday it is found by bar number, so gaps in time between bars
  // do not shift it: between bars 10 and 20, ratio 0.25 gives 12.5, which rounds to bar 13.
  auto d = [&](double r) -> TDateTime {
    if (intraday && view)
      return view->BarDate(int32_t(std::lround(double(pBar) + r * double(qBar - pBar))));
    return p.Date + r * (q.Date - p.Date);
  };
  for (const TRatio& row : horizontal_.Rows)
    if (row.Selected)
      box->Add(Segment(view, p.Date, h(row.Value), q.Date, h(row.Value), row.Color, row.Width));
  for (const TRatio& row : vertical_.Rows)
    if (row.Selected)
      box->Add(Segment(view, d(row.Value), p.Price, d(row.Value), q.Price, row.Color, row.Width));
  // Each angle ratio gives four lines: two red ones from P, to Q's date at height r and to Q's
  // price at date r, and two green ones from the corner above or below P to the same date and
  // height fractions. A ratio of 0 is skipped, since it would lay the red pair on the box's own
  // edges. The row's colour is not used here.
  for (const TRatio& row : angle_.Rows) {
    if (!row.Selected || row.Value == 0)
      continue;
    const double r = row.Value;
    box->Add(Segment(view, p.Date, p.Price, q.Date, h(r), clRed, row.Width));
    box->Add(Segment(view, p.Date, p.Price, d(r), q.Price, clRed, row.Width));
    box->Add(Segment(view, p.Date, q.Price, q.Date, h(r), clGreen, row.Width));
    box->Add(Segment(view, p.Date, q.Price, d(r), p.Price, clGreen, row.Width));
  }
  return box;
}

// A box from bar 10 at 100 to bar 20 at 120 has width 10, so its mirror runs from bar 20 at 120 to
// bar 30 at 100. The width keeps its sign, so a box drawn leftward is mirrored further to the
// left.
std::pair<TChartPoint, TChartPoint> TPTSquareTool::Reflection(const TChartPoint& p, const TChartPoint& q) const
{
  const double width = WidthOf(p.Date, q.Date);
  return {Corner(q.Date, q.Price), Corner(DateAfter(q.Date, width), p.Price)};
}

// Without a target set nothing is added, and added_ counts just the boxes that were handed over.
void TPTSquareTool::AddBox(const TChartPoint& p, const TChartPoint& q)
{
  if (TLineSet* target = TargetSet()) {
    target->Add(MakeBox(p, q));
    ++added_;
  }
}

std::vector<std::pair<TChartPoint, TChartPoint>> TPTSquareTool::GridCorners(const TChartPoint& p,
                                                                           const TChartPoint& q,
                                                                           bool& tooMany) const
{
  tooMany = false;
  std::vector<std::pair<TChartPoint, TChartPoint>> out;
  TChartView* view = View();
  const TChart* chart = Chart();
  // The height must be positive, so P has to be the lower corner; SecondPoint sorts the prices
  // before it calls this.
  const double height = double(q.Price) - double(p.Price);
  const double width = std::fabs(WidthOf(p.Date, q.Date));
  if (!view || !chart || height <= 0 || width <= 0)
    return out;
  float high = 0, low = 0;
  // A frozen scale with a usable range sets the price span to cover; otherwise the high and low of
  // the visible bars do.
  const auto* box = view->Box();
  if (box->FreezeScale() && box->Settings().FrozenHigh > box->Settings().FrozenLow &&
      box->Settings().FrozenLow >= 0) {
    high = box->Settings().FrozenHigh;
    low = box->Settings().FrozenLow;
  } else {
    chart->HighLowBetween(view->FirstVisibleBar(), std::min(view->LastVisibleBar(), chart->BarCount()), high,
                          low);
  }
  if (high < low)
    return out;
  // The first of P, P + h, P + 2h ... at or above the visible high.
  const double steps = std::max(0.0, std::ceil((double(high) - double(p.Price)) / height));
  const double top = double(p.Price) + steps * height;
  // Enough rows to reach from top down past the low. With P at 100, height 10, high 134 and low
  // 95, steps is 4, top is 140 and rows is floor(4.5) + 1 = 5, the lowest row spanning 100 to 90.
  const int rows = int(std::floor((top - double(low)) / height)) + 1;
  const bool reflect = Reflects();
  // With reflection the mirrored boxes fill every second column, so the drawn box repeats at twice
  // its width.
  const double step = reflect ? 2 * width : width;
  const bool calendar = CalendarDays();
  const int32_t pBar = DateToBar(p.Date), qBar = DateToBar(q.Date);
  const int32_t lastBar = view->LastVisibleBar();
  const TDateTime lastDate = view->LastVisibleDate();
  // Columns while the earlier date lies before the last visible date.
  int columns = 0;
  if (calendar) {
    const TDateTime early = std::min(p.Date, q.Date);
    columns = early < lastDate ? int(std::ceil((lastDate - early) / step)) : 0;
  } else {
    // Columns run from the drawn box to the right. From bar 10 with the last visible bar at 95 and
    // a step of 20, ceil(4.25) gives 5; a box starting at or after the last visible bar gives
    // none.
    const int32_t early = std::min(pBar, qBar);
    columns = early < lastBar ? int(std::ceil(double(lastBar - early) / step)) : 0;
  }
  // Multiplied as doubles, so a very fine grid cannot overflow an int before the limit is tested.
  // The test comes before memory is reserved, and exactly kMaxRepeatBoxes boxes still pass.
  const double boxes = double(rows) * double(columns) * (reflect ? 2.0 : 1.0);
  if (rows <= 0 || columns <= 0)
    return out;
  if (boxes > kMaxRepeatBoxes) {
    tooMany = true;
    return out;
  }
  out.reserve(size_t(boxes));
  for (int r = 0; r < rows; ++r) {
    const float upper = float(top - r * height);
    const float lower = float(top - (r + 1) * height);
    for (int c = 0; c < columns; ++c) {
      TDateTime d1, d2;
      if (calendar) {
        d1 = p.Date + c * step;
        d2 = q.Date + c * step;
      } else {
        d1 = view->BarDate(pBar + int32_t(c * step));
        d2 = view->BarDate(qBar + int32_t(c * step));
      }
      const TChartPoint a = Corner(d1, upper), b = Corner(d2, lower);
      out.emplace_back(a, b);
      if (reflect)
        out.push_back(Reflection(a, b));
    }
  }
  return out;
}

uint8_t TPTSquareTool::SecondPoint(const TChartPoint& point)
{
  TBusyCursor busy;
  added_ = 0;
  refused_ = false;
  // Loaded for this click and replaced by default lists at the end, so MakeBox finds the ratio
  // rows just while the boxes are being built.
  horizontal_ = TRatioList::CreateNamed(QStringLiteral("PTSquareHorizontalRatios"), 12);
  vertical_ = TRatioList::CreateNamed(QStringLiteral("PTSquareVerticalRatios"), 12);
  angle_ = TRatioList::CreateNamed(QStringLiteral("PTSquareAngleRatios"), 12);
  PushUndo();
  const TChartPoint second = PerBar(Snapped(point));
  // The prices are sorted but the dates stay as clicked: from bar 20 at 120 to bar 10 at 100, P is
  // bar 20 at 100 and Q is bar 10 at 120. The width can therefore be negative.
  const TChartPoint p = Corner(first_.Date, std::min(first_.Price, second.Price));
  const TChartPoint q = Corner(second.Date, std::max(first_.Price, second.Price));
  if (!options_.RepeatSquares || boxMode_) {
    AddBox(p, q);
    if (Reflects()) {
      const auto mirrored = Reflection(p, q);
      AddBox(mirrored.first, mirrored.second);
    }
  } else {
    bool tooMany = false;
    const auto grid = GridCorners(p, q, tooMany);
    if (tooMany) {
      refused_ = true;
      LogWarning(QStringLiteral("Square repeat grid refused: more than %1 boxes").arg(kMaxRepeatBoxes));
      ShowMessageBox(QStringLiteral("The repeated squares would be more than %1 boxes on this chart; "
                                    "only the drawn square was added.")
                       .arg(kMaxRepeatBoxes));
      AddBox(p, q);
    } else if (q.Price <= p.Price || WidthOf(p.Date, q.Date) == 0) {
      AddBox(p, q);  // a box without height or width has no grid
    } else {
      // The chart needs no null test, because GridCorners returns an empty grid without one and
      // the loop body then does not run. The drawn square gets no separate box here; it appears as
      // a grid cell that passes the traded test.
      const TChart* chart = Chart();
      for (const auto& corners : grid)
        if (chart->PriceTradedBetween(corners.first.Price, corners.first.Date, corners.second.Price,
                                      corners.second.Date))
          AddBox(corners.first, corners.second);
    }
  }
  horizontal_ = TRatioList();
  vertical_ = TRatioList();
  angle_ = TRatioList();
  FreeElement(Element());  // the diagonal is not kept
  RefreshChart();
  return tsFinished;
}
