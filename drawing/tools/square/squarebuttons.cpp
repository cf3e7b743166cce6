/*
 * Adds the price-counts, square and box buttons to a tool bar and gives the price-counts and
 * time-counts buttons a right press that opens the counts dialog. Each button is paired with a
 * maker that builds a new tool for a chart view when the tool starts. The time-counts button is
 * not created here but looked up in the bar by its object name, so it must be there before this
 * function runs or it gets no dialog.
 */
#include "drawing/tools/square/squarebuttons.h"

#include <QAction>
#include <QMouseEvent>
#include <QToolBar>
#include <QToolButton>

#include "chart/box/chartbox.h"
#include "chart/view/qvstate.h"
#include "drawing/tools/counts/pricecountstool.h"
#include "drawing/tools/counts/pricetimecountsform.h"
#include "drawing/tools/square/ptsquaretool.h"
#include "drawing/tools/setbuttons.h"
#include "drawing/tools/timetools.h"
#include "drawing/tools/toolstart.h"


void AddSquareAndCountButtons(QToolBar* bar, std::function<TQvChartBox*()> activeBox,
                              std::function<void()> prepare, std::function<void()> cancel)
{
  if (!bar)
    return;
  const TLineToolMaker counts = ToolMaker<TPriceCountsTool>();
  QAction* priceCounts = AddSetToolButton(bar, "xcmdPriceCounts", "Price Counts", QStringLiteral("PC"),
                                          QStringLiteral("PriceCounts"), false,
                                          [=] { StartOnActiveBox(activeBox, prepare, counts); });
  AddToolButton(bar, "xcmdPTSquares", "Price Time Squares*", activeBox, prepare,
                [](TChartView* v) { return std::make_unique<TPTSquareTool>(v, false); });
  AddToolButton(bar, "BoxButton", "Draw Box", activeBox, prepare,
                [](TChartView* v) { return std::make_unique<TPTSquareTool>(v, true); });

  // The handler holds copies of the callbacks, because it runs long after this function has
  // returned. The mode is worked out at each press from the box active at that moment.
  auto withDialog = [bar, prepare, cancel, activeBox](QAction* action, auto mode, TLineToolMaker make) {
    QWidget* button = bar->widgetForAction(action);
    if (!button)
      return;
    InstallRightPress(button, [=] {
      TQvChartBox* box = activeBox ? activeBox() : nullptr;
      TfrmPriceTimeCounts dialog(mode(box), bar->window());
      if (dialog.exec() == QDialog::Accepted)
        StartOnActiveBox(activeBox, prepare, make);
      else if (cancel)
        cancel();
    }, false);
  };
  withDialog(priceCounts, [](TQvChartBox*) { return TfrmPriceTimeCounts::kPriceCounts; }, counts);
  // The time-counts button edits the calendar-day or the bar counts by the chart.
  if (QAction* timeCounts = bar->findChild<QAction*>(QStringLiteral("TimeCountsTool")))
    withDialog(timeCounts,
               [](TQvChartBox* box) {
                 // Bar counts are also the choice when there is no active box.
                 return box && box->State().CalendarDays() ? TfrmPriceTimeCounts::kCalendarDayCounts
                                                           : TfrmPriceTimeCounts::kBarCounts;
               },
               [](TChartView* v) { return std::make_unique<TTimeCountsTool>(v); });
}
