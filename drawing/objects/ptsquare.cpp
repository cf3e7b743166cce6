/*
 * Draws, picks, stores and describes the rectangle spanned by two chart points, on top of the
 * member lines the base set holds. The two points may be any pair of opposite corners, so drawing,
 * hit testing and the alert texts each sort them first. Pixel positions are worked out anew on
 * each call from the dates and prices, and members come before the rectangle in both painting and
 * picking.
 */
#include "drawing/objects/ptsquare.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <cstdlib>

#include "chart/box/chartbox.h"
#include "chart/view/chartview.h"
#include "core/data/chart.h"
#include "core/files/xmlattr.h"
#include "formulas/clause/clausemarkup.h"

TPTSqrLineSet::TPTSqrLineSet(TChartView* view, bool ticks)
  : TLineSet(view), ticks_(ticks), showLabel_(true), drawBorder_(true)
{
}

void TPTSqrLineSet::WriteAttributes(pugi::xml_node& element) const
{
  // The common attributes hold the corners already; the setters replace, so
  // each corner attribute appears once.
  TLineSet::WriteAttributes(element);
  XmlSetAttrFloat(element, "time1F", double(Point1().Date));
  XmlSetAttrFloat(element, "price1", Point1().Price);
  XmlSetAttrFloat(element, "time2F", double(Point2().Date));
  XmlSetAttrFloat(element, "price2", Point2().Price);
  XmlSetAttrBool(element, "ticks", ticks_);
  XmlSetAttrBool(element, "showLabel", showLabel_);
  XmlSetAttrBool(element, "drawBorder", drawBorder_);
}

// A missing switch reads as false, so an element without them gives a square with no label and no
// border flag; Draw still outlines it if it has no members.
void TPTSqrLineSet::ReadAttributes(const pugi::xml_node& element)
{
  TLineSet::ReadAttributes(element);
  ticks_ = XmlAttrBool(element, "ticks", false);
  showLabel_ = XmlAttrBool(element, "showLabel", false);
  drawBorder_ = XmlAttrBool(element, "drawBorder", false);
}

void TPTSqrLineSet::Draw(QPainter& painter)
{
  if (OutsideLoadedBars())
    return;
  TLineSet::Draw(painter);  // the members; sets the drawn width
  TChartView* view = View();
  if (!view)
    return;
  const int x1 = XPixel(Point1().Date), x2 = XPixel(Point2().Date);
  const int y1 = view->PriceToPixel(Point1().Price), y2 = view->PriceToPixel(Point2().Price);
  painter.save();
  painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
  // A square without members has nothing else to show, so its outline is drawn even with the
  // border switched off.
  if (drawBorder_ || Count() == 0) {
    QPen pen(ColorToQColor(Color()));
    pen.setStyle(Qt::SolidLine);
    pen.setWidth(ScaleToDevice(std::max(1, DrawnWidth()), painter));
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // A QRect made from two points expects the top left one first; unsorted corners would give it
    // a negative width or height.
    painter.drawRect(QRect(QPoint(std::min(x1, x2), std::min(y1, y2)), QPoint(std::max(x1, x2), std::max(y1, y2))));
  }
  if (showLabel_) {
    const QFontMetrics fm(painter.font(), painter.device());
    painter.setPen(ColorToQColor(clGray));
    // The label lies outside the box: below a lower first price, above an upper one.
    const int top = Point1().Price <= Point2().Price ? y1 : y1 - fm.height();
    // The painter places text by its baseline, so the ascent is added to the top of the label.
    painter.drawText(x1, top + fm.ascent(), SpanText(ticks_));
  }
  painter.restore();
}

// On entry distance is the limit to beat, and on a hit it becomes the distance found. A member
// that is hit wins at once, even where an edge of the box lies closer.
TLine* TPTSqrLineSet::HitTest(int x, int y, int& distance)
{
  if (TLine* member = TLineSet::HitTest(x, y, distance))
    return member;
  TChartView* view = View();
  if (!view)
    return nullptr;
  const int x1 = XPixel(Point1().Date), x2 = XPixel(Point2().Date);
  const int y1 = view->PriceToPixel(Point1().Price), y2 = view->PriceToPixel(Point2().Price);
  const int left = std::min(x1, x2), right = std::max(x1, x2);
  const int top = std::min(y1, y2), bottom = std::max(y1, y2);
  TLine* hit = nullptr;
  // Each accepted edge lowers the limit, so a later one must be strictly nearer. With a limit of
  // 5, a cursor inside the box 4 pixels from the left edge and 2 from the top one first sets 4,
  // then 2.
  auto edge = [&](int d, bool within) {
    if (within && d < distance) {
      distance = d;
      hit = this;
    }
  };
  // An edge counts just along its own length. For a box over columns 100 to 200 and rows 50 to 90,
  // the pixel (98, 60) is 2 from the left edge, but (98, 48) lies outside both spans and misses.
  const bool rowInside = y >= top && y <= bottom;
  const bool columnInside = x >= left && x <= right;
  edge(std::abs(x - x1), rowInside);
  edge(std::abs(x - x2), rowInside);
  edge(std::abs(y - y1), columnInside);
  edge(std::abs(y - y2), columnInside);
  return hit;
}

bool TPTSqrLineSet::OutsideLoadedBars() const
{
  // One corner out of range is enough to hide the whole square, members included, because Draw
  // returns before painting them.
  return DateOutside(Point1().Date, true) || DateOutside(Point2().Date, true);
}

QString TPTSqrLineSet::AlertDescription() const
{
  const TChart* chart = View() ? View()->Chart() : nullptr;
  const float lo = std::min(Point1().Price, Point2().Price);
  const float hi = std::max(Point1().Price, Point2().Price);
  const TDateTime early = std::min(Point1().Date, Point2().Date);
  const TDateTime late = std::max(Point1().Date, Point2().Date);
  // Without a chart there is no price or date format, so the plain numbers are shown instead.
  auto price = [chart](float p) {
    return chart ? chart->FormatPrice(false, false, p).trimmed() : QString::number(double(p));
  };
  auto date = [chart](TDateTime d) { return chart ? chart->DateText(d) : QString::number(d); };
  return QStringLiteral("(") + price(lo) + QStringLiteral("<P<") + price(hi) + QStringLiteral(")") +
         QStringLiteral("  (") + date(early) + QStringLiteral("<T< ") + date(late) + QStringLiteral(")");
}

QString TPTSqrLineSet::AlertFormula() const
{
  const TChartView* view = View();
  const TChart* chart = view ? view->Chart() : nullptr;
  // The price format and the intraday flag both come through the view, so without a chart the
  // formula is empty.
  if (!chart)
    return QString();
  return MakeTimeAndPriceBandClause(view->Box()->IsIntraday(), chart->PriceFormat(),
                                    std::min(Point1().Price, Point2().Price),
                                    std::max(Point1().Price, Point2().Price),
                                    std::min(Point1().Date, Point2().Date),
                                    std::max(Point1().Date, Point2().Date));
}
