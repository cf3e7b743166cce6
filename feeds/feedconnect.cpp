#include "feeds/feedconnect.h"

#include "core/log/log.h"
#include "core/log/messages.h"
#include "feeds/ib/ibconnection.h"
#include "platform/twscontrol.h"
#include "feeds/quotecom/connectionstatusform.h"

const QString kESignalNotAvailable = QStringLiteral("eSignal feed is not available");
const QString kQuoteComClientError = QStringLiteral(
    "Error connecting to Quote Com.\n\r"
    "Run Qv Installer to assure Quote Com utility is installed correctly.");
const QString kInteractiveBrokersNotAvailable =
    QStringLiteral("Interactive Brokers feed is not available");

FeedKind FeedKindFromInt(int32_t value)
{
  switch (value) {
  case 1: return FeedKind::QuoteCom;
  case 2: return FeedKind::ESignal;
  case 3: return FeedKind::InteractiveBrokers;
  default: return FeedKind::None;
  }
}

// Makes the status window (hidden) with its client on first use. When the
// client cannot be created the user is told, the error is logged, and the
// program carries on without the feed (unsaved work stays open).
bool ConnectQuoteCom()
{
  if (EnsureQuoteComStatusForm())
    return true;
  LogError(kQuoteComClientError);
  ShowMessageBox(kQuoteComClientError, QString());
  return false;
}

// With a connection: connected. Without one the user is asked first.
bool ConnectInteractiveBrokers()
{
  if (TInteractiveBrokerConnection* c = IBConnection(); c && c->Connected()) {
    LogDebug(QStringLiteral("Interactive Brokers connection time ") + c->Control().ConnectionTime());
    return true;
  }
  if (!ConfirmYesNo(kConnectIBQuestion))
    return false;
  if (ConnectIBConnection())
    return true;
  LogWarning(kInteractiveBrokersNotAvailable);
  return false;
}
