#pragma once
// The main window's side of the time report windows: the report host over the
// active chart window and its panes, and the Reports menu.

#include <memory>

#include "timing/reports/reporthost.h"

class QMenu;
class TTessalineMainForm;
class TTimeStudyManager;
class TfrmCTPbuild;
class TfrmReportManager;
class TfrmRunReport;

class TMainReportHost : public TReportHost {
public:
  explicit TMainReportHost(TTessalineMainForm& main);
  ~TMainReportHost() override;

  TQvChartBox* ActiveChartBox() override;
  QWidget* MainWindow() override;
  void SetToolWindowMode(bool on) override;
  void SwitchToCalendarDays() override;
  QObject* ShowReportHistogram(int timeWindow, const std::vector<THistogramBin>& bins, int32_t number,
                               const QString& title) override;
  void RefreshReportHistogram(QObject* pane, const std::vector<THistogramBin>& bins, int32_t number,
                              const QString& title) override;
  void ShowHistogramInTimeWindow(int timeWindow, int32_t number) override;
  bool HistogramInUse(int32_t number) override;
  void ReplaceShownHistogram(int32_t oldNumber, int32_t newNumber) override;
  void ShowCppPalette() override;
  void LoadCppHistogram(int32_t number) override;

  // The one report manager, report window and custom builder: made at
  // start-up, or on first use where start-up did not run.
  TfrmReportManager* Manager();
  TfrmRunReport* ReportWindow();
  TfrmCTPbuild* Builder();

private:
  TTimeStudyManager* Panes();

  TTessalineMainForm& main_;
  std::unique_ptr<TfrmRunReport> report_;
  std::unique_ptr<TfrmCTPbuild> builder_;
  std::unique_ptr<TfrmReportManager> manager_;
};

// Adds the Reports menu's items of the time projection reports.
void BuildReportsMenu(QMenu* menu, TMainReportHost& host, TTessalineMainForm& main);
