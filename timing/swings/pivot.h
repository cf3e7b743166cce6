#pragma once
// Swing pivots: one swing high or low on a copy of its bar, and the ordered
// pivot list of one swing file.

#include <QChar>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/data/bar.h"

class TChart;
class TPivotsRec;

class TPivot {
public:
  TBar Bar;                 // own copy of the pivot's bar
  QChar Kind;               // 'H' or 'L'
  QChar PriceType;          // 'C' on closes, else the Kind letter
  float Price = 0;

  static std::unique_ptr<TPivot> CreateHigh(const TBar& bar, bool onCloses);
  static std::unique_ptr<TPivot> CreateLow(const TBar& bar, bool onCloses);
  // From a stored row; the bar number is the chart's bar at the row's date.
  static std::unique_ptr<TPivot> CreateFromRecord(const TPivotsRec& rec, const TChart& chart);

  TDateTime Date() const { return Bar.Date; }
  int32_t BarNumber() const { return Bar.Number; }
  bool OnCloses() const { return PriceType == QChar('C'); }
  bool IsHigh() const { return Kind == QChar('H'); }
  bool IsLow() const { return Kind == QChar('L'); }

  // The bar undercuts (exceeds) the pivot; a tie on the pivot's measure is
  // broken by the second measure, a full tie counts as a new extreme.
  bool IsLowerLow(const TBar& bar) const
  {
    if (OnCloses())
      return bar.Close != Price ? bar.Close < Price : bar.Low <= Bar.Low;
    return bar.Low != Price ? bar.Low < Price : bar.Close <= Bar.Close;
  }
  bool IsHigherHigh(const TBar& bar) const
  {
    if (OnCloses())
      return bar.Close != Price ? bar.Close > Price : bar.High >= Bar.High;
    return bar.High != Price ? bar.High > Price : bar.Close >= Bar.Close;
  }
  // Takes a copy of the bar; Price follows the pivot's measure.
  void MoveTo(const TBar& bar)
  {
    Bar = bar;
    Price = OnCloses() ? bar.Close : (IsLow() ? bar.Low : bar.High);
  }
};

// Pivots ascending by date, owned; access is 1-based.
class TPivotList {
public:
  TPivotList() = default;
  // The pivots of a stored swing file that lie within the chart's real bars.
  TPivotList(int32_t swingsNo, const TChart& chart);

  int32_t Count() const { return int32_t(items_.size()); }
  TPivot* Pivot(int32_t i) const;  // nullptr outside 1 .. Count()
  TPivot* Last() const { return items_.empty() ? nullptr : items_.back().get(); }

  void Add(std::unique_ptr<TPivot> pivot) { items_.push_back(std::move(pivot)); }
  // Before position i (1-based; Count() + 1 appends).
  void Insert(int32_t i, std::unique_ptr<TPivot> pivot);
  // Removes and frees the pivot; false when it is not in the list.
  bool Remove(const TPivot* pivot);
  void Clear() { items_.clear(); }

  void TrimToDates(TDateTime firstDate, TDateTime lastDate);
  // 1-based index of the pivot at the bar's date (within 1e-8 day); -1 when none.
  int32_t IndexOfDate(const TBar& bar) const;
  // 1-based index of the pivot nearest in date (the first of equals); 0 when empty.
  int32_t NearestIndex(const TBar& bar) const;
  bool Alternates() const;

  // Appends pivots i .. Count() to Pivots.cds under the key.
  void SaveFrom(int32_t i, int32_t swingsNo) const;
  void SaveAll(int32_t swingsNo) const { SaveFrom(1, swingsNo); }

private:
  std::vector<std::unique_ptr<TPivot>> items_;
};
