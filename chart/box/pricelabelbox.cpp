/*
 * Paints the price labels of the chart box's main line set into a strip that takes its scale and
 * font loading from the price axis class.
 */
#include "chart/box/pricelabelbox.h"

#include "chart/box/chartbox.h"
#include "chart/box/paintcontext.h"

TQvPriceLabelBox::TQvPriceLabelBox(QWidget* owner) : TQvPriceBox(owner) {}

TQvPriceLabelBox::~TQvPriceLabelBox() = default;

void TQvPriceLabelBox::LoadFont()
{
  LoadFontFrom(QStringLiteral("price labels font"), QStringLiteral("999 123/256 HHexp 2.000"));
}

void TQvPriceLabelBox::PaintContent(TPaintContext& canvas)
{
  if (!CanPaintStrip())
    return;
  // CanPaintStrip has already ruled out a missing chart box; only the line set itself can still be
  // null.
  if (TBoxLineSet* lines = OwnerBox()->MainLineSetLayer())
    lines->DrawPriceLabel(canvas.Painter(), PaintLeft(), PaintTop());
}
