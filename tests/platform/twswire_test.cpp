// The trading workstation link's messages: what each side writes reads back
// the same, damaged bodies are refused, a stream is cut into its frames.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/twswire.h"

using namespace twswire;

namespace {

// A historical bar with the date in text. Only date and close vary: the date gives the end marker
// or tells bars apart, the close lets a test slip in NaN or infinity.
TEvent Bar(const std::string& date, double close)
{
  TEvent e;
  e.op = evHistoricalData;
  e.id = 7;
  e.text = date;
  e.open = 10.25;
  e.high = 11;
  e.low = 9.5;
  e.close = close;
  e.volume = 1200;
  e.barCount = 3;
  e.wap = 10.4;
  e.hasGaps = 0;
  return e;
}

}  // namespace

TEST(TwsWire, EveryEventReadsBackAsWritten)
{
  std::vector<TEvent> events;
  {
    TEvent e;
    e.op = evConnected;
    e.text = "20240306  10:00:10 EST";
    events.push_back(e);
  }
  events.push_back(Bar("20240306  10:00:00", 10.75));
  // The end of the history uses the same operation as a bar and is known only by the finished-
  // text.
  events.push_back(Bar("finished-20240305  10:00:10-20240306  10:00:10", -1));
  {
    TEvent e;
    e.op = evTickPrice;
    e.id = 9;
    e.tickType = 4;
    e.price = 101.5;
    e.canAutoExecute = 1;
    events.push_back(e);
    // Starts afresh for each event. A price of 101.5 left over in the size event would fail the
    // comparison below if that operation does not carry a price.
    e = TEvent{};
    e.op = evTickSize;
    e.id = 9;
    e.tickType = 5;
    e.size = 300;
    events.push_back(e);
    e = TEvent{};
    e.op = evErrMsg;
    e.id = 3;
    e.code = 200;
    e.text = "No security definition has been found for the request";
    events.push_back(e);
    e = TEvent{};
    e.op = evContractDetails;
    e.text = "IBM STK SMART";
    events.push_back(e);
  }
  // One list of checks serves all operations, so a field that an operation leaves out must come
  // back with its default value.
  for (const TEvent& e : events) {
    const std::vector<uint8_t> body = EncodeEvent(e);
    TEvent back;
    ASSERT_TRUE(DecodeEvent(body.data(), body.size(), back)) << int(e.op);
    EXPECT_EQ(back.op, e.op);
    EXPECT_EQ(back.id, e.id);
    EXPECT_EQ(back.text, e.text);
    EXPECT_EQ(back.close, e.close);
    EXPECT_EQ(back.high, e.high);
    EXPECT_EQ(back.volume, e.volume);
    EXPECT_EQ(back.price, e.price);
    EXPECT_EQ(back.tickType, e.tickType);
    EXPECT_EQ(back.size, e.size);
    EXPECT_EQ(back.code, e.code);
  }
}

TEST(TwsWire, RequestsReadBackAsWritten)
{
  TRequest h;
  h.op = rqHistorical;
  // Filled by position, so the order of the members in the struct matters; the leading 12 is the
  // request's id.
  h.history = {12, "IBM", "STK", "SMART", "USD", "20240306 10:00:10", "1 D", "5 mins", "MIDPOINT", 1, 1};
  TRequest m;
  m.op = rqMarketData;
  m.market = {12, "IBM", "STK", "SMART", "SUPERSOES", "USD", "100,101,104,106,162,165,221,225", 0};
  TRequest c;
  c.op = rqClock;
  // Seconds since 1970: 2024-03-06 10:00:10 UTC.
  c.clock = 1709719210;
  TRequest x;
  x.op = rqCancelMarketData;
  x.id = 12;
  for (const TRequest& q : {h, m, c, x}) {
    const std::vector<uint8_t> body = EncodeRequest(q);
    TRequest back;
    ASSERT_TRUE(DecodeRequest(body.data(), body.size(), back)) << int(q.op);
    EXPECT_EQ(back.op, q.op);
    EXPECT_EQ(back.clock, q.clock);
    EXPECT_EQ(back.history.barSize, q.history.barSize);
    EXPECT_EQ(back.history.endDateTime, q.history.endDateTime);
    EXPECT_EQ(back.history.formatDate, q.history.formatDate);
    EXPECT_EQ(back.market.primaryExchange, q.market.primaryExchange);
    EXPECT_EQ(back.market.genericTicks, q.market.genericTicks);
    // The history and market requests carry their id inside their own part, and q.id was never set
    // for them. Decoding must still put that 12 into back.id. The cancel request has only q.id,
    // and the clock request is left out.
    if (q.op != rqClock)
      EXPECT_EQ(back.id, q.op == rqHistorical ? 12 : q.op == rqMarketData ? 12 : q.id);
  }
}

TEST(TwsWire, DamagedEventBodiesAreRefused)
{
  const std::vector<uint8_t> good = EncodeEvent(Bar("20240306  10:00:00", 10.75));
  // The smallest damage in each direction, one byte short and one byte over: a body must be used
  // up exactly.
  std::vector<uint8_t> truncated(good.begin(), good.end() - 1);
  std::vector<uint8_t> longer = good;
  longer.push_back(0);
  std::vector<uint8_t> unknown = good;
  unknown[0] = 99;
  std::vector<uint8_t> textPastEnd = good;
  // The operation takes byte 0 and the id bytes 1 to 4, so the length starts at 5. Read low byte
  // first, it is now at least 65535, far beyond the body.
  textPastEnd[5] = 0xff;   // the date's length
  textPastEnd[6] = 0xff;
  // Encoding lets NaN and infinity through; it is decoding that refuses them.
  const std::vector<uint8_t> nan = EncodeEvent(Bar("20240306  10:00:00", std::numeric_limits<double>::quiet_NaN()));
  const std::vector<uint8_t> inf = EncodeEvent(Bar("20240306  10:00:00", std::numeric_limits<double>::infinity()));
  TEvent tick;
  tick.op = evTickPrice;
  tick.price = -std::numeric_limits<double>::infinity();
  const std::vector<uint8_t> badTick = EncodeEvent(tick);
  struct Case { const char* what; std::vector<uint8_t> body; };
  const Case cases[] = {{"empty", {}}, {"op alone", {evHistoricalData}}, {"truncated", truncated},
                        {"a byte too many", longer}, {"unknown op", unknown}, {"text past the end", textPastEnd},
                        {"NaN close", nan}, {"infinite close", inf}, {"infinite tick", badTick}};
  for (const Case& c : cases) {
    TEvent e;
    EXPECT_FALSE(DecodeEvent(c.body.data(), c.body.size(), e)) << c.what;
  }
  TEvent e;
  // The undamaged body still decodes, so the refusals above come from the damage and not from the
  // sample.
  EXPECT_TRUE(DecodeEvent(good.data(), good.size(), e));
}

TEST(TwsWire, SplitterYieldsFramesFromAnyCutAndRefusesHugeLengths)
{
  std::vector<uint8_t> stream;
  std::vector<std::vector<uint8_t>> bodies;
  for (int i = 0; i < 5; ++i) {
    // Each body has its own minute and close, 10:00 with 10 up to 10:04 with 14, so a lost,
    // doubled or swapped frame shows in the comparison.
    bodies.push_back(EncodeEvent(Bar("20240306  10:0" + std::to_string(i) + ":00", 10 + i)));
    const std::vector<uint8_t> f = Frame(bodies.back());
    stream.insert(stream.end(), f.begin(), f.end());
  }
  for (size_t piece : {size_t(1), size_t(3), size_t(17), stream.size()}) {
    TFrameSplitter s;
    std::vector<std::vector<uint8_t>> got;
    std::vector<uint8_t> body;
    for (size_t at = 0; at < stream.size(); at += piece) {
      // The last piece may be shorter than the rest, and min keeps it inside the stream.
      s.Append(stream.data() + at, std::min(piece, stream.size() - at));
      // One piece can complete several frames, and the whole stream at once completes all five, so
      // Next is called until it has no further body.
      while (s.Next(body) == TFrameSplitter::frBody)
        got.push_back(body);
    }
    EXPECT_EQ(got, bodies) << piece;
    EXPECT_EQ(s.Pending(), 0u);
  }
  TFrameSplitter s;
  const uint8_t huge[] = {0xff, 0xff, 0xff, 0x7f, 1, 2};
  s.Append(huge, sizeof huge);
  std::vector<uint8_t> body;
  // Broken has to be told apart from waiting for more bytes: only the length and two bytes are in,
  // and that is enough to refuse.
  EXPECT_EQ(s.Next(body), TFrameSplitter::frBroken);
}

// A missing or unreadable number counts as 1, as in "hour" and "x hours", but a number below 1 or
// too large for an int is refused. The unit is required, may be in capitals and must be the last
// word; "minutes" is not among the accepted spellings.
TEST(TwsWire, BarSizesTakeSingularOrPluralUnits)
{
  struct Case { const char* text; bool ok; int count; TBarUnit unit; };
  const Case cases[] = {
      {"1 sec", true, 1, buSeconds},   {"30 secs", true, 30, buSeconds},   {"1 min", true, 1, buMinutes},
      {"5 mins", true, 5, buMinutes},  {"1 hour", true, 1, buHours},       {"2 hours", true, 2, buHours},
      {"1 day", true, 1, buDays},      {"3 days", true, 3, buDays},        {"1 week", true, 1, buWeeks},
      {"2 weeks", true, 2, buWeeks},   {"1 month", true, 1, buMonths},     {"6 months", true, 6, buMonths},
      {"  15   MINS ", true, 15, buMinutes}, {"hour", true, 1, buHours}, {"x hours", true, 1, buHours},
      {"2 fortnights", false, 0, buMinutes}, {"5", false, 0, buMinutes}, {"", false, 0, buMinutes},
      {"0 mins", false, 0, buMinutes}, {"-5 mins", false, 0, buMinutes}, {"5 mins extra", false, 0, buMinutes},
      {"5 minutes", false, 0, buMinutes}, {"99999999999 mins", false, 0, buMinutes},
  };
  for (const Case& c : cases) {
    TBarSize s;
    ASSERT_EQ(ParseBarSize(c.text, s), c.ok) << c.text;
    // For refused texts the count and unit in the table are only fillers, so they are not
    // compared.
    if (!c.ok)
      continue;
    EXPECT_EQ(s.count, c.count) << c.text;
    EXPECT_EQ(s.unit, c.unit) << c.text;
  }
}
