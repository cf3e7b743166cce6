#pragma once
// The swing manager of a chart box: the chart's swings as numbered series
// ("degrees"), one of them the primary and one the reference, reached by series
// and 1-based swing index. The base class implements the searches by date, the
// visible range, the ratio measures, painting as zig-zag lines, the pivot
// statistics list and the workspace element "swings" over the access that its
// descendants give.

#include <QChar>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <pugixml.hpp>
#include <vector>

#include "core/data/bar.h"
#include "chart/box/boxlayers.h"
#include "core/store/swingsrec.h"
#include "core/text/colors.h"

class TChart;
class TQvState;
class TQvChartBox;
class TPaintContext;
class TPivotInfoList;
class TBarLabelSet;
class TChartView;

// One swing as the manager hands it out: the chart's own bar at the pivot's
// date and that bar's price on the series' measure.
struct TSwingPoint {
  const TBar* Bar = nullptr;  // the chart's bar, not owned
  QChar Kind = QChar('N');    // 'H', 'L', or 'N' when there is no such swing
  QChar PriceType = QChar('N');
  float Price = 0;

  bool Exists() const { return Kind != QChar('N') && Bar != nullptr; }
  bool IsHigh() const { return Kind == QChar('H'); }
  bool IsLow() const { return Kind == QChar('L'); }
};

struct TDegreeInfo {
  bool Used = false;
  bool Viewed = false;
  QString Name;
  int32_t UpdateMinBars = 0;
  double UpdatePct = 0;
  int32_t MinBars = 0;
  int32_t ATRLength = 0;
  double ATRFactor = 0;
};

class TSwingsManager : public TBoxSwings {
public:
  // box may be nullptr (scanners); state may be nullptr without a box.
  TSwingsManager(TQvChartBox* box, TQvState* state);
  ~TSwingsManager() override;
  TSwingsManager(const TSwingsManager&) = delete;
  TSwingsManager& operator=(const TSwingsManager&) = delete;

  // ---- virtual operations
  virtual void Load() = 0;
  virtual QString SeriesName(int32_t n) const;
  virtual int32_t UpdateMinBars(int32_t n) const;
  virtual void SetUpdateMinBars(int32_t n, int32_t value);
  virtual double UpdatePct(int32_t n) const;
  virtual void SetUpdatePct(int32_t n, double value);
  virtual int32_t PrimaryId() const = 0;
  virtual int32_t ReferenceId() const = 0;
  virtual void DefaultSeries(int32_t& primary, int32_t& reference) = 0;
  virtual int32_t PrimaryMinBars() const;
  virtual int32_t ReferenceMinBars() const;
  virtual float PrimarySwingFraction() const;
  virtual float ReferenceSwingFraction() const;
  virtual bool PrimaryUseCloses() const;
  virtual bool ReferenceUseCloses() const;
  virtual bool SeriesIsATR(int32_t n) const;
  virtual int32_t SeriesMinBars(int32_t n) const;
  virtual int32_t SeriesATRLength(int32_t n) const;
  virtual double SeriesATRFactor(int32_t n) const;
  virtual void SetSeriesMinBars(int32_t n, int32_t value);
  virtual void SetSeriesATRLength(int32_t n, int32_t value);
  virtual void SetSeriesATRFactor(int32_t n, double value);
  virtual bool CanSave(bool primary) const;
  virtual void WriteXmlAttributes(pugi::xml_node& element) const;
  virtual void ReadXmlAttributes(const pugi::xml_node& element);
  int Kind() const override;
  virtual void SelectPrimary(int32_t n) = 0;
  virtual void SelectReference(int32_t n) = 0;
  virtual void SelectSeries(int which, int32_t n);
  virtual void ClearPrimary() = 0;
  virtual void ClearReference() = 0;
  virtual bool IsValidSeries(int32_t n) const;
  void UpdateOnNewBars() override;
  void TrimToDates(TDateTime firstDate, TDateTime lastDate) override;
  virtual char SeriesBarType(int32_t n) const;
  bool HasPrimary() const override = 0;
  bool HasReference() const override = 0;
  bool PrimaryChanged() const override;
  bool ReferenceChanged() const override;
  virtual void ClearChanged();
  virtual int32_t FirstSeries() const = 0;
  virtual int32_t LastSeries() const = 0;
  virtual int32_t FirstSwingIndex(int32_t n) const;
  virtual int32_t LastSwingIndex(int32_t n) const = 0;
  // Kind 'N' (or an exception) when the swing does not exist.
  virtual TSwingPoint GetSwing(int32_t n, int32_t i) const = 0;
  virtual const TBar* SwingBar(int32_t n, int32_t i) const = 0;
  virtual bool PrimaryModified() const;
  virtual bool ReferenceModified() const;
  virtual void SaveScenario(int32_t scenarioNo);
  virtual void LoadSet(int32_t scenarioNo, int32_t primaryId, int32_t referenceId);
  virtual int32_t SavePrimaryAs(const QString& name, bool temporary);
  virtual int32_t SaveReferenceAs(const QString& name, bool temporary);
  virtual void SavePrimary();
  virtual void SaveReference();
  virtual bool PrimaryStored() const;
  virtual bool ReferenceStored() const;
  virtual void ApplyDefinition(int32_t chartNo, char barType, bool primary, const TSwingParams& params);
  virtual void EditPivot(QChar key, bool primary, const TBar& bar);
  virtual void LoadAsCopy(bool primary, int32_t swingsNo);
  virtual bool IsPivotBar(bool primary, const TBar& bar) const;
  virtual void TogglePivot(bool primary, const TBar& bar, float price);
  virtual int32_t ATRLength() const;
  virtual void SetATRLength(int32_t value);
  virtual void SaveAsDefault();
  virtual void UseDefault();

  // ---- services
  void AttachChart(TChart* chart) override;
  // Forgets the chart (before it is freed) without loading anything.
  void DetachChart() override;
  void Init();
  TChart* Chart() const { return chart_; }
  TQvChartBox* Box() const { return box_; }
  TQvState* State() const { return state_; }
  bool Initialised() const { return initialised_; }
  bool ShowsMarkedDegrees() const { return showsMarkedDegrees_; }
  int32_t PrimarySeries() const { return primarySeries_; }
  int32_t ReferenceSeries() const { return referenceSeries_; }

  QString PrimaryName() const { return SeriesName(primarySeries_); }
  QString ReferenceName() const { return SeriesName(referenceSeries_); }
  char PrimaryBarType() const { return SeriesBarType(primarySeries_); }
  TColor SeriesUpColour(int32_t n) const;
  TColor SeriesColour(int32_t n) const;
  bool SwingsShown() const;
  void SetSwingsShown(bool show);
  bool SeriesViewed(int32_t n) const;
  void ViewSeries(int32_t n);
  void HideSeries(int32_t n);
  TSwingPoint MakeSwing(int32_t barNo, bool isHigh, bool onCloses) const;

  void PaintSeries(TPaintContext& canvas, int32_t n, int penWidth, TColor downColour, TColor upColour) const;
  void PaintSwings(TPaintContext& canvas) const override;
  int32_t PrimaryPivotNear(const TBar& bar) const override;
  int32_t FirstPrimaryPivot() const override;
  int32_t LastPrimaryPivot() const override;
  int32_t PrimaryPivotBefore(const TBar& bar) const override;
  int32_t PrimaryPivotAfter(const TBar& bar) const override;

  // Searches on series n by the bar's date, by halving: a series' swings must
  // exist from its first to its last index and lie in date order.
  int32_t NearestSwing(int32_t n, const TBar& bar) const;
  int32_t SwingBefore(int32_t n, const TBar& bar) const;
  int32_t SwingAfter(int32_t n, const TBar& bar) const;
  int32_t LastSwingBefore(int32_t n, const TBar& bar) const;
  int32_t FirstSwingAfter(int32_t n, const TBar& bar) const;
  bool IsValidSwingIndex(int32_t n, int32_t i) const;
  int32_t FirstVisibleBar() const;
  int32_t LastVisibleBar() const;
  // Nothing is set for an invalid series (the result is then false).
  bool VisibleSwingRange(int32_t n, bool trimLast, int32_t& first, int32_t& last) const;

  // Primary and reference access; the point is left untouched (false) without
  // that series.
  bool PrimarySwing(int32_t i, TSwingPoint& point) const;
  bool ReferenceSwing(int32_t i, TSwingPoint& point) const;
  int32_t FirstPrimarySwingIndex() const { return FirstSwingIndex(primarySeries_); }
  int32_t LastPrimarySwingIndex() const { return LastSwingIndex(primarySeries_); }
  TSwingPoint FirstPrimarySwing() const;
  TSwingPoint LastPrimarySwing() const;
  int32_t NearestPrimarySwing(const TBar& bar) const { return NearestSwing(primarySeries_, bar); }
  TSwingPoint PrimarySwingNearBar(const TBar& bar) const;
  TSwingPoint PrimarySwingBeforeMarker(const TBar& bar) const;
  TSwingPoint PrimarySwingAfterMarker(const TBar& bar) const;
  int32_t PrimarySwingBefore(const TBar& bar) const { return SwingBefore(primarySeries_, bar); }
  int32_t PrimarySwingAfter(const TBar& bar) const { return SwingAfter(primarySeries_, bar); }
  bool SwingNBeforeMarker(const TBar& bar, int32_t n, int32_t& swingBar) const;
  TSwingPoint SwingBack(int32_t n, int32_t k) const;
  QChar SwingKindBack(int32_t n, int32_t k) const { return SwingBack(n, k).Kind; }
  TSwingPoint FirstVisibleReferenceSwing() const;

  // Bar labels at the visible primary swing lows and/or highs into the set;
  // false when none was added.
  bool AddSwingLabels(bool lows, bool highs, TBarLabelSet& labelSet, TChartView* view) const;
  // kind 0 all swings, 1 bull segments, 2 bear segments; nullptr without a primary.
  std::unique_ptr<TPivotInfoList> PivotInfoList(int kind, bool useReference) const;
  bool LegRatios(const TBar& bar, bool calendarDays, bool onCloses, int32_t f, int32_t d, int32_t c,
                 int32_t a, double& priceRatio, double& timeRatio) const;
  void RatiosAtBar(int32_t n, int32_t barNo, double& retracement, double& alternate) const;
  bool SwingAroundBar(int32_t n, int32_t barNo, int32_t& beforeBar, int32_t& afterBar) const override;
  bool SwingAtBar(int32_t barNo, int32_t& startBar, bool& startIsHigh, int32_t& endBar, bool& startIsLow) const;
  bool SeriesSwingAtBar(int32_t n, int32_t barNo, int32_t& startBar, bool& startIsHigh, int32_t& endBar,
                        bool& startIsLow) const;
  bool SeriesUseCloses(int32_t n) const;
  double SwingPercentAtBar(bool primary, int32_t barNo) const;
  double SeriesSwingPercentAtBar(int32_t n, int32_t barNo) const;
  void MinSwingSize(int32_t n, int32_t& minBars, double& minPct) const;

  void SetPrimaryUpdateMinBars(int32_t v);
  void SetPrimaryUpdatePct(double v);
  void SetReferenceUpdateMinBars(int32_t v);
  void SetReferenceUpdatePct(double v);
  // Stores the series under a fresh temporary name that no stored file of
  // the chart has; the new key (or -1).
  int32_t SaveTempSeries(bool primary, int32_t updateMinBars, double updatePct);
  // Asks a name (the asker below) and stores the series; -1 when cancelled or
  // not allowed.
  int32_t SaveSeriesAs(bool primary);
  void SetPrimaryDegree(int32_t n);

  void SaveToXml(pugi::xml_node& parent) const;
  void LoadFromXml(const pugi::xml_node& element);

  // The name dialog of swing files: given the chart number, the typed name,
  // or an empty text when cancelled. Installed by the swing dialogs.
  using TSwingNameAsker = std::function<QString(int32_t chartNo)>;
  static void SetSwingNameAsker(TSwingNameAsker asker);

protected:
  TDegreeInfo* Degree(int32_t n);
  const TDegreeInfo* Degree(int32_t n) const;
  // Degrees sized for series 0 .. last.
  void SizeDegrees(int32_t last);
  void SetPrimarySeries(int32_t n) { primarySeries_ = n; }
  void SetReferenceSeries(int32_t n) { referenceSeries_ = n; }
  void SetShowsMarkedDegrees(bool on) { showsMarkedDegrees_ = on; }

private:
  bool initialised_ = false;
  bool showsMarkedDegrees_ = false;
  TChart* chart_ = nullptr;
  TQvState* state_ = nullptr;
  TQvChartBox* box_ = nullptr;
  std::vector<TDegreeInfo> degrees_;  // element 0 unused
  int32_t primarySeries_ = -1;
  int32_t referenceSeries_ = -1;
};

// The swing manager shown on a chart; nullptr when none is.
const TSwingsManager* SwingsManagerOf(const TChart& chart);
