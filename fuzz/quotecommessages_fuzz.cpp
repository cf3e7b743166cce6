// The QuoteCom servers' byte stream as the client reads it: split into frames,
// each decoded; what decodes must stay inside its limits and encode back to
// the same message.

#include <cmath>
#include <cstdint>
#include <cstring>

#include "fuzzsupport.h"
#include "platform/quotecomwire.h"

// Feeds one input to a frame buffer in equal pieces, so a frame may straddle several appends.
// After each append the finished frames are drained and decoded, and the count limits are checked
// on every message that decodes. Record messages are also encoded, decoded again and compared
// through SameRecords.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
  fuzz::Setup();
  return 0;
}

namespace {

bool SameRecords(const std::vector<qcomwire::TRecord>& a, const std::vector<qcomwire::TRecord>& b)
{
  if (a.size() != b.size())
    return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i].date != b[i].date || a[i].time != b[i].time || a[i].readable != b[i].readable ||
        a[i].values.size() != b[i].values.size())
      return false;
    // An empty vector's data() may be null, which memcmp must not be given even for zero bytes.
    if (!a[i].values.empty() &&
        std::memcmp(a[i].values.data(), b[i].values.data(), a[i].values.size() * sizeof(double)) != 0)
      return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  // The first byte chooses how the stream arrives: whole or in small pieces.
  if (size < 1)
    return 0;
  // Gives 1 to 64 bytes, never 0, so the loop always advances: a first byte of 130 gives 1 + 2 =
  // 3.
  const size_t piece = 1 + data[0] % 64;
  qcomwire::TFrameBuffer frames;
  std::vector<uint8_t> body;
  for (size_t at = 1; at < size; at += piece) {
    frames.Append(data + at, std::min(piece, size - at));
    while (frames.Next(body)) {
      fuzz::Check(body.size() <= dbcwire::kMaxFrame, "body.size() <= kMaxFrame");
      qcomwire::TMessage m;
      // A body that does not decode is no failure; the frames after it are still read.
      if (!qcomwire::Decode(body.data(), body.size(), m))
        continue;
      fuzz::Check(m.columns.size() <= qcomwire::kMaxColumns, "columns within the limit");
      fuzz::Check(m.records.size() <= qcomwire::kMaxRecords, "records within the limit");
      fuzz::Check(m.fields.size() <= qcomwire::kMaxFields, "fields within the limit");
      if (m.op == qcomwire::msRecords) {
        const size_t columns = m.records.empty() ? 0 : m.records[0].values.size();
        for (const qcomwire::TRecord& r : m.records)
          fuzz::Check(r.values.size() == columns, "every record has the message's columns");
        // With no records there is no first row to take the column count from.
        if (!m.records.empty()) {
          const dbcwire::TWriter again = qcomwire::Records(m.handle, m.number, m.records, columns);
          qcomwire::TMessage back;
          fuzz::Check(qcomwire::Decode(again.bytes.data(), again.bytes.size(), back), "records encode back");
          fuzz::Check(back.number == m.number && SameRecords(back.records, m.records), "records round trip");
        }
      }
      if (m.op == qcomwire::msRecordChange) {
        fuzz::Check(m.records.size() == 1 && m.number2 >= 1, "one changed record with its number");
      }
    }
    if (frames.Broken())
      break;
  }
  return 0;
}
