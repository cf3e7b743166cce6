#pragma once
// Arrays of 32-bit floats filled from a chart's bars by price code, in the
// contiguous form the indicator library reads and writes. Items are 1-based.

#include <cstdint>
#include <memory>
#include <vector>

class TChart;

// Price codes: 0 open, 1 high, 2 low, 3 close, 4 open interest, 5 volume,
// 6 (high + low) / 2, 7 (high + low + close) / 3; any other code gives the open.
enum : uint8_t {
  pcOpen = 0,
  pcHigh = 1,
  pcLow = 2,
  pcClose = 3,
  pcOpenInterest = 4,
  pcVolume = 5,
  pcMedian = 6,
  pcTypical = 7,
};

// Leaves new floats uninitialised, so an array that is filled at once is written
// only once.
template <typename T>
struct TNoInitAllocator : std::allocator<T> {
  template <typename U>
  struct rebind {
    using other = TNoInitAllocator<U>;
  };
  TNoInitAllocator() = default;
  template <typename U>
  TNoInitAllocator(const TNoInitAllocator<U>&) noexcept
  {
  }
  template <typename U>
  void construct(U* p) noexcept
  {
    ::new (static_cast<void*>(p)) U;
  }
  template <typename U, typename... Args>
  void construct(U* p, Args&&... args)
  {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
};

class TQvArray {
public:
  explicit TQvArray(int32_t count);
  virtual ~TQvArray() = default;

  int32_t Capacity() const { return capacity_; }
  int32_t ByteSize() const { return byteSize_; }
  int32_t Count() const { return count_; }
  // 1-based; Count() + 1 when no item is valid.
  int32_t FirstValid() const { return firstValid_; }
  // Lowered to Count() + 1 when larger.
  virtual void SetFirstValid(int32_t i);
  // No items, or none valid.
  bool Empty() const { return count_ == 0 || firstValid_ == count_ + 1; }

protected:
  int32_t capacity_ = 0;
  int32_t byteSize_ = 0;
  int32_t count_ = 0;
  int32_t firstValid_ = 1;
};

class TPriceArray : public TQvArray {
public:
  // count items of 0.
  explicit TPriceArray(int32_t count);
  struct TUnfilled {};
  // count items left unset; the caller fills every one.
  TPriceArray(int32_t count, TUnfilled);
  static TPriceArray CreateFromChart(const TChart& chart, uint8_t priceCode, int32_t firstBar,
                                     int32_t count);

  // count items, their values left unset; the storage is kept when it shrinks.
  void Resize(int32_t count);

  // Item i := the price of bar firstBar + i - 1, for every item.
  void Fill(const TChart& chart, int32_t firstBar, uint8_t priceCode);
  int32_t FirstBarNumber() const { return firstBar_; }
  void SetFirstBarNumber(int32_t firstBar) { firstBar_ = firstBar; }

  // Items outside 1 .. Count() read as 0 and are not written.
  float Item(int32_t i) const { return InRange(i) ? items_[i - 1] : 0.0f; }
  void SetItem(int32_t i, float value)
  {
    if (InRange(i))
      items_[i - 1] = value;
  }
  float ItemAtBar(int32_t barNo) const { return Item(barNo - firstBar_ + 1); }
  // The buffer from item i on, for the library; nullptr outside 1 .. Count().
  float* ItemAddress(int32_t i) { return InRange(i) ? items_.data() + (i - 1) : nullptr; }
  const float* ItemAddress(int32_t i) const
  {
    return InRange(i) ? items_.data() + (i - 1) : nullptr;
  }

  // Highest and lowest item over [max(a, first valid), min(b, count)]; 0 when
  // b < a or that span is empty.
  float MaxOf(int32_t a, int32_t b) const;
  float MinOf(int32_t a, int32_t b) const;

  // Volatility of the length items ending at bar (1 unless bar > length > 1).
  float IndicatorAValue(int32_t bar, int32_t length) const;

private:
  bool InRange(int32_t i) const { return i >= 1 && i <= count_; }
  // The item pick chooses over [max(a, first valid, 1), min(b, count)]; 0 when empty.
  template <typename TPick>
  float ExtremeOf(int32_t a, int32_t b, TPick pick) const;

  int32_t firstBar_ = 1;
  std::vector<float, TNoInitAllocator<float>> items_;
};

// Open, high, low and close arrays, addressed by their price codes 0 .. 3.
class TOHLCArray {
public:
  explicit TOHLCArray(int32_t count);
  static TOHLCArray CreateFromChart(const TChart& chart, int32_t firstBar, int32_t count);
  void Fill(const TChart& chart, int32_t firstBar);

  // nullptr for a code other than 0 .. 3.
  TPriceArray* Array(uint8_t code);
  float* ItemAddress(uint8_t code, int32_t i);

private:
  TOHLCArray() = default;
  std::vector<TPriceArray> arrays_;
};

// High, low and close arrays, addressed by their price codes 1 .. 3.
class THLCArray {
public:
  explicit THLCArray(int32_t count);
  static THLCArray CreateFromChart(const TChart& chart, int32_t firstBar, int32_t count);
  void Fill(const TChart& chart, int32_t firstBar);

  // nullptr for a code other than 1 .. 3.
  TPriceArray* Array(uint8_t code);
  float* ItemAddress(uint8_t code, int32_t i);
  // Each member array gets count unset items (see TPriceArray::Resize).
  void Resize(int32_t count);

private:
  THLCArray() = default;
  std::vector<TPriceArray> arrays_;
};

// High and low arrays.
class THLArray {
public:
  explicit THLArray(int32_t count);
  static THLArray CreateFromChart(const TChart& chart, int32_t firstBar, int32_t count);
  void Fill(const TChart& chart, int32_t firstBar);

  float High(int32_t i) const { return highs_.Item(i); }
  float Low(int32_t i) const { return lows_.Item(i); }
  TPriceArray& Highs() { return highs_; }
  TPriceArray& Lows() { return lows_; }

private:
  TPriceArray highs_;
  TPriceArray lows_;
};

// One trend code byte per item.
class TTrendArray : public TQvArray {
public:
  explicit TTrendArray(int32_t count);

  // Items outside 1 .. Count() read as 0 and are not written.
  uint8_t Item(int32_t i) const { return i >= 1 && i <= count_ ? items_[i - 1] : 0; }
  void SetItem(int32_t i, uint8_t b)
  {
    if (i >= 1 && i <= count_)
      items_[i - 1] = b;
  }

private:
  std::vector<uint8_t> items_;
};
