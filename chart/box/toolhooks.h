#pragma once
// What tools and chart dialogs ask of the program around the chart: the cursor
// of a tool by its fixed number and an undo snapshot of the window that holds a
// widget. The main window installs both; until then a cursor is the arrow and
// an undo request does nothing.

#include <QCursor>
#include <functional>

class QObject;

using TToolCursorSource = std::function<QCursor(int id)>;
using TUndoRequest = std::function<void(QObject* widget)>;

void SetToolCursorSource(TToolCursorSource source);
// The cursor of a number (1 to 50); the arrow for any other number.
QCursor ToolCursor(int id);

void SetUndoRequest(TUndoRequest request);
// An undo snapshot of the child window that holds the widget.
void RequestUndoOf(QObject* widget);
