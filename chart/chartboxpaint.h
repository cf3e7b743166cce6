#pragma once
// The chart box's picture: what PaintContent draws into the canvas, in order.

class TPaintContext;
class TQvChartBox;

// The whole content of one paint: scales recalculated, then the bars; margin
// requests are cleared first and a growth asks for one more paint.
void PaintChartBox(TQvChartBox& box, TPaintContext& canvas);

// Every visible real bar as a high-low line with the open tick to the left and
// the close tick to the right, in the foreground colour.
void DrawChartBars(TQvChartBox& box, TPaintContext& canvas);
