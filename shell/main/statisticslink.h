#pragma once
// The main window's Statistics menu.

class QMenu;
class TTessalineMainForm;

// "Anni&versary Statistics..." and "Swing Table, Graph, and Statistics...",
// each a modal report on the active chart.
void BuildStatisticsMenu(QMenu* menu, TTessalineMainForm& main);
