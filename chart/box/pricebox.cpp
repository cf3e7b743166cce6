/*
 * Draws the price axis on a scale borrowed from the chart box. The scale getters forward to
 * OwnerBox, and their fallback values make CanPaintStrip stop a paint when there is no box.
 * PaintContent then draws ticks and labels from AxisLabels, the vertical line from AxisStep and,
 * if the global setting asks for it, the last-price tag. ShowPriceMarker works outside a paint and
 * leaves its tag as an overlay.
 */
#include "chart/box/pricebox.h"

#include <QFont>
#include <QFontMetrics>

#include "chart/box/chartbox.h"
#include "chart/view/chartview.h"
#include "chart/box/paintcontext.h"
#include "chart/view/scalemath.h"
#include "core/data/chart.h"
#include "core/settings/qvinifile.h"

TQvPriceBox::TQvPriceBox(QWidget* owner) : TQvGraphBox(owner) {}

TQvPriceBox::~TQvPriceBox() = default;

TQvChartBox* TQvPriceBox::OwnerBox() const
{
  // The cast gives nullptr both when no box is set and when the box is of another kind, so the
  // getters test the result before using it.
  return dynamic_cast<TQvChartBox*>(ChartBox());
}

TChart* TQvPriceBox::Chart() const
{
  const TQvChartBox* box = OwnerBox();
  return box ? box->Chart() : nullptr;
}

bool TQvPriceBox::LogScale() const
{
  const TQvChartBox* box = OwnerBox();
  return box && box->LogScale();
}

float TQvPriceBox::TopPrice() const
{
  const TQvChartBox* box = OwnerBox();
  return box ? box->TopPrice() : 0.0f;
}

float TQvPriceBox::PriceRange() const
{
  const TQvChartBox* box = OwnerBox();
  return box ? box->PriceRange() : 0.0f;
}

float TQvPriceBox::LogTop() const
{
  const TQvChartBox* box = OwnerBox();
  return box ? box->LogTop() : 0.0f;
}

float TQvPriceBox::LogRange() const
{
  const TQvChartBox* box = OwnerBox();
  return box ? box->LogRange() : 0.0f;
}

int32_t TQvPriceBox::ChartPriceFormat() const
{
  const TQvChartBox* box = OwnerBox();
  return box ? box->ChartPriceFormat() : TQvGraphBox::ChartPriceFormat();
}

int32_t TQvPriceBox::XToPixel(float x) const
{
  return PaintLeft() + RoundToInt(x);
}

double TQvPriceBox::XToPixelF(float x) const
{
  return PaintLeft() + double(x);
}

void TQvPriceBox::LoadFontFrom(const QString& section, const QString& sample)
{
  QFont f = font();
  int32_t color = FontColor();
  SetFontFromIni(f, color, section);
  setFont(f);
  SetFontColor(color);
  // Only the width follows the sample, measured in the font just set; the height is kept.
  resize(QFontMetrics(f, this).horizontalAdvance(sample), height());
}

void TQvPriceBox::LoadFont()
{
  LoadFontFrom(QStringLiteral("price axis font"), QStringLiteral("-888.888888 "));
}

bool TQvPriceBox::CanPaintStrip() const
{
  // A price range of 0 gives no scale to place prices on. Without a chart box Chart() is null, so
  // code that has passed this test can use OwnerBox() without another check.
  return !isHidden() && Chart() && PriceRange() != 0;
}

void TQvPriceBox::PaintContent(TPaintContext& canvas)
{
  if (!CanPaintStrip() || PaintHeight() == 0)
    return;
  QPainter& p = canvas.Painter();
  const TChart* chart = Chart();
  const int th = canvas.TextHeight(QStringLiteral("0"));
  const QString name = chart->GetName();
  // From the strip's left edge, which is the print area's while printing.
  const int32_t x1 = PaintLeft() + canvas.ScaleToCanvas(6, name);
  const int32_t x2 = x1 + canvas.ScaleToCanvas(3, name);

  const TColor oldColor = canvas.FontColor();
  for (const TPriceLabel& label : AxisLabels(canvas)) {
    p.drawLine(x2, label.row, x1, label.row);
    // Negative prices are red. The unqualified FontColor() is the strip's own colour, not the
    // canvas's, which is saved above and restored after the loop.
    canvas.SetFontColor(label.price < 0 ? clRed : FontColor());
    canvas.TextOut(x1 + 4, label.row - th / 2, label.text);
  }
  canvas.SetFontColor(oldColor);
  float bottom = 0, top = 0, step = 0, firstTick = 0, labelMargin = 0;
  // The axis line spans the top and bottom that AxisStep fills in, and is left out when AxisStep
  // answers false.
  if (AxisStep(canvas, bottom, top, step, firstTick, labelMargin))
    p.drawLine(x1, PriceToPixel(top), x1, PriceToPixel(bottom));
  if (QvGlobals.LastPrice)
    DrawLastPrice(canvas, x1);
}

std::vector<TPriceLabel> TQvPriceBox::AxisLabels(TPaintContext& canvas) const
{
  std::vector<TPriceLabel> labels;
  const TChart* chart = Chart();
  if (!chart)
    return labels;
  for (const float y : AxisTicks(canvas))
    labels.push_back({y, PriceToPixel(y), chart->FormatPrice(false, false, y)});
  return labels;
}

QString TQvPriceBox::PriceTagText(float price) const
{
  const TChart* chart = Chart();
  const QString text = QStringLiteral(" ") + (chart ? chart->FormatPrice(false, false, price) : QString());
  // " 101.25" has 7 characters and comes out with 15. The trailing blanks widen the background
  // that DrawPriceTag fills, since it measures this text.
  return (text.left(21) + QString(8, QLatin1Char(' '))).left(29);
}

void TQvPriceBox::DrawPriceTag(TPaintContext& canvas, TColor textColor, TColor backColor,
                               int32_t x, float price)
{
  const QString text = PriceTagText(price);
  const int th = canvas.TextHeight(QStringLiteral("0"));
  // Half the text height is taken off so that the tag is centred on the price's row, as the axis
  // labels are.
  const int y = PriceToPixel(price) - th / 2;
  canvas.Painter().fillRect(QRect(x, y, canvas.TextWidth(text), th), ColorToQColor(backColor));
  const TColor old = canvas.FontColor();
  canvas.SetFontColor(textColor);
  canvas.TextOut(x, y, text);
  canvas.SetFontColor(old);
}

void TQvPriceBox::DrawLastPrice(TPaintContext& canvas, int32_t x)
{
  const TQvChartBox* box = OwnerBox();
  const TChart* chart = Chart();
  if (!box || !chart || chart->BarCount() == 0)
    return;
  const int32_t lastVisible = box->View()->LastVisibleBar();
  const int32_t lastReal = chart->BarCount();
  // The last visible bar can lie past the real ones. With 500 bars and 510 as the last visible,
  // the close of bar 500 is shown in the yellow or red tag; with 480, the close of bar 480 is
  // shown in the gray one.
  const float price = chart->Close(lastVisible > lastReal ? lastReal : lastVisible);
  if (lastVisible >= lastReal)
    DrawPriceTag(canvas, clBlack, box->Busy() ? clRed : clYellow, x, price);
  else
    DrawPriceTag(canvas, clWhite, clGray, x, price);
}

void TQvPriceBox::ShowPriceMarker(float price)
{
  // There is no canvas outside a paint, so the height comes from the widget's own font.
  const int th = QFontMetrics(font(), this).height();
  SetOverlay(TOverlayItem::Tag(olPriceTag, QPointF(6, PriceToPixel(price) - th / 2),
                               PriceTagText(price), clWhite, clNavy));
}
