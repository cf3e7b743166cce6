/*
 * Loads the bars of a second chart record, finds which of them fall on the main chart's visible
 * dates, and gives them a price scale of their own. The order of calls matters: SetVisibleRange
 * sets the range that GetHighLow measures, and that high and low go into SetScale. ShiftPrice
 * takes its step from the scale SetScale left behind. The list owns its overlays, while the main
 * chart is only pointed to. Shifts, switches and the record's number and first date go to XML, and
 * loading reads the bars afresh from the record.
 */
#include "chart/box/chartoverlay.h"

#include <algorithm>
#include <cmath>

#include "core/data/chart.h"
#include "core/files/xmlattr.h"
#include "core/log/log.h"

namespace {

constexpr double kMaxShift = 1e9;
constexpr int32_t kMaxTimeShift = 1'000'000;
// Serves as default and lower bound when "firstBarF" is read, and is what SaveToXml writes for an
// overlay without bars.
constexpr TDateTime kNoStartDate = -2147483647.0;

void SetAttrFlag(pugi::xml_node& e, const char* name, bool on)
{
  XmlSetAttrStr(e, name, on ? QStringLiteral("-1") : QStringLiteral("0"));
}

}  // namespace

// Type 2 and any number outside the list share the default, matching SetBarType, which turns an
// invalid type into 2.
QString OverlayBarTypeName(int barType)
{
  switch (barType) {
    case 0: return QStringLiteral("Candle Sticks");
    case 1: return QStringLiteral("Line through Closes");
    case 3: return QStringLiteral("Color Bars");
    case 4: return QStringLiteral("Color by Period");
    default: return QStringLiteral("OHLC");
  }
}

// ---- TChartOverlay

TChartOverlay::TChartOverlay(TChart* mainChart, std::unique_ptr<TChart> overlayChart)
    : mainChart_(mainChart), overlay_(std::move(overlayChart))
{
}

// Defined here because the header only forward-declares TChart, and unique_ptr needs the full type
// to delete it.
TChartOverlay::~TChartOverlay() = default;

std::unique_ptr<TChartOverlay> TChartOverlay::Load(TChart* mainChart, QChar period,
                                                   int32_t chartNumber, TDateTime startDate)
{
  TLoadRequest request;
  // A character outside Latin-1 becomes 0, so it loads with compression 0 like every letter other
  // than W and M.
  const char c = char(period.toLatin1());
  request.compression = c == 'W' || c == 'M' ? c : 0;
  request.loadMode = 2;
  request.loadCount = kMaxBars;
  request.startDate = startDate;
  bool ok = false;
  std::unique_ptr<TChart> chart = TChart::CreateFromRecord(chartNumber, ok, request);
  if (!ok || !chart) {
    LogWarning(QStringLiteral("Overlay chart %1 cannot be loaded").arg(chartNumber));
    return nullptr;
  }
  return std::make_unique<TChartOverlay>(mainChart, std::move(chart));
}

std::unique_ptr<TChartOverlay> TChartOverlay::CreateForChart(TChart* mainChart, QChar period,
                                                             int32_t chartNumber)
{
  // Dates count in days, so 365 is the year of lead. Without a main chart or bars the start is 0.
  const TDateTime start =
      mainChart && mainChart->BarCount() > 0 ? mainChart->Bar(1).Date - 365.0 : 0.0;
  return Load(mainChart, period, chartNumber, start);
}

std::unique_ptr<TChartOverlay> TChartOverlay::CreateFromXml(TChart* mainChart,
                                                            const pugi::xml_node& e)
{
  const QChar type = XmlAttrChar(e, "chartType", QChar('D'));
  const TDateTime start = XmlAttrFloatIn(e, "firstBarF", kNoStartDate, kNoStartDate, 2958465.0);
  // A null period character would reach the loader as 0, so it is replaced by D first.
  auto overlay = Load(mainChart, type.isNull() ? QChar('D') : type, XmlAttrInt(e, "chartNumber", -1),
                      start);
  if (!overlay)
    return nullptr;
  overlay->priceShift_ = float(XmlAttrFloatIn(e, "priceShift", 0, -kMaxShift, kMaxShift));
  overlay->timeShift_ = XmlAttrIntIn(e, "timeShift", 0, -kMaxTimeShift, kMaxTimeShift);
  overlay->SetBarType(XmlAttrInt(e, "barType", 2));
  overlay->visible_ = XmlAttrBool(e, "visible", true);
  return overlay;
}

// One step is one pixel row of the overlay's price range, on either scale:
// the shift is a price, never a logarithm.
void TChartOverlay::ShiftPrice(int steps)
{
  // Without a height there is no row size to divide by. With a range of 50 over 400 rows, 3 steps
  // add 3 * 50 / 400 = 0.375 to the shift.
  if (scale_.Height <= 0)
    return;
  priceShift_ += float(steps * double(scale_.PriceRange) / scale_.Height);
}

void TChartOverlay::ResetShift()
{
  priceShift_ = 0;
  timeShift_ = 0;
}

void TChartOverlay::SetVisibleRange(int32_t first, int32_t last)
{
  // The range 1..0 is empty and stands until both charts are known to have bars, so no stale range
  // survives an early return.
  firstVisible_ = 1;
  lastVisible_ = 0;
  if (!mainChart_ || !overlay_ || mainChart_->BarCount() == 0 || overlay_->BarCount() == 0)
    return;
  // The last bar is limited first because it bounds the first one: with 100 bars, 120..150 becomes
  // 100..100. The max with 1 keeps the bounds of std::clamp in order, which it requires.
  last = std::min(last, mainChart_->BarCount());
  first = std::clamp(first, 1, std::max(last, 1));
  firstVisible_ = overlay_->BarOfDate(mainChart_->Bar(first).Date);
  lastVisible_ = std::min(overlay_->BarCount(), overlay_->BarOfDate(mainChart_->Bar(last).Date));
}

void TChartOverlay::GetHighLow(float& high, float& low) const
{
  // High below low marks that there are no prices.
  if (!overlay_) {
    high = -1e8f;
    low = 1e8f;
    return;
  }
  overlay_->HighLowBetween(firstVisible_, lastVisible_, high, low);
}

void TChartOverlay::SetScale(const TChartScaleContext& area, float high, float low, bool logScale)
{
  scale_ = area;
  scale_.TopPrice = high;
  scale_.PriceRange = high - low;
  // A logarithm needs a price above 0, so a low of 0 or less falls back to the linear scale even
  // when log was asked for.
  scale_.LogScale = logScale && low > 0;
  if (scale_.LogScale) {
    // For a high of 200 and a low of 50, LogTop is ln 200, about 5.298, and LogRange is ln 4,
    // about 1.386.
    scale_.LogTop = float(std::log(double(high)));
    scale_.LogRange = float(std::log(double(high)) - std::log(double(low)));
  } else {
    scale_.LogTop = 0;
    scale_.LogRange = 0;
  }
}

// CreateFromXml reads back the shifts, "visible", "barType", "chartNumber", "chartType" and
// "firstBarF"; it does not read the other attributes.
void TChartOverlay::SaveToXml(pugi::xml_node& parent) const
{
  pugi::xml_node e = parent.append_child("chartOverlay");
  XmlSetAttrFloat(e, "priceShift", priceShift_);
  XmlSetAttrInt(e, "timeShift", timeShift_);
  SetAttrFlag(e, "visible", visible_);
  XmlSetAttrInt(e, "barType", barType_);
  const bool live = overlay_ && overlay_->IsLive();
  SetAttrFlag(e, "live", live);
  XmlSetAttrInt(e, "chartNumber", overlay_ ? overlay_->ChartNo() : -1);
  const char letter = overlay_ ? overlay_->Interval() : 'D';
  XmlSetAttrStr(e, "chartType", QString(QLatin1Char(letter ? letter : 'D')));
  if (live) {
    XmlSetAttrStr(e, "symbol", overlay_->SymbolText());
    XmlSetAttrStr(e, "interval", overlay_->IntervalText());
    SetAttrFlag(e, "allSessions", overlay_->AllSessions());
    XmlSetAttrInt(e, "dataFeed", overlay_->FeedKind());
  }
  XmlSetAttrFloat(e, "firstBarF",
                  overlay_ && overlay_->BarCount() > 0 ? overlay_->Bar(1).Date : kNoStartDate);
  XmlSetAttrInt(e, "barCount", overlay_ ? overlay_->BarCount() : 0);
}

// ---- TChartOverlayList

TChartOverlayList::~TChartOverlayList() = default;

// Each overlay holds its own unowned pointer, so changing only the list's would leave them on the
// old chart. Their visible ranges stay as they were until SetVisibleRange runs again.
void TChartOverlayList::SetMainChart(TChart* chart)
{
  mainChart_ = chart;
  for (auto& o : items_)
    o->SetMainChart(chart);
}

bool TChartOverlayList::AddChart(int32_t chartNumber, QChar period)
{
  auto overlay = TChartOverlay::CreateForChart(mainChart_, period, chartNumber);
  if (!overlay)
    return false;
  Add(std::move(overlay));
  return true;
}

void TChartOverlayList::Add(std::unique_ptr<TChartOverlay> overlay)
{
  // Null is dropped here, which lets LoadFromXml pass on a failed load unchecked.
  if (overlay)
    items_.push_back(std::move(overlay));
}

// Erasing destroys the overlay, so the caller's pointer is dead afterwards. A pointer that is not
// in the list changes nothing.
void TChartOverlayList::Remove(TChartOverlay* overlay)
{
  items_.erase(std::remove_if(items_.begin(), items_.end(),
                              [overlay](const auto& o) { return o.get() == overlay; }),
               items_.end());
}

TChartOverlay* TChartOverlayList::Items(int index) const
{
  return index >= 0 && index < Count() ? items_[size_t(index)].get() : nullptr;
}

void TChartOverlayList::SaveToXml(pugi::xml_node& parent) const
{
  pugi::xml_node e = parent.append_child("chartOverlays");
  for (const auto& o : items_)
    o->SaveToXml(e);
}

void TChartOverlayList::LoadFromXml(const pugi::xml_node& element)
{
  for (pugi::xml_node child = element.first_child(); child; child = child.next_sibling()) {
    // Text and comment nodes are skipped; the element's name is not checked.
    if (child.type() != pugi::node_element)
      continue;
    Add(TChartOverlay::CreateFromXml(mainChart_, child));
  }
}
