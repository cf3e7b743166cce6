// The File, Edit and Workspaces commands on the main window: the portfolio
// manager program, undo, printing with the stored orientation, the chart tab
// strip, icons of minimized windows and auto flip.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QInputDialog>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPageLayout>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QRadioButton>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QToolBar>

#include "chart/box/chartbox.h"
#include "chart/view/chartview.h"
#include "core/settings/qvinifile.h"
#include "drawing/lineset.h"
#include "drawing/linetool.h"
#include "shell/main/chartstabbar.h"
#include "shell/main/commandstates.h"
#include "shell/main/filecommands.h"
#include "shellfixture.h"

namespace {

// Looks menu items up by their visible captions and puts a recording script in the place of the
// started program, so that a test can trigger an item as a user would and read back what the
// program was given.
class FileCommandsTest : public ::testing::Test, public TShellFixture {
protected:
  // The item of a menu bar menu by its caption.
  QAction* Item(const QString& menu, const QString& caption)
  {
    // Captions are compared whole, ampersands included: "&File" is found, "File" is not. Items of
    // nested submenus are not searched.
    for (QAction* m : Main().menuBar()->actions())
      if (m->text() == menu && m->menu())
        for (QAction* a : m->menu()->actions())
          if (a->text() == caption)
            return a;
    return nullptr;
  }
  // Goes through the Setups command instead of the menu bar, so the menu's own caption does not
  // matter. Null when no item has the caption.
  QAction* SetupsItem(const QString& caption)
  {
    for (QAction* a : Main().Command(cmd::Setups)->menu()->actions())
      if (a->text() == caption)
        return a;
    return nullptr;
  }
  // A stand-in program that writes its argument count and arguments.
  QString InstallRecordingProgram()
  {
    const QString out = root.FilePath("args.txt");
    // The script writes to a .tmp file and renames it, so the polling reader cannot catch a
    // half-written answer. The count before the bar tells one argument holding a blank from two
    // arguments, which would otherwise read the same.
    root.WriteFile("bin/Ostrel5",
                   ("#!/bin/sh\necho \"$#|$*\" > '" + out + ".tmp' && mv '" + out + ".tmp' '" + out + "'\n")
                     .toUtf8());
    // The system starts a script directly only if it has the execute right.
    QFile::setPermissions(root.FilePath("bin/Ostrel5"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return out;
  }
  static QString WaitForFile(const QString& path)
  {
    QDeadlineTimer deadline(10000);
    while (!QFile::exists(path) && !deadline.hasExpired())
      QThread::msleep(20);
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
      return QStringLiteral("<none>");
    const QString text = QString::fromUtf8(f.readAll()).trimmed();
    f.close();
    // Removed so that the next call waits for its own start and does not read this answer again.
    QFile::remove(path);
    return text;
  }
  TChartsTabBar* Tabs() { return qobject_cast<TChartsTabBar*>(Main().ChartsTabControl()); }
};

TEST_F(FileCommandsTest, StartResultsHaveTheirMessages)
{
  // 0, 2, 3 and 8 have wordings of their own; 11 and 31 fall back to the form with the number.
  const std::pair<int, const char*> cases[] = {
      {0, "Out of memory, or file corrupt."}, {2, "File not found."},  {3, "Path not found."},
      {8, "Insufficient memory"},             {11, "Error #11"},       {31, "Error #31"},
  };
  for (const auto& [code, text] : cases)
    EXPECT_EQ(WinExecErrorText(code), QString::fromLatin1(text)) << code;
}

TEST_F(FileCommandsTest, PortfolioManagerItemsStartTheProgramOrSayWhyNot)
{
  TTessalineMainForm& main = Main();
  // Missing program: two blanks after "loading" for the File item, one for the
  // trade scanner.
  Item("&File", cmd::PortfolioManager)->trigger();
  SetupsItem("Qv Trade Scanner")->trigger();
  // Compared as a whole list, so each item must have given exactly one message, in the order of
  // the triggers.
  EXPECT_EQ(messages, (QStringList{"Error loading  Portfolio Manager. File not found.",
                                   "Error loading Portfolio Manager. File not found."}))
    << messages.join('|').toStdString();

  // The failed starts' messages go, so that the final check sees only those of the starts that
  // should succeed.
  messages.clear();
  const QString out = InstallRecordingProgram();
  const QString handle = QString::number(uint64_t(main.winId()));
  struct Case {
    QAction* item;
    QString args;
  };
  // With a window handle of 77 the trade set-up scanner's start reads "2|77 SCAN". The item from
  // the Setups menu passes no arguments, so nothing follows its bar.
  const Case cases[] = {
      {SetupsItem("Qv Trade Scanner"), "0|"},
      {main.Command(cmd::PortfolioManager), "1|" + handle},
      {main.Command(cmd::TradeSetupScanner), "2|" + handle + " SCAN"},
      {main.Command(cmd::AlertScanner), "2|" + handle + " ALERTSCAN"},
  };
  for (const Case& c : cases) {
    ASSERT_NE(c.item, nullptr) << c.args.toStdString();
    c.item->trigger();
    // Waited for before the next trigger, since all starts write the same file.
    EXPECT_EQ(WaitForFile(out), c.args);
  }
  EXPECT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();
}

TEST_F(FileCommandsTest, CtrlZRemovesADrawnTrendLine)
{
  TTessalineMainForm& main = Main();
  ASSERT_TRUE(Screen().OpenChartNumber(daily, QChar('D')));
  Settle();
  main.activateWindow();
  TQvChartBox* box = main.ActiveChartBox();
  ASSERT_NE(box, nullptr);
  QAction* undo = Item("Edit", "Undo");
  ASSERT_NE(undo, nullptr);
  EXPECT_EQ(undo->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Z));
  // The drawn line is counted against this number, so lines the chart already has do not matter.
  const int before = box->MainLineSet()->Count();

  main.DocLeft()->findChild<QAction*>(QStringLiteral("xcmdTrendLine"))->trigger();
  // Checked here because without a current tool the clicks would draw nothing, and the failure
  // would only show later as a wrong count.
  ASSERT_NE(CurrentLineTool(), nullptr);
  const int last = box->View()->LastVisibleBar();
  // With 200 as the last visible bar the line runs from bar 170, a third of the way down, to bar
  // 190 at half height.
  for (const auto& [bar, y] : {std::pair{last - 30, box->height() / 3}, std::pair{last - 10, box->height() / 2}}) {
    const QPoint p(box->View()->BarToPixel(bar), y);
    QTest::mouseMove(box, p);
    QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, p);
    QApplication::processEvents();
  }
  main.CancelTool();
  // Cancelling the tool must leave the finished line in place.
  ASSERT_EQ(box->MainLineSet()->Count(), before + 1);
  // A disabled action does not answer its shortcut, so the states are refreshed and checked before
  // the key is pressed.
  main.UpdateCommandStates();
  ASSERT_TRUE(undo->isEnabled());

  QTest::keyClick(&main, Qt::Key_Z, Qt::ControlModifier);
  Settle();
  ASSERT_NE(main.ActiveChartBox(), nullptr);
  // Box and line set are fetched anew, so the check does not rely on undo keeping the objects from
  // before.
  EXPECT_EQ(main.ActiveChartBox()->MainLineSet()->Count(), before);
}

TEST_F(FileCommandsTest, PrinterSetUpWritesTheOrientationOnOkOnly)
{
  TTessalineMainForm& main = Main();
  WriteGlobalInt("Print", "Orientation", 1);
  QAction* setup = Item("&File", "Print Set&up...");
  ASSERT_NE(setup, nullptr);
  struct Case {
    QPageLayout::Orientation chosen;
    bool ok;
    int stored;
  };
  // Each case starts from the value the one before it stored: 1 stays 1, turns 0, stays 0 and
  // turns 1 again. Their order therefore matters. 1 is landscape, 0 portrait.
  const Case cases[] = {
      {QPageLayout::Portrait, false, 1},  // cancelled: unchanged
      {QPageLayout::Portrait, true, 0},
      {QPageLayout::Landscape, false, 0},
      {QPageLayout::Landscape, true, 1},
  };
  for (const Case& c : cases) {
    QPageLayout::Orientation shown = QPageLayout::Portrait;
    bool seen = false;
    // The trigger does not return while the modal dialog is open, so the answer is queued first
    // and runs inside the dialog's event loop. The captured locals are still alive then.
    QTimer::singleShot(0, [&] {
      QWidget* d = QApplication::activeModalWidget();
      if (auto* native = qobject_cast<QPageSetupDialog*>(d)) {
        seen = true;
        shown = native->printer()->pageLayout().orientation();
        native->printer()->setPageOrientation(c.chosen);
        c.ok ? native->accept() : native->reject();
        return;
      }
      // Without a print system: the orientation box of our own.
      auto* portrait = d ? d->findChild<QRadioButton*>(QStringLiteral("Portrait")) : nullptr;
      auto* landscape = d ? d->findChild<QRadioButton*>(QStringLiteral("Landscape")) : nullptr;
      if (!portrait || !landscape)
        return;
      seen = true;
      // Read before a button is set, as choosing one changes which is checked.
      shown = landscape->isChecked() ? QPageLayout::Landscape : QPageLayout::Portrait;
      (c.chosen == QPageLayout::Landscape ? landscape : portrait)->setChecked(true);
      auto* dialog = qobject_cast<QDialog*>(d);
      c.ok ? dialog->accept() : dialog->reject();
    });
    // Taken before the trigger, since OK overwrites the setting the dialog must have started from.
    const int before = ReadGlobalInt("Print", "Orientation", -1);
    setup->trigger();
    ASSERT_TRUE(seen);
    EXPECT_EQ(shown == QPageLayout::Landscape, before == 1) << "the dialog starts from the settings";
    EXPECT_EQ(ReadGlobalInt("Print", "Orientation", -1), c.stored);
  }
  // The last case stored landscape, and the window's printer must agree with it.
  EXPECT_EQ(main.Printer()->pageLayout().orientation(), QPageLayout::Landscape);
}

TEST_F(FileCommandsTest, PrintChartPrintsTheActiveChartToPdfAndKeepsTheOrientation)
{
  TTessalineMainForm& main = Main();
  ASSERT_TRUE(Screen().OpenChartNumber(daily, QChar('D')));
  Settle();
  // Landscape is stored while the dialog is set to portrait, so a stored 0 can only come from the
  // choice made there.
  WriteGlobalInt("Print", "Orientation", 1);
  QAction* print = Item("&File", cmd::PrintChart);
  ASSERT_NE(print, nullptr);
  EXPECT_TRUE(print->shortcuts().contains(QKeySequence(Qt::CTRL | Qt::Key_P)));
  const QString pdf = root.FilePath("chart.pdf");
  // Cancel goes first, while there is no file yet. After the OK pass the PDF would exist and the
  // check of the cancelled print would fail.
  for (bool ok : {false, true}) {
    // Stays false if no dialog comes up, so the check after the trigger catches that as well.
    bool landscape = false;
    QTimer::singleShot(0, [&] {
      auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      auto* p = main.Printer();
      if (!d)
        return;
      landscape = p->pageLayout().orientation() == QPageLayout::Landscape;
      // Printing goes to a file, so the test needs no real printer.
      p->setOutputFormat(QPrinter::PdfFormat);
      p->setOutputFileName(pdf);
      p->setPageOrientation(QPageLayout::Portrait);
      ok ? d->accept() : d->reject();
    });
    print->trigger();
    EXPECT_TRUE(landscape) << "the dialog starts from the stored orientation";
    EXPECT_EQ(QFileInfo(pdf).exists(), ok);
    EXPECT_EQ(ReadGlobalInt("Print", "Orientation", -1), ok ? 0 : 1) << ok;
    WriteGlobalInt("Print", "Orientation", 1);
  }
  // An empty or nearly empty file would pass the existence check, but not this one.
  EXPECT_GT(QFileInfo(pdf).size(), 1000);
}

TEST_F(FileCommandsTest, TabStripMovesTheSelectedTabAndRenamesItsWindow)
{
  TTessalineMainForm& main = Main();
  // Two price files give three windows: the daily one is opened both as D and as W.
  for (auto [number, type] : {std::pair{daily, QChar('D')}, std::pair{intraday, QChar('I')},
                              std::pair{daily, QChar('W')}})
    ASSERT_TRUE(Screen().OpenChartNumber(number, type));
  Settle();
  TChartsTabBar* tabs = Tabs();
  ASSERT_NE(tabs, nullptr);
  ASSERT_EQ(tabs->count(), 3);
  ASSERT_TRUE(tabs->isVisible());
  EXPECT_EQ(tabs->tabRect(0).height(), TChartsTabBar::kTabHeight);

  main.SelectTab(0);
  Settle();
  TQvMDIBaseForm* first = Screen().WindowOfTab(0);
  const QString firstText = tabs->tabText(0);
  const QPoint onSelected = tabs->tabRect(0).center();
  const QPoint onThird = tabs->tabRect(2).center();
  // Twenty pixels to the right of the last tab. The assertion makes sure the point still lies on
  // the strip, so the refusal is about the missing tab and not about leaving the widget.
  const QPoint pastLast(tabs->tabRect(2).right() + 20, tabs->tabRect(2).center().y());
  ASSERT_LT(pastLast.x(), tabs->width());
  // A drop is refused on the selected tab itself and on the empty part of the strip.
  EXPECT_FALSE(tabs->AcceptsDropAt(onSelected));
  EXPECT_FALSE(tabs->AcceptsDropAt(pastLast));
  EXPECT_FALSE(tabs->DropSelectedAt(pastLast));
  EXPECT_EQ(Screen().WindowOfTab(0), first) << "a refused drop keeps the order";
  EXPECT_TRUE(tabs->AcceptsDropAt(onThird));
  {
    // The drop as Qt delivers it.
    QMimeData data;
    data.setData(QString::fromLatin1(kChartTabMime), "0");
    // In a real drag Qt delivers the drop only after an accepted enter. Events sent directly do
    // not depend on each other, so each one's acceptance is checked.
    QDragEnterEvent enter(onThird, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(tabs, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDragMoveEvent move(onThird, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(tabs, &move);
    EXPECT_TRUE(move.isAccepted());
    QDropEvent drop(onThird, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(tabs, &drop);
    EXPECT_TRUE(drop.isAccepted());
  }
  // Tabs A, B, C have become B, C, A: the window moves together with its text and stays selected.
  EXPECT_EQ(Screen().WindowOfTab(2), first);
  EXPECT_EQ(tabs->tabText(2), firstText);
  EXPECT_EQ(tabs->currentIndex(), 2);

  // A right click on another tab renames the selected tab's window.
  QString offered;
  QTimer::singleShot(0, [&] {
    if (auto* d = qobject_cast<QInputDialog*>(QApplication::activeModalWidget())) {
      offered = d->textValue();
      d->setTextValue(QStringLiteral("Renamed"));
      d->accept();
    }
  });
  QTest::mouseClick(tabs, Qt::RightButton, Qt::NoModifier, tabs->tabRect(0).center());
  // Tab 0 was clicked while tab 2 is selected, so the offered text shows which of the two the
  // dialog is about.
  EXPECT_EQ(offered, firstText);
  EXPECT_EQ(tabs->currentIndex(), 2) << "the right click does not select";
  EXPECT_EQ(tabs->tabText(2), "Renamed");
  EXPECT_EQ(first->UserTitle(), "Renamed");
  EXPECT_NE(tabs->tabText(0), "Renamed");

  // Cancel changes nothing.
  QTimer::singleShot(0, [] {
    if (auto* d = qobject_cast<QInputDialog*>(QApplication::activeModalWidget())) {
      // Changed before the cancel, so that a rename ignoring the answer would show up as "Other".
      d->setTextValue(QStringLiteral("Other"));
      d->reject();
    }
  });
  QTest::mouseClick(tabs, Qt::RightButton, Qt::NoModifier, tabs->tabRect(1).center());
  EXPECT_EQ(tabs->tabText(2), "Renamed");
}

TEST_F(FileCommandsTest, WorkspaceItemsArrangeIconsAndKeepTheStartUpChoice)
{
  TTessalineMainForm& main = Main();
  for (auto [number, type] : {std::pair{daily, QChar('D')}, std::pair{intraday, QChar('I')}})
    ASSERT_TRUE(Screen().OpenChartNumber(number, type));
  Settle();
  // Creation order does not change with activation, so index 0 remains the daily chart.
  const QList<QMdiSubWindow*> windows = main.MdiArea()->subWindowList(QMdiArea::CreationOrder);
  ASSERT_EQ(windows.size(), 2);
  for (QMdiSubWindow* w : windows) {
    w->showMinimized();
    // Both go to the same place off the bottom row, so neither can pass by already being where it
    // belongs.
    w->move(300, 40);
  }
  Settle();
  Item("Wor&kspaces", "Arrange Icons")->trigger();
  // The icons stand in a row from the left along the lower edge. Icons 160 wide in a viewport 600
  // high start at 0 and 160 and have their bottom at 599, because QRect's bottom is top plus
  // height minus one.
  const int bottom = main.MdiArea()->viewport()->height();
  EXPECT_EQ(windows[0]->geometry().left(), 0);
  EXPECT_EQ(windows[1]->geometry().left(), windows[0]->width());
  for (QMdiSubWindow* w : windows)
    EXPECT_EQ(w->geometry().bottom() + 1, bottom);

  QAction* openLast = Item("Wor&kspaces", "Open Last Workspace on Startup");
  ASSERT_NE(openLast, nullptr);
  EXPECT_FALSE(ReadGlobalBool("Open", "OpenLast", false));
  EXPECT_FALSE(openLast->isChecked());
  openLast->trigger();
  EXPECT_TRUE(ReadGlobalBool("Open", "OpenLast", false));
  // The check mark always shows the stored value when the menu opens.
  auto* menu = qobject_cast<QMenu*>(openLast->parent());
  ASSERT_NE(menu, nullptr);
  // Written past the menu item, so its check mark is out of date until aboutToShow, which is
  // emitted without opening the menu. Both values are tried, as a mark that never changed would
  // match one of them.
  WriteGlobalBool("Open", "OpenLast", false);
  emit menu->aboutToShow();
  EXPECT_FALSE(openLast->isChecked());
  WriteGlobalBool("Open", "OpenLast", true);
  emit menu->aboutToShow();
  EXPECT_TRUE(openLast->isChecked());
}

TEST_F(FileCommandsTest, AutoFlipLeavesOnlyItsStopItemAndComesBack)
{
  TTessalineMainForm& main = Main();
  QAction* autoFlip = Item("Wor&kspaces", "Auto Flip");
  ASSERT_NE(autoFlip, nullptr);
  main.UpdateCommandStates();
  EXPECT_FALSE(autoFlip->isEnabled()) << "no workspace file";

  ASSERT_TRUE(Screen().OpenChartNumber(daily, QChar('D')));
  Settle();
  ASSERT_NE(ReopenThroughWorkspace("Flip", "One"), nullptr);
  // The same item was disabled before a workspace file was open; after the refresh it must be
  // enabled.
  main.UpdateCommandStates();
  ASSERT_TRUE(autoFlip->isEnabled());
  // The stop item sits in the menu bar itself and not in one of its menus, so Item cannot find it.
  QAction* stop = nullptr;
  for (QAction* a : main.menuBar()->actions())
    if (a->text() == "Stop Auto Flip  -  F8")
      stop = a;
  ASSERT_NE(stop, nullptr);
  EXPECT_FALSE(stop->isVisible());

  autoFlip->trigger();
  EXPECT_TRUE(Screen().AutoFlipRunning());
  EXPECT_TRUE(stop->isVisible());
  for (QWidget* w : {static_cast<QWidget*>(main.DocLeft()), static_cast<QWidget*>(main.DocRight()),
                     static_cast<QWidget*>(main.TopControlBar())})
    EXPECT_FALSE(w->isVisible()) << w->objectName().toStdString();
  // The stop item must be the one entry left in the bar.
  for (QAction* a : main.menuBar()->actions())
    EXPECT_EQ(a->isVisible(), a == stop) << a->text().toStdString();

  stop->trigger();
  EXPECT_FALSE(Screen().AutoFlipRunning());
  EXPECT_FALSE(stop->isVisible());
  EXPECT_TRUE(main.DocLeft()->isVisible());
  EXPECT_TRUE(main.TopControlBar()->isVisible());
  // Entries without a menu are passed over, since the test has not established whether they were
  // visible before the flip.
  for (QAction* a : main.menuBar()->actions())
    if (a != stop && a->menu()) {
      EXPECT_TRUE(a->isVisible()) << a->text().toStdString();
    }
}

}  // namespace
