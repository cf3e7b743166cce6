#pragma once
// A swing file: the header row of Swings.cds and the pivots of Pivots.cds that
// lie within the chart's loaded dates, edited pivot by pivot and saved back.

#include <QString>
#include <cstdint>
#include <memory>

#include "core/store/swingsrec.h"
#include "timing/swings/pivot.h"

class TChart;

class TSwings {
public:
  // A stored file by key; raises the record store's missing-row error.
  TSwings(TChart* chart, int32_t swingsNo);
  // A new, unsaved file computed from the definition.
  static std::unique_ptr<TSwings> CreateFromDefinition(TChart* chart, int32_t chartNo, QChar type,
                                                       const TSwingParams& params);
  ~TSwings();

  void MakeUnsavedCopy();
  void RemovePivot(TPivot* pivot);
  // Inserts at its place by date; nothing when a pivot has that exact date.
  bool InsertPivot(std::unique_ptr<TPivot> pivot);
  TPivot* NearestPivot(const TBar& bar) const;
  int32_t IndexOfDate(const TBar& bar) const { return pivots_->IndexOfDate(bar); }
  void TrimToDates(TDateTime firstDate, TDateTime lastDate) { pivots_->TrimToDates(firstDate, lastDate); }

  TPivot* Pivot(int32_t i) const { return pivots_->Pivot(i); }
  int32_t PivotCount() const { return pivots_->Count(); }
  TPivotList& Pivots() { return *pivots_; }
  const TPivotList& Pivots() const { return *pivots_; }
  TChart* Chart() const { return chart_; }
  const TSwingsRec& Header() const { return *header_; }

  int32_t SwingsNo() const { return header_->Key(); }
  QString GetName() const { return header_->Name(); }
  void SetName(const QString& name);
  QChar BarType() const { return header_->Type; }
  int32_t MinBars() const { return header_->MinBars; }
  float SwingFraction() const { return header_->SwingPct / 100.0f; }
  bool UseCloses() const { return header_->UseCloses; }
  int32_t UpdateMinBars() const { return header_->UpdateMinBars; }
  float UpdatePct() const { return header_->UpdatePct; }
  void SetUpdateMinBars(int32_t n);
  void SetUpdatePct(float p);
  bool IsATR() const { return header_->IsATR; }
  void SetIsATR(bool b) { header_->IsATR = b; }
  int32_t ATRLength() const { return header_->ATRLength; }
  double ATRFactor() const { return header_->ATRFactor; }

  // Stores the file under its own key. Pivots stored outside the loaded dates
  // are kept. False (with a message) when the pivots do not alternate.
  bool Save();
  // Stores it under the name for the chart (an existing name of the chart,
  // in any letter case, is overwritten); the key, or -1 when nothing was stored.
  int32_t SaveAs(int32_t chartNo, const QString& name);
  // Detection over the bars after the last pivot; Changed stays as it was.
  void Extend();

  bool Changed() const { return changed_; }
  void ClearChanged() { changed_ = false; }

private:
  explicit TSwings(TChart* chart);
  // Row and pivots in one transaction; a new row when the key is 0. With
  // keepOutside the stored pivots outside the loaded dates stay. False, with
  // nothing written, when the resulting file would not alternate.
  bool Store(bool keepOutside);

  TChart* chart_ = nullptr;
  std::unique_ptr<TPivotList> pivots_;
  std::unique_ptr<TSwingsRec> header_;
  bool changed_ = false;
};
