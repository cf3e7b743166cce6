// eSignal messages as the simulator lays them out: the first byte picks the
// message type, the rest is its data; every translator must stay inside it.

#include <cmath>
#include <cstdint>

#include "feeds/esignal/messages.h"
#include "fuzzsupport.h"
#include "platform/dbcwire.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
  fuzz::Setup();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  static const int32_t types[] = {dbcwire::kMsgQuote, dbcwire::kMsgQuote2, dbcwire::kMsgTicks,
                                  dbcwire::kMsgBars,  dbcwire::kMsgHistory, dbcwire::kMsgHistory2};
  if (size < 1)
    return 0;
  const int32_t type = types[data[0] % 6];
  TFeedEvents& ev = FeedEvents();
  ev = TFeedEvents();
  // Let an answer of the first request number through to the stream store.
  ev.ExpectedRequest = size >= 5 ? int32_t(data[1] | data[2] << 8 | data[3] << 16 | uint32_t(data[4]) << 24) : 0;
  TPriceRecord rec;
  rec.Kind = 1;
  TranslateMessage(type, QStringLiteral("ES"), data + 1, size - 1, rec);
  const uint8_t kinds[] = {1, 3, 5, 6, 7};
  bool known = false;
  for (uint8_t k : kinds)
    known = known || rec.Kind == k;
  fuzz::Check(known, "known");
  for (const THistoryRecord& r : StreamManager().Records(StreamKey("ES", ev.ExpectedRequest)))
    fuzz::Check(std::isfinite(r.Time), "std::isfinite(r.Time)");
  StreamManager().Clear();
  return 0;
}
