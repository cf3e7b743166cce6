#pragma once
// The scan windows and the interval high/low report that the main window opens.
// Scan windows are created on first use with the main window as owner and shown
// modelessly; their result grids post the open-chart message to the main window.

#include <QDialog>
#include <QWidget>

class TScreenManager;
class TQvChartBox;

// The end-of-wave scan, over a portfolio or the open workspace.
class TWaveScanForm : public QWidget {
public:
  TWaveScanForm(TScreenManager* screenManager, QWidget* owner);
  ~TWaveScanForm() override;
};

class TRocAndQvOscScanForm : public QWidget {
public:
  explicit TRocAndQvOscScanForm(QWidget* owner);
  ~TRocAndQvOscScanForm() override;
};

class TQvOscillatorWeeklytoDailyScanForm : public QWidget {
public:
  explicit TQvOscillatorWeeklytoDailyScanForm(QWidget* owner);
  ~TQvOscillatorWeeklytoDailyScanForm() override;
};

// The weekly and monthly high-low table of the active daily chart, shown modally.
class TIntervalHighLowForm : public QDialog {
public:
  TIntervalHighLowForm(TQvChartBox* chartBox, QWidget* owner);
  ~TIntervalHighLowForm() override;
};
