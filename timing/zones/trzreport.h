#pragma once
// The time rhythm zone report "trz" of a time-study pane: from the
// project-from primary pivot, the durations of the earlier swings of the chosen
// set project when the next swing ends (retracement) and, counted from the
// pivot before, when the next turn of the other kind comes (alternate). The
// two trimmed date ranges are drawn as bars with their medians and overlap.
// Kept in workspaces as its six dates.

#include <QChar>
#include <QString>
#include <cstdint>
#include <memory>

#include "analysis/qvanalysis.h"
#include "core/time/datetime.h"
#include "timing/zones/rzstats.h"

class TPivotInfoList;
class TQvTimeStudyBox;
class TSwingsManager;

class TTRZReport : public TQvAnalysis {
public:
  TTRZReport(TChartView* view, TQvTimeStudyBox* pane, int32_t firstIndex, int32_t pivotIndex,
             int32_t discardPercent, int32_t pivotSet);
  // The six dates of a workspace element; nothing is computed.
  static std::unique_ptr<TQvAnalysis> CreateFromXml(TChartView* view, const pugi::xml_node& element,
                                                    TQvTimeStudyBox* pane);
  static std::unique_ptr<TQvAnalysis> CreateForXML(TChartView* view, const pugi::xml_node& element,
                                                   TQvTimeStudyBox* pane)
  {
    return CreateFromXml(view, element, pane);
  }
  ~TTRZReport() override;

  static QString ClassElementName() { return QStringLiteral("trz"); }
  QString ElementName() const override { return ClassElementName(); }
  int GetLeft() const override;
  int GetTop() const override;
  int GetRight() const override;
  int GetBottom() const override;
  // A computed report writes the dates its statistics give now.
  void WriteElementAttributes(pugi::xml_node& element) const override;
  void ReadElementAttributes(const pugi::xml_node& element) override;
  void Paint(QPainter& painter) override;
  bool PaintQuery() const override { return false; }

  bool Computed() const { return computed_; }
  int32_t FirstIndex = 0;
  int32_t PivotIndex = 0;
  int32_t DiscardPercent = 0;
  int32_t PivotSet = 4;
  TDateTime PivotDate = 0;
  int32_t PivotBar = 0;
  QChar PivotKind = QChar('L');
  TDateTime PreviousPivotDate = 0;
  int32_t PreviousPivotBar = 0;
  TDateTime RetraceMin = 1, RetraceMax = 1, RetraceMedian = 1;
  TDateTime AlternateMin = 1, AlternateMax = 1, AlternateMedian = 1;
  TDateTime OverlapStart = 0, OverlapEnd = 0;

  TRZStatList* AlternateStats() const { return alternate_.get(); }
  TRZStatList* RetracementStats() const { return retracement_.get(); }
  TPivotInfoList* PivotInfo() const { return pivots_.get(); }
  TQvTimeStudyBox* Pane() const { return pane_; }

  // The six zone dates from the statistics; false (dates kept) when a list
  // lacks its bounds or the report was read from a workspace.
  bool ComputeZoneDates();
  void ComputeOverlap();
  bool Overlaps() const { return OverlapStart < OverlapEnd; }

  // Figures of the detail window.
  QString ChartName() const;
  QString SwingFileName() const;
  QString PivotSetName() const;
  QString PivotDateText() const;
  QString PreviousPivotDateText() const;
  int32_t RetracementCount() const { return retracement_ ? retracement_->BoundCount() : 0; }
  int32_t AlternateCount() const { return alternate_ ? alternate_->BoundCount() : 0; }
  QString ZoneDateText(TDateTime date) const;
  QString OverlapStartText() const { return ZoneDateText(OverlapStart); }
  QString OverlapEndText() const { return ZoneDateText(OverlapEnd); }
  TDateTime ProjectedDate(int32_t n) const;
  TDateTime AlternateDate(int32_t n) const;
  QString ProjectedDateText(int32_t n) const { return ZoneDateText(ProjectedDate(n)); }
  QString AlternateDateText(int32_t n) const { return ZoneDateText(AlternateDate(n)); }
  bool HasPivotIndex(int32_t i) const;

private:
  explicit TTRZReport(TChartView* view, TQvTimeStudyBox* pane);
  void Build();
  TDateTime PrimaryDate(int32_t index) const;
  bool CalendarDays() const;
  void Draw(QPainter& painter);

  bool computed_ = true;
  TQvTimeStudyBox* pane_;
  TSwingsManager* manager_;
  std::unique_ptr<TPivotInfoList> pivots_;
  std::unique_ptr<TRZStatList> alternate_;
  std::unique_ptr<TRZStatList> retracement_;
};
