#pragma once
// The record set of one QuoteCom live chart: opens "SYM,interval[:255]",
// reads records into the chart's bars and tells the chart window of new and
// changed records (1029, 1030).

#include <QPointer>
#include <QString>
#include <cstdint>
#include <memory>

#include "core/data/bar.h"

class QObject;
class TBarList;
class TQcomClient;
class TQcomRecordSet;

// Posted to the chart window: records were added / the last record changed.
constexpr int kQuoteComRecordsAdded = 1029;
constexpr int kQuoteComLastChanged = 1030;

// The price format code of a record set's price type.
int32_t QuoteComPriceFormat(int32_t priceType);

class TCRS {
public:
  // With no client (not connected) the record set is not opened.
  TCRS(QObject* owner, TBarList* list, int32_t count, bool allSessions, bool intraday, const QString& interval,
       const QString& symbol, TQcomClient* client);
  ~TCRS();
  TCRS(const TCRS&) = delete;
  TCRS& operator=(const TCRS&) = delete;

  bool Opened() const { return opened_; }
  // Replaces the list's bars by every usable record.
  void Load();
  // Reads the last n records into the last n real bars (values only).
  void ReadLast(int32_t n);
  // Asks for count records and waits until the server has them.
  void RequestMore(int32_t count);
  bool StillLoading();
  QString ExchangeText() const;
  QString SymbolText() const;
  int32_t PriceFormat() const;
  // False for a record without time or open.
  bool ReadRecord(int32_t number, TBar& bar);
  double LastClose() const { return lastClose_; }
  TQcomRecordSet* RecordSet() const { return set_.get(); }
  // The record set's change event (public for the tests of its rules).
  void DataChange(int32_t param1, int32_t param2);

private:
  std::unique_ptr<TQcomRecordSet> set_;
  TBarList* list_;
  QPointer<QObject> owner_;
  bool intraday_;
  bool opened_ = false;
  int32_t open_ = -1, high_ = -1, low_ = -1, close_ = -1, volume_ = -1, openInt_ = -1;
  double lastClose_ = -1;
};
