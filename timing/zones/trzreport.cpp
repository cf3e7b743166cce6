/*
 * Turns a set of earlier primary swings into two projected date ranges and draws them in a
 * time-study pane. The public constructor looks up the pivots and fills two statistic lists
 * through Build. Painting and saving then go through ComputeZoneDates, which converts the list
 * bounds into the six zone dates and their overlap. A report read from a workspace has no lists,
 * so it keeps and draws the dates it was given.
 */
#include "timing/zones/trzreport.h"

#include <QFont>
#include <QFontMetrics>
#include <QPaintDevice>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "chart/box/chartbox.h"
#include "chart/box/timestudybox.h"
#include "chart/view/chartview.h"
#include "chart/view/qvstate.h"
#include "core/data/chart.h"
#include "core/files/xmlattr.h"
#include "core/time/dateformat.h"
#include "timing/stats/swstats.h"
#include "timing/swings/swingsmanager.h"
#include "timing/zones/przreport.h"

namespace {

// Silver fills the overlap, teal marks the alternate zone and purple the retracement zone, in both
// the caption and the bars.
const QColor kSilver(192, 192, 192);
const QColor kTeal(0, 128, 128);
const QColor kPurple(128, 0, 128);

// The write and read arrays below use this same order. Changing it in one place alone would swap
// dates in saved workspaces.
constexpr const char* kDateNames[6] = {"retraceMin",   "retraceMax",   "retraceMedian",
                                       "alternateMin", "alternateMax", "alternateMedian"};

}  // namespace

TTRZReport::TTRZReport(TChartView* view, TQvTimeStudyBox* pane)
    : TQvAnalysis(view), pane_(pane), manager_(view && view->Box() ? view->Box()->SwingsManager() : nullptr)
{
  SetPropertiesCaption(QString());
  SetDetailsCaption(QString());
}

TTRZReport::TTRZReport(TChartView* view, TQvTimeStudyBox* pane, int32_t firstIndex, int32_t pivotIndex,
                       int32_t discardPercent, int32_t pivotSet)
    : TTRZReport(view, pane)
{
  FirstIndex = firstIndex;
  PivotIndex = pivotIndex;
  DiscardPercent = discardPercent;
  PivotSet = pivotSet;
  // Both lists are made before the manager test, because Paint dereferences them without a null
  // check on a computed report. Without a manager they stay empty and nothing is drawn.
  alternate_ = std::make_unique<TRZStatList>(view, discardPercent);
  retracement_ = std::make_unique<TRZStatList>(view, discardPercent);
  if (!manager_)
    return;
  TSwingPoint s;
  if (manager_->PrimarySwing(PivotIndex, s) && s.Exists()) {
    PivotDate = s.Bar->Date;
    PivotBar = view->DateToBar(PivotDate);
    PivotKind = s.Kind;
  }
  // Alternate durations are counted from this swing. If it does not exist, its date and bar keep
  // their initial 0.
  if (manager_->PrimarySwing(PivotIndex - 1, s) && s.Exists()) {
    PreviousPivotDate = s.Bar->Date;
    PreviousPivotBar = view->DateToBar(PreviousPivotDate);
  }
  // Build compares each swing with PivotKind and reads pivots_, so both must be set before it is
  // called.
  pivots_ = ZonePivotList(PivotSet, FirstIndex, manager_, PivotIndex);
  Build();
}

std::unique_ptr<TQvAnalysis> TTRZReport::CreateFromXml(TChartView* view, const pugi::xml_node& element,
                                                       TQvTimeStudyBox* pane)
{
  // The constructor used here is private, which std::make_unique could not reach.
  std::unique_ptr<TTRZReport> r(new TTRZReport(view, pane));
  r->ReadElementAttributes(element);
  // Marks the dates as given. ComputeZoneDates and Paint test this flag before they touch the
  // statistic lists, which are null in such a report.
  r->computed_ = false;
  return r;
}

TTRZReport::~TTRZReport() = default;

// Gives 0 when there is no manager or no swing at that index.
TDateTime TTRZReport::PrimaryDate(int32_t index) const
{
  TSwingPoint s;
  if (manager_ && manager_->PrimarySwing(index, s) && s.Exists())
    return s.Bar->Date;
  return 0;
}

// Compares the swing numbers, not positions in the list, since Build has sorted the list by date.
bool TTRZReport::HasPivotIndex(int32_t i) const
{
  if (!pivots_)
    return false;
  for (int32_t k = 0; k < pivots_->Count(); ++k)
    if (pivots_->Object(k)->Index == i)
      return true;
  return false;
}

// A swing of the other kind than the pivot ends a retracement, measured from the swing before it.
// One of the same kind is the middle of an alternate, measured from the swing before to the swing
// after. With a low as pivot and the set 1 H, 2 L, 3 H, swings 1 and 3 give retracements, and
// swing 2 gives one alternate from 1 to 3.
void TTRZReport::Build()
{
  if (!pivots_ || pivots_->Count() == 0)
    return;
  pivots_->SortByDate();
  // The manager is not null here, as pivots_ is only filled after the constructor has tested it.
  const TPivotInfo from(PivotIndex, manager_->PrimarySeries(), *manager_);
  for (int32_t k = 0; k < pivots_->Count(); ++k) {
    const TPivotInfo& s = *pivots_->Object(k);
    if (s.Kind != PivotKind) {
      auto stat = std::make_unique<TTRZSwingStat>(View(), from, s);
      stat->StartDate = PrimaryDate(s.Index - 1);
      stat->EndDate = s.Date;
      retracement_->Add(std::move(stat));
    } else if (HasPivotIndex(s.Index + 1)) {
      auto stat = std::make_unique<TTRZSwingStat>(View(), from, s);
      stat->StartDate = PrimaryDate(s.Index - 1);
      stat->EndDate = PrimaryDate(s.Index + 1);
      alternate_->Add(std::move(stat));
    }
  }
  retracement_->SortByValue();
  retracement_->ComputeBounds();
  alternate_->SortByValue();
  alternate_->ComputeBounds();
}

bool TTRZReport::CalendarDays() const { return View() && View()->State().CalendarDays(); }

// With calendar days, or without a chart, n is added to the pivot's date. Otherwise n counts bars:
// from bar 200 with n = 10 the result is the date of bar 210.
TDateTime TTRZReport::ProjectedDate(int32_t n) const
{
  if (CalendarDays() || !View() || !View()->Chart())
    return PivotDate + n;
  return View()->Chart()->Bar(PivotBar + n).Date;
}

// The same choice of units as ProjectedDate, but counted from the previous pivot, because an
// alternate duration spans two swings.
TDateTime TTRZReport::AlternateDate(int32_t n) const
{
  if (CalendarDays() || !View() || !View()->Chart())
    return PreviousPivotDate + n;
  return View()->Chart()->Bar(PreviousPivotBar + n).Date;
}

bool TTRZReport::ComputeZoneDates()
{
  // If either list lacks bounds, none of the dates change, so the two zones are never updated
  // separately.
  if (!computed_ || !retracement_ || !alternate_ || !retracement_->HasBounds() || !alternate_->HasBounds())
    return false;
  RetraceMin = ProjectedDate(retracement_->Lower()->Value());
  RetraceMax = ProjectedDate(retracement_->Upper()->Value());
  RetraceMedian = ProjectedDate(retracement_->Median()->Value());
  AlternateMin = AlternateDate(alternate_->Lower()->Value());
  AlternateMax = AlternateDate(alternate_->Upper()->Value());
  AlternateMedian = AlternateDate(alternate_->Median()->Value());
  ComputeOverlap();
  return true;
}

// The overlap runs from the later start to the earlier end. Ranges 100 to 110 and 105 to 120 give
// 105 to 110. Ranges 100 to 104 and 105 to 120 give start 105 and end 104, which Overlaps reports
// as no overlap, as it does a single shared date.
void TTRZReport::ComputeOverlap()
{
  OverlapEnd = std::min(RetraceMax, AlternateMax);
  OverlapStart = std::max(RetraceMin, AlternateMin);
}

// The report covers the painted area of its pane, and has an empty one at 0 without a pane.
int TTRZReport::GetLeft() const { return pane_ ? pane_->PaintLeft() : 0; }
int TTRZReport::GetTop() const { return pane_ ? pane_->PaintTop() : 0; }
int TTRZReport::GetRight() const { return pane_ ? pane_->PaintLeft() + pane_->PaintWidth() : 0; }
int TTRZReport::GetBottom() const { return pane_ ? pane_->PaintTop() + pane_->PaintHeight() : 0; }

void TTRZReport::WriteElementAttributes(pugi::xml_node& element) const
{
  // A pane never painted (a hidden tab) still saves the zone its swings give.
  const_cast<TTRZReport*>(this)->ComputeZoneDates();
  const TDateTime dates[6] = {RetraceMin, RetraceMax, RetraceMedian, AlternateMin, AlternateMax, AlternateMedian};
  for (int i = 0; i < 6; ++i)
    XmlSetAttrFloat(element, kDateNames[i], double(dates[i]));
}

// A value that is not finite becomes 1.0, the members' initial value. The overlap is not stored,
// so it is derived again once all six dates are in.
void TTRZReport::ReadElementAttributes(const pugi::xml_node& element)
{
  TDateTime* dates[6] = {&RetraceMin, &RetraceMax, &RetraceMedian, &AlternateMin, &AlternateMax, &AlternateMedian};
  for (int i = 0; i < 6; ++i) {
    const double v = XmlAttrFloat(element, kDateNames[i], 1.0);
    *dates[i] = std::isfinite(v) ? v : 1.0;
  }
  ComputeOverlap();
}

// The properties flag is cleared first, so each early return leaves it off. It is set only for a
// computed report with its bounds. One read from a workspace is drawn with the flag off.
void TTRZReport::Paint(QPainter& painter)
{
  SetHasProperties(false);
  if (!View())
    return;
  if (computed_) {
    if (!retracement_->Lower() || !retracement_->Upper() || !alternate_->Lower() || !alternate_->Upper())
      return;
    SetHasProperties(true);
    ComputeZoneDates();
  }
  Draw(painter);
}

void TTRZReport::Draw(QPainter& painter)
{
  ComputeOverlap();
  const bool overlap = Overlaps();
  // A twentieth of an inch in device pixels, rounded down: 96 dpi gives 4, so the bars lie 4
  // pixels above and below the middle.
  const int t = painter.device()->logicalDpiY() / 20;
  const int mid = (GetTop() + GetBottom()) / 2;
  const int y1 = mid - t;
  const int y2 = mid + t;
  TChartView& v = *View();
  const TChart* chart = v.Chart();
  auto text = [chart](TDateTime d) { return chart ? chart->DateText(d) : QString::number(d); };

  painter.save();
  QFont font(QStringLiteral("Tahoma"));
  font.setPointSize(7);
  painter.setFont(font);
  const QFontMetrics fm(font, painter.device());
  int x = GetLeft() + 7;
  const int baseline = GetTop() + fm.ascent();
  // Each piece moves x on by its own width, so the pieces follow one another in the order of the
  // calls.
  auto write = [&](const QColor& colour, const QString& s) {
    painter.setPen(colour);
    painter.drawText(x, baseline, s);
    x += fm.horizontalAdvance(s);
  };
  write(Qt::black, QStringLiteral("TRZ  "));
  write(kPurple, text(RetraceMin) + QStringLiteral("--") + text(RetraceMax));
  if (overlap)
    write(Qt::black, QStringLiteral("  ") + text(OverlapStart) + QStringLiteral("--") + text(OverlapEnd));
  write(kTeal, QStringLiteral("  ") + text(AlternateMin) + QStringLiteral("--") + text(AlternateMax));

  // The rectangle is drawn before the two bars, so that they stay visible along its upper and
  // lower edges.
  if (overlap) {
    painter.setPen(QPen(kSilver, 1));
    painter.setBrush(kSilver);
    painter.drawRect(QRect(QPoint(v.DateToPixel(OverlapStart), y1), QPoint(v.DateToPixel(OverlapEnd), y2)));
  }
  painter.setPen(QPen(kPurple, 2));
  painter.drawLine(v.DateToPixel(RetraceMin), y1, v.DateToPixel(RetraceMax), y1);
  // The median ticks point away from the overlap: up from the retracement bar and, below, down
  // from the alternate bar.
  painter.drawLine(v.DateToPixel(RetraceMedian), y1, v.DateToPixel(RetraceMedian), y1 - t);
  painter.setPen(QPen(kTeal, 2));
  painter.drawLine(v.DateToPixel(AlternateMin), y2, v.DateToPixel(AlternateMax), y2);
  painter.drawLine(v.DateToPixel(AlternateMedian), y2, v.DateToPixel(AlternateMedian), y2 + t);
  painter.restore();
}

QString TTRZReport::ChartName() const
{
  const TChart* chart = View() ? View()->Chart() : nullptr;
  return chart ? chart->GetName().left(60) : QString();
}

QString TTRZReport::SwingFileName() const { return manager_ ? manager_->PrimaryName().left(24) : QString(); }

QString TTRZReport::PivotSetName() const { return ZoneSetName(PivotSet); }

QString TTRZReport::PivotDateText() const
{
  const TChart* chart = View() ? View()->Chart() : nullptr;
  return chart ? chart->BarLongDateText(PivotBar) : QString();
}

QString TTRZReport::PreviousPivotDateText() const
{
  const TChart* chart = View() ? View()->Chart() : nullptr;
  return chart ? chart->BarLongDateText(PreviousPivotBar) : QString();
}

// Uses the same test as ProjectedDate, so the text format goes with the unit the zone was counted
// in.
QString TTRZReport::ZoneDateText(TDateTime date) const
{
  if (CalendarDays() || !View() || !View()->Chart())
    return FormatDateTime(QStringLiteral("dd-mmm-yy"), date);
  return View()->Chart()->MediumDateText(date);
}
