#pragma once
// The date tools and the calendar on the main window: their one instances,
// bound to the active chart and the tool-window mode, and the Tools menu rows.

class QMenu;
class QWidget;
class TTessalineMainForm;

QWidget* CompareTwoSwingsWindow(TTessalineMainForm& main);
QWidget* TimeBetweenDatesWindow(TTessalineMainForm& main);
QWidget* FuturePastDatesWindow(TTessalineMainForm& main);
QWidget* CalendarWindow(TTessalineMainForm& main);

// "&Compare Two Swings...", "Time &Between 2 Dates...", "&Future and Past
// Dates..." and "Calendar".
void AddDateToolCommands(QMenu* tools, TTessalineMainForm& main);

void FreeDateToolWindows();
