#pragma once
// The main window's work area: the part of its client below the menus and
// between the tool bars where the child windows live. Palettes and the log
// window open inside it.

#include <QRect>

class QWidget;

// The work area of the main window that owns `window` (else of the visible
// main window) in screen coordinates; empty without a main window.
QRect MainWorkArea(const QWidget* window);
// Puts the window's top-left corner at the work area's origin.
void PlaceAtWorkAreaOrigin(QWidget* window);
// Moves the window to the work area's origin when its top-left corner lies
// outside the work area (over the menus or tool bars, or off the frame).
void KeepInWorkArea(QWidget* window);
