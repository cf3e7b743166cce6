#pragma once
// Placement of the main window from QV.INI [Window]: the rules that turn the
// stored keys into a window state and bounds, kept apart from the window so that
// they are tested without one.

#include <QList>
#include <QRect>

struct TStoredPlacement {
  bool ForcePosition = false;
  int ForceLeft = 0, ForceTop = 0;
  int ForceWidth = -1, ForceHeight = -1;  // -1: the screen's size
  int State = -1;                          // -1 none, 0 normal, 1 minimized, 2 maximized
  int Left = -1, Top = -1, Width = -1, Height = -1;
};

struct TPlacementResult {
  int State = -1;   // -1: keep the designed state
  // Bounds to apply; a part of -1 keeps the designed value.
  int Left = -1, Top = -1, Width = -1, Height = -1;
};

// Reads [Window] of QV.INI, each key with its default.
TStoredPlacement ReadStoredPlacement();
// Writes "State", "left", "top", "width" and "Height" of [Window].
void WriteStoredPlacement(int state, const QRect& bounds);

// True when QV.INI holds a placement of the main window (a state or forced bounds).
bool HasStoredPlacement(const TStoredPlacement& stored);

// The placement to apply. `screen` is the primary screen's geometry and
// `workArea` its part free of panels; `screens` all screens. Without stored
// bounds (no state, minimized or maximized) the window's normal bounds are the
// work area. Bounds that would lie off every screen are moved onto the
// primary screen; `designed` is the window's size and position before placement.
TPlacementResult ComputePlacement(const TStoredPlacement& stored, const QRect& screen,
                                  const QRect& workArea, const QList<QRect>& screens,
                                  const QRect& designed);
