// The chart window's previous-day projection and daily pivot switches.

#include "chart/box/chartbox.h"
#include "window/chartchildwindow.h"

void TChartChildWindow::ApplyDayProjection(bool down)
{
  TQvChartBox* box = ChartBox();
  // Removal runs for both values of down, so switching on again starts without the old lines. The
  // flag is set only once the new lines have been added.
  box->State().HideDayProjection();
  box->RemoveDayProjection();
  if (down) {
    box->AddDayProjection();
    box->State().ShowDayProjection();
  }
  LayoutBoxes();
  RepaintChart();
}

void TChartChildWindow::ApplyDailyPivots(bool down)
{
  TQvChartBox* box = ChartBox();
  // Same order as the day projection.
  box->State().HideDailyPivots();
  box->RemoveDailyPivots();
  if (down) {
    box->AddDailyPivots();
    box->State().ShowDailyPivots();
  }
  LayoutBoxes();
  RepaintChart();
}
