// The simulator's replay files: parsed trades are in time order per symbol and
// come back whole from the query.

#include <cstdint>
#include <limits>

#include "fuzzsupport.h"
#include "platform/feedsimdata.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
  fuzz::Setup();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  TReplayFeed feed;
  QString error;
  const bool ok = feed.Parse(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)), error);
  fuzz::Check(ok || !error.isEmpty(), "ok || !error.isEmpty()");
  for (const char* symbol : {"ES", "NQ", "EUR A0-FX"}) {
    std::vector<TSimTrade> trades;
    feed.Trades(symbol, -std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity(), trades);
    for (size_t i = 1; i < trades.size(); ++i)
      fuzz::Check(trades[i - 1].time <= trades[i].time, "trades[i - 1].time <= trades[i].time");
    for (const TSimTrade& t : trades)
      fuzz::Check(t.price > 0 && t.size >= 0, "t.price > 0 && t.size >= 0");
  }
  return 0;
}
