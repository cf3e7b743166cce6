/*
 * Shows one owned analysis in a strip beside the chart, or a plain rectangle in the chart's
 * background colour when there is none.
 */
#include "chart/box/pricestudybox.h"

#include "chart/box/boxlayers.h"
#include "chart/box/chartbox.h"
#include "chart/box/paintcontext.h"

TQvPriceStudyBox::TQvPriceStudyBox(QWidget* owner) : TQvPriceBox(owner) {}

TQvPriceStudyBox::~TQvPriceStudyBox() = default;

void TQvPriceStudyBox::SetAnalysis(std::unique_ptr<TBoxAnalysis> analysis)
{
  analysis_ = std::move(analysis);
  Invalidate();
}

void TQvPriceStudyBox::PaintContent(TPaintContext& canvas)
{
  const TQvChartBox* box = OwnerBox();
  // CanPaintStrip has to come first: it fails without a chart box, which keeps box->XSpan() from
  // being called on null.
  if (!CanPaintStrip() || box->XSpan() == 0)
    return;
  QPainter& p = canvas.Painter();
  if (analysis_) {
    analysis_->Paint(p);
    return;
  }
  const QColor back = ColorToQColor(box->BackgroundColor());
  p.setPen(QPen(back, 1));
  p.setBrush(QBrush(back));
  // The outline adds one pixel to the size given, hence the - 1 on both sides.
  p.drawRect(PaintLeft(), PaintTop(), PaintWidth() - 1, PaintHeight() - 1);
  p.setPen(QPen(ColorToQColor(box->ForegroundColor()), 1));
}
