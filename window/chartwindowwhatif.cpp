// The chart window's what-if bar.

#include "chart/view/chartview.h"
#include "core/data/chart.h"
#include "window/chartchildwindow.h"
#include "window/setbarpricesform.h"

// Puts a provisional bar on a chart that has bars, shows it and asks for its prices in a modal
// form; the bar stays unless its removal was requested.
void TChartChildWindow::RefreshAndFocus()
{
  RefreshAll();
  chartBox_->setFocus();
}

void TChartChildWindow::WhatIfBar()
{
  TChart* chart = Chart();
  if (!chart || chart->BarCount() == 0)
    return;
  chart->BeginProvisionalBar();
  chartBox_->View()->ShowLastBar();
  RefreshAndFocus();
  TSetBarPricesForm form(this);
  form.exec();
  if (form.RemoveRequested())
    chart->EndProvisionalBar();
  RefreshAndFocus();
}
