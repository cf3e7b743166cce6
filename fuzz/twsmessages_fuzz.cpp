// The trading workstation's byte stream as the control reads it: cut into
// frames, each decoded as an event (and as a request, the simulator's side);
// what decodes must encode back to the same bytes, bar dates must read as
// real dates and bar sizes as positive counts.

#include <cmath>
#include <cstdint>

#include "core/time/datetime.h"
#include "feeds/ib/barspan.h"
#include "feeds/ib/ibconnection.h"
#include "fuzzsupport.h"
#include "platform/twswire.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
  fuzz::Setup();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  twswire::TFrameSplitter splitter;
  // Two pieces, so a frame cut over reads is exercised too.
  const size_t half = size / 2;
  splitter.Append(data, half);
  std::vector<uint8_t> body;
  for (int round = 0; round < 2; ++round) {
    for (;;) {
      const twswire::TFrameSplitter::TResult r = splitter.Next(body);
      if (r != twswire::TFrameSplitter::frBody)
        break;
      fuzz::Check(body.size() <= twswire::kMaxBody, "body within the limit");
      twswire::TEvent e;
      if (twswire::DecodeEvent(body.data(), body.size(), e)) {
        fuzz::Check(twswire::EncodeEvent(e) == body, "event encodes back to its bytes");
        if (e.op == twswire::evHistoricalData) {
          fuzz::Check(std::isfinite(e.close) && std::isfinite(e.open), "finite prices");
          TDateTime d = 0;
          if (ParseIBBarDate(QString::fromStdString(e.text), d))
            fuzz::Check(std::isfinite(d) && d > 0, "a real date");
        }
        if (e.op == twswire::evTickPrice)
          fuzz::Check(std::isfinite(e.price), "finite tick");
      }
      twswire::TRequest q;
      if (twswire::DecodeRequest(body.data(), body.size(), q)) {
        fuzz::Check(twswire::EncodeRequest(q) == body, "request encodes back to its bytes");
        TIBBarSpan span;
        if (ParseIBInterval(QString::fromStdString(q.history.barSize), span)) {
          fuzz::Check(span.count >= 1, "a positive count");
          fuzz::Check(span.SpanEnd(45357.5) > 45357.5, "a span ends after its start");
        }
      }
    }
    if (round == 0)
      splitter.Append(data + half, size - half);
  }
  return 0;
}
