/*
 * Draws vertical lines at a date with two rows of text by the second point, and a set that joins
 * such lines with a horizontal one. The label type steers much of it: TextA and TextB choose their
 * strings by it, and the tests for future bars and for the loaded range depend on it. The painted
 * label and the hint use the same two strings. Picking goes by the first point's column, while the
 * label stands at the second point's.
 */
#include "drawing/objects/timeline.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "chart/box/chartbox.h"
#include "chart/view/chartview.h"
#include "core/data/chart.h"
#include "core/files/xmlattr.h"
#include "core/time/dateutils.h"
#include "formulas/clause/clausetext.h"

namespace {
QString Fixed(const char* format, double v) { return QString::asprintf(format, v); }
// Fills a text row that has nothing to say; HintText trims it away again.
const QString kBlanks = QStringLiteral("   ");
}  // namespace

TTime::TTime(TChartView* view) : TTrend(view) { value_ = 1.0f; }

TTime::TTime(TChartView* view, const TChartPoint& point) : TTrend(view, point)
{
  SetPoint2(Point1());
  SetColor(clBlue);
  SetPenStyle(0);
  SetWidth(1);
  SetExtension(1);
}

bool TTime::MayUseFutureBars() const
{
  const uint8_t t = LabelType();
  return t != 5 && t != 8 && t != 9;
}

void TTime::WriteAttributes(pugi::xml_node& element) const
{
  // The call names TLine although the parent is TTrend, and ReadAttributes does the same. Change
  // both together, or what is written and what is read will no longer match.
  TLine::WriteAttributes(element);
  XmlSetAttrFloat(element, "value", value_);
}

void TTime::ReadAttributes(const pugi::xml_node& element)
{
  TLine::ReadAttributes(element);
  value_ = float(XmlAttrFloatIn(element, "value", 1.0, -kMaxObjectPrice, kMaxObjectPrice));
}

void TTime::DrawShape(QPainter& painter)
{
  TChartView* view = View();
  if (!view)
    return;
  const int x = XPixel(Point1().Date);
  const int y1 = view->PriceToPixel(Point1().Price), y2 = view->PriceToPixel(Point2().Price);
  // Extension 2 runs through the full height of the box and ignores both prices.
  if (Extension() == 2) {
    painter.drawLine(x, 0, x, view->Box()->height());
  } else if (Extension() == 3) {
    // The tick starts at the second price and points back towards the first: up when the first
    // price is higher, otherwise down.
    const int tick = ScaleToDevice(6, painter);
    painter.drawLine(x, y2, x, Point1().Price > Point2().Price ? y2 - tick : y2 + tick);
  } else {
    painter.drawLine(x, y1, x, y2);
  }
}

void TTime::Draw(QPainter& painter)
{
  if (OutsideLoadedBars())
    return;
  TLine::Draw(painter);
  DrawText(painter);
}

QString TTime::TextA() const
{
  const TChartView* view = View();
  const TChart* chart = view ? view->Chart() : nullptr;
  const QString d2 = chart ? chart->DateText(Point2().Date).left(31) : QString();
  switch (LabelType()) {
  case 5: case 8: case 9: case 38: return d2;
  case 10: case 11: case 32: return Fixed("%5.3f", value_);
  case 12: return Fixed("%3.0f", value_) + QStringLiteral("CD");
  case 13: {
    const char letter = view ? view->Box()->IntervalLetter() : 'D';
    // The number is padded to three places, so 5 reads "  5 Wk" on a weekly box and "  5TB" for a
    // letter not listed here. Without a view the letter is taken as D.
    const char* unit = letter == 'A' ? " Yr" : letter == 'I' ? " Bars" : letter == 'M' ? " Mn"
                     : letter == 'W' ? " Wk" : "TB";
    return Fixed("%3.0f", value_) + QLatin1String(unit);
  }
  default: return kBlanks;
  }
}

QString TTime::TextB() const
{
  const TChartView* view = View();
  const TChart* chart = view ? view->Chart() : nullptr;
  const QString d2 = chart ? chart->DateText(Point2().Date).left(31) : QString();
  switch (LabelType()) {
  case 8: return QStringLiteral("ATP");
  case 9: return QStringLiteral("TCR");
  case 10: case 12: case 13: return d2;
  case 32: {
    QString s2 = d2;
    const bool daily = view && view->Box()->IntervalLetter() == 'D';
    // The second to last character alone decides: a text ending in "07" loses both digits, one
    // ending in "x7" stays whole.
    if (daily && s2.size() >= 2 && s2.at(s2.size() - 2).isDigit())
      s2.chop(2);
    return s2;
  }
  case 38: return Text();
  default: return kBlanks;
  }
}

void TTime::DrawText(QPainter& painter)
{
  TChartView* view = View();
  if (!view)
    return;
  const QString a = TextA(), b = TextB();
  painter.save();
  painter.setPen(ColorToQColor(Color()));
  const QFontMetrics metrics(painter.font());
  const int h = metrics.boundingRect(QStringLiteral("0")).height();
  const int x = XPixel(Point2().Date) - 10;
  const int row = view->PriceToPixel(Point2().Price);
  // Rows are text tops; the painter places text by its baseline.
  auto put = [&](int top, const QString& s) { painter.drawText(x, top + metrics.ascent(), s); };
  // The label lies beyond the second point, above it when the price rises and below it otherwise,
  // with row A nearest the point. For a text height of 12, B and A start at -21 and -12 from the
  // point's row when rising; A and B start at +2 and +11 when not.
  if (Point2().Price > Point1().Price) {
    put(row - 2 * h + 3, b);
    put(row - h, a);
  } else {
    put(row + 2, a);
    put(row + h - 1, b);
  }
  painter.restore();
}

TLine* TTime::HitTest(int x, int y, int& distance)
{
  TChartView* view = View();
  if (!view)
    return nullptr;
  const int y1 = view->PriceToPixel(Point1().Price), y2 = view->PriceToPixel(Point2().Price);
  // The limit also widens the row range. With a limit of 5 and a line from row 100 to 200, rows 95
  // to 205 pass, and the column may then be at most 4 away.
  if (y < std::min(y1, y2) - distance || y > std::max(y1, y2) + distance)
    return nullptr;
  const int d = std::abs(x - XPixel(Point1().Date));
  if (d >= distance)
    return nullptr;
  distance = d;
  return this;
}

int32_t TTime::PixelOffset(const TChartPoint& point) const
{
  return XPixel(point.Date) - XPixel(Point1().Date);
}

// The date and the second price follow the point; the first price is left as it was.
void TTime::SetDatePoint(const TChartPoint& point)
{
  SetDates(point.Date);
  SetPrice2(point.Price);
}

QString TTime::AlertDescription() const
{
  const TChart* chart = View() ? View()->Chart() : nullptr;
  // The prefix takes 6 of the 26 characters, which leaves 20 for the date.
  return (QStringLiteral("time >") + (chart ? chart->DateText(Point1().Date) : QString())).left(26);
}

QString TTime::AlertFormula() const
{
  // One flag goes to both the kind clause and the date clause, so the two sides of the comparison
  // agree on intraday or not. Without a view it is false.
  const bool intraday = View() && View()->Box()->IsIntraday();
  return MakeTimeKindClause(intraday) + MakeCompareClause(QStringLiteral(">")) +
         MakeDateTimeClause(intraday, Point1().Date);
}

QString TTime::HintText() const
{
  const QString a = TextA().trimmed(), b = TextB().trimmed();
  // The line break is added just when both rows have text; a single row stands alone, and two
  // blank rows give an empty hint.
  if (!a.isEmpty() && !b.isEmpty())
    return a + QLatin1Char('\n') + b;
  return a + b;
}

// ---- TTimeLineSet

void TTimeLineSet::Draw(QPainter& painter)
{
  // The count is tested first because the code below reads Item(0).
  if (Count() == 0 || OutsideLoadedBars())
    return;
  TLineSet::Draw(painter);
  TChartView* view = View();
  if (!view)
    return;
  TDateTime first = Item(0)->Date1(), last = first;
  for (int i = 1; i < Count(); ++i) {
    const TDateTime d = Item(i)->Date1();
    if (CompareTime(true, d, first) > 0)
      first = d;
    if (CompareTime(true, d, last) < 0)
      last = d;
  }
  painter.save();
  QPen pen(ColorToQColor(Color()));
  pen.setWidth(1);
  painter.setPen(pen);
  // The joining line lies at the second price of the last member, so the order in which members
  // were added decides its height.
  const int y = view->PriceToPixel(Item(Count() - 1)->Point2().Price);
  const int x1 = XPixel(first), x2 = XPixel(last);
  painter.drawLine(x1, y, x2, y);
  painter.drawPoint(x2, y);
  painter.restore();
}

bool TTimeLineSet::OutsideLoadedBars() const
{
  if (Count() == 0)
    return true;
  // The first member speaks for the set here: if its label type is 0, no member is tested and the
  // set counts as inside.
  if (Item(0)->LabelType() == 0)
    return false;
  for (int i = 0; i < Count(); ++i) {
    const TLine* m = Item(i);
    const uint8_t t = m->LabelType();
    // Members of these label types are passed over, so their dates cannot hide the set. A single
    // member of another type outside the range hides it whole, since Draw then returns before
    // painting.
    if (t == 10 || t == 12 || t == 13 || t == 32 || t == 38)
      continue;
    if (m->OutsideLoadedBars())
      return true;
  }
  return false;
}

void TTimeLineSet::MoveBy(int right, int up)
{
  // The set's own points and its members move by the same offset, which keeps them together.
  TLine::MoveBy(right, up);
  for (int i = 0; i < Count(); ++i)
    Item(i)->MoveBy(right, up);
}
