#pragma once
// "Swings: Table  Graphs  Statistics": the primary swings of a chart as a
// sortable table, a histogram of one measure and percentile statistics.

#include <QDialog>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

#include "timing/stats/swstats.h"

class QBarSeries;
class QChart;
class QChartView;
class QLabel;
class QPagedPaintDevice;
class QPrinter;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class TChart;
class TQvGrid;
class TSwingsManager;

// One bin of the swing histogram: its count and the values that fell in it.
struct TSwingBin {
  int32_t Count = 0;
  double Min = 0, Max = 0;
};

// Bins of the values (in list order, lo and hi the first and last): at most
// 500; a value whose bin would overflow falls into bin 1.
std::vector<TSwingBin> SwingBins(const std::vector<double>& values, int bins);

class TfrmSwingTable : public QDialog {
  Q_OBJECT
public:
  // Table columns: 11 and 12 hold the raw change and percent.
  static constexpr int kColumns = 13;
  TfrmSwingTable(TSwingsManager* manager, TChart* chart, QWidget* parent = nullptr);
  ~TfrmSwingTable() override;

  TQvGrid* Grid() const { return grid_; }
  QTabWidget* Pages() const { return pages_; }
  TPivotInfoList* List() const { return list_.get(); }
  int SortColumn() const { return sortColumn_; }
  // The choice of swings: 0 trading range, 1 bull, 2 bear.
  void ChooseSwings(int kind);
  // A click on a column header.
  void HeaderClicked(int column);
  void SetBins(int bins);
  void SetUseDeclines(bool declines);
  void SetLowerPercent(int pct);

  // The histogram as drawn: bar values and their labels.
  std::vector<double> GraphValues() const { return graphValues_; }
  QStringList GraphLabels() const { return graphLabels_; }
  QString GraphTitle() const;
  // The text a click on bin (1-based) shows; empty for the date measure.
  QString BinText(int bin) const;
  void BinClicked(int bin);

  // Statistics cells: for advances (0) or declines (1) the rows Min, lower,
  // median, upper, Max of the columns price %, retrace %, time, time retrace %.
  QString StatCell(int list, int row, int col) const { return stats_[list][row][col]; }
  int StatCount(int list) const { return statCounts_[list]; }
  QString TimeHeading(int list) const;

  // The table's lines as "Ascii Save" writes them; SaveAscii returns false
  // when the file cannot be written.
  QStringList AsciiLines() const;
  bool SaveAscii(const QString& path) const;

  void PrintTableTo(QPagedPaintDevice& device) const;
  void PrintGraphTo(QPagedPaintDevice& device) const;
  void PrintStatsTo(QPagedPaintDevice& device) const;
  // Set up the printer of the print buttons (tests aim it at a file).
  std::function<void(QPrinter&)> PreparePrinter;
  // The save dialog of "Ascii Save" (tests answer it); empty: cancelled.
  std::function<QString()> AskSavePath;

protected:
  void showEvent(QShowEvent* event) override;

private:
  void BuildList();
  void FillTable();
  void RefreshPage();
  void RefreshGraph();
  void RefreshStats();
  bool PageChanging(int index);
  QString MeasureName() const;
  QString SwingsUsedText(bool graph) const;
  double Measure(const TPivotInfo& p) const;
  QString MeasureText(double v) const;
  void ApplySortKey();
  std::vector<const TPivotInfo*> HistogramPivots() const;
  void PrintHeader(QPainter& p, QPagedPaintDevice& device, const QString& title, bool sorted,
                   int titlePoints, int linePoints, int& y) const;

  TSwingsManager* manager_;
  TChart* chart_;
  bool hasReference_ = false;
  bool intraday_ = false;
  std::unique_ptr<TPivotInfoList> list_;
  int sortColumn_ = 2;
  int kind_ = 0;
  int bins_ = 8;
  bool declines_ = false;
  int lowerPct_ = 10;
  int currentPage_ = 0;
  std::vector<double> graphValues_;
  QStringList graphLabels_;
  std::vector<TSwingBin> graphBins_;
  int graphUsed_ = 0;
  QString stats_[2][5][4];
  int statCounts_[2] = {0, 0};

  QRadioButton *optAll_, *optBull_, *optBear_;
  QTabWidget* pages_;
  TQvGrid* grid_;
  QChart* chart2_;
  QChartView* chartView_;
  QSpinBox* txtBinCount_;
  QRadioButton *optAdvances_, *optDeclines_;
  QSpinBox* txtLowerPct_;
  QLabel* graphInfo_;
  QLabel* statsInfo_;
  QLabel* statGrid_[2];
};
