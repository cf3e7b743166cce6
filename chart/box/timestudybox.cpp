/*
 * Paints an indicator pane under the chart: an analysis on its own value scale, an optional time
 * band, data values and a frame. PaintContent runs these as guarded steps, and ComputeScale goes
 * first because it sets the scale that PriceToPixel maps values with. The band is held as two
 * dates plus bar offsets, and the dates are turned into bar numbers whenever it is drawn. Values
 * and crosshair are state set from outside a paint: DrawValues stores a bar for the next paint,
 * while the crosshair is an overlay restored after one.
 */
#include "chart/box/timestudybox.h"

#include <QFont>
#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <utility>

#include "chart/box/boxlayers.h"
#include "chart/box/chartbox.h"
#include "chart/view/chartview.h"
#include "chart/box/paintcontext.h"
#include "chart/view/scalemath.h"
#include "core/data/chart.h"
#include "core/log/log.h"
#include "core/settings/qvinifile.h"
#include "core/files/xmlattr.h"

namespace {

// Runs one paint step; a failure is logged with its prefix and answers false.
template <typename F>
bool PaintStep(const char* prefix, F&& step)
{
  try {
    step();
    return true;
  } catch (const std::exception& e) {
    LogDebug(QString::fromLatin1(prefix) + QString::fromUtf8(e.what()));
  } catch (...) {
    // Catches what does not derive from std::exception too, so that a failing step of any kind is
    // logged and does not leave the paint as an exception.
    LogDebug(QString::fromLatin1(prefix) + QStringLiteral("unknown error"));
  }
  return false;
}

}  // namespace

TQvTimeStudyBox::TQvTimeStudyBox(QWidget* owner) : TQvTimeBox(owner)
{
  QFont f = font();
  f.setPointSize(8);
  setFont(f);
}

TQvTimeStudyBox::~TQvTimeStudyBox() = default;

void TQvTimeStudyBox::SetAnalysis(std::unique_ptr<TBoxAnalysis> analysis)
{
  analysis_ = std::move(analysis);
  Invalidate();
}

void TQvTimeStudyBox::ComputeScale()
{
  // The scale from 105 down to -105 stays in force when there is no analysis or it reports no
  // range for the visible bars.
  topValue_ = 105;
  valueRange_ = 210;
  const TQvChartBox* box = OwnerBox();
  if (!analysis_ || !box)
    return;
  float high = 0, low = 0;
  if (analysis_->PaneValueRange(box->View()->FirstVisibleBar(), box->View()->LastVisibleBar(), high, low))
    SetValueScale(low, high);
}

void TQvTimeStudyBox::SetValueScale(float low, float high)
{
  // A flat range has no height to divide into rows, so 0 to 100 stands in for it.
  if (high == low) {
    low = 0;
    high = 100;
  }
  // Leaves 3 rows free above and below. With the pane at row 0, 106 high, and values 0 to 100, f
  // is 1, the top value 103 and the range 106; PriceToPixel then puts 100 on row 2 and 0 on row
  // 102.
  const int32_t rows = PaintHeight() - 6;
  float f = rows == 0 ? 0.0f : (high - low) / float(rows);
  // Written as a negated test so that NaN is caught as well as a negative step; infinity needs its
  // own check. All of them end as an empty range.
  if (!(f >= 0) || !std::isfinite(f))
    f = 0;
  topValue_ = high + float(PaintTop() + 3) * f;
  valueRange_ = f * float(PaintHeight());
}

int32_t TQvTimeStudyBox::PriceToPixel(float value) const
{
  const int32_t row =
      RoundToInt(double(PaintHeight()) * double(topValue_ - value) / double(valueRange_));
  // An empty value range puts values at the ends of the row numbers.
  return row == std::numeric_limits<int32_t>::min() ? row : row - 1;
}

void TQvTimeStudyBox::PaintContent(TPaintContext& canvas)
{
  const TQvChartBox* box = OwnerBox();
  const TChart* chart = Chart();
  // Nothing is painted when the view starts past the last real bar, as with 500 bars and a first
  // visible bar of 505.
  if (isHidden() || !box || !chart || chart->BarCount() < box->View()->FirstVisibleBar())
    return;
  QPainter& p = canvas.Painter();
  // The stored bar may lie past the real ones, so it is limited to the last one that has data.
  const int32_t valuesBar = std::min(valuesBar_, chart->BarCount());

  // A step that fails ends the paint, so later steps do not run on a half-made state. The order
  // also sets the layering: band lines lie under the analysis, the values and the band's text over
  // it.
  if (!PaintStep("Error computing indicator price scale: ", [&] { ComputeScale(); }))
    return;
  if (hasTimeBand_ && !PaintStep("Error drawing time band: ", [&] { DrawTimeBand(canvas); }))
    return;
  if (!PaintStep("Error drawing indicator: ", [&] {
        if (analysis_)
          analysis_->Paint(p);
      }))
    return;
  if (!PaintStep("Error on indicator values: ", [&] {
        // A chosen bar wins over the setting; without one, the last real bar's values are shown if
        // the setting is on.
        if (valuesBar > 0)
          DrawValuesOn(valuesBar, canvas);
        else if (QvGlobals.ShowIndicatorValues)
          DrawValuesOn(chart->BarCount(), canvas);
      }))
    return;
  if (hasTimeBand_ && !PaintStep("Error on time band text: ", [&] { DrawTimeBandText(canvas); }))
    return;

  const QBrush brush = p.brush();
  const QPen pen = p.pen();
  // Without a brush drawRect leaves the inside alone, so the frame can go on top of the finished
  // pane.
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(Qt::black, 1, Qt::SolidLine));
  p.drawRect(PaintLeft(), PaintTop(), PaintWidth() - 1, PaintHeight() - 1);
  p.setPen(pen);
  if (crosshairDrawn_)
    RedrawPaneCrosshair();
  p.setBrush(brush);
}

void TQvTimeStudyBox::SetTimeBand(bool isHigh, int32_t topLeft, const QString& name,
                                  int32_t bottomRight, int32_t bottomLeft, int32_t topRight,
                                  double prevTimeF, double timeF)
{
  // The offsets are in bars. The top pair counts from the bar of timeF, the bottom pair from the
  // bar of prevTimeF.
  isHigh_ = isHigh;
  topLeft_ = topLeft;
  bandName_ = name;
  bottomRight_ = bottomRight;
  bottomLeft_ = bottomLeft;
  topRight_ = topRight;
  prevTimeF_ = prevTimeF;
  timeF_ = timeF;
  hasTimeBand_ = true;
}

void TQvTimeStudyBox::CheckTimeBand()
{
  const TChart* chart = Chart();
  if (!chart || chart->BarCount() == 0) {
    hasTimeBand_ = false;
    return;
  }
  const double from = chart->Bar(1).Date;
  const double to = chart->Bar(chart->BarCount()).Date;
  // Both ends count as inside. One date outside the chart's first to last bar is enough to drop
  // the band, though its fields keep their values.
  auto inside = [from, to](double d) { return d >= from && d <= to; };
  if (!inside(timeF_) || !inside(prevTimeF_))
    hasTimeBand_ = false;
}

void TQvTimeStudyBox::SaveTimeBand(pugi::xml_node& node) const
{
  pugi::xml_node band = node.append_child("timeBand");
  // The two anchors are stored as dates, not as bar numbers, because a date's bar number depends
  // on the bars loaded.
  XmlSetAttrFloat(band, "timeF", timeF_);
  XmlSetAttrFloat(band, "prevTimeF", prevTimeF_);
  XmlSetAttrBool(band, "isHigh", isHigh_);
  XmlSetAttrInt(band, "topLeft", topLeft_);
  XmlSetAttrInt(band, "topRight", topRight_);
  XmlSetAttrInt(band, "bottomLeft", bottomLeft_);
  XmlSetAttrInt(band, "bottomRight", bottomRight_);
  XmlSetAttrStr(band, "name", bandName_);
}

int32_t TQvTimeStudyBox::TimeBar() const
{
  const TQvChartBox* box = OwnerBox();
  return box ? box->View()->DateToBar(timeF_) : 0;
}

int32_t TQvTimeStudyBox::PrevTimeBar() const
{
  const TQvChartBox* box = OwnerBox();
  return box ? box->View()->DateToBar(prevTimeF_) : 0;
}

void TQvTimeStudyBox::DrawTimeBand(TPaintContext& canvas)
{
  const TQvChartBox* box = OwnerBox();
  if (!box || box->XSpan() == 0)
    return;
  QPainter& p = canvas.Painter();
  // A high band sits at the pane's lower edge and the other kind at its upper edge. In a pane 100
  // high the lines are at rows 94 and 97, or at 3 and 6.
  const int32_t top = PaintTop() + (isHigh_ ? PaintHeight() - 6 : 3);
  const int32_t bottom = PaintTop() + (isHigh_ ? PaintHeight() - 3 : 6);
  const QPen old = p.pen();
  QPen pen = old;
  const int32_t t = TimeBar();
  // Equal offsets describe a line without length, which is skipped; the same goes for the bottom
  // pair.
  if (topLeft_ != topRight_) {
    pen.setColor(ColorToQColor(clPurple));
    pen.setWidth(canvas.ScaleToCanvas(3, Chart()->GetName()));
    p.setPen(pen);
    p.drawLine(BarPixel(t + topLeft_), top, BarPixel(t + topRight_), top);
  }
  const int32_t prev = PrevTimeBar();
  if (bottomLeft_ != bottomRight_) {
    pen.setColor(ColorToQColor(clTeal));
    p.setPen(pen);
    p.drawLine(BarPixel(prev + bottomLeft_), bottom, BarPixel(prev + bottomRight_), bottom);
  }
  p.setPen(old);
}

void TQvTimeStudyBox::DrawTimeBandText(TPaintContext& canvas)
{
  const TChart* chart = Chart();
  if (!chart)
    return;
  QPainter& p = canvas.Painter();
  const QFont oldFont = p.font();
  QFont f(QStringLiteral("Tahoma"));
  f.setPointSize(8);
  p.setFont(f);

  const int32_t t = TimeBar();
  const int32_t prev = PrevTimeBar();
  auto range = [chart](int32_t from, int32_t to) {
    return chart->BarDateText(from) + QStringLiteral("--") + chart->BarDateText(to);
  };
  // Two zero offsets mean that the side is not set, so it gets no text.
  const QString topText =
      topLeft_ != 0 || topRight_ != 0 ? range(t + topLeft_, t + topRight_) : QString();
  const QString bottomText =
      bottomLeft_ != 0 || bottomRight_ != 0 ? range(prev + bottomLeft_, prev + bottomRight_) : QString();
  // The overlap runs from the later start to the earlier end. Bars 95 to 105 and 90 to 98 share 95
  // to 98; ranges that only touch at one bar give no text.
  const int32_t overlapStart = std::max(t + topLeft_, prev + bottomLeft_);
  const int32_t overlapEnd = std::min(t + topRight_, prev + bottomRight_);
  const QString overlapText = overlapStart < overlapEnd ? range(overlapStart, overlapEnd) : QString();

  const int32_t h = PaintHeight();
  const int th = canvas.TextHeight(QStringLiteral("X"));
  const QString name = bandName_ + QStringLiteral("  ");
  const int boxRight = 18 + canvas.TextWidth(name + topText + bottomText);
  p.fillRect(QRect(QPoint(PaintLeft() + 8, PaintTop() + h - th), QPoint(PaintLeft() + boxRight, PaintTop() + h)),
             Qt::white);

  const TColor oldColor = canvas.FontColor();
  // x moves on by the width of each text drawn, so the parts follow one another in their own
  // colours, with 8 pixels on either side of the overlap.
  int x = PaintLeft() + 8;
  const int y = PaintTop() + h - th;
  canvas.SetFontColor(clBlack);
  canvas.TextOut(x, y, name);
  x += canvas.TextWidth(name);
  canvas.SetFontColor(clPurple);
  canvas.TextOut(x, y, topText);
  x += canvas.TextWidth(topText) + 8;
  canvas.SetFontColor(clBlack);
  canvas.TextOut(x, y, overlapText);
  x += canvas.TextWidth(overlapText) + 8;
  canvas.SetFontColor(clTeal);
  canvas.TextOut(x, y, bottomText);
  canvas.SetFontColor(oldColor);
  p.setFont(oldFont);
}

void TQvTimeStudyBox::DrawValues(int32_t bar)
{
  // The same bar again changes nothing, so no repaint is asked for.
  if (valuesBar_ == bar)
    return;
  valuesBar_ = bar;
  Invalidate();
}

void TQvTimeStudyBox::DrawValuesOn(int32_t bar, TPaintContext& canvas)
{
  if (!analysis_)
    return;
  int y = PaintTop();
  analysis_->DrawDataWindowValues(bar, canvas.Painter(), y);
}

void TQvTimeStudyBox::DrawPaneCrosshair()
{
  // A vertical line over the widget's full height, at the column last stored by MovePaneCrosshair.
  SetOverlay(TOverlayItem::Line(olCrosshair, QPointF(crosshairX_, 0),
                                QPointF(crosshairX_, height() - 1), clGray));
  crosshairDrawn_ = true;
}

void TQvTimeStudyBox::ErasePaneCrosshair()
{
  ClearOverlays(olCrosshair);
  crosshairDrawn_ = false;
}

void TQvTimeStudyBox::RedrawPaneCrosshair()
{
  if (crosshairDrawn_)
    DrawPaneCrosshair();
}

void TQvTimeStudyBox::MovePaneCrosshair(int32_t x, int32_t y)
{
  Q_UNUSED(y);
  // Before the first move this method has drawn no line, so there is none to take away.
  if (!crosshairFresh_)
    ErasePaneCrosshair();
  crosshairX_ = x;
  crosshairFresh_ = false;
  DrawPaneCrosshair();
}
