// On the demo installation: workspaces built from the demo portfolio through the
// Workspaces menu are flipped through with PgDn and PgUp, and the keys of the map
// page, mark, switch bar types and undo on the active chart.

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <gtest/gtest.h>

#include "chart/box/chartbox.h"
#include "chart/box/hotbar.h"
#include "chart/view/chartview.h"
#include "drawing/lineset.h"
#include "shell/workspace/buildworkspacesform.h"
#include "tests/shell/demofixture.h"

namespace {

class BuildFlipWalkTest : public ::testing::Test, public TDemoFixture {
protected:
  void SetUp() override
  {
    QString why;
    if (!MakeDemo(why))
      GTEST_SKIP() << why.toStdString();
    Start();
  }

  QAction* Item(const QString& menuText, const QString& itemText)
  {
    for (QAction* m : windows->Main->menuBar()->actions())
      if (m->text() == menuText && m->menu())
        for (QAction* a : m->menu()->actions())
          if (a->text() == itemText)
            return a;
    return nullptr;
  }

  QString Current() const { return QFileInfo(windows->Main->ScreenManager()->WorkspaceFile()).fileName(); }

  void Key(Qt::Key key)
  {
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : windows->Main.get();
    QTest::keyClick(target, key);
    for (int i = 0; i < 20 && windows->Main->ScreenManager()->Loading(); ++i)
      QTest::qWait(50);
    Settle();
  }
};

TEST_F(BuildFlipWalkTest, WorkspacesBuiltFromThePortfolioAreFlippedThrough)
{
  TTessalineMainForm& main = *windows->Main;
  const QString group = root.FilePath("Groups/Built");
  ASSERT_TRUE(QDir().mkpath(group));

  QAction* build = Item(QStringLiteral("Wor&kspaces"), QStringLiteral("Build Workspaces from Portfolio..."));
  ASSERT_NE(build, nullptr);
  QStringList charts;
  QTimer::singleShot(0, [&] {
    auto* form = qobject_cast<TBuildWorkspacesForm*>(QApplication::activeModalWidget());
    if (!form)
      return;
    form->SetGroupChooser([group] { return group; });
    form->Portfolios()->setCurrentRow(0);
    form->Button(QStringLiteral(">>"))->click();
    for (int i = 0; i < form->Selected()->count(); ++i)
      charts << form->Selected()->item(i)->text();
    form->Button(QStringLiteral("Select Group..."))->click();
    form->Button(QStringLiteral("Build"))->click();
    form->Button(QStringLiteral("Close"))->click();
  });
  messages.clear();
  build->trigger();
  Settle();
  EXPECT_TRUE(messages.contains(QStringLiteral("Your workspaces have been saved."))) << messages.join('|').toStdString();
  ASSERT_GE(charts.size(), 2);

  QStringList files = QDir(group).entryList({QStringLiteral("*.qvw")}, QDir::Files, QDir::Name | QDir::IgnoreCase);
  ASSERT_EQ(files.size(), charts.size());

  // Open the first built workspace, turn flipping on, then page through the group.
  ASSERT_TRUE(main.ScreenManager()->CloseWorkspace());
  Settle();
  ASSERT_TRUE(main.ScreenManager()->OpenWorkspaceFile(group + "/" + files.first(), false));
  Settle();
  QAction* flipping = Item(QStringLiteral("Wor&kspaces"), QStringLiteral("&Flipping Workspace"));
  ASSERT_NE(flipping, nullptr);
  if (!flipping->isChecked())
    flipping->trigger();
  ASSERT_TRUE(main.ScreenManager()->Flipping());
  main.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&main));

  QStringList seen{Current()};
  for (int i = 0; i < files.size(); ++i) {
    Key(Qt::Key_PageDown);
    seen << Current();
    // Each flipped-to workspace shows its one chart.
    EXPECT_EQ(main.ScreenManager()->ChartWindows().size(), 1u) << Current().toStdString();
  }
  QStringList expected = files;
  expected << files.first();  // past the last comes the first again
  EXPECT_EQ(seen.join('|').toStdString(), expected.join('|').toStdString());

  Key(Qt::Key_PageUp);
  EXPECT_EQ(Current().toStdString(), files.last().toStdString());
}

}  // namespace

namespace {

// The keys of the map on the demo's active chart: page, mark, bar types, undo.
class DemoKeysWalkTest : public BuildFlipWalkTest {
protected:
  void Press(QWidget* target, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier)
  {
    target->setFocus();
    QApplication::processEvents();
    QTest::keyClick(target, key, mods);
    Settle();
  }
};

TEST_F(DemoKeysWalkTest, KeysPageMarkSwitchBarTypesAndUndo)
{
  TTessalineMainForm& main = *windows->Main;
  main.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
  TQvChartBox* box = main.ActiveChartBox();
  ASSERT_NE(box, nullptr);
  ASSERT_NE(box->Chart(), nullptr);
  TChartView* view = box->View();

  // Paging: "." goes back a page, "," forward again.
  const int32_t first = view->FirstVisibleBar();
  Press(box, Qt::Key_Period);
  const int32_t back = view->FirstVisibleBar();
  EXPECT_NE(back, first);
  Press(box, Qt::Key_Comma);
  EXPECT_EQ(view->FirstVisibleBar(), first);

  // Bar types: J candles, N bars.
  Press(box, Qt::Key_J);
  EXPECT_TRUE(box->State().IsCandles());
  Press(box, Qt::Key_N);
  EXPECT_FALSE(box->State().IsCandles());

  // The marker: M shows it, Home and End move it.
  TMarkee* marker = box->Marker();
  ASSERT_NE(marker, nullptr);
  const bool shown = marker->Shown();
  Press(box, Qt::Key_M);
  EXPECT_NE(marker->Shown(), shown);
  if (!marker->Shown())
    Press(box, Qt::Key_M);
  ASSERT_TRUE(marker->Shown());
  Press(box, Qt::Key_End);
  const int32_t end = marker->Number;
  Press(box, Qt::Key_Home);
  EXPECT_LT(marker->Number, end);

  // Undo: a trend line drawn with the dock's button goes again with Ctrl+Z.
  TLineSet* lines = box->MainLineSet();
  ASSERT_NE(lines, nullptr);
  const int before = lines->Count();
  auto* trend = main.DocLeft()->findChild<QAction*>(QStringLiteral("xcmdTrendLine"));
  ASSERT_NE(trend, nullptr);
  trend->trigger();
  const QPoint a(box->width() / 3, box->height() / 2), b(box->width() * 2 / 3, box->height() / 3);
  QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, a);
  QTest::mouseMove(box, b);
  QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, b);
  Settle();
  ASSERT_EQ(lines->Count(), before + 1);
  Press(box, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(box->MainLineSet()->Count(), before);
}

}  // namespace
