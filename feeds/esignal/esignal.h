#pragma once
// The eSignal facade: connects, runs series requests one at a time, cancels and
// refreshes them, and tells the data manager's status.

#include <QString>
#include <memory>

#include "feeds/esignal/series.h"

class TESignal {
public:
  TESignal();
  ~TESignal();
  bool Connect();
  // -1 while another request runs, or on failure.
  int32_t RequestSeries(const TSeriesRequest& request, esignal::TTemporaryBars& list);
  void CancelRequest(int32_t id);
  int32_t RefreshSeries(int32_t id, esignal::TTemporaryBars& list, int32_t count);
  void SetBarCloseHandler(TBuilderHandler h) { manager_->Symbols().NextBarClose = std::move(h); }
  void SetTickHandler(TBuilderHandler h) { manager_->Symbols().NextTick = std::move(h); }
  void SetQuoteHandler(TBuilderHandler h) { manager_->Symbols().NextQuote = std::move(h); }
  QString GetStatusText() const;
  esignal::TSeriesManager& Manager() { return *manager_; }
  bool Requesting() const { return requesting_; }

private:
  std::unique_ptr<esignal::TSeriesManager> manager_;
  bool requesting_ = false;
};

// The facade, nullptr before the first connect and after a failed one.
TESignal* ESignal();
bool ConnectESignalFacade();
// Frees the facade (stops the threads, closes the connections).
void FreeESignalFacade();
bool ShowESignalSettings();
// Local time offset for the feed: UTC minus local time, in minutes (daylight included).
int32_t LocalFeedOffsetMinutes();
// Sets the manual clock and tells the data manager the same time.
void AdvanceFeedClock(TDateTime localNow);

namespace esignal {
// Requests a series; -1 on failure. Out values: session times of day and the price format.
int32_t RequestESignalSeries(const QString& symbol, const QString& intervalText, int32_t barCount,
                             TDateTime& sessionStart, TDateTime& sessionEnd, int32_t& priceFormat,
                             TBuilderHandler quoteHandler, TBuilderHandler tickHandler,
                             TBuilderHandler barCloseHandler, TTemporaryBars& list, QChar intervalLetter,
                             int32_t numberOfDays, bool byDays);
}  // namespace esignal
