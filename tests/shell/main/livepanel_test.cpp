// The live-data panel of the top bar on the real main window: what shows for
// each feed kind, its lists and keys, the live-chart command, the quote-list
// and alert buttons, F3 and the status panel after a key.

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>

#include "chart/box/chartbox.h"
#include "chart/box/hotbar.h"
#include "core/data/chart.h"
#include "core/settings/qvinifile.h"
#include "shell/main/alertbutton.h"
#include "shell/main/livepanel.h"
#include "tests/shell/shellfixture.h"

namespace {

class LivePanelTest : public ::testing::Test, public TShellFixture {
protected:
  // The main window over an installation configured for the feed, shown.
  TTessalineMainForm& MainFor(int kind)
  {
    main.reset();
    Settle();
    WriteGlobalInt("Livedata", "FeedKind", kind);
    return Main();
  }
  TLiveDataPanel& Panel() { return *Main().LivePanel(); }
  static QStringList Items(const QComboBox* box)
  {
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
      items << box->itemText(i);
    return items;
  }
  static QAction* MenuItem(TTessalineMainForm& m, const char* name)
  {
    return m.findChild<QAction*>(QString::fromLatin1(name));
  }
  // Puts the focus on w and types into it as the user does.
  static void Type(QWidget* w, const QString& text)
  {
    w->setFocus();
    QApplication::processEvents();
    QTest::keyClicks(w, text);
  }
  static void ClearEdit(QComboBox* box)
  {
    box->setFocus();
    box->lineEdit()->clear();
  }
};

// --- What shows for each feed kind ----------------------------------------------

TEST_F(LivePanelTest, ControlsFollowTheFeedKind)
{
  // A stored interval history, and the eSignal choice of days.
  SaveIniList("Intervals", {"7", "Daily", "120"}, false);
  WriteGlobalBool("options", "RequestByDays", true);
  const QStringList merged{"1", "5", "7", "10", "15", "30", "60", "120", "Daily", "Weekly", "Monthly"};
  struct TCase {
    int kind;
    bool live, quoteCom;
    const char* barsHint;
    int symbolWidth;
    bool daysList;
    QStringList intervals;
  };
  const TCase cases[] = {
      {0, false, false, "Number of Bars", 91, false, merged},
      {1, true, true, "Number of Bars", 91, false, merged},
      {2, true, false, "Number of Bars or Days", 105, true, merged},
      {3, true, false, "Number of Bars", 91, false, InteractiveBrokersIntervals()},
  };
  for (const TCase& c : cases) {
    TTessalineMainForm& m = MainFor(c.kind);
    TLiveDataPanel& p = Panel();
    EXPECT_EQ(p.PanelAction()->isVisible(), c.live) << c.kind;
    EXPECT_EQ(p.isVisible(), c.live) << c.kind;
    EXPECT_EQ(p.QuoteListButton()->isVisible(), c.live) << c.kind;
    EXPECT_EQ(MenuItem(m, "DefaultTemplate")->isVisible(), c.live) << c.kind;
    EXPECT_EQ(MenuItem(m, "EditSymbolHistory")->isVisible(), c.live) << c.kind;
    EXPECT_EQ(p.StatusButton()->isVisible(), c.quoteCom) << c.kind;
    EXPECT_EQ(p.AllSessionsBox()->isVisible(), c.quoteCom) << c.kind;
    EXPECT_EQ(p.AllSessionsLabel()->isVisible(), c.quoteCom) << c.kind;
    EXPECT_EQ(MenuItem(m, "BuildQuoteComWorkspaces")->isVisible(), c.quoteCom) << c.kind;
    EXPECT_EQ(p.BarsBox()->toolTip(), c.barsHint) << c.kind;
    EXPECT_EQ(p.SymbolBox()->width(), c.symbolWidth) << c.kind;
    EXPECT_EQ(p.DaysOrBarsBox()->isVisible(), c.daysList) << c.kind;
    EXPECT_EQ(p.BarsLabel()->isVisible(), c.live && !c.daysList) << c.kind;
    if (c.daysList) {
      EXPECT_TRUE(p.RequestByDaysChosen());
    }
    EXPECT_EQ(Items(p.IntervalBox()), c.intervals) << c.kind;
    m.TopControlBar()->grab().save(QDir::tempPath() + QStringLiteral("/live35-panel-kind%1.png").arg(c.kind));
  }
}

// FeedKind 3: the eleven fixed entries stay after a live chart was asked for.
TEST_F(LivePanelTest, InteractiveBrokersKeepsItsFixedIntervals)
{
  SaveIniList("Intervals", {"7", "Daily"}, false);
  MainFor(3);
  TLiveDataPanel& p = Panel();
  p.SymbolBox()->setEditText("IBM");
  p.IntervalBox()->setCurrentIndex(3);
  ASSERT_TRUE(p.NewLiveChartAction()->isEnabled());
  p.NewLiveChartAction()->trigger();
  Settle();
  EXPECT_EQ(Items(p.IntervalBox()), InteractiveBrokersIntervals());
  p.ReloadSymbolLists();
  EXPECT_EQ(Items(p.IntervalBox()), InteractiveBrokersIntervals());
  // The next start shows the last interval again.
  MainFor(3);
  EXPECT_EQ(Items(Panel().IntervalBox()), InteractiveBrokersIntervals());
  EXPECT_EQ(Panel().IntervalBox()->currentText(), " 5 mins");
}

// --- Keys and the live-chart command -------------------------------------------------

TEST_F(LivePanelTest, TypedTextIsShapedByEachBox)
{
  MainFor(2);
  TLiveDataPanel& p = Panel();
  ClearEdit(p.SymbolBox());
  Type(p.SymbolBox(), "es-h4");
  EXPECT_EQ(p.SymbolBox()->currentText(), "ES-H4");
  // Letters and blanks are dropped from the interval box; digits and Backspace work.
  struct TCase {
    const char* start;
    const char* typed;
    const char* shown;
  };
  for (const TCase& c : {TCase{"", "a", ""}, TCase{"", "5", "5"}, TCase{"5", "x 0", "50"},
                         TCase{"15", "\b", "1"}, TCase{"", "Daily", ""}}) {
    p.IntervalBox()->setEditText(c.start);
    Type(p.IntervalBox(), c.typed);
    EXPECT_EQ(p.IntervalBox()->currentText(), c.shown) << c.start << "+" << c.typed;
  }
  // A named interval is chosen from the list.
  p.IntervalBox()->setCurrentIndex(p.IntervalBox()->findText("Daily"));
  EXPECT_EQ(p.IntervalText(), "Daily");
  p.BarsBox()->clear();
  Type(p.BarsBox(), "1x2y");
  EXPECT_EQ(p.BarsBox()->text(), "12");
}

TEST_F(LivePanelTest, CommandNeedsAllThreeTexts)
{
  MainFor(2);
  TLiveDataPanel& p = Panel();
  struct TCase {
    const char* symbol;
    const char* interval;
    const char* bars;
    bool enabled;
  };
  for (const TCase& c : {TCase{"ES", "5", "40", true}, TCase{" ", "5", "40", false},
                         TCase{"ES", "", "40", false}, TCase{"ES", "5", "", false}}) {
    p.SymbolBox()->setEditText(c.symbol);
    p.IntervalBox()->setEditText(c.interval);
    p.BarsBox()->setText(c.bars);
    EXPECT_EQ(p.NewLiveChartAction()->isEnabled(), c.enabled) << c.symbol << "|" << c.interval << "|" << c.bars;
  }
  // Enter in the symbol box with the command disabled: nothing opens, nothing is stored.
  const int tabs = Screen().TabCount();
  messages.clear();
  Type(p.SymbolBox(), QString());
  QTest::keyClick(p.SymbolBox(), Qt::Key_Return);
  Settle();
  EXPECT_EQ(Screen().TabCount(), tabs);
  EXPECT_TRUE(messages.isEmpty());
  EXPECT_EQ(ReadIniString(QvIniName(), "intervals", "last", "none"), "none");
}

// A bars text that is no number: 500 for the global count, 1 for the request.
TEST_F(LivePanelTest, BarsTextThatIsNoNumber)
{
  MainFor(2);
  TLiveDataPanel& p = Panel();
  struct TCase {
    const char* text;
    int request;
    int global;
  };
  for (const TCase& c : {TCase{"12x", 1, 500}, TCase{"250", 250, 250}}) {
    p.BarsBox()->setText(c.text);
    EXPECT_EQ(p.BarsToGet(), c.request) << c.text;
    p.SymbolBox()->setEditText("ZZ");
    p.IntervalBox()->setEditText("5");
    p.OpenLiveChartFromPanel(2, false, p.BarsToGet());
    Settle();
    EXPECT_EQ(ReadGlobalInt("Livedata", "BarCount", 0), c.global) << c.text;
    EXPECT_EQ(QvGlobals.BarCount, c.global) << c.text;
  }
}

// "Sorted" twice leaves the history in the order in which it was stored.
TEST_F(LivePanelTest, SortedTwiceKeepsTheStoredOrder)
{
  const QStringList stored{"MSFT", "AAPL", "ES"};
  SaveIniList("Symbols", stored, false);
  MainFor(2);
  TLiveDataPanel& p = Panel();
  ASSERT_EQ(Items(p.SymbolBox()), stored);
  emit p.SymbolMenu()->aboutToShow();
  EXPECT_FALSE(p.SortSymbolsAction()->isChecked());
  p.SortSymbolsAction()->trigger();
  EXPECT_EQ(Items(p.SymbolBox()), QStringList({"AAPL", "ES", "MSFT"}));
  EXPECT_TRUE(p.SortSymbolsAction()->isChecked());
  QStringList back;
  EXPECT_TRUE(LoadIniList("Symbols", back));
  EXPECT_EQ(back, stored);
  p.SortSymbolsAction()->trigger();
  EXPECT_EQ(Items(p.SymbolBox()), stored);
  EXPECT_FALSE(LoadIniList("Symbols", back));
  EXPECT_EQ(back, stored);
}

TEST_F(LivePanelTest, SymbolFromTheQuoteListAndReloadThroughTheScreenManager)
{
  MainFor(2);
  Screen().SetSymbolText("NQ");
  EXPECT_EQ(Panel().SymbolText(), "NQ");
  SaveIniList("Symbols", {"YM", "NQ"}, false);
  Screen().ReloadSymbolLists();
  EXPECT_EQ(Items(Panel().SymbolBox()), QStringList({"YM", "NQ"}));
  EXPECT_EQ(Panel().SymbolText(), "NQ") << "the box keeps what it shows";
}

// --- Buttons and keys of the main window ------------------------------------------------

TEST_F(LivePanelTest, QuoteListKeyAndButtonToggleOnlyWithThePanel)
{
  struct TCase {
    int kind;
    bool opens;
  };
  for (const TCase& c : {TCase{0, false}, TCase{2, true}}) {
    TTessalineMainForm& m = MainFor(c.kind);
    ASSERT_TRUE(Screen().OpenChartNumber(daily, QChar('D')));
    Settle();
    m.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&m));
    const int tabs = Screen().TabCount();
    // Stage-one keys work from the symbol box; without the panel, from the chart.
    QWidget* target = c.opens ? static_cast<QWidget*>(Panel().SymbolBox()) : m.ActiveChartBox();
    auto press = [target](Qt::Key key) {
      target->setFocus();
      QApplication::processEvents();
      ASSERT_EQ(QApplication::focusWidget(), target);
      QTest::keyClick(target, key, Qt::ControlModifier);
      Settle();
    };
    press(Qt::Key_Q);
    EXPECT_EQ(Screen().TabCount(), tabs + (c.opens ? 1 : 0)) << c.kind;
    press(Qt::Key_Q);
    EXPECT_EQ(Screen().TabCount(), tabs) << c.kind;
    // Ctrl+A: the alert grid needs the panel too.
    press(Qt::Key_A);
    EXPECT_EQ(Screen().TabCount(), tabs + (c.opens ? 1 : 0)) << c.kind;
    if (c.opens) {
      press(Qt::Key_A);
      EXPECT_EQ(Screen().TabCount(), tabs);
      // The button does what Ctrl+Q does.
      Panel().QuoteListButton()->click();
      Settle();
      EXPECT_EQ(Screen().TabCount(), tabs + 1);
      Panel().QuoteListButton()->click();
      Settle();
      EXPECT_EQ(Screen().TabCount(), tabs);
    }
  }
}

// The flash runs on a timer: other timers fire between its changes.
TEST_F(LivePanelTest, TimersRunWhileTheAlertButtonFlashes)
{
  MainFor(2);
  TAlertButton* button = Main().AlertButton();
  ASSERT_NE(button, nullptr);
  QStringList captions;
  bool flashingWhenFired = false;
  int fired = 0;
  QTimer other;
  other.setInterval(40);
  QObject::connect(&other, &QTimer::timeout, [&] {
    ++fired;
    flashingWhenFired = flashingWhenFired || button->Flashing();
    if (!captions.contains(button->Action()->text()))
      captions << button->Action()->text();
  });
  Screen().FlashAlertButton();
  other.start();
  EXPECT_TRUE(button->Red());
  QTest::qWait(700);
  EXPECT_GE(fired, 5);
  EXPECT_TRUE(flashingWhenFired);
  captions.sort();
  EXPECT_EQ(captions, QStringList({"A", "A!"}));
  // Using the button ends the flash and the red.
  button->Action()->trigger();
  Settle();
  EXPECT_FALSE(button->Flashing());
  EXPECT_FALSE(button->Red());
  EXPECT_EQ(button->Action()->text(), "A");
}

TEST_F(LivePanelTest, F3HidesAndShowsTheBarsAndMenus)
{
  TTessalineMainForm& m = MainFor(2);
  ASSERT_TRUE(Screen().OpenChartNumber(daily, QChar('D')));
  Settle();
  m.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&m));
  const QStringList hiding{"File", "Edit", "Workspaces", "Chart", "Reports", "Indicators", "Statistics", "Tools", "Help"};
  auto menusShown = [&m, &hiding] {
    QStringList shown;
    for (QAction* a : m.menuBar()->actions())
      if (a->menu() && a->isVisible() && hiding.contains(a->text().remove('&')))
        shown << a->text().remove('&');
    return shown.size();
  };
  ASSERT_EQ(menusShown(), hiding.size());
  for (bool shown : {false, true}) {
    m.ActiveChartBox()->setFocus();
    QApplication::processEvents();
    QTest::keyClick(m.ActiveChartBox(), Qt::Key_F3);
    Settle();
    for (QWidget* w : {static_cast<QWidget*>(m.TopControlBar()), m.StatusPanel(),
                       static_cast<QWidget*>(m.DocLeft()), static_cast<QWidget*>(m.DocRight()),
                       static_cast<QWidget*>(m.statusBar())})
      EXPECT_EQ(w->isVisible(), shown) << w->objectName().toStdString();
    EXPECT_EQ(menusShown(), shown ? hiding.size() : 0);
    if (!shown)
      m.grab().save(QDir::tempPath() + "/live35-f3-hidden.png");
  }
}

// After a key, the status panel shows the active chart's hot bar, unless the
// key's row stopped the map.
TEST_F(LivePanelTest, StatusPanelShowsTheHotBarAfterAKey)
{
  TTessalineMainForm& m = MainFor(0);
  ASSERT_TRUE(Screen().OpenChartNumber(daily, QChar('D')));
  Settle();
  m.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&m));
  TQvChartBox* box = m.ActiveChartBox();
  ASSERT_NE(box, nullptr);
  TChart* chart = box->Chart();
  ASSERT_NE(chart, nullptr);
  box->setFocus();
  QApplication::processEvents();
  struct TCase {
    Qt::Key key;
    bool shown;
  };
  int32_t bar = 40;
  for (const TCase& c : {TCase{Qt::Key_Up, true}, TCase{Qt::Key_Q, true}, TCase{Qt::Key_Comma, false}}) {
    box->HotBar()->Assign(&chart->Bar(bar));
    ASSERT_EQ(box->HotBarNumber(), bar);
    m.ShowBarInStatus(1);  // another bar in the panel first
    const QString before = m.StatusText("panBarNumber");
    QTest::keyClick(box, c.key);
    const QString expected = c.shown ? QString::number(chart->BarCount() - bar) : before;
    EXPECT_EQ(m.StatusText("panBarNumber"), expected) << int(c.key);
    bar += 10;
  }
}

}  // namespace
