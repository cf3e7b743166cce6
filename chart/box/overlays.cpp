/*
 * Builds overlay items and keeps them in one list, painted in the order of insertion so that later
 * items cover earlier ones. Toggling compares whole items, while clearing and replacing go by
 * layer number alone. Painting leaves the list unchanged and hands the painter back with its pen
 * and brush restored.
 */
#include "chart/box/overlays.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>

#include "chart/box/paintcontext.h"

TOverlayItem TOverlayItem::Line(int layer, QPointF from, QPointF to, TColor color, int penStyle)
{
  TOverlayItem item;
  item.layer = layer;
  item.kind = TOverlayKind::Line;
  item.p1 = from;
  item.p2 = to;
  item.color = color;
  item.penStyle = penStyle;
  return item;
}

TOverlayItem TOverlayItem::Rect(int layer, QPointF corner, QPointF opposite, TColor color,
                                int penStyle, TColor fill)
{
  TOverlayItem item = Line(layer, corner, opposite, color, penStyle);
  item.kind = TOverlayKind::Rect;
  item.fill = fill;
  return item;
}

TOverlayItem TOverlayItem::Tag(int layer, QPointF topLeft, const QString& text, TColor textColor,
                               TColor background)
{
  TOverlayItem item;
  item.layer = layer;
  item.kind = TOverlayKind::Tag;
  item.p1 = topLeft;
  item.p2 = topLeft;
  item.color = textColor;
  item.fill = background;
  item.text = text;
  return item;
}

bool TOverlayList::Toggle(const TOverlayItem& item)
{
  // Every field takes part in the comparison, so a line shifted by one pixel is a different item
  // and is added beside the first.
  const auto it = std::find(items_.begin(), items_.end(), item);
  if (it != items_.end()) {
    items_.erase(it);
    return false;
  }
  items_.push_back(item);
  return true;
}

void TOverlayList::Set(const TOverlayItem& item)
{
  // The item must not be a reference into this list, because clearing its layer would destroy it
  // before it is added.
  Clear(item.layer);
  items_.push_back(item);
}

void TOverlayList::Clear(int layer)
{
  std::erase_if(items_, [layer](const TOverlayItem& i) { return i.layer == layer; });
}

bool TOverlayList::Contains(const TOverlayItem& item) const
{
  return std::find(items_.begin(), items_.end(), item) != items_.end();
}

bool TOverlayList::HasLayer(int layer) const
{
  return std::any_of(items_.begin(), items_.end(),
                     [layer](const TOverlayItem& i) { return i.layer == layer; });
}

void TOverlayList::Paint(TPaintContext& context) const
{
  QPainter& p = context.Painter();
  p.save();
  for (const TOverlayItem& item : items_) {
    QPen pen(ColorToQColor(item.color), item.penWidth, PenStyleToQt(item.penStyle));
    switch (item.kind) {
    case TOverlayKind::Line:
      p.setPen(pen);
      p.drawLine(item.p1, item.p2);
      break;
    case TOverlayKind::Rect:
      p.setPen(pen);
      // The brush is set for each rectangle, since one left from an earlier item would otherwise
      // fill it.
      p.setBrush(item.fill < 0 ? QBrush(Qt::NoBrush) : QBrush(ColorToQColor(item.fill)));
      // Corners may come in either order: (50, 40) and (10, 20) give a 40 by 20 rectangle at (10,
      // 20).
      p.drawRect(QRectF(item.p1, item.p2).normalized());
      break;
    case TOverlayKind::Tag: {
      const QFontMetrics fm(p.font(), p.device());
      // Centred text gets 2 units of room at each side and 1 above and below: 30 by 12 text makes
      // a 34 by 14 box.
      const QRectF box(item.p1, QSizeF(fm.horizontalAdvance(item.text) + 4, fm.height() + 2));
      if (item.fill >= 0)
        p.fillRect(box, ColorToQColor(item.fill));
      p.setPen(pen);
      p.drawText(box, Qt::AlignCenter, item.text);
      break;
    }
    }
  }
  p.restore();
}
