#pragma once
// The time axis under a chart box: ticks and date labels chosen by the room
// each bar has, and the date marker tag kept as overlay state.

#include <QString>
#include <cstdint>
#include <vector>

#include "chart/box/graphbox.h"

class TQvChartBox;

// One tick of the time axis; an empty label draws the tick alone.
struct TTimeMark {
  int32_t bar = 0;
  QString label;
  int32_t penWidth = 1;

  bool operator==(const TTimeMark& other) const = default;
};

class TQvTimeBox : public TQvGraphBox {
  Q_OBJECT

public:
  explicit TQvTimeBox(QWidget* owner = nullptr);
  ~TQvTimeBox() override;

  // The chart box set by SetChartBox; nullptr without one.
  TQvChartBox* OwnerBox() const;

  // The chart box's chart and x scale; nullptr and 0 without one.
  TChart* Chart() const override;
  double XOrigin() const override;
  double XSpan() const override;
  // y is a pixel offset inside the strip.
  int32_t PriceToPixel(float y) const override;
  void PaintContent(TPaintContext& canvas) override;

  // Font of "time axis font".
  void LoadFont();

  // Column of a bar on the chart box's x scale, in the strip.
  int32_t BarPixel(int32_t bar) const;
  // The ticks and labels of the visible bars, measured in the canvas font.
  std::vector<TTimeMark> AxisMarks(TPaintContext& canvas) const;

  // " " + the bar's long date text + " ".
  QString DateTagText(int32_t bar) const;
  // White text on the back colour with a black outline, centred on the bar, 2
  // pixels below the strip's top.
  void DrawDateTag(TPaintContext& canvas, int32_t bar, TColor backColor);
  // The tag in navy over the picture, until the next marker or
  // ClearOverlays(olDateTag).
  void ShowDateMarker(int32_t bar);
};
