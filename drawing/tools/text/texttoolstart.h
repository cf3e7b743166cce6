#pragma once
// Starting the label tools from the main window: the "Date labels" button (a
// right-button press opens its options dialog) and the training-mode cut-off
// button.

#include <functional>

class QToolBar;
class QWidget;
class TQvChartBox;

// Adds the two buttons to a tool bar. activeBox answers the active chart box
// (or null); prepare runs before a tool starts; cancel is the main window's
// cancel command.
void AddTextToolButtons(QToolBar* bar, std::function<TQvChartBox*()> activeBox,
                        std::function<void()> prepare, std::function<void()> cancel);

// Starts the cut-off tool on a chart window's box; its click cuts the chart off
// at the picked bar.
void StartTrainingCutoffTool(TQvChartBox* box);
