#pragma once
// The swing dialogs as the swing managers and the chart box reach them.

#include <cstdint>

// Installs the swing-file name dialog and the update-parameter window as the
// managers' askers, unless askers are set already.
void InstallSwingDialogs();
// "Swing updates": the update parameters of the converted series; false on Cancel.
bool AskConvertToManualSwings(bool hasReference, int32_t& primaryMinBars, double& primaryPct,
                              int32_t& referenceMinBars, double& referencePct);

class QHBoxLayout;
class QWidget;
class TQvChartBox;
// The "+", "-" and toggle-bars buttons of the swing dialogs, working on the
// box's view and bars.
void AddChartViewButtons(QHBoxLayout* layout, QWidget* parent, TQvChartBox* box);
