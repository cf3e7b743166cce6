#pragma once
// Price labels as a plain level paints them in the strip beside the chart: a
// short tick on the level's row and the label text after it. Many labels are
// painted in horizontal bands of the strip's image side by side.

#include <QRect>
#include <QString>
#include <cstdint>
#include <vector>

#include "core/text/colors.h"

class QPainter;

// The painter's drawable area in its own coordinates, a pixel wider each way;
// false when the painter scales or turns (nothing can be left out then).
bool ReachableArea(const QPainter& painter, QRect& area);

struct TLevelLabel {
  int32_t Row = 0;    // painter coordinates
  int32_t Width = 1;  // pen width in device pixels
  TColor Color = 0;
  QString Text;
};

// Where labels land on one painter: the rows they can reach and the device's
// pen scale, asked once for a whole run of labels.
class TLevelLabelArea {
public:
  explicit TLevelLabelArea(const QPainter& painter);
  // False when the label on the row, with its pen of width device pixels,
  // paints nothing on the painter's device.
  bool Reaches(int32_t row, int32_t width) const;
  // Screen pixels to device pixels as the painter's objects scale pens.
  int32_t ScaledWidth(int32_t width);

private:
  const QPainter& painter_;
  QRect area_;
  bool cull_ = false;  // false: every label reaches
  int textReach_ = 0;
  int32_t lastWidth_ = -1, lastScaled_ = 0;
};

// The tick and text of one label with the painter's font; the pen is set to
// the label's.
void PaintLevelLabel(QPainter& painter, int left, const TLevelLabel& label);

// Paints the labels in order as PaintLevelLabel would one after another, the
// painter's state left as it was. Enough labels on an image device are split by
// rows over worker threads, pixel for pixel the same.
void PaintLevelLabels(QPainter& painter, int left, const std::vector<TLevelLabel>& labels);
