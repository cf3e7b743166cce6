#pragma once
// The bars of one chart, numbered from 1, stored contiguously.

#include <cstdint>
#include <vector>

#include "core/bar.h"

// GenTick settings handed to the reader with every read request.
struct TGenTickSettings {
  bool isDay = false;
  bool isEvening = false;
  bool isBarsPerDay = false;
  int32_t bars = 0;        // bars per day (or count)
  int32_t extendPct = 0;   // 0..255 used
};

class TBarList {
public:
  TBarList() = default;

  int32_t PriceFormat() const { return priceFormat_; }
  char Interval() const { return interval_; }
  // Called by the reader with the file's interval letter and price format.
  void SetIntervalAndFormat(char interval, int32_t format);

  int32_t Count() const { return static_cast<int32_t>(bars_.size()); }   // total
  int32_t RealCount() const { return realCount_; }

  int32_t Capacity() const { return static_cast<int32_t>(bars_.capacity()); }
  void SetCapacity(int32_t n);

  // Appends a bar read or received (a real bar).
  void AddBar(const TBar& bar);
  // Removes every bar; real and total count become 0.
  void ClearBars();

  // Bar n (1-based). A missing bar gives the dummy bar and, while the list holds
  // real bars, the log line "Invalid bar request".
  const TBar& Bar(int32_t n) const;

  const TGenTickSettings& GenTick() const { return genTick_; }
  void SetGenTick(const TGenTickSettings& settings) { genTick_ = settings; }

private:
  int32_t priceFormat_ = 0;
  char interval_ = 0;
  TGenTickSettings genTick_;
  int32_t realCount_ = 0;
  std::vector<TBar> bars_;
};
