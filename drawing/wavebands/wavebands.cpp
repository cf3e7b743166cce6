/*
 * Works out price and time zones from the last swings of a chart box and paints them as
 * rectangles. A band holds parallel arrays of price ranges, time ranges and rectangles, where
 * entry k of each belongs to the same sub-band. LoadRanges sizes the three, and the colours are
 * filled in afterwards. Painting recomputes the rectangles from the current swings, so a changed
 * swing shows at the next paint without any notice. TWaveBands owns the bands and addresses them
 * by index.
 */
#include "drawing/wavebands/wavebands.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

#include "chart/box/chartbox.h"
#include "chart/view/chartview.h"
#include "core/files/xmlattr.h"
#include "core/log/log.h"
#include "core/settings/qvinifile.h"
#include "timing/swings/swingsmanager.h"

namespace {

const QString kSection = QStringLiteral("WaveBand");

}  // namespace

// The order matters: LoadRanges sizes and clears the arrays, and LoadColorKeys fills in no more
// colours than there are price ranges. Both calls are virtual, so they can't run from the base
// constructor, where the derived versions are not yet reachable.
void TWaveBand::Init()
{
  LoadDefaults();
  LoadColors();
}

bool TWaveBand::PatternApplies(int) const { return true; }

// k counts back from the last swing: with a last index of 12, k = 2 asks for swing 10. An index
// before the first swing answers false, and the callers then drop the sub-band or reject the
// pattern.
bool TWaveBand::SwingBack(int32_t k, TSwingPoint& point) const
{
  const TSwingsManager* swings = box_ ? box_->SwingsManager() : nullptr;
  if (!swings || !swings->HasPrimary())
    return false;
  const int32_t i = swings->LastPrimarySwingIndex() - k;
  if (i < swings->FirstPrimarySwingIndex() || !swings->PrimarySwing(i, point))
    return false;
  return point.Exists();
}

// Projects a share of the reference leg from the end pivot, downwards from a high and upwards from
// a low. With 47 to 67 percent, an end pivot high at 120 and a leg from 100 to 120, r is -20, so
// low is 110.6 and high is 106.6. From a high the two thus come out in reverse, and
// ComputeRectangles puts them in order.
bool TWaveBand::PriceRange(const TWaveRange& range, float& low, float& high) const
{
  TSwingPoint end, from, to;
  if (!SwingBack(range.EndPivot, end) || !SwingBack(range.ReferenceFrom, from) ||
      !SwingBack(range.ReferenceTo, to))
    return false;
  double r = std::fabs(double(from.Price) - double(to.Price));
  if (end.IsHigh())
    r = -r;
  low = float(end.Price + r * range.LowPercent / 100.0);
  high = float(end.Price + r * range.HighPercent / 100.0);
  return true;
}

// Projects forward from the end pivot's bar. With 33 to 133 percent, pivots at bars 190 and 200
// and the end at 200, the zone runs from bar 203 to bar 213.
bool TWaveBand::TimeRange(const TWaveRange& range, int32_t& first, int32_t& last) const
{
  TSwingPoint end, from, to;
  if (!SwingBack(range.EndPivot, end) || !SwingBack(range.ReferenceFrom, from) ||
      !SwingBack(range.ReferenceTo, to))
    return false;
  const double span = std::abs(from.Bar->Number - to.Bar->Number);
  first = end.Bar->Number + int32_t(std::round(span * range.LowPercent / 100.0));
  last = end.Bar->Number + int32_t(std::round(span * range.HighPercent / 100.0));
  return true;
}

void TWaveBand::ComputeRectangles()
{
  // Starting from fresh rectangles makes a sub-band that is skipped below invisible, instead of
  // leaving its zone from the last paint.
  rects_.assign(price_.size(), TWaveRect());
  for (size_t k = 0; k < price_.size() && k < time_.size(); ++k) {
    if (!price_[k].Selected || !PatternApplies(int(k)))
      continue;
    float p1 = 0, p2 = 0;
    int32_t b1 = 0, b2 = 0;
    if (!PriceRange(price_[k], p1, p2) || !TimeRange(time_[k], b1, b2))
      continue;
    TWaveRect& r = rects_[k];
    r.FirstBar = std::min(b1, b2);
    r.LastBar = std::max(b1, b2);
    r.High = std::max(p1, p2);
    r.Low = std::min(p1, p2);
    r.Color = price_[k].Color;
    r.Visible = true;
  }
}

void TWaveBand::Paint(QPainter& painter)
{
  const TSwingsManager* swings = box_ ? box_->SwingsManager() : nullptr;
  if (!selected_ || !swings || !swings->HasPrimary())
    return;
  try {
    ComputeRectangles();
    const TChartView* view = box_->View();
    painter.save();
    painter.setPen(QColor(Qt::gray));
    for (const TWaveRect& r : rects_) {
      if (!r.Visible)
        continue;
      int x1 = view->BarToPixel(r.FirstBar), x2 = view->BarToPixel(r.LastBar) + 1;
      int y1 = view->PriceToPixel(r.High), y2 = view->PriceToPixel(r.Low) + 1;
      if (x1 > x2)
        std::swap(x1, x2);
      if (y1 > y2)
        std::swap(y1, y2);
      painter.setBrush(ColorToQColor(r.Color));
      // A QRect built from two points includes both corners, so the pixel added to the far edges
      // above is taken off again.
      painter.drawRect(QRect(QPoint(x1, y1), QPoint(x2 - 1, y2 - 1)));
    }
    painter.restore();
  } catch (const std::exception& e) {
    LogDebug(QStringLiteral("Wave band - ") + QString::fromUtf8(e.what()));
  }
}

void TWaveBand::WriteXml(pugi::xml_node& element) const
{
  XmlSetAttrBool(element, "selected", selected_);
  for (size_t k = 0; k < price_.size(); ++k) {
    XmlSetAttrInt(element, QStringLiteral("color%1").arg(k).toUtf8().constData(), int32_t(price_[k].Color));
    XmlSetAttrBool(element, QStringLiteral("pSelected%1").arg(k).toUtf8().constData(), price_[k].Selected);
  }
}

// A missing "selected" switches the band off, while a missing colour or sub-band flag keeps its
// present value. The number of sub-bands comes from LoadRanges, not from the file.
void TWaveBand::ReadXml(const pugi::xml_node& element)
{
  selected_ = XmlAttrBool(element, "selected", false);
  for (size_t k = 0; k < price_.size(); ++k) {
    const QByteArray color = QStringLiteral("color%1").arg(k).toUtf8();
    const QByteArray sel = QStringLiteral("pSelected%1").arg(k).toUtf8();
    price_[k].Color = TColor(XmlAttrInt(element, color.constData(), int32_t(price_[k].Color)));
    price_[k].Selected = XmlAttrBool(element, sel.constData(), price_[k].Selected);
  }
  for (TWaveRange& t : time_)
    t.Selected = true;
}

// Settings keys count sub-bands from 1 while the arrays count from 0, so entry 0 of W3 reads
// "W3PRange1Low". Percentages are read as whole numbers; the pivots come from the defaults alone.
// The new entries have colour 0 and are selected, so colours must be loaded again after this.
void TWaveBand::LoadRanges(const QString& prefix, const std::vector<TDefault>& defaults)
{
  price_.assign(defaults.size(), TWaveRange());
  time_.assign(defaults.size(), TWaveRange());
  rects_.assign(defaults.size(), TWaveRect());
  for (size_t i = 0; i < defaults.size(); ++i) {
    const TDefault& d = defaults[i];
    const QString k = QString::number(i + 1);
    TWaveRange& p = price_[i];
    p.LowPercent = ReadGlobalInt(kSection, prefix + "PRange" + k + "Low", int32_t(d.pLow));
    p.HighPercent = ReadGlobalInt(kSection, prefix + "PRange" + k + "High", int32_t(d.pHigh));
    p.EndPivot = d.pEnd;
    p.ReferenceFrom = d.pFrom;
    p.ReferenceTo = d.pTo;
    TWaveRange& t = time_[i];
    t.LowPercent = ReadGlobalInt(kSection, prefix + "TRange" + k + "Low", int32_t(d.tLow));
    t.HighPercent = ReadGlobalInt(kSection, prefix + "TRange" + k + "High", int32_t(d.tHigh));
    t.EndPivot = d.tEnd;
    t.ReferenceFrom = d.tFrom;
    t.ReferenceTo = d.tTo;
  }
}

void TWaveBand::LoadColorKeys(const QString& prefix, const std::vector<TColor>& defaults)
{
  for (size_t i = 0; i < defaults.size() && i < price_.size(); ++i)
    price_[i].Color =
      TColor(ReadGlobalInt(kSection, prefix + "color" + QString::number(i + 1), int32_t(defaults[i])));
}

// ---- the seven bands

void TW2Band::LoadDefaults() { LoadRanges("W2", {{47, 67, 1, 1, 2, 33, 133, 1, 1, 2}}); }
void TW2Band::LoadColors() { LoadColorKeys("w2", {0xFFFF00}); }

void TW3Band::LoadDefaults()
{
  // A row gives the low and high percent of the price range with its end and two reference pivots,
  // then the same for time. With swings 3, 2 and 1 at 100, 120 and 110, the first row gives prices
  // from 128 to 132.
  LoadRanges("W3", {{90, 110, 1, 2, 3, 90, 150, 1, 2, 3},
                    {150, 175, 1, 2, 3, 110, 185, 1, 2, 3},
                    {250, 275, 1, 2, 3, 150, 250, 1, 2, 3}});
}
void TW3Band::LoadColors() { LoadColorKeys("w3", {0x00FFFF, 0xFFFF00, 0xFF00FF}); }

void TW4Band::LoadDefaults() { LoadRanges("W4", {{33, 55, 1, 1, 2, 33, 75, 1, 1, 2}}); }
void TW4Band::LoadColors() { LoadColorKeys("w4", {0xFFFF00}); }

void TW5Band::LoadDefaults()
{
  // The reference runs from swing 5 to swing 2, so it spans three legs and not one.
  LoadRanges("W5", {{33, 43, 1, 2, 5, 30, 70, 1, 2, 5},
                    {57, 67, 1, 2, 5, 57, 67, 1, 2, 5},
                    {90, 110, 1, 2, 5, 55, 110, 1, 2, 5}});
}
void TW5Band::LoadColors() { LoadColorKeys("w5", {0x00FFFF, 0xFFFF00, 0xFF00FF}); }

void TWCBand::LoadDefaults()
{
  LoadRanges("WC", {{55, 70, 1, 2, 3, 57, 110, 1, 2, 3},
                    {85, 115, 1, 2, 3, 85, 115, 1, 2, 3},
                    {150, 175, 1, 2, 3, 95, 167, 1, 2, 3}});
}
void TWCBand::LoadColors() { LoadColorKeys("wC", {0x00FFFF, 0xFFFF00, 0xFF00FF}); }

void TGartleyBand::LoadDefaults() { LoadRanges("Gartley", {{90, 110, 1, 2, 3, 50, 167, 1, 2, 3}}); }
void TGartleyBand::LoadColors() { LoadColorKeys("Gartley", {0xFFFF00}); }

// Tests the legs between swings 4, 3, 2 and 1, then whether 90 to 110 percent of ab, projected
// from swing 1, covers a 0.618 or 0.786 retracement of xa. With prices 100, 140, 120 and 135, xa
// is 40, ab 20 and bc 15; the projection spans 113 to 117, and 140 - 0.618 * 40 = 115.28 lies
// inside. The limits are fixed here, so percentages from the settings don't move them.
bool TGartleyBand::PatternApplies(int) const
{
  TSwingPoint s[5];
  for (int n = 0; n < 5; ++n)
    if (!SwingBack(n, s[n]))
      return false;
  const double xa = std::fabs(double(s[3].Price) - s[4].Price);
  const double ab = std::fabs(double(s[2].Price) - s[3].Price);
  const double bc = std::fabs(double(s[1].Price) - s[2].Price);
  if (!(0.33 * xa <= ab && ab <= 0.67 * xa && 0.33 * ab <= bc && bc <= 0.83 * ab))
    return false;
  const double sign = s[1].IsHigh() ? -1.0 : 1.0;
  const double z1 = s[1].Price + sign * 0.9 * ab, z2 = s[1].Price + sign * 1.1 * ab;
  const double lo = std::min(z1, z2), hi = std::max(z1, z2);
  for (const double f : {0.618, 0.786}) {
    const double d = s[3].Price + sign * f * xa;
    if (lo <= d && d <= hi)
      return true;
  }
  return false;
}

void TButterflyBand::LoadDefaults()
{
  LoadRanges("Butterfly", {{122, 167, 3, 3, 4, 57, 167, 1, 2, 3}});
}
void TButterflyBand::LoadColors() { LoadColorKeys("Butterfly", {0xFFFF00}); }

// Checks leg proportions alone, with no projected target, and needs swings 1 to 4. The price zone
// is measured from swing 3 at 122 percent or more, so by default it lies beyond swing 4: with
// swing 4 at 100 and a high at 140, it spans 91.2 down to 73.2.
bool TButterflyBand::PatternApplies(int) const
{
  TSwingPoint q[5];
  for (int n = 1; n <= 4; ++n)
    if (!SwingBack(n, q[n]))
      return false;
  const double xa = std::fabs(double(q[3].Price) - q[4].Price);
  const double ab = std::fabs(double(q[2].Price) - q[3].Price);
  const double bc = std::fabs(double(q[1].Price) - q[2].Price);
  return 0.33 * xa <= ab && ab <= 0.83 * xa && 0.33 * ab <= bc && bc <= 0.83 * ab;
}

// ---- TWaveBands

TWaveBands::TWaveBands(TQvChartBox* box)
{
  // The position in this sequence is the band number used by callers and by the "band0" to "band6"
  // elements, so reordering would change the meaning of saved files.
  bands_.push_back(std::make_unique<TW2Band>(box));
  bands_.push_back(std::make_unique<TW3Band>(box));
  bands_.push_back(std::make_unique<TW4Band>(box));
  bands_.push_back(std::make_unique<TW5Band>(box));
  bands_.push_back(std::make_unique<TWCBand>(box));
  bands_.push_back(std::make_unique<TGartleyBand>(box));
  bands_.push_back(std::make_unique<TButterflyBand>(box));
  for (auto& b : bands_)
    b->Init();
}

TWaveBand* TWaveBands::Band(int band) const
{
  return band >= 0 && band < kBandCount ? bands_[size_t(band)].get() : nullptr;
}

void TWaveBands::Paint(QPainter& painter)
{
  for (auto& b : bands_)
    b->Paint(painter);
}

void TWaveBands::SetSelected(int band, bool on)
{
  if (TWaveBand* b = Band(band))
    b->SetSelected(on);
}

bool TWaveBands::IsSelected(int band) const
{
  const TWaveBand* b = Band(band);
  return b && b->Selected();
}

void TWaveBands::SetRangeSelected(int band, int k, bool on)
{
  TWaveBand* b = Band(band);
  if (b && k >= 0 && k < int(b->PriceRanges().size()))
    b->PriceRanges()[size_t(k)].Selected = on;
}

bool TWaveBands::IsRangeSelected(int band, int k) const
{
  const TWaveBand* b = Band(band);
  return b && k >= 0 && k < int(b->PriceRanges().size()) && b->PriceRanges()[size_t(k)].Selected;
}

void TWaveBands::ToggleBand(int band)
{
  if (TWaveBand* b = Band(band))
    b->SetSelected(!b->Selected());
}

// Reads the settings again, which also replaces colours that came from ReadXml.
void TWaveBands::ReloadColors()
{
  for (auto& b : bands_)
    b->LoadColors();
}

void TWaveBands::WriteXml(pugi::xml_node& parent) const
{
  pugi::xml_node e = parent.append_child("waveBands");
  for (int i = 0; i < kBandCount; ++i) {
    pugi::xml_node b = e.append_child(QStringLiteral("band%1").arg(i).toUtf8().constData());
    bands_[size_t(i)]->WriteXml(b);
  }
}

// Expects the "waveBands" element itself, whereas WriteXml takes its parent. A band without an
// element keeps its present state.
void TWaveBands::ReadXml(const pugi::xml_node& element)
{
  for (int i = 0; i < kBandCount; ++i)
    if (const pugi::xml_node b = element.child(QStringLiteral("band%1").arg(i).toUtf8().constData()))
      bands_[size_t(i)]->ReadXml(b);
}
