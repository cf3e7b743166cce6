#pragma once
// What the chart box asks of the parts that the layers above it hang on it:
// analyses, the set-up study, line sets, wave bands and the swing manager. The
// layers' classes implement these; the box paints, refreshes and frees its
// parts through them alone. The program installs the layers once at start
// (TChartBoxLayers), which gives every new box its line set, wave bands and
// swing manager and carries out the box's swing commands.

#include <QChar>
#include <QString>
#include <cstdint>
#include <memory>

#include "core/data/pivotsource.h"
#include "core/time/datetime.h"

class QPainter;
class TBar;
class TChart;
class TChartView;
class THits;
class TPaintContext;
class TQvChartBox;

// An analysis drawn in the chart or in a strip or pane.
class TBoxAnalysis {
public:
  virtual ~TBoxAnalysis() = default;
  virtual QString ElementName() const = 0;
  virtual void Paint(QPainter& painter) = 0;
  // The value tags of a bar, from y down; y ends below the last tag.
  virtual void DisplayValues(int32_t bar, QPainter& painter, int& y) = 0;
  // The same, only when the bar is in the analysis' range.
  virtual void DrawDataWindowValues(int32_t bar, QPainter& painter, int& y) = 0;
  // Computes again after the bars changed.
  virtual void Recalculate() = 0;
  // The range of values over bars first..last for a pane's scale; false when
  // the analysis has no such range.
  virtual bool PaneValueRange(int32_t first, int32_t last, float& high, float& low) const
  {
    (void)first, (void)last, (void)high, (void)low;
    return false;
  }
};

// A set-up study: marks its hits over bars first..last of a chart.
class TBoxStudy {
public:
  virtual ~TBoxStudy() = default;
  virtual int Scan(TChart* chart, int32_t first, THits& hits, int32_t last) = 0;
};

// A set of chart objects drawn on the box.
class TBoxLineSet {
public:
  virtual ~TBoxLineSet() = default;
  virtual void Draw(QPainter& painter) = 0;
  // The price-label strip's labels of the set's levels.
  virtual void DrawPriceLabel(QPainter& painter, int left, int top) = 0;
  // The hint of the object hit within distance pixels of (x, y); empty when none is.
  virtual QString HintAt(int x, int y, int distance) = 0;
  virtual void UpdateOnNewBars() = 0;
};

// The wave bands under the swings.
class TBoxWaveBands {
public:
  virtual ~TBoxWaveBands() = default;
  virtual void Paint(QPainter& painter) = 0;
  virtual void ReloadColors() = 0;
};

// The matrix cycles of a box: bands of cycle points along the chart's edges.
class TBoxMatrixCycles {
public:
  virtual ~TBoxMatrixCycles() = default;
  // Paints the selected layers and asks the view for their margins (slot 1).
  virtual void Paint(TPaintContext& canvas) = 0;
};

// The swing manager of a box, as the box sees it.
class TBoxSwings : public TPivotSource {
public:
  // Kind codes.
  static constexpr int kBaseKind = 0;
  static constexpr int kManualKind = 1;
  static constexpr int kATRKind = 3;

  virtual int Kind() const = 0;
  virtual void AttachChart(TChart* chart) = 0;
  virtual void DetachChart() = 0;
  virtual bool HasPrimary() const = 0;
  virtual bool HasReference() const = 0;
  virtual bool PrimaryChanged() const = 0;
  virtual bool ReferenceChanged() const = 0;
  virtual void PaintSwings(TPaintContext& canvas) const = 0;
  // After bars were added: the series follow the new bars.
  virtual void UpdateOnNewBars() = 0;
  // After the chart was reloaded over other dates: pivots outside them go.
  virtual void TrimToDates(TDateTime firstDate, TDateTime lastDate) = 0;
  // Bar numbers of primary pivots (0 when there is none): the nearest to a
  // bar, the first, the last, the one before and the one after a bar.
  virtual int32_t PrimaryPivotNear(const TBar& bar) const = 0;
  virtual int32_t FirstPrimaryPivot() const = 0;
  virtual int32_t LastPrimaryPivot() const = 0;
  virtual int32_t PrimaryPivotBefore(const TBar& bar) const = 0;
  virtual int32_t PrimaryPivotAfter(const TBar& bar) const = 0;
};

// The layers as the chart box reaches them; installed once by the program.
class TChartBoxLayers {
public:
  virtual ~TChartBoxLayers() = default;
  // Gives a new box its main line set, wave bands and starting swing manager.
  virtual void MakeParts(TQvChartBox& box) = 0;
  // The box's view goes: a drawing tool working on it is freed.
  virtual void ReleaseView(TChartView* view) = 0;

  // The box's swing commands (see TQvChartBox).
  virtual void UseAtrSwings(TQvChartBox& box) = 0;
  virtual void UseManualSwings(TQvChartBox& box) = 0;
  virtual void SelectPrimary(TQvChartBox& box, int32_t key) = 0;
  virtual void SelectReference(TQvChartBox& box, int32_t key) = 0;
  virtual void ClosePrimary(TQvChartBox& box) = 0;
  virtual void CloseReference(TQvChartBox& box) = 0;
  virtual bool EnsureManualSwings(TQvChartBox& box) = 0;
  virtual bool IsPivotAtHotBar(TQvChartBox& box, bool primary) = 0;
  virtual void TogglePivotAtHotBar(TQvChartBox& box, bool primary, float price) = 0;
  virtual void EditSwingKey(TQvChartBox& box, QChar key, bool primary) = 0;
  // Bar labels at the visible primary swing lows and/or highs.
  virtual void LabelSwings(TQvChartBox& box, bool lows, bool highs) = 0;
  // The previous-day lines of the box's main line set (see TQvChartBox).
  virtual void BuildDayProjection(TQvChartBox& box) { (void)box; }
  virtual void BuildDailyPivots(TQvChartBox& box) { (void)box; }
  virtual void RemoveDayProjection(TQvChartBox& box) { (void)box; }
  virtual void RemoveDailyPivots(TQvChartBox& box) { (void)box; }
};

// The installed layers; nullptr before the program installs them (a box then
// has no parts and its swing commands do nothing).
TChartBoxLayers* ChartBoxLayers();
void SetChartBoxLayers(std::unique_ptr<TChartBoxLayers> layers);
