#pragma once
// The demo installation's matrix cycles: anchor templates MT1 to MT4 in the
// demo chart's dates, one market with four cycle files of Fibonacci day
// offsets, and a template of the moon's phases.

#include <QByteArray>
#include <QString>

// Lines "id,yyyy-mm-dd" (after the pattern line) of every new moon (1), first
// quarter (2), full moon (3) and last quarter (4) from firstYear to lastYear,
// dated by the UTC day of the phase.
QByteArray MoonPhaseTemplate(int firstYear, int lastYear);

// Writes the templates and the market into the MatrixCycles folder of root.
bool WriteDemoMatrixCycles(const QString& root);
