#pragma once
// The tool-dock buttons of the price-time square ("Price Time Squares*", "Draw
// Box") and of the price counts; a right press on the price-counts or the
// time-counts button opens the counts dialog first and starts the tool on OK.

#include <functional>

class QToolBar;
class TQvChartBox;

// activeBox answers the active chart box (or null); prepare runs before each
// tool starts; cancel runs when a counts dialog is cancelled.
void AddSquareAndCountButtons(QToolBar* bar, std::function<TQvChartBox*()> activeBox,
                              std::function<void()> prepare, std::function<void()> cancel);
