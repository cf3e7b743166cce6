/*
 * Projects where the swing after a chosen primary pivot may end, from the swings before it. Build
 * turns each earlier pivot of the selected set into one projection: pivots of the chosen pivot's
 * kind give retracements, the others give alternates. Both lists are sorted and given bounds once,
 * in the constructor; Paint draws them as two vertical bars with a box where they overlap, and the
 * text methods read the same bounds by name. Each projection is held both as a price range and as
 * a percentage, and the method numbers choose which one is shown.
 */
#include "timing/zones/przreport.h"

#include <QPaintDevice>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "chart/box/chartbox.h"
#include "chart/box/pricestudybox.h"
#include "chart/view/chartview.h"
#include "core/data/chart.h"
#include "timing/stats/swstats.h"
#include "timing/swings/swingsmanager.h"

namespace {

// a / b, 0 when b is 0 or the quotient is not finite.
double Quotient(double a, double b)
{
  if (b == 0)
    return 0;
  const double q = a / b;
  return std::isfinite(q) ? q : 0;
}

const QColor kNavy(0, 0, 128);
const QColor kSilver(192, 192, 192);
const QColor kTeal(0, 128, 128);
const QColor kPurple(128, 0, 128);

}  // namespace

// Without a manager the result is nullptr, which Build takes as nothing to do. A set number that
// is neither bull nor bear gives all swings of the primary series.
std::unique_ptr<TPivotInfoList> ZonePivotList(int32_t set, int32_t first, const TSwingsManager* manager,
                                              int32_t last)
{
  if (!manager)
    return nullptr;
  if (set == kZoneSetBull)
    return TPivotInfoList::CreateBullSegments(first, *manager, last);
  if (set == kZoneSetBear)
    return TPivotInfoList::CreateBearSegments(first, *manager, last);
  return std::make_unique<TPivotInfoList>(first, manager->PrimarySeries(), *manager, last);
}

QString ZoneSetName(int32_t set)
{
  if (set == kZoneSetBear)
    return QStringLiteral("Bear");
  if (set == kZoneSetBull)
    return QStringLiteral("Bull");
  return QStringLiteral("All");
}

// The name is matched without regard to case; an unknown one gives nullptr, which ZoneValue turns
// into 0.
TRZSwingStat* ZoneBound(const TRZStatList& list, const QString& name)
{
  const QString n = name.toUpper();
  if (n == QLatin1String("MIN"))
    return list.Minimum();
  if (n == QLatin1String("LWR"))
    return list.Lower();
  if (n == QLatin1String("MED"))
    return list.Median();
  if (n == QLatin1String("UPR"))
    return list.Upper();
  if (n == QLatin1String("MAX"))
    return list.Maximum();
  return nullptr;
}

TPRZReport::TPRZReport(TChartView* view, int32_t pivotSet, int32_t alternateMethod, int32_t retracementMethod,
                       int32_t discardPercent, int32_t pivotIndex, int32_t firstIndex, TQvPriceStudyBox* strip)
    : TQvAnalysis(view),
      FirstIndex(firstIndex),
      PivotIndex(pivotIndex),
      DiscardPercent(discardPercent),
      RetracementMethod(retracementMethod),
      AlternateMethod(alternateMethod),
      PivotSet(pivotSet),
      strip_(strip),
      manager_(view && view->Box() ? view->Box()->SwingsManager() : nullptr)
{
  SetPropertiesCaption(QStringLiteral("PRZ Properties..."));
  alternate_ = std::make_unique<TRZStatList>(view, discardPercent);
  retracement_ = std::make_unique<TRZStatList>(view, discardPercent);
  if (!manager_)
    return;
  TSwingPoint s;
  // PrimarySwing leaves s untouched when there is no primary series, so its default kind 'N' makes
  // Exists fail and the pivot members are not set here.
  if (manager_->PrimarySwing(PivotIndex, s) && s.Exists()) {
    PivotDate = s.Bar->Date;
    PivotBar = view->DateToBar(PivotDate);
    PivotKind = s.Kind;
  }
  // Build compares with PivotKind and fills both statistic lists, so these have to be set up
  // before this point.
  pivots_ = ZonePivotList(PivotSet, FirstIndex, manager_, PivotIndex);
  Build();
}

TPRZReport::~TPRZReport() = default;

TDateTime TPRZReport::PrimaryDate(int32_t index) const
{
  TSwingPoint s;
  if (manager_ && manager_->PrimarySwing(index, s) && s.Exists())
    return s.Bar->Date;
  return 0;
}

// Applies the ratio of the leg after s to the leg into s to the leg into p. If s fell 10 and then
// rose 6, and p is a low at 100 after a fall of 20, the range projection is 100 + 0.6 * 20 = 112.
// The absolute value drops the signs, because the kind of p alone sets the direction.
std::unique_ptr<TPRZSwingStat> TPRZReport::Retracement(const TPivotInfo& p, const TPivotInfo& s) const
{
  auto stat = std::make_unique<TPRZSwingStat>(View(), p, s);
  const float change =
      float(std::fabs(Quotient(s.ChangeToNext, s.ChangeFromPrevious) * double(p.ChangeFromPrevious)));
  const double pctNext = Quotient(100.0 * double(s.ChangeToNext), s.Price);
  // The percent form does the same with percentages: 12 after s against -15 into it gives -0.8,
  // and with -20 into p the fraction is 0.16, so a low at 100 projects to 116. A zero divisor
  // gives 0, which leaves the projection at p's own price.
  const float fraction =
      float(std::fabs(Quotient(pctNext, s.PercentFromPrevious) * (double(p.PercentFromPrevious) / 100.0)));
  if (p.IsLow()) {
    stat->RangeProjection = p.Price + change;
    stat->PercentProjection = p.Price * (1 + fraction);
  } else {
    stat->RangeProjection = p.Price - change;
    stat->PercentProjection = p.Price * (1 - fraction);
  }
  stat->StartDate = PrimaryDate(s.Index - 1);
  stat->EndDate = s.Date;
  return stat;
}

// Repeats the leg into s from p at its full size, with no ratio: after a rise of 8, or 5 percent,
// into s, a low at 100 projects to 108 by range and 105 by percent.
std::unique_ptr<TPRZSwingStat> TPRZReport::Alternate(const TPivotInfo& p, const TPivotInfo& s) const
{
  auto stat = std::make_unique<TPRZSwingStat>(View(), p, s);
  const float change = std::fabs(s.ChangeFromPrevious);
  const float fraction = std::fabs(s.PercentFromPrevious) / 100.0f;
  if (p.IsLow()) {
    stat->RangeProjection = p.Price + change;
    stat->PercentProjection = p.Price * (1 + fraction);
  } else {
    stat->RangeProjection = p.Price - change;
    stat->PercentProjection = p.Price * (1 - fraction);
  }
  stat->StartDate = PrimaryDate(s.Index - 1);
  stat->EndDate = PrimaryDate(s.Index);
  return stat;
}

void TPRZReport::Build()
{
  if (!pivots_)
    return;
  pivots_->SortByDate();
  const TPivotInfo p(PivotIndex, manager_->PrimarySeries(), *manager_);
  for (int32_t i = 0; i < pivots_->Count(); ++i) {
    const TPivotInfo& s = *pivots_->Object(i);
    // The chosen pivot and later ones are left out, so only swings that came before it feed the
    // projections.
    if (s.Index >= PivotIndex)
      continue;
    if (s.Kind == PivotKind)
      retracement_->Add(Retracement(p, s));
    else
      alternate_->Add(Alternate(p, s));
  }
  // Each list is sorted by the key its method selects before its bounds are computed; keep that
  // order when adding a method.
  if (RetracementIsPercent())
    retracement_->SortByPercentProjection();
  else
    retracement_->SortByValue();
  if (AlternateMethod == 2)
    alternate_->SortByValue();
  else
    alternate_->SortByPercentProjection();
  retracement_->ComputeBounds();
  alternate_->ComputeBounds();
}

// The report's rectangle is the strip's paint area, and all four edges are 0 without a strip.
int TPRZReport::GetLeft() const { return strip_ ? strip_->PaintLeft() : 0; }
int TPRZReport::GetTop() const { return strip_ ? strip_->PaintTop() : 0; }
int TPRZReport::GetRight() const { return strip_ ? strip_->PaintLeft() + strip_->PaintWidth() : 0; }
int TPRZReport::GetBottom() const { return strip_ ? strip_->PaintTop() + strip_->PaintHeight() : 0; }

void TPRZReport::WriteElementAttributes(pugi::xml_node&) const {}

void TPRZReport::Paint(QPainter& painter)
{
  // Switched off first, so that the early return below leaves the report without properties.
  // Retracement bounds alone switch it on again, even if no alternates exist and nothing is drawn.
  SetHasProperties(false);
  const TRZStatList& r = *retracement_;
  if (!r.HasBounds() || !View())
    return;
  SetHasProperties(true);
  // Integer division: 96 dpi gives a tick of 4 pixels, which puts the two bars 8 pixels apart
  // around the middle.
  const int tick = painter.device()->logicalDpiX() / 20;
  const int mid = (GetLeft() + GetRight()) / 2;
  const int xR = mid - tick;
  const int xA = mid + tick;
  painter.save();
  painter.setBrush(kSilver);
  QPen font = painter.pen();
  font.setColor(kNavy);
  painter.setPen(font);

  // The downcast relies on Build, which puts only TPRZSwingStat objects into both lists.
  auto value = [](const TRZSwingStat* s, bool percent) {
    const auto* p = static_cast<const TPRZSwingStat*>(s);
    return percent ? p->PercentProjection : p->RangeProjection;
  };
  const bool rp = RetracementIsPercent();
  const float rLow = value(r.Lower(), rp), rMed = value(r.Median(), rp), rUp = value(r.Upper(), rp);
  const TRZStatList& a = *alternate_;
  if (!a.HasBounds()) {
    painter.restore();
    return;
  }
  const bool ap = AlternateIsPercent();
  const float aLow = value(a.Lower(), ap), aMed = value(a.Median(), ap), aUp = value(a.Upper(), ap);
  TChartView& v = *View();

  // Two ranges overlap when each starts no higher than the other ends; touching counts.
  // Retracements of 100 to 108 and alternates of 105 to 112 give a box from 105 to 108.
  if (aLow <= rUp && aUp >= rLow) {
    OverlapUpper = std::min(rUp, aUp);
    OverlapLower = std::max(rLow, aLow);
    painter.setPen(QPen(kSilver, 1));
    // The extra pixel row keeps a visible box when the zones only touch. The box is drawn before
    // the bars so that they stay on top of it.
    painter.drawRect(QRect(QPoint(xR, v.PriceToPixel(OverlapUpper)), QPoint(xA, v.PriceToPixel(OverlapLower) + 1)));
  }
  // The median tick points left here and right on the alternate bar, away from the space between
  // them.
  painter.setPen(QPen(kTeal, 2));
  painter.drawLine(xR, v.PriceToPixel(rLow), xR, v.PriceToPixel(rUp));
  painter.drawLine(xR - tick, v.PriceToPixel(rMed), xR, v.PriceToPixel(rMed));
  painter.setPen(QPen(kPurple, 2));
  painter.drawLine(xA, v.PriceToPixel(aLow), xA, v.PriceToPixel(aUp));
  painter.drawLine(xA + tick, v.PriceToPixel(aMed), xA, v.PriceToPixel(aMed));
  painter.restore();
}

QString TPRZReport::ChartName() const
{
  const TChart* chart = View() ? View()->Chart() : nullptr;
  return chart ? chart->GetName().left(60) : QString();
}

QString TPRZReport::SwingFileName() const
{
  return manager_ ? manager_->PrimaryName().left(24) : QString();
}

QString TPRZReport::PivotDateText() const
{
  const TChart* chart = View() ? View()->Chart() : nullptr;
  return chart ? chart->BarLongDateText(PivotBar) : QString();
}

QString TPRZReport::RetracementProjectionText() const
{
  return RetracementMethod == 1 ? QStringLiteral("%Change Projection") : QStringLiteral("Range Projection");
}

// The two method numberings differ: percent is 3 for alternates but 1 for retracements.
QString TPRZReport::AlternateProjectionText() const
{
  return AlternateMethod == 3 ? QStringLiteral("%Change Projection") : QStringLiteral("Range Projection");
}

QString TPRZReport::RetracementKindText() const
{
  return RetracementMethod == 1 ? QStringLiteral("Ret%") : QStringLiteral("RetR");
}

QString TPRZReport::AlternateKindText() const
{
  return AlternateMethod == 3 ? QStringLiteral("Alt%") : QStringLiteral("AltR");
}

// Returns 0 for an unknown name or a missing bound, so the callers format that as a price of zero.
float TPRZReport::ZoneValue(const TRZStatList& list, bool percent, const QString& name) const
{
  const auto* s = static_cast<const TPRZSwingStat*>(ZoneBound(list, name));
  if (!s)
    return 0;
  return percent ? s->PercentProjection : s->RangeProjection;
}

QString TPRZReport::RetracementZoneValue(const QString& name) const
{
  return FormatPrice(ZoneValue(*retracement_, RetracementMethod == 1, name));
}

QString TPRZReport::AlternateZoneValue(const QString& name) const
{
  return FormatPrice(ZoneValue(*alternate_, AlternateMethod == 3, name));
}
