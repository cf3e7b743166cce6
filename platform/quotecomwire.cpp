/*
 * Turns messages into frame bodies and back. The encoders write their members in the order in
 * which Decode reads them, and nothing in a body names them, so both sides must change together.
 * Received bytes pass through TFrameBuffer, which cuts out whole bodies, and then through Decode,
 * which checks counts and record numbers before they are used as sizes or indexes.
 */
#include "platform/quotecomwire.h"

namespace qcomwire {

using dbcwire::TReader;
using dbcwire::TWriter;

namespace {

// Takes room for columns values before reading them, so the caller must have bounded that number.
// The one test of r.ok at the end stands for all the reads.
bool GetRecord(TReader& r, size_t columns, TRecord& rec)
{
  rec.date = r.Get<int32_t>();
  rec.time = r.Get<int32_t>();
  rec.readable = r.Get<uint32_t>();
  rec.values.resize(columns);
  for (double& v : rec.values)
    v = r.Get<double>();
  return r.ok;
}

// "A,,B" gives three names with an empty one in the middle, and "A," gives "A" and an empty one.
// Empty text needs its own test, or it would give one empty name instead of none.
std::vector<std::string> SplitColumns(const std::string& text)
{
  std::vector<std::string> out;
  size_t start = 0;
  while (start <= text.size() && !text.empty()) {
    const size_t comma = text.find(',', start);
    out.push_back(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (comma == std::string::npos)
      break;
    start = comma + 1;
  }
  return out;
}

}  // namespace

// Writes 12 + 8 * columns bytes whatever r.values holds: missing values go out as 0.0, surplus
// ones are left out. Decode's size check relies on this.
void PutRecord(TWriter& w, const TRecord& r, size_t columns)
{
  w.Put<int32_t>(r.date);
  w.Put<int32_t>(r.time);
  w.Put<uint32_t>(r.readable);
  for (size_t i = 0; i < columns; ++i)
    w.Put<double>(i < r.values.size() ? r.values[i] : 0.0);
}

// Names are joined with commas, so a name containing one would come back as two columns.
TWriter Opened(int32_t handle, bool ok, const std::string& symbolText, int32_t priceType,
               const std::vector<std::string>& columns)
{
  TWriter w;
  w.Put<uint8_t>(msOpened);
  w.Put<int32_t>(handle);
  w.Put<uint8_t>(ok ? 1 : 0);
  w.PutStr(symbolText);
  w.Put<int32_t>(priceType);
  std::string joined;
  for (size_t i = 0; i < columns.size(); ++i)
    joined += (i ? "," : "") + columns[i];
  w.PutStr(joined);
  return w;
}

// The column count travels as one byte. Decode refuses more than kMaxRecords, so a longer set must
// go out in several blocks, each starting where the last ended.
TWriter Records(int32_t handle, int32_t first, const std::vector<TRecord>& records, size_t columns)
{
  TWriter w;
  w.Put<uint8_t>(msRecords);
  w.Put<int32_t>(handle);
  w.Put<int32_t>(first);
  w.Put<uint8_t>(uint8_t(columns));
  w.Put<uint32_t>(uint32_t(records.size()));
  for (const TRecord& r : records)
    PutRecord(w, r, columns);
  return w;
}

// param2 is the record's number and must be at least 1, or Decode refuses the message.
TWriter RecordChange(int32_t handle, int32_t param1, int32_t param2, const TRecord& r, size_t columns)
{
  TWriter w;
  w.Put<uint8_t>(msRecordChange);
  w.Put<int32_t>(handle);
  w.Put<int32_t>(param1);
  w.Put<int32_t>(param2);
  w.Put<uint8_t>(uint8_t(columns));
  PutRecord(w, r, columns);
  return w;
}

// The count travels in 16 bits and Decode accepts at most kMaxFields; a longer list must be split.
TWriter SnapFields(int32_t handle, const std::vector<TField>& fields)
{
  TWriter w;
  w.Put<uint8_t>(msSnapFields);
  w.Put<int32_t>(handle);
  w.Put<uint16_t>(uint16_t(fields.size()));
  for (const TField& f : fields) {
    w.Put<int32_t>(f.field);
    w.Put<int32_t>(f.type);
    w.Put<double>(f.value);
    w.PutStr(f.text);
  }
  return w;
}

// Fills out as it reads, so out may be half set on false and is to be used only on true.
bool Decode(const uint8_t* body, size_t size, TMessage& out)
{
  out = TMessage();
  TReader r(body, size);
  out.op = r.Get<uint8_t>();
  if (!r.ok)
    return false;
  switch (out.op) {
  case msState:
    out.number = r.Get<int32_t>();
    break;
  case msServer:
    out.text = r.GetStr();
    out.number = r.Get<int32_t>();
    break;
  case msStatusText:
    out.text = r.GetStr();
    break;
  case msBetterServer:
  case msReady:
    break;
  case msOpened: {
    out.handle = r.Get<int32_t>();
    out.flag = r.Get<uint8_t>() != 0;
    out.text = r.GetStr();
    out.number2 = r.Get<int32_t>();
    out.columns = SplitColumns(r.GetStr());
    if (out.columns.size() > kMaxColumns)
      return false;
    break;
  }
  case msRequestAck:
    out.handle = r.Get<int32_t>();
    out.number = r.Get<int32_t>();
    break;
  case msLoading:
    out.handle = r.Get<int32_t>();
    out.flag = r.Get<uint8_t>() != 0;
    break;
  case msRecords: {
    out.handle = r.Get<int32_t>();
    out.number = r.Get<int32_t>();
    const uint8_t columns = r.Get<uint8_t>();
    const uint32_t count = r.Get<uint32_t>();
    if (!r.ok || columns > kMaxColumns || count > kMaxRecords)
      return false;
    // Each record needs 12 bytes and 8 a column: a count the body cannot hold is refused before any room is taken.
    const size_t each = 12 + size_t(columns) * 8;
    // The 14 bytes are operation, handle, first number, column count and record count: 1 + 4 + 4 +
    // 1 + 4. With 5 columns a record takes 52 bytes, so 100 records need 5214.
    if (size < 14 + size_t(count) * each)
      return false;
    // A first number of at least 1 lets Dispatch use first - 1 as an index. The sum is made in 64
    // bits so that the last number can be checked against the 32-bit range without overflowing.
    if (out.number < 1 || int64_t(out.number) + count - 1 > INT32_MAX)
      return false;
    out.records.resize(count);
    for (TRecord& rec : out.records)
      if (!GetRecord(r, columns, rec))
        return false;
    break;
  }
  case msRecordChange: {
    out.handle = r.Get<int32_t>();
    out.number = r.Get<int32_t>();
    out.number2 = r.Get<int32_t>();
    const uint8_t columns = r.Get<uint8_t>();
    if (!r.ok || columns > kMaxColumns || out.number2 < 1)
      return false;
    out.records.resize(1);
    if (!GetRecord(r, columns, out.records[0]))
      return false;
    break;
  }
  case msSnapOpened:
    out.handle = r.Get<int32_t>();
    out.flag = r.Get<uint8_t>() != 0;
    out.text = r.GetStr();
    break;
  case msSnapFields: {
    out.handle = r.Get<int32_t>();
    const uint16_t count = r.Get<uint16_t>();
    if (!r.ok || count > kMaxFields)
      return false;
    out.fields.resize(count);
    for (TField& f : out.fields) {
      f.field = r.Get<int32_t>();
      f.type = r.Get<int32_t>();
      f.value = r.Get<double>();
      f.text = r.GetStr();
    }
    break;
  }
  // Client operations end here too, as only server messages are decoded.
  default:
    return false;
  }
  return r.ok;
}

// at_ marks where the unread bytes begin; when all are consumed, the buffer starts again from the
// front without moving anything.
void TFrameBuffer::Append(const uint8_t* data, size_t size)
{
  if (broken_)
    return;
  if (at_ > 0 && at_ == in_.size()) {
    in_.clear();
    at_ = 0;
  }
  in_.insert(in_.end(), data, data + size);
}

bool TFrameBuffer::Next(std::vector<uint8_t>& body)
{
  if (broken_ || in_.size() - at_ < 4)
    return false;
  uint32_t len = 0;
  // Copied because the length may lie at an unaligned place; it is read in the machine's own byte
  // order.
  std::memcpy(&len, in_.data() + at_, 4);
  // After an impossible length the start of the next frame cannot be found, so the stream stays
  // broken.
  if (len > dbcwire::kMaxFrame) {
    broken_ = true;
    return false;
  }
  if (in_.size() - at_ - 4 < len)
    return false;
  body.assign(in_.begin() + long(at_ + 4), in_.begin() + long(at_ + 4 + len));
  at_ += 4 + size_t(len);
  // Compact once the consumed part dominates.
  if (at_ > 65536 && at_ * 2 > in_.size()) {
    // With 70000 of 100000 bytes consumed, the last 30000 move to the front; with 70000 of 200000
    // nothing moves yet. So fewer bytes are moved than were consumed.
    in_.erase(in_.begin(), in_.begin() + long(at_));
    at_ = 0;
  }
  return true;
}

}  // namespace qcomwire
