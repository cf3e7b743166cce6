/*
 * Copies the numbered records of a client record set into a chart's bar list and turns its change
 * events into messages. The constructor opens the set and requests records; the owner then calls
 * Load until enough have come, and ReadLast to renew just the newest. Every record read leaves its
 * close in lastClose_, against which DataChange judges later changes, so reading must end with the
 * newest record.
 */
#include "feeds/quotecom/crs.h"

#include <QDate>
#include <cmath>
#include <cstdlib>

#include "core/data/barlist.h"
#include "core/log/messages.h"
#include "core/time/datetime.h"
#include "core/widgets/postedmessage.h"
#include "platform/quotecomclient.h"

// Some types share a format, as 3 and 38 both give -3. Types without a case, such as 12 or 34,
// give 2.
int32_t QuoteComPriceFormat(int32_t priceType)
{
  switch (priceType) {
  case 0: return 0;
  case 1: return -1;
  case 2: return -2;
  case 3: case 38: return -3;
  case 4: return -4;
  case 5: case 37: return -5;
  case 6: case 36: return -6;
  case 11: return 1;
  case 13: return 3;
  case 14: return 4;
  case 15: return 5;
  case 16: return 6;
  case 17: return 7;
  case 31: return 31;
  case 32: return 32;
  case 33: return 33;
  case 35: return -8;
  default: return 2;
  }
}

TCRS::TCRS(QObject* owner, TBarList* list, int32_t count, bool allSessions, bool intraday, const QString& interval,
           const QString& symbol, TQcomClient* client)
    : list_(list), owner_(owner), intraday_(intraday)
{
  // opened_ stays false and set_ empty; the methods that use the set test for that.
  if (!client)
    return;
  QString request = symbol + QStringLiteral(",") + interval;
  if (allSessions)
    request += QStringLiteral(":255");
  set_ = std::make_unique<TQcomRecordSet>(*client);
  if (set_->Open(request) == 0) {
    set_.reset();
    return;
  }
  set_->IndexingMode = true;
  opened_ = true;
  open_ = set_->ColumnIndex(QStringLiteral("Open"));
  close_ = set_->ColumnIndex(QStringLiteral("Close"));
  high_ = set_->ColumnIndex(QStringLiteral("High"));
  low_ = set_->ColumnIndex(QStringLiteral("Low"));
  // A set without high or low columns draws on the close instead, so these bars still get a value
  // for both.
  if (high_ < 0)
    high_ = close_;
  if (low_ < 0)
    low_ = close_;
  volume_ = set_->ColumnIndex(QStringLiteral("Volume"));
  openInt_ = set_->ColumnIndex(QStringLiteral("OpenInt"));
  // A refused request shows a message but the set stays open, so the caller's retry loop decides
  // the outcome.
  const int32_t result = set_->RequestRecords(count);
  if (result <= 0)
    ShowMessageBox(QStringLiteral("Error initializing Client Recors Set. #") + QString::number(result));
  set_->OnDataChange = [this](TQcomRecordSet*, int32_t p1, int32_t p2) { DataChange(p1, p2); };
}

TCRS::~TCRS() = default;

bool TCRS::ReadRecord(int32_t number, TBar& bar)
{
  if (!set_)
    return false;
  double open = -1, high = -1, low = -1, close = -1, volume = -1, openInt = 0;
  // A missing column keeps the starting value, while an unreadable or non-finite one gets the
  // failure value: volume is -1 without a column but 0 when unreadable.
  const auto read = [&](int32_t column, double& v, double failed) {
    if (column < 0)
      return;
    double x = 0;
    if (set_->ReadValue(number, column, x) && std::isfinite(x))
      v = x;
    else
      v = failed;
  };
  TDateTime time = -1;
  set_->BeginRead();
  read(open_, open, -1);
  read(high_, high, -1);
  read(low_, low, -1);
  read(close_, close, -1);
  read(volume_, volume, 0);
  read(openInt_, openInt, 0);
  lastClose_ = close;
  TQcomTime t;
  if (set_->RecordTime(number, intraday_, t)) {
    int y, m, d, h, n, s;
    TQcomRecordSet::DateParts(t, y, m, d);
    TQcomRecordSet::TimeParts(t, h, n, s);
    if (QDate::isValid(y, m, d))
      time = EncodeDate(y, m, d) + EncodeTime(h, n, s);
  }
  const bool sixtyFourths = set_->PriceType(close_) == 32;
  set_->EndRead();
  // -1 marks a missing time or open. The bar is left untouched, though lastClose_ has already been
  // replaced.
  if (time < 0 || open < 0)
    return false;
  // Snaps to the nearest 1/64 before narrowing to float: 100.02 times 64 is 6401.28, rounded 6401,
  // which gives 100.015625.
  if (sixtyFourths)
    for (double* v : {&open, &high, &low, &close})
      *v = std::round(*v * 64.0) / 64.0;
  bar.Date = time;
  bar.Open = float(open);
  bar.High = float(high);
  bar.Low = float(low);
  bar.Close = float(close);
  bar.Volume = float(volume);
  bar.OpenInterest = float(openInt);
  return true;
}

// The list is emptied even without a set. Unusable records leave no gap in the numbering: records
// 5 to 8 with 6 unusable become bars 1, 2 and 3.
void TCRS::Load()
{
  list_->ClearBars();
  if (!set_)
    return;
  int32_t first = 0, last = -1;
  set_->RecordRange(first, last);
  int32_t number = 0;
  for (int32_t r = first; r <= last; ++r) {
    TBar bar;
    if (!ReadRecord(r, bar))
      continue;
    bar.Number = ++number;
    list_->AddBar(bar);
  }
}

void TCRS::ReadLast(int32_t n)
{
  if (!set_ || n <= 0)
    return;
  int32_t first = 0, last = -1;
  set_->RecordRange(first, last);
  // Both sides are matched from the end. With records 1 to 300, 298 real bars and n = 2, records
  // 299 and 300 go into bars 297 and 298. Dates and numbers stay, and an unusable record leaves
  // its bar as it was.
  n = std::min({n, last - first + 1, list_->RealCount()});
  for (int32_t i = 0; i < n; ++i) {
    TBar rec;
    if (!ReadRecord(last - n + 1 + i, rec))
      continue;
    TBar& bar = list_->BarRef(list_->RealCount() - n + 1 + i);
    bar.Open = rec.Open;
    bar.High = rec.High;
    bar.Low = rec.Low;
    bar.Close = rec.Close;
    bar.Volume = rec.Volume;
    bar.OpenInterest = rec.OpenInterest;
  }
}

void TCRS::RequestMore(int32_t count)
{
  if (!set_)
    return;
  // count is the total wanted. The polling that follows stops after 100 rounds even if the set is
  // still loading.
  const int32_t result = set_->RequestRecords(count);
  if (result <= 0) {
    ShowMessageBox(QStringLiteral("Error initializing Client Recors Set. #") + QString::number(result));
    return;
  }
  // The answer of the poll comes after the records.
  for (int i = 0; i < 100 && set_->StillLoading(); ++i) {
  }
}

bool TCRS::StillLoading()
{
  return set_ && set_->StillLoading() != 0;
}

QString TCRS::ExchangeText() const
{
  return set_ ? set_->SymbolText(0) : QString();
}

QString TCRS::SymbolText() const
{
  return set_ ? set_->SymbolText(-1) : QString();
}

int32_t TCRS::PriceFormat() const
{
  // Without a set, type 2 is assumed, which gives format -2.
  return QuoteComPriceFormat(set_ ? set_->PriceType(close_) : 2);
}

// Changes before the first bars are loaded are ignored. With last = 300, param1 = 1 and param2 =
// 299 report added records; param2 = 300 reports a changed last record, and only if its close
// differs from lastClose_. That value is not updated here, so the window has to reread the record.
void TCRS::DataChange(int32_t param1, int32_t param2)
{
  if (!set_ || list_->RealCount() == 0)
    return;
  int32_t first = 0, last = -1;
  set_->RecordRange(first, last);
  if (param1 == 0 || (param1 > 0 && std::abs(param2) != last)) {
    PostMessageTo(owner_, kQuoteComRecordsAdded);
    return;
  }
  if (param1 < 0)
    return;
  const double before = lastClose_;
  double close = -1;
  set_->BeginRead();
  const bool ok = close_ >= 0 && set_->ReadValue(param2, close_, close);
  set_->EndRead();
  if (ok && before >= 0 && close != before)
    PostMessageTo(owner_, kQuoteComLastChanged);
}
