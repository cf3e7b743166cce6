#pragma once
// The price rhythm zone report "prz": from the project-from primary pivot,
// every earlier primary swing of the chosen set projects a price by its
// retracement and by its alternate size; the trimmed ranges of both are drawn
// in the chart window's price-study strip with their overlap.

#include <QChar>
#include <QString>
#include <cstdint>
#include <memory>

#include "analysis/qvanalysis.h"
#include "core/time/datetime.h"
#include "timing/zones/rzstats.h"

class TPivotInfo;
class TPivotInfoList;
class TQvPriceStudyBox;
class TSwingsManager;

// The sets of swings a zone measures.
constexpr int32_t kZoneSetAll = 4;
constexpr int32_t kZoneSetBear = 5;
constexpr int32_t kZoneSetBull = 6;

// The pivot info list of a set from first to last (nullptr without a manager).
std::unique_ptr<TPivotInfoList> ZonePivotList(int32_t set, int32_t first, const TSwingsManager* manager,
                                              int32_t last);
QString ZoneSetName(int32_t set);

class TPRZReport : public TQvAnalysis {
public:
  TPRZReport(TChartView* view, int32_t pivotSet, int32_t alternateMethod, int32_t retracementMethod,
             int32_t discardPercent, int32_t pivotIndex, int32_t firstIndex, TQvPriceStudyBox* strip);
  ~TPRZReport() override;

  static QString ClassElementName() { return QStringLiteral("prz"); }
  QString ElementName() const override { return ClassElementName(); }
  int GetLeft() const override;
  int GetTop() const override;
  int GetRight() const override;
  int GetBottom() const override;
  void WriteElementAttributes(pugi::xml_node& element) const override;
  void Paint(QPainter& painter) override;

  int32_t FirstIndex = 0;
  int32_t PivotIndex = 0;
  int32_t DiscardPercent = 0;
  int32_t RetracementMethod = 0;
  int32_t AlternateMethod = 2;
  int32_t PivotSet = kZoneSetAll;
  TDateTime PivotDate = 0;
  int32_t PivotBar = 0;
  QChar PivotKind = QChar('L');
  float OverlapUpper = 0;
  float OverlapLower = 0;

  TRZStatList& AlternateStats() { return *alternate_; }
  TRZStatList& RetracementStats() { return *retracement_; }
  const TRZStatList& AlternateStats() const { return *alternate_; }
  const TRZStatList& RetracementStats() const { return *retracement_; }
  TPivotInfoList* PivotInfo() const { return pivots_.get(); }
  TQvPriceStudyBox* Strip() const { return strip_; }
  bool RetracementIsPercent() const { return RetracementMethod == 1; }
  bool AlternateIsPercent() const { return AlternateMethod != 2; }

  // Figures of the detail windows.
  QString ChartName() const;
  QString SwingFileName() const;
  QString PivotSetName() const { return ZoneSetName(PivotSet); }
  QString PivotDateText() const;
  QString OverlapLowerText() const { return FormatPrice(OverlapLower); }
  QString OverlapUpperText() const { return FormatPrice(OverlapUpper); }
  QString RetracementProjectionText() const;
  QString AlternateProjectionText() const;
  QString RetracementKindText() const;
  QString AlternateKindText() const;
  // "MIN", "LWR", "MED", "UPR" or "MAX" in any case; the text of 0 for any
  // other name or a list without that bound.
  QString RetracementZoneValue(const QString& name) const;
  QString AlternateZoneValue(const QString& name) const;
  int32_t RetracementCount() const { return retracement_->BoundCount(); }
  int32_t AlternateCount() const { return alternate_->BoundCount(); }

private:
  void Build();
  std::unique_ptr<TPRZSwingStat> Retracement(const TPivotInfo& p, const TPivotInfo& s) const;
  std::unique_ptr<TPRZSwingStat> Alternate(const TPivotInfo& p, const TPivotInfo& s) const;
  float ZoneValue(const TRZStatList& list, bool percent, const QString& name) const;
  TDateTime PrimaryDate(int32_t index) const;

  TQvPriceStudyBox* strip_;
  TSwingsManager* manager_;
  std::unique_ptr<TPivotInfoList> pivots_;
  std::unique_ptr<TRZStatList> alternate_;
  std::unique_ptr<TRZStatList> retracement_;
};

// The bound of a list by name ("MIN" ... "MAX", any case); nullptr for another.
TRZSwingStat* ZoneBound(const TRZStatList& list, const QString& name);
