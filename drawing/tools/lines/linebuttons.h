#pragma once
// The eraser and parallel-line commands of the chart window's menus.

#include <functional>

class TLine;
class TQvChartBox;

// Mode 0 one object, 1 a group, 3 all but one of a group: the eraser becomes the
// current tool. Mode 2 asks "Do you want to erase ALL lines, labels and text
// now?" and on Yes erases every object of the box; the box then returns to the
// default mouse mode.
void StartEraser(TQvChartBox* box, int mode);

// A parallel to an existing object of the box: a copy joins the user set at
// once and the mouse moves it until the click.
void StartParallelTool(TQvChartBox* box, const TLine& line);
