#pragma once
// Starting a drawing tool on a chart box, and the road of the box's mouse
// events to the current tool while the box is in drawing mode: a left click
// runs the tool's click (a finished tool is freed and the default mouse mode
// returns), a right click cancels it, a move tracks it, and after every paint
// the tool's rubber band is painted over the chart picture.

#include <Qt>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>

class QAction;
class QObject;
class QWidget;
class QToolBar;
class TChartView;
class TLineTool;
class TQvChartBox;

using TLineToolMaker = std::function<std::unique_ptr<TLineTool>(TChartView*)>;

template <typename TTool>
TLineToolMaker ToolMaker()
{
  return [](TChartView* view) { return std::make_unique<TTool>(view); };
}

// A press and a move on the box for its current tool in drawing mode: a left
// press runs the tool's click (a finished tool is freed, the default mouse
// mode returns and the end listeners run), a right press cancels the tool.
// False when the box has no tool of its own in drawing mode. A chart window
// whose host routes the mouse calls these; on a box without one the box's
// router does.
bool LineToolMouseDown(TQvChartBox* box, Qt::MouseButton button, int32_t x, int32_t y);
bool LineToolMouseMove(TQvChartBox* box, int32_t x, int32_t y);

// Frees the current tool, makes this one current on the box and sets the
// box's mouse mode to drawing.
void StartLineTool(TQvChartBox* box, std::unique_ptr<TLineTool> tool);

// Starts the tool made by make on the active chart box (when it holds a
// chart), after prepare.
void StartOnActiveBox(const std::function<TQvChartBox*()>& activeBox, const std::function<void()>& prepare,
                      const TLineToolMaker& make);

// Runs after a tool ends on its box (finished by a click or cancelled by a
// right click), for as long as the context object lives.
void AddLineToolEndListener(QObject* context, std::function<void()> run);

