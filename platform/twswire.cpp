/*
 * Turns the link's events and requests into bytes and back, puts a length before them, cuts a
 * received stream into bodies and reads bar size texts. A body begins with a one-byte op that
 * settles which fields follow, so an encoder and its decoder must name the same fields in the same
 * order. The decoders count the bytes their fields take and accept a body only if that is its
 * exact size. TFrameSplitter keeps received bytes between calls: after Append(), Next() is called
 * until it no longer returns frBody.
 */
#include "platform/twswire.h"

#include <cctype>
#include <cmath>
#include <cstring>

#include "platform/dbcwire.h"

namespace twswire {

namespace {

using dbcwire::TReader;
using dbcwire::TWriter;

bool Finite(double v)
{
  return std::isfinite(v);
}

}  // namespace

std::vector<uint8_t> EncodeEvent(const TEvent& e)
{
  TWriter w;
  w.Put<uint8_t>(e.op);
  switch (e.op) {
  case evConnected:
  case evContractDetails:
    w.PutStr(e.text);
    break;
  case evHistoricalData:
    w.Put<int32_t>(e.id);
    w.PutStr(e.text);
    w.Put<double>(e.open);
    w.Put<double>(e.high);
    w.Put<double>(e.low);
    w.Put<double>(e.close);
    w.Put<int32_t>(e.volume);
    w.Put<int32_t>(e.barCount);
    w.Put<double>(e.wap);
    w.Put<int32_t>(e.hasGaps);
    break;
  case evTickPrice:
    w.Put<int32_t>(e.id);
    w.Put<int32_t>(e.tickType);
    w.Put<double>(e.price);
    w.Put<int32_t>(e.canAutoExecute);
    break;
  case evTickSize:
    w.Put<int32_t>(e.id);
    w.Put<int32_t>(e.tickType);
    w.Put<int32_t>(e.size);
    break;
  case evErrMsg:
    w.Put<int32_t>(e.id);
    w.Put<int32_t>(e.code);
    w.PutStr(e.text);
    break;
  // An op not listed leaves a body of one byte, which DecodeEvent() refuses.
  default:
    break;
  }
  return w.bytes;
}

bool DecodeEvent(const uint8_t* data, size_t size, TEvent& e)
{
  // Cleared first, so nothing of an earlier event shows through. On false e may be partly filled
  // and must not be used.
  e = TEvent{};
  if (!data || size == 0 || size > kMaxBody)
    return false;
  TReader r(data, size);
  e.op = r.Get<uint8_t>();
  size_t used = 1;
  switch (e.op) {
  case evConnected:
  case evContractDetails:
    e.text = r.GetStr();
    // A string takes two bytes besides its characters: a welcome with "abc" is 1 + 2 + 3 = 6 bytes
    // long.
    used += 2 + e.text.size();
    break;
  case evHistoricalData:
    e.id = r.Get<int32_t>();
    e.text = r.GetStr();
    e.open = r.Get<double>();
    e.high = r.Get<double>();
    e.low = r.Get<double>();
    e.close = r.Get<double>();
    e.volume = r.Get<int32_t>();
    e.barCount = r.Get<int32_t>();
    e.wap = r.Get<double>();
    e.hasGaps = r.Get<int32_t>();
    // In the order of the fields: id, text, four prices, volume, bar count, wap and the gap flag.
    // With a date of 8 characters this adds 66, which makes a body of 67 bytes.
    used += 4 + 2 + e.text.size() + 4 * 8 + 4 + 4 + 8 + 4;
    // One NaN or infinite value refuses the whole bar, so OnHistoricalData gets finite prices
    // only.
    if (r.ok && !(Finite(e.open) && Finite(e.high) && Finite(e.low) && Finite(e.close) && Finite(e.wap)))
      return false;
    break;
  case evTickPrice:
    e.id = r.Get<int32_t>();
    e.tickType = r.Get<int32_t>();
    e.price = r.Get<double>();
    e.canAutoExecute = r.Get<int32_t>();
    used += 4 + 4 + 8 + 4;
    if (r.ok && !Finite(e.price))
      return false;
    break;
  case evTickSize:
    e.id = r.Get<int32_t>();
    e.tickType = r.Get<int32_t>();
    e.size = r.Get<int32_t>();
    used += 12;
    break;
  case evErrMsg:
    e.id = r.Get<int32_t>();
    e.code = r.Get<int32_t>();
    e.text = r.GetStr();
    used += 4 + 4 + 2 + e.text.size();
    break;
  default:
    return false;
  }
  // The size test also refuses surplus bytes: a tick size is 1 + 12 = 13 bytes, and a body of 14
  // fails.
  return r.ok && used == size;
}

std::vector<uint8_t> EncodeRequest(const TRequest& q)
{
  TWriter w;
  w.Put<uint8_t>(q.op);
  switch (q.op) {
  case rqConnect:
  case rqCancelHistorical:
  case rqCancelMarketData:
    w.Put<int32_t>(q.id);
    break;
  case rqClock:
    w.Put<int64_t>(q.clock);
    break;
  case rqHistorical: {
    const THistoricalRequest& h = q.history;
    w.Put<int32_t>(h.id);
    // The order of this list is the order on the wire; DecodeRequest() repeats it, and a field
    // added or moved must change in both.
    for (const std::string* s : {&h.symbol, &h.secType, &h.exchange, &h.currency, &h.endDateTime, &h.duration,
                                 &h.barSize, &h.whatToShow})
      w.PutStr(*s);
    w.Put<int32_t>(h.useRTH);
    w.Put<int32_t>(h.formatDate);
    break;
  }
  case rqMarketData: {
    const TMarketDataRequest& m = q.market;
    w.Put<int32_t>(m.id);
    for (const std::string* s : {&m.symbol, &m.secType, &m.exchange, &m.primaryExchange, &m.currency,
                                 &m.genericTicks})
      w.PutStr(*s);
    w.Put<int32_t>(m.snapshot);
    break;
  }
  default:
    break;
  }
  return w.bytes;
}

bool DecodeRequest(const uint8_t* data, size_t size, TRequest& q)
{
  // As with events, q is cleared first and counts only when the result is true.
  q = TRequest{};
  if (!data || size == 0 || size > kMaxBody)
    return false;
  TReader r(data, size);
  q.op = r.Get<uint8_t>();
  size_t used = 1;
  switch (q.op) {
  case rqConnect:
  case rqCancelHistorical:
  case rqCancelMarketData:
    q.id = r.Get<int32_t>();
    used += 4;
    break;
  case rqClock:
    q.clock = r.Get<int64_t>();
    used += 8;
    break;
  case rqHistorical: {
    THistoricalRequest& h = q.history;
    h.id = r.Get<int32_t>();
    used += 4;
    for (std::string* s : {&h.symbol, &h.secType, &h.exchange, &h.currency, &h.endDateTime, &h.duration,
                           &h.barSize, &h.whatToShow}) {
      *s = r.GetStr();
      used += 2 + s->size();
    }
    h.useRTH = r.Get<int32_t>();
    h.formatDate = r.Get<int32_t>();
    used += 8;
    // The id travels once, inside the history part. The copy lets a receiver find it in q.id, as
    // it does for a cancel.
    q.id = h.id;
    break;
  }
  case rqMarketData: {
    TMarketDataRequest& m = q.market;
    m.id = r.Get<int32_t>();
    used += 4;
    for (std::string* s : {&m.symbol, &m.secType, &m.exchange, &m.primaryExchange, &m.currency, &m.genericTicks}) {
      *s = r.GetStr();
      used += 2 + s->size();
    }
    m.snapshot = r.Get<int32_t>();
    used += 4;
    q.id = m.id;
    break;
  }
  default:
    return false;
  }
  return r.ok && used == size;
}

std::vector<uint8_t> Frame(const std::vector<uint8_t>& body)
{
  // The length counts the body alone, so a body of 5 bytes becomes a frame of 9. It is copied in
  // the host's byte order, and TFrameSplitter::Next() reads it the same way.
  const uint32_t n = uint32_t(body.size());
  std::vector<uint8_t> f(4 + body.size());
  std::memcpy(f.data(), &n, 4);
  if (!body.empty())
    std::memcpy(f.data() + 4, body.data(), body.size());
  return f;
}

void TFrameSplitter::Append(const uint8_t* data, size_t size)
{
  // Used bytes are removed only once they make up half the buffer, which keeps the moving of the
  // rest cheap: with 60 of 100 used, 40 are moved; with 10 of 100 used, nothing is.
  if (start_ > 0 && start_ >= buffer_.size() / 2) {
    buffer_.erase(buffer_.begin(), buffer_.begin() + std::ptrdiff_t(start_));
    start_ = 0;
  }
  buffer_.insert(buffer_.end(), data, data + size);
}

TFrameSplitter::TResult TFrameSplitter::Next(std::vector<uint8_t>& body)
{
  if (Pending() < 4)
    return frMore;
  uint32_t n = 0;
  std::memcpy(&n, buffer_.data() + start_, 4);
  // Tested before waiting for the body, so a huge length does not make the buffer grow towards it.
  // start_ stays put, and further calls return frBroken again.
  if (n > kMaxBody)
    return frBroken;
  // start_ still points at the length, so the next call after an Append() reads it again.
  if (Pending() < 4 + size_t(n))
    return frMore;
  body.assign(buffer_.begin() + std::ptrdiff_t(start_ + 4), buffer_.begin() + std::ptrdiff_t(start_ + 4 + n));
  start_ += 4 + n;
  // With everything used the buffer is emptied at once, with nothing to move.
  if (start_ == buffer_.size()) {
    buffer_.clear();
    start_ = 0;
  }
  return frBody;
}

// Accepts a unit with or without a count before it, in any case and spacing: " 5  Mins " gives 5
// and buMinutes. A unit alone keeps the count that a new TBarSize has. size is written only on
// success.
bool ParseBarSize(const std::string& text, TBarSize& size)
{
  std::vector<std::string> words;
  std::string word;
  for (char c : text) {
    if (std::isspace(static_cast<unsigned char>(c))) {
      if (!word.empty())
        words.push_back(word);
      word.clear();
    } else {
      word += char(std::tolower(static_cast<unsigned char>(c)));
    }
  }
  if (!word.empty())
    words.push_back(word);
  if (words.empty() || words.size() > 2)
    return false;
  TBarSize s;
  const std::string& unit = words.back();
  if (words.size() == 2) {
    const std::string& count = words.front();
    bool digits = true;
    for (char c : count)
      digits = digits && c >= '0' && c <= '9';
    // Tells a malformed number from a plain word: "-5" and "1.5" are refused, while a word such as
    // "one" leaves the count at its default.
    const bool numeric = std::isdigit(static_cast<unsigned char>(count[0])) || count[0] == '-' || count[0] == '+';
    // Nine digits reach at most 999999999, which fits an int, so std::stoi cannot throw here.
    if (digits && count.size() <= 9)
      s.count = std::stoi(count);
    else if (numeric)
      return false;   // signed, fractional or too large: not a count of bars
  }
  // Refuses "0 min", which passes the digit test.
  if (s.count < 1)
    return false;
  struct TName { const char* singular; TBarUnit unit; };
  static const TName kNames[] = {{"sec", buSeconds}, {"min", buMinutes}, {"hour", buHours},
                                 {"day", buDays},    {"week", buWeeks},  {"month", buMonths}};
  for (const TName& n : kNames) {
    // The plural is not tied to the count: "1 mins" and "5 min" both pass.
    if (unit == n.singular || unit == std::string(n.singular) + "s") {
      s.unit = n.unit;
      size = s;
      return true;
    }
  }
  return false;
}

}  // namespace twswire
