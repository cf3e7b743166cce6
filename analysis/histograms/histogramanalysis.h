#pragma once
// A report's score histogram in a time-study pane: one vertical bar per date,
// as high as the date's score, on the chart's time axis. Built from a saved
// histogram of the record store or from a report's result grid.

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "analysis/tianalysis.h"

class QAbstractItemModel;

struct TBarDateAndScore {
  float date = 0;  // days, as the program's date-time values, in single precision
  int32_t score = 0;
};

class THistogramVector {
public:
  // The scores of a saved histogram, in table order.
  static THistogramVector CreateFromDatabase(int32_t histogramNumber);
  // Column 1 the date (a date-time value or a date), column 2 the score, of every
  // row of the report's model.
  static THistogramVector CreateFromDataGrid(const QAbstractItemModel& grid);

  void FreeListContents() { entries_.clear(); }
  int32_t MaxValue() const;
  const std::vector<TBarDateAndScore>& Entries() const { return entries_; }
  void Add(const TBarDateAndScore& e) { entries_.push_back(e); }

private:
  std::vector<TBarDateAndScore> entries_;
};

class THistogramAnalysis : public TTITimeStudyAnalysis {
public:
  // A saved histogram: title = the report's code + " : " + its name.
  THistogramAnalysis(TChartView* view, int32_t histogramNumber, TQvTimeStudyBox* pane);
  // A report's grid, before it is saved: title = the report's code.
  static std::unique_ptr<THistogramAnalysis> CreateFromDataGrid(TChartView* view,
                                                                int32_t histogramNumber,
                                                                int reportType,
                                                                const QAbstractItemModel& grid,
                                                                TQvTimeStudyBox* pane);
  static std::unique_ptr<TQvAnalysis> CreateForXML(TChartView* view,
                                                   const pugi::xml_node& element,
                                                   TQvTimeStudyBox* pane);

  static QString ClassElementName() { return QStringLiteral("histogram"); }
  QString ElementName() const override { return ClassElementName(); }
  void WriteElementAttributes(pugi::xml_node& element) const override;
  void ReadElementAttributes(const pugi::xml_node& element) override;
  void Paint(QPainter& painter) override;
  // 0 to the largest score, whatever bars are visible.
  void GetIndicatorValueRange(int32_t first, int32_t last, float& high,
                              float& low) const override;

  void SetHistogramName(const QString& name);
  bool IsHistogram(int32_t number) const { return number == histogramNumber_; }
  void UpdateFromDataGrid(const QAbstractItemModel& grid, int32_t number);
  // Name and report type of a saved histogram; false (and a debug line) without one.
  static bool GetNameAndReportType(int32_t number, QString& name, int& reportType);

  int32_t HistogramNumber() const { return histogramNumber_; }
  QString Title() const { return title_; }
  int ReportType() const { return reportType_; }
  const THistogramVector& Scores() const { return scores_; }

private:
  THistogramAnalysis(TChartView* view, TQvTimeStudyBox* pane);

  int32_t histogramNumber_ = -1;
  THistogramVector scores_;
  QString title_;
  int reportType_ = 0;
};
