#pragma once
// The line tools' buttons of the left tool dock, and the eraser commands of
// the chart window's menus.

#include <functional>

class QToolBar;
class TLine;
class TQvChartBox;

// Adds "Trend line*", "Parallel line*", "Regression line*" and the Andrews,
// Babson, Gann and range-angle buttons (object names xcmdTrendLine ...), and a
// hidden eraser flyout. activeBox answers the active chart box (or null);
// prepare runs before each tool starts.
void AddLineToolButtons(QToolBar* bar, std::function<TQvChartBox*()> activeBox,
                        std::function<void()> prepare);

// Mode 0 one object, 1 a group, 3 all but one of a group: the eraser becomes the
// current tool. Mode 2 asks "Do you want to erase ALL lines, labels and text
// now?" and on Yes erases every object of the box; the box then returns to the
// default mouse mode.
void StartEraser(TQvChartBox* box, int mode);

// A parallel to an existing object of the box: a copy joins the user set at
// once and the mouse moves it until the click.
void StartParallelTool(TQvChartBox* box, const TLine& line);
