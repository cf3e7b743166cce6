#pragma once
// Rhythm-zone samples: one earlier swing measured from the project-from pivot
// (TRZSwingStat, with its price and time kinds), and the owning list of them
// with its trimmed bounds (TRZStatList). Lists are ordered by the number behind
// each sample (projected price or duration), ties by start date; the bounds
// point at samples, so a re-order moves them with their samples.

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/time/datetime.h"

class TChartView;
class TChart;
class TPivotInfo;
class TSwingsManager;

class TRZSwingStat {
public:
  // Keeps the view, its box's swing manager, the sample's index and date.
  TRZSwingStat(TChartView* view, const TPivotInfo& from, const TPivotInfo& sample);
  virtual ~TRZSwingStat() = default;
  TRZSwingStat(const TRZSwingStat&) = delete;
  TRZSwingStat& operator=(const TRZSwingStat&) = delete;

  virtual QString ValueText() const = 0;
  virtual QString SortKey() const = 0;
  // The number the list orders by.
  virtual double SortValue() const = 0;

  TDateTime StartDate = 0;
  TDateTime EndDate = 0;
  int32_t SampleIndex = 0;
  bool Trimmed = false;

  // Calendar days (Trunc of the dates) on calendar-day charts, else bars.
  int32_t Value() const;
  QString StartDateText() const;
  QString EndDateText() const;
  QString StartDateKey() const;

  TChartView* View() const { return view_; }
  TSwingsManager* Manager() const { return manager_; }
  TChart* Chart() const;

private:
  QString DateText(TDateTime date) const;

  TChartView* view_;
  TSwingsManager* manager_;
};

class TPRZSwingStat : public TRZSwingStat {
public:
  using TRZSwingStat::TRZSwingStat;

  float RangeProjection = 0;
  float PercentProjection = 0;

  QString ValueText() const override { return RangeProjectionText(); }
  QString SortKey() const override { return RangeProjectionText(); }
  double SortValue() const override { return RangeProjection; }
  QString RangeProjectionText() const;
  QString PercentProjectionText() const;
};

class TTRZSwingStat : public TRZSwingStat {
public:
  using TRZSwingStat::TRZSwingStat;

  QString ValueText() const override;
  // The duration with leading zeros to five digits, then the start date key.
  QString SortKey() const override;
  double SortValue() const override { return Value(); }
};

class TRZStatList {
public:
  TRZStatList(TChartView* view, int32_t discardPercent);

  int32_t DiscardPercent = 0;

  // The list owns the statistic; it goes in order of its sort value, after
  // the equal ones of earlier or equal start date.
  void Add(std::unique_ptr<TRZSwingStat> stat);
  int32_t Count() const { return int32_t(items_.size()); }
  TRZSwingStat* Item(int32_t i) const { return items_[size_t(i)].get(); }
  template <class T>
  T* ItemAs(int32_t i) const { return static_cast<T*>(Item(i)); }
  int32_t IndexOf(const TRZSwingStat* stat) const;

  // Trunc(count x discard / 100) in single precision, within 0 .. count - 1.
  int32_t TrimCount() const;
  int32_t LowerIndex() const { return TrimCount(); }
  int32_t UpperIndex() const { return Count() - TrimCount() - 1; }
  void ComputeBounds();
  // The trim count of the last ComputeBounds (a re-order keeps it).
  int32_t BoundsTrim() const { return boundsTrim_; }

  TRZSwingStat* Minimum() const { return minimum_; }
  TRZSwingStat* Lower() const { return lower_; }
  TRZSwingStat* Median() const { return median_; }
  TRZSwingStat* Upper() const { return upper_; }
  TRZSwingStat* Maximum() const { return maximum_; }
  bool HasBounds() const { return lower_ && upper_ && median_; }
  // Count - k of the last ComputeBounds; 0 without Lower.
  int32_t BoundCount() const { return lower_ ? Count() - boundsTrim_ : 0; }

  // Each re-order is stable and ascending; ties go by start date.
  void SortByValue();
  // Price statistics by their percent projection.
  void SortByPercentProjection();
  void SortByStartDate();

  TChartView* View() const { return view_; }

private:
  template <class Key>
  void SortBy(Key key);

  TChartView* view_;
  std::vector<std::unique_ptr<TRZSwingStat>> items_;
  TRZSwingStat* minimum_ = nullptr;
  TRZSwingStat* lower_ = nullptr;
  TRZSwingStat* median_ = nullptr;
  TRZSwingStat* upper_ = nullptr;
  TRZSwingStat* maximum_ = nullptr;
  int32_t boundsTrim_ = 0;
};
