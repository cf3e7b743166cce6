#pragma once
// What the "Add Text" and "Pivot Labels" palettes need of the main window:
// the active chart, its default mouse mode, the tool-window protocol and the
// hot-pivots command.

#include "drawing/tools/text/textpalettes.h"

class TTessalineMainForm;

TTextPaletteHooks MainWindowTextPaletteHooks(TTessalineMainForm* main);
