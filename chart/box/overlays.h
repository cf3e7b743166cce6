#pragma once
// Transient marks over a cached chart picture: the crosshair, the marker line,
// the zoom band, the hot-bar highlight, price and date tags, rubber bands. They
// are kept as state and painted after the picture; toggling an item shows it
// when absent and removes it when present, as drawing it twice erased it.

#include <QPointF>
#include <QString>
#include <vector>

#include "core/text/colors.h"

class TPaintContext;

// Who owns an item; Clear(layer) removes one owner's items.
enum TOverlayLayer : int {
  olCrosshair = 0,
  olMarkerLine = 1,
  olZoomBand = 2,
  olHotBar = 3,
  olPriceTag = 4,
  olDateTag = 5,
  olRubberBand = 6,
};

enum class TOverlayKind : uint8_t { Line, Rect, Tag };

struct TOverlayItem {
  int layer = olCrosshair;
  TOverlayKind kind = TOverlayKind::Line;
  QPointF p1;  // line start; rectangle corner; tag's top-left corner
  QPointF p2;  // line end; opposite rectangle corner; unused by tags
  TColor color = clBlack;  // pen; text of a tag
  int penStyle = 0;        // 0-5 as the colour module numbers them
  int penWidth = 1;
  TColor fill = -1;        // rectangle or tag background; -1 none
  QString text;            // tags only

  bool operator==(const TOverlayItem& other) const = default;

  static TOverlayItem Line(int layer, QPointF from, QPointF to, TColor color, int penStyle = 0);
  static TOverlayItem Rect(int layer, QPointF corner, QPointF opposite, TColor color,
                           int penStyle = 0, TColor fill = -1);
  static TOverlayItem Tag(int layer, QPointF topLeft, const QString& text, TColor textColor,
                          TColor background);
};

class TOverlayList {
public:
  // Adds the item when no equal item is shown, else removes that item; true
  // when the item is shown afterwards.
  bool Toggle(const TOverlayItem& item);
  // Replaces the items of the item's layer by this one.
  void Set(const TOverlayItem& item);
  void Clear(int layer);
  void ClearAll() { items_.clear(); }

  bool Contains(const TOverlayItem& item) const;
  bool HasLayer(int layer) const;
  bool IsEmpty() const { return items_.empty(); }
  const std::vector<TOverlayItem>& Items() const { return items_; }

  // In the order they were added.
  void Paint(TPaintContext& context) const;

private:
  std::vector<TOverlayItem> items_;
};
