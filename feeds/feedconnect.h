#pragma once
// Connection entry points of the live feeds. Until a feed is present each answers
// "not connected" with a log line; the program keeps running.

#include <QString>
#include <cstdint>

// The setting that names the live feed.
enum class FeedKind : int32_t {
  None = 0,
  QuoteCom = 1,
  ESignal = 2,
  InteractiveBrokers = 3,
};

// The feed kind of a stored value; unknown values give None.
FeedKind FeedKindFromInt(int32_t value);

// True when the eSignal facade exists (connecting it when it does not).
bool EnsureESignalConnected();
// Creates and connects the eSignal facade, or reconnects it; false on failure.
bool ConnectESignal();
// Creates the QuoteCom status window and its client on first use; false when the
// client cannot be created. A missing client is shown and logged, and the
// program goes on without the feed.
bool ConnectQuoteCom();
// True when the trading workstation connection exists (connecting it otherwise).
bool ConnectInteractiveBrokers();

// Texts of the log lines written by the entry points above.
extern const QString kESignalNotAvailable;
extern const QString kQuoteComClientError;
extern const QString kInteractiveBrokersNotAvailable;
