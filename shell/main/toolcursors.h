#pragma once
// The cursors of the drawing tools and mouse modes by their fixed numbers (1 to
// 50), which the chart window and the tools use as cursor identifiers.

#include <QCursor>
#include <QString>

#include "chart/box/toolhooks.h"

// Fills the table once and makes it the tools' cursor source (ToolCursor).
void LoadToolCursors();
// The resource name of a number; empty outside the table.
QString ToolCursorName(int id);
