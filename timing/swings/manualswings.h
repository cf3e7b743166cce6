#pragma once
// The swing manager of stored swing files: series 1 the primary file, series 2
// the reference file, each loaded by key or built from a definition, edited
// pivot by pivot and saved back.

#include <functional>
#include <memory>

#include "timing/swings/swings.h"
#include "timing/swings/swingsmanager.h"

class TManualSwings : public TSwingsManager {
public:
  TManualSwings(TQvChartBox* box, TQvState* state);
  ~TManualSwings() override;

  void Load() override;
  QString SeriesName(int32_t n) const override;
  int32_t UpdateMinBars(int32_t n) const override;
  void SetUpdateMinBars(int32_t n, int32_t value) override;
  double UpdatePct(int32_t n) const override;
  void SetUpdatePct(int32_t n, double value) override;
  int32_t PrimaryId() const override;
  int32_t ReferenceId() const override;
  void DefaultSeries(int32_t& primary, int32_t& reference) override;
  int32_t PrimaryMinBars() const override;
  int32_t ReferenceMinBars() const override;
  float PrimarySwingFraction() const override;
  float ReferenceSwingFraction() const override;
  bool PrimaryUseCloses() const override;
  bool ReferenceUseCloses() const override;
  bool SeriesIsATR(int32_t n) const override;
  int32_t SeriesMinBars(int32_t n) const override;
  int32_t SeriesATRLength(int32_t n) const override;
  double SeriesATRFactor(int32_t n) const override;
  bool CanSave(bool primary) const override;
  void ReadXmlAttributes(const pugi::xml_node& element) override;
  int Kind() const override { return kManualKind; }
  void SelectPrimary(int32_t key) override;
  void SelectReference(int32_t key) override;
  void ClearPrimary() override;
  void ClearReference() override;
  void UpdateOnNewBars() override;
  void TrimToDates(TDateTime firstDate, TDateTime lastDate) override;
  char SeriesBarType(int32_t n) const override;
  bool HasPrimary() const override { return primaryFile_ != nullptr; }
  bool HasReference() const override { return referenceFile_ != nullptr; }
  bool PrimaryChanged() const override;
  bool ReferenceChanged() const override;
  bool PrimaryModified() const override { return PrimaryChanged(); }
  bool ReferenceModified() const override { return ReferenceChanged(); }
  void ClearChanged() override;
  int32_t FirstSeries() const override { return 1; }
  int32_t LastSeries() const override { return 2; }
  int32_t LastSwingIndex(int32_t n) const override;
  TSwingPoint GetSwing(int32_t n, int32_t i) const override;
  const TBar* SwingBar(int32_t n, int32_t i) const override { return GetSwing(n, i).Bar; }
  void LoadSet(int32_t scenarioNo, int32_t primaryKey, int32_t referenceKey) override;
  int32_t SavePrimaryAs(const QString& name, bool temporary) override;
  int32_t SaveReferenceAs(const QString& name, bool temporary) override;
  void SavePrimary() override;
  void SaveReference() override;
  bool PrimaryStored() const override;
  bool ReferenceStored() const override;
  void ApplyDefinition(int32_t chartNo, char barType, bool primary, const TSwingParams& params) override;
  void EditPivot(QChar key, bool primary, const TBar& bar) override;
  void LoadAsCopy(bool primary, int32_t key) override;
  bool IsPivotBar(bool primary, const TBar& bar) const override;
  void TogglePivot(bool primary, const TBar& bar, float price) override;

  void LoadPrimary(int32_t key);
  void LoadReference(int32_t key);
  void ClosePrimary();
  void CloseReference();
  bool NeedsRebuild(bool primary, const TSwingParams& params) const;
  // Asks the update parameters (in: the values shown; out: the chosen ones);
  // false when cancelled, refused or without a chart box.
  bool AskUpdateParams(int32_t& minBars, double& pct, bool primary = true);
  bool EnsureUpdateParams(TSwings& file, bool primary = true) const;

  TSwings* PrimaryFile() const { return primaryFile_.get(); }
  TSwings* ReferenceFile() const { return referenceFile_.get(); }
  int32_t PrimaryKey() const { return primaryKey_; }
  int32_t ReferenceKey() const { return referenceKey_; }

  // The window that asks update parameters: given the chart box, the series
  // flag and the values to show, runs until answered; true on OK with the
  // chosen values. Installed by the swing dialogs.
  using TUpdateParamsAsker =
      std::function<bool(TQvChartBox* box, bool primary, int32_t& minBars, double& pct)>;
  static void SetUpdateParamsAsker(TUpdateParamsAsker asker);

private:
  TSwings* FileOfSeries(int32_t n) const;
  TSwings* FileOf(bool primary) const { return primary ? primaryFile_.get() : referenceFile_.get(); }
  void LoadSeries(bool primary, int32_t key);
  int32_t SaveFileAs(bool primary, const QString& name);

  std::unique_ptr<TSwings> primaryFile_;
  std::unique_ptr<TSwings> referenceFile_;
  int32_t primaryKey_ = 0;
  int32_t referenceKey_ = 0;
  bool updateDone_ = false;
  bool updateAccepted_ = false;
  bool updateCancelled_ = false;
  // Cleared by the destructor, so that a wait that outlives the manager knows.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
