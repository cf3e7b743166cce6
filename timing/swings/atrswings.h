#pragma once
// The swing manager of automatic swings: a number of degrees, each an ATR
// swing series of its own minimum bars and factor over one common ATR length,
// recomputed whenever a definition or the bars change. Defaults in [AutoATR]
// of QV.INI; numbered scenarios in AutoSwings.cds.

#include <memory>
#include <vector>

#include "timing/swings/swings.h"
#include "timing/swings/swingsmanager.h"

// Degrees that AutoSwings.cds has columns for, and the bounds every source of
// a definition is held to (outside them the source's default is taken).
constexpr int32_t kMaxAutoDegrees = 9;
constexpr int32_t kMaxAutoBars = 999;
constexpr double kMinAutoFactor = 0.1;
constexpr double kMaxAutoFactor = 99.0;

inline int32_t AutoDegreeCountOr(int32_t n, int32_t def) { return n >= 1 && n <= kMaxAutoDegrees ? n : def; }
inline int32_t AutoBarsOr(int32_t n, int32_t def) { return n >= 1 && n <= kMaxAutoBars ? n : def; }
inline double AutoFactorOr(double f, double def)
{
  return f >= kMinAutoFactor && f <= kMaxAutoFactor ? f : def;
}

class TATRSwings : public TSwingsManager {
public:
  TATRSwings(TQvChartBox* box, TQvState* state);
  ~TATRSwings() override;

  // The [AutoATR] defaults at the first attach; later attaches (a reloaded
  // chart) keep the degrees and recompute them.
  void Load() override;
  QString SeriesName(int32_t n) const override { return QStringLiteral("SW") + QString::number(n); }
  void SetUpdateMinBars(int32_t n, int32_t value) override;
  void SetUpdatePct(int32_t n, double value) override;
  int32_t PrimaryId() const override { return -1; }
  int32_t ReferenceId() const override { return -1; }
  // The defaults come from [AutoATR]: the current choice is kept.
  void DefaultSeries(int32_t& primary, int32_t& reference) override
  {
    primary = PrimarySeries();
    reference = ReferenceSeries();
  }
  bool SeriesIsATR(int32_t) const override { return true; }
  int32_t SeriesMinBars(int32_t n) const override;
  int32_t SeriesATRLength(int32_t n) const override;
  double SeriesATRFactor(int32_t n) const override;
  void SetSeriesMinBars(int32_t n, int32_t value) override;
  void SetSeriesATRLength(int32_t n, int32_t value) override;
  void SetSeriesATRFactor(int32_t n, double value) override;
  void WriteXmlAttributes(pugi::xml_node& element) const override;
  void ReadXmlAttributes(const pugi::xml_node& element) override;
  int Kind() const override { return kATRKind; }
  void SelectPrimary(int32_t n) override;
  void SelectReference(int32_t n) override;
  void ClearPrimary() override { SetPrimarySeries(-1); }
  void ClearReference() override { SetReferenceSeries(-1); }
  void UpdateOnNewBars() override { ComputeAll(); }
  void TrimToDates(TDateTime firstDate, TDateTime lastDate) override;
  char SeriesBarType(int32_t n) const override;
  bool HasPrimary() const override { return HasPivots(PrimarySeries()); }
  bool HasReference() const override { return HasPivots(ReferenceSeries()); }
  int32_t FirstSeries() const override { return 1; }
  int32_t LastSeries() const override { return degreeCount_; }
  int32_t LastSwingIndex(int32_t n) const override;
  TSwingPoint GetSwing(int32_t n, int32_t i) const override;
  const TBar* SwingBar(int32_t n, int32_t i) const override { return GetSwing(n, i).Bar; }
  void SaveScenario(int32_t scenarioNo) override;
  void LoadSet(int32_t scenarioNo, int32_t, int32_t) override;
  int32_t SavePrimaryAs(const QString& name, bool temporary) override;
  int32_t SaveReferenceAs(const QString& name, bool temporary) override;
  void SaveAsDefault() override;
  void UseDefault() override;

  void ComputeDegree(int32_t n);
  void ComputeAll();
  TSwings* SeriesFile(int32_t n) const;

private:
  struct TDegreeDef {
    bool viewed = false;
    int32_t minBars = 1;
    double factor = 1;
  };
  // Degrees from definitions, then computed.
  void SetDegrees(int32_t length, const std::vector<TDegreeDef>& defs);
  bool HasPivots(int32_t n) const;
  int32_t SaveDegreeAs(int32_t n, const QString& name);

  std::vector<std::unique_ptr<TSwings>> series_;
  int32_t degreeCount_ = 0;
};
