#pragma once
// Undo snapshots asked for by code that knows a widget, not its window.

class QObject;

// An undo snapshot of the child window that holds the widget; nothing when none does.
void PushUndoOfWindowOf(QObject* widget);
