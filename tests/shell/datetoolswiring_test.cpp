/*
 * Runs the date tools and the calendar against the real main window, from the Tools menu to the
 * text shown in each tool. The fixture starts the program, opens the daily chart with swings and
 * simulates menu picks and mouse clicks. A picked tool puts the chart box into its own mouse mode,
 * a click on a bar then reaches that tool, and closing the tool returns the box to the default
 * mode. Expected texts are computed from the same chart and swings the tool works on, so the tests
 * depend on no fixed dates.
 */
#include <gtest/gtest.h>

#include <QMenuBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include "chart/box/hotbar.h"
#include "chart/view/chartview.h"
#include "core/widgets/qvgrid.h"
#include "core/widgets/rollbar.h"
#include "shell/main/commandstates.h"
#include "shell/main/qv4program.h"
#include "shell/main/toolwindows.h"
#include "shellfixture.h"
#include "timing/dialogs/calendarform.h"
#include "timing/dialogs/datetools.h"
#include "timing/swings/swingsmanager.h"

namespace {

class DateToolsWiringTest : public ::testing::Test, public TShellFixture {
protected:
  void SetUp() override
  {
    windows = StartQv4({QStringLiteral("Qv4")});
    ASSERT_TRUE(windows && windows->Main);
    // The window needs a real size and must be laid out before bars can be turned into pixels for
    // the clicks.
    W().resize(1200, 800);
    W().show();
    Settle();
  }
  void TearDown() override
  {
    // TearDown also runs after a failed SetUp, when there may be no windows to end.
    if (!windows)
      return;
    // The tests change charts, so the modified flags are cleared before the program is ended.
    for (TChartChildWindow* c : W().ScreenManager()->ChartWindows())
      c->SetModified(false);
    EndQv4(std::move(windows));
    Settle();
  }
  TTessalineMainForm& W() { return *windows->Main; }
  // Finds a tool among the windows created at start-up by object name. A QPointer whose widget has
  // been destroyed reads as null and is skipped; the result is null as well if the name fits but
  // the type does not.
  template <class T>
  T* StartupWindow(const char* className) const
  {
    for (const QPointer<QWidget>& t : windows->Tools)
      if (t && t->objectName() == QLatin1String(className))
        return qobject_cast<T*>(t.data());
    return nullptr;
  }
  TQvChartBox* OpenWithSwings()
  {
    if (!W().ScreenManager()->OpenChartNumber(daily, QChar('D')))
      return nullptr;
    Settle();
    TQvChartBox* box = W().ActiveChartBox();
    if (box) {
      box->UseAtrSwings();
      box->State().ShowSwings();
    }
    // The swings were switched on directly at the box, so the command states are refreshed by hand
    // before a test picks a tool that depends on them.
    W().UpdateCommandStates();
    return box;
  }
  // The Tools menu item of that caption, as the user picks it.
  void PickTool(const QString& caption)
  {
    QMenu* tools = W().Command(cmd::ToolsMenu)->menu();
    ASSERT_NE(tools, nullptr);
    // The menu is never really opened, so its signal is sent by hand; whatever prepares the items
    // on opening runs before the enabled state is read.
    emit tools->aboutToShow();
    for (QAction* a : tools->actions())
      if (a->text() == caption) {
        // A fatal check here leaves only this helper, not the calling test, which is why callers
        // go on to check that the tool is visible.
        ASSERT_TRUE(a->isEnabled()) << caption.toStdString();
        a->trigger();
        Settle();
        return;
      }
    FAIL() << "no item " << caption.toStdString();
  }
  // A left click on the chart box over the bar.
  static void ClickBar(TQvChartBox* box, int32_t bar)
  {
    // The bar number becomes an x position through the view, at half the height of the box. The
    // bar must be on screen for the click to hit it.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(box->View()->BarToPixel(bar), box->height() / 2));
    Settle();
  }

  std::unique_ptr<TQv4Windows> windows;
};

TEST_F(DateToolsWiringTest, ToolsMenuShowsEachDateToolAndChartClicksReachIt)
{
  auto* compare = StartupWindow<TCompareTwoSwingsForm>("TCompareTwoSwingsForm");
  auto* between = StartupWindow<TTimeBetweenDatesForm>("TTimeBetweenDatesForm");
  auto* future = StartupWindow<TfrmFuturePastDates>("TfrmFuturePastDates");
  ASSERT_NE(compare, nullptr);
  ASSERT_NE(between, nullptr);
  ASSERT_NE(future, nullptr);
  TQvChartBox* box = OpenWithSwings();
  ASSERT_NE(box, nullptr);
  ASSERT_TRUE(box->HasPrimarySwings());
  const TChart& chart = *box->Chart();
  const TSwingsManager& swings = *box->SwingsManager();

  PickTool(QStringLiteral("&Compare Two Swings..."));
  ASSERT_TRUE(compare->isVisible());
  EXPECT_TRUE(W().ToolWindowOpen());
  EXPECT_EQ(box->State().MouseMode(), mmPickCompareSwings);
  // Two clicks in the middle of the visible bars: each fills a row with the
  // swing of the bar the click landed on.
  const int32_t firstClick = (box->FirstVisibleBar() + box->LastVisibleBar()) / 2;
  int32_t rows = 0;
  // Steps seven bars at a time until two clicks have landed inside a swing. A bar that belongs to
  // no swing is passed over and fills no row.
  for (int32_t bar = firstClick; bar < box->LastVisibleBar() && rows < 2; bar += 7) {
    ClickBar(box, bar);
    int32_t s = 0, e = 0;
    bool high = false, low = false;
    if (!swings.SwingAtBar(box->HotBarNumber(), s, high, e, low))
      continue;
    // Counted up before use, so the first swing is compared with grid row 1. Column 3 holds the
    // length in bars: a swing from bar 40 to bar 52 gives "12".
    ++rows;
    EXPECT_EQ(compare->Grid()->Cell(rows, 1), chart.BarDateText(s)) << bar;
    EXPECT_EQ(compare->Grid()->Cell(rows, 3), QString::number(e - s)) << bar;
  }
  ASSERT_EQ(rows, 2);
  EXPECT_FALSE(compare->Grid()->Cell(3, 3).isEmpty()) << "the ratio row follows the second swing";
  EXPECT_EQ(compare->Prompt(), QString());

  // The next tool takes the place of the open one.
  PickTool(QStringLiteral("Time &Between 2 Dates..."));
  EXPECT_FALSE(compare->isVisible());
  ASSERT_TRUE(between->isVisible());
  EXPECT_EQ(box->State().MouseMode(), mmPickTimeBetweenDates);
  ClickBar(box, firstClick);
  // The bar is read back from the box instead of trusting the requested number, as pixel rounding
  // may land the click on a neighbour.
  const int32_t a = box->HotBarNumber();
  // The second date lies about 20 bars before the first, which proves that the difference keeps
  // its sign and is not made positive.
  ClickBar(box, firstClick - 20);
  const int32_t b = box->HotBarNumber();
  EXPECT_EQ(between->Grid()->Cell(1, 0), chart.BarDateText(a));
  EXPECT_EQ(between->Grid()->Cell(1, 2), QString::number(b - a));
  EXPECT_LT(b - a, 0);

  PickTool(QStringLiteral("&Future and Past Dates..."));
  ASSERT_TRUE(future->isVisible());
  EXPECT_EQ(box->State().MouseMode(), mmPickFuturePastDates);
  ClickBar(box, firstClick);
  EXPECT_EQ(future->ReferenceDate(), chart.BarLongDateText(box->HotBarNumber()));
  // Five units count as five bars: with the reference on bar 100, the earlier date must be that of
  // bar 95.
  future->UnitsEdit()->setValue(5);
  EXPECT_EQ(future->DateBefore(), chart.BarLongDateText(box->HotBarNumber() - 5));
  for (QPushButton* p : future->findChildren<QPushButton*>())
    if (p->text() == QLatin1String("Close"))
      p->click();
  Settle();
  EXPECT_FALSE(future->isVisible());
  EXPECT_FALSE(W().ToolWindowOpen());
  EXPECT_EQ(box->State().MouseMode(), mmDefault);
  // The hidden form must keep its old reference. The variable a still fits, since it came from a
  // click on the same bar firstClick.
  ClickBar(box, firstClick + 3);  // no tool: the reference stays
  EXPECT_EQ(future->ReferenceDate(), chart.BarLongDateText(a));
}

TEST_F(DateToolsWiringTest, UnloadingThePrimaryClosesCompareTwoSwings)
{
  TQvChartBox* box = OpenWithSwings();
  ASSERT_NE(box, nullptr);
  PickTool(QStringLiteral("&Compare Two Swings..."));
  auto* compare = StartupWindow<TCompareTwoSwingsForm>("TCompareTwoSwingsForm");
  ASSERT_TRUE(compare && compare->isVisible());
  // The swings are closed through the chart window, not through the tool. The tool has to go with
  // them and give the mouse mode back.
  W().ActiveChartWindow()->ClosePrimarySwings();
  Settle();
  EXPECT_FALSE(compare->isVisible());
  EXPECT_FALSE(W().ToolWindowOpen());
  EXPECT_EQ(box->State().MouseMode(), mmDefault);
}

TEST_F(DateToolsWiringTest, CalendarFromTheToolsMenuRollsUpAndBack)
{
  auto* calendar = StartupWindow<TCalendarForm>("TCalendarForm");
  ASSERT_NE(calendar, nullptr);
  PickTool(QStringLiteral("Calendar"));
  ASSERT_TRUE(calendar->isVisible());
  EXPECT_EQ(calendar->Calendar()->selectedDate(), QDate::currentDate());
  // Leaves the current month first, so that the Today button has a page to return from.
  calendar->Calendar()->setCurrentPage(2020, 2);
  calendar->TodayButton()->click();
  EXPECT_EQ(calendar->Calendar()->monthShown(), QDate::currentDate().month()) << "back to today";

  const int fullHeight = calendar->height();
  TQvRollBar* bar = calendar->RollBar();
  QTest::mouseClick(bar, Qt::LeftButton, {}, bar->RollUpRect().center());
  Settle();
  EXPECT_TRUE(bar->IsRolledUp());
  EXPECT_FALSE(calendar->Calendar()->isVisible());
  EXPECT_LT(calendar->height(), fullHeight);
  // The rectangle is asked for again because the first click has changed the form. The second
  // click must restore exactly the height measured before rolling up.
  QTest::mouseClick(bar, Qt::LeftButton, {}, bar->RollUpRect().center());
  Settle();
  EXPECT_FALSE(bar->IsRolledUp());
  EXPECT_TRUE(calendar->Calendar()->isVisible());
  EXPECT_EQ(calendar->height(), fullHeight);
}

}  // namespace
