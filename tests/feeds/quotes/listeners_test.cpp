/*
 * Checks that quote subscriptions are shared: responders with the same symbol hang on one
 * listener, which asks the feed link once and cancels when its last responder leaves. The fixture
 * installs a fake link and a listener factory, and Quote pushes a bar through the handler that the
 * link kept, so control runs from handler to listener to the responders' Notify. The fake link
 * writes into a log owned by the fixture, which the tests read back. A subscription must have
 * succeeded before Quote is used, because only then is there a handler under its id.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "core/settings/qvinifile.h"
#include "feeds/alerts/alertsfixture.h"
#include "feeds/quotes/listeners.h"
#include "feeds/quotes/qcomlistener.h"
#include "support/testsupport.h"

namespace {

// Stands in for the eSignal feed: records requests and cancels, keeps the
// handlers so that a test can send quotes.
struct TLinkLog {
  bool available = true;
  // The first accepted subscription of a test gets id 10, the number the tests pass to Quote and
  // expect among the cancels. A refused request uses up no id.
  int32_t nextId = 10;
  bool refuse = false;
  // Holds refused symbols too, so its size counts attempts and not successes.
  std::vector<QString> requested;
  std::vector<int32_t> cancelled;
  std::map<int32_t, TBuilderHandler> handlers;
};

class TFakeLink : public TESignalQuoteLink {
public:
  explicit TFakeLink(TLinkLog* log) : log_(log) {}
  // A forced call gets through even while the feed is marked unavailable, which is how the retry
  // test reaches Request.
  bool Available(bool force) override { return log_->available || force; }
  int32_t Request(const QString& symbol, int32_t& priceFormat, TBuilderHandler onQuote) override
  {
    log_->requested.push_back(symbol);
    if (log_->refuse)
      return -1;
    priceFormat = 2;   // two decimals
    const int32_t id = log_->nextId++;
    log_->handlers[id] = std::move(onQuote);
    return id;
  }
  void Cancel(int32_t id) override
  {
    log_->cancelled.push_back(id);
    // Dropping the handler makes a later Quote to this id fail its check.
    log_->handlers.erase(id);
  }

private:
  TLinkLog* log_;
};

class TRecorder : public TResponder {
public:
  TRecorder(QString symbol, std::vector<QString>* order, QString name)
    : symbol_(std::move(symbol)), order_(order), name_(std::move(name))
  {
  }
  void Notify() override
  {
    // The name is noted before the hook runs, so a responder whose hook throws still shows up in
    // the order.
    if (order_)
      order_->push_back(name_);
    if (onNotify)
      onNotify();
  }
  void GetSymbol(QString& symbol) const override { symbol = symbol_; }
  std::function<void()> onNotify;

private:
  QString symbol_;
  std::vector<QString>* order_;
  QString name_;
};

class ListenersTest : public TAlertsFixture {
protected:
  void SetUp() override
  {
    TAlertsFixture::SetUp();
    SetESignalQuoteLink(std::make_unique<TFakeLink>(&link));
    // With a factory set, the listener type does not depend on the configured feed.
    list.SetFactory([](TResponder* r) { return std::make_unique<TESignalListener>(r); });
  }
  void TearDown() override
  {
    // The installed link points at the log inside this fixture, so it has to go before the fixture
    // does.
    SetESignalQuoteLink(nullptr);
    TAlertsFixture::TearDown();
  }
  // Sends a quote through the handler of a series.
  void Quote(int32_t id, double open, double high, double low, double last, double volume, double change = 0)
  {
    TBuildBar builder(0, false, 0, 0, 0, 1);
    builder.Bar.Time = 46010.5;
    builder.Bar.Open = open;
    builder.Bar.High = high;
    builder.Bar.Low = low;
    builder.Bar.Close = last;
    builder.Bar.Volume = volume;
    builder.Bar.NetChange = change;
    // Without this check operator[] would insert an empty handler and calling it would throw. A
    // failed assertion leaves only Quote; the test itself runs on.
    ASSERT_TRUE(link.handlers.count(id)) << id;
    link.handlers[id](builder);
  }

  TLinkLog link;
  TListenerList list;
};

TEST_F(ListenersTest, RecordsAndAnAlertShareOneListenerUntilTheLastLeaves)
{
  std::vector<QString> order;
  TRecorder first("ES", &order, "first"), second("ES", &order, "second"), other("NQ", &order, "other");
  TListener* a = list.GetOrCreate(&first, false);
  TListener* b = list.GetOrCreate(&second, false);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a, b);
  EXPECT_NE(list.GetOrCreate(&other, false), a);
  EXPECT_EQ(list.Find("ES"), a);
  EXPECT_EQ(list.Find("es"), nullptr) << "symbols are compared as they are";
  // Three responders but two requests: the second one for ES joined the existing listener. ES
  // therefore has id 10 and NQ id 11.
  EXPECT_EQ(link.requested, (std::vector<QString>{"ES", "NQ"}));

  // A live alert on the same symbol joins through the alerts' feed.
  SetAlertQuoteFeed(&list);
  TAlertList& alerts = NewList();
  TAlert* alert = Add(alerts, akLastBar, "ES", "D", "CL > 100", true);
  ASSERT_TRUE(alert->IsConnected());
  // The two recorders and the alert.
  EXPECT_EQ(a->Receivers().size(), 3u);

  list.Remove(&first);
  list.Remove(&second);
  ASSERT_EQ(list.Find("ES"), a) << "the alert keeps it";
  EXPECT_TRUE(link.cancelled.empty());

  // A quote reaches the alert, which triggers (and then leaves).
  Quote(10, 140, 151, 139, 150, 1200);
  Drain();
  EXPECT_TRUE(alert->Status());
  EXPECT_EQ(list.Find("ES"), nullptr) << "the last receiver left: freed";
  EXPECT_EQ(link.cancelled, (std::vector<int32_t>{10}));
  // NQ still has its responder, so its listener stays in the list.
  EXPECT_EQ(list.Count(), 1);
  SetAlertQuoteFeed(nullptr);
}

TEST_F(ListenersTest, ReceiversAreToldLastFirstAndAThrowingOneDoesNotStopTheOthers)
{
  std::vector<QString> order;
  TRecorder r1("CL", &order, "1"), r2("CL", &order, "2"), r3("CL", &order, "3");
  // The middle one of the three throws, so there is a receiver both before and after it in the
  // order of notification.
  r2.onNotify = [] { throw std::runtime_error("broken record"); };
  for (TRecorder* r : {&r1, &r2, &r3})
    list.GetOrCreate(r, false);
  TLogCapture log;
  Quote(10, 70, 71, 69, 70.5, 10);
  EXPECT_EQ(order, (std::vector<QString>{"3", "2", "1"}));
  EXPECT_TRUE(log.Contains("Notification exception"));
}

TEST_F(ListenersTest, DestroyedRespondersLeaveTheirListenerEvenDuringNotification)
{
  std::vector<QString> order;
  auto keep = std::make_unique<TRecorder>("GC", &order, "keep");
  auto doomed = std::make_unique<TRecorder>("GC", &order, "doomed");
  auto killer = std::make_unique<TRecorder>("GC", &order, "killer");
  for (TRecorder* r : {keep.get(), doomed.get(), killer.get()})
    list.GetOrCreate(r, false);
  TListener* l = list.Find("GC");
  // The last added is told first and destroys the one told next.
  killer->onNotify = [&] { doomed.reset(); };
  Quote(10, 1, 1, 1, 1, 1);
  // Added as keep, doomed, killer and told from the end: killer runs first, doomed is gone before
  // its turn, and keep must still be reached.
  EXPECT_EQ(order, (std::vector<QString>{"killer", "keep"}));
  EXPECT_EQ(l->Receivers().size(), 2u);

  // A receiver that frees the listener itself (the others gone): the loop stops safely.
  killer.reset();
  keep->onNotify = [&] { keep.reset(); };
  order.clear();
  Quote(10, 2, 2, 2, 2, 2);
  EXPECT_EQ(order, (std::vector<QString>{"keep"}));
  EXPECT_EQ(list.Find("GC"), nullptr);
  EXPECT_EQ(link.cancelled, (std::vector<int32_t>{10}));

  // The list freed first: its responders are let go, not left pointing at it.
  auto survivor = std::make_unique<TRecorder>("ZB", nullptr, "s");
  {
    // The inner scope ends the list while the responder lives on, the reverse of the cases above.
    TListenerList shortLived;
    shortLived.SetFactory([](TResponder* r) { return std::make_unique<TListener>(r); });
    ASSERT_NE(shortLived.GetOrCreate(survivor.get(), false), nullptr);
  }
  EXPECT_EQ(survivor->Listener(), nullptr);
}

TEST_F(ListenersTest, ESignalFieldsAndQuote)
{
  TRecorder r("ES", nullptr, "r");
  // The cast also proves that the fixture's factory made the listener.
  auto* l = dynamic_cast<TESignalListener*>(list.GetOrCreate(&r, false));
  ASSERT_NE(l, nullptr);
  EXPECT_TRUE(l->IsConnected());
  EXPECT_EQ(l->Description(), "ES");
  TBar bar;
  EXPECT_FALSE(l->GetQuote(bar)) << "no quote yet";
  // The values differ from each other, so a mix-up of two fields would show in the texts below.
  Quote(10, 5001.25, 5010.5, 4990, 5005.75, 1234567, -3.5);
  const struct {
    int32_t field;
    const char* text;
  } cases[] = {
    {0, "5001.25"}, {1, "5010.50"}, {2, "4990.00"}, {3, "5005.75"}, {6, "0.00"},
    {7, "0.00"}, {10, "1,234,567"}, {13, "0"}, {14, "0"}, {35, "-3.50"}, {4, ""}, {99, ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(l->FieldText(c.field), c.text) << c.field;
  ASSERT_TRUE(l->GetQuote(bar));
  // Prices are compared in float precision, the date as a double with its half day.
  EXPECT_FLOAT_EQ(bar.Close, 5005.75f);
  EXPECT_FLOAT_EQ(bar.High, 5010.5f);
  EXPECT_DOUBLE_EQ(bar.Date, 46010.5);
}

TEST_F(ListenersTest, FailedSubscriptionStaysUnconnectedUntilAForcedRetry)
{
  link.available = false;
  TRecorder a("CL", nullptr, "a"), b("CL", nullptr, "b"), c("CL", nullptr, "c");
  // A listener is handed out even though the feed is unavailable; the responder is attached and
  // only the subscription is lacking.
  TListener* l = list.GetOrCreate(&a, false);
  ASSERT_NE(l, nullptr);
  EXPECT_FALSE(l->IsConnected());
  EXPECT_TRUE(link.requested.empty());
  EXPECT_EQ(l->Description(), "---");
  // Forced, the feed answers but refuses the symbol.
  link.refuse = true;
  EXPECT_EQ(list.GetOrCreate(&b, true), l);
  EXPECT_FALSE(l->IsConnected());
  // Only the forced attempt got as far as Request; the first one stopped at Available.
  EXPECT_EQ(link.requested.size(), 1u);
  link.refuse = false;
  // A forced GetOrCreate on an existing listener tries to subscribe again, and this time the link
  // accepts.
  EXPECT_EQ(list.GetOrCreate(&c, true), l);
  EXPECT_TRUE(l->IsConnected());
  // Responders that joined during the failed attempts are kept and share the later connection.
  EXPECT_EQ(l->Receivers().size(), 3u);
  // A connected listener subscribes once only.
  l->Connect(true);
  EXPECT_EQ(link.requested.size(), 2u);
}

TEST_F(ListenersTest, ConfiguredFeedChoosesTheListener)
{
  const struct {
    const char* feed;
    bool listener;
    bool eSignal;
  } cases[] = {{"2", true, true}, {"1", true, false}, {"3", false, false}, {"0", false, false}, {"9", false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.feed);
    // The settings file must be written before LoadQvGlobals reads it, once for each case.
    root_.WriteFile("QV.INI", QByteArray("[Livedata]\r\nFeedKind=") + c.feed + "\r\n");
    LoadQvGlobals();
    // A fresh list without a factory, so that the choice falls to the configured feed.
    TListenerList configured;
    TRecorder r("ES", nullptr, "r");
    TListener* l = configured.GetOrCreate(&r, false);
    EXPECT_EQ(l != nullptr, c.listener);
    EXPECT_EQ(dynamic_cast<TESignalListener*>(l) != nullptr, c.eSignal);
    // QuoteCom without a connection: its listener waits unconnected.
    EXPECT_EQ(dynamic_cast<TQComListener*>(l) != nullptr, c.listener && !c.eSignal);
    if (l && !c.eSignal)
      EXPECT_FALSE(l->IsConnected());
    // When the feed offers no listener, GetOrCreate returns null and leaves no empty entry behind.
    EXPECT_EQ(configured.Count(), c.listener ? 1 : 0);
  }
}

TEST_F(ListenersTest, BaseListenerAnswersNothing)
{
  TRecorder r("X", nullptr, "r");
  TListener base(&r);
  // Even a forced Connect does nothing in the base class; subscribing is left to the derived
  // listeners.
  base.Connect(true);
  TBar bar;
  EXPECT_FALSE(base.IsConnected());
  EXPECT_EQ(base.Description(), "---");
  EXPECT_EQ(base.FieldText(3), "");
  EXPECT_FALSE(base.GetQuote(bar));
  EXPECT_EQ(base.Symbol(), "X");
  // The constructor alone ties the responder to the listener, with no list involved.
  EXPECT_EQ(r.Listener(), &base);
}

}  // namespace
