#pragma once
// Rows of Charts.cds: one chart, its data file and the live-chart settings.

#include <QChar>
#include <memory>
#include <vector>

#include "core/store/tabrec.h"

class TSwingsRec;

class TChartRec : public TQvTabRec {
public:
  static constexpr int kVendorWidth = 16;

  QChar Type;               // interval letter 'D', 'W', 'M', 'A' or 'I'
  int32_t PortfolioNo = 0;  // 0 for none
  QString Vendor;           // data type code of the reader, at most 16
  QString Dir;              // data folder, at most 254
  QString File;             // data file name, at most 60
  QString Symbol;           // live charts
  QString Interval;         // live charts
  bool AllSessions = false;

  static std::unique_ptr<TChartRec> CreateByKey(int32_t chartNo);
  static std::unique_ptr<TChartRec> CreateFromDataSet(const TDataSet& dataset);
  // The records of many charts read in one pass over the table, in the order
  // of the keys; a key without a row, or every key when the table cannot be
  // read, gives null.
  static std::vector<std::unique_ptr<TChartRec>> CreateManyByKey(const std::vector<int32_t>& chartNos);
  // An unstored record of a live chart: key 0, Dir and File "X".
  static std::unique_ptr<TChartRec> CreateLive(const QString& name, const QString& vendor, bool allSessions,
                                               const QString& interval, const QString& symbol, QChar type);
  // The chart's swing sets in file order; Name() of each is its entry text.
  static std::vector<std::unique_ptr<TSwingsRec>> SwingSetsOfChart(int32_t chartNo);

  QString GetVendor() const { return Vendor; }

  void ReadFields(const TDataSet& dataset) override;
  void WriteFields(TDataSet& dataset) const override;
  QString KeyFieldName() const override { return QStringLiteral("ChartNo"); }
  // In one transaction: the chart's swing sets with their pivots, its
  // histograms with their score or line rows, then its row.
  void Delete() override;

protected:
  QString TableFile() const override;
};
