#pragma once
// Starting the training-mode cut-off tool from the main window.

class TQvChartBox;

// Starts the cut-off tool on a chart window's box; its click cuts the chart off
// at the picked bar.
void StartTrainingCutoffTool(TQvChartBox* box);
