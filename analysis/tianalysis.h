#pragma once
// The bases of the technical indicators: TTIAnalysis (valid flag, the rule for
// the unfinished last bar, the title, the value range a pane scales to), the
// pane indicators drawn in a time-study pane (TTITimeStudyAnalysis) and the
// indicators drawn over the price bars (TTIMainWindowAnalysis).

#include <QColor>
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>

#include "analysis/qvanalysis.h"
#include "chart/box/paintcontext.h"
#include "core/data/pricearray.h"
#include "core/text/colors.h"

class TChart;
class TPaintContext;
class TPriceArray;
class TQvChartBox;
class TQvTimeStudyBox;

class TTIAnalysis : public TQvAnalysis {
public:
  explicit TTIAnalysis(TChartView* view);

  // Continuing the contract's operations.
  virtual void DrawTitle(QPainter& painter, const QString& title);
  // False while the main window's "Shortcut Computations" switch is on.
  virtual bool IncludeLastBar() const;
  // Highest and lowest indicator value over bars first..last; 0 and 0 here.
  virtual void GetIndicatorValueRange(int32_t first, int32_t last, float& high,
                                      float& low) const;
  // A pane's scale is the indicator's value range.
  bool PaneValueRange(int32_t first, int32_t last, float& high, float& low) const override
  {
    GetIndicatorValueRange(first, last, high, low);
    return true;
  }

  QString ElementName() const override { return ClassElementName(); }
  static QString ClassElementName() { return QStringLiteral("tiAnalysis"); }
  void Paint(QPainter& painter) override {}
  bool IsBarInRange(int32_t bar) const override;
  bool IsValid() const override { return valid_; }

  // The debug line of a series that could not be built.
  static void LogNotBuilt();
  TQvChartBox* ChartBox() const;
  TChart* Chart() const;
  // The bars to draw of a series: false when none.
  bool VisibleSpan(const TPriceArray& series, int32_t& first, int32_t& last) const;
  // The last bar to compute or show: the bar count, less one with the shortcut on.
  int32_t LastShownBar() const;

protected:
  void SetValid(bool on) { valid_ = on; }
  // The context the holder paints with, or one made for the painter.
  TPaintContext& Context(QPainter& painter, TPaintContext* holderContext);

private:
  bool valid_ = false;
  std::optional<TPaintContext> ownContext_;
};

class TTITimeStudyAnalysis : public TTIAnalysis {
public:
  TTITimeStudyAnalysis(TChartView* view, TQvTimeStudyBox* pane);
  ~TTITimeStudyAnalysis() override;

  TQvTimeStudyBox* Pane() const { return pane_; }
  void ShowProperties() override;
  int GetLeft() const override;
  int GetTop() const override;
  int GetRight() const override;
  int GetBottom() const override;
  void DrawTitle(QPainter& painter, const QString& title) override;
  void WriteElementAttributes(pugi::xml_node& element) const override;

  TPriceArray* MainSeries() const { return main_.get(); }
  TPriceArray* SecondSeries() const { return second_.get(); }

  // Pen styles 0 solid .. 4 dash-dot-dot, 5 clear.
  void DrawLine(QPainter& painter, const TPriceArray* series, int width, int style,
                TColor color);
  void DrawBars(QPainter& painter, const TPriceArray* series, int width, int style,
                bool compareWithPrevious, TColor below, TColor atOrAbove, float scale = 1);
  void DrawLevel(QPainter& painter, const TPriceArray* series, int width, int style,
                 TColor color, float level);

protected:
  // A new series of the chart's bar count.
  std::unique_ptr<TPriceArray> NewSeries() const;
  std::unique_ptr<TPriceArray> main_;
  std::unique_ptr<TPriceArray> second_;

  // The value line of a series at a bar: its value text in the colour, or four
  // blanks outside its valid items.
  void SeriesTag(const QString& name, const TPriceArray* series, int32_t bar, int decimals,
                 TColor color, int& y, QPainter& painter, bool grouped = false);
  // True when the series has a value at the bar that may be shown.
  bool HasValue(const TPriceArray* series, int32_t bar) const;
  // Range of a series over the bars, widened into high and low (first call
  // sets them when any is true).
  void Extend(const TPriceArray* series, int32_t first, int32_t last, float& high, float& low,
              bool& any) const;
  // One text line: the height of "X" in the value tags' font.
  int LineHeight(QPainter& painter) const;

private:
  TPaintContext& PaneContext(QPainter& painter);
  TQvTimeStudyBox* pane_;
};

class TTIMainWindowAnalysis : public TTIAnalysis {
public:
  using TTIAnalysis::TTIAnalysis;

  // The series over the price bars, each x moved by offset (bars, or days in
  // calendar-day mode).
  void DrawLine(QPainter& painter, const TPriceArray* series, int width, int style,
                TColor color, int32_t offset);
};

// Number text: fixed with the decimals, or grouped in thousands.
QString ValueText(double value, int decimals, bool grouped = false);
