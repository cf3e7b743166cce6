#pragma once
// The cursors of the drawing tools and mouse modes by their fixed numbers (1 to
// 50), which the chart window and the tools use as cursor identifiers.

#include <QCursor>
#include <QString>

// Fills the table once; later calls do nothing.
void LoadToolCursors();
// The cursor of a number; the arrow for a number outside the table.
QCursor ToolCursor(int id);
// The resource name of a number; empty outside the table.
QString ToolCursorName(int id);
