#pragma once
// The bars of one chart, numbered from 1, stored contiguously: the real bars
// followed by future bars that carry the dates of the bars to come.

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "core/data/bar.h"
#include "core/data/futurebars.h"

class TChart;

// GenTick settings handed to the reader with every read request.
struct TGenTickSettings {
  bool isDay = false;
  bool isEvening = false;
  bool isBarsPerDay = false;
  int32_t bars = 0;        // bars per day (or count)
  int32_t extendPct = 0;   // 0..255 used
};

// What a chart asks of its bar list: how to read, compress and combine.
struct TLoadRequest {
  char compression = 0;     // 'W' or 'M' compress daily data; anything else none
  TGenTickSettings genTick;
  uint8_t loadMode = 0;     // 0 first n, 1 last n, 2 from the start date
  int32_t loadCount = 0;
  TDateTime startDate = 0.0;
  bool isSpread = false;
  QString spreadDir;
  QString spreadFile;
  QString spreadChartName;  // kept, not used in loading
  QString spreadVendor;
  char spreadOp = 0;        // '*', '+', '-' or '/'; anything else: own price only
  double spreadFactor1 = 1.0;   // applies to the result
  double spreadFactor2 = 1.0;   // to the own price
  double spreadFactor3 = 1.0;   // to the other series' price
};

// ((own * fOwn) op (other * fOther)) * fOuter, every step rounded to float.
float SpreadPrice(char op, double fOther, double fOwn, double fOuter, float other, float own);

// Most future bars a list carries.
constexpr int32_t kMaxFutureBars = 300;

class TBarList {
public:
  // An empty list without chart or template (live bar lists, second spread leg).
  TBarList() = default;
  static std::unique_ptr<TBarList> CreateEmpty();
  // Keeps the request, takes is GenTick from the chart's vendor code and loads;
  // ok is the load result.
  static std::unique_ptr<TBarList> Create(TChart* chart, const TLoadRequest& request, bool& ok);
  // What Create gives for this list's data file with compression 'W' or 'M'
  // (or none), made from the real bars already read instead of the file.
  std::unique_ptr<TBarList> CompressedCopy(TChart* chart, char compression, bool& ok) const;
  // Two bars with these values, numbered 1 and 2, and their future bars.
  static std::unique_ptr<TBarList> CreateSynthetic(TDateTime date, float open, float high, float low,
                                                   float close, float volume, float openInterest);
  virtual ~TBarList() = default;
  TBarList(const TBarList&) = delete;
  TBarList& operator=(const TBarList&) = delete;

  // Overridden by the live bar lists.
  virtual void AddFutureBars();
  virtual TDateTime NextIntradayTime(TDateTime date);
  virtual bool ReloadStored();
  virtual bool ReloadCount(int32_t n);
  // Reads the file again from the list's first bar and keeps at most n real
  // bars: a cutoff within the bars this list loaded, wherever they lie in the file.
  bool ReloadCutoff(int32_t n);

  int32_t PriceFormat() const { return priceFormat_; }
  char Interval() const { return interval_; }
  // Called by the reader with the file's interval letter and price format.
  void SetIntervalAndFormat(char interval, int32_t format);

  int32_t Count() const { return static_cast<int32_t>(bars_.size()); }   // total
  int32_t TotalCount() const { return Count(); }
  int32_t RealCount() const { return realCount_; }
  float MaxHigh() const { return maxHigh_; }
  float MinLow() const { return minLow_; }

  int32_t Capacity() const { return static_cast<int32_t>(bars_.capacity()); }
  // Reserves room for n real bars and their future bars.
  void SetCapacity(int32_t n);
  // Bytes held by the bar storage and the template.
  size_t MemoryBytes() const;

  // Appends a real bar (future bars, if any, are dropped first).
  void AddBar(const TBar& bar);
  // Removes every bar; real and total count become 0.
  void ClearBars();

  // Bar n (1-based). A missing bar gives the dummy bar and, while the list holds
  // real bars, the log line "Invalid bar request".
  const TBar& Bar(int32_t n) const;
  TBar& BarRef(int32_t n);   // n must exist

  const TGenTickSettings& GenTick() const { return genTick_; }
  void SetGenTick(const TGenTickSettings& settings) { genTick_ = settings; }
  bool IsGenTick() const { return isGenTick_; }
  const TLoadRequest& Request() const { return request_; }
  TDateTime StartDate() const { return request_.startDate; }
  TChart* Chart() const { return chart_; }

  bool Load(int32_t mode, int32_t count, TDateTime startDate);
  // Load on a cleared list; when it fails the list keeps the bars it had.
  // With accept: a load that accept refuses is dropped like a failed one.
  bool Reload(int32_t mode, int32_t count, TDateTime startDate,
              const std::function<bool()>& accept = nullptr);
  // ReloadStored whose bars stay only when accept agrees after the read.
  bool ReloadStoredIf(const std::function<bool()>& accept);
  // The read result of the last load (ReadDataFile's codes; 0 also for a spread
  // without a common date).
  int32_t LoadResult() const { return loadResult_; }
  // Rebuilds the future bars and the range after the bars changed.
  void Finish();

  // Keeps the bars common to both series, combined by the spread operator; false
  // when they have no date in common.
  bool CombineSpread(TBarList& other);
  void CompressToWeekly();
  void CompressToMonthly();
  void ComputeRange();

  // Future bars.
  void RemoveFutureBars();
  TBar NewFutureBar(const TBar& prev);
  TDateTime NextBarDate(TDateTime date);
  std::unique_ptr<TVirBarTemplate> BuildTemplate() const;
  const TVirBarTemplate* Template() const { return template_.get(); }
  int32_t IntradayInterval() const;
  // Smallest and largest minute of the day over all bars (10000 and -10 when empty).
  std::pair<int32_t, int32_t> MinuteSpan() const;

  // Live bars: the bar takes the place of the first future bar.
  void AddLiveBar(TDateTime date, float openInterest, float volume, float close, float low,
                  float high, float open);
  // Takes back the last real bar: it becomes the first future bar again and the
  // last future bar goes.
  void DropProvisionalBar();

private:
  void AppendFutureBars(int32_t n);

  int32_t priceFormat_ = 0;
  float maxHigh_ = 0.0f;
  float minLow_ = 1e8f;
  char interval_ = 0;
  std::unique_ptr<TVirBarTemplate> template_;
  bool isGenTick_ = false;
  TGenTickSettings genTick_;
  TLoadRequest request_;
  TChart* chart_ = nullptr;
  int32_t realCount_ = 0;
  int32_t loadResult_ = 0;
  std::vector<TBar> bars_;
};
