/*
 * Draws indicator series as lines, bars, levels and value tags, and works out which bars of a
 * series may be shown. The drawing methods first ask VisibleSpan for the bars that are visible,
 * valid in the series and allowed by the last-bar rule, and return early when there are none. They
 * then paint through the holder's context when it uses the same painter, or through one kept in
 * ownContext_. Pane indicators convert values through their pane, and indicators over the price
 * bars go through the view. The drawing methods put the painter's pen back before they return.
 */
#include "analysis/tianalysis.h"

#include <QFont>
#include <QFontMetrics>
#include <QLocale>
#include <QPainter>
#include <QLine>
#include <QPolygon>
#include <QVector>
#include <algorithm>
#include <exception>

#include "analysis/mainwindowlink.h"
#include "analysis/paneowner.h"
#include "chart/box/chartbox.h"
#include "chart/box/timestudybox.h"
#include "chart/view/chartview.h"
#include "core/data/chart.h"
#include "core/data/pricearray.h"
#include "core/files/xmlattr.h"
#include "core/log/log.h"

namespace {

// DrawTitle and LineHeight both use this font, so the measured line height matches the drawn
// title.
QFont TagFont()
{
  QFont font(QStringLiteral("Tahoma"));
  font.setPointSize(8);
  return font;
}

// Style 5 is handled here and never reaches PenStyleToQt.
QPen PenOf(TColor color, int width, int style)
{
  return QPen(ColorToQColor(color), width, style == 5 ? Qt::NoPen : PenStyleToQt(style));
}

}  // namespace

// With 2 decimals, 1234567.891 gives "1,234,567.89" when grouped and "1234567.89" otherwise.
// Neither form depends on the user's locale.
QString ValueText(double value, int decimals, bool grouped)
{
  if (grouped)
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(value, 'f', decimals);
  return QString::number(value, 'f', decimals);
}

// ---- TTIAnalysis

TTIAnalysis::TTIAnalysis(TChartView* view) : TQvAnalysis(view) {}

void TTIAnalysis::DrawTitle(QPainter& painter, const QString& title)
{
  painter.save();
  const QFont font = TagFont();
  painter.setFont(font);
  const QFontMetrics metrics(font, painter.device());
  painter.setPen(Qt::NoPen);
  painter.setBrush(QBrush(Qt::white, Qt::SolidPattern));
  // QRect's corners are inclusive: a title 40 pixels wide and 13 high fills x 2 to 41 and y 1 to
  // 13. Without a pen, no outline widens it.
  painter.drawRect(QRect(QPoint(2, 1), QPoint(metrics.horizontalAdvance(title) + 1,
                                               metrics.height())));
  painter.setPen(Qt::black);
  // Indents the text by the width of one "W". drawText takes the baseline, so the ascent is added
  // to the top.
  const int x = GetLeft() + metrics.horizontalAdvance(QStringLiteral("W"));
  painter.drawText(QPoint(x, GetTop() + 1 + metrics.ascent()), title);
  painter.restore();
}

// Without a main window the last bar counts as included.
bool TTIAnalysis::IncludeLastBar() const
{
  const TAnalysisMainWindow* window = AnalysisMainWindow();
  return !(window && window->ShortcutComputations());
}

void TTIAnalysis::GetIndicatorValueRange(int32_t, int32_t, float& high, float& low) const
{
  high = 0;
  low = 0;
}

bool TTIAnalysis::IsBarInRange(int32_t bar) const { return bar <= LastShownBar(); }

// With 100 bars this is 100, or 99 while the shortcut is on. VisibleSpan, HasValue and Extend all
// clip to it, so drawing, tags and scale agree on the last bar.
int32_t TTIAnalysis::LastShownBar() const { return BarCount() - (IncludeLastBar() ? 0 : 1); }

void TTIAnalysis::LogNotBuilt()
{
  LogDebug(QStringLiteral("Did not construct data array. Possible cause: Moving average length too long."));
}

TQvChartBox* TTIAnalysis::ChartBox() const { return View() ? View()->Box() : nullptr; }

TChart* TTIAnalysis::Chart() const
{
  const TQvChartBox* box = ChartBox();
  return box ? box->Chart() : nullptr;
}

// Intersects three ranges. With bars 50 to 120 visible, a series valid from 20 to 100 and a last
// shown bar of 99, the span is 50 to 99. The outputs may hold an empty span when the answer is
// false, so test the answer before using them.
bool TTIAnalysis::VisibleSpan(const TPriceArray& series, int32_t& first, int32_t& last) const
{
  if (!View())
    return false;
  last = std::min({View()->LastVisibleBar(), series.Count(), LastShownBar()});
  first = std::max(View()->FirstVisibleBar(), series.FirstValid());
  return last >= first;
}

// The holder's context is used only if it wraps this very painter; painting to another device gets
// its own. The reference to an own context holds until the next call that makes one, so don't keep
// it between paints.
TPaintContext& TTIAnalysis::Context(QPainter& painter, TPaintContext* holderContext)
{
  if (holderContext && &holderContext->Painter() == &painter)
    return *holderContext;
  ownContext_.reset();
  ownContext_.emplace(painter, 96);
  return *ownContext_;
}

// ---- TTITimeStudyAnalysis

TTITimeStudyAnalysis::TTITimeStudyAnalysis(TChartView* view, TQvTimeStudyBox* pane)
  : TTIAnalysis(view), pane_(pane)
{
  // The base starts out invalid, and HasValue answers false for an invalid indicator.
  SetValid(true);
}

TTITimeStudyAnalysis::~TTITimeStudyAnalysis() = default;

// The dialog call takes the box index plus one, while WriteElementAttributes stores the index
// without the addition.
void TTITimeStudyAnalysis::ShowProperties()
{
  TPaneOwner* owner = PaneOwnerOf(pane_);
  if (owner)
    owner->ShowIndicatorOptions(owner->IndexOfBox(pane_) + 1, ElementName());
}

int TTITimeStudyAnalysis::GetLeft() const { return pane_ ? pane_->PaintLeft() : 0; }
int TTITimeStudyAnalysis::GetTop() const { return pane_ ? pane_->PaintTop() : 0; }
// This is left plus width: a pane at 10 with width 200 gives 210. GetBottom works the same way.
int TTITimeStudyAnalysis::GetRight() const
{
  return pane_ ? pane_->PaintLeft() + pane_->PaintWidth() : 0;
}
int TTITimeStudyAnalysis::GetBottom() const
{
  return pane_ ? pane_->PaintTop() + pane_->PaintHeight() : 0;
}

void TTITimeStudyAnalysis::DrawTitle(QPainter& painter, const QString& title)
{
  TTIAnalysis::DrawTitle(painter, title);
  if (TPaneOwner* owner = PaneOwnerOf(pane_))
    owner->SetTimeStudyCaption(pane_, title);
}

void TTITimeStudyAnalysis::WriteElementAttributes(pugi::xml_node& element) const
{
  TTIAnalysis::WriteElementAttributes(element);
  const TPaneOwner* owner = PaneOwnerOf(pane_);
  XmlSetAttrInt(element, "windowNumber", owner ? owner->IndexOfBox(pane_) : 0);
}

std::unique_ptr<TPriceArray> TTITimeStudyAnalysis::NewSeries() const
{
  return std::make_unique<TPriceArray>(BarCount());
}

TPaintContext& TTITimeStudyAnalysis::PaneContext(QPainter& painter)
{
  return Context(painter, pane_ ? pane_->ActiveContext() : nullptr);
}

// Reduces the series to at most four points per run of bars on one pixel column, then strokes the
// segments between them. Three bars on one column at y 50, 30 and 70 give the points 50, 30 and
// 70; the last equals the lowest on screen and is dropped as a repeat.
void TTITimeStudyAnalysis::DrawLine(QPainter& painter, const TPriceArray* series, int width,
                                    int style, TColor color)
{
  int32_t first = 0, last = 0;
  if (!series || !pane_ || !VisibleSpan(*series, first, last))
    return;
  TPaintContext& canvas = PaneContext(painter);
  const QPen old = painter.pen();
  painter.setPen(PenOf(color, width, style));
  // A line through the points. Bars that fall on one pixel column are
  // drawn as that column's first, lowest, highest and last point: the same
  // pixels as a segment to each of them, at the cost of the columns.
  QPolygon line;
  // Four points per column plus some slack, but no more than one per bar: 2000 bars on a pane 300
  // wide reserve 1208 points.
  line.reserve(std::min<int32_t>(last - first + 1, 4 * std::max(1, pane_->width()) + 8));
  QPoint runFirst, runTop, runBottom, runLast;
  bool inRun = false;
  // Skips a point equal to the one before, so a run of a single bar adds one point instead of
  // four.
  auto add = [&line](const QPoint& p) {
    if (line.isEmpty() || line.back() != p)
      line.append(p);
  };
  auto flush = [&] {
    add(runFirst);
    add(runTop);
    add(runBottom);
    add(runLast);
  };
  for (int32_t i = first; i <= last; ++i) {
    QPoint p;
    try {
      p = pane_->ChartToPixel(View()->BarX(i), series->Item(i));
    } catch (const std::exception& e) {
      LogDebug(QString::fromUtf8(e.what()));  // a point off the pane is skipped; the next one is drawn
      continue;
    }
    // Pixel y grows downwards, so runTop keeps the smallest y. Only neighbouring bars are merged,
    // since a new column ends the run.
    if (inRun && p.x() == runFirst.x()) {
      if (p.y() < runTop.y())
        runTop = p;
      if (p.y() > runBottom.y())
        runBottom = p;
      runLast = p;
      continue;
    }
    if (inRun)
      flush();
    runFirst = runTop = runBottom = runLast = p;
    inRun = true;
  }
  // The loop flushes a run only when the next one starts, so the final run is still pending here.
  if (inRun)
    flush();
  if (line.size() > 1) {
    // Separate segments, stroked one by one as single lines are (a wide pen
    // over one long zigzag path is far slower).
    QVector<QLine> segments;
    segments.reserve(line.size() - 1);
    for (qsizetype k = 1; k < line.size(); ++k)
      segments.append(QLine(line[k - 1], line[k]));
    painter.drawLines(segments);
  }
  // drawLines bypasses the context, so its current position is moved to the line's end by hand.
  if (!line.isEmpty())
    canvas.MoveTo(line.back());
  painter.setPen(old);
}

// Draws each value, times scale, as a vertical bar from zero. The colour follows either the sign
// or the comparison with the previous scaled value; a value equal to the reference takes the
// atOrAbove colour.
void TTITimeStudyAnalysis::DrawBars(QPainter& painter, const TPriceArray* series, int width,
                                    int style, bool compareWithPrevious, TColor below,
                                    TColor atOrAbove, float scale)
{
  int32_t first = 0, last = 0;
  if (!series || !pane_ || !VisibleSpan(*series, first, last))
    return;
  TPaintContext& canvas = PaneContext(painter);
  const QPen old = painter.pen();
  // The order matters: the colour test, 0 for below and 1 for at or above, is the index.
  const QPen pens[2] = {PenOf(below, width, style), PenOf(atOrAbove, width, style)};
  // Both pens share one style, so testing the first is enough. The clear style also takes this
  // path.
  if (pens[0].style() != Qt::SolidLine) {
    // A dash pattern starts at each bar's zero line: bar by bar.
    float previous = 0;
    for (int32_t i = first; i <= last; ++i) {
      const float v = series->Item(i) * scale;
      const bool up = compareWithPrevious ? v >= previous : v >= 0;
      painter.setPen(pens[up]);
      try {
        const float x = View()->BarX(i);
        pane_->MoveToChart(canvas, x, 0);
        pane_->LineToChart(canvas, x, v);
      } catch (const std::exception&) {
      }
      previous = v;
    }
    painter.setPen(old);
    return;
  }
  // Solid bars all start at the zero line, so the bars of one colour on one
  // pixel column cover just the span of the longest up and down: one segment
  // each. Runs of one colour are drawn in order, as bar by bar.
  QVector<QLine> run;
  // Matches neither colour, so the first bar calls drawRun. The run is still empty then, and pens
  // is not indexed with -1.
  int runColour = -1;
  bool open = false;
  int segX = 0, segTop = 0, segBottom = 0;
  QPoint end;
  bool drew = false;
  auto closeSegment = [&] {
    if (open)
      run.append(QLine(segX, segTop, segX, segBottom));
    open = false;
  };
  auto drawRun = [&] {
    // The open segment belongs to the colour now ending and must join the run before it is drawn.
    closeSegment();
    if (!run.isEmpty()) {
      painter.setPen(pens[runColour]);
      painter.drawLines(run);
      run.clear();
    }
  };
  float previous = 0;
  for (int32_t i = first; i <= last; ++i) {
    const float v = series->Item(i) * scale;
    const int colour = (compareWithPrevious ? v >= previous : v >= 0) ? 1 : 0;
    // Set before the conversion, so a bar that can't be placed still serves as the reference for
    // the next one.
    previous = v;
    QPoint zero, top;
    try {
      const float x = View()->BarX(i);
      zero = pane_->ChartToPixel(x, 0);
      top = pane_->ChartToPixel(x, v);
    } catch (const std::exception& e) {
      LogDebug(QString::fromUtf8(e.what()));
      continue;
    }
    if (colour != runColour) {
      drawRun();
      runColour = colour;
    }
    // A bar may go up or down from zero. With zero at y 100, tops at 80 and 130 in one colour and
    // column merge into the segment 80 to 130.
    const int lo = std::min(zero.y(), top.y()), hi = std::max(zero.y(), top.y());
    if (open && segX == zero.x()) {
      segTop = std::min(segTop, lo);
      segBottom = std::max(segBottom, hi);
    } else {
      closeSegment();
      segX = zero.x();
      segTop = lo;
      segBottom = hi;
      open = true;
    }
    // Remembers the value end of the bar, where bar-by-bar drawing would leave the context's
    // position.
    end = top;
    drew = true;
  }
  drawRun();
  if (drew)
    canvas.MoveTo(end);
  painter.setPen(old);
}

// The level runs only from the first to the last drawn bar of the series, not across the whole
// pane.
void TTITimeStudyAnalysis::DrawLevel(QPainter& painter, const TPriceArray* series, int width,
                                     int style, TColor color, float level)
{
  int32_t first = 0, last = 0;
  if (!series || !pane_ || !VisibleSpan(*series, first, last))
    return;
  TPaintContext& canvas = PaneContext(painter);
  const QPen old = painter.pen();
  painter.setPen(PenOf(color, width, style));
  try {
    pane_->MoveToChart(canvas, View()->BarX(first), level);
    pane_->LineToChart(canvas, View()->BarX(last), level);
  } catch (const std::exception&) {
  }
  painter.setPen(old);
}

bool TTITimeStudyAnalysis::HasValue(const TPriceArray* series, int32_t bar) const
{
  return IsValid() && series && bar >= series->FirstValid() && bar <= series->Count() &&
         bar <= LastShownBar();
}

// HasValue is tested before Item is read, so a bar outside the series is never looked up.
void TTITimeStudyAnalysis::SeriesTag(const QString& name, const TPriceArray* series,
                                     int32_t bar, int decimals, TColor color, int& y,
                                     QPainter& painter, bool grouped)
{
  const QString text = HasValue(series, bar) ? ValueText(series->Item(bar), decimals, grouped)
                                             : QStringLiteral("    ");
  DrawValueTag(name, text, y, painter, ColorToQColor(color), Qt::black);
}

// Start with any false and call once per series: ranges of 2 to 8 and -1 to 5 give high 8 and low
// -1. A null series or one without bars in range changes nothing, so any still tells whether high
// and low were set.
void TTITimeStudyAnalysis::Extend(const TPriceArray* series, int32_t first, int32_t last,
                                  float& high, float& low, bool& any) const
{
  if (!series)
    return;
  const int32_t a = std::max(first, series->FirstValid());
  const int32_t b = std::min({last, series->Count(), LastShownBar()});
  if (b < a)
    return;
  const float h = series->MaxOf(a, b), l = series->MinOf(a, b);
  if (!any) {
    high = h;
    low = l;
    any = true;
  } else {
    high = std::max(high, h);
    low = std::min(low, l);
  }
}

int TTITimeStudyAnalysis::LineHeight(QPainter& painter) const
{
  // Measured for the painter's device, since the same point size can take a different number of
  // pixels on another one.
  return QFontMetrics(TagFont(), painter.device()).height();
}

// ---- TTIMainWindowAnalysis

void TTIMainWindowAnalysis::DrawLine(QPainter& painter, const TPriceArray* series, int width,
                                     int style, TColor color, int32_t offset)
{
  int32_t first = 0, last = 0;
  if (!series || !View() || !VisibleSpan(*series, first, last))
    return;
  TQvChartBox* box = ChartBox();
  TPaintContext& canvas = Context(painter, box ? box->ActiveContext() : nullptr);
  const QPen old = painter.pen();
  painter.setPen(PenOf(color, width, style));
  for (int32_t i = first; i <= last; ++i) {
    // Only the x position moves; the value is still that of bar i.
    const float x = View()->BarX(i) + float(offset);
    // The first point only sets the start, so a span of one bar draws no line.
    if (i == first)
      View()->MoveTo(canvas, x, series->Item(i));
    else
      View()->LineTo(canvas, x, series->Item(i));
  }
  painter.setPen(old);
}
