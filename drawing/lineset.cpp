/*
 * Keeps a list of chart objects and acts on it as one object: most operations walk the members and
 * pass the call on, and nested sets recurse through the same virtual methods. Reading looks up
 * each child element's name in a registry of factories, makes an empty object, lets it read itself
 * and then adds it or holds its raw element for writing back. Drawing gathers members that are
 * plain horizontal strokes into batches and flushes a batch before any member that draws itself,
 * so the painting order stays the list order. Loops that erase run from the back, so the indexes
 * still to be visited stay valid.
 */
#include "drawing/lineset.h"

#include <QHash>
#include <QLine>
#include <QPaintDevice>
#include <QPainter>
#include <QPen>
#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

#include "core/log/log.h"
#include "drawing/levellabels.h"
#include "drawing/objects/labels.h"
#include "drawing/objects/textobjects.h"
#include "drawing/objects/regressionset.h"
#include "drawing/objects/ptsquare.h"
#include "drawing/objects/timeline.h"
#include "drawing/objects/trend.h"

namespace {

QHash<QString, TLineFactory>& Registry()
{
  // Built on the first call, so a kind registered during static initialisation elsewhere finds the
  // table ready whatever the order of initialisation.
  static QHash<QString, TLineFactory> kinds{
    {QStringLiteral("line"), [](TChartView* v) { return std::make_unique<TLine>(v); }},
    {QStringLiteral("lineSet"), [](TChartView* v) { return std::make_unique<TLineSet>(v); }},
    {QStringLiteral("trend"), [](TChartView* v) { return std::make_unique<TTrend>(v); }},
    {QStringLiteral("price"), [](TChartView* v) { return std::make_unique<TPrice>(v); }},
    {QStringLiteral("time"), [](TChartView* v) { return std::make_unique<TTime>(v); }},
    {QStringLiteral("regression"), [](TChartView* v) { return std::make_unique<TRegression>(v); }},
    {QStringLiteral("ldProjPrice"),
     [](TChartView* v) { return std::make_unique<TLastDayProjectionPrice>(v); }},
    {QStringLiteral("pdl"), [](TChartView* v) { return std::make_unique<TPreviousDayLevelsPrice>(v); }},
    {QStringLiteral("priceSet"), [](TChartView* v) { return std::make_unique<TPriceLineSet>(v); }},
    {QStringLiteral("fibSet"), [](TChartView* v) { return std::make_unique<TFibLineSet>(v); }},
    {QStringLiteral("fibAppSet"), [](TChartView* v) { return std::make_unique<TFibAppLineSet>(v); }},
    {QStringLiteral("fibExpSet"), [](TChartView* v) { return std::make_unique<TFibExpLineSet>(v); }},
    {QStringLiteral("fibRetSet"), [](TChartView* v) { return std::make_unique<TFibRetLineSet>(v); }},
    {QStringLiteral("timeSet"), [](TChartView* v) { return std::make_unique<TTimeLineSet>(v); }},
    // Labels and text.
    {QStringLiteral("barLabel"), [](TChartView* v) { return std::make_unique<TBarLabel>(v); }},
    {QStringLiteral("barLabelSet"), [](TChartView* v) { return std::make_unique<TBarLabelSet>(v); }},
    {QStringLiteral("text"), [](TChartView* v) { return std::make_unique<TText>(v); }},
    {QStringLiteral("pivotLabel"), [](TChartView* v) { return std::make_unique<TPivotLabel>(v); }},
    // Line tools' sets.
    {QStringLiteral("regressionSet"),
     [](TChartView* v) { return std::make_unique<TRegressionLineSet>(v); }},
    // Price-time squares.
    {QStringLiteral("PTsqr"), [](TChartView* v) { return std::make_unique<TPTSqrLineSet>(v); }},
  };
  return kinds;
}

bool SolidStroke(const TFlatStroke& s) { return PenStyleToQt(s.PenStyle) == Qt::SolidLine; }

// The rows a stroke's pen may touch: its width and a pixel either side.
int StrokeReach(const TFlatStroke& s) { return s.Width / 2 + 2; }

struct TStrokeHash {
  size_t operator()(const TFlatStroke& s) const
  {
    // The casts to uint32_t keep a negative coordinate from being sign-extended over the upper
    // half of the hash.
    uint64_t h = uint32_t(s.Y);
    for (const int32_t v : {s.Left, s.Right, int32_t(s.Color), int32_t(s.PenStyle), s.Width})
      h = h * 0x100000001B3ull ^ uint32_t(v);
    return size_t(h);
  }
};

// Compares the same fields the hash mixes; a field added to one must go into the other. Empty is
// left out of both, because Draw does not gather empty strokes.
struct TStrokeEqual {
  bool operator()(const TFlatStroke& a, const TFlatStroke& b) const
  {
    return a.Y == b.Y && a.Left == b.Left && a.Right == b.Right && a.Color == b.Color &&
           a.PenStyle == b.PenStyle && a.Width == b.Width;
  }
};

}  // namespace

// Affects elements read from then on. An empty factory makes the tag count as unknown, since both
// readers test the function before calling it.
void RegisterLineKind(const QString& tag, TLineFactory factory)
{
  Registry().insert(tag, std::move(factory));
}

// ReadElement is virtual, so a set element brings its whole subtree with it. A set made here has
// depth 0, and the nesting limit counts from it.
std::unique_ptr<TLine> CreateLineFromXml(TChartView* view, const pugi::xml_node& element)
{
  const auto it = Registry().constFind(QString::fromUtf8(element.name()));
  if (it == Registry().constEnd() || !*it)
    return nullptr;
  std::unique_ptr<TLine> object = (*it)(view);
  if (object)
    object->ReadElement(element);
  return object;
}

TLineSet::TLineSet(TChartView* view) : TLine(view)
{
  TLine::SetColor(clSilver);
}

TLineSet::~TLineSet()
{
  // A vector does not promise the order in which it destroys its elements, so the members are
  // popped one by one to free the last first.
  while (!members_.empty())
    members_.pop_back();
}

QString TLineSet::TagName() const { return QStringLiteral("lineSet"); }

void TLineSet::DrawPriceLabel(QPainter& painter, int left, int top)
{
  TLevelLabelArea area(painter);
  std::vector<TLevelLabel> labels;
  // Either all members are painted as one batch or none is: when a member refuses, the labels
  // gathered so far are dropped with the local vector and the loop below paints everything afresh.
  if (CollectLevelLabels(area, labels)) {
    PaintLevelLabels(painter, left, labels);
    return;
  }
  // Some member paints its own way: each paints in turn, those whose row lies
  // out of the painter's reach left out.
  for (const auto& m : members_) {
    int32_t row = 0, width = 0;
    // A member that cannot tell its row is painted anyway; leaving out needs both a known row and
    // a row out of reach.
    if (m->PriceLabelRow(row, width) && !area.Reaches(row, area.ScaledWidth(width)))
      continue;
    m->DrawPriceLabel(painter, left, top);
  }
}

// Nested sets append to the same vector, which keeps depth-first paint order. On false the vector
// may already hold labels of earlier members, so the caller must not paint it. An empty set
// succeeds and adds nothing.
bool TLineSet::CollectLevelLabels(TLevelLabelArea& area, std::vector<TLevelLabel>& labels)
{
  for (const auto& m : members_)
    if (!m->CollectLevelLabels(area, labels))
      return false;
  return true;
}

void TLineSet::Draw(QPainter& painter)
{
  if (OutsideLoadedBars())
    return;
  // Members that draw one horizontal stroke are gathered and painted together
  // until a member that draws itself comes, so the list order holds.
  std::vector<TFlatStroke> strokes;
  // For the members flat, flat, self-drawn, flat this makes two batches, of two strokes and of
  // one. DrawStrokes empties the vector, so it is reused for the next batch. A member with nothing
  // to draw does not break a batch.
  for (const auto& m : members_) {
    TFlatStroke stroke;
    if (m->FlatStroke(stroke)) {
      if (!stroke.Empty)
        strokes.push_back(stroke);
      continue;
    }
    DrawStrokes(painter, strokes);
    m->Draw(painter);
  }
  DrawStrokes(painter, strokes);
  UpdateDrawnWidth();
}

// Works in four steps: scale the widths, drop strokes out of reach, drop strokes painted over
// later, paint the rest. It changes the caller's strokes on the way and leaves the vector empty.
void TLineSet::DrawStrokes(QPainter& painter, std::vector<TFlatStroke>& strokes) const
{
  if (strokes.empty())
    return;
  // Device widths, scaled once per screen width.
  int32_t lastWidth = -1, lastScaled = 0;
  // From here on Width is in device pixels, which the reach, the covering test and the pen below
  // all rely on.
  for (TFlatStroke& s : strokes) {
    if (s.Width != lastWidth) {
      lastWidth = s.Width;
      lastScaled = ScaleToDevice(s.Width, painter);
    }
    s.Width = lastScaled;
  }

  // Strokes that cannot touch the device (or the clip) paint nothing.
  const QTransform toDevice = painter.deviceTransform();
  QRect area;
  if (ReachableArea(painter, area)) {
    strokes.erase(std::remove_if(strokes.begin(), strokes.end(),
                                 [&](const TFlatStroke& s) {
                                   // With a device width of 3 the reach is 3 / 2 + 2 = 3. If the
                                   // area starts at row 100, a stroke on row 96 ends at 99 and
                                   // goes, while one on row 97 touches 100 and stays. Left may
                                   // exceed Right, hence the min and max.
                                   const int reach = StrokeReach(s);
                                   return area.isEmpty() || s.Y + reach < area.top() ||
                                          s.Y - reach > area.bottom() ||
                                          std::max(s.Left, s.Right) + reach < area.left() ||
                                          std::min(s.Left, s.Right) - reach > area.right();
                                 }),
                  strokes.end());
  }

  // Opaque aliased strokes: one that a later stroke paints over entirely leaves
  // no pixel of its own. A later solid stroke of the same row and width covers
  // any solid stroke within its extent; other pens only an identical stroke.
  std::vector<char> keep(strokes.size(), 1);
  // With antialiasing or a translucent painter a covered stroke still shows through the one above
  // it, so nothing may be dropped then.
  const bool opaque = !painter.testRenderHint(QPainter::Antialiasing) && painter.opacity() >= 1.0;
  if (opaque) {
    std::unordered_map<uint64_t, std::vector<std::pair<int32_t, int32_t>>> solidLater;
    std::unordered_set<TFlatStroke, TStrokeHash, TStrokeEqual> otherLater;
    // Runs from the last stroke to the first, so the containers hold just what is painted after
    // the current stroke. For a dashed pen the first insert succeeds and is the last painted;
    // earlier identical ones are dropped.
    for (size_t i = strokes.size(); i-- > 0;) {
      const TFlatStroke& s = strokes[i];
      if (!SolidStroke(s)) {
        keep[i] = otherLater.insert(s).second;
        continue;
      }
      const int32_t lo = std::min(s.Left, s.Right), hi = std::max(s.Left, s.Right);
      // Row in the upper 32 bits, width in the lower; colour is left out because a later stroke
      // hides any colour. If 0 to 100 is painted after 10 to 50 on one row, the extent (0, 100) is
      // stored first and the shorter stroke goes. Extents are not joined: 0 to 30 and 30 to 60
      // together do not drop 10 to 50.
      auto& extents = solidLater[(uint64_t(uint32_t(s.Y)) << 32) | uint32_t(s.Width)];
      const bool covered = std::any_of(extents.begin(), extents.end(), [&](const auto& e) {
        return e.first <= lo && hi <= e.second;
      });
      if (covered)
        keep[i] = 0;
      else
        extents.emplace_back(lo, hi);
    }
  }

  // Without scaling, a solid one-pixel stroke is a row of pixels: filled, not stroked.
  const bool hairlineFill = opaque && toDevice.type() <= QTransform::TxTranslate &&
                            toDevice.dx() == std::floor(toDevice.dx()) &&
                            toDevice.dy() == std::floor(toDevice.dy());
  // Callers expect the painter back as it was, since the pen and composition mode change below.
  painter.save();
  painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
  std::vector<QLine> run;
  // Points into strokes, so the vector must not grow or shrink during the loop.
  const TFlatStroke* penOf = nullptr;  // the stroke whose pen is set
  // Draws the gathered lines with the pen now set, so it must run before the pen changes and
  // before anything else is painted, or colours and order would be wrong.
  auto flush = [&] {
    if (!run.empty())
      painter.drawLines(run.data(), int(run.size()));
    run.clear();
  };
  for (size_t i = 0; i < strokes.size(); ++i) {
    if (!keep[i])
      continue;
    const TFlatStroke& s = strokes[i];
    if (!penOf || penOf->Color != s.Color || penOf->PenStyle != s.PenStyle || penOf->Width != s.Width) {
      flush();
      QPen pen(ColorToQColor(s.Color));
      pen.setStyle(PenStyleToQt(s.PenStyle));
      pen.setWidth(s.Width);
      painter.setPen(pen);
      penOf = &s;
    }
    // The fill needs a whole-pixel offset to land on exactly one row. QRect built from two points
    // includes both corners, so 5 to 9 fills five pixels.
    if (hairlineFill && SolidStroke(s) && s.Width <= 1) {
      // A one-pixel row, as the hairline pen paints it with both ends.
      flush();
      painter.fillRect(QRect(QPoint(std::min(s.Left, s.Right), s.Y), QPoint(std::max(s.Left, s.Right), s.Y)),
                       painter.pen().color());
    } else if (SolidStroke(s)) {
      run.emplace_back(s.Left, s.Y, s.Right, s.Y);
    } else {  // a dash pattern starts afresh with each line drawn alone
      flush();
      painter.drawLine(s.Left, s.Y, s.Right, s.Y);
    }
  }
  flush();
  painter.restore();
  strokes.clear();
}

bool TLineSet::HasPriceLabel() const
{
  for (const auto& m : members_)
    if (m->HasPriceLabel())
      return true;
  return false;
}

// The distance is a copy here, so the lowering done by HitTest does not reach the caller.
QString TLineSet::HintAt(int x, int y, int distance)
{
  const TLine* hit = HitTest(x, y, distance);
  return hit ? hit->HintText() : QString();
}

// Each hit lowers the shared distance, so a later member must be nearer to replace it. Starting at
// 10 with members 6, 6 and 4 pixels away, the first hits, the second does not, the third wins. A
// nested set returns its own member, not itself.
TLine* TLineSet::HitTest(int x, int y, int& distance)
{
  TLine* found = nullptr;
  for (const auto& m : members_) {
    if (TLine* hit = m->HitTest(x, y, distance))
      found = hit;
  }
  return found;
}

void TLineSet::Remove(TLine* object)
{
  // Once the object is freed the pointer is just compared, not followed, as the loop goes on.
  for (size_t i = members_.size(); i-- > 0;) {
    TLine* member = members_[i].get();
    if (member == object) {
      members_.erase(members_.begin() + ptrdiff_t(i));
      continue;
    }
    if (auto* nested = dynamic_cast<TLineSet*>(member)) {
      // The count taken before tells a set emptied by this call from one that was already empty,
      // which stays.
      const int before = nested->Count();
      nested->Remove(object);
      if (before > 0 && nested->Count() == 0)
        members_.erase(members_.begin() + ptrdiff_t(i));
    }
  }
}

// Goes to the members alone; the set's own point keeps its price, so Price1() of the set does not
// follow.
void TLineSet::SetPrice1(float price)
{
  for (const auto& m : members_)
    m->SetPrice1(price);
}

void TLineSet::SetPrice2(float price)
{
  for (const auto& m : members_)
    m->SetPrice2(price);
}

// An empty set counts as outside under every rule, so it is not drawn. Rules 1 and 2 judge the
// whole set by its first member, so changing which member comes first can change the result.
bool TLineSet::OutsideLoadedBars() const
{
  if (outsideRule_ == 1 || outsideRule_ == 2) {
    if (members_.empty())
      return true;
    const TLine& first = *members_.front();
    if (DateOutside(first.Point1().Date, false))
      return true;
    return outsideRule_ == 1 && DateOutside(first.Point2().Date, false);
  }
  for (const auto& m : members_)
    if (!m->OutsideLoadedBars())
      return false;
  return true;
}

// Tests direct members alone: a nested set goes whole or stays whole, even if some of its own
// members lie outside.
void TLineSet::DropOutsideLoadedBars()
{
  if (OutsideLoadedBars()) {
    Clear();
    return;
  }
  for (size_t i = members_.size(); i-- > 0;) {
    // Remove is virtual, so the index is checked against the size again in case an override takes
    // out more than one member.
    if (i < members_.size() && members_[i]->OutsideLoadedBars())
      Remove(members_[i].get());
  }
}

void TLineSet::UpdateOnNewBars()
{
  for (size_t i = members_.size(); i-- > 0;)
    members_[i]->UpdateOnNewBars();
}

void TLineSet::WriteElement(pugi::xml_node& parent) const
{
  pugi::xml_node element = parent.append_child(TagName().toUtf8().constData());
  WriteAttributes(element);
  if (!held_) {
    WriteMembers(element);
    return;
  }
  // Members and held elements merged back into the order they were read in.
  size_t m = 0, h = 0;
  pugi::xml_node held = held_->first_child();
  // Here at counts the children written. Reading A, B, C with B held gives heldAt_ = {1}: slot 0
  // takes A, slot 1 the held B, slot 2 C. Once the members run out, the remaining held elements
  // follow. The slot number decides, so after members are removed a held element may have other
  // neighbours.
  for (int at = 0; m < members_.size() || h < heldAt_.size(); ++at) {
    if (h < heldAt_.size() && (heldAt_[h] <= at || m == members_.size())) {
      element.append_copy(held);
      held = held.next_sibling();
      ++h;
    } else {
      members_[m++]->WriteElement(element);
    }
  }
}

void TLineSet::ReadElement(const pugi::xml_node& element) { ReadMembers(element, false); }

void TLineSet::ReadElementHoldingOutside(const pugi::xml_node& element)
{
  ReadMembers(element, true);
}

void TLineSet::ReadMembers(const pugi::xml_node& element, bool holdOutside)
{
  ReadAttributes(element);
  refusedDeep_ = 0;
  // Members already in the set stay and new ones are appended. Held elements are cleared by a
  // holding read alone; a plain read leaves them.
  if (holdOutside) {
    held_.reset();
    heldAt_.clear();
  }
  // Starts at 0 for each read, so the held slots match list positions when the set was empty
  // before. Unknown elements and refused sets do not advance it.
  int index = 0;  // members read so far, held ones included
  for (pugi::xml_node child : element.children()) {
    if (child.type() != pugi::node_element)
      continue;
    // Creation is kept apart from reading, unlike in CreateLineFromXml, because a nested set needs
    // its depth before it reads its children.
    const auto kind = Registry().constFind(QString::fromUtf8(child.name()));
    std::unique_ptr<TLine> object = kind != Registry().constEnd() && *kind ? (*kind)(View()) : nullptr;
    if (!object) {
      LogWarning(QStringLiteral("Unknown chart object element skipped: %1")
                   .arg(QString::fromUtf8(child.name())));
      continue;
    }
    bool cut = false;  // some of its sets were refused
    if (auto* set = dynamic_cast<TLineSet*>(object.get())) {
      // Bounds the recursion on deeply nested input. A set at depth 64 is still read, but sets
      // inside it are refused; a refused set counts once, as its contents are not looked at.
      if (depth_ >= kMaxLineSetDepth) {
        ++refusedDeep_;
        continue;
      }
      set->depth_ = depth_ + 1;
      set->ReadElement(child);
      refusedDeep_ += set->refusedDeep_;
      cut = set->refusedDeep_ > 0;
    } else {
      object->ReadElement(child);
    }
    // A member cut short is kept as read, without what was refused.
    if (holdOutside && !cut && object->OutsideLoadedBars()) {
      if (!held_)
        held_ = std::make_unique<pugi::xml_document>();
      // One child is appended per entry in heldAt_, in the same order; WriteElement steps through
      // both together.
      held_->append_copy(child);
      heldAt_.push_back(index);
    } else {
      // Add is virtual, so a derived set sees the members it reads as well as those added later.
      Add(std::move(object));
    }
    ++index;
  }
}

// Null is refused here and in Insert, which lets the other methods follow member pointers without
// a test.
void TLineSet::Add(std::unique_ptr<TLine> object)
{
  if (object)
    members_.push_back(std::move(object));
}

void TLineSet::Insert(int index, std::unique_ptr<TLine> object)
{
  if (!object)
    return;
  // A negative index inserts at the front, one past the end appends: 5 in a list of three becomes
  // 3.
  const size_t at = index < 0 ? 0 : std::min(size_t(index), members_.size());
  members_.insert(members_.begin() + ptrdiff_t(at), std::move(object));
}

// Looks at direct members alone; for an object in a nested set, FindOwnerSet gives the set to call
// this on.
std::unique_ptr<TLine> TLineSet::Extract(TLine* object)
{
  for (auto it = members_.begin(); it != members_.end(); ++it) {
    if (it->get() == object) {
      std::unique_ptr<TLine> out = std::move(*it);
      members_.erase(it);
      return out;
    }
  }
  return nullptr;
}

TLineSet* TLineSet::FindBarLabelSet() const
{
  for (const auto& m : members_)
    if (m->TagName() == QLatin1String("barLabelSet"))
      return dynamic_cast<TLineSet*>(m.get());
  return nullptr;
}

TLineSet* TLineSet::FindOwnerSet(const TLine* object)
{
  // Direct members are all compared before any nested set is searched. The object is matched by
  // address and not followed.
  for (const auto& m : members_)
    if (m.get() == object)
      return this;
  for (const auto& m : members_) {
    if (auto* nested = dynamic_cast<TLineSet*>(m.get()))
      if (TLineSet* owner = nested->FindOwnerSet(object))
        return owner;
  }
  return nullptr;
}

void TLineSet::RemoveByTag(const QString& tag)
{
  for (size_t i = members_.size(); i-- > 0;)
    if (members_[i]->TagName() == tag)
      members_.erase(members_.begin() + ptrdiff_t(i));
}

void TLineSet::RemoveLastDayProjections() { RemoveByTag(QStringLiteral("ldProjPrice")); }
void TLineSet::RemovePreviousDayLevels() { RemoveByTag(QStringLiteral("pdl")); }

// SetWidth is not virtual in TLine, so a nested set takes the width itself but does not pass it on
// to its members. SetColor works the same way.
void TLineSet::SetWidth(int32_t width)
{
  TLine::SetWidth(width);
  for (const auto& m : members_)
    m->SetWidth(width);
}

void TLineSet::SetColor(TColor color)
{
  TLine::SetColor(color);
  for (const auto& m : members_)
    m->SetColor(color);
}

// Held elements stay, so a later WriteElement still writes them.
void TLineSet::Clear()
{
  while (!members_.empty())
    members_.pop_back();
}

// If the object is not a direct member, everything goes, including a nested set that holds it.
void TLineSet::RemoveAllExcept(const TLine* object)
{
  for (size_t i = members_.size(); i-- > 0;)
    if (members_[i].get() != object)
      members_.erase(members_.begin() + ptrdiff_t(i));
}

void TLineSet::WriteMembers(pugi::xml_node& parent) const
{
  // In list order, so that reading back in document order keeps the order.
  for (const auto& m : members_)
    m->WriteElement(parent);
}

// Members that are not TPrice stay. So does a level exactly at the price: with 100 and below set,
// 99.5 goes and 100 remains.
void TLineSet::RemoveLevels(float price, bool below)
{
  for (size_t i = members_.size(); i-- > 0;) {
    const auto* level = dynamic_cast<const TPrice*>(members_[i].get());
    if (!level || level->Value() <= 0)
      continue;
    const float p = level->Price1();
    if (below ? p < price : p > price)
      members_.erase(members_.begin() + ptrdiff_t(i));
  }
}
