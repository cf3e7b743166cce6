#pragma once
// What the time report windows ask of the main window: the active chart box,
// tool-window mode, the histogram panes below the chart and the price
// projection tools. The main window implements it; tests record the calls.

#include <QObject>
#include <QString>
#include <cstdint>
#include <vector>

#include "timing/reports/histogram.h"

class QWidget;
class TQvChartBox;

class TReportHost {
public:
  virtual ~TReportHost() = default;

  virtual TQvChartBox* ActiveChartBox() = 0;
  virtual QWidget* MainWindow() { return nullptr; }
  // Other windows disabled and the chart's popup menu detached while on.
  virtual void SetToolWindowMode(bool on) = 0;
  // Presses the calendar-days button and runs its handler.
  virtual void SwitchToCalendarDays() = 0;

  // Creates a histogram pane in the time window of the chart from the bins;
  // the pane is returned so the report can refresh it while it lives.
  virtual QObject* ShowReportHistogram(int timeWindow, const std::vector<THistogramBin>& bins, int32_t number,
                                       const QString& title) = 0;
  virtual void RefreshReportHistogram(QObject* pane, const std::vector<THistogramBin>& bins, int32_t number,
                                      const QString& title) = 0;
  // Replaces the time window's analysis by the saved histogram.
  virtual void ShowHistogramInTimeWindow(int timeWindow, int32_t number) = 0;
  // Whether a time window of the active chart shows the histogram.
  virtual bool HistogramInUse(int32_t number) = 0;
  // Every pane showing oldNumber shows the saved histogram newNumber instead.
  virtual void ReplaceShownHistogram(int32_t oldNumber, int32_t newNumber) = 0;

  virtual void ShowCppPalette() = 0;
  virtual void LoadCppHistogram(int32_t number) = 0;
};
