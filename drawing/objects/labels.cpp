/*
 * Writes a bar's date, price and change figures at the top or bottom edge of the chart, with an
 * arrow pointing towards the bars. A label holds its own bar price, while its change figures
 * depend on the label before it, so the set keeps its labels in date order and walks them in that
 * order. Drawing the set refreshes the figures first, then each label lays out its text and
 * records the text edge that HitTest measures against.
 */
#include "drawing/objects/labels.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "chart/box/chartbox.h"
#include "chart/box/paintcontext.h"
#include "chart/view/chartview.h"
#include "core/data/chart.h"
#include "core/files/xmlattr.h"
#include "core/time/dateutils.h"
#include "timing/swings/swingsmanager.h"

namespace {

TBarLabelOptions AllLines()
{
  TBarLabelOptions o;
  o.Date = o.Price = o.PriceChange = o.PercentChange = o.DeltaTD = o.DeltaCD = o.ShowClose =
      o.ROC = true;
  o.SwingRatios = false;
  return o;
}

QString Trimmed(const char* format, double v) { return QString::asprintf(format, v).trimmed(); }

// The leading blank is part of the unit: 5 gives "5TB" on a 'D' chart but "5 Wk" on a 'W' chart.
// An unknown interval leaves the bare number.
QString DayUnit(char interval)
{
  switch (interval) {
  case 'A': return QStringLiteral(" Yr");
  case 'D': return QStringLiteral("TB");
  case 'I': return QStringLiteral(" Bars");
  case 'M': return QStringLiteral(" Mn");
  case 'W': return QStringLiteral(" Wk");
  default: return QString();
  }
}

}  // namespace

TBarLabel::TBarLabel(TChartView* view) : TTime(view), options_(AllLines()) {}

TBarLabel::TBarLabel(TChartView* view, const TChartPoint& point)
  : TBarLabel(view, point, TBarLabelOptions::Create())
{
}

TBarLabel::TBarLabel(TChartView* view, const TChartPoint& point, const TBarLabelOptions& options)
  : TTime(view, point), options_(options)
{
  SetColor(clBlack);
  SetPenStyle(0);
  // Without a view this is a default bar; the reference keeps the temporary alive to the end of
  // the constructor.
  const TBar& bar = view ? view->BarAtDate(Point1().Date) : TBar();
  // On a bar with high 110, a click at 105 makes a low label, and a click at 110 or above a high
  // one.
  SetLabelType(bar.High > point.Price ? LowLabel : HighLabel);
  if (options_.ShowClose)
    barPrice_ = bar.Close;
  else
    barPrice_ = LabelType() == HighLabel ? bar.High : bar.Low;
}

std::unique_ptr<TBarLabel> TBarLabel::CreateHigh(TChartView* view, const TChartPoint& point)
{
  auto label = std::make_unique<TBarLabel>(view, point);
  label->SetLabelType(HighLabel);
  return label;
}

std::unique_ptr<TBarLabel> TBarLabel::CreateLow(TChartView* view, const TChartPoint& point)
{
  auto label = std::make_unique<TBarLabel>(view, point);
  label->SetLabelType(LowLabel);
  return label;
}

void TBarLabel::WriteAttributes(pugi::xml_node& element) const
{
  TTime::WriteAttributes(element);
  XmlSetAttrFloat(element, "barPrice", barPrice_);
  XmlSetAttrBool(element, "showDate", options_.Date);
  XmlSetAttrBool(element, "showPrice", options_.Price);
  XmlSetAttrBool(element, "showPriceChange", options_.PriceChange);
  XmlSetAttrBool(element, "showPercentChange", options_.PercentChange);
  XmlSetAttrBool(element, "showDeltaTD", options_.DeltaTD);
  XmlSetAttrBool(element, "showDeltaCD", options_.DeltaCD);
  XmlSetAttrBool(element, "showClose", options_.ShowClose);
  XmlSetAttrBool(element, "showROC", options_.ROC);
}

void TBarLabel::ReadAttributes(const pugi::xml_node& element)
{
  TTime::ReadAttributes(element);
  barPrice_ = float(XmlAttrFloatIn(element, "barPrice", 0.0, -kMaxObjectPrice, kMaxObjectPrice));
  options_.Date = XmlAttrBool(element, "showDate", true);
  options_.Price = XmlAttrBool(element, "showPrice", true);
  options_.PriceChange = XmlAttrBool(element, "showPriceChange", true);
  options_.PercentChange = XmlAttrBool(element, "showPercentChange", true);
  options_.DeltaTD = XmlAttrBool(element, "showDeltaTD", true);
  options_.DeltaCD = XmlAttrBool(element, "showDeltaCD", true);
  options_.ShowClose = XmlAttrBool(element, "showClose", true);
  options_.ROC = XmlAttrBool(element, "showROC", true);
  // WriteAttributes stores no attribute for this switch, so a label that has been read shows no
  // swing ratios.
  options_.SwingRatios = false;
}

void TBarLabel::ComputeFigures(const TBarLabel* previous)
{
  if (!previous) {
    priceChange_ = 0.0f;
    percentChange_ = 0.0f;
    deltaTD_ = 0;
    deltaCD_ = 0;
    return;
  }
  // From 200 to 210 the change is 10 and the percent change 5.
  priceChange_ = barPrice_ - previous->barPrice_;
  if (previous->barPrice_ != 0.0f)
    percentChange_ = priceChange_ * 100.0f / previous->barPrice_;
  deltaTD_ = BarOf(Date1()) - BarOf(previous->Date1());
  // Both dates are floored first, so times of day do not count: 10.9 to 11.1 is one calendar day.
  // On daily bars, Friday to Monday can be one bar but three calendar days.
  deltaCD_ = int32_t(std::floor(Date1()) - std::floor(previous->Date1()));
}

// Figures go in pairs: the second joins the first one's line when both are on, and gets a line of
// its own when only it is on. The change figures are those of the last ComputeFigures, as nothing
// is recomputed here.
QStringList TBarLabel::Lines() const
{
  const TChartView* view = View();
  const TChart* chart = view ? view->Chart() : nullptr;
  auto price = [chart](float p) {
    return chart ? chart->FormatPrice(false, false, p).trimmed() : QString::number(double(p));
  };
  const char interval = view ? view->Box()->IntervalLetter() : ' ';
  QStringList lines;
  if (options_.Date)
    lines << (chart ? chart->DateText(Date1()) : QString());
  if (options_.Price) {
    QString s = price(barPrice_);
    if (options_.ShowClose)
      s += QLatin1Char('C');
    if (options_.PriceChange)
      s += QStringLiteral(", ") + price(priceChange_);
    lines << s;
  } else if (options_.PriceChange) {
    lines << price(priceChange_);
  }
  // Price change per bar: 10 over 4 bars gives 2.50. Two labels on the same bar give 0 instead of
  // a division by zero.
  const double roc = deltaTD_ != 0 ? double(priceChange_) / deltaTD_ : 0.0;
  if (options_.PercentChange) {
    QString s = Trimmed("%7.2f%%", double(percentChange_));
    if (options_.ROC)
      s += QStringLiteral(", ") + Trimmed("%7.2f", roc);
    lines << s;
  } else if (options_.ROC) {
    lines << Trimmed("%7.2f", roc);
  }
  if (options_.DeltaTD) {
    QString s = QString::number(deltaTD_) + DayUnit(interval);
    // Calendar days are added to the bar count on daily charts only; at other intervals they
    // appear only when DeltaTD is off.
    if (interval == 'D' && options_.DeltaCD)
      s += QStringLiteral(", ") + QString::number(deltaCD_) + QStringLiteral("CD");
    lines << s;
  } else if (options_.DeltaCD) {
    lines << QString::number(deltaCD_) + QStringLiteral("CD");
  }
  if (options_.SwingRatios && view) {
    if (const TSwingsManager* swings = view->Box()->SwingsManager()) {
      double retracement = 0, alternate = 0;
      swings->RatiosAtBar(swings->PrimarySeries(), BarOf(Date1()), retracement, alternate);
      lines << QString::asprintf("%.3fr, %.3fa", retracement, alternate);
    }
  }
  return lines;
}

void TBarLabel::Draw(QPainter& painter)
{
  if (OutsideLoadedBars())
    return;
  // DrawText takes its pen width from DrawnWidth, so this has to come first.
  UpdateDrawnWidth();
  DrawText(painter);
}

void TBarLabel::DrawText(QPainter& painter)
{
  TChartView* view = View();
  if (!view)
    return;
  TQvChartBox* box = view->Box();
  const TPaintContext* canvas = view->Canvas();
  const bool printing = canvas && canvas->Printing();
  // On paper the text is placed within the print rectangle, as the box's height applies only to
  // the screen.
  const int top = printing ? canvas->PrintRect().top() : 0;
  const int height = printing ? canvas->PrintRect().height() : box->height();

  painter.save();
  painter.setFont(box->font());
  painter.setPen(ColorToQColor(Color()));
  const QFontMetrics metrics(painter.font(), painter.device());
  const int h = metrics.height();
  // Rows sit one pixel closer than the font height, but at least one pixel apart.
  const int step = std::max(1, h - 1);
  const int x = XPixel(Date1());
  const int textX = x - 16;
  const QStringList lines = Lines();
  const int n = int(lines.size());
  const bool high = IsHigh();
  // Rows are text tops; the painter places text by its baseline.
  if (high) {
    for (int i = 0; i < n; ++i)
      painter.drawText(textX, top + 3 + i * step + metrics.ascent(), lines[i]);
    // With top 0, row step 13 and three lines, the rows start at 3, 16 and 29 and the edge is 42,
    // just below the text.
    textEdge_ = top + 3 + n * step;
  } else {
    // Rows stack upwards from the bottom. With height 400, font height 14 and three lines they
    // start at 385, 372 and 359, and the edge is 359, the top of the highest row. Without lines
    // the edge is 399, so the arrow still starts at the bottom.
    const int base = top + height - h - 1;
    for (int i = 0; i < n; ++i)
      painter.drawText(textX, base - i * step + metrics.ascent(), lines[i]);
    textEdge_ = n > 0 ? base - (n - 1) * step : base + h;
  }

  const int stem = ScaleToDevice(8, painter);
  const int side = ScaleToDevice(3, painter);
  const int head = ScaleToDevice(5, painter);
  QPen pen(ColorToQColor(Color()));
  pen.setWidth(ScaleToDevice(std::max(1, DrawnWidth()), painter));
  painter.setPen(pen);
  // The arrow leaves the text towards the bars: down from a high label, up from a low one. At a
  // scale of 1, edge 42 gives tip 50, and edge 359 gives tip 351.
  const int dir = high ? 1 : -1;
  const int tip = textEdge_ + dir * stem;
  painter.drawLine(x, textEdge_, x, tip);
  painter.drawLine(x - side, textEdge_ + dir * head, x, tip);
  painter.drawLine(x + side, textEdge_ + dir * head, x, tip);
  painter.restore();

  // Asks for room for text and arrow plus 3 pixels, on screen only. Tip 50 asks for 53 at the top;
  // tip 351 in a box 400 high asks for 52 at the bottom.
  if (!printing) {
    if (high)
      view->RequestMargins(0, tip + 3, 0);
    else
      view->RequestMargins(0, 0, box->height() - tip + 3);
  }
}

TLine* TBarLabel::HitTest(int x, int y, int& distance)
{
  // textEdge_ comes from the last DrawText, so the result is meaningful only after the label has
  // been drawn.
  const int d = std::max(std::abs(x - XPixel(Date1())), std::abs(y - textEdge_));
  // The incoming distance is the limit to beat. An equal distance is no hit, so an earlier
  // candidate keeps its place.
  if (d >= distance)
    return nullptr;
  distance = d;
  return this;
}

QString TBarLabel::HintText() const
{
  QStringList lines = Lines();
  // Low labels are drawn from the bottom up, so reversing makes the hint read from top to bottom
  // as on the chart.
  if (!IsHigh())
    std::reverse(lines.begin(), lines.end());
  return lines.join(QLatin1Char('\n'));
}

// ---- TBarLabelSet

void TBarLabelSet::Add(std::unique_ptr<TLine> object)
{
  // Any other object is refused, which also destroys it, since ownership came with the argument.
  // Label() relies on this for its unchecked cast.
  auto* label = dynamic_cast<TBarLabel*>(object.get());
  if (!label)
    return;
  // The search starts at the end, so a label arriving in date order needs just one comparison.
  int at = Count();
  while (at > 0 && CompareTime(true, label->Date1(), Item(at - 1)->Date1()) > 0)
    --at;
  Insert(at, std::move(object));
}

void TBarLabelSet::ComputeFigures()
{
  // The first label has no predecessor and gets zeros. Index order must be date order for the
  // differences to make sense.
  const TBarLabel* previous = nullptr;
  for (int i = 0; i < Count(); ++i) {
    Label(i)->ComputeFigures(previous);
    previous = Label(i);
  }
}

void TBarLabelSet::Draw(QPainter& painter)
{
  if (Count() == 0 || OutsideLoadedBars())
    return;
  // Adding a label changes the predecessor of the one after it, and Add does not update figures,
  // so they are renewed at each draw.
  ComputeFigures();
  TLineSet::Draw(painter);
}
