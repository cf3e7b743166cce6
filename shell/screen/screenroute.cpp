// Bars shared by another program, offered to the chart windows.

#include "shell/screen/chartwindowlink.h"
#include "shell/screen/screenmanager.h"

bool TScreenManager::RouteLiveBar(const QString& seriesName, const TBar& bar, bool newBar)
{
  // A shared bar is whole when it arrives: whether its time is later than the
  // chart's last bar decides between append and update, not its kind.
  (void)newBar;
  bool taken = false;
  for (TChartChildWindow* w : ChartWindows())
    taken = ChartWindowTakeLiveBar(w, seriesName, bar, false) || taken;
  return taken;
}
