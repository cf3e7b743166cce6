#pragma once
// The price-time square tool: the user draws a box's diagonal (or the box is
// sized from the settings) and the tool leaves price-time squares divided by
// the horizontal, vertical and angle ratio tables, with optional reflections
// and a grid of repeats over the visible chart. Box mode leaves plain red boxes.

#include <memory>
#include <vector>

#include "core/settings/vuzezoini.h"
#include "drawing/linetool.h"

class TPTSqrLineSet;

class TPTSquareTool : public TLineTool {
public:
  // At most this many boxes in a repeat grid; a larger grid is refused.
  static constexpr int kMaxRepeatBoxes = 2000;

  // Reads [PTSquareOptions]; boxMode is true only for "Draw Box".
  TPTSquareTool(TChartView* view, bool boxMode);

  bool UsesCrosshair() const override { return true; }
  uint8_t FirstPoint(const TChartPoint& point) override;
  uint8_t SecondPoint(const TChartPoint& point) override;
  void TrackBeforeFirst(const TChartPoint& point) override;
  void TrackAfterFirst(const TChartPoint& point) override;

  bool BoxMode() const { return boxMode_; }
  const TRatioList& Options() const { return options_; }
  // Boxes added by the last click, and whether its repeat grid was refused.
  int AddedBoxes() const { return added_; }
  bool GridRefused() const { return refused_; }

  // A square from corner P to corner Q with the ratio lines of the tables
  // (none in box mode).
  std::unique_ptr<TPTSqrLineSet> MakeBox(const TChartPoint& p, const TChartPoint& q) const;
  // The date lying `span` days (calendar-day chart) or bars after the date.
  TDateTime DateAfter(TDateTime date, double span) const;
  // The box's width: days on a calendar-day chart, bars otherwise, with its sign.
  double WidthOf(TDateTime from, TDateTime to) const;
  // The corners of the repeat grid over the visible chart for the drawn box
  // (reflections after their boxes), before the traded test; empty and
  // `tooMany` set when it would exceed kMaxRepeatBoxes.
  std::vector<std::pair<TChartPoint, TChartPoint>> GridCorners(const TChartPoint& p, const TChartPoint& q,
                                                               bool& tooMany) const;

private:
  TChartPoint Snapped(const TChartPoint& point) const;
  // The corner's price forced to the first point's price +/- n price steps.
  TChartPoint PerBar(TChartPoint point) const;
  bool Reflects() const;
  // The mirrored box after the box P-Q: from Q to (Q's date + width, P's price).
  std::pair<TChartPoint, TChartPoint> Reflection(const TChartPoint& p, const TChartPoint& q) const;
  void AddBox(const TChartPoint& p, const TChartPoint& q);

  bool boxMode_;
  TRatioList options_;
  TRatioList horizontal_, vertical_, angle_;
  TChartPoint first_;
  int added_ = 0;
  bool refused_ = false;
};
