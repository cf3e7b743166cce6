#pragma once
// The graph of statistics and report windows over Qt Charts: bars standing on
// a date axis (each bar a candle from 0 to its value, so that bars sit at their
// dates and not by category), in two colours, with a pinned column width.

#include <QChartView>
#include <QColor>
#include <QDateTime>
#include <QString>
#include <vector>

class QCandlestickSeries;
class QCandlestickSet;
class QDateTimeAxis;
class QValueAxis;
class QPainter;

struct TGraphBar {
  QDateTime x;
  double value = 0;
  bool highlight = false;  // drawn in the highlight colour
};

class TQvGraph : public QChartView {
  Q_OBJECT

public:
  explicit TQvGraph(QWidget* parent = nullptr);

  void SetColors(const QColor& normal, const QColor& highlight);
  void SetValueTitle(const QString& title);
  // Qt date-time format of the bottom axis ("d-MMM-yy").
  void SetDateFormat(const QString& format);
  // Fixes the bottom axis to the range; an empty range lets it follow the bars.
  void SetDateRange(const QDateTime& from, const QDateTime& to);

  // Replaces the bars; every bar is widthPx pixels wide.
  void SetBars(const std::vector<TGraphBar>& bars, int widthPx);
  void ClearBars() { SetBars({}, barWidth_); }

  int BarCount() const;
  int HighlightCount() const;
  int BarWidth() const { return barWidth_; }
  QDateTime AxisFrom() const;
  QDateTime AxisTo() const;

  // Draws the graph into the rectangle of any painter (printing).
  void RenderTo(QPainter& painter, const QRectF& target);

signals:
  // A click on a bar, with the bar's date.
  void BarClicked(const QDateTime& x);

private:
  void FitRange();

  QCandlestickSeries* normal_ = nullptr;
  QCandlestickSeries* highlight_ = nullptr;
  QDateTimeAxis* dates_ = nullptr;
  QValueAxis* values_ = nullptr;
  QDateTime fixedFrom_, fixedTo_;
  std::vector<TGraphBar> bars_;
  int barWidth_ = 5;
};
