/*
 * Holds the base behaviour of a chart object defined by two date and price points: storing it as
 * XML, drawing, copying, moving and measuring it. Draw sets up the painter and hands the shape
 * itself to DrawShape, which is empty here, as are many other methods that just return a neutral
 * default. Conversions between dates, bars and pixels go through view_, and the helpers that use
 * it fall back to 0 or false when it is null. Moves that must keep the line's form meet in
 * AnchorTo, which measures the span in bars or in calendar days.
 */
#include "drawing/line.h"

#include <QGuiApplication>
#include <QPaintDevice>
#include <QPainter>
#include <QPen>
#include <QScreen>
#include <algorithm>
#include <cmath>

#include "chart/box/chartbox.h"
#include "chart/view/chartview.h"
#include "core/data/chart.h"
#include "core/text/priceformat.h"
#include "core/time/dateutils.h"
#include "core/files/xmlattr.h"

namespace {

// Read for a missing "time1F" / "time2F"; the older text attribute is used then.
constexpr double kNoFloatDate = -2147483647.0;

// Prefers the numeric attribute and turns to the text one only when the numeric one is absent,
// with today as the last resort.
TDateTime ReadPointDate(const pugi::xml_node& element, const char* floatName,
                        const char* textName)
{
  const double value = XmlAttrFloat(element, floatName, kNoFloatDate);
  // NaN and infinities become today instead of being clamped, since clamping cannot give NaN a
  // usable place; finite dates are forced into the allowed object range.
  if (value != kNoFloatDate)
    return std::isfinite(value) ? std::clamp(value, kFirstObjectDate, kLastObjectDate) : TodayDate();
  return XmlAttrDate(element, textName, TodayDate());
}

}  // namespace

TLine::TLine(TChartView* view) : view_(view), width_(1) {}

TLine::TLine(TChartView* view, const TChartPoint& point)
  : view_(view), point1_(point), point2_(point)
{
}

TLine::~TLine() = default;

void TLine::DrawShape(QPainter&) {}
bool TLine::MayUseFutureBars() const { return false; }

// The highlight and the drawn width are left out, being display state; dates go out as numbers
// only, under the names ReadPointDate tries first.
void TLine::WriteAttributes(pugi::xml_node& element) const
{
  XmlSetAttrInt(element, "width", width_);
  XmlSetAttrColor(element, "color", color_);
  XmlSetAttrInt(element, "penStyle", penStyle_);
  XmlSetAttrInt(element, "extension", extension_);
  XmlSetAttrInt(element, "labelType", labelType_);
  XmlSetAttrStr(element, "text", text_);
  XmlSetAttrFloat(element, "time1F", double(point1_.Date));
  XmlSetAttrFloat(element, "price1", point1_.Price);
  XmlSetAttrFloat(element, "time2F", double(point2_.Date));
  XmlSetAttrFloat(element, "price2", point2_.Price);
}

// An absent attribute takes its default instead of keeping the present value, so reading into a
// used object leaves no mix of old and new. Both points are reset first to drop whatever else they
// carried.
void TLine::ReadAttributes(const pugi::xml_node& element)
{
  width_ = XmlAttrIntIn(element, "width", 1, 0, kMaxLineWidth);
  color_ = XmlAttrColor(element, "color", 0);
  penStyle_ = uint8_t(XmlAttrInt(element, "penStyle", 0));
  extension_ = uint8_t(XmlAttrInt(element, "extension", 1));
  labelType_ = uint8_t(XmlAttrInt(element, "labelType", 1));
  text_ = XmlAttrStr(element, "text", QString());
  point1_ = TChartPoint();
  point2_ = TChartPoint();
  point1_.Date = ReadPointDate(element, "time1F", "time1");
  point1_.Price = float(XmlAttrFloatIn(element, "price1", 0.0, -kMaxObjectPrice, kMaxObjectPrice));
  point2_.Date = ReadPointDate(element, "time2F", "time2");
  point2_.Price = float(XmlAttrFloatIn(element, "price2", 0.0, -kMaxObjectPrice, kMaxObjectPrice));
}

// The target keeps its own view, highlight and drawn width; Draw works the drawn width out again
// before using it.
void TLine::CopyTo(TLine& target) const
{
  target.point1_ = point1_;
  target.point2_ = point2_;
  target.color_ = color_;
  target.penStyle_ = penStyle_;
  target.rectangle_ = rectangle_;
  target.extension_ = extension_;
  target.labelType_ = labelType_;
  target.text_ = text_;
  target.width_ = width_;
}

QString TLine::TagName() const { return QStringLiteral("line"); }

std::unique_ptr<TLine> TLine::Clone() const
{
  auto copy = std::make_unique<TLine>(view_);
  CopyTo(*copy);
  return copy;
}

bool TLine::CanCopyOrMove() const { return false; }
void TLine::DrawPriceLabel(QPainter&, int, int) {}

void TLine::Draw(QPainter& painter)
{
  // Tested before the painter is saved, so the early return leaves no unmatched save.
  if (OutsideLoadedBars())
    return;
  painter.save();
  UpdateDrawnWidth();
  QPen pen(ColorToQColor(color_));
  pen.setStyle(PenStyleToQt(penStyle_));
  pen.setWidth(ScaleToDevice(drawnWidth_, painter));
  painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
  painter.setPen(pen);
  DrawShape(painter);
  painter.restore();
}

void TLine::DrawText(QPainter&) {}
bool TLine::HasPriceLabel() const { return false; }
TLine* TLine::HitTest(int, int, int&) { return nullptr; }
int32_t TLine::PixelOffset(const TChartPoint&) const { return 0; }
float TLine::PriceOffset(const TChartPoint&) const { return 0.0f; }
void TLine::Remove(TLine*) {}
void TLine::SetDatePoint(const TChartPoint&) {}
void TLine::SetPrice1(float price) { point1_.Price = price; }
void TLine::SetPrice2(float price) { point2_.Price = price; }

void TLine::MoveAnchored(const TLine& reference, const TChartPoint& point)
{
  AnchorTo(reference, point);
  if (view_)
    view_->Box()->update();
}

void TLine::MoveTo(const TChartPoint& point) { MoveAnchored(*this, point); }

void TLine::SetSecondPoint(const TChartPoint& point)
{
  point2_ = point;
  if (view_)
    view_->Box()->update();
}

// The upper limit is the last slot when future bars are allowed, otherwise the last real bar.
bool TLine::DateOutside(TDateTime date, bool futureBars) const
{
  if (CompareTime(true, date, FirstBarDate()) > 0)
    return true;
  const TDateTime last = futureBars ? LastSlotDate() : LastBarDate();
  return CompareTime(true, date, last) < 0;
}

// One end outside is enough: a line with just one point within the loaded bars is not drawn at
// all.
bool TLine::OutsideLoadedBars() const
{
  const bool future = MayUseFutureBars();
  return DateOutside(point1_.Date, future) || DateOutside(point2_.Date, future);
}

void TLine::DropOutsideLoadedBars() {}
void TLine::UpdateOnNewBars() {}
bool TLine::CanAlert() const { return false; }
int32_t TLine::AlertKind() const { return 1; }
QString TLine::AlertDescription() const { return QString(); }
QString TLine::AlertName() const { return QString(); }
QString TLine::AlertFormula() const { return QString(); }
bool TLine::CanChangeColor() const { return true; }
bool TLine::CanErase() const { return true; }
bool TLine::IsGroup() const { return false; }
bool TLine::IsFibonacciSet() const { return false; }
bool TLine::CanThicken() const { return false; }
bool TLine::CanMoveSelection() const { return false; }
bool TLine::CanMoveGroupVertically() const { return false; }

// One step is five pixels, measured at fixed positions near pixel 200. Rows grow downwards, so the
// price at row 200 minus that at row 205 gives the upward step. No repaint is requested here.
void TLine::MoveBy(int right, int up)
{
  if (!view_)
    return;
  const TDateTime dateStep = view_->PixelToDate(205) - view_->PixelToDate(200);
  const float priceStep = view_->PixelToPrice(200) - view_->PixelToPrice(205);
  point1_.Date += right * dateStep;
  point2_.Date += right * dateStep;
  point1_.Price += float(up) * priceStep;
  point2_.Price += float(up) * priceStep;
}

void TLine::WriteElement(pugi::xml_node& parent) const
{
  pugi::xml_node element = parent.append_child(TagName().toUtf8().constData());
  WriteAttributes(element);
}

void TLine::ReadElement(const pugi::xml_node& element) { ReadAttributes(element); }

QString TLine::HintText() const { return QString(); }
bool TLine::FlatStroke(TFlatStroke&) { return false; }
bool TLine::PriceLabelRow(int32_t&, int32_t&) const { return false; }
bool TLine::CollectLevelLabels(TLevelLabelArea&, std::vector<TLevelLabel>&) { return true; }

void TLine::Highlight()
{
  highlight_ = 1;
  UpdateDrawnWidth();
  if (view_)
    view_->Box()->Invalidate();
}

void TLine::Unhighlight()
{
  highlight_ = 0;
  UpdateDrawnWidth();
  if (view_)
    view_->Box()->Invalidate();
}

int32_t TLine::BarOf(TDateTime date) const { return view_ ? view_->DateToBar(date) : 0; }
int32_t TLine::BarNear(TDateTime date) const
{
  return view_ ? view_->BarAtDate(date).Number : 0;
}
int32_t TLine::XPixel(TDateTime date) const { return view_ ? view_->DateToPixel(date) : 0; }

void TLine::SetPrices(float price)
{
  point1_.Price = price;
  point2_.Price = price;
}

void TLine::SetDates(TDateTime date)
{
  point1_.Date = date;
  point2_.Date = date;
}

void TLine::Shift(float dateDelta, float priceDelta)
{
  point1_.Date += dateDelta;
  point2_.Date += dateDelta;
  point1_.Price += priceDelta;
  point2_.Price += priceDelta;
}

// Each end is capped at the last slot separately, so a line can shrink: with 100 slots, ends at
// bars 95 and 98 shifted by 5 both land on 100. Without a view only the prices move.
void TLine::ShiftBars(int32_t bars, float priceDelta)
{
  if (view_) {
    const int32_t total = view_->TotalBarCount();
    point1_.Date = view_->BarDate(std::min(total, BarOf(point1_.Date) + bars));
    point2_.Date = view_->BarDate(std::min(total, BarOf(point2_.Date) + bars));
  }
  point1_.Price += priceDelta;
  point2_.Price += priceDelta;
}

bool TLine::CalendarDays() const { return view_ && view_->State().CalendarDays(); }
bool TLine::LogScale() const { return view_ && view_->Box()->LogScale(); }

std::unique_ptr<TLine> TLine::CreateAnchored(const TLine& reference, const TChartPoint& point)
{
  auto line = std::make_unique<TLine>(reference.View(), point);
  line->AnchorTo(reference, point);
  return line;
}

// Puts the first point at the given point and rebuilds the second so that the line keeps the
// reference's span and price change. MoveTo passes the object itself as reference.
void TLine::AnchorTo(const TLine& reference, const TChartPoint& point)
{
  // Copied first: the reference may be this object.
  const TChartPoint r1 = reference.point1_;
  const TChartPoint r2 = reference.point2_;
  point1_ = point;
  point2_ = point;
  float endPrice = r2.Price;
  // Calendar mode keeps the distance in days; without a view there are no bars to count, so days
  // serve there too.
  if (CalendarDays() || !view_) {
    point2_.Date = point1_.Date + (r2.Date - r1.Date);
  } else {
    // The length is kept in bars: a reference from bar 10 to 20 placed at bar 50 ends at bar 60.
    const int32_t span = BarOf(r2.Date) - BarOf(r1.Date);
    const int32_t start = BarOf(point1_.Date);
    int32_t bar = start + span;
    const int32_t lastSlot = view_->TotalBarCount();
    // Past the last slot the end is cut back and its price is taken from the same fraction of the
    // reference, which keeps the slope. With the last slot at 55 in that example f is 0.5, so
    // prices 100 and 110 give 105. The span test prevents a division by zero.
    if (bar > lastSlot && span != 0) {
      bar = lastSlot;
      const double f = double(lastSlot - start) / double(span);
      // On a log scale the interpolation is geometric, 100 and 400 at one half giving 200; it
      // needs positive prices, hence the linear fallback.
      if (LogScale() && r1.Price > 0 && r2.Price > 0)
        endPrice = float(std::pow(double(r1.Price), 1.0 - f) * std::pow(double(r2.Price), f));
      else
        endPrice = float((1.0 - f) * r1.Price + f * r2.Price);
    }
    point2_.Date = view_->BarDate(bar);
  }
  // These came along with the copied point and do not belong to the new end.
  point2_.X = 0;
  point2_.Y = 0;
  // A log scale keeps the ratio, a linear one the difference: from 100 to 110 placed at 200 ends
  // at 220 or at 210. A zero start price cannot form a ratio and takes the difference.
  if (LogScale() && r1.Price != 0)
    point2_.Price = endPrice / r1.Price * point1_.Price;
  else
    point2_.Price = endPrice - r1.Price + point1_.Price;
}

// Joins the signed length, in rounded days or in bars, and the signed price change, each cut to 31
// characters.
QString TLine::SpanText(bool ticks) const
{
  QString n;
  if (CalendarDays())
    n = QString::number(std::lround(point2_.Date - point1_.Date));
  else
    n = QString::number(BarOf(point2_.Date) - BarOf(point1_.Date));
  QString p;
  const TChart* chart = view_ ? view_->Chart() : nullptr;
  if (chart) {
    p = chart->FormatPrice(true, ticks, point2_.Price - point1_.Price);
    const int32_t format = chart->PriceFormat();  // -7 and -8: 128ths, 256ths
    // Other formats lose their spaces; these two keep them.
    if (format != -7 && format != -8)
      p.remove(QLatin1Char(' '));
  } else {
    p = QString::number(double(point2_.Price - point1_.Price));
  }
  return n.left(31) + QStringLiteral(", ") + p.left(31);
}

// Compares with the line extended without limit both ways, straight in price even on a log scale.
// From date 0 at 10 to date 10 at 20, the line at date 5 is at 15, so 16 is above and 15 is not. A
// vertical line has no slope and counts any point as above.
bool TLine::IsAbove(const TChartPoint& point) const
{
  const double span = point2_.Date - point1_.Date;
  if (span == 0.0)
    return true;
  const double slope = double(point2_.Price - point1_.Price) / span;
  const double lineAt = point1_.Price + slope * (point.Date - point1_.Date);
  return point.Price > lineAt;
}

TDateTime TLine::FirstBarDate() const { return view_ ? view_->BarDate(1) : 0.0; }
TDateTime TLine::LastBarDate() const
{
  return view_ ? view_->BarDate(view_->RealBarCount()) : 0.0;
}
TDateTime TLine::LastSlotDate() const
{
  return view_ ? view_->BarDate(view_->TotalBarCount()) : 0.0;
}

// The highlight replaces the width instead of changing width_, so Unhighlight can bring the line's
// own width back.
void TLine::UpdateDrawnWidth() { drawnWidth_ = highlight_ ? 3 : width_; }

// Keeps a pen's apparent size across devices by the ratio of their resolutions: 2 pixels on a 96
// dpi screen become 12.5, rounded to 13, at 600 dpi.
int TLine::ScaleToDevice(int pixels, const QPainter& painter)
{
  const QPaintDevice* device = painter.device();
  if (!device)
    return pixels;
  int screenDpi = 96;
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    screenDpi = qRound(screen->logicalDotsPerInchX());
  if (screenDpi <= 0)
    return pixels;
  return int(std::lround(double(pixels) * device->logicalDpiX() / screenDpi));
}
