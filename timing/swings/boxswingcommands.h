#pragma once
// The chart box's swing commands: switching between ATR and manual swings,
// choosing and closing swing files, and editing pivots at the hot bar or the
// marker. The program installs them as the box's layers.

#include <QChar>
#include <cstdint>

class TQvChartBox;

void UseAtrSwingsOn(TQvChartBox& box);
void UseManualSwingsOn(TQvChartBox& box);
// Loads swing file key as the manual primary (reference) series.
void SelectPrimaryOn(TQvChartBox& box, int32_t key);
void SelectReferenceOn(TQvChartBox& box, int32_t key);
void ClosePrimaryOn(TQvChartBox& box);
void CloseReferenceOn(TQvChartBox& box);
// True unless ATR swings are shown and their conversion to manual swings is
// cancelled.
bool EnsureManualSwingsOn(TQvChartBox& box);
bool IsPivotAtHotBarOn(TQvChartBox& box, bool primary);
void TogglePivotAtHotBarOn(TQvChartBox& box, bool primary, float price);
void EditSwingKeyOn(TQvChartBox& box, QChar key, bool primary);
