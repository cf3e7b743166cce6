#pragma once
// eSignal series: one request of a symbol at one interval, its history fetched
// and built into bars, then handed to its live bar builder.

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/data/bar.h"
#include "core/time/daylightrecord.h"
#include "feeds/esignal/symbolmanager.h"

class TDBC;

struct TSeriesRequest {
  QString Symbol;
  int32_t BarCount = 0;   // 0: no history (a quote subscription)
  bool ByDays = false;
  int32_t NumberOfDays = 0;
  TDateTime SessionStart = 0, SessionEnd = 0;   // times of day
  bool StartExact = true;
  bool AllDay = false;
  int32_t Kind = 1;       // 1 intraday, 2 daily, 3 weekly, 4 monthly
  int32_t Interval = 1;   // minutes
  bool Adjust = true;
  TDaylightRecord Daylight;
};

namespace esignal {

using TTemporaryBars = std::vector<TBar>;

int32_t PriceTypeOfFormatLetter(QChar letter);

// Days of history a request asks for.
double HistoryDays(const TSeriesRequest& r);
// The last bar's period still runs (it then comes from the live builder).
bool IsPeriodOpen(const TSeriesRequest& r, TDateTime lastBar, TDateTime nowFeed, bool marketOpen);

class TSeriesManager;

class TSeries {
public:
  TSeries(TSeriesManager& owner, const TSeriesRequest& request, int32_t id);
  bool Load(TTemporaryBars& list);
  int32_t Id() const { return id_; }
  const TSeriesRequest& Request() const { return request_; }
  // Feed time (UTC) of an exchange time of day on t's date, with the daylight shift.
  TDateTime ToFeed(TDateTime exchangeTimeOfDay, TDateTime day) const;
  // Exchange time of a feed time.
  TDateTime ToExchange(TDateTime feed) const;
  TDateTime SessionStartFor(TDateTime t) const;

  // Builds sorted history records into bars; the result is the close time of
  // the last bar (0 when none). Public for tests.
  TDateTime BuildIntraday(const std::vector<THistoryRecord>& recs, TTemporaryBars& list, TDateTime requestEnd);
  TDateTime BuildDaily(const std::vector<THistoryRecord>& recs, TTemporaryBars& list, TDateTime now);

private:
  void Register(TDateTime now);
  bool FetchHistory(TDateTime now, std::vector<THistoryRecord>& recs, bool& noData);
  void FillToday(TDateTime now, TDateTime lastBarTime);

  TSeriesManager& owner_;
  TSeriesRequest request_;
  int32_t id_;
  bool newSymbol_ = false;
  int32_t counter_ = 0;
};

class TSeriesManager {
public:
  TSeriesManager();
  ~TSeriesManager();
  bool Connect(int32_t offsetMinutes);
  int32_t Request(const TSeriesRequest& request, TTemporaryBars& list);
  void Cancel(int32_t id);
  // A new series with count; the old one goes only once the new one loaded.
  // -1 on failure (the old series stays).
  int32_t Refresh(int32_t id, TTemporaryBars& list, int32_t count);
  TSeries* Find(int32_t id) const;
  TDBC* Client() const { return dbc_.get(); }
  TSymbolManager& Symbols() { return symbols_; }
  void Stop();

private:
  std::unique_ptr<TDBC> dbc_;
  TSymbolManager symbols_;
  std::vector<std::unique_ptr<TSeries>> series_;
  int32_t nextId_ = 1;
};

// Request numbers of history answers, over the program's life.
int32_t NextRequestNumber();

}  // namespace esignal
