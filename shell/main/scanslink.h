#pragma once
// The scan windows of the Reports menu (made on first use, owned by the main
// window) and the interval report of the Statistics menu.

#include <QPointer>
#include <memory>

class QMenu;
class QMenuBar;
class TTessalineMainForm;
class TWaveScanForm;
class TRocAndQvOscScanForm;
class TQvOscillatorWeeklytoDailyScanForm;
class TScanWorkspace;

class TMainScanHost {
public:
  explicit TMainScanHost(TTessalineMainForm& main);
  ~TMainScanHost();

  TWaveScanForm* WaveScan();
  TRocAndQvOscScanForm* RocScan();
  TQvOscillatorWeeklytoDailyScanForm* OscScan();
  // Opens the interval report on the active chart; false unless it is a daily chart.
  bool ShowIntervalHighLow();

private:
  TTessalineMainForm& main_;
  std::unique_ptr<TScanWorkspace> workspace_;
  QPointer<TWaveScanForm> wave_;
  QPointer<TRocAndQvOscScanForm> roc_;
  QPointer<TQvOscillatorWeeklytoDailyScanForm> osc_;
};

// Adds the scan items to the Reports menu and "Interval High Low" to the
// Statistics menu of the bar (made when there is none).
void BuildScanMenus(QMenu* reports, QMenuBar* bar, TMainScanHost& host, TTessalineMainForm& main);
