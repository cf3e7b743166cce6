#pragma once
// The time tools: a single time line, Fibonacci time projections from two and
// three points, the cycle accordion, calendar-day and bar counts, date files,
// the fast Fibonacci time projections from the last primary pivots, and the
// variants that hand their drawing to the custom time projection report.

#include <functional>
#include <vector>

#include "core/settings/vuzezoini.h"
#include "core/text/datefile.h"
#include "drawing/linetool.h"
#include "drawing/objects/timeline.h"

class TTimeLineTool : public TLineTool {
public:
  // Cursor 30; the first click starts a time line, the second leaves it and
  // the tool stays for the next one.
  explicit TTimeLineTool(TChartView* view);

  uint8_t FirstPoint(const TChartPoint& point) override;
  uint8_t SecondPoint(const TChartPoint& point) override;
  void TrackAfterFirst(const TChartPoint& point) override;

  // Days from d2 to d1 (signed) on a calendar-day chart, else the absolute
  // number of bars between them.
  double Span(TDateTime d1, TDateTime d2) const;
  // base + r x span rounded to a whole day, or the date of the bar that many
  // bars after base's bar (rounded half to even, clamped to the bar slots).
  TDateTime Project(double ratio, double span, TDateTime base) const;
  // The tool's set at the first point.
  virtual void BuildProjection(const TChartPoint& point);

protected:
  // A time line at the point's date with the colour, width and label type.
  std::unique_ptr<TTime> NewLine(const TChartPoint& point, TColor color, int32_t width,
                                 uint8_t labelType, float value = 1.0f) const;
  TTimeLineSet* Set() const { return static_cast<TTimeLineSet*>(ScratchSet()); }
  // Pixel distance of the point's column from the date's column.
  int ColumnsFrom(const TChartPoint& point, TDateTime date) const;
  bool AfterLastBar(const TChartPoint& point) const;
  // Extension 3 without long lines, label type 0 without labels.
  void ApplyLineOptions(bool longLines, bool labels);
};

class TFibTime2Tool : public TTimeLineTool {
public:
  explicit TFibTime2Tool(TChartView* view);

  uint8_t FirstPoint(const TChartPoint& point) override;
  uint8_t SecondPoint(const TChartPoint& point) override;
  void TrackAfterFirst(const TChartPoint& point) override;
  void RedrawAfterFirst(QPainter& painter) override;
  void BuildProjection(const TChartPoint& point) override;

  // Moves the end line to the point's date and the projections after it.
  void UpdateFor(const TChartPoint& point);
  const TRatioList& Ratios() const { return ratios_; }

protected:
  // Row numbers from 13 on are internal ratios when UseInternal is on.
  virtual bool IsInternalRow(int row) const { return ratios_.UseInternal && row >= 13; }
  virtual TColor StartColor() const { return ratios_.LineColor; }
  TRatioList ratios_;
  TTime* start_ = nullptr;
  TTime* end_ = nullptr;
};

class TFibTime3Tool : public TTimeLineTool {
public:
  explicit TFibTime3Tool(TChartView* view);

  uint8_t FirstPoint(const TChartPoint& point) override;
  uint8_t SecondPoint(const TChartPoint& point) override;
  uint8_t ThirdPoint(const TChartPoint& point) override;
  void TrackAfterFirst(const TChartPoint& point) override;
  void TrackAfterSecond(const TChartPoint& point) override;
  void RedrawAfterFirst(QPainter& painter) override;
  void RedrawAfterSecond(QPainter& painter) override;
  void BuildProjection(const TChartPoint& point) override;

  // C to the point's date and every ratio line projected from it.
  void UpdateFor(const TChartPoint& point);
  const TRatioList& Ratios() const { return ratios_; }

protected:
  TRatioList ratios_;
  TTime* a_ = nullptr;
  TTime* b_ = nullptr;
  TTime* c_ = nullptr;
  int shown_ = 1;  // 1: A, 2: A and B, 3: the whole set
};

class TCycleAccordionTool : public TTimeLineTool {
public:
  explicit TCycleAccordionTool(TChartView* view);

  uint8_t FirstPoint(const TChartPoint& point) override;
  uint8_t SecondPoint(const TChartPoint& point) override;
  void TrackAfterFirst(const TChartPoint& point) override;
  void RedrawAfterFirst(QPainter& painter) override;
  void BuildProjection(const TChartPoint& point) override;

  // The cycle lines for the mouse at the point; none while the cycle rounds to 0.
  void RebuildFor(const TChartPoint& point);
  const TCycleAccordionOptions& Options() const { return options_; }

private:
  TCycleAccordionOptions options_;
  TTime* start_ = nullptr;
};

class TTimeCountsTool : public TTimeLineTool {
public:
  explicit TTimeCountsTool(TChartView* view);

  uint8_t FirstPoint(const TChartPoint& point) override;
  uint8_t SecondPoint(const TChartPoint& point) override;
  void TrackAfterFirst(const TChartPoint& point) override;
  void BuildProjection(const TChartPoint& point) override;

protected:
  virtual bool LongLines() const { return counts_.UseLongLines; }
  TCountsList counts_;
};

class TDateFileTool : public TTimeCountsTool {
public:
  explicit TDateFileTool(TChartView* view);

  // Refuses the click (state 2) when the date file cannot be read.
  uint8_t FirstPoint(const TChartPoint& point) override;
  void BuildProjection(const TChartPoint& point) override;

protected:
  bool LongLines() const override { return options_.LongLines; }

private:
  TDateFileOptions options_;
  bool fileRead_ = false;
};

class TAutoFibTimeTool : public TTimeLineTool {
public:
  explicit TAutoFibTimeTool(TChartView* view);
  // Draws up to three projection sets from the last primary pivots; ends the tool.
  uint8_t FirstPoint(const TChartPoint& point) override;
};

// The custom time projection builder's question for a drawn report tool result:
// (first bar, second bar, kind, drawing, third bar). True keeps the drawing.
using TCustomTimeReportHook = std::function<bool(int32_t, int32_t, int, TLine*, int32_t)>;
void SetCustomTimeReportHook(TCustomTimeReportHook hook);

// The single time line for a count row of the custom time report (kind 8
// calendar-day counts, 9 bar counts).
class TTimeLineForCustomPriceReportTool : public TTimeLineTool {
public:
  TTimeLineForCustomPriceReportTool(TChartView* view, int kind);
  uint8_t SecondPoint(const TChartPoint& point) override;

private:
  int kind_;
};

class TTime2ForCustomPriceReportTool : public TFibTime2Tool {
public:
  explicit TTime2ForCustomPriceReportTool(TChartView* view);
  uint8_t FirstPoint(const TChartPoint& point) override;
  uint8_t SecondPoint(const TChartPoint& point) override;
  void BuildProjection(const TChartPoint& point) override;

protected:
  TColor StartColor() const override { return clRed; }
};

class TTime3ForCustomPriceReportTool : public TFibTime3Tool {
public:
  explicit TTime3ForCustomPriceReportTool(TChartView* view);
  uint8_t FirstPoint(const TChartPoint& point) override;
  uint8_t ThirdPoint(const TChartPoint& point) override;
  void BuildProjection(const TChartPoint& point) override;
};

// Hands a report tool's drawing to the chart box's custom time set and the
// builder's question; a "No" frees it again.
void HandToCustomTimeReport(TChartView* view, std::unique_ptr<TLine> drawing, int32_t a, int32_t b,
                            int kind, int32_t c);
