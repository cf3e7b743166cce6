#pragma once
// Chart objects drawn, hit-tested and saved together; a set owns its members,
// which may be sets themselves. Members are read back from XML through a
// registry of element names.

#include <functional>
#include <memory>
#include <vector>

#include "chart/box/boxlayers.h"
#include "drawing/line.h"

// Sets nested deeper than this below the set read first are refused when read.
constexpr int kMaxLineSetDepth = 64;

class TLineSet : public TLine, public TBoxLineSet {
public:
  // An empty set: colour silver, pen style 0, width 1, outside rule 0.
  explicit TLineSet(TChartView* view);
  ~TLineSet() override;  // frees the members, last first

  QString TagName() const override;  // "lineSet"
  void DrawPriceLabel(QPainter& painter, int left, int top) override;
  bool CollectLevelLabels(TLevelLabelArea& area, std::vector<TLevelLabel>& labels) override;
  // Draws the members in list order unless the set lies outside the loaded bars.
  void Draw(QPainter& painter) override;
  bool HasPriceLabel() const override;
  // The nearest member strictly within distance; on a tie the earlier one.
  TLine* HitTest(int x, int y, int& distance) override;
  // The hint text of the member HitTest finds; empty when none is.
  QString HintAt(int x, int y, int distance) override;
  // Frees the object, also from a nested set; a nested set emptied by it goes too.
  void Remove(TLine* object) override;
  void SetPrice1(float price) override;
  void SetPrice2(float price) override;
  bool OutsideLoadedBars() const override;
  void DropOutsideLoadedBars() override;
  void UpdateOnNewBars() override;
  // The set's element with one child per member, in member order; held
  // elements (below) go back in the places they were read from.
  void WriteElement(pugi::xml_node& parent) const override;
  // Reads the set's attributes and appends the members found in the element.
  // A set nested deeper than kMaxLineSetDepth is left out and counted.
  void ReadElement(const pugi::xml_node& element) override;
  // ReadElement, except that a member lying outside the loaded bars is not
  // added: its element is held as it was read, to be written back (unless
  // sets nested too deep were refused in it).
  void ReadElementHoldingOutside(const pugi::xml_node& element);
  // Sets left out by the last read for lying too deep, nested ones included.
  int RefusedDeepSets() const { return refusedDeep_; }
  int HeldCount() const { return int(heldAt_.size()); }
  // Appends the object; the set owns it from then on.
  virtual void Add(std::unique_ptr<TLine> object);

  void Insert(int index, std::unique_ptr<TLine> object);
  // Takes the object out without freeing it; null when it is no direct member.
  std::unique_ptr<TLine> Extract(TLine* object);
  TLine* Item(int index) const { return members_[size_t(index)].get(); }
  int Count() const { return int(members_.size()); }

  // The first member that is a bar-label set, or null.
  TLineSet* FindBarLabelSet() const;
  // This set or a nested one (depth first, member order) that directly holds the object.
  TLineSet* FindOwnerSet(const TLine* object);
  void RemoveLastDayProjections();
  void RemovePreviousDayLevels();
  // Frees the price levels with a ratio above 0 strictly below (above) the
  // price; reference levels (ratio 0) stay.
  void RemoveLevelsBelow(float price) { RemoveLevels(price, true); }
  void RemoveLevelsAbove(float price) { RemoveLevels(price, false); }
  // The set and each direct member take the value.
  void SetWidth(int32_t width);
  void SetColor(TColor color);
  void Clear();
  void RemoveAllExcept(const TLine* object);
  // Each member's element into parent in member order, no element for the set.
  void WriteMembers(pugi::xml_node& parent) const;

  // 0: outside when every member is; 1: the first member's points; 2: its point 1.
  uint8_t OutsideRule() const { return outsideRule_; }
  void SetOutsideRule(uint8_t rule) { outsideRule_ = rule; }

private:
  // Paints the members' strokes as their own Draw calls would, in one pass:
  // strokes outside the painter's reach and strokes a later one paints over
  // pixel for pixel are left out, and neighbours of one solid pen share a call.
  void DrawStrokes(QPainter& painter, std::vector<TFlatStroke>& strokes) const;
  void RemoveByTag(const QString& tag);
  void RemoveLevels(float price, bool below);

  void ReadMembers(const pugi::xml_node& element, bool holdOutside);

  std::vector<std::unique_ptr<TLine>> members_;
  uint8_t outsideRule_ = 0;
  int depth_ = 0;        // nesting below the set read first
  int refusedDeep_ = 0;
  // Elements of members outside the loaded bars, with the member index each had.
  std::unique_ptr<pugi::xml_document> held_;
  std::vector<int> heldAt_;
};

// Makes an empty object of one element name; ReadElement then fills it.
using TLineFactory = std::function<std::unique_ptr<TLine>(TChartView* view)>;

// Registers (or replaces) the kind read from elements named tag. The line,
// price and time kinds and their sets are known from the start.
void RegisterLineKind(const QString& tag, TLineFactory factory);
// A new object read from the element, or null for an unknown element name.
std::unique_ptr<TLine> CreateLineFromXml(TChartView* view, const pugi::xml_node& element);
