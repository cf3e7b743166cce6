#pragma once
// The scan windows and the interval high/low report that the main window opens.
// Scan windows are created on first use with the main window as owner and shown
// modelessly; their result grids post the open-chart message to the main window.

#include <QDialog>
#include <QString>
#include <QWidget>
#include <memory>
#include <utility>
#include <vector>

#include "formulas/scan/oscscan.h"
#include "formulas/scan/rocscan.h"
#include "formulas/scan/scanrun.h"
#include "formulas/scan/wavescan.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSpinBox;
class TChart;
class TQvChartBox;
class TQvGrid;

// The open chart windows as a scan sees them; the shell implements it.
class TScanWorkspace {
public:
  virtual ~TScanWorkspace() = default;
  // Window id and chart name of every open chart window, in window order.
  virtual std::vector<std::pair<QString, QString>> OpenCharts() const = 0;
  // A copy of the window's chart; null when the window has closed.
  virtual std::unique_ptr<TChart> CopyChart(const QString& windowId) const = 0;
  // Brings the window to the front; false when it has closed.
  virtual bool ShowChart(const QString& windowId) = 0;
};

// Portfolio list, chart list, result grid and the run buttons of a scan window.
class TScanFormBase : public QWidget {
public:
  TScanFormBase(QWidget* owner, const QString& caption);
  ~TScanFormBase() override;

  QListWidget* PortfolioList = nullptr;
  QListWidget* ChartList = nullptr;
  TQvGrid* Grid = nullptr;
  QPushButton* ScanButton = nullptr;
  QPushButton* StopButton = nullptr;
  QPushButton* ExportButton = nullptr;
  QPushButton* PrintButton = nullptr;
  QPushButton* ExcelButton = nullptr;
  QPushButton* CloseButton = nullptr;
  TScanRun* Run = nullptr;

  // Loads Portfols.cds; false (and "Unable to open portfolios") when it fails.
  bool LoadPortfolios();
  bool SelectPortfolio(int32_t number);
  int32_t PortfolioNo() const;
  QString PortfolioName() const;
  // Chart numbers of the chart list, in order.
  std::vector<int32_t> ListedCharts() const;
  // Starts the run over the items; the grid is emptied first.
  void StartScan();

protected:
  virtual std::vector<TScanItem> Items();
  virtual TScanWorkerFactory Factory() = 0;
  virtual void AddRows(const TScanOutcome& outcome);
  virtual void RunFinished(bool stopped);
  virtual void ResetGrid() = 0;
  virtual void UpdateButtons();
  virtual void PortfolioChanged() {}
  void closeEvent(QCloseEvent* event) override;
  bool SaveGridAs(const QString& filter, const QString& ext, bool html);
  int ResultRows() const;

  QWidget* settingsArea_ = nullptr;   // subclasses place their controls here
  QWidget* buttonArea_ = nullptr;
  bool dailyOnly_ = true;
};

// The end-of-wave scan, over a portfolio or the open workspace.
class TWaveScanForm : public TScanFormBase {
public:
  TWaveScanForm(TScanWorkspace* workspace, QWidget* owner);
  ~TWaveScanForm() override;

  QRadioButton* ByPortfolio = nullptr;
  QRadioButton* ByWorkspace = nullptr;
  QListWidget* OpenChartList = nullptr;
  QCheckBox* Sw[4] = {};
  QCheckBox* Ed[3] = {};
  QCheckBox* PriceBox = nullptr;
  QCheckBox* TimeBox = nullptr;
  QCheckBox* PatternBox[kWavePatternCount] = {};
  QListWidget* BarPatterns = nullptr;
  QSpinBox* BarsBack = nullptr;

  TWaveScanOptions Options() const;
  // What a click on a row's name does.
  void ClickRow(int row);

protected:
  void showEvent(QShowEvent* event) override;
  std::vector<TScanItem> Items() override;
  TScanWorkerFactory Factory() override;
  void RunFinished(bool stopped) override;
  void ResetGrid() override;
  void UpdateButtons() override;

private:
  void RefreshOpenCharts();
  TScanWorkspace* workspace_;
  bool byWorkspaceRun_ = false;
};

// Oscillator group controls with their preset buttons.
struct TOscControls {
  QCheckBox* used = nullptr;
  QSpinBox* rsi = nullptr;
  QSpinBox* stoch = nullptr;
  QSpinBox* ma1 = nullptr;
  QSpinBox* ma2 = nullptr;
  QSpinBox* upper = nullptr;
  QSpinBox* lower = nullptr;
  std::vector<QPushButton*> presets;
  TOscSettings Get() const;
  void Set(const TOscSettings& s);
};

class TRocAndQvOscScanForm : public TScanFormBase {
public:
  explicit TRocAndQvOscScanForm(QWidget* owner);
  ~TRocAndQvOscScanForm() override;

  QCheckBox* Show[4] = {};
  QSpinBox* Barsback[4] = {};
  QComboBox* Unit[4] = {};
  TOscControls Osc[3];   // daily, weekly, monthly
  QCheckBox* AssumeWeek = nullptr;
  QCheckBox* AssumeMonth = nullptr;
  QDateEdit* ScanDate = nullptr;
  QPushButton* SelectStandard = nullptr;
  QPushButton* ClearStandard = nullptr;
  QLabel* StandardName = nullptr;
  QPushButton* HtmlButton = nullptr;

  TRocScanOptions Options() const;
  int32_t StandardChart() const { return standardNo_; }
  QStringList PrintTitleLines() const;

protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  std::vector<TScanItem> Items() override;
  TScanWorkerFactory Factory() override;
  void AddRows(const TScanOutcome& outcome) override;
  void RunFinished(bool stopped) override;
  void ResetGrid() override;
  void UpdateButtons() override;
  void PortfolioChanged() override;

private:
  int32_t standardNo_ = 0;
  QString standardName_;
  bool standardRow_ = false;
};

class TQvOscillatorWeeklytoDailyScanForm : public TScanFormBase {
public:
  explicit TQvOscillatorWeeklytoDailyScanForm(QWidget* owner);
  ~TQvOscillatorWeeklytoDailyScanForm() override;

  TOscControls Weekly, Crossover;
  QCheckBox* AssumeWeek = nullptr;
  QDateEdit* ScanDate = nullptr;

  TQvOscScanOptions Options() const;

protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  TScanWorkerFactory Factory() override;
  void RunFinished(bool stopped) override;
  void ResetGrid() override;
};

// The weekly and monthly high-low table of the active daily chart, shown modally.
class TIntervalHighLowForm : public QDialog {
public:
  TIntervalHighLowForm(TQvChartBox* chartBox, QWidget* owner);
  ~TIntervalHighLowForm() override;

  QRadioButton* Weekly = nullptr;
  QRadioButton* Monthly = nullptr;
  QCheckBox* UseCloses = nullptr;
  TQvGrid* Grid = nullptr;
  QPushButton* SaveButton = nullptr;
  QPushButton* CloseButton = nullptr;

  void BuildTable();

private:
  TQvChartBox* box_;
};
