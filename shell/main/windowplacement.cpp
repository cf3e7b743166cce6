/*
 * Turns the stored [Window] keys into the state and bounds the main window should take.
 * ReadStoredPlacement fills a plain struct, HasStoredPlacement tells whether it holds anything,
 * and ComputePlacement works on that struct and the given screen rectangles alone. -1 runs through
 * all steps as the mark for "not given".
 */
#include "shell/main/windowplacement.h"

#include "core/settings/qvinifile.h"

namespace {
const QString kWindow = QStringLiteral("Window");
}

TStoredPlacement ReadStoredPlacement()
{
  TStoredPlacement p;
  p.ForcePosition = ReadGlobalBool(kWindow, QStringLiteral("ForcePosition"), false);
  p.ForceLeft = ReadGlobalInt(kWindow, QStringLiteral("ForceLeft"), 0);
  p.ForceTop = ReadGlobalInt(kWindow, QStringLiteral("ForceTop"), 0);
  p.ForceHeight = ReadGlobalInt(kWindow, QStringLiteral("ForceHeight"), -1);
  p.ForceWidth = ReadGlobalInt(kWindow, QStringLiteral("ForceWidth"), -1);
  p.State = ReadGlobalInt(kWindow, QStringLiteral("State"), -1);
  p.Left = ReadGlobalInt(kWindow, QStringLiteral("left"), -1);
  p.Top = ReadGlobalInt(kWindow, QStringLiteral("top"), -1);
  p.Width = ReadGlobalInt(kWindow, QStringLiteral("width"), -1);
  p.Height = ReadGlobalInt(kWindow, QStringLiteral("height"), -1);
  return p;
}

// The Force keys are not written here, so a forced position still wins when the keys are read
// again.
void WriteStoredPlacement(int state, const QRect& bounds)
{
  WriteGlobalInt(kWindow, QStringLiteral("State"), state);
  WriteGlobalInt(kWindow, QStringLiteral("left"), bounds.left());
  WriteGlobalInt(kWindow, QStringLiteral("top"), bounds.top());
  WriteGlobalInt(kWindow, QStringLiteral("width"), bounds.width());
  WriteGlobalInt(kWindow, QStringLiteral("Height"), bounds.height());
}

bool HasStoredPlacement(const TStoredPlacement& stored)
{
  return stored.ForcePosition || stored.State != -1;
}

TPlacementResult ComputePlacement(const TStoredPlacement& stored, const QRect& screen,
                                  const QRect& workArea, const QList<QRect>& screens,
                                  const QRect& designed)
{
  TPlacementResult r;
  if (stored.ForcePosition) {
    r.State = 0;
    r.Left = stored.ForceLeft;
    r.Top = stored.ForceTop;
    r.Height = stored.ForceHeight == -1 ? screen.height() : stored.ForceHeight;
    r.Width = stored.ForceWidth == -1 ? screen.width() : stored.ForceWidth;
  } else {
    r.State = stored.State;
    // Covers -1, 1 and 2. An empty work area leaves the bounds at -1, and the visibility check
    // below is skipped.
    if (stored.State != 0) {
      if (!workArea.isEmpty()) {
        r.Left = workArea.left();
        r.Top = workArea.top();
        r.Width = workArea.width();
        r.Height = workArea.height();
      }
      return r;
    }
    // On a 1920 wide screen a left of 1911 becomes 0, while 1910 stays. A stored -1 passes through
    // and keeps the designed value.
    r.Left = stored.Left > screen.width() - 10 ? 0 : stored.Left;
    r.Width = stored.Width;
    r.Top = stored.Top > screen.height() - 10 ? 0 : stored.Top;
    r.Height = stored.Height;
  }

  // The rectangle the window would take; when no screen holds a usable part of
  // it, it goes to the primary screen's top left, at most the screen's size.
  const QRect target(r.Left != -1 ? r.Left : designed.left(), r.Top != -1 ? r.Top : designed.top(),
                     r.Width != -1 ? r.Width : designed.width(),
                     r.Height != -1 ? r.Height : designed.height());
  bool visible = false;
  for (const QRect& s : screens) {
    const QRect common = s.intersected(target);
    // Left 1900 and width 800 on a single 1920 wide screen leave only 20 pixels in common, fewer
    // than 50, so the window moves to the screen's top left and stays 800 wide.
    if (common.width() >= 50 && common.height() >= 30)
      visible = true;
  }
  if (!visible && !screen.isEmpty()) {
    r.Left = screen.left();
    r.Top = screen.top();
    r.Width = qMax(100, qMin(target.width(), screen.width()));
    r.Height = qMax(100, qMin(target.height(), screen.height()));
  }
  return r;
}
