/*
 * Drives the screen manager inside a live main window through direct calls, menu commands and
 * dialogs, then checks tabs, geometry, titles, messages, log lines and files on disk. The tests
 * take the main window, a root folder, a daily and an intraday chart, and the lists of messages
 * and log lines from the fixture; its answer field decides what the save question returns. Steps
 * that open or close windows are mostly followed by Settle() before the result is read. A dialog
 * is answered by a timer that has to be armed before the call that opens the dialog.
 */
#include <QAction>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPrinter>
#include <QTabBar>
#include <QTimer>
#include <functional>
#include <memory>
#include <gtest/gtest.h>

#include "window/chartchildwindow.h"
#include "window/openchartform.h"
#include "shell/workspace/manageworkspacesform.h"
#include "core/settings/qvinifile.h"
#include "shell/main/commandstates.h"
#include "shell/screen/chartwindowlink.h"
#include "shell/workspace/progressform.h"
#include "tests/shell/shellfixture.h"

namespace {

// What a window must keep across save and reopen. The windows are made anew on reopening, so they
// are compared by these values and not by pointer.
struct TWindowSnapshot {
  QString caption;
  QRect geometry;
  bool operator==(const TWindowSnapshot&) const = default;
};

// The list follows the order of sm.Windows(), so two snapshots are equal only when the windows
// also come back in the same order.
std::vector<TWindowSnapshot> Snapshot(TScreenManager& sm)
{
  std::vector<TWindowSnapshot> list;
  for (TQvMDIBaseForm* w : sm.Windows())
    list.push_back({w->windowTitle(), w->geometry()});
  return list;
}

class ScreenManagerTest : public ::testing::Test, public TShellFixture {};

TEST_F(ScreenManagerTest, TwoChartsSavedClosedAndReopened)
{
  TScreenManager& sm = Screen();
  ASSERT_TRUE(sm.OpenChartNumber(daily, QChar('D')));
  EXPECT_FALSE(Main().ChartsTabControl()->isVisible()) << "one window: no tab strip";
  ASSERT_TRUE(sm.OpenChartNumber(intraday, QChar('I')));
  EXPECT_TRUE(Main().ChartsTabControl()->isVisible());
  EXPECT_TRUE(Main().SeparatorPanel()->isVisible());
  ASSERT_EQ(sm.TabCount(), 2);
  // Tiling and renaming come before the save, so that the file has to bring back a placement and a
  // title that a newly opened chart would not have by itself.
  sm.TileVertical();
  sm.SetUserTitle(sm.WindowOfTab(0), QStringLiteral("Gold daily"));
  EXPECT_EQ(sm.WindowOfTab(0)->windowTitle(), "Gold daily");
  EXPECT_EQ(Main().ChartsTabControl()->tabText(0), "Gold daily");
  const std::vector<TWindowSnapshot> before = Snapshot(sm);
  EXPECT_EQ(before[0].geometry.top(), before[1].geometry.top()) << "two windows tile in one row";
  EXPECT_NE(before[0].geometry.left(), before[1].geometry.left());

  QDir().mkpath(root.FilePath("Groups/Metals"));
  // The two dots are deliberate input: the title checked below shows the folder in brackets and
  // the file name cut at its first dot, so Gold.v2.qvw appears as "Gold".
  const QString file = root.FilePath("Groups/Metals/Gold.v2.qvw");
  ASSERT_TRUE(sm.WriteWorkspaceFile(file));
  EXPECT_TRUE(Main().windowTitle().endsWith(" - (Metals) - Gold")) << Main().windowTitle().toStdString();
  // A successful write also records the file as the default workspace in the ini file.
  EXPECT_EQ(ReadIniString(QvIniName(), "Open", "DefaultWorkspace", QString()), file);

  ASSERT_TRUE(sm.CloseWorkspace());
  Settle();
  // Both sides are checked: the manager's tab count and the subwindows that the MDI area still
  // holds.
  EXPECT_EQ(sm.TabCount(), 0);
  EXPECT_TRUE(Main().MdiArea()->subWindowList().isEmpty());
  EXPECT_TRUE(Main().windowTitle().endsWith(" - Untitled"));

  ASSERT_TRUE(sm.OpenWorkspaceFile(file, true));
  Settle();
  EXPECT_EQ(Snapshot(sm), before);
  for (TChartChildWindow* w : sm.ChartWindows())
    EXPECT_TRUE(w->TopPanelVisible()) << "the last-bar display applies to windows of a workspace";
  sm.ToggleLastBarDisplay();
  for (TChartChildWindow* w : sm.ChartWindows())
    EXPECT_FALSE(w->TopPanelVisible());
  // The default passed here is true, so false can only come from a value that the toggle has
  // stored.
  EXPECT_FALSE(ReadGlobalBool("Workspace", "Last bar display", true));
  EXPECT_EQ(sm.WorkspaceFile(), file);
  // No line of level 0 may be logged during the whole round trip; if one is, its text is printed.
  for (const TCapturedLine& l : log.Lines())
    EXPECT_NE(l.level, 0) << l.text.toStdString();
}

// Looks for the first visible dialog of type T, runs `answer` on it and closes
// it; looks again 10 ms later, up to 200 times.
template <class T>
void AnswerDialogTry(std::function<void(T*)> answer, int tries)
{
  // The dialog is found by its type among the top-level widgets, so the caller needs no pointer to
  // it. Instances that exist but are hidden are passed over.
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* dialog = qobject_cast<T*>(w); dialog && dialog->isVisible()) {
      // The answer may close the dialog itself, for example with accept(). If it does not,
      // reject() does, or the call that opened the dialog would keep waiting.
      answer(dialog);
      if (dialog->isVisible())
        dialog->reject();
      return;
    }
  // After about two seconds the search ends without a report, so a dialog that never appears shows
  // only in the checks of the test. The answer is copied into each timer, but whatever it captured
  // by reference must live until then.
  if (tries < 200)
    QTimer::singleShot(10, [answer, tries] { AnswerDialogTry<T>(answer, tries + 1); });
}

// Runs `answer` on the first visible dialog of type T once it is shown.
template <class T>
void AnswerDialog(std::function<void(T*)> answer)
{
  // A zero timer fires only once an event loop runs. Armed before the opening call, it fires
  // inside the loop of the dialog, while the test itself is held up in that call.
  QTimer::singleShot(0, [answer] { AnswerDialogTry<T>(answer, 0); });
}

// Answers the open-chart dialog once it is shown: picks a chart and accepts,
// or cancels when chartNo is 0.
void AnswerOpenChart(int32_t chartNo, bool& chosen)
{
  // The flag is held by reference and must outlive the dialog. On cancel it is left as it was.
  AnswerDialog<TfrmOpenChart>([chartNo, &chosen](TfrmOpenChart* dialog) {
    if (chartNo == 0)
      return;  // closed by AnswerDialogTry
    // The portfolio has to be selected before the chart, and the chart is not tried if that fails.
    // The dialog is accepted either way, so a failed selection shows in the flag and does not
    // leave the dialog open.
    chosen = dialog->SelectPortfolio(1) && dialog->SelectChart(chartNo);
    dialog->accept();
  });
}

TEST_F(ScreenManagerTest, NewChartOpensTheChartChosenInTheDialog)
{
  TScreenManager& sm = Screen();
  bool chosen = false;
  AnswerOpenChart(intraday, chosen);
  Main().Command(cmd::NewChart)->trigger();
  Settle();
  EXPECT_TRUE(chosen);
  ASSERT_EQ(sm.TabCount(), 1);
  EXPECT_TRUE(sm.WindowOfTab(0)->windowTitle().contains("Test Intraday"));

  // Cancelled: nothing opens.
  AnswerOpenChart(0, chosen);
  sm.NewChart();
  // The count is still the one chart from the first half of the test.
  EXPECT_EQ(sm.TabCount(), 1);
}

TEST_F(ScreenManagerTest, SaveAsAndOpenThroughTheWorkspaceDialog)
{
  TScreenManager& sm = Screen();
  ASSERT_TRUE(sm.OpenChartNumber(daily, QChar('D')));
  QDir().mkpath(root.FilePath("Groups/Grains"));
  AnswerDialog<TManageWorkspacesForm>([this](TManageWorkspacesForm* d) {
    d->SetDirectory(root.FilePath("Groups/Grains"));
    // The name is given without an extension; the file expected below is Corn.qvw.
    d->SetFile(QStringLiteral("Corn"));
    d->ModeButtonClicked();
  });
  sm.SaveWorkspaceAs();
  const QString file = root.FilePath("Groups/Grains/Corn.qvw");
  ASSERT_TRUE(QFileInfo::exists(file));
  EXPECT_EQ(sm.WorkspaceFile(), file);

  // With no chart marked as modified, the save question has no reason to come up before the dialog
  // that the next timer answers.
  sm.ChartWindows().front()->SetModified(false);
  AnswerDialog<TManageWorkspacesForm>([](TManageWorkspacesForm* d) { d->ModeButtonClicked(); });
  sm.OpenWorkspace();  // starts at the last workspace, which is selected
  Settle();
  EXPECT_EQ(sm.WorkspaceFile(), file);
  // One tab means that the reopened chart took the place of the open one and was not added beside
  // it.
  EXPECT_EQ(sm.TabCount(), 1);
}

TEST_F(ScreenManagerTest, CommandStatesFollowTheActiveChart)
{
  TTessalineMainForm& m = Main();
  EXPECT_FALSE(m.Command(cmd::ChartMenu)->isEnabled());
  EXPECT_FALSE(m.Command(cmd::PrintChart)->isEnabled());
  EXPECT_FALSE(m.StatusPanel()->isVisible());

  ASSERT_TRUE(Screen().OpenChartNumber(daily, QChar('D')));
  Settle();
  // The active box is set directly, so the command states checked below do not depend on which
  // window has the focus on the test platform.
  m.SetActiveChartBox(ChartBoxOf(Screen().ChartWindows().front()));
  EXPECT_TRUE(m.Command(cmd::ChartMenu)->isEnabled());
  // A daily chart shows the calendar days command and has PDL disabled; the intraday chart below
  // gives the reverse.
  EXPECT_TRUE(m.Command(cmd::CalendarDays)->isVisible());
  EXPECT_FALSE(m.Command(cmd::PDL)->isEnabled());
  EXPECT_TRUE(m.Command(cmd::SaveWorkspace)->isEnabled());

  ASSERT_TRUE(Screen().OpenChartNumber(intraday, QChar('I')));
  Settle();
  m.SetActiveChartBox(ChartBoxOf(Screen().ChartWindows().back()));
  EXPECT_FALSE(m.Command(cmd::CalendarDays)->isVisible());
  EXPECT_TRUE(m.Command(cmd::PDL)->isEnabled());
  EXPECT_TRUE(m.Command(cmd::ColorByPeriod)->isEnabled());

  // Frozen while a palette holds the chart.
  m.BeginToolWindow();
  m.SetActiveChartBox(nullptr);
  EXPECT_TRUE(m.Command(cmd::ChartMenu)->isEnabled());
  m.EndToolWindow();
  // Ending the tool window brings the states up to date with the box set in the meantime. That box
  // is null, so the chart menu goes off only now.
  EXPECT_FALSE(m.Command(cmd::ChartMenu)->isEnabled());
}

TEST_F(ScreenManagerTest, DamagedMissingAndDeletedChartWorkspaces)
{
  TScreenManager& sm = Screen();
  // Missing: nothing happens.
  EXPECT_FALSE(sm.OpenWorkspaceFile(root.FilePath("Groups/none.qvw"), true));
  EXPECT_TRUE(messages.isEmpty());

  // Damaged: one message, nothing opened, the workspace file unchanged.
  root.WriteFile("Groups/Bad.qvw", "<?xml version=\"1.0\"?><Qv5><Workspace><chart");
  // The XML breaks off inside a chart tag, so the file exists but cannot be parsed.
  EXPECT_FALSE(sm.OpenWorkspaceFile(root.FilePath("Groups/Bad.qvw"), true));
  ASSERT_EQ(messages.size(), 1);
  EXPECT_EQ(messages[0], QStringLiteral("Unable to open \"%1\"").arg(root.FilePath("Groups/Bad.qvw")));
  EXPECT_EQ(sm.TabCount(), 0);
  EXPECT_FALSE(sm.HasWorkspaceFile());

  // A chart that was deleted: logged, the other chart still opens; a comment
  // and an unknown element are skipped.
  root.WriteFile("Groups/Mixed.qvw",
                 QStringLiteral("<?xml version=\"1.0\"?><Other version=\"9\"><Workspace selectedIndex=\"7\">"
                                "<!-- note --><chart windowType=\"0\"><chartbox live=\"0\" chartNumber=\"999\" "
                                "chartType=\"D\"/></chart><unknown/><chart windowType=\"0\" windowStatus=\"0\" "
                                "left=\"5\" top=\"6\" width=\"400\" height=\"300\"><chartbox live=\"0\" "
                                "chartNumber=\"%1\" chartType=\"D\"/></chart></Workspace></Other>")
                     .arg(daily)
                     .toUtf8());
  // Losing one chart of two still counts as a successful open. Neither the root element named
  // Other nor selectedIndex 7, which is past the only tab, stops the load.
  EXPECT_TRUE(sm.OpenWorkspaceFile(root.FilePath("Groups/Mixed.qvw"), true));
  Settle();
  EXPECT_EQ(sm.TabCount(), 1);
  EXPECT_TRUE(log.Contains("Unable to open chart: "));
  EXPECT_EQ(sm.WorkspaceFile(), root.FilePath("Groups/Mixed.qvw"));
  // The messages add up over the test: entry 0 is from the damaged file and entry 1 from this one.
  ASSERT_EQ(messages.size(), 2);
  EXPECT_TRUE(messages[1].contains("chart 999 (no such chart record)")) << messages[1].toStdString();
}

// Hand-edited files: every attribute has a default and a broken element costs
// only its own window.
TEST_F(ScreenManagerTest, HandEditedWorkspaces)
{
  // One file body with the number of windows it must give and whether a failed chart must be
  // logged. The label is printed when a check fails.
  struct TCase {
    const char* what;
    QString body;
    int windows;
    bool errorLogged;
  };
  const QString chart = QStringLiteral("<chartbox live=\"0\" chartNumber=\"%1\" chartType=\"D\"/>").arg(daily);
  // A missing or empty Workspace element gives an empty screen and no log line. Unreadable values
  // such as left="x" or height="1e9x" still give one window. Only the chart element without a
  // chartbox is logged as an error.
  const std::vector<TCase> cases = {
      {"empty", "<Qv5><Workspace/></Qv5>", 0, false},
      {"no workspace", "<Qv5><Other/></Qv5>", 0, false},
      {"bad numbers", "<Qv5><Workspace selectedIndex=\"abc\" pdl=\"maybe\"><chart windowType=\"0\" "
                      "left=\"x\" top=\"-7\" width=\"-5\" height=\"1e9x\">" + chart + "</chart></Workspace></Qv5>",
       1, false},
      {"no chartbox", "<Qv5><Workspace><chart windowType=\"0\"/></Workspace></Qv5>", 0, true},
      {"nested deeper", "<Qv5><Group><Workspace><chart>" + chart + "</chart></Workspace></Group></Qv5>", 1, false},
      {"text and comments", "<Qv5><Workspace> text <!-- c --><chart>" + chart + "</chart>tail</Workspace></Qv5>", 1,
       false},
  };
  TScreenManager& sm = Screen();
  for (const TCase& c : cases) {
    // The same file name is rewritten in each round, so the windows and log lines of the case
    // before have to go first, or they would be counted again.
    ASSERT_TRUE(sm.CloseWorkspace());
    Settle();
    log.Clear();
    root.WriteFile("Groups/Hand.qvw", ("<?xml version=\"1.0\"?>" + c.body).toUtf8());
    EXPECT_TRUE(sm.OpenWorkspaceFile(root.FilePath("Groups/Hand.qvw"), true)) << c.what;
    Settle();
    EXPECT_EQ(sm.TabCount(), c.windows) << c.what;
    EXPECT_EQ(log.Contains("Unable to open chart: "), c.errorLogged) << c.what;
    // In the case with pdl="maybe" this shows that an unreadable flag is taken as off.
    EXPECT_FALSE(Main().PdlDown()) << c.what;
    EXPECT_TRUE(Main().windowTitle().endsWith(" - Hand")) << c.what;
  }
  // Only the chart without a chartbox is told of.
  EXPECT_EQ(messages.size(), 1);
}

TEST_F(ScreenManagerTest, AFailedSaveSaysSoAndKeepsTheLastWorkspace)
{
  TScreenManager& sm = Screen();
  ASSERT_TRUE(sm.OpenChartNumber(daily, QChar('D')));
  QDir().mkpath(root.FilePath("Groups"));
  const QString good = root.FilePath("Groups/Good.qvw");
  ASSERT_TRUE(sm.WriteWorkspaceFile(good));
  // The mark is set after the good save. If it is still there at the end, the failed save did not
  // clear it.
  sm.ChartWindows().front()->SetModified(true);
  // The folders in this path do not exist, and saving does not create them.
  const QString bad = root.FilePath("Groups/missing/folder/Bad.qvw");
  EXPECT_FALSE(sm.WriteWorkspaceFile(bad));
  EXPECT_EQ(messages.value(0), QStringLiteral("Unable to save \"%1\"").arg(bad));
  EXPECT_EQ(ReadIniString(QvIniName(), "Open", "DefaultWorkspace", QString()), good);
  EXPECT_EQ(sm.WorkspaceFile(), good) << "the current workspace file stays";
  EXPECT_TRUE(sm.ChartWindows().front()->IsModified()) << "nothing was saved";
  EXPECT_FALSE(QFileInfo::exists(bad));
}

// The workspace's folder is gone when the main window closes and the user
// answers Yes to saving: the save fails, so nothing closes.
TEST_F(ScreenManagerTest, AFailedSaveStopsTheCloseAndKeepsEveryMark)
{
  TScreenManager& sm = Screen();
  ASSERT_TRUE(sm.OpenChartNumber(daily, QChar('D')));
  ASSERT_TRUE(sm.OpenChartNumber(intraday, QChar('I')));
  QDir().mkpath(root.FilePath("Groups/Gone"));
  const QString file = root.FilePath("Groups/Gone/Two.qvw");
  ASSERT_TRUE(sm.WriteWorkspaceFile(file));
  for (TChartChildWindow* w : sm.ChartWindows())
    w->SetModified(true);
  // The manager still names a file in this folder, so saving to the current workspace file must
  // now fail.
  ASSERT_TRUE(QDir(root.FilePath("Groups/Gone")).removeRecursively());

  EXPECT_FALSE(sm.SaveWorkspace());
  answer = mrYes;
  EXPECT_FALSE(Main().close()) << "the close stops";
  Settle();
  EXPECT_TRUE(Main().isVisible());
  EXPECT_EQ(sm.TabCount(), 2);
  for (TChartChildWindow* w : sm.ChartWindows())
    EXPECT_TRUE(w->IsModified());
  EXPECT_EQ(sm.WorkspaceFile(), file);
  // One message comes from the direct SaveWorkspace() call and one from the close that was
  // answered with Yes.
  EXPECT_EQ(messages.count(QStringLiteral("Unable to save \"%1\"").arg(file)), 2);
  EXPECT_TRUE(messages.contains("Do you want to save your current workspace first?"));

  // Once the folder is back the same close saves and goes through.
  QDir().mkpath(root.FilePath("Groups/Gone"));
  EXPECT_TRUE(Main().close());
  EXPECT_TRUE(QFileInfo::exists(file));
  answer = mrNo;
}

TEST_F(ScreenManagerTest, AlertGridAndQuoteListNamedTwiceOpenOnce)
{
  root.WriteFile("Groups/Lists.qvw",
                 "<?xml version=\"1.0\"?><Qv5><Workspace>"
                 "<alertGrid windowType=\"3\" left=\"10\" top=\"10\" width=\"300\" height=\"200\"/>"
                 "<quoteList windowType=\"1\"/>"
                 "<alertGrid windowType=\"3\" left=\"40\" top=\"50\" width=\"320\" height=\"210\"/>"
                 "<quoteList windowType=\"1\"/></Workspace></Qv5>");
  TScreenManager& sm = Screen();
  ASSERT_TRUE(sm.OpenWorkspaceFile(root.FilePath("Groups/Lists.qvw"), true));
  Settle();
  // Four elements give two tabs, since the second element of each kind finds its window already
  // open.
  ASSERT_EQ(sm.TabCount(), 2);
  EXPECT_EQ(sm.WindowOfTab(0)->WindowType(), 3);
  EXPECT_EQ(sm.WindowOfTab(1)->WindowType(), 1);
  EXPECT_EQ(sm.WindowOfTab(0)->geometry().topLeft(), QPoint(40, 50)) << "the second element's placement";

  // The menu command stays a toggle, also right after the window closed.
  EXPECT_EQ(sm.ShowAlertGrid(), nullptr);
  EXPECT_EQ(sm.TabCount(), 1);
  EXPECT_NE(sm.ShowAlertGrid(), nullptr);
  EXPECT_EQ(sm.TabCount(), 2);
  // The new grid came after the quote list, so it is tab 1. There is no Settle() before the next
  // call, so the manager has to tell a grid just closed from an open one even if Qt has not
  // deleted it yet.
  sm.WindowOfTab(1)->close();  // the user closes the new grid
  EXPECT_NE(sm.ShowAlertGrid(), nullptr) << "a closed grid is not toggled off again";
  Settle();
  EXPECT_EQ(sm.TabCount(), 2);
}

// A flip asked for while a workspace loads does not close the windows the
// load is making.
TEST_F(ScreenManagerTest, FlipDuringLoadChangesNothing)
{
  QString body;
  for (int i = 0; i < 4; ++i)
    body += QStringLiteral("<chart windowType=\"0\"><chartbox live=\"0\" chartNumber=\"%1\" chartType=\"D\"/></chart>")
                .arg(daily);
  root.WriteFile("Groups/G/A.qvw", ("<?xml version=\"1.0\"?><Qv5><Workspace>" + body + "</Workspace></Qv5>").toUtf8());
  root.WriteFile("Groups/G/B.qvw", "<?xml version=\"1.0\"?><Qv5><Workspace/></Qv5>");
  TScreenManager& sm = Screen();
  ASSERT_TRUE(sm.OpenWorkspaceFile(root.FilePath("Groups/G/B.qvw"), true));
  bool progressShown = false;
  int flipsTried = 0;
  // Each turn of the loop while the load runs asks for a flip.
  std::function<void()> tryFlip = [&] {
    // The chain of timers ends at the first turn outside a load. The lambda and its counters are
    // captured by reference, so this must happen before the test returns; the Settle() after the
    // load gives it the chance.
    if (!sm.Loading())
      return;
    // The flag is kept once set, because the progress form need not be there on every turn.
    progressShown = progressShown || sm.ProgressForm() != nullptr;
    sm.NextWorkspace();
    ++flipsTried;
    QTimer::singleShot(0, tryFlip);
  };
  // The first turn has to fall within the load. A Settle() between this line and the load would
  // find Loading() false and end the chain before a single flip was tried.
  QTimer::singleShot(0, tryFlip);
  ASSERT_TRUE(sm.CloseWorkspace());
  ASSERT_TRUE(sm.OpenWorkspaceFile(root.FilePath("Groups/G/A.qvw"), true));
  Settle();
  // Without flips tried during the load, the tab count below would prove nothing.
  EXPECT_GE(flipsTried, 2);
  EXPECT_TRUE(progressShown) << "four elements show the progress form";
  EXPECT_EQ(sm.TabCount(), 4);
  EXPECT_EQ(sm.WorkspaceFile(), root.FilePath("Groups/G/A.qvw"));

  // After the load a flip goes on to the next file.
  sm.NextWorkspace();
  Settle();
  EXPECT_EQ(sm.WorkspaceFile(), root.FilePath("Groups/G/B.qvw"));
  EXPECT_EQ(sm.TabCount(), 0);
  EXPECT_TRUE(sm.Flipping());
}

TEST_F(ScreenManagerTest, CancelInTheSaveQuestionKeepsTheWorkspace)
{
  TScreenManager& sm = Screen();
  ASSERT_TRUE(sm.OpenChartNumber(daily, QChar('D')));
  sm.ChartWindows().front()->SetModified(true);
  answer = mrCancel;
  EXPECT_FALSE(sm.CloseWorkspace());
  EXPECT_EQ(sm.TabCount(), 1);
  EXPECT_EQ(messages.value(0), "Do you want to save your current workspace first?");
  // The chart is still marked as modified, so the question comes up again; the answer No lets the
  // close go on.
  answer = mrNo;
  EXPECT_TRUE(sm.CloseWorkspace());
}

TEST_F(ScreenManagerTest, TilingFillsTheArea)
{
  TScreenManager& sm = Screen();
  sm.TileVertical();  // nothing to tile
  for (int i = 0; i < 5; ++i)
    ASSERT_TRUE(sm.OpenChartNumber(daily, QChar('D')));
  sm.TileVertical();
  // The rectangles are kept in window order: 0 and 1 are the upper row, 2 to 4 the lower one.
  std::vector<QRect> r;
  for (TQvMDIBaseForm* w : sm.Windows())
    r.push_back(w->geometry());
  // Two rows: two windows, then three.
  EXPECT_EQ(r[0].top(), r[1].top());
  EXPECT_GT(r[2].top(), r[0].top());
  EXPECT_EQ(r[2].top(), r[4].top());
  // Each row fills the full width. In an area 900 wide, two windows would get 450 each and three
  // would get 300.
  EXPECT_GT(r[0].width(), r[2].width());
}

TEST_F(ScreenManagerTest, FailedPrintAbortsAndSays)
{
  TScreenManager& sm = Screen();
  ASSERT_TRUE(sm.OpenChartNumber(daily, QChar('D')));
  Settle();
  QPrinter printer;
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(root.FilePath("no/such/folder/chart.pdf"));
  EXPECT_FALSE(sm.PrintActiveChart(printer));
  EXPECT_EQ(messages.value(0), "Unable to print the chart.");
  // An override cursor set for printing must be taken off on the failure path too, or the
  // application would keep showing it.
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

  QPrinter good;
  good.setOutputFormat(QPrinter::PdfFormat);
  good.setOutputFileName(root.FilePath("chart.pdf"));
  EXPECT_TRUE(sm.PrintActiveChart(good));
  EXPECT_GT(QFileInfo(root.FilePath("chart.pdf")).size(), 1000);
}

TEST_F(ScreenManagerTest, PrintToPdfPaintsTheChartBoxesOnThePage)
{
  TScreenManager& sm = Screen();
  ASSERT_TRUE(sm.OpenChartNumber(daily, QChar('D')));
  Settle();
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(root.FilePath("chart.pdf"));
  ASSERT_TRUE(sm.PrintActiveChart(printer));
  QFile pdf(root.FilePath("chart.pdf"));
  ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
  const QByteArray bytes = pdf.readAll();
  EXPECT_TRUE(bytes.startsWith("%PDF"));
  // The character after "/Type /Page" is part of the search, so that the "/Type /Pages" node of
  // the page tree is not counted as a page.
  EXPECT_EQ(bytes.count("/Type /Page\n") + bytes.count("/Type /Page\r") + bytes.count("/Type /Page "), 1);
  // When this variable holds a path, the PDF is copied there and the image is saved beside it with
  // ".png" added. QFile::copy does not overwrite, so an older PDF at that path stays.
  const QString keep = qEnvironmentVariable("TESS_PRINT_PDF");
  if (!keep.isEmpty())
    QFile::copy(root.FilePath("chart.pdf"), keep);

  // The same page drawn into an image of the printer's size and resolution:
  // the chart's ink lies inside the page rectangle.
  QImage page(printer.width(), printer.height(), QImage::Format_RGB32);
  // An inch is 0.0254 m, and adding 0.5 rounds to the nearest whole number: 600 dpi gives 23622
  // dots per metre.
  page.setDotsPerMeterX(int(printer.logicalDpiX() / 0.0254 + 0.5));
  page.setDotsPerMeterY(int(printer.logicalDpiY() / 0.0254 + 0.5));
  // Magenta marks the pixels that nothing has painted; the checks below rely on it.
  page.fill(Qt::magenta);
  // The middle 80 percent of the page: on a page of 1000 by 2000 this is x 100, y 200, width 800,
  // height 1600.
  const QRect inside(page.width() / 10, page.height() / 10, page.width() * 8 / 10, page.height() * 8 / 10);
  {
    // The painter has its own block so that it has finished with the image before the image is
    // saved and read.
    QPainter painter(&page);
    ASSERT_TRUE(PrintChartWindow(sm.ChartWindows().front(), painter, inside));
  }
  if (!keep.isEmpty())
    page.save(keep + QStringLiteral(".png"));
  EXPECT_NE(page.pixel(inside.center()), QColor(Qt::magenta).rgb());
  // Both points lie just outside the rectangle but still on the page. The margin is a tenth of the
  // page, and the lower point goes only a twentieth into it: on a page 2000 high, from 1799 to
  // 1899.
  EXPECT_EQ(page.pixel(inside.right() + 5, inside.center().y()), QColor(Qt::magenta).rgb());
  EXPECT_EQ(page.pixel(inside.center().x(), inside.bottom() + page.height() / 20), QColor(Qt::magenta).rgb());
}

TEST_F(ScreenManagerTest, StatusPanelShowsABar)
{
  TTessalineMainForm& m = Main();
  ASSERT_TRUE(Screen().OpenChartNumber(daily, QChar('D')));
  Settle();
  m.SetActiveChartBox(ChartBoxOf(Screen().ChartWindows().front()));
  // Bar 10 of 300: close 10 + 9 (the fixture's closes run up from the base).
  m.ShowBarInStatus(10);
  EXPECT_EQ(m.StatusText("panClose").toStdString(), "C 19.00");
  EXPECT_EQ(m.StatusText("panHigh").toStdString(), "H 20.00");
  // The bar number counts back from the end: 300 - 10 = 290.
  EXPECT_EQ(m.StatusText("panBarNumber"), "290");
  EXPECT_FALSE(m.StatusText("panDate").isEmpty());
  // A future bar shows its date only.
  m.ShowBarInStatus(305);
  EXPECT_FALSE(m.StatusText("panDate").isEmpty());
  // These fields held the values of bar 10 until now, so being empty shows that they were cleared.
  EXPECT_TRUE(m.StatusText("panClose").isEmpty());
  EXPECT_TRUE(m.StatusText("panBarNumber").isEmpty());
}

TEST_F(ScreenManagerTest, TitleOfAnUntitledScreen)
{
  // The version belongs to the whole process and goes into the title, so it is put back at the end
  // for the tests that follow.
  const QString old = QCoreApplication::applicationVersion();
  QCoreApplication::setApplicationVersion(QString());
  Screen().UpdateTitle();
  EXPECT_EQ(Main().windowTitle(), "Tessaline 4 - Untitled");
  QCoreApplication::setApplicationVersion(QStringLiteral("5.0.84.84"));
  Screen().UpdateTitle();
  EXPECT_EQ(Main().windowTitle(), "Tessaline ver 5.0.84.84 - Untitled");
  QCoreApplication::setApplicationVersion(old);
}

}  // namespace
