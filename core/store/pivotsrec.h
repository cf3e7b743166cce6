#pragma once
// Rows of Pivots.cds: one pivot of a swing set. Pivots have no key of their own
// and are written in bulk by the swing file code through WriteToDataSet.

#include <QChar>
#include <memory>

#include "core/store/tabrec.h"

class TPivotsRec : public TQvTabRec {
public:
  int32_t SwingsNo = 0;
  double Date = 0;
  float Price = 0;
  QChar Type;
  QChar PriceType;
  float High = 0;
  float Low = 0;
  float Open = 0;
  float Close = 0;

  static std::unique_ptr<TPivotsRec> CreateFromDataSet(const TDataSet& dataset);

  void ReadFields(const TDataSet& dataset) override;
  void WriteFields(TDataSet& dataset) const override;
  void Insert() override {}
  void Delete() override {}
  void Update() override {}
  // WriteFields into the dataset's current row.
  void WriteToDataSet(TDataSet& dataset) const { WriteFields(dataset); }
};
