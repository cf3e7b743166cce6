/*
 * Checks that the main window joins live alerts to the shared listener list, and that market hours
 * can be read from a generated demo folder. The first test installs a link that keeps quote
 * handlers in a map owned by the test, which then plays the feed by calling one. The link is
 * installed before the shell fixture starts and taken out after the fixture is gone. The second
 * test resets the market hours before and after its run.
 */
#include <QDate>
#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>

#include "feeds/alertlist.h"
#include "feeds/hours/markethours.h"
#include "feeds/quotes/listeners.h"
#include "tests/shell/shellfixture.h"

namespace {

// The eSignal feed as the listeners see it: every symbol is taken.
class TTakingLink : public TESignalQuoteLink {
public:
  explicit TTakingLink(std::map<int32_t, TBuilderHandler>* handlers) : handlers_(handlers) {}
  bool Available(bool) override { return true; }
  int32_t Request(const QString&, int32_t& priceFormat, TBuilderHandler onQuote) override
  {
    priceFormat = 2;
    // The id is one above the number of handlers held, so the first request gets 1.
    const int32_t id = int32_t(handlers_->size()) + 1;
    (*handlers_)[id] = std::move(onQuote);
    return id;
  }
  void Cancel(int32_t id) override { handlers_->erase(id); }

private:
  // Not owned: the test calls the handlers in it and reads its size to see that requests were
  // cancelled.
  std::map<int32_t, TBuilderHandler>* handlers_;
};

TEST(QuoteListenersWiring, MainWindowLetsLiveAlertsTakeQuotesThroughItsList)
{
  std::map<int32_t, TBuilderHandler> handlers;
  SetESignalQuoteLink(std::make_unique<TTakingLink>(&handlers));
  {
    // The inner block destroys the main window before the checks below that no list is left.
    TShellFixture f;
    TTessalineMainForm& main = f.Main();
    TShellFixture::Settle();
    ASSERT_TRUE(main.DeferredStartDone());
    TListenerList* listeners = QuoteListeners();
    ASSERT_NE(listeners, nullptr);
    EXPECT_EQ(AlertQuoteFeed(), listeners);
    listeners->SetFactory([](TResponder* r) { return std::make_unique<TESignalListener>(r); });

    TAlertList* alerts = main.AlertList();
    ASSERT_NE(alerts, nullptr);
    TAlert* alert = alerts->AddAlert(akLastBar, "ES", nullptr, false, true, "note", "7", "shown CL > 100",
                                     "CL > 100", QString(), true, "D");
    ASSERT_NE(alert, nullptr);
    EXPECT_TRUE(alert->IsConnected());
    ASSERT_NE(listeners->Find("ES"), nullptr);
    ASSERT_EQ(handlers.size(), 1u);

    TBuildBar builder(0, false, 0, 0, 0, 1);
    builder.Bar.Time = 46010.5;
    builder.Bar.Open = builder.Bar.High = builder.Bar.Low = builder.Bar.Close = 150;
    // Plays a quote with a close of 150, which meets the alert's condition CL > 100.
    handlers.begin()->second(builder);
    TShellFixture::Settle();
    EXPECT_TRUE(alert->Status());
    EXPECT_EQ(listeners->Find("ES"), nullptr) << "a triggered alert leaves its listener";
    EXPECT_TRUE(handlers.empty());
  }
  EXPECT_EQ(QuoteListeners(), nullptr);
  EXPECT_EQ(AlertQuoteFeed(), nullptr);
  SetESignalQuoteLink(nullptr);
}

TEST(QuoteListenersWiring, DemoMarketHoursFile)
{
#ifndef TESS_PRICEGEN
  GTEST_SKIP() << "no price generator";
#else
  const QString mkdemo = QCoreApplication::applicationDirPath() + "/../tools/demo/mkdemo";
  if (!QFileInfo::exists(mkdemo))
    GTEST_SKIP() << "mkdemo is not built";
  TTempRoot root;
  ASSERT_EQ(QProcess::execute(mkdemo, {"--root", root.Path(), "--pricegen", TESS_PRICEGEN}), 0);
  ResetMarketHours();
  const int year = QDate::currentDate().year();
  // The first Monday from 8 December.
  TDateTime weekday = EncodeDate(year, 12, 8);
  // Monday is day 2 here, so the loop stops by 14 December, clear of the cases on the 24th and
  // 25th.
  while (DayOfTheWeek(weekday) != 2)
    weekday += 1;
  const struct {
    const char* name;
    const char* exchange;
    const char* symbol;
    TDateTime date;
    bool closed;
    TDateTime start, end;
  } cases[] = {
    {"stock day session", "NYSE", "IBM", weekday, false, weekday + EncodeTime(9, 30), weekday + EncodeTime(16, 0)},
    {"evening session", "CME", "ESH7", weekday, false, weekday - 1 + EncodeTime(17, 0), weekday + EncodeTime(16, 15)},
    {"holiday", "CME", "ESH7", EncodeDate(year, 12, 25), true, 0, 0},
    {"partial day", "NYSE", "IBM", EncodeDate(year, 12, 24), false, EncodeDate(year, 12, 24) + EncodeTime(9, 30),
     EncodeDate(year, 12, 24) + EncodeTime(13, 0)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TDateTime start = 0, end = 0;
    // Starts as the opposite of the expected value, so a call that leaves it unset fails the
    // check.
    bool closed = !c.closed;
    const int dow = DayOfTheWeek(c.date);
    if (dow == 1 || dow == 7)
      continue;   // the holiday or short day falls on a weekend this year
    ASSERT_TRUE(GetMarketHours(c.exchange, c.symbol, 1, start, end, closed, c.date));
    EXPECT_EQ(closed, c.closed);
    if (!c.closed) {
      // Times are fractions of a day, so 1e-9 is about 0.09 milliseconds.
      EXPECT_NEAR(start, c.start, 1e-9);
      EXPECT_NEAR(end, c.end, 1e-9);
    }
  }
  TDateTime start = 0, end = 0;
  bool closed = false;
  EXPECT_FALSE(GetMarketHours("LME", "CA3M", 1, start, end, closed, weekday)) << "unknown exchange";
  ResetMarketHours();
#endif
}

}  // namespace
