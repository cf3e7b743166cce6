/*
 * Tests the alert list from adding an alert to saving it. A finished bar or a quote makes an alert
 * evaluate its formula; a true result queues the trigger, and once Drain runs the queue it sets
 * the status, plays the sound, sends the mail and flashes or pops up. Status checks therefore come
 * after Drain. The list is saved to alerts.qv as it changes and read when a list is made, so
 * DropLists followed by NewList is how a test looks at the stored form. Sounds, mails, message
 * boxes and screen calls are recorded for the checks.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QPushButton>

#include "alertsfixture.h"
#include "core/files/directories.h"
#include "core/settings/qvinifile.h"
#include "feeds/alerts/setupalertform.h"
#include "formulas/language/formula.h"

namespace {

class AlertListTest : public TAlertsFixture {
protected:
  void SetUp() override
  {
    TAlertsFixture::SetUp();
    // These 60 daily bars are what full-chart alerts are evaluated on.
    OpenDaily(60);
  }
  QByteArray ReadAll(const QString& path) const
  {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  // The inner text goes in unescaped, so a test can mix in comments, loose text and unknown
  // elements. The root name can be changed to show that the loader does not depend on it.
  void WriteAlerts(const QByteArray& inner, const char* root = "Qv5")
  {
    root_.WriteFile(QStringLiteral("alerts/alerts.qv"),
                    QByteArray("<?xml version=\"1.0\"?>\n<") + root + " version=\"4.01\"><alerts>" + inner +
                        "</alerts></" + root + ">");
  }
};

TEST_F(AlertListTest, FormulasAreNumberedInRegistrationOrder)
{
  TAlertList& list = NewList();
  TAlert* a = Add(list, akLastBar, "ES", "D", "CL > 1");
  TAlert* b = Add(list, akFullChart, "NQ", "D", "CL > 2");
  TVariables& ns = AlertNamespace();
  EXPECT_EQ(ns.NameOf(a->CompiledFormula()), "formula1");
  EXPECT_EQ(ns.NameOf(b->CompiledFormula()), "formula2");
  // A re-registration after an edit takes the next number and drops the old name.
  a->RegisterFormula();
  // The counter does not step back: formula1 is free again, yet the next number is 3.
  EXPECT_EQ(ns.NameOf(a->CompiledFormula()), "formula3");
  EXPECT_EQ(ns.Find("formula1"), nullptr);
}

TEST_F(AlertListTest, FinishedBarsTriggerByKindSymbolAndInterval)
{
  struct Case {
    int32_t kind;
    const char* alertSymbol;
    const char* alertInterval;
    const char* barSymbol;
    const char* barInterval;
    const char* formula;
    bool withBox;
    bool triggers;
  };
  // A bar closing at 150 meets CL > 100 and fails CL > 500. The full-chart rows are tested against
  // the box's own closes, hence the wide limits CL > 0 and CL > 1000.
  const Case cases[] = {
      // Last-bar alerts compare the symbol only, without case.
      {akLastBar, "es", "D", "ES", "15", "CL > 100", true, true},
      {akLastBar, "ES", "D", "NQ", "D", "CL > 100", true, false},
      {akLastBar, "ES", "D", "ES", "D", "CL > 500", true, false},
      {akLastBar, "ES", "D", "ES", "D", "CL > 100", false, true},
      // Full-chart alerts need the interval too, and a chart box.
      {akFullChart, "es", "d", "ES", "D", "CL > 0", true, true},
      {akFullChart, "ES", "15", "ES", "D", "CL > 0", true, false},
      {akFullChart, "ES", "D", "ES", "D", "CL > 0", false, false},
      {akFullChart, "ES", "D", "ES", "D", "CL > 1000", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.alertSymbol) + "/" + c.alertInterval + " " + c.formula);
    TAlertList& list = NewList();
    TAlert* alert = Add(list, c.kind, c.alertSymbol, c.alertInterval, c.formula);
    ASSERT_NE(alert, nullptr);
    // The .25 is a quarter of a day, 6:00, so a trigger time that lost its time of day would show.
    const TBar bar = BarClosing(150, 46010.25);
    list.NewBar(c.barSymbol, c.barInterval, c.withBox ? box_.get() : nullptr, bar);
    Drain();
    EXPECT_EQ(alert->Status(), c.triggers);
    if (c.triggers) {
      // The time of the bar evaluated: the scratch chart's, or the box's last bar.
      const TDateTime expected = c.kind == akLastBar ? bar.Date : box_->Chart()->LastBar().Date;
      EXPECT_DOUBLE_EQ(alert->TriggerTime(), expected);
    } else {
      EXPECT_EQ(alert->TriggerTime(), 0.0);
    }
    // The list has been saved, so the next NewList loads the alerts of earlier rows again. The
    // checks therefore look only at the alert added in the current round.
    DropLists();
  }
}

TEST_F(AlertListTest, AnAlertTriggersOnceHoweverManyCallsWereQueued)
{
  TAlertList& list = NewList();
  TAlert* alert = Add(list, akLastBar, "ES", "D", "CL > 100");
  alert->SetSound("ding.wav");
  alert->SetEmailAddress("trader@example.invalid");
  list.NewBar("ES", "D", nullptr, BarClosing(150));
  list.NewBar("ES", "D", nullptr, BarClosing(160));
  // A third call for the same alert, beside the two queued by the bars. The first to run does the
  // work; the other two must add no sound or mail.
  TTriggerThread::Start(alert);
  EXPECT_FALSE(alert->Status()) << "the trigger runs after the current message";
  Drain();
  EXPECT_TRUE(alert->Status());
  ASSERT_EQ(played.size(), 1u);
  EXPECT_EQ(played[0], GetSoundsDir() + "ding.wav");
  ASSERT_EQ(mails.size(), 1u);
  EXPECT_EQ(mails[0].address, "trader@example.invalid");
  EXPECT_EQ(mails[0].subject, "Tessaline Alert triggered :ES");
  EXPECT_TRUE(mails[0].body.startsWith("Your alert has been triggered at "));
  // Add gives the alert the formula text "shown " plus the formula, and the comment "note"; both
  // end up in the mail.
  EXPECT_TRUE(mails[0].body.endsWith(".\n\"shown CL > 100\" \nnote")) << mails[0].body.toStdString();
  EXPECT_EQ(screen.flashes, 1) << "pop-ups off: the alert button flashes once";
  EXPECT_EQ(alert->SetupForm(), nullptr);
  // Later bars leave it triggered and silent.
  list.NewBar("ES", "D", nullptr, BarClosing(170));
  Drain();
  EXPECT_EQ(played.size(), 1u);
  EXPECT_EQ(mails.size(), 1u);
}

TEST_F(AlertListTest, AQueuedCallForADeletedAlertDoesNothing)
{
  TAlertList& list = NewList();
  TAlert* alert = Add(list, akLastBar, "ES", "D", "CL > 100");
  alert->SetSound("ding.wav");
  list.NewBar("ES", "D", nullptr, BarClosing(150));  // queues the trigger
  TEmailThread::Start(alert);
  // Both queued calls now refer to an alert that no longer exists, so they have to find that out
  // before they use it.
  list.DeleteAlert(alert);
  Drain();
  EXPECT_TRUE(played.empty());
  EXPECT_TRUE(mails.empty());
  EXPECT_EQ(screen.flashes, 0);
  // So does one whose list is gone.
  TAlertList& other = NewList();
  TAlert* second = Add(other, akLastBar, "ES", "D", "CL > 100");
  other.NewBar("ES", "D", nullptr, BarClosing(150));
  (void)second;
  DropLists();
  Drain();
  EXPECT_TRUE(played.empty());
}

TEST_F(AlertListTest, PopUpStopsAutoFlipAndShowsTheTriggeredView)
{
  TAlertList& list = NewList(true);
  TAlert* alert = Add(list, akLastBar, "ES", "D", "CL > 100");
  // Add gives the alert the scenario "7", so this makes its chart window count as open and brings
  // out the Show Chart button.
  screen.openIds.insert("7");
  list.NewBar("ES", "D", nullptr, BarClosing(150));
  Drain();
  ASSERT_TRUE(alert->Status());
  EXPECT_EQ(screen.autoFlipStops, 1);
  EXPECT_EQ(screen.flashes, 0);
  auto* form = qobject_cast<TSetupAlertForm*>(alert->SetupForm());
  ASSERT_NE(form, nullptr);
  EXPECT_TRUE(form->isVisible());
  EXPECT_EQ(form->HelpContext(), 11006);
  // The triggered view swaps the buttons: no OK, but Edit and Close. EditAlert further down turns
  // the same form back to the edit view.
  EXPECT_TRUE(form->OkButton()->isHidden());
  EXPECT_FALSE(form->EditButton()->isHidden());
  EXPECT_EQ(form->CancelButton()->text(), "Close");
  EXPECT_FALSE(form->ShowChartButton()->isHidden()) << "its chart window is open";
  form->ShowChartButton()->click();
  EXPECT_EQ(screen.shownIds, std::vector<QString>{"7"});
  // Closing leaves it triggered; OK from the edit view re-arms it.
  form->CancelButton()->click();
  EXPECT_TRUE(alert->Status());
  list.EditAlert(alert);
  form->OkButton()->click();
  EXPECT_FALSE(alert->Status());
  EXPECT_EQ(alert->TriggerTime(), 0.0);
}

TEST_F(AlertListTest, FileRoundTripKeepsEveryAttributeAndBothTimeForms)
{
  {
    TAlertList& list = NewList();
    TAlert* armed = Add(list, akFullChart, "ES", "15", "CL > 0");
    armed->SetSound("ding.wav");
    TAlert* fired = Add(list, akLastBar, "NQ", "D", "CL > 100");
    list.NewBar("NQ", "D", nullptr, BarClosing(150, EncodeDate(2026, 12, 27) + EncodeTime(11, 5, 30)));
    Drain();
    ASSERT_TRUE(fired->Status());
    // Dropped so that the next list has only the file to go by.
    DropLists();
  }
  const QByteArray text = ReadAll(AlertFile());
  EXPECT_TRUE(text.startsWith("<?xml version=\"1.0\"?>")) << text.constData();
  EXPECT_TRUE(text.contains("<Qv5 version=\"4.01\">"));
  // Pins the attribute order and shows that empty values are written out too; the alert that has
  // not triggered gets triggerTime="" rather than a zero date.
  EXPECT_TRUE(text.contains("<chartAlert group=\"\" symbol=\"ES\" interval=\"15\" live=\"0\" status=\"0\" "
                            "syntaxFormula=\"\" formula=\"CL > 0\" userFormula=\"shown CL > 0\" "
                            "scenario=\"7\" comment=\"note\" sound=\"ding.wav\" triggerTime=\"\""))
      << text.constData();
  EXPECT_TRUE(text.contains("status=\"1\"")) << text.constData();
  EXPECT_TRUE(text.contains("triggerTime=\"2026-12-27 11:05:30\"")) << text.constData();

  // Read back: the triggered alert stays triggered and is not evaluated.
  TAlertList& again = NewList();
  ASSERT_EQ(again.Count(), 2);
  EXPECT_EQ(again.Item(0)->ElementName(), "chartAlert");
  EXPECT_EQ(again.Item(0)->Sound(), "ding.wav");
  EXPECT_FALSE(again.Item(0)->Status());
  EXPECT_TRUE(again.Item(1)->Status());
  EXPECT_DOUBLE_EQ(again.Item(1)->TriggerTime(), EncodeDate(2026, 12, 27) + EncodeTime(11, 5, 30));
  again.NewBar("NQ", "D", nullptr, BarClosing(200));
  Drain();
  EXPECT_TRUE(played.empty());
}

TEST_F(AlertListTest, TriggerTimeTextsInTheFile)
{
  struct Case {
    const char* text;
    TDateTime expected;
    bool logged;
  };
  // Two forms are read: year first, with or without seconds, and month first with AM or PM, where
  // 3:05:00 PM means 15:05. Empty text means no time and is not logged; unreadable text also gives
  // 0 but leaves a log line.
  const Case cases[] = {
      {"2026-12-27 11:05:30", EncodeDate(2026, 12, 27) + EncodeTime(11, 5, 30), false},
      {"2026-12-27 11:05", EncodeDate(2026, 12, 27) + EncodeTime(11, 5), false},
      {"12/27/2026 11:05:30 AM", EncodeDate(2026, 12, 27) + EncodeTime(11, 5, 30), false},
      {"12/27/2026 3:05:00 PM", EncodeDate(2026, 12, 27) + EncodeTime(15, 5), false},
      {"", 0, false},
      {"yesterday", 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    WriteAlerts(QByteArray("<barAlert symbol=\"ES\" status=\"1\" triggerTime=\"") + c.text + "\"/>");
    // Set up before the list is made, because the conversion happens while loading.
    TLogCapture log;
    TAlertList& list = NewList();
    ASSERT_EQ(list.Count(), 1);
    EXPECT_DOUBLE_EQ(list.Item(0)->TriggerTime(), c.expected);
    EXPECT_EQ(log.Contains("Error converting Alert time"), c.logged);
    DropLists();
  }
}

TEST_F(AlertListTest, LoadingTakesKnownElementsWithTheirDefaults)
{
  // Of these seven elements two, indcatorAlert and quote, are not known and are passed over along
  // with the comment and the loose text.
  WriteAlerts("\n  <!-- kept by hand -->\n  <alert symbol=\"A\"/> text between\n"
              "  <barAlert symbol=\"B\" live=\"maybe\" status=\"yes\"/>\n"
              "  <indcatorAlert/>\n  <quote symbol=\"Q\"/>\n"
              "  <chartAlert symbol=\"C\" interval=\"15\"/>\n"
              "  <gartleyAlert symbol=\"G\" swingName=\"SW1\"/>\n"
              "  <gartleyAlert symbol=\"H\" degree=\"x\" rangePercent=\"12\"/>\n",
              "Workspace");
  TAlertList& list = NewList();
  ASSERT_EQ(list.Count(), 5);
  const char* kinds[] = {"alert", "barAlert", "chartAlert", "gartleyAlert", "gartleyAlert"};
  const char* symbols[] = {"A", "B", "C", "G", "H"};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(list.Item(i)->ElementName(), kinds[i]);
    EXPECT_EQ(list.Item(i)->Symbol(), symbols[i]);
  }
  EXPECT_FALSE(list.Item(1)->Live()) << "not a boolean: false";
  EXPECT_FALSE(list.Item(1)->Status());
  auto* g = dynamic_cast<TGartley222Alert*>(list.Item(3));
  ASSERT_NE(g, nullptr);
  // A missing rangePercent gives 5 and a missing degree gives 1; the degree "x" of the next alert
  // also ends up as 1.
  EXPECT_EQ(g->RangePercent(), 5) << "as one made from text";
  EXPECT_EQ(g->Degree(), 1);
  EXPECT_EQ(g->SwingName(), "SW1");
  auto* h = dynamic_cast<TGartley222Alert*>(list.Item(4));
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(h->RangePercent(), 12);
  EXPECT_EQ(h->Degree(), 1);
}

TEST_F(AlertListTest, GartleyRatiosAndTextForm)
{
  struct Case {
    double ratio;
    int range;
    bool matches;
  };
  // A ratio matches when |1 - ratio/target| is within the range, in percent, for one of the
  // targets. 1.30/1.272 is 1.022, so it is 2.2 % off and within 5. Range 0 still accepts an exact
  // hit.
  const Case cases[] = {
      {0.80, 5, true},    // |1 - 0.80/0.786| = 0.018
      {0.70, 5, false},   // 0.133 from 0.618, 0.109 from 0.786
      {0.618, 0, true},
      {1.30, 5, true},    // near 1.272
      {1.45, 5, false},
      {0.70, 99, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(TGartley222Alert::RatioMatches(c.ratio, c.range), c.matches) << c.ratio << " within " << c.range;
  TAlertList& list = NewList();
  // For this kind the formula text is the swing name and the degree, parted by a semicolon. It is
  // not compiled, hence the null formula.
  TAlert* alert = Add(list, akGartley, "ES", "D", "SW1;2");
  auto* g = dynamic_cast<TGartley222Alert*>(alert);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->SwingName(), "SW1");
  EXPECT_EQ(g->Degree(), 2);
  EXPECT_EQ(g->RangePercent(), 5);
  EXPECT_EQ(g->CompiledFormula(), nullptr);
  // No chart box: false.
  EXPECT_FALSE(g->ConditionMet(nullptr));
}

TEST_F(AlertListTest, AnUnreadableFileIsKeptAsBadBeforeTheFirstSave)
{
  const QByteArray broken = "<?xml version=\"1.0\"?><Qv5><alerts><barAlert symbol=\"ES\"";
  root_.WriteFile(QStringLiteral("alerts/alerts.qv"), broken);
  TAlertList& list = NewList();
  EXPECT_EQ(list.Count(), 0);
  ASSERT_EQ(boxes.size(), 1);
  EXPECT_EQ(boxes[0], "error in \"" + list.FileName() + "\"");
  EXPECT_EQ(ReadAll(AlertFile()), broken) << "loading writes nothing";
  Add(list, akLastBar, "NQ", "D", "CL > 1");
  // The first save moves the unreadable file aside before it writes the new one, so the old text
  // is not lost.
  EXPECT_EQ(ReadAll(AlertFile() + ".bad"), broken);
  EXPECT_TRUE(ReadAll(AlertFile()).contains("symbol=\"NQ\""));
  // Only the first save moves it: a second keeps the kept copy.
  Add(list, akLastBar, "YM", "D", "CL > 1");
  EXPECT_EQ(ReadAll(AlertFile() + ".bad"), broken);
}

TEST_F(AlertListTest, AReadOnlyFileIsLeftAloneAndTheFailureLogged)
{
  {
    TAlertList& list = NewList();
    Add(list, akLastBar, "ES", "D", "CL > 1");
    DropLists();
  }
  const QByteArray before = ReadAll(AlertFile());
  // Reading still works but opening for writing now fails, so the list loads and the save is what
  // goes wrong.
  ASSERT_TRUE(QFile::setPermissions(AlertFile(), QFileDevice::ReadOwner | QFileDevice::ReadUser));
  TLogCapture log;
  TAlertList& list = NewList();
  ASSERT_EQ(list.Count(), 1);
  TAlert* added = Add(list, akLastBar, "NQ", "D", "CL > 1");
  EXPECT_NE(added, nullptr);
  EXPECT_EQ(list.Count(), 2) << "the list in memory keeps the change";
  EXPECT_TRUE(log.Contains("Unable to save Alert list. \"alerts.qv\" may be Read Only"));
  EXPECT_EQ(ReadAll(AlertFile()), before);
  // Made writable again so that the file can be replaced or removed afterwards.
  QFile::setPermissions(AlertFile(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

TEST_F(AlertListTest, DeletingByKindOfCommand)
{
  TAlertList& list = NewList();
  Add(list, akLastBar, "ES", "D", "CL > 100");
  Add(list, akLastBar, "NQ", "D", "CL > 100");
  Add(list, akLastBar, "YM", "D", "CL > 100");
  // Only the NQ alert matches this bar; the other two stay armed and must keep their order when it
  // is deleted.
  list.NewBar("NQ", "D", nullptr, BarClosing(150));
  Drain();
  EXPECT_TRUE(list.HasTriggered());
  list.DeleteTriggered();
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list.Item(0)->Symbol(), "ES");
  EXPECT_EQ(list.Item(1)->Symbol(), "YM");
  EXPECT_FALSE(list.HasTriggered());
  list.DeleteAll();
  EXPECT_EQ(list.Count(), 0);
  DropLists();
  EXPECT_EQ(NewList().Count(), 0) << "every change is saved";
}

TEST_F(AlertListTest, PastedAlertsAskTheirDialogOnlyWithoutFormula)
{
  TAlertList& list = NewList();
  // The dialog of the alert without formula: cancelled drops it, OK keeps it.
  for (const bool confirm : {false, true}) {
    bool asked = false;
    // The answer is arranged before AddAlert, which opens the dialog and waits for it when the
    // formula is empty.
    AnswerNextDialog<TSetupAlertForm>([confirm](TSetupAlertForm& d) { confirm ? d.accept() : d.reject(); }, &asked);
    TAlert* a = list.AddAlert(akLastBar, "ES", nullptr, false, true, QString(), "1", QString(), QString(),
                              QString(), false, "D");
    EXPECT_TRUE(asked);
    EXPECT_EQ(a != nullptr, confirm);
  }
  EXPECT_EQ(list.Count(), 1);
  EXPECT_NE(Add(list, akLastBar, "ES", "D", "CL > 1"), nullptr);
  EXPECT_EQ(list.Count(), 2);
  EXPECT_EQ(list.AddAlert(42, "ES", nullptr, false, true, QString(), "1", "x", "CL", QString(), false, "D"), nullptr)
      << "an unknown kind makes nothing";
}

TEST_F(AlertListTest, FormulaErrorsAreLoggedAndCountAsFalse)
{
  TAlertList& list = NewList();
  // The formula compiles, so the alert is made; CL - CL is 0, and the division fails only when a
  // bar is evaluated.
  TAlert* alert = Add(list, akLastBar, "ES", "D", "CL / (CL - CL)");
  ASSERT_NE(alert, nullptr);
  TLogCapture log;
  list.NewBar("ES", "D", nullptr, BarClosing(150));
  Drain();
  EXPECT_FALSE(alert->Status());
  EXPECT_TRUE(log.Contains("Exception in Alert C.T.: shown CL / (CL - CL) : "));
}

// A live alert subscribed through the quote feed the listeners will install.
class TFakeQuoteFeed : public TAlertQuoteFeed {
public:
  // One alert's source, steered by the test: it has no quote until hasQuote is set, and
  // Resubscribe takes the connection state from reconnects, so a failed reconnection can be
  // played.
  struct TSource : TAlertQuoteSource {
    bool QuoteBar(TBar& bar) override
    {
      if (!hasQuote)
        return false;
      bar = quote;
      return true;
    }
    bool Connected() const override { return connected; }
    void Resubscribe() override { ++resubscribed; connected = reconnects; }
    TBar quote;
    bool hasQuote = false, connected = true, reconnects = true;
    int resubscribed = 0;
  };
  // The map owns the source. Subscribing again for the same alert reuses it; after Unsubscribe the
  // returned pointer is no longer valid.
  TAlertQuoteSource* Subscribe(TAlert* alert, bool connect) override
  {
    auto& s = sources[alert];
    if (!s)
      s = std::make_unique<TSource>();
    s->connected = connect;
    ++subscribed;
    return s.get();
  }
  void Unsubscribe(TAlert* alert) override
  {
    ++unsubscribed;
    sources.erase(alert);
  }
  std::map<TAlert*, std::unique_ptr<TSource>> sources;
  int subscribed = 0, unsubscribed = 0;
};

TEST_F(AlertListTest, LiveAlertsTakeQuotesFromTheirFeed)
{
  TFakeQuoteFeed feed;
  // Set before the alerts are added, because a live one subscribes as it is made.
  SetAlertQuoteFeed(&feed);
  TAlertList& list = NewList();
  TAlert* last = Add(list, akLastBar, "ES", "D", "CL > 100", true);
  TAlert* full = Add(list, akFullChart, "ES", "D", "CL > 0", true);
  ASSERT_EQ(feed.sources.size(), 2u);
  EXPECT_TRUE(last->IsConnected());
  // A quote: the last-bar alert triggers, the full-chart alert has no chart box.
  for (TAlert* a : {last, full}) {
    feed.sources[a]->quote = BarClosing(150);
    feed.sources[a]->hasQuote = true;
    a->Notify();
  }
  Drain();
  EXPECT_TRUE(last->Status());
  EXPECT_FALSE(full->Status());
  EXPECT_EQ(feed.sources.count(last), 0u) << "triggering unsubscribes";
  // Reset subscribes again; a disconnected source shows in the list.
  last->Reset();
  // This source is a new one, since Unsubscribe erased the first, so its fields start from their
  // defaults.
  ASSERT_EQ(feed.sources.count(last), 1u);
  feed.sources[last]->connected = false;
  feed.sources[full]->connected = false;
  // Makes the reconnection of the first alert fail, so the loop ends there and the second alert's
  // source is not asked.
  feed.sources[last]->reconnects = false;
  EXPECT_TRUE(list.HasDisconnectedAlerts());
  // Reconnect stops at the first alert still not connected.
  list.Reconnect();
  EXPECT_EQ(feed.sources[last]->resubscribed, 1);
  EXPECT_EQ(feed.sources[full]->resubscribed, 0);
  // The alerts go first, while the feed still exists to take their Unsubscribe. The feed is a
  // local object, so the registered pointer is cleared before it goes out of scope.
  DropLists();
  EXPECT_TRUE(feed.sources.empty()) << "freed alerts leave the feed";
  SetAlertQuoteFeed(nullptr);
}

}  // namespace
