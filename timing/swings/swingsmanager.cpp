/*
 * Answers questions about swing series: which are selected, which swing lies near a bar, and how
 * large and long the legs are; it also paints them in the chart box. Swings are read by series and
 * index through GetSwing, and the index searches feed the range, ratio and percentage methods.
 * AttachChart links chart and manager both ways and runs Init, which loads the data and, the first
 * time, picks the default series. Many methods work on primarySeries_, where -1 stands for none,
 * and the plain base operations return neutral values or do nothing.
 */
#include "timing/swings/swingsmanager.h"

#include <QUuid>
#include <cmath>
#include <limits>

#include "chart/box/chartbox.h"
#include "chart/box/paintcontext.h"
#include "chart/view/qvstate.h"
#include "core/data/chart.h"
#include "core/files/xmlattr.h"
#include "core/store/recordstore.h"
#include "drawing/tools/text/texttools.h"
#include "timing/stats/swstats.h"

namespace {

// One asker shared by all managers. As a local static it is built on first use, so it may be set
// during start-up whatever the order of initialisation.
TSwingsManager::TSwingNameAsker& NameAsker()
{
  static TSwingsManager::TSwingNameAsker asker;
  return asker;
}

constexpr TColor kSeriesColours[] = {0x808080, 0x800000, 0x000080, 0x00FF00, 0xFF00FF, 0x800080};

}  // namespace

TSwingsManager::TSwingsManager(TQvChartBox* box, TQvState* state) : state_(state), box_(box) {}

TSwingsManager::~TSwingsManager()
{
  // The chart may have been given another manager since; only a link that still points here is
  // cleared, or the chart would lose its new one.
  if (chart_ && chart_->SwingsManager() == this)
    chart_->SetSwingsManager(nullptr);
}

void TSwingsManager::SetSwingNameAsker(TSwingNameAsker asker)
{
  NameAsker() = std::move(asker);
}

// ---- degrees

TDegreeInfo* TSwingsManager::Degree(int32_t n)
{
  // Degrees count from 1 and entry 0 is never handed out. With four entries, 1 to 3 are found and
  // anything else gives null.
  return n >= 1 && n < int32_t(degrees_.size()) ? &degrees_[size_t(n)] : nullptr;
}

const TDegreeInfo* TSwingsManager::Degree(int32_t n) const
{
  return n >= 1 && n < int32_t(degrees_.size()) ? &degrees_[size_t(n)] : nullptr;
}

void TSwingsManager::SizeDegrees(int32_t last)
{
  // One entry more than the last degree, for the unused entry 0: a last of 3 makes four entries, a
  // negative one makes one. Resizing can move the entries, so pointers from Degree must not be
  // kept across this call.
  degrees_.resize(size_t(std::max(last, 0) + 1));
}

// ---- base behaviour of the virtual operations

QString TSwingsManager::SeriesName(int32_t) const { return QString(); }

int32_t TSwingsManager::UpdateMinBars(int32_t n) const
{
  // Two limits apply: the series range and the size of the degree table. A series that fails
  // either one reads as 1, and the setter ignores it.
  const TDegreeInfo* d = IsValidSeries(n) ? Degree(n) : nullptr;
  return d ? d->UpdateMinBars : 1;
}

void TSwingsManager::SetUpdateMinBars(int32_t n, int32_t value)
{
  if (TDegreeInfo* d = IsValidSeries(n) ? Degree(n) : nullptr)
    d->UpdateMinBars = value;
}

double TSwingsManager::UpdatePct(int32_t n) const
{
  const TDegreeInfo* d = IsValidSeries(n) ? Degree(n) : nullptr;
  return d ? d->UpdatePct : 1.0;
}

void TSwingsManager::SetUpdatePct(int32_t n, double value)
{
  if (TDegreeInfo* d = IsValidSeries(n) ? Degree(n) : nullptr)
    d->UpdatePct = value;
}

int32_t TSwingsManager::PrimaryMinBars() const { return 1; }
int32_t TSwingsManager::ReferenceMinBars() const { return 1; }
float TSwingsManager::PrimarySwingFraction() const { return 1.0f; }
float TSwingsManager::ReferenceSwingFraction() const { return 1.0f; }
bool TSwingsManager::PrimaryUseCloses() const { return false; }
bool TSwingsManager::ReferenceUseCloses() const { return false; }
bool TSwingsManager::SeriesIsATR(int32_t) const { return false; }
int32_t TSwingsManager::SeriesMinBars(int32_t) const { return 1; }
int32_t TSwingsManager::SeriesATRLength(int32_t) const { return 1; }
double TSwingsManager::SeriesATRFactor(int32_t) const { return 1.0; }
void TSwingsManager::SetSeriesMinBars(int32_t, int32_t) {}
void TSwingsManager::SetSeriesATRLength(int32_t, int32_t) {}
void TSwingsManager::SetSeriesATRFactor(int32_t, double) {}
bool TSwingsManager::CanSave(bool) const { return true; }

void TSwingsManager::WriteXmlAttributes(pugi::xml_node& element) const
{
  // The flags and ids are written for the element's readers; ReadXmlAttributes here takes back
  // only the two degrees.
  XmlSetAttrStr(element, "hasPrimary", HasPrimary() ? QStringLiteral("1") : QStringLiteral("0"));
  XmlSetAttrInt(element, "primaryId", PrimaryId());
  XmlSetAttrStr(element, "hasReference", HasReference() ? QStringLiteral("1") : QStringLiteral("0"));
  XmlSetAttrInt(element, "referenceId", ReferenceId());
  XmlSetAttrInt(element, "primaryDegree", primarySeries_);
  XmlSetAttrInt(element, "referenceDegree", referenceSeries_);
}

void TSwingsManager::ReadXmlAttributes(const pugi::xml_node& element)
{
  // -1 for none; no chart has more than a hundred swing degrees.
  primarySeries_ = XmlAttrIntIn(element, "primaryDegree", -1, -1, 100);
  referenceSeries_ = XmlAttrIntIn(element, "referenceDegree", -1, -1, 100);
}

int TSwingsManager::Kind() const { return kBaseKind; }

void TSwingsManager::SelectSeries(int which, int32_t n)
{
  if (which == 1)
    SelectPrimary(n);
  else if (which == 2)
    SelectReference(n);
}

bool TSwingsManager::IsValidSeries(int32_t n) const
{
  // When the last series is below the first, no number is valid and loops over the series do not
  // run.
  return FirstSeries() <= n && n <= LastSeries();
}

void TSwingsManager::UpdateOnNewBars() {}
void TSwingsManager::TrimToDates(TDateTime, TDateTime) {}

char TSwingsManager::SeriesBarType(int32_t) const
{
  return chart_ ? chart_->Interval() : 'D';
}

bool TSwingsManager::PrimaryChanged() const { return false; }
bool TSwingsManager::ReferenceChanged() const { return false; }
void TSwingsManager::ClearChanged() {}
int32_t TSwingsManager::FirstSwingIndex(int32_t) const { return 1; }
bool TSwingsManager::PrimaryModified() const { return false; }
bool TSwingsManager::ReferenceModified() const { return false; }
void TSwingsManager::SaveScenario(int32_t) {}
void TSwingsManager::LoadSet(int32_t, int32_t, int32_t) {}
int32_t TSwingsManager::SavePrimaryAs(const QString&, bool) { return 0; }
int32_t TSwingsManager::SaveReferenceAs(const QString&, bool) { return 0; }
void TSwingsManager::SavePrimary() {}
void TSwingsManager::SaveReference() {}
bool TSwingsManager::PrimaryStored() const { return false; }
bool TSwingsManager::ReferenceStored() const { return false; }
void TSwingsManager::ApplyDefinition(int32_t, char, bool, const TSwingParams&) {}
void TSwingsManager::EditPivot(QChar, bool, const TBar&) {}
void TSwingsManager::LoadAsCopy(bool, int32_t) {}
bool TSwingsManager::IsPivotBar(bool, const TBar&) const { return false; }
void TSwingsManager::TogglePivot(bool, const TBar&, float) {}

int32_t TSwingsManager::ATRLength() const
{
  // One length stands for the whole set: it is read from the first series, and SetATRLength gives
  // the new value to every series.
  return SeriesATRLength(FirstSeries());
}

void TSwingsManager::SetATRLength(int32_t value)
{
  for (int32_t n = FirstSeries(); n <= LastSeries(); ++n)
    SetSeriesATRLength(n, value);
}

void TSwingsManager::SaveAsDefault() {}
void TSwingsManager::UseDefault() {}

// ---- services

void TSwingsManager::AttachChart(TChart* chart)
{
  // Set before Init, so that the loading and the choice of defaults already find the chart. Init
  // runs for a null chart too.
  chart_ = chart;
  if (chart)
    chart->SetSwingsManager(this);
  Init();
}

void TSwingsManager::DetachChart()
{
  if (chart_ && chart_->SwingsManager() == this)
    chart_->SetSwingsManager(nullptr);
  chart_ = nullptr;
}

void TSwingsManager::Init()
{
  Load();
  // Load runs at each attachment, but the defaults are taken only once, so attaching again keeps
  // the selected series. It comes first so that DefaultSeries can look at loaded data. Values it
  // leaves untouched stay -1, no series.
  if (!initialised_) {
    int32_t p = -1, r = -1;
    DefaultSeries(p, r);
    primarySeries_ = p;
    referenceSeries_ = r;
  }
  initialised_ = true;
}

TColor TSwingsManager::SeriesUpColour(int32_t n) const
{
  // Only the primary series has a colour of its own for rising swings; the others use one colour
  // both ways.
  if (n == primarySeries_ && box_)
    return box_->Colors().SwingUp;
  return SeriesColour(n);
}

TColor TSwingsManager::SeriesColour(int32_t n) const
{
  // The selected series come before the table, so a degree changes colour when it is selected. A
  // series that is both primary and reference counts as primary.
  if (n == primarySeries_)
    return box_ ? box_->Colors().SwingDown : TChartColors().SwingDown;
  if (n == referenceSeries_)
    return box_ ? box_->Colors().ReferenceSwing : TChartColors().ReferenceSwing;
  // The table starts at 0 and the series at 1: series 4 takes entry 3. Numbers outside 1 to 6 are
  // drawn black.
  if (n >= 1 && n <= 6)
    return kSeriesColours[n - 1];
  return clBlack;
}

bool TSwingsManager::SwingsShown() const
{
  return state_ && state_->SwingsShown();
}

void TSwingsManager::SetSwingsShown(bool show)
{
  if (!state_)
    return;
  if (show)
    state_->ShowSwings();
  else
    state_->HideSwings();
}

bool TSwingsManager::SeriesViewed(int32_t n) const
{
  const TDegreeInfo* d = IsValidSeries(n) ? Degree(n) : nullptr;
  return d && d->Viewed;
}

void TSwingsManager::ViewSeries(int32_t n)
{
  if (TDegreeInfo* d = IsValidSeries(n) ? Degree(n) : nullptr)
    d->Viewed = true;
}

void TSwingsManager::HideSeries(int32_t n)
{
  if (TDegreeInfo* d = IsValidSeries(n) ? Degree(n) : nullptr)
    d->Viewed = false;
}

TSwingPoint TSwingsManager::MakeSwing(int32_t barNo, bool isHigh, bool onCloses) const
{
  TSwingPoint p;
  if (!chart_)
    return p;
  const TBar& bar = chart_->Bar(barNo);
  // The point refers to the chart's bar and holds no copy, so it must not be used after that bar
  // has gone.
  p.Bar = &bar;
  p.Kind = isHigh ? QChar('H') : QChar('L');
  // The kind stays high or low even when closes are used. A high on a bar with High 12 and Close
  // 11 gets kind H, price type C and price 11.
  p.PriceType = onCloses ? QChar('C') : p.Kind;
  p.Price = onCloses ? bar.Close : (isHigh ? bar.High : bar.Low);
  return p;
}

// ---- painting

void TSwingsManager::PaintSeries(TPaintContext& canvas, int32_t n, int penWidth, TColor downColour,
                                 TColor upColour) const
{
  if (!box_ || !chart_ || !IsValidSeries(n) || !SwingsShown())
    return;
  try {
    const int32_t first = FirstSwingIndex(n);
    const int32_t last = LastSwingIndex(n);
    TSwingPoint s = GetSwing(n, first);
    if (!s.Exists())
      return;
    box_->PushPen(&canvas);
    QPen pen = canvas.Painter().pen();
    pen.setWidth(penWidth);
    pen.setStyle(Qt::SolidLine);
    canvas.Painter().setPen(pen);
    bool down = false;
    // PivotX answers -1 for a bar without a place in the box. The pen then stays up and the next
    // swing that can be placed starts a new line.
    float x = box_->PivotX(*s.Bar);
    if (x != -1)
      down = box_->MoveToChart(canvas, x, s.Price);
    // down tells whether a line may be drawn from the previous point. A gap breaks the line and is
    // not bridged: with swings 1, 2, 4, 5 present and 3 missing, the lines are 1 to 2 and 4 to 5.
    for (int32_t i = first + 1; i <= last; ++i) {
      // Caught for each swing, so that one failing swing breaks the line but does not end the
      // painting.
      try {
        s = GetSwing(n, i);
        if (!s.Exists()) {
          down = false;
          continue;
        }
        // The colour belongs to the line ending at this swing: a line into a high is a rise.
        pen.setColor(ColorToQColor(s.IsHigh() ? upColour : downColour));
        canvas.Painter().setPen(pen);
        x = box_->PivotX(*s.Bar);
        if (x == -1)
          down = false;
        else if (down)
          down = box_->LineToChart(canvas, x, s.Price);
        else
          down = box_->MoveToChart(canvas, x, s.Price);
      } catch (const std::exception&) {
        down = false;
      }
    }
    box_->PopPen(&canvas);
  } catch (const std::exception&) {
  }
}

void TSwingsManager::PaintSwings(TPaintContext& canvas) const
{
  for (int32_t n = FirstSeries(); n <= LastSeries(); ++n) {
    const bool primary = n == primarySeries_;
    const bool reference = n == referenceSeries_;
    // The primary and reference series are drawn without being marked as viewed; other degrees
    // need both the mark and showsMarkedDegrees_.
    if (!primary && !reference && !(showsMarkedDegrees_ && SeriesViewed(n)))
      continue;
    // A series selected as both gets the primary's width of 2, because that is tested first.
    const int width = primary ? 2 : (reference ? 4 : 1);
    PaintSeries(canvas, n, width, SeriesColour(n), SeriesUpColour(n));
  }
}

// ---- searches

// The swings of a series lie in date order (their bars' dates never fall), so
// the searches halve the index range.
namespace {

TDateTime SwingDate(const TSwingsManager& m, int32_t n, int32_t i)
{
  const TSwingPoint s = m.GetSwing(n, i);
  // A missing swing sorts behind every real date, so the searches treat it as lying past the end
  // and the distance test in NearestSwing never picks it.
  return s.Exists() ? s.Bar->Date : std::numeric_limits<TDateTime>::infinity();
}

// The first index in first .. last whose swing is dated at or after the date
// (after it, when strictly), or last + 1.
int32_t FirstSwingFrom(const TSwingsManager& m, int32_t n, int32_t first, int32_t last, TDateTime date,
                       bool strictly)
{
  // hi starts one past the end, which is the answer when nothing qualifies and is never read. For
  // indices 1 to 4 dated 10, 20, 20, 30 and the date 20, the plain search gives 2 and the strict
  // one gives 4.
  int32_t lo = first, hi = last + 1;
  while (lo < hi) {
    const int32_t mid = lo + (hi - lo) / 2;
    const TDateTime d = SwingDate(m, n, mid);
    if (strictly ? d > date : d >= date)
      hi = mid;
    else
      lo = mid + 1;
  }
  return lo;
}

}  // namespace

int32_t TSwingsManager::NearestSwing(int32_t n, const TBar& bar) const
{
  // The nearest is the first swing at or after the bar or the first of the
  // swings on the date just before it; the earlier wins a tie.
  const int32_t first = FirstSwingIndex(n), last = LastSwingIndex(n);
  // 0 means no swing; callers must check the point they then read.
  if (last < first)
    return 0;
  const int32_t after = FirstSwingFrom(*this, n, first, last, bar.Date, false);
  int32_t best = 0;
  // Also the limit of the search: when the swings on both sides are 10000 or more away in date,
  // the result stays 0.
  double dist = 10000;
  if (after > first) {
    const TDateTime d = SwingDate(*this, n, after - 1);
    // Several swings can share a date, so a second search goes back to the first of them. With
    // dates 10, 10, 20 and a bar at 12, after is 3 and before becomes 1; the distance 2 beats 8,
    // so the answer is 1.
    const int32_t before = FirstSwingFrom(*this, n, first, after - 1, d, false);
    if (bar.Date - d < dist) {
      dist = bar.Date - d;
      best = before;
    }
  }
  if (after <= last) {
    const double d = SwingDate(*this, n, after) - bar.Date;
    if (d < dist)
      best = after;
  }
  return best;
}

int32_t TSwingsManager::SwingBefore(int32_t n, const TBar& bar) const
{
  // The nearest swing may lie on either side, so one at or after the bar is stepped back. With
  // swings dated 10 and 20 and a bar at 18, the nearest is 2 and the result 1. The limit at the
  // first index means the result can still lie at or after the bar when nothing precedes it.
  int32_t k = NearestSwing(n, bar);
  const TSwingPoint s = GetSwing(n, k);
  if (s.Exists() && s.Bar->Date >= bar.Date)
    --k;
  return std::max(k, FirstSwingIndex(n));
}

int32_t TSwingsManager::SwingAfter(int32_t n, const TBar& bar) const
{
  // The mirror of SwingBefore, held at the last index; for a bar behind all swings the result is
  // therefore the last swing, which is not after it.
  int32_t k = NearestSwing(n, bar);
  const TSwingPoint s = GetSwing(n, k);
  if (s.Exists() && s.Bar->Date <= bar.Date)
    ++k;
  return std::min(k, LastSwingIndex(n));
}

int32_t TSwingsManager::LastSwingBefore(int32_t n, const TBar& bar) const
{
  const int32_t first = FirstSwingIndex(n), last = LastSwingIndex(n);
  if (last < first)
    return 1;
  const int32_t after = FirstSwingFrom(*this, n, first, last, bar.Date, false);
  // The index before the first swing at or after the bar is the last one dated earlier. 1 is also
  // the answer when there is none, so it does not prove that a swing precedes the bar.
  return after > first ? after - 1 : 1;
}

int32_t TSwingsManager::FirstSwingAfter(int32_t n, const TBar& bar) const
{
  const int32_t first = FirstSwingIndex(n), last = LastSwingIndex(n);
  if (last < first)
    return last;
  // Searches strictly, so a swing on the bar's own date is passed over. When no swing follows, the
  // last index is returned.
  return std::min(FirstSwingFrom(*this, n, first, last, bar.Date, true), last);
}

bool TSwingsManager::IsValidSwingIndex(int32_t n, int32_t i) const
{
  return FirstSwingIndex(n) <= i && i <= LastSwingIndex(n);
}

int32_t TSwingsManager::FirstVisibleBar() const
{
  return box_ ? box_->FirstVisibleBar() : 1;
}

int32_t TSwingsManager::LastVisibleBar() const
{
  return box_ ? box_->LastVisibleBar() : 1;
}

bool TSwingsManager::VisibleSwingRange(int32_t n, bool trimLast, int32_t& first, int32_t& last) const
{
  // On false, first and last are not touched; callers set them beforehand.
  if (!IsValidSeries(n) || !chart_)
    return false;
  const int32_t fv = FirstVisibleBar();
  const int32_t lv = LastVisibleBar();
  first = NearestSwing(n, chart_->Bar(fv));
  TSwingPoint s = GetSwing(n, first);
  // The nearest swing can lie just outside the view, so each end is moved inwards. With bars 50 to
  // 90 visible and swings at 45, 60 and 95, both ends come to the swing at 60. When no swing is
  // visible, first can end up above last while the result is still true.
  if (s.Exists() && s.Bar->Number < fv)
    ++first;
  last = NearestSwing(n, chart_->Bar(lv));
  s = GetSwing(n, last);
  if (s.Exists() && s.Bar->Number > lv)
    --last;
  // Leaves out the series' final swing, which is still open, even when it is in view.
  if (trimLast && last == LastSwingIndex(n))
    --last;
  return true;
}

bool TSwingsManager::PrimarySwing(int32_t i, TSwingPoint& point) const
{
  if (!HasPrimary())
    return false;
  // True says only that a primary series is selected; the point itself may still not exist.
  point = GetSwing(primarySeries_, i);
  return true;
}

bool TSwingsManager::ReferenceSwing(int32_t i, TSwingPoint& point) const
{
  if (!HasReference())
    return false;
  point = GetSwing(referenceSeries_, i);
  return true;
}

TSwingPoint TSwingsManager::FirstPrimarySwing() const
{
  TSwingPoint p;
  PrimarySwing(FirstPrimarySwingIndex(), p);
  return p;
}

TSwingPoint TSwingsManager::LastPrimarySwing() const
{
  TSwingPoint p;
  PrimarySwing(LastPrimarySwingIndex(), p);
  return p;
}

TSwingPoint TSwingsManager::PrimarySwingNearBar(const TBar& bar) const
{
  TSwingPoint p;
  PrimarySwing(NearestPrimarySwing(bar), p);
  return p;
}

TSwingPoint TSwingsManager::PrimarySwingBeforeMarker(const TBar& bar) const
{
  TSwingPoint p;
  PrimarySwing(LastSwingBefore(primarySeries_, bar), p);
  return p;
}

TSwingPoint TSwingsManager::PrimarySwingAfterMarker(const TBar& bar) const
{
  TSwingPoint p;
  PrimarySwing(FirstSwingAfter(primarySeries_, bar), p);
  return p;
}

bool TSwingsManager::SwingNBeforeMarker(const TBar& bar, int32_t n, int32_t& swingBar) const
{
  try {
    // The count is offset by two. If swing 8 is the last before the bar, n = 2 gives 8, n = 3
    // gives 7 and n = 1 gives 9, the swing after it. swingBar is written only on success.
    const int32_t i = LastSwingBefore(primarySeries_, bar) - n + 2;
    if (!IsValidSwingIndex(primarySeries_, i))
      return false;
    const TSwingPoint s = GetSwing(primarySeries_, i);
    if (!s.Exists())
      return false;
    swingBar = s.Bar->Number;
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

TSwingPoint TSwingsManager::SwingBack(int32_t n, int32_t k) const
{
  // k = 0 is the last swing and k = 1 the one before it; the index is not checked here.
  return GetSwing(n, LastSwingIndex(n) - k);
}

TSwingPoint TSwingsManager::FirstVisibleReferenceSwing() const
{
  int32_t first = 0, last = 0;
  if (!VisibleSwingRange(referenceSeries_, true, first, last))
    return TSwingPoint();
  return GetSwing(referenceSeries_, first);
}

// ---- measures

bool TSwingsManager::AddSwingLabels(bool lows, bool highs, TBarLabelSet& labelSet,
                                    TChartView* view) const
{
  return LabelSwingPivots(*this, labelSet, view, lows, highs);
}

std::unique_ptr<TPivotInfoList> TSwingsManager::PivotInfoList(int kind, bool useReference) const
{
  // Null means there is no primary series, while an empty list means that the reference swings
  // bounding the view were not found.
  if (!HasPrimary())
    return nullptr;
  int32_t first = 0, last = 0;
  if (HasReference() && useReference) {
    int32_t rf = 0, rl = 0;
    VisibleSwingRange(referenceSeries_, false, rf, rl);
    const TSwingPoint a = GetSwing(referenceSeries_, rf);
    const TSwingPoint b = GetSwing(referenceSeries_, rl);
    if (!a.Exists() || !b.Exists())
      return std::make_unique<TPivotInfoList>();
    // The visible stretch of the reference series is carried over to the primary one by taking the
    // primary swings nearest its two end bars.
    first = NearestSwing(primarySeries_, *a.Bar);
    last = NearestSwing(primarySeries_, *b.Bar);
    // Drops the open last swing, as trimLast does in the other branch.
    if (last == LastSwingIndex(primarySeries_))
      --last;
  } else {
    VisibleSwingRange(primarySeries_, true, first, last);
  }
  if (kind == 1)
    return TPivotInfoList::CreateBullSegments(first, *this, last);
  if (kind == 2)
    return TPivotInfoList::CreateBearSegments(first, *this, last);
  return std::make_unique<TPivotInfoList>(first, primarySeries_, *this, last);
}

bool TSwingsManager::LegRatios(const TBar& bar, bool calendarDays, bool onCloses, int32_t f, int32_t d,
                               int32_t c, int32_t a, double& priceRatio, double& timeRatio) const
{
  if (!chart_)
    return false;
  try {
    // Legs are given as offsets back from the bar: 1 is the swing before it, 2 the one before
    // that, and 0 as a leg's end is the bar itself. With SwingBefore at 5, h is 6 and offset 1
    // leads to swing 5.
    const int32_t h = SwingBefore(primarySeries_, bar) + 1;
    // Keeps every index h - offset from going below zero.
    if (h < f || h < d || h < c || h < a)
      return false;
    struct TEnd {
      TDateTime date;
      float close, high, low;
      bool high_;
    };
    auto swingEnd = [&](int32_t i, TEnd& e) {
      const TSwingPoint s = GetSwing(primarySeries_, i);
      if (!s.Exists())
        return false;
      e = {s.Bar->Date, s.Bar->Close, s.Bar->High, s.Bar->Low, s.IsHigh()};
      return true;
    };
    auto barEnd = [&](TEnd& e) {
      // Only the kind of a leg's start is read, so the flag has no effect for the bar, which can
      // only be an end.
      e = {bar.Date, bar.Close, bar.High, bar.Low, false};
      return true;
    };
    auto leg = [&](int32_t from, int32_t to, double& size, double& duration) {
      TEnd s, e;
      if (!swingEnd(h - from, s))
        return false;
      if (!(to == 0 ? barEnd(e) : swingEnd(h - to, e)))
        return false;
      // Measured either in calendar time or as the difference of the two bar numbers.
      duration = calendarDays ? e.date - s.date : double(chart_->BarOfDate(e.date) - chart_->BarOfDate(s.date));
      // The start's kind sets the direction, and the end supplies the opposite extreme whatever
      // its own kind. From a high of 20 to a bar with a low of 14 the size is 6; against an
      // earlier leg from 10 to 20 the price ratio is 0.6.
      if (onCloses)
        size = std::fabs(double(e.close) - double(s.close));
      else if (s.high_)
        size = std::fabs(double(e.low) - double(s.high));
      else
        size = std::fabs(double(e.high) - double(s.low));
      return true;
    };
    double size1, dur1, size2, dur2;
    if (!leg(f, d, size1, dur1) || !leg(c, a, size2, dur2))
      return false;
    // The second leg is the divisor of both ratios. The outputs are written only after this test,
    // so a false result leaves them as they were.
    if (size2 == 0 || dur2 == 0)
      return false;
    priceRatio = size1 / size2;
    timeRatio = dur1 / dur2;
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

void TSwingsManager::RatiosAtBar(int32_t n, int32_t barNo, double& retracement, double& alternate) const
{
  retracement = 0;
  alternate = 0;
  if (!chart_)
    return;
  try {
    const int32_t d = LastSwingBefore(n, chart_->Bar(barNo));
    float p[4];
    for (int k = 0; k < 4; ++k) {
      // Takes four swings in a row: the last one before the bar, two earlier ones and the one that
      // follows. The bar thus lies in the leg from p[2] to p[3].
      const int32_t i = d - 2 + k;
      if (!IsValidSwingIndex(n, i))
        return;
      const TSwingPoint s = GetSwing(n, i);
      if (!s.Exists())
        return;
      p[k] = s.Price;
    }
    // Prices 10, 20, 14, 22 give move 8, prev 6 and alt 10, so the retracement is about 1.33 and
    // the alternate 0.8. A leg of size zero leaves its ratio at 0.
    const double move = std::fabs(double(p[3]) - double(p[2]));
    const double prev = std::fabs(double(p[2]) - double(p[1]));
    const double alt = std::fabs(double(p[1]) - double(p[0]));
    if (prev != 0)
      retracement = move / prev;
    if (alt != 0)
      alternate = move / alt;
  } catch (const std::exception&) {
  }
}

bool TSwingsManager::SwingAroundBar(int32_t n, int32_t barNo, int32_t& beforeBar, int32_t& afterBar) const
{
  // A single swing has no leg around the bar. False also means a leg that starts at a high, so
  // callers tell failure by beforeBar being -1.
  if (!chart_ || LastSwingIndex(n) - FirstSwingIndex(n) + 1 < 2) {
    beforeBar = -1;
    return false;
  }
  try {
    const int32_t d = LastSwingBefore(n, chart_->Bar(barNo));
    const TSwingPoint s = GetSwing(n, d);
    if (!s.Exists()) {
      beforeBar = -1;
      return false;
    }
    beforeBar = s.Bar->Number;
    const TSwingPoint next = IsValidSwingIndex(n, d + 1) ? GetSwing(n, d + 1) : TSwingPoint();
    // -1 when the bar lies behind the last swing; the leg is then still open.
    afterBar = next.Exists() ? next.Bar->Number : -1;
    return s.IsLow();
  } catch (const std::exception&) {
    beforeBar = -1;
    return false;
  }
}

bool TSwingsManager::SeriesSwingAtBar(int32_t n, int32_t barNo, int32_t& startBar, bool& startIsHigh,
                                      int32_t& endBar, bool& startIsLow) const
{
  if (!chart_)
    return false;
  try {
    // A bar on a swing belongs to the leg that ends there, because SwingBefore steps back from
    // equal dates. With swings at bars 10, 20 and 30, bar 20 gives 10 to 20; bar 10 gives the same
    // leg, as nothing precedes it.
    const int32_t c = SwingBefore(n, chart_->Bar(barNo));
    const TSwingPoint s = GetSwing(n, c);
    const TSwingPoint e = GetSwing(n, c + 1);
    if (!s.Exists() || !e.Exists())
      return false;
    startBar = s.Bar->Number;
    startIsHigh = s.IsHigh();
    startIsLow = !startIsHigh;
    endBar = e.Bar->Number;
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

bool TSwingsManager::SwingAtBar(int32_t barNo, int32_t& startBar, bool& startIsHigh, int32_t& endBar,
                                bool& startIsLow) const
{
  return SeriesSwingAtBar(primarySeries_, barNo, startBar, startIsHigh, endBar, startIsLow);
}

bool TSwingsManager::SeriesUseCloses(int32_t n) const
{
  if (n == primarySeries_)
    return PrimaryUseCloses();
  if (n == referenceSeries_)
    return ReferenceUseCloses();
  return false;
}

double TSwingsManager::SeriesSwingPercentAtBar(int32_t n, int32_t barNo) const
{
  int32_t startBar = 0, endBar = 0;
  bool startIsHigh = false, startIsLow = false;
  if (!SeriesSwingAtBar(n, barNo, startBar, startIsHigh, endBar, startIsLow))
    return 0;
  // Although the method is const, a leg found here also sets the mouse mode to mmDefault.
  if (state_)
    state_->SetMouseMode(mmDefault);
  const TBar& s = chart_->Bar(startBar);
  const TBar& e = chart_->Bar(endBar);
  double change = 0;
  // The change is relative to the start's price, and a start price of zero counts as no change.
  // From a high of 50 to a low of 40 it is -0.2, returned as 20.
  if (SeriesUseCloses(n))
    change = s.Close != 0 ? (double(e.Close) - s.Close) / s.Close : 0;
  else if (startIsHigh)
    change = s.High != 0 ? (double(e.Low) - s.High) / s.High : 0;
  else
    change = s.Low != 0 ? (double(e.High) - s.Low) / s.Low : 0;
  return std::fabs(change) * 100;
}

double TSwingsManager::SwingPercentAtBar(bool primary, int32_t barNo) const
{
  return SeriesSwingPercentAtBar(primary ? primarySeries_ : referenceSeries_, barNo);
}

void TSwingsManager::MinSwingSize(int32_t n, int32_t& minBars, double& minPct) const
{
  // Starting values and upper limits at once: a series whose swings are all larger, or an invalid
  // series, yields 50 bars and 50 percent.
  minBars = 50;
  minPct = 50.0;
  if (IsValidSeries(n)) {
    TPivotInfoList list(FirstSwingIndex(n), n, *this, LastSwingIndex(n));
    // The swing into the open last pivot is left out.
    for (int32_t i = 0; i < list.Count(); ++i) {
      const TPivotInfo* info = list.Object(i);
      if (info->Index == LastSwingIndex(n))
        continue;
      const double pct = std::fabs(double(info->PercentFromPrevious));
      if (pct < minPct)
        minPct = pct;
      if (info->BarsFromPrevious < minBars)
        minBars = info->BarsFromPrevious;
    }
  }
  // Rounds to two decimals: 3.14159 becomes 314.159, then 314, then 3.14.
  minPct = std::nearbyint(minPct * 100) / 100;
}

// ---- update parameters and saving

void TSwingsManager::SetPrimaryUpdateMinBars(int32_t v)
{
  if (HasPrimary())
    SetUpdateMinBars(primarySeries_, v);
}

void TSwingsManager::SetPrimaryUpdatePct(double v)
{
  if (HasPrimary())
    SetUpdatePct(primarySeries_, v);
}

void TSwingsManager::SetReferenceUpdateMinBars(int32_t v)
{
  if (HasReference())
    SetUpdateMinBars(referenceSeries_, v);
}

void TSwingsManager::SetReferenceUpdatePct(double v)
{
  if (HasReference())
    SetUpdatePct(referenceSeries_, v);
}

int32_t TSwingsManager::SaveTempSeries(bool primary, int32_t updateMinBars, double updatePct)
{
  const int32_t series = primary ? primarySeries_ : referenceSeries_;
  // Set before saving, so that the save below works with the new update values.
  SetUpdateMinBars(series, updateMinBars);
  SetUpdatePct(series, updatePct);
  // A name no stored file of this chart has, so that no user's file is
  // overwritten (and later deleted with the temporary one).
  const int32_t chartNo = chart_ ? chart_->ChartNo() : 0;
  QString name;
  // FindSwingsNo gives 0 for a name that is not in use, so the loop draws new random names until
  // one is free.
  do {
    name = (primary ? QStringLiteral("~tmp-pri-") : QStringLiteral("~tmp-ref-")) +
           QUuid::createUuid().toString(QUuid::Id128).left(12);
  } while (FindSwingsNo(chartNo, name) != 0);
  return primary ? SavePrimaryAs(name, true) : SaveReferenceAs(name, true);
}

int32_t TSwingsManager::SaveSeriesAs(bool primary)
{
  // -1 covers three cases: saving is not allowed, no asker has been set, or the asker returned an
  // empty name.
  if (!CanSave(primary) || !NameAsker())
    return -1;
  const QString name = NameAsker()(chart_ ? chart_->ChartNo() : 0);
  if (name.isEmpty())
    return -1;
  return primary ? SavePrimaryAs(name, false) : SaveReferenceAs(name, false);
}

void TSwingsManager::SetPrimaryDegree(int32_t n)
{
  // Leaves n as the only series on show: every view mark and the reference selection are cleared.
  // n is taken unchecked, and -1 selects none.
  for (TDegreeInfo& d : degrees_)
    d.Viewed = false;
  primarySeries_ = n;
  referenceSeries_ = -1;
}

void TSwingsManager::SaveToXml(pugi::xml_node& parent) const
{
  pugi::xml_node e = parent.append_child("swings");
  WriteXmlAttributes(e);
}

void TSwingsManager::LoadFromXml(const pugi::xml_node& element)
{
  ReadXmlAttributes(element);
}

const TSwingsManager* SwingsManagerOf(const TChart& chart)
{
  // Null when the chart has no manager or one of another type, so callers must test the result.
  return dynamic_cast<const TSwingsManager*>(chart.SwingsManager());
}

namespace {

// Bars count from 1, so 0 can stand for a missing swing.
int32_t BarOf(const TSwingPoint& p) { return p.Exists() ? p.Bar->Number : 0; }

}  // namespace

int32_t TSwingsManager::PrimaryPivotNear(const TBar& bar) const { return BarOf(PrimarySwingNearBar(bar)); }

int32_t TSwingsManager::FirstPrimaryPivot() const { return BarOf(FirstPrimarySwing()); }

int32_t TSwingsManager::LastPrimaryPivot() const { return BarOf(LastPrimarySwing()); }

int32_t TSwingsManager::PrimaryPivotBefore(const TBar& bar) const
{
  // When no primary swing precedes the bar, the search falls back to index 1, so the pivot
  // returned can lie at or after the bar.
  return BarOf(PrimarySwingBeforeMarker(bar));
}

int32_t TSwingsManager::PrimaryPivotAfter(const TBar& bar) const
{
  // Falls back to the last primary swing when none follows, so the result can be a pivot at or
  // before the bar.
  return BarOf(PrimarySwingAfterMarker(bar));
}
