/*
 * Draws, hit-tests, labels and stores trend lines and horizontal price levels, and builds the
 * alert formulas for them. Points are kept as date and price and turned into pixels through the
 * view on each call, so scrolling or rescaling needs no update here. A plain price level can be
 * drawn through the painter or handed out as a stroke and label description; both routes have to
 * give the same picture, so a change to one belongs in the other too. The text of a level is kept
 * on the object behind a key of its inputs and is shared by the label routes.
 */
#include "drawing/objects/trend.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <typeinfo>

#include "chart/box/chartbox.h"
#include "chart/view/chartview.h"
#include "core/data/chart.h"
#include "core/files/xmlattr.h"
#include "core/settings/qvinifile.h"
#include "drawing/linetool.h"
#include "drawing/levellabels.h"
#include "formulas/clause/clausetext.h"

namespace {

QString Fixed(const char* format, double v) { return QString::asprintf(format, v); }

// As Fixed with "%<width>.<decimals>f": labels are written by the thousand,
// and printf is slow.
QString FixedWidth(double v, int decimals, int width = 0)
{
  // The padding goes on the left and a longer text is not cut: 0.618 with 3 decimals and width 6
  // gives " 0.618", and width 0 pads nothing.
  return QString::number(v, 'f', decimals).rightJustified(width);
}

int BoxWidth(const TChartView* view) { return view ? view->Box()->width() : 0; }

}  // namespace

TChartPoint SnapPointToBar(const TChartView* view, TChartPoint point, int32_t percent)
{
  if (!view || !QvGlobals.UseSnap || !view->Chart() || view->RealBarCount() < 1)
    return point;
  // The tolerance is a share of the price height of the box, so snapping feels the same at each
  // zoom. With 20 points in view and percent 5 it is 1.0: a click at 110.6 over a high of 110
  // snaps, one at 111.2 does not.
  const float span = std::fabs(view->PixelToPrice(0) - view->PixelToPrice(view->Box()->height()));
  const float tolerance = span * float(percent) / 100.0f;
  // A date before the first or after the last real bar is tested against that end bar. The point's
  // date itself is not changed, only its price.
  const int32_t n = std::clamp(view->DateToBar(point.Date), 1, view->RealBarCount());
  const TBar& bar = view->Chart()->Bar(n);
  float candidate = bar.Close;
  // A price at or beyond the high or low is tested against that extreme; one inside the range is
  // tested against the close alone, even when the high or low is nearer.
  if (point.Price >= bar.High)
    candidate = bar.High;
  else if (point.Price <= bar.Low)
    candidate = bar.Low;
  // The comparison is strict, so percent 0 turns snapping off.
  if (std::fabs(point.Price - candidate) < tolerance)
    point.Price = candidate;
  return point;
}

// ---- TTrend

TTrend::TTrend(TChartView* view, const TChartPoint& point)
  : TLine(view, SnapPointToBar(view, point, ToolSnapWeight()))
{
  SetColor(clRed);
  SetWidth(1);
  SetExtension(1);
}

std::unique_ptr<TTrend> TTrend::CreateAnchored(const TLine& reference, const TChartPoint& point)
{
  auto trend = std::make_unique<TTrend>(reference.View());
  trend->SetPoint1(point);
  trend->SetPoint2(point);
  trend->AnchorTo(reference, point);
  // The style is set after AnchorTo, so these values hold whatever the anchoring sets on the line.
  trend->SetColor(clRed);
  trend->SetPenStyle(0);
  trend->SetWidth(1);
  trend->SetExtension(0);
  trend->SetLabelType(0);
  return trend;
}

// A target that is no TTrend takes the TLine part only, since it has no value_ to receive.
void TTrend::CopyTo(TLine& target) const
{
  TLine::CopyTo(target);
  if (auto* trend = dynamic_cast<TTrend*>(&target))
    trend->value_ = value_;
}

std::unique_ptr<TLine> TTrend::Clone() const
{
  auto copy = std::make_unique<TTrend>(View());
  CopyTo(*copy);
  return copy;
}

void TTrend::DrawShape(QPainter& painter)
{
  TChartView* view = View();
  if (!view)
    return;
  const int x1 = XPixel(Point1().Date), x2 = XPixel(Point2().Date);
  const int y1 = view->PriceToPixel(Point1().Price), y2 = view->PriceToPixel(Point2().Price);
  // The points may lie in any order, so the corners are sorted before the rectangle is built. The
  // early return skips the line width and the extension.
  if (RectangleFlag()) {
    QPen pen = painter.pen();
    pen.setColor(ColorToQColor(clSilver));
    painter.setPen(pen);
    painter.drawRect(QRect(QPoint(std::min(x1, x2), std::min(y1, y2)),
                           QPoint(std::max(x1, x2), std::max(y1, y2))));
    return;
  }
  QPen pen = painter.pen();
  pen.setWidth(ScaleToDevice(DrawnWidth(), painter));
  painter.setPen(pen);
  // The slope comes from unrounded pixels. With points 10 pixels apart, a rounding error of one
  // pixel would shift the line by 80 pixels at a place 800 pixels further on.
  const double dx = view->DateToPixelF(Point2().Date) - view->DateToPixelF(Point1().Date);
  const double dy = view->PriceToPixelF(Point2().Price) - view->PriceToPixelF(Point1().Price);
  const int right = BoxWidth(view);
  // A vertical line has no slope to divide by, so its extension is ignored and it runs from point
  // to point.
  if (dx == 0) {
    painter.drawLine(x1, y1, x2, y2);
  } else {
    const double slope = dy / dx;
    // The row is counted from the rounded point 1, so the line passes through it exactly. With x1
    // = 100, y1 = 200 and slope -0.5, the row at x = 500 is 200 + 50 - 250 = 0.
    auto rowAt = [&](int x) { return dy == 0 ? y1 : int(std::lround(y1 - x1 * slope + x * slope)); };
    switch (Extension()) {
    case 1: painter.drawLine(x1, y1, right, rowAt(right)); break;
    case 2: painter.drawLine(0, rowAt(0), right, rowAt(right)); break;
    default: painter.drawLine(x1, y1, x2, y2); break;
    }
  }
  // Extension 5 adds an arrow head at point 2: two strokes that end 13 units back along the line
  // and 5 to either side. For a line from (0, 0) to (100, 0) at scale 1, k is 0.13, the base lies
  // at (87, 0) and the strokes end at (87, 5) and (87, -5).
  if (Extension() == 5) {
    // Two points on the same pixel give no direction, and the return also prevents a division by
    // zero.
    const double length = std::hypot(double(x2 - x1), double(y2 - y1));
    if (length == 0)
      return;
    const double head = ScaleToDevice(13, painter), side = ScaleToDevice(5, painter);
    const double k = head / length;
    const double bx = x2 + k * (x1 - x2), by = y2 + k * (y1 - y2);
    const double ox = side * (y1 - y2) / length, oy = side * (x2 - x1) / length;
    painter.drawLine(QPointF(x2, y2), QPointF(bx + ox, by + oy));
    painter.drawLine(QPointF(x2, y2), QPointF(bx - ox, by - oy));
  }
}

// On entry distance holds the best distance so far, and a hit must beat it. On a tie the line
// found earlier therefore stays chosen.
TLine* TTrend::HitTest(int x, int y, int& distance)
{
  TChartView* view = View();
  if (!view)
    return nullptr;
  const int x1 = XPixel(Point1().Date), x2 = XPixel(Point2().Date);
  const int y1 = view->PriceToPixel(Point1().Price), y2 = view->PriceToPixel(Point2().Price);
  const double dx = x2 - x1, dy = y2 - y1;
  double d;
  // This measures to the endless line along one axis, not at a right angle; the checks on the ends
  // follow below. Dividing by the larger difference keeps the factor at 1 or less. With ends (0,
  // 0) and (100, 50), a click at (40, 25) is compared with row 20 and gives 5.
  if (dx == 0)
    d = std::abs(x - x1);
  else if (dy == 0)
    d = std::abs(y - y1);
  else if (std::fabs(dx) > std::fabs(dy))  // flat: measured vertically
    d = std::fabs(y - (x * dy / dx + y1 - x1 * dy / dx));
  else  // steep: measured horizontally
    d = std::fabs(x - (y * dx / dy + x1 - y1 * dx / dy));
  const int dist = int(std::lround(d));
  if (dist >= distance)
    return nullptr;
  // The ends get as much slack as the click is off the line, so a click just past an end still
  // counts.
  if (x1 == x2) {
    if (y < std::min(y1, y2) - dist || y > std::max(y1, y2) + dist)
      return nullptr;
  } else {
    // Extension 2 has no ends to check, and extension 1 is open to the right only.
    if (Extension() != 2 && x < std::min(x1, x2) - dist)
      return nullptr;
    if (Extension() != 1 && Extension() != 2 && x > std::max(x1, x2) + dist)
      return nullptr;
  }
  // This is written on a hit only, so a miss leaves the caller's best distance as it was.
  distance = dist;
  return this;
}

// Positive means the point lies above the line. The line is followed past both of its points:
// through 100 at date 10 and 110 at date 20, a point of 108 at date 15 gives 108 - 105 = 3, and at
// date 30 the line counts as 120.
float TTrend::PriceOffset(const TChartPoint& point) const
{
  const double span = Point2().Date - Point1().Date;
  if (span == 0)  // a vertical line: measured from point 1
    return point.Price - Point1().Price;
  return float(point.Price - (Point1().Price + (point.Date - Point1().Date) * (Point2().Price - Point1().Price) / span));
}

// Equal dates make a vertical line, which has no price per bar to compare a close with.
bool TTrend::CanAlert() const { return Point1().Date != Point2().Date; }

QString TTrend::AlertFormula() const
{
  const TChartView* view = View();
  const TChart* chart = view ? view->Chart() : nullptr;
  if (!chart || !CanAlert() || chart->BarCount() < 1)
    return QString();
  const int32_t bars = BarOf(Point2().Date) - BarOf(Point1().Date);
  if (bars == 0)  // both points on one bar: no slope per bar
    return QString();
  // The slope is per bar, not per day, because the formula text advances by BarNumber. From 100 at
  // bar 10 to 110 at bar 20 it is 1, so with the last bar at 25 the line stands at 110 + 5 = 115.
  const double slope = double(Point2().Price - Point1().Price) / bars;
  const double atLast = slope * (BarOf(LastBarDate()) - BarOf(Point2().Date)) + Point2().Price;
  // The operator names the side the close is not on now, so the condition becomes true on a
  // crossing. A close of 112 under a line at 115 gives ">"; a close exactly on the line also gives
  // ">".
  const QString op = chart->LastBar().Close > atLast ? QStringLiteral("<") : QStringLiteral(">");
  const bool intraday = view->Box()->IsIntraday();
  const QString text = QStringLiteral("(") + Fixed("%.7f", Point2().Price) + QStringLiteral("+(") +
                       Fixed("%.7f", slope) + QStringLiteral(" * (BarNumber(dt()) - BarNumber(") +
                       FormatClauseDate(intraday, Point2().Date) + QStringLiteral("))))");
  return MakeBarPriceClause(QStringLiteral("close")) + MakeCompareClause(op) +
         MakeFixedStringClause(text, QStringLiteral("trendline"));
}

// ---- TPrice

TPrice::TPrice(TChartView* view, const TChartPoint& point) : TTrend(view)
{
  // The base is built without a point and the points are set here, which bypasses the snapping in
  // the other TTrend constructor.
  SetPoint1(point);
  SetPoint2(point);
  SetColor(0);
  SetWidth(1);
  SetExtension(1);
  SetLabelType(1);
}

// A level that starts right of the view draws nothing, and one that started before the first
// visible date runs from the left edge. FlatStroke repeats these tests and must stay in step.
void TPrice::DrawShape(QPainter& painter)
{
  TChartView* view = View();
  if (!view || Point1().Date > view->LastVisibleDate())
    return;
  const int y = view->PriceToPixel(Point1().Price);
  const int left = Point1().Date < view->FirstVisibleDate() ? 0 : XPixel(Point1().Date);
  painter.drawLine(left, y, BoxWidth(view), y);
}

bool TPrice::PlainLevelKind() const
{
  // A kind deriving from these may draw differently: it keeps the full path.
  const std::type_info& kind = typeid(*this);
  // typeid compares the exact class of the object; a dynamic_cast would also accept classes
  // derived further, which may draw in their own way.
  return kind == typeid(TPrice) || kind == typeid(TLastDayProjectionPrice) ||
         kind == typeid(TPreviousDayLevelsPrice);
}

bool TPrice::PriceLabelRow(int32_t& row, int32_t& width) const
{
  const TChartView* view = View();
  if (!view || !PlainLevelKind())
    return false;
  row = view->PriceToPixel(Point1().Price);
  width = std::max(1, Width());
  return true;
}

// The result and Empty answer different questions. False means this kind has to go through the
// full drawing path; true with Empty set means the level is handled and there is nothing to draw.
bool TPrice::FlatStroke(TFlatStroke& stroke)
{
  if (!PlainLevelKind())
    return false;
  // As Draw followed by DrawShape.
  stroke.Empty = true;
  if (OutsideLoadedBars())
    return true;
  // This runs before DrawnWidth is read for the stroke below.
  UpdateDrawnWidth();
  TChartView* view = View();
  if (!view || Point1().Date > view->LastVisibleDate())
    return true;
  stroke.Empty = false;
  stroke.Y = view->PriceToPixel(Point1().Price);
  stroke.Left = Point1().Date < view->FirstVisibleDate() ? 0 : XPixel(Point1().Date);
  stroke.Right = BoxWidth(view);
  stroke.Color = Color();
  stroke.PenStyle = PenStyle();
  stroke.Width = DrawnWidth();
  return true;
}

// False means not handled here. True with nothing added means the label lies outside the area or
// there is no view.
bool TPrice::CollectLevelLabels(TLevelLabelArea& area, std::vector<TLevelLabel>& labels)
{
  if (!PlainLevelKind())
    return false;
  TChartView* view = View();
  if (!view)
    return true;
  TLevelLabel label;
  label.Row = view->PriceToPixel(Point1().Price);
  label.Width = area.ScaledWidth(std::max(1, Width()));
  // The text is fetched only once the row is known to be reached, so labels out of sight cost no
  // formatting.
  if (area.Reaches(label.Row, label.Width)) {
    label.Color = Color();
    label.Text = KeptLabelText();
    labels.push_back(std::move(label));
  }
  return true;
}

void TPrice::DrawPriceLabel(QPainter& painter, int left, int)
{
  TChartView* view = View();
  if (!view)
    return;
  TLevelLabel label;
  label.Row = view->PriceToPixel(Point1().Price);
  label.Width = ScaleToDevice(std::max(1, Width()), painter);
  label.Color = Color();
  label.Text = KeptLabelText();
  // The painter's state is kept around the call, so nothing set for the label carries over into
  // the caller's next drawing.
  painter.save();
  PaintLevelLabel(painter, left, label);
  painter.restore();
}

// A level has a left end but no right one, so only clicks before its start are turned away. As in
// TTrend::HitTest, distance must be beaten and changes only on a hit.
TLine* TPrice::HitTest(int x, int y, int& distance)
{
  TChartView* view = View();
  if (!view || x < XPixel(Point1().Date))
    return nullptr;
  const int d = std::abs(y - view->PriceToPixel(Point1().Price));
  if (d >= distance)
    return nullptr;
  distance = d;
  return this;
}

// Without a view the answer is 0, the same as for a point on the level's own row.
int32_t TPrice::PixelOffset(const TChartPoint& point) const
{
  const TChartView* view = View();
  return view ? view->PriceToPixel(point.Price) - view->PriceToPixel(Point1().Price) : 0;
}

void TPrice::WriteAttributes(pugi::xml_node& element) const
{
  TLine::WriteAttributes(element);
  XmlSetAttrBool(element, "usePercent", usePercent_);
  XmlSetAttrBool(element, "useClose", useClose_);
  XmlSetAttrInt(element, "endOfWave", endOfWave_);
  XmlSetAttrFloat(element, "value", value_);
}

// The wave is limited to 0 to 7 before it is narrowed to a byte: 9 becomes 7 and -1 becomes 0,
// whereas narrowing first would make 255 of -1.
void TPrice::ReadAttributes(const pugi::xml_node& element)
{
  TLine::ReadAttributes(element);
  usePercent_ = XmlAttrBool(element, "usePercent", false);
  useClose_ = XmlAttrBool(element, "useClose", false);
  // Missing means no wave: older files would otherwise all read as wave 1.
  endOfWave_ = uint8_t(std::clamp(XmlAttrInt(element, "endOfWave", 0), 0, 7));
  value_ = float(XmlAttrFloatIn(element, "value", 0.0, -kMaxObjectPrice, kMaxObjectPrice));
}

// Everything LabelText reads has to appear in this key. A new input left out of it would let
// KeptLabelText go on returning the old text after that input changed.
TPrice::TLabelKey TPrice::LabelKey() const
{
  TLabelKey key;
  const TChartView* view = View();
  key.Chart = view ? view->Chart() : nullptr;
  if (key.Chart) {
    key.PriceFormat = key.Chart->PriceFormat();
    key.Intraday = key.Chart->IsIntradayRecord();
  }
  key.Price = Point1().Price;
  key.Date = Point1().Date;
  key.Value = value_;
  key.Type = LabelType();
  key.Wave = endOfWave_;
  key.Percent = usePercent_;
  key.Close = useClose_;
  return key;
}

const QString& TPrice::KeptLabelText() const
{
  const TLabelKey key = LabelKey();
  // The flag is needed besides the key: a level with no chart and all values zero has a key equal
  // to the default one, and would otherwise get the still empty text. The reference returned stays
  // the same object, but its text changes at the next rebuild.
  if (!labelKept_ || !(key == keptKey_)) {
    keptLabel_ = LabelText();
    keptKey_ = key;
    labelKept_ = true;
  }
  return keptLabel_;
}

QString TPrice::LabelText() const
{
  const TChartView* view = View();
  const TChart* chart = view ? view->Chart() : nullptr;
  const QString p = (chart ? chart->FormatPrice(false, false, Point1().Price)
                           : QString::number(double(Point1().Price))).left(31);
  // The date only for the types that show it.
  const uint8_t type = LabelType();
  const bool dated = type == 2 || type == 3 || type == 4 || type == 43;
  const QString d = dated && chart ? chart->DateText(Point1().Date).left(31) : QString();
  QString text;
  switch (LabelType()) {
  case 1: text = " " + p; break;
  case 2: text = " C " + p + " " + d; break;
  case 3: text = " H " + p + " " + d; break;
  case 4: text = " L " + p + " " + d; break;
  case 14: {
    // A whole value loses its decimal: 50 is first "50.0" and then "50", while 61.8 stays "61.8".
    QString v = FixedWidth(value_, 1);
    const int cut = v.indexOf(QLatin1String(".0"));
    if (cut >= 0)
      v = v.left(cut);
    text = " " + p + ",  " + v;
    break;
  }
  case 15: text = " " + p + ",  " + FixedWidth(value_, 3) + "%"; break;
  case 17: case 19: case 21: case 34: case 35: case 36: case 37: {
    // The parts are joined in a fixed order: wave, price, kind, flags, value. Type 19 at 101.25
    // with value 1.618, percent on and wave 3 reads "W3 101.25 Exp% 1.618".
    text = p;
    switch (LabelType()) {
    case 17: text += " App"; break;
    case 19: text += " Exp"; break;
    // Only a ratio above 1 reads as "EX Ret"; exactly 1 is still " Ret".
    case 21: text += value_ > 1 ? " EX Ret" : " Ret"; break;
    case 34: text += " LLexp"; break;
    case 35: text += " LHexp"; break;
    case 36: text += " HLexp"; break;
    default: text += " HHexp"; break;
    }
    if (usePercent_)
      text += "%";
    if (useClose_)
      text += "C";
    text += FixedWidth(value_, 3, 6);
    static const char* const kWaves[] = {"W1 ", "W2 ", "W3 ", "W4 ", "W5 ", "WC ", "WG "};
    // 0 means no wave. SetEndOfWave takes any byte, so this test is what keeps the index inside
    // the table.
    if (endOfWave_ >= 1 && endOfWave_ <= 7)
      text = QLatin1String(kWaves[endOfWave_ - 1]) + text;
    break;
  }
  case 22: text = " H " + p; break;
  case 23: text = " L " + p; break;
  case 24: text = " O " + p; break;
  case 25: text = " C " + p; break;
  case 26: text = " PH " + p; break;
  case 27: text = " PL " + p; break;
  case 28: text = " PO " + p; break;
  case 29: text = " PC " + p; break;
  // The value is a whole count here: 20 at 101.25 reads "20BH 101.25".
  case 30: text = QString::number(std::lround(value_)) + "BH " + p; break;
  case 31: text = QString::number(std::lround(value_)) + "BL " + p; break;
  case 39: text = " S1 " + p; break;
  case 40: text = " R1 " + p; break;
  case 41: text = " S2 " + p; break;
  case 42: text = " R2 " + p; break;
  case 43: text = " O " + p + " " + d; break;
  default: text = QStringLiteral("   "); break;
  }
  return text.left(63);
}

// Label type 3 compares the high, type 4 the low and the others the close. With no bars the word
// is still set and the value is 0.
float TPrice::AlertBarValue(QString& word) const
{
  const TChart* chart = View() ? View()->Chart() : nullptr;
  if (!chart || chart->BarCount() < 1) {
    word = QStringLiteral("close");
    return 0;
  }
  const TBar& last = chart->LastBar();
  if (LabelType() == 3) {
    word = QStringLiteral("high");
    return last.High;
  }
  if (LabelType() == 4) {
    word = QStringLiteral("low");
    return last.Low;
  }
  word = QStringLiteral("close");
  return last.Close;
}

QString TPrice::AlertDescription() const
{
  QString word;
  const float value = AlertBarValue(word);
  const TChart* chart = View() ? View()->Chart() : nullptr;
  const QString p = chart ? chart->FormatPrice(false, false, Point1().Price).left(31)
                          : QString::number(double(Point1().Price));
  // The sign tells which way the price has to go: a level at 105 over a close of 102 reads "close
  // > 105". Equal values give " < ".
  return word + (Point1().Price > value ? QStringLiteral(" > ") : QStringLiteral(" < ")) + p;
}

QString TPrice::AlertFormula() const
{
  QString word;
  const float value = AlertBarValue(word);
  const TChart* chart = View() ? View()->Chart() : nullptr;
  return MakeBarPriceClause(QStringLiteral("close")) +
         MakeCompareClause(Point1().Price > value ? QStringLiteral(" > ") : QStringLiteral(" < ")) +
         MakePriceClause(chart ? chart->PriceFormat() : 2, Point1().Price);
}

// ---- TRegression

TRegression::TRegression(TChartView* view, const TChartPoint& point) : TTrend(view)
{
  SetPoint1(point);
  TChartPoint p2 = point;
  // Without a view the span is 0 and both points share one date, which CanAlert treats as a line
  // without slope.
  p2.Date = point.Date + (view ? view->XSpan() : 0.0f);
  SetPoint2(p2);
  SetColor(clSilver);
  SetWidth(1);
  SetExtension(1);
  SetLabelType(1);
}
