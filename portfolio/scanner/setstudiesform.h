#pragma once
// The scanner dialog: a portfolio, a date, the ticked set-ups or alert formulas
// of the "Daily" and "Weekly" pages; "Scan" shows the hits in the result window.

#include <QDialog>
#include <memory>
#include <vector>

#include "portfolio/scanner/portscanner.h"

class QCalendarWidget;
class QCheckBox;
class QComboBox;
class QLabel;
class QPagedPaintDevice;
class TEditFormulaFrame;
class QListWidget;
class QTabWidget;
class QTableWidget;
class TQvIniFile;
class TQvGrid;

// The result window: period line, sort hint, grid, print and export.
class TfrmScanResults : public QDialog {
  Q_OBJECT
public:
  explicit TfrmScanResults(QWidget* parent = nullptr);
  void SetPeriodText(const QString& text);
  void SetColumns(const std::vector<TGridColumnPlan>& plans);
  void AddRow(const QStringList& cells);
  void StretchColumns();
  bool Export(const QString& path) const;
  // Prints the grid titled with the caption, framed when the box is ticked.
  void PrintTo(QPagedPaintDevice& device) const;
  QCheckBox* BordersBox() const { return chkBorders_; }
  TQvGrid* Grid() const { return grid_; }

private:
  QLabel* lblPeriod_ = nullptr;
  QLabel* lblSort_ = nullptr;
  QCheckBox* chkBorders_ = nullptr;
  TQvGrid* grid_ = nullptr;
};

// "Edit": one clause editor frame for an alert formula of the scan list.
class TEditFormulaForm : public QDialog {
  Q_OBJECT
public:
  TEditFormulaForm(QWidget* owner, const QString& markup);
  QString Markup() const;
  QString FormulaText() const;
  TEditFormulaFrame* Frame() const { return frame_; }

private:
  TEditFormulaFrame* frame_ = nullptr;
};

class TfrmSetStudies : public QDialog {
  Q_OBJECT
public:
  // mode 1 general, 2 set-ups, 3 alert formulas.
  TfrmSetStudies(QWidget* parent, int mode);
  ~TfrmSetStudies() override;

  int Mode() const { return mode_; }
  bool AlertKind() const;
  void SetAlertKind(bool alerts);
  void FillLists();
  QListWidget* List(bool weekly) const { return weekly ? lstWeekly_ : lstDaily_; }
  QTabWidget* Pages() const { return pages_; }
  QCalendarWidget* Calendar() const { return calendar_; }
  QCheckBox* AssumeComplete() const { return chkAssume_; }
  QTableWidget* PortfolioGrid() const { return grdPortfolios_; }
  QPushButton* ScanButton() const { return cmdScan_; }
  bool SelectPortfolio(const QString& name);
  void TickAll(bool on);  // the page in front
  // A right click on an item: the study's options, or "Edit" for a formula.
  void EditItemOptions(bool weekly, int row);
  const std::vector<TScanListLine>& Lines(bool weekly) const { return weekly ? weeklyLines_ : dailyLines_; }
  // Workers of a scan; 0: one per core.
  void SetWorkerCount(int n) { workers_ = n; }

  // "Scan": writes the ticks, runs, fills a result window; shows it unless
  // show is false, when the caller gets it.
  std::unique_ptr<TfrmScanResults> Scan(bool show = true);

  // Stops a running scan before closing.
  void reject() override;
  bool Scanning() const { return running_ != nullptr; }

private:
  void UpdateCaption();
  void UpdateScanButton();
  void WriteTicks();

  int mode_;
  int workers_ = 0;
  TScanRun* running_ = nullptr;
  bool stopRequested_ = false;
  std::unique_ptr<TQvIniFile> daily_;
  std::unique_ptr<TQvIniFile> weekly_;
  std::vector<TScanListLine> dailyLines_, weeklyLines_;
  QComboBox* cboKind_ = nullptr;
  QLabel* lblTitle_ = nullptr;
  QTableWidget* grdPortfolios_ = nullptr;
  QTabWidget* pages_ = nullptr;
  QListWidget* lstDaily_ = nullptr;
  QListWidget* lstWeekly_ = nullptr;
  QCalendarWidget* calendar_ = nullptr;
  QCheckBox* chkAssume_ = nullptr;
  QPushButton* cmdScan_ = nullptr;
};
