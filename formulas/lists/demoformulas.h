#pragma once
// The formula lists and formula files of the demo installation.

#include <QString>

// Writes "MyAlerts.xml", "formulas.xml", "UpDay.FOR" and "Trend.FOR" into the
// formulas folder of the current installation root; false when one failed.
bool WriteDemoFormulas();
