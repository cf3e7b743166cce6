/*
 * Checks what the program does when a feed cannot or may not be connected, and how a stored number
 * becomes a feed kind. The connection tests swap in a message box responder that records each
 * request and answers it, call the connect function, and put the previous responder back before
 * judging the record.
 */
#include <gtest/gtest.h>

#include "core/log/messagebox.h"
#include "feeds/feedconnect.h"
#include "support/testsupport.h"

TEST(FeedConnect, AbsentFeedsAnswerNotConnectedAndLog)
{
  struct Case { bool (*connect)(); const QString& text; int level; };
  const Case cases[] = {
      {ConnectQuoteCom, kQuoteComClientError, llError},
  };
  std::vector<TMessageRequest> shown;
  const auto previous = SetMessageBoxResponder([&shown](const TMessageRequest& r) {
    shown.push_back(r);
    return 1;
  });
  for (const auto& c : cases) {
    TLogCapture log;
    EXPECT_FALSE(c.connect()) << c.text.toStdString();
    // ASSERT rather than EXPECT, because the next two lines index the first log entry.
    ASSERT_EQ(log.Lines().size(), 1u) << c.text.toStdString();
    EXPECT_EQ(log.Lines()[0].text, c.text);
    EXPECT_EQ(log.Lines()[0].level, c.level);
  }
  SetMessageBoxResponder(previous);
  // Only the QuoteCom failure is put in front of the user; nothing ends the program.
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].kind, TMessageRequest::kMessageBox);
  EXPECT_EQ(shown[0].text, kQuoteComClientError);
  EXPECT_TRUE(kQuoteComClientError.startsWith("Error connecting to Quote Com."));
  EXPECT_FALSE(kQuoteComClientError.contains("terminate"));
}

TEST(FeedConnect, ESignalAsksFirstAndNoLeavesItUnconnected)
{
  std::vector<QString> asked;
  const auto previous = SetMessageBoxResponder([&asked](const TMessageRequest& r) {
    asked.push_back(r.text);
    return mrNo;
  });
  EXPECT_FALSE(EnsureESignalConnected());
  // Put back before the ASSERT: a failed one returns at once and would leave a responder installed
  // that refers to the dead local vector.
  SetMessageBoxResponder(previous);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0], "Connect to eSignal?");
}

TEST(FeedConnect, FeedKindFromStoredValue)
{
  struct Case { int32_t value; FeedKind kind; };
  // 4 and -1 lie just outside the known values and must fall back to None.
  const Case cases[] = {{0, FeedKind::None}, {1, FeedKind::QuoteCom}, {2, FeedKind::ESignal},
                        {3, FeedKind::InteractiveBrokers}, {4, FeedKind::None},
                        {-1, FeedKind::None}};
  for (const auto& c : cases)
    EXPECT_EQ(FeedKindFromInt(c.value), c.kind) << c.value;
  // Pins the enumerator's own number, which the table alone would not do if the enum and the
  // mapping moved together.
  EXPECT_EQ(static_cast<int32_t>(FeedKind::ESignal), 2);
}
