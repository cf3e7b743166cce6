/*
 * Runs the program's start-up, event handling and closing inside the test process and checks
 * windows, settings, messages and log lines. Some tests go through StartQv4 and EndQv4, which also
 * build and end the tool windows and the log window; the others take just the main window from the
 * fixture's Main(). Settings and price files must be written before either, because start-up reads
 * them. Connecting the feed and reopening the last workspace wait until the main window is shown
 * and the event loop runs, so tests call Settle() before checking their results. The fixture's
 * answer is the reply given to questions, and messages collects the texts shown.
 */
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QMenu>
#include <QMdiArea>
#include <QMenuBar>
#include <QTabBar>
#include <QTimer>
#include <gtest/gtest.h>

#include "window/chartchildwindow.h"
#include "core/log/logform.h"
#include "core/settings/qvinifile.h"
#include "core/widgets/postedmessage.h"
#include "drawing/dialogs/fibpricecommands.h"
#include "drawing/dialogs/fibpriceform.h"
#include "drawing/linetool.h"
#include "drawing/tools/text/textpalettes.h"
#include "feeds/feedconnect.h"
#include "feeds/ib/ibconnection.h"
#include "shell/main/qv4program.h"
#include "shell/main/reportslink.h"
#include "shell/main/toolwindows.h"
#include "tests/shell/shellfixture.h"
#include "timing/dialogs/swingupdateform.h"
#include "timing/reports/ctpbuildform.h"
#include "timing/reports/reportmanagerform.h"
#include "timing/reports/runreportform.h"

namespace {

// Adds to the shell fixture a stored workspace that start-up can reopen. The chart numbers, the
// answer to questions and the captured log come from the fixture.
class MainProgramTest : public ::testing::Test, public TShellFixture {
protected:
  // A workspace of both charts, reopened at start.
  void WriteStartWorkspace()
  {
    // The selectedIndex of 1 counts from zero, so the intraday chart, second in the file, must be
    // the current tab after reopening.
    const QString ws = root.FilePath("Groups/Start/Two.qvw");
    root.WriteFile("Groups/Start/Two.qvw",
                   QStringLiteral("<?xml version=\"1.0\"?><Qv5 version=\"5.01\"><Workspace selectedIndex=\"1\">"
                                  "<chart windowType=\"0\" windowStatus=\"0\" left=\"0\" top=\"0\" width=\"500\" "
                                  "height=\"400\"><chartbox live=\"0\" chartNumber=\"%1\" chartType=\"D\"/></chart>"
                                  "<chart windowType=\"0\" windowStatus=\"0\" left=\"500\" top=\"0\" width=\"400\" "
                                  "height=\"400\"><chartbox live=\"0\" chartNumber=\"%2\" chartType=\"I\"/></chart>"
                                  "</Workspace></Qv5>")
                       .arg(daily)
                       .arg(intraday)
                       .toUtf8());
    // OpenLast turns the reopening on and DefaultWorkspace names the file to open.
    WriteGlobalBool("Open", "OpenLast", true);
    WriteIniString(QvIniName(), "Open", "DefaultWorkspace", ws);
    // 9 differs from the 5 of a window without settings, so finding it later proves that the
    // stored value was read.
    WriteGlobalInt("options", "snap weight", 9);
  }
};

TEST_F(MainProgramTest, StartsWithToolWindowsAndReopensTheLastWorkspace)
{
  WriteStartWorkspace();
  std::unique_ptr<TQv4Windows> w = StartQv4({QStringLiteral("Qv4")});
  ASSERT_TRUE(w->Main);
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << "the hourglass ends with the splash";
  const std::vector<TToolWindowEntry>& entries = StartupToolWindows();
  // Tools and entries run in parallel, one window for each entry in the same order. The loop below
  // indexes both with i, so a difference in size has to stop the test here.
  ASSERT_EQ(w->Tools.size(), entries.size());
  // Finds a start-up window by its object name, which is the class name even for a placeholder.
  // The pointers are guarded, so a window already destroyed is skipped; nullptr means that none
  // was found.
  auto tool = [&w](const char* className) -> QWidget* {
    for (const QPointer<QWidget>& t : w->Tools)
      if (t && t->objectName() == QLatin1String(className))
        return t;
    return nullptr;
  };
  for (size_t i = 0; i < w->Tools.size(); ++i) {
    QWidget* t = w->Tools[i];
    ASSERT_NE(t, nullptr) << entries[i].className;
    EXPECT_FALSE(t->isVisible()) << entries[i].className;
    EXPECT_EQ(t->objectName(), QString::fromLatin1(entries[i].className));
    // A window built in the tree is the real one; only the others are stand-ins.
    auto* placeholder = qobject_cast<TStartupToolWindow*>(t);
    // Must hold both ways: an entry with a create function gives the real window, an entry without
    // one gives a placeholder.
    EXPECT_EQ(placeholder == nullptr, entries[i].create != nullptr) << entries[i].className;
    if (placeholder)
      EXPECT_EQ(t->windowTitle(), QString::fromLatin1(entries[i].caption));
    else
      EXPECT_STREQ(t->metaObject()->className(), entries[i].className);
  }
  // The loop above would accept a placeholder for an entry that lost its create function. This
  // list names the windows that must be real whatever the table says.
  for (const char* real : {"TfrmSwingUpdate", "TfrmFibPrice", "TfrmPivotLabels", "TfrmReportManager",
                           "TfrmRunReport", "TfrmCTPbuild", "TfrmAddText", "TCompareTwoSwingsForm",
                           "TTimeBetweenDatesForm", "TfrmFuturePastDates", "TCalendarForm"})
    EXPECT_EQ(qobject_cast<TStartupToolWindow*>(tool(real)), nullptr) << real;
  ASSERT_NE(LogForm(), nullptr);
  EXPECT_EQ(ToolSnapWeight(), 9);
  EXPECT_EQ(w->Main->BarsToShow(), 263);

  TTessalineMainForm& main = *w->Main;
  // The main window and its Reports menu use the windows of start-up.
  TMainReportHost* reports = main.ReportHost();
  // These compare addresses: the menu and the palettes must reach the very window made at
  // start-up, not a second one of the same class.
  EXPECT_EQ(tool("TfrmSwingUpdate"), TfrmSwingUpdate::Instance());
  EXPECT_EQ(tool("TfrmFibPrice"), FibPricePalette(&main, {}));
  EXPECT_EQ(tool("TfrmReportManager"), reports->Manager());
  EXPECT_EQ(tool("TfrmRunReport"), reports->ReportWindow());
  EXPECT_EQ(tool("TfrmCTPbuild"), reports->Builder());
  EXPECT_EQ(tool("TfrmPivotLabels"), static_cast<QWidget*>(main.PivotLabelsPalette()));
  EXPECT_EQ(tool("TfrmAddText"), static_cast<QWidget*>(main.AddTextPalette()));
  QWidget* opened = nullptr;
  // The menu item opens a modal dialog and does not return until it closes. The timer fires inside
  // the dialog's own event loop, notes which window is modal and rejects it; without that the test
  // would hang.
  QTimer::singleShot(0, [&opened] {
    opened = QApplication::activeModalWidget();
    if (auto* d = qobject_cast<QDialog*>(opened))
      d->reject();
  });
  RunReportsMenuItem(0, *reports->Manager());
  EXPECT_EQ(opened, tool("TfrmReportManager"));

  // A new tool hides the palettes and closes the date windows.
  for (auto& t : w->Tools)
    t->show();
  main.SetupForNewTool();
  QStringList shown;
  for (auto& t : w->Tools)
    if (t->isVisible())
      shown << t->objectName();
  // The names come in the order of the start-up table, because shown is filled by walking Tools.
  EXPECT_EQ(shown, QStringList({"TfrmSwingUpdate", "TfrmReportManager", "TfrmRunReport", "TfrmCTPbuild",
                                "TCalendarForm", "TTradeBnd"}));
  for (auto& t : w->Tools)
    t->close();
  EXPECT_FALSE(main.ToolWindowOpen()) << "closing the report window ends tool-window mode";
  // Building the window is not enough to run the deferred part of the start: the flag stays false
  // until show() and a pass of the event loop.
  EXPECT_FALSE(main.DeferredStartDone());
  main.show();
  QApplication::processEvents();
  Settle();
  EXPECT_TRUE(main.DeferredStartDone());
  EXPECT_TRUE(main.FeedConnected()) << "no feed configured counts as connected";
  EXPECT_EQ(main.ScreenManager()->TabCount(), 2);
  EXPECT_EQ(main.ChartsTabControl()->currentIndex(), 1);
  // The group in brackets is the folder of the workspace file and the last part its name without
  // the extension: Groups/Start/Two.qvw gives (Start) and Two.
  EXPECT_TRUE(main.windowTitle().endsWith(" - (Start) - Two"));

  // Closing asks nothing for unmodified charts and stores the placement.
  for (TChartChildWindow* c : main.ScreenManager()->ChartWindows())
    c->SetModified(false);
  EXPECT_TRUE(main.close());
  // The default of -1 tells a stored 0 from a key that was never written.
  EXPECT_EQ(ReadGlobalInt("Window", "State", -1), 0);
  EXPECT_EQ(ReadGlobalInt("Window", "width", -1), main.geometry().width());
  // Hands over the windows and ends them, so neither main nor a pointer to a tool window may be
  // used after this line.
  EndQv4(std::move(w));
  EXPECT_EQ(LogForm(), nullptr);
}

// A feed that cannot connect leaves the program running and the last
// workspace still opens.
TEST_F(MainProgramTest, FeedThatCannotConnect)
{
  struct TCase {
    int kind;
    QString logged;
    int messages;
  };
  // eSignal and Interactive Brokers ask first; Yes finds no data manager in
  // this installation, and no workstation on the port.
  answer = mrYes;
  // One message is expected for each kind. For kinds 2 and 3 it is the question, checked below;
  // the failure itself is looked for in the log.
  for (const TCase& c : {TCase{2, kESignalNotAvailable, 1}, TCase{3, kInteractiveBrokersNotAvailable, 1},
                         TCase{1, kQuoteComClientError, 1}}) {
    // Written anew in each round, so every window starts with the same workspace whatever the one
    // before it stored.
    WriteStartWorkspace();
    WriteGlobalInt("Livedata", "FeedKind", c.kind);
    log.Clear();
    messages.clear();
    // The old window has to go first, so that Main() builds a new one that reads this round's feed
    // kind.
    main.reset();
    Settle();
    TTessalineMainForm& m = Main();
    Settle();
    EXPECT_TRUE(m.DeferredStartDone()) << c.kind;
    EXPECT_FALSE(m.FeedConnected()) << c.kind;
    EXPECT_TRUE(log.Contains(c.logged)) << c.kind;
    EXPECT_EQ(messages.size(), c.messages) << c.kind;
    EXPECT_EQ(m.ScreenManager()->TabCount(), 2) << c.kind;
    EXPECT_TRUE(m.isVisible());
    if (c.kind == 2) {
      EXPECT_EQ(messages.value(0), "Connect to eSignal?");
      EXPECT_TRUE(log.Contains("Could not find feedsim"));
    }
    if (c.kind == 3) {
      EXPECT_EQ(messages.value(0), kConnectIBQuestion);
      EXPECT_TRUE(log.Contains("Cannot connect to Trader Workstation on port"));
    }
  }
  // Questions that come up while the fixture is taken down get No again.
  answer = mrNo;
}

TEST_F(MainProgramTest, CancelledCloseKeepsRunningAndWritesNothing)
{
  TTessalineMainForm& main = Main();
  ASSERT_TRUE(main.ScreenManager()->OpenChartNumber(daily, QChar('D')));
  // A modified chart is what makes closing ask; without it the window would close and Cancel would
  // never be given.
  main.ScreenManager()->ChartWindows().front()->SetModified(true);
  answer = mrCancel;
  EXPECT_FALSE(main.close());
  EXPECT_TRUE(main.isVisible());
  // The default comes back, so the placement was not stored: that happens only when the close goes
  // through.
  EXPECT_EQ(ReadGlobalInt("Window", "State", -1), -1);
  EXPECT_EQ(main.ScreenManager()->TabCount(), 1);
  // The chart is still modified and open, so a question during the teardown must not get the
  // Cancel that keeps the window from closing.
  answer = mrNo;
}

TEST_F(MainProgramTest, OpenChartMessageOpensTheChart)
{
  TTessalineMainForm& main = Main();
  // Posting only queues the message. The chart opens when Settle() lets the event loop deliver it.
  PostMessageTo(&main, kMsgOpenChart, intraday, 0);
  Settle();
  for (const TCapturedLine& l : log.Lines())
    EXPECT_NE(l.level, 0) << l.text.toStdString();
  ASSERT_EQ(main.ScreenManager()->TabCount(), 1);
  EXPECT_TRUE(main.ScreenManager()->WindowOfTab(0)->windowTitle().contains("Test Intraday"));
}

TEST_F(MainProgramTest, EmptySettingsGiveTheDesignedWindow)
{
  TTessalineMainForm& main = Main();
  EXPECT_FALSE(main.isMaximized());
  EXPECT_EQ(main.SnapWeight(), 5);
  EXPECT_EQ(main.BarsToShow(), 263);
  EXPECT_FALSE(main.RequestByDays());
}

// An event whose handler raises is caught where the loop delivers it: logged,
// shown the first time only, and the next event is handled again. (A timer's
// event: Qt's mouse delivery keeps copies of the event that an exception
// passing through it would leak.)
TEST_F(MainProgramTest, AnExceptionOutOfAHandlerIsLoggedShownOnceAndTheLoopGoesOn)
{
  QTimer timer;
  // The timer must run to have a valid id, but with an interval of an hour it does not fire by
  // itself during the test; the ticks come only from the events sent below.
  timer.start(3600 * 1000);
  int ticks = 0;
  QObject::connect(&timer, &QTimer::timeout, [&ticks] {
    // The first two ticks throw and the third does not, and the number in the text tells the two
    // log entries apart.
    if (++ticks <= 2)
      throw std::runtime_error("chart record damaged " + std::to_string(ticks));
  });
  TLoopExceptionHandler handler;
  auto tick = [&] {
    // QTimer emits timeout only for an event that carries its own id.
    QTimerEvent event(timer.timerId());
    // Deliver gives false when the handler threw, otherwise the result of notify, which is true
    // for the third tick.
    return handler.Deliver([&] { return QApplication::instance()->notify(&timer, &event); });
  };
  EXPECT_FALSE(tick());
  EXPECT_EQ(messages, QStringList{"chart record damaged 1"});
  EXPECT_FALSE(tick());
  EXPECT_EQ(messages.size(), 1) << "shown once a run";
  EXPECT_TRUE(log.Contains("Unhandled exception: chart record damaged 1"));
  EXPECT_TRUE(log.Contains("Unhandled exception: chart record damaged 2"));
  EXPECT_TRUE(tick());
  // The handler was entered each time, so an exception does not keep later events from being
  // delivered.
  EXPECT_EQ(ticks, 3);
}

// An unreadable QV.INI (here a folder of that name) and a price file with a
// damaged line are reported in the one log window, not only on standard error.
TEST_F(MainProgramTest, UnreadableSettingsAndPriceFilesReachTheLogWindow)
{
  // Writing a file below QV.INI makes a folder of that name, so the settings file cannot be opened
  // under its path.
  root.WriteFile("QV.INI/placeholder", "");
  QByteArray prices = PriceFileText(DailyBars(Weekdays(EncodeDate(2023, 1, 2), 40)), false);
  // The search starts at the middle of the text and the row goes in after the next line end. It
  // thus stands on a line of its own with good rows before and after it, and the file is damaged
  // only from there on.
  prices.insert(prices.indexOf('\n', prices.size() / 2) + 1, "not,a,price,row\n");
  root.WriteFile("Broken.csv", prices);
  const int32_t broken = AddChart(QStringLiteral("Broken"), QStringLiteral("Broken.csv"), QChar('D'));

  std::unique_ptr<TQv4Windows> w = StartQv4({QStringLiteral("Qv4")});
  ASSERT_TRUE(w->Main);
  TLogForm* form = LogForm();
  ASSERT_NE(form, nullptr);
  // Looks in the entries of the log window itself rather than in the fixture's captured log, since
  // the point is that the text reaches the user.
  auto logged = [form](const char* fragment) {
    for (const TLogEntry& e : form->Book().Entries())
      if (e.text.contains(QLatin1String(fragment)))
        return true;
    return false;
  };
  EXPECT_TRUE(logged("Cannot read settings file"));
  w->Main->show();
  Settle();
  EXPECT_TRUE(form->isVisible());
  // Inside the main window's work area, clear of its menus and tool bars.
  const QRect area(w->Main->MdiArea()->mapToGlobal(QPoint(0, 0)), w->Main->MdiArea()->size());
  EXPECT_TRUE(area.contains(form->frameGeometry().topLeft()));

  // Hidden again so that the visibility check further down can only be met by the price file's
  // error bringing the window back.
  form->hide();
  // Opening still succeeds, because the rows before the damaged one are usable.
  ASSERT_TRUE(w->Main->ScreenManager()->OpenChartNumber(broken, QChar('D')));
  Settle();
  EXPECT_TRUE(logged("is unreadable; reading ends before it"));
  EXPECT_TRUE(form->isVisible());
  EXPECT_EQ(QApplication::topLevelWidgets().count(form), 1);
  // Comes last because the log window ends with the program and form would then point to nothing.
  EndQv4(std::move(w));
}

}  // namespace
