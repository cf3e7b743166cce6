#pragma once
// The line tools: trend lines, the eraser, parallels, regression channels,
// Babson channels, Andrews pitchforks, Gann fans and range angles. Each takes
// its options from the tool settings store when it is created.

#include <memory>

#include "core/settings/vuzezoini.h"
#include "drawing/linetool.h"
#include "drawing/lineset.h"

#include "drawing/objects/trend.h"
#include "drawing/tools/lines/linegeometry.h"

// Both points at the chart point; the given colour, pen style and extension,
// width 1. Point 1 snaps to its bar as a new trend line does.
std::unique_ptr<TTrend> NewToolTrend(TChartView* view, const TChartPoint& point, TColor color,
                                     uint8_t extension, uint8_t penStyle = 0);

// A chart point as bar number and price, and back (the bar rounded and kept
// within the chart's bar slots).
TBarPrice BarPriceOf(const TChartView* view, const TChartPoint& point);
TChartPoint ChartPointAt(const TChartView* view, const TBarPrice& place);

// A trend line per pair of clicks; stays active for the next one.
class TTrendTool : public TLineTool {
public:
  explicit TTrendTool(TChartView* view);
  // "Both" 2, "Right" 1, "Arrow" 5, anything else 0.
  static uint8_t ExtensionCode(const QString& text);

  uint8_t FirstPoint(const TChartPoint& point) override;
  uint8_t SecondPoint(const TChartPoint& point) override;
  void TrackBeforeFirst(const TChartPoint& point) override;
  void TrackAfterFirst(const TChartPoint& point) override;

  uint8_t ChosenExtension() const { return extension_; }

private:
  QString PriceText(float price) const;

  uint8_t extension_ = 0;
};

// Removes the object under the click: mode 0 the object, 1 its group, 3 the
// rest of its group; mode 2 is erase-all (EraseAll).
class TEraseTool : public TLineTool {
public:
  TEraseTool(TChartView* view, int mode);
  uint8_t FirstPoint(const TChartPoint& point) override;
  // Frees every object of the user set, without an undo snapshot.
  void EraseAll();
  int Mode() const { return mode_; }

private:
  int mode_;
};

// A line and its parallel through a third point; or, started from an existing
// object, a copy that the mouse moves parallel to it.
class TParallelTool : public TLineTool {
public:
  explicit TParallelTool(TChartView* view);
  TParallelTool(TChartView* view, const TLine& reference);
  ~TParallelTool() override;

  uint8_t FirstPoint(const TChartPoint& point) override;
  uint8_t SecondPoint(const TChartPoint& point) override;
  uint8_t ThirdPoint(const TChartPoint& point) override;
  void TrackAfterFirst(const TChartPoint& point) override;
  void TrackAfterSecond(const TChartPoint& point) override;
  void RedrawAfterSecond(QPainter& painter) override;

private:
  // The copy is the user set's; it may have gone since the tool started.
  bool CopyInUserSet() const;

  std::unique_ptr<TLine> reference_;  // started from an object: its copy
  TLine* copy_ = nullptr;             // ... and the copy in the user set
  std::unique_ptr<TTrend> parallel_;
};

// A least-squares channel between two clicked bars, or with "AutoUpdate" a
// channel set from the clicked bar that follows new bars.
class TRegressionLineTool : public TLineTool {
public:
  explicit TRegressionLineTool(TChartView* view);

  uint8_t FirstPoint(const TChartPoint& point) override;
  uint8_t SecondPoint(const TChartPoint& point) override;
  uint8_t ThirdPoint(const TChartPoint& point) override;
  void TrackAfterFirst(const TChartPoint& point) override;

  const TRegressionOptions& Options() const { return options_; }

private:
  TRegressionOptions options_;
};

// A channel of two lines, more channels above and below, and ratio divisions.
class TBabsonTool : public TLineTool {
public:
  explicit TBabsonTool(TChartView* view);

  uint8_t FirstPoint(const TChartPoint& point) override;
  uint8_t SecondPoint(const TChartPoint& point) override;
  uint8_t ThirdPoint(const TChartPoint& point) override;
  void TrackAfterFirst(const TChartPoint& point) override;
  void TrackAfterSecond(const TChartPoint& point) override;
  void RedrawAfterSecond(QPainter& painter) override;

private:
  TBabsonOptions options_;
  std::unique_ptr<TTrend> parallel_;
};

// The pitchfork: a median from the handle through the middle of two prong
// points, the prongs, the base, ratio lines and warning lines.
class TAndrewsTool : public TLineTool {
public:
  explicit TAndrewsTool(TChartView* view);

  uint8_t FirstPoint(const TChartPoint& point) override;
  uint8_t SecondPoint(const TChartPoint& point) override;
  uint8_t ThirdPoint(const TChartPoint& point) override;
  void TrackAfterFirst(const TChartPoint& point) override;
  void TrackAfterSecond(const TChartPoint& point) override;
  void RedrawAfterSecond(QPainter& painter) override;

private:
  // The median to the middle of P2 and the point, and the prongs through both.
  void PlaceFork(const TChartPoint& point);

  TAndrewsOptions options_;
  TChartPoint p2_;
  std::unique_ptr<TTrend> prong1_, prong2_;
};

// A fan of angle lines from a pivot, scaled by the 1x1 line.
class TGannAnglesTool : public TLineTool {
public:
  explicit TGannAnglesTool(TChartView* view);

  uint8_t FirstPoint(const TChartPoint& point) override;
  uint8_t SecondPoint(const TChartPoint& point) override;
  void TrackAfterFirst(const TChartPoint& point) override;
  void RedrawAfterFirst(QPainter& painter) override;
  void BuildProjection(const TChartPoint& point);

private:
  TRatioList ratios_;
};

// Angle lines from a point A to the ratio points between B and C; three clicks,
// or one click on a swing in automatic mode. Stays active.
class TRetAnglesTool : public TLineTool {
public:
  explicit TRetAnglesTool(TChartView* view);

  uint8_t FirstPoint(const TChartPoint& point) override;
  uint8_t SecondPoint(const TChartPoint& point) override;
  uint8_t ThirdPoint(const TChartPoint& point) override;
  void TrackAfterFirst(const TChartPoint& point) override;
  void TrackAfterSecond(const TChartPoint& point) override;
  void RedrawAfterSecond(QPainter& painter) override;

private:
  uint8_t Automatic(const TChartPoint& point);
  // The angle set from A through the ratio points of B..C, added at once.
  void AddAngles(const TChartPoint& a, const TChartPoint& b, const TChartPoint& c);
  TChartPoint Snapped(const TChartPoint& point) const;

  TRatioList ratios_;
  TChartPoint a_, b_;
  std::unique_ptr<TTrend> second_;
};
