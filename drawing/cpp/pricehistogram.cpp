/*
 * Draws the bins of a price projection list as horizontal bars that grow leftwards from the right
 * edge of the strip. The factory methods hand the histogram to the strip and keep a plain pointer
 * for the caller. The XML element carries the histogram number and not the bins, so CreateFromXml
 * fills the list again from the record store.
 */
#include "drawing/cpp/pricehistogram.h"

#include <QPainter>
#include <cmath>

#include "chart/box/pricestudybox.h"
#include "chart/view/chartview.h"
#include "core/files/xmlattr.h"
#include "drawing/cpp/cpplist.h"
#include "drawing/cpp/cppstore.h"

TPriceHistogram::TPriceHistogram(TChartView* view, TQvPriceStudyBox* strip, TCppList* list)
  : TQvAnalysis(view), strip_(strip), list_(list)
{
}

TPriceHistogram* TPriceHistogram::Create(TChartView* view, TQvPriceStudyBox* strip, TCppList* list)
{
  auto h = std::make_unique<TPriceHistogram>(view, strip, list);
  // The pointer is taken first because h is empty once it has been moved into the strip.
  TPriceHistogram* raw = h.get();
  if (strip)
    strip->SetAnalysis(std::move(h));
  else
    h.release();  // no strip: the caller owns it
  return raw;
}

TPriceHistogram* TPriceHistogram::CreateFromXml(TChartView* view, TQvPriceStudyBox* strip,
                                                TCppList* list, const pugi::xml_node& element)
{
  TPriceHistogram* h = Create(view, strip, list);
  h->number_ = XmlAttrInt(element, "histogramNumber", -1);
  if (h->number_ != -1 && list)
    LoadCppStudy(*list, h->number_);
  // A stored study is shown again in its strip.
  if (strip && h->number_ >= 0)
    strip->show();
  return h;
}

void TPriceHistogram::WriteElementAttributes(pugi::xml_node& element) const
{
  TQvAnalysis::WriteElementAttributes(element);
  XmlSetAttrInt(element, "histogramNumber", number_);
}

void TPriceHistogram::Paint(QPainter& painter)
{
  if (!list_ || !View())
    return;
  // Without bins the maximum is 0; returning here also keeps the division below from dividing by
  // zero.
  const int32_t max = list_->MaxCount();
  if (max == 0)
    return;
  const int left = strip_ ? strip_->PaintLeft() : 0;
  const int width = strip_ ? strip_->PaintWidth() : painter.device()->width();
  const int right = left + width;
  painter.save();
  for (const TCppBin& bin : list_->Bins()) {
    if (bin.Count <= 0)
      continue;
    // Widths are relative to the fullest bin: with a strip 120 pixels wide and a maximum of 5, a
    // count of 2 gives a bar of 48 pixels.
    const int w = int(std::lround(double(width) * bin.Count / max));
    const int top = View()->PriceToPixel(float(bin.High));
    const int bottom = View()->PriceToPixel(float(bin.Low));
    painter.setPen(Qt::NoPen);
    // All bins that share the highest count get the dark red.
    painter.setBrush(bin.Count == max ? QColor(128, 0, 0) : QColor(192, 192, 192));
    painter.drawRect(QRect(QPoint(right - w, top), QPoint(right, bottom)));
    // The fill has no pen; the outline is drawn as three lines so that the right edge stays open.
    painter.setPen(QPen(Qt::black, 1, Qt::SolidLine));
    painter.drawLine(right, top, right - w, top);
    painter.drawLine(right - w, top, right - w, bottom);
    painter.drawLine(right - w, bottom, right, bottom);
  }
  painter.restore();
}
