/*
 * Tests TMessageHandler as a ring buffer between code that adds numbered messages and code that
 * takes them. Add packs a number into the message bytes and Value unpacks it, so loss and order
 * show in the numbers. The constructor's flag picks what a full buffer does: drop the oldest
 * message with a log line, or hold the writer until there is room or Stop is called.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <thread>

#include "feeds/esignal/dbc.h"
#include "support/testsupport.h"

namespace {
void Add(TMessageHandler& h, int32_t n)
{
  const uint8_t data[4] = {uint8_t(n), uint8_t(n >> 8), uint8_t(n >> 16), uint8_t(n >> 24)};
  h.AddMessage(6, QStringLiteral("ES"), data, 4);
}

int32_t Value(const TMessageBlock& b)
{
  return int32_t(b.data[0] | b.data[1] << 8 | b.data[2] << 16 | b.data[3] << 24);
}

int OverrunLines(const TLogCapture& log)
{
  int n = 0;
  for (const auto& l : log.Lines())
    n += l.text.startsWith("*Overrun* ") ? 1 : 0;
  return n;
}
}  // namespace

TEST(RingBuffer, CapacityThreeKeepsTheTwoNewestAndLogsEachOverrun)
{
  TLogCapture log;
  TMessageHandler h(3, false);
  for (int i = 1; i <= 5; ++i) {
    Add(h, i);
    QCoreApplication::processEvents();
    // Capacity 3 holds two messages, so the third add is the first overrun: 0, 0, 1, 2 and 3 lines
    // after messages 1 to 5.
    EXPECT_EQ(OverrunLines(log), std::max(0, i - 2)) << "after message " << i;
  }
  EXPECT_EQ(h.Pending(), 2);
  TMessageBlock b;
  ASSERT_TRUE(h.TakeMessage(b));
  EXPECT_EQ(Value(b), 4);
  ASSERT_TRUE(h.TakeMessage(b));
  EXPECT_EQ(Value(b), 5);
  EXPECT_FALSE(h.TakeMessage(b));
  EXPECT_EQ(h.Pending(), 0);
}

// A lossless buffer (the history connection's) against a reader: every message
// once and in order, however slowly it is drained.
TEST(RingBuffer, LosslessWriterThreadAgainstReader)
{
  for (const int delayEvery : {0, 97}) {
    TMessageHandler h(3, true);
    constexpr int kCount = 20000;
    std::thread writer([&h] {
      for (int i = 1; i <= kCount; ++i)
        Add(h, i);
    });
    int expected = 1;
    TMessageBlock b;
    while (expected <= kCount) {
      if (h.TakeMessage(b)) {
        ASSERT_EQ(Value(b), expected);
        ++expected;
        // A delayEvery of 0 skips the modulo, which would otherwise divide by zero.
        if (delayEvery && expected % delayEvery == 0)
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    }
    writer.join();
    EXPECT_FALSE(h.TakeMessage(b));
  }
}

TEST(RingBuffer, StopReleasesAWaitingWriter)
{
  TMessageHandler h(3, true);
  Add(h, 1);
  Add(h, 2);
  // Starts as true, so a false after the join can only come from AddMessage.
  bool added = true;
  std::thread writer([&] {
    const uint8_t d[1] = {3};
    added = h.AddMessage(6, "ES", d, 1);
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  h.Stop();
  writer.join();
  EXPECT_FALSE(added);
  EXPECT_EQ(h.Pending(), 2);
}
