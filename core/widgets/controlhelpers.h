#pragma once
// Small operations on controls: panels of tool buttons, numeric fields, grids,
// interval lists and the style's metrics.

class QComboBox;
class QDoubleSpinBox;
class QSpinBox;
class QTableView;
class QWidget;

// Tool buttons that are direct children of the panel; only checkable ones can
// stay pressed.
void PanelButtonsDown(QWidget* panel);
void PanelButtonsUp(QWidget* panel);
void DisablePanelButtons(QWidget* panel);

// Lowers the field's maximum to limit when higher (never below its minimum), and
// its value likewise.
void ClampNumericField(int limit, QSpinBox* field);
void ClampNumericField(double limit, QDoubleSpinBox* field);

// Column col takes the grid's width less the other columns (each plus 1, the
// row header counting as one), the vertical scroll bar and 4 pixels.
void FillLastGridColumn(QTableView* grid, int col);

int ScrollBarWidth();
int CaptionHeight();
// Pixel height of the window caption font.
int CaptionFontHeight();

// Reorders the combo's items by SortIntervalNames, keeping the current text.
void SortIntervalCombo(QComboBox* combo);
