#pragma once
// The time projection report window: sets up the projection range and the
// sets, runs the report, shows its hits, score histogram and graph, prints
// and saves the histogram and shows it below the chart.

#include <QDialog>
#include <QPointer>
#include <array>
#include <functional>

#include "timing/reports/histogram.h"
#include "timing/reports/timeprojection.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPagedPaintDevice;
class QPushButton;
class QSpinBox;
class QTabWidget;
class TQvChartBox;
class TQvGraph;
class TQvGrid;
class TQvRollBar;
class TReportHost;

class TfrmRunReport : public QDialog {
  Q_OBJECT

public:
  explicit TfrmRunReport(TReportHost* host, QWidget* parent = nullptr);
  ~TfrmRunReport() override;

  static QString ReportTypeName(int type);

  // Set by the report manager before showing.
  void SetReportType(int type) { reportType_ = type; }
  int ReportType() const { return reportType_; }
  void SetTimeWindow(int n) { timeWindow_ = n; }
  int TimeWindow() const { return timeWindow_; }

  TTimeProjectionReport& Report() { return report_; }
  const TScoreHistogram& Histogram() const { return histogram_; }
  // Runs the report on the active chart and refills the table, histogram and
  // graph; a run without hits empties them. True on hits.
  bool RunReport();
  void RecomputeRange();
  TDateTime BeginDate() const { return beginDate_; }
  TDateTime EndDate() const { return endDate_; }
  QString RangeText() const { return rangeText_; }
  int32_t EndBar() const { return endBar_; }

  // Saves the histogram under a name asked for; -1 when cancelled. Errors of
  // the tables reach the user and leave the report unsaved.
  int32_t SaveReportHistogram(QString& name);
  void SaveAndShowBelowChart();
  bool Unsaved() const { return unsaved_; }
  QObject* HistogramPane() const { return pane_; }
  // The chart window lets go of a pane: when it is ours the report forgets it.
  void ReleaseHistogram(QObject* pane);

  // Prints the one-page summary onto the device.
  void PrintSummary(QPagedPaintDevice& device);
  // Paints the summary onto one page of any device (an image for a preview).
  void PaintSummary(QPaintDevice& device);
  // Asks for the printer, then prints; tests replace the question.
  static void SetPrintDeviceHook(std::function<QPagedPaintDevice*(QWidget*)> hook);

  // The name asked for when saving; tests replace the dialog. Empty: cancelled.
  std::function<QString(const QStringList& existing)> askName;

  // Custom builder hook, opened by "Click to build a Custom Time Report...".
  std::function<void()> showBuilder;
  // Closes the builder when it is shown; called on closing.
  std::function<void()> closeBuilder;

  // Controls, for the window's users and tests.
  QTabWidget* Pages() const { return pages_; }
  QSpinBox* StartOffset() const { return startOffset_; }
  QSpinBox* Length() const { return length_; }
  QSpinBox* Threshold() const { return threshold_; }
  QPushButton* ThresholdOk() const { return thresholdOk_; }
  QComboBox* SetList(int kind) const { return setLists_[size_t(kind)]; }
  QPushButton* EditSetsButton(int kind) const { return editButtons_[size_t(kind)]; }
  QComboBox* GroupList() const { return groups_; }
  QPushButton* DefaultSetsButton() const { return defaultSets_; }
  QGroupBox* BuildGroup() const { return buildGroup_; }
  TQvGrid* HitGrid() const { return hitGrid_; }
  TQvGrid* HistogramGrid() const { return histGrid_; }
  TQvGraph* Graph() const { return graph_; }
  TQvRollBar* RollBar() const { return rollBar_; }
  QPushButton* OutputButton(int i) const { return outputs_[size_t(i)]; }
  QPushButton* CloseButton() const { return closeButton_; }
  bool OutputsShown() const;
  QLabel* RangeLabel() const { return rangeLabel_; }
  // A click on a caption: the hit table sorts on columns 0..4, the histogram
  // grid on 1 and 2; other columns do not sort.
  void HitCaptionClicked(int column) { SortHits(column); }
  void HistogramCaptionClicked(int column) { SortBins(column); }

protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void reject() override;

private:
  void BuildControls();
  void ApplyEnabling();
  void FillSetLists();
  void ChooseGroup(const QString& group);
  void PageChanged(int page);
  void MarkerMoved(int32_t bar);
  void ShowOutputs(bool on);
  void FillOutputs();
  void FillHitGrid();
  void FillHistogramGrid();
  void SortHits(int column);
  void SortBins(int column);
  void ClearOutputs();
  void BarClicked(TDateTime date);
  TQvChartBox* Box() const;
  QString PaneTitle(const QString& name) const;

  TReportHost* host_;
  int reportType_ = 0;
  int timeWindow_ = 0;
  TTimeProjectionReport report_;
  TScoreHistogram histogram_;
  std::vector<TTimeHit> shownHits_;          // the hits in the table's order
  std::vector<THistogramBin> shownBins_;  // the bins in the grid's order
  QPointer<QObject> pane_;
  int32_t paneNumber_ = -1;
  bool unsaved_ = false;
  int listenerSlot_ = -1;
  QPointer<TQvChartBox> listenedBox_;
  bool closingAsked_ = false;

  int32_t startBar_ = 0, endBar_ = 0;
  TDateTime beginDate_ = 0, endDate_ = 0;
  QString rangeText_, markerText_;

  TQvRollBar* rollBar_ = nullptr;
  QTabWidget* pages_ = nullptr;
  QLabel* swingFile_ = nullptr;
  QLabel* swingFile2_ = nullptr;
  QLabel* projectFrom_ = nullptr;
  QLabel* projectFrom2_ = nullptr;
  QLabel* beginLabel_ = nullptr;
  QLabel* endLabel_ = nullptr;
  QLabel* chartLabel_ = nullptr;
  QLabel* rangeLabel_ = nullptr;
  QSpinBox* startOffset_ = nullptr;
  QSpinBox* length_ = nullptr;
  QSpinBox* threshold_ = nullptr;
  QPushButton* thresholdOk_ = nullptr;
  std::array<QComboBox*, skKindCount> setLists_{};
  std::array<QPushButton*, skKindCount> editButtons_{};
  QComboBox* groups_ = nullptr;
  QGroupBox* groupBox_ = nullptr;
  QPushButton* defaultSets_ = nullptr;
  QGroupBox* buildGroup_ = nullptr;
  QPushButton* buildButton_ = nullptr;
  TQvGrid* hitGrid_ = nullptr;
  TQvGrid* histGrid_ = nullptr;
  TQvGraph* graph_ = nullptr;
  QLabel* noHits_ = nullptr;
  std::array<QPushButton*, 4> outputs_{};
  QPushButton* closeButton_ = nullptr;
};
