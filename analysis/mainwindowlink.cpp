/*
 * Holds one unowned pointer to the registered main window, null until set.
 */
#include "analysis/mainwindowlink.h"

namespace {
TAnalysisMainWindow* g_window = nullptr;
}

TAnalysisMainWindow* AnalysisMainWindow() { return g_window; }
void SetAnalysisMainWindow(TAnalysisMainWindow* window) { g_window = window; }
