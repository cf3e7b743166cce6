#pragma once
// Rows of Swings.cds: one swing set of a chart with its detection parameters.

#include <QChar>
#include <memory>

#include "core/store/tabrec.h"

// Detection and update parameters of a swing set.
class TSwingParams {
public:
  int32_t MinBars = 0;
  int32_t TriggerBars = 0;
  float SwingPct = 0;
  float UpdatePct = 0;
  int32_t UpdateMinBars = 0;
  bool UseCloses = false;
  bool IsATR = false;
  int32_t ATRLength = 0;
  double ATRFactor = 0;
};

class TSwingsRec : public TQvTabRec {
public:
  int32_t ChartNo = 0;
  QChar Type;
  int32_t TriggerBars = 0;
  int32_t MinBars = 0;
  float SwingPct = 0;
  float UpdatePct = 0;
  int32_t UpdateMinBars = 0;
  bool UseCloses = false;
  bool IsATR = false;
  int32_t ATRLength = 0;
  double ATRFactor = 0;

  static std::unique_ptr<TSwingsRec> CreateByKey(int32_t swingsNo);
  static std::unique_ptr<TSwingsRec> CreateFromDataSet(const TDataSet& dataset);
  // A new, unstored set (key 0, empty Name) with the parameters.
  static std::unique_ptr<TSwingsRec> CreateFromParams(int32_t chartNo, const TSwingParams& params, QChar type);

  void ReadFields(const TDataSet& dataset) override;
  void WriteFields(TDataSet& dataset) const override;
  QString KeyFieldName() const override { return QStringLiteral("SwingsNo"); }
  // The set's pivots, then its row, in one transaction.
  void Delete() override;
  // Key 0 and empty Name, so that the next Insert stores a new set.
  void Clear();

protected:
  QString TableFile() const override;
};
