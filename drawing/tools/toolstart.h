#pragma once
// Starting a drawing tool on a chart box, and the road of the box's mouse
// events to the current tool while the box is in drawing mode: a left click
// runs the tool's click (a finished tool is freed and the default mouse mode
// returns), a right click cancels it, a move tracks it, and after every paint
// the tool's rubber band is painted over the chart picture.

#include <functional>
#include <memory>

class QObject;
class QToolBar;
class TLineTool;
class TQvChartBox;

// Frees the current tool, makes this one current on the box and sets the
// box's mouse mode to drawing.
void StartLineTool(TQvChartBox* box, std::unique_ptr<TLineTool> tool);

// Adds the time tools' buttons to a tool bar. activeBox answers the active
// chart box (or null); prepare runs before each tool starts.
void AddTimeToolButtons(QToolBar* bar, std::function<TQvChartBox*()> activeBox,
                        std::function<void()> prepare);

// Runs after a tool ends on its box (finished by a click or cancelled by a
// right click), for as long as the context object lives.
void AddLineToolEndListener(QObject* context, std::function<void()> run);
