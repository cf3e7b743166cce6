/*
 * Receives bars as fixed-size records over an endpoint and passes them to charts or alerts.
 * TakeFrame keeps a frame's record in the slot of its index, then HandleBarUpdate decodes that
 * slot and routes the bar. Registration sends the endpoint's name to the collector, so
 * OpenEndpoint must have succeeded first for there to be a name to send.
 */
#include "shell/main/sharedbars.h"

#include <exception>

#include "core/data/sharedbar.h"
#include "core/log/log.h"
#include "platform/sharedbarendpoint.h"

TSharedBars::TSharedBars(TSharedBarRoutes routes)
    : routes_(std::move(routes)), collector_(CollectorEndpointName())
{
  // Each slot starts at full record size, so decoding has enough bytes even in a slot that no
  // frame has filled.
  records_.fill(QByteArray(kSharedBarRecordSize, '\0'));
}

TSharedBars::~TSharedBars() = default;

bool TSharedBars::OpenEndpoint(const QString& name)
{
  endpoint_ = std::make_unique<TSharedBarEndpoint>([this](const TSharedBarFrameEvent& e) { TakeFrame(e); });
  QString reason;
  if (endpoint_->Open(name, reason))
    return true;
  LogWarning(QStringLiteral("Shared bars are not received: cannot listen at %1 (%2)").arg(name, reason));
  endpoint_.reset();
  return false;
}

QString TSharedBars::EndpointName() const { return endpoint_ ? endpoint_->Name() : QString(); }

void TSharedBars::TakeFrame(const TSharedBarFrameEvent& frame)
{
  if (!frame.Bar) {
    LogWarning(QStringLiteral("Shared bars: %1").arg(frame.Reason));
    return;
  }
  // Only a full-size record is kept, because the decoder is given a bare pointer without a length.
  if (frame.Index >= 0 && frame.Index < kSharedBarArrayCount && frame.Record.size() == kSharedBarRecordSize)
    records_[size_t(frame.Index)] = frame.Record;
  HandleBarUpdate(frame.Kind, frame.Index);
}

void TSharedBars::HandleBarUpdate(int32_t kind, int32_t index)
{
  constexpr int kMaxIndex = kSharedBarArrayCount - 1;
  if (index < 0 || index > kMaxIndex) {
    LogError(QStringLiteral("Tradestation index of ouf range. Is %1, Max %2 ").arg(index).arg(kMaxIndex));
    return;
  }
  // An exception from decoding or from a route is logged with the index and ends here, so it does
  // not reach the endpoint's callback.
  try {
    const QByteArray& bytes = records_[size_t(index)];
    TSharedBar shared;
    if (!SharedRecordToBar(DecodeSharedBarRecord(reinterpret_cast<const unsigned char*>(bytes.constData())),
                           kind, shared))
      return;
    // Charts are offered the bar first; alerts get it only when no chart took it or no chart route
    // is set.
    const bool taken = routes_.ToCharts && routes_.ToCharts(shared.SeriesName, shared.Bar, shared.NewBar);
    if (!taken && routes_.ToAlerts)
      routes_.ToAlerts(shared.Symbol, shared.Interval, shared.Bar);
  } catch (const std::exception& e) {
    LogError(QStringLiteral("Exception processing Trade Station Data. ArrayIndex %1, %2")
                 .arg(index)
                 .arg(QString::fromLocal8Bit(e.what())));
  }
}

void TSharedBars::RegisterWithCollector()
{
  const QString handle = EndpointName();
  qint64 fileResult = 0;
  // If this first message fails, the second is not sent and the flags keep their values. The
  // outcome of the second affects only recordNotices_.
  if (!SendCollectorMessage(collector_, QStringLiteral("TALLYGATHER_REGISTER_FOR_FILE_UPDATES"), 0, handle,
                            fileResult))
    return;
  qint64 recordResult = 0;
  SendCollectorMessage(collector_, QStringLiteral("TALLYGATHER_REGISTER_FOR_RECORD_UPDATES"), 0, handle,
                       recordResult);
  collectorRegistered_ = true;
  // The notices that follow a registration have no handler of their own.
  fileNotices_ = fileResult > 0;
  recordNotices_ = recordResult > 0;
}

void TSharedBars::UnregisterFromCollector()
{
  // Makes a call without a registration, or a repeated one, do nothing.
  if (!collectorRegistered_)
    return;
  qint64 result = 0;
  SendCollectorMessage(collector_, QStringLiteral("TALLYGATHER_UNREGISTER_FOR_FILE_UPDATES"), 0, EndpointName(),
                       result);
  collectorRegistered_ = false;
}
