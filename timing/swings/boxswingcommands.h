#pragma once
// The chart box's swing commands: switching between ATR and manual swings,
// choosing and closing swing files, and editing pivots at the hot bar or the
// marker. The program installs them as the box's layers.

#include <QChar>
#include <cstdint>

#include "chart/box/chartbox.h"

void UseAtrSwingsOn(TQvChartBox& box);
void UseManualSwingsOn(TQvChartBox& box);
// Loads swing file key as the manual primary (reference) series.
void SelectPrimaryOn(TQvChartBox& box, int32_t key);
void SelectReferenceOn(TQvChartBox& box, int32_t key);
void ClosePrimaryOn(TQvChartBox& box);
void CloseReferenceOn(TQvChartBox& box);
// True unless ATR swings are shown and ask cancels their conversion to manual
// swings (ask gets and may change the series' update parameters).
bool EnsureManualSwingsOn(TQvChartBox& box, const TQvChartBox::TConvertSwingsAsker& ask);
// The pivot commands at the hot bar or the marker convert ATR swings first.
bool IsPivotAtHotBarOn(TQvChartBox& box, bool primary, const TQvChartBox::TConvertSwingsAsker& ask);
void TogglePivotAtHotBarOn(TQvChartBox& box, bool primary, float price,
                           const TQvChartBox::TConvertSwingsAsker& ask);
void EditSwingKeyOn(TQvChartBox& box, QChar key, bool primary, const TQvChartBox::TConvertSwingsAsker& ask);
