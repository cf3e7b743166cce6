/*
 * Checks how feed messages become price records. Quote and Answer build the raw bytes in wire
 * order, and Translate passes them to TranslateMessage with a record whose Kind starts at 1, so a
 * 1 afterwards means the message was ignored. Other results land outside the record, in FeedEvents
 * and StreamManager; both outlive a single test, so the fixture clears them before each one.
 */
#include <gtest/gtest.h>

#include "feeds/esignal/messages.h"
#include "platform/dbcwire.h"
#include "support/testsupport.h"

namespace {
using namespace dbcwire;

std::vector<uint8_t> Quote(uint8_t flags, int32_t last, float size)
{
  // A last of 432125 with base '2' reads as 4321.25, a price with two decimals.
  TQuoteData q{};
  q.time = 1709303400.0;   // 2024-03-01 14:30 UTC
  q.last = last;
  q.size = size;
  q.base = '2';
  q.flags = flags;
  q.bid = 10;
  q.ask = 20;
  TWriter w;
  w.Put(q);
  return w.bytes;
}

template <class R>
std::vector<uint8_t> Answer(int32_t request, int32_t error, bool last, const std::vector<R>& recs)
{
  TWriter w;
  w.Put(TAnswerHeader{request, error, uint8_t(last), uint16_t(recs.size())});
  for (const R& r : recs)
    w.Put(r);
  return w.bytes;
}

TPriceRecord Translate(int32_t type, const std::vector<uint8_t>& data)
{
  TPriceRecord rec;
  rec.Kind = 1;
  TranslateMessage(type, "ES", data.data(), data.size(), rec);
  return rec;
}

class Translation : public ::testing::Test {
protected:
  void SetUp() override
  {
    FeedEvents() = TFeedEvents();
    StreamManager().Clear();
  }
};
}  // namespace

TEST_F(Translation, QuotesTicksAndBrokenData)
{
  struct Case {
    const char* name;
    int32_t type;
    std::vector<uint8_t> data;
    int kind;
  };
  // The 11 bytes of the tick case are a whole header: request 1, error 0, last 1 and a count of 9,
  // with no records after it. The count has to be held against the length before records are read.
  const std::vector<Case> cases = {
      {"trade", kMsgQuote, Quote(kQuoteTrade, 432125, 3), 3},
      {"trade on the second quote type", kMsgQuote2, Quote(kQuoteTrade, 432125, 3), 3},
      {"quote only is ignored", kMsgQuote, Quote(kQuoteBidAsk, 432125, 3), 1},
      {"trade and quote", kMsgQuote, Quote(kQuoteTrade | kQuoteBidAsk, 432125, 3), 5},
      {"neither", kMsgQuote, Quote(0, 432125, 3), 1},
      {"short quote", kMsgQuote, std::vector<uint8_t>(5, 1), 1},
      {"tick header claims more than it holds", kMsgTicks, {1, 0, 0, 0, 0, 0, 0, 0, 1, 9, 0}, 1},
      {"unknown type", 99, Quote(kQuoteTrade, 1, 1), 1},
  };
  for (const Case& c : cases) {
    const TPriceRecord rec = Translate(c.type, c.data);
    EXPECT_EQ(rec.Kind, c.kind) << c.name;
    if (rec.Kind == 3 || rec.Kind == 5) {
      EXPECT_FLOAT_EQ(rec.Last, 4321.25f) << c.name;
      EXPECT_FLOAT_EQ(rec.Volume, 3.0f) << c.name;
      EXPECT_DOUBLE_EQ(rec.Time, EncodeDateTime(2024, 3, 1, 14, 30)) << c.name;
      EXPECT_EQ(rec.Bid, 0.0f) << c.name;   // bid and ask are switched off
      EXPECT_EQ(rec.Ask, 0.0f) << c.name;
    }
  }
}

TEST_F(Translation, TickAnswerOfThreeMessages)
{
  const double t0 = 1709303400.0;
  const std::vector<std::vector<TTickRecord>> messages = {
      {{t0, 10.0, 1, 1}, {t0 + 1, 12.0, 2, 1}},
      {{t0 + 2, 0.5, 9, 0}, {t0 + 3, 9.0, 1, 1}},   // a bid tick changes nothing
      {{t0 + 4, 11.0, 4, 1}}};
  for (size_t i = 0; i < messages.size(); ++i) {
    const TPriceRecord rec = Translate(kMsgTicks, Answer(7, 0, i + 1 == messages.size(), messages[i]));
    EXPECT_EQ(rec.Kind, 7);
    EXPECT_EQ(rec.RequestId, 7);
    // More stays 1 until the message marked as last, and TickReady is set with that one.
    EXPECT_EQ(rec.More, i + 1 < messages.size() ? 1 : 0);
    EXPECT_EQ(FeedEvents().TickReady, i + 1 == messages.size());
    // Each message yields a bar of its own ticks: the first has 10 and 12 with volume 1 + 2 = 3.
    // The second opens at 9, not at its bid tick of 0.5, and its volume is 1, with nothing carried
    // over.
    if (i == 0) {
      EXPECT_EQ(rec.Open, 10.0f);
      EXPECT_EQ(rec.High, 12.0f);
      EXPECT_EQ(rec.Close, 12.0f);
      EXPECT_EQ(rec.Volume, 3.0f);
    }
    if (i == 1) {
      EXPECT_EQ(rec.Open, 9.0f);
      EXPECT_EQ(rec.Low, 9.0f);
      EXPECT_EQ(rec.Volume, 1.0f);
    }
  }
}

TEST_F(Translation, HistoryAnswersAndServerErrors)
{
  const int64_t start = 1709303400;
  const std::vector<TBarRecord> early = {{start, 1, 2, 0.5f, 1.5f, 10}, {start + 60, 1.5f, 3, 1, 2, 11}};
  const std::vector<TBarRecord> late = {{start + 120, 2, 4, 2, 3, 12}};
  // Answers are matched by request number: 4 is dropped below because 5 is expected.
  FeedEvents().ExpectedRequest = 5;
  // Another request's answer is ignored.
  EXPECT_EQ(Translate(kMsgBars, Answer(4, 0, true, early)).Kind, 1);
  EXPECT_FALSE(FeedEvents().FileReady);
  // Arriving late part first, read back in time order.
  EXPECT_EQ(Translate(kMsgBars, Answer(5, 0, false, late)).Kind, 6);
  EXPECT_FALSE(FeedEvents().FileReady);
  // FileReady follows the last flag and not the bar times; here the final message holds the
  // earlier bars.
  EXPECT_EQ(Translate(kMsgBars, Answer(5, 0, true, early)).Kind, 6);
  EXPECT_TRUE(FeedEvents().FileReady);
  const auto recs = StreamManager().Records(StreamKey("ES", 5));
  ASSERT_EQ(recs.size(), 3u);
  for (size_t i = 0; i < 3; ++i)   // stamped with the minute's end
    EXPECT_NEAR(recs[i].Time, EncodeDateTime(2024, 3, 1, 14, 31 + int(i)), 1e-9);
  EXPECT_EQ(recs[2].Close, 3.0);

  struct Case {
    int32_t type;
    int32_t error;
    bool serverError;
    QString message;
  };
  const std::vector<Case> cases = {
      {kMsgBars, -11, true, "NO DATA"},
      {kMsgBars, -14, true, "ES : INVALID SYMBOL"},
      {kMsgBars, -15, true, "NOT ENTITLED TO THIS DATA"},
      {kMsgBars, -3, true, "ES: Bar Data Request Failed at Server.\nCheck symbol and try again."},
      {kMsgHistory2, -11, false, ""},   // history answers take -11 as data
  };
  for (const Case& c : cases) {
    // Cleared for each case, so an error or text from the row before cannot satisfy the checks.
    // This also resets the expected request, which is then set again.
    FeedEvents() = TFeedEvents();
    FeedEvents().ExpectedRequest = 9;
    const std::vector<THistRecord> none;
    // An error answer still gives Kind 6 and sets FileReady, so the request ends even without
    // data.
    EXPECT_EQ(Translate(c.type, Answer(9, c.error, true, none)).Kind, 6) << c.error;
    EXPECT_EQ(FeedEvents().ServerError, c.serverError) << c.error;
    EXPECT_TRUE(FeedEvents().FileReady) << c.error;
    EXPECT_EQ(FeedEvents().LastServerMessage, c.message) << c.error;
  }
  // Daily history: dates as yyyymmdd.
  FeedEvents().ExpectedRequest = 11;
  const std::vector<THistRecord> days = {{20240301, 1, 2, 0.5f, 1.5f, 100}};
  Translate(kMsgHistory2, Answer(11, 0, true, days));
  const auto daily = StreamManager().Records(StreamKey("ES", 11));
  ASSERT_EQ(daily.size(), 1u);
  // A daily bar keeps its date, unlike the minute bars above, which are moved to the end of their
  // minute.
  EXPECT_EQ(daily[0].Time, EncodeDate(2024, 3, 1));
}
