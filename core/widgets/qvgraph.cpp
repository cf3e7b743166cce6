/*
 * Draws dated bars as candlesticks in two series, one per colour, which share a date axis and a
 * value axis. SetBars and SetDateRange store their input and end in FitRange, which sets the axes
 * from the stored bars and the fixed dates. A click on a bar of either series comes out as
 * BarClicked with the bar's date, read back from the candle's timestamp.
 */
#include "core/widgets/qvgraph.h"

#include <QCandlestickSeries>
#include <QCandlestickSet>
#include <QChart>
#include <QDateTimeAxis>
#include <QPainter>
#include <QValueAxis>
#include <algorithm>

namespace {

QCandlestickSeries* BarSeries(QChart* chart, const QColor& color)
{
  auto* s = new QCandlestickSeries;
  s->setBodyOutlineVisible(false);
  s->setCapsVisible(false);
  s->setBodyWidth(1.0);
  // A candle takes one of two colours by its direction; both are set alike so the direction does
  // not show.
  s->setIncreasingColor(color);
  s->setDecreasingColor(color);
  s->setPen(QPen(color));
  chart->addSeries(s);
  return s;
}

}  // namespace

TQvGraph::TQvGraph(QWidget* parent) : QChartView(parent)
{
  auto* c = new QChart;
  c->legend()->hide();
  c->setMargins(QMargins(2, 2, 2, 2));
  c->setBackgroundRoundness(0);
  setChart(c);
  setRenderHint(QPainter::Antialiasing, false);
  normal_ = BarSeries(c, Qt::black);
  highlight_ = BarSeries(c, Qt::red);
  dates_ = new QDateTimeAxis;
  dates_->setFormat(QStringLiteral("d-MMM-yy"));
  dates_->setTickCount(5);
  values_ = new QValueAxis;
  values_->setLabelFormat(QStringLiteral("%d"));
  c->addAxis(dates_, Qt::AlignBottom);
  c->addAxis(values_, Qt::AlignLeft);
  // An axis can be attached only to a series of the same chart, so addSeries and addAxis come
  // first.
  for (QCandlestickSeries* s : {normal_, highlight_}) {
    s->attachAxis(dates_);
    s->attachAxis(values_);
    connect(s, &QCandlestickSeries::clicked, this, [this](QCandlestickSet* set) {
      if (set)
        emit BarClicked(QDateTime::fromMSecsSinceEpoch(qint64(set->timestamp())));
    });
  }
  FitRange();
}

void TQvGraph::SetColors(const QColor& normal, const QColor& highlight)
{
  for (auto [s, c] : {std::pair{normal_, normal}, std::pair{highlight_, highlight}}) {
    s->setIncreasingColor(c);
    s->setDecreasingColor(c);
    s->setPen(QPen(c));
  }
}

void TQvGraph::SetValueTitle(const QString& title) { values_->setTitleText(title); }

void TQvGraph::SetDateFormat(const QString& format) { dates_->setFormat(format); }

void TQvGraph::SetDateRange(const QDateTime& from, const QDateTime& to)
{
  fixedFrom_ = from;
  fixedTo_ = to;
  FitRange();
}

void TQvGraph::SetBars(const std::vector<TGraphBar>& bars, int widthPx)
{
  bars_ = bars;
  barWidth_ = widthPx;
  normal_->clear();
  highlight_->clear();
  for (QCandlestickSeries* s : {normal_, highlight_}) {
    s->setMinimumColumnWidth(widthPx);
    s->setMaximumColumnWidth(widthPx);
  }
  for (const TGraphBar& b : bars) {
    // Open and low are 0, high and close the value, so the body fills the whole bar without wicks.
    auto* set = new QCandlestickSet(0, b.value, 0, b.value, qreal(b.x.toMSecsSinceEpoch()));
    (b.highlight ? highlight_ : normal_)->append(set);
  }
  FitRange();
}

int TQvGraph::BarCount() const { return int(bars_.size()); }

int TQvGraph::HighlightCount() const { return int(highlight_->count()); }

QDateTime TQvGraph::AxisFrom() const { return dates_->min(); }

QDateTime TQvGraph::AxisTo() const { return dates_->max(); }

void TQvGraph::FitRange()
{
  double top = 0;
  QDateTime lo, hi;
  for (const TGraphBar& b : bars_) {
    top = std::max(top, b.value);
    if (!lo.isValid() || b.x < lo)
      lo = b.x;
    if (!hi.isValid() || b.x > hi)
      hi = b.x;
  }
  // A tenth of headroom: a top of 50 gives 0 to 55. Without a positive value the axis runs to 1,
  // not an empty range.
  values_->setRange(0, top > 0 ? top * 1.1 : 1);
  if (fixedFrom_.isValid() && fixedTo_.isValid() && fixedFrom_ < fixedTo_) {
    dates_->setRange(fixedFrom_, fixedTo_);
  } else if (lo.isValid()) {
    // Half a day of room on both sides, so the outer bars show whole.
    dates_->setRange(lo.addSecs(-43200), hi.addSecs(43200));
  }
}

void TQvGraph::RenderTo(QPainter& painter, const QRectF& target)
{
  const QSize old = size();
  const QSize want = target.size().toSize();
  // render keeps the aspect ratio, so the view takes the target's size for the time of drawing;
  // otherwise a differently shaped target would be filled in part.
  if (want.isValid() && !want.isEmpty())
    resize(want);
  render(&painter, target, QRect(QPoint(0, 0), size()));
  resize(old);
}
