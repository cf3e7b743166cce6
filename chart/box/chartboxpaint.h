#pragma once
// The chart box's picture: what PaintContent draws into the canvas, in order,
// the drawing of each bar type with the set-up hit markers, the grid, the value
// tags, and the marks kept over the picture (hot-bar highlight, crosshair).

#include <cstdint>
#include <vector>

#include "chart/box/overlays.h"
#include "core/text/colors.h"

class TChartOverlay;
class TPaintContext;
class TQvChartBox;

// The whole content of one paint: margin requests cleared, scales
// recalculated, the hot bar kept visible, the price label strip and price axis,
// then indicators, chart objects, bars, grid, marker line and value tags, last
// the price-study strips and the time axis; a margin growth asks for one more
// paint. On screen the strips are invalidated, so they repaint at the new
// scales; a print paints each strip that has a print rectangle into it.
void PaintChartBox(TQvChartBox& box, TPaintContext& canvas);

// How the bars reach the canvas: one drawing per bar, or, when more bars than
// pixel columns are visible, one per column (its first, high, low and last
// value) in batched calls. Auto chooses by that rule.
enum class TBarDrawPath { Auto, EveryBar, Columns };

// Every visible bar in the display state's bar type, then the hit markers.
void DrawBars(TQvChartBox& box, TPaintContext& canvas, TBarDrawPath path = TBarDrawPath::Auto);

// The overlay's bars from its visible range in its own bar type, through its
// scale context, each at the chart's bar of its date plus the time shift and
// raised by the price shift; none after the chart's last real bar.
void DrawOverlayBars(TQvChartBox& box, TPaintContext& canvas, TChartOverlay& overlay);
// Each visible overlay narrowed to the visible dates, scaled to its own high
// and low inside the view's margins and drawn.
void PaintOverlays(TQvChartBox& box, TPaintContext& canvas);

// Bar n drawn again in the pen colour, as overlay items at the current scale
// (the hot-bar highlight); empty for a close line or a bar outside the real
// bars.
std::vector<TOverlayItem> RedrawBar(TQvChartBox& box, int32_t bar, TColor pen);

// Dotted silver lines at the axis ticks inside the label margins.
void DrawGrid(TQvChartBox& box, TPaintContext& canvas);

// The indicators' values of the bar, stacked from the top.
void DrawValueTags(TQvChartBox& box, TPaintContext& canvas, int32_t bar);

// The tags of the bar the box shows values for, or of the last bar when the
// global option asks for them.
void DrawShownValueTags(TQvChartBox& box, TPaintContext& canvas);

// The hot bar moves to the last visible bar when after it, to the first when
// before it.
void ClampHotBar(TQvChartBox& box);

// The crosshair through the box's crosshair point, as overlay marks, with the
// price under it tagged on the price axis and its bar on the time axis; erasing
// it clears both tags.
void DrawCrosshair(TQvChartBox& box);
void EraseCrosshair(TQvChartBox& box);
void RedrawCrosshair(TQvChartBox& box);
void MoveCrosshair(TQvChartBox& box, int32_t x, int32_t y);
