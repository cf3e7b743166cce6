// A walk through every enabled menu item and tool button of the main window
// over the demo chart window: each runs once, boxes are answered No, dialogs
// and pop-ups are closed by a timer; nothing crashes or logs an error, and the
// chart still paints.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <QToolBar>
#include <QWidget>

#include "chart/box/chartbox.h"
#include "drawing/linetool.h"
#include "tests/shell/demofixture.h"

namespace {

class MenuWalkTest : public ::testing::Test, public TDemoFixture {
protected:
  void SetUp() override
  {
    QString why;
    if (!MakeDemo(why))
      GTEST_SKIP() << why.toStdString();
  }
  // Items that end the workspace or the program, or start what runs on its own.
  static bool Skipped(const QString& text)
  {
    static const QStringList skip = {"E&xit",          "&New Workspace...", "&Open Workspace...",
                                     "&Close Workspace", "Auto Flip",        "Stop Auto Flip  -  F8",
                                     "Flip &Next",      "Flip &Previous"};
    return skip.contains(text);
  }
  static void Collect(QMenu* menu, QList<QAction*>& items)
  {
    emit menu->aboutToShow();
    for (QAction* a : menu->actions()) {
      if (a->isSeparator() || !a->isVisible() || !a->isEnabled() || Skipped(a->text()))
        continue;
      if (a->menu())
        Collect(a->menu(), items);
      else
        items << a;
    }
  }
  static bool Paints(QWidget* w)
  {
    const QImage image = w->grab().toImage();
    if (image.isNull())
      return false;
    const QRgb first = image.pixel(0, 0);
    for (int y = 0; y < image.height(); y += 3)
      for (int x = 0; x < image.width(); x += 3)
        if (image.pixel(x, y) != first)
          return true;
    return false;
  }
  // Grabs a shown menu, or the window, into the folder TESS_SAVE_PNG names.
  static void Save(QWidget* w, const QString& name)
  {
    const QString dir = qEnvironmentVariable("TESS_SAVE_PNG");
    if (!dir.isEmpty())
      w->grab().toImage().save(QDir(dir).filePath(name + QStringLiteral(".png")));
  }
};

TEST_F(MenuWalkTest, EveryEnabledItemAndButtonRunsOnceOnTheDemoChart)
{
  TTessalineMainForm& main = Start();
  main.resize(1500, 950);
  ASSERT_FALSE(main.ScreenManager()->ChartWindows().empty());
  main.ScreenManager()->BringWindowToFront(main.ScreenManager()->ChartWindows().front());
  Settle();
  ASSERT_NE(main.ActiveChartBox(), nullptr);
  Save(&main, QStringLiteral("main-window"));
  for (QAction* m : main.menuBar()->actions())
    if (m->menu() && m->isVisible()) {
      emit m->menu()->aboutToShow();
      m->menu()->popup(main.mapToGlobal(QPoint(40, 40)));
      QApplication::processEvents();
      Save(m->menu(), QStringLiteral("menu-") + QString(m->text()).remove('&'));
      m->menu()->hide();
    }

  // Every dialog, box and pop-up that opens is closed again.
  QTimer closer;
  int closed = 0;
  QObject::connect(&closer, &QTimer::timeout, [&closed] {
    if (QWidget* popup = QApplication::activePopupWidget()) {
      popup->close();
      ++closed;
    }
    if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
      d->reject();
      ++closed;
    }
  });
  closer.start(30);

  QList<QAction*> items;
  for (QAction* m : main.menuBar()->actions())
    if (m->menu() && m->isVisible())
      Collect(m->menu(), items);
  ASSERT_GT(items.size(), 60);
  // The user clicks the chart again when a palette or window took the focus.
  auto front = [&main] {
    // A palette left open by an item is closed, as its close box does.
    main.HideToolWindows();
    if (main.ToolWindowOpen())
      main.EndToolWindow();
    if (!main.ActiveChartBox() && !main.ScreenManager()->ChartWindows().empty()) {
      main.ScreenManager()->BringWindowToFront(main.ScreenManager()->ChartWindows().front());
      Settle();
    }
    return main.ActiveChartBox() != nullptr;
  };
  QStringList ran;
  for (QAction* a : items) {
    ASSERT_TRUE(front()) << "the chart window went after " << ran.join(" | ").toStdString();
    if (!a->isEnabled())
      continue;
    a->trigger();
    Settle();
    main.CancelTool();
    ran << a->text();
  }
  // The buttons of both docks and the top bar.
  int buttons = 0;
  for (QToolBar* bar : main.findChildren<QToolBar*>()) {
    if (bar->parentWidget() != &main)
      continue;
    for (QAction* a : bar->actions()) {
      ASSERT_TRUE(front()) << "the chart window went after " << ran.join(" | ").toStdString();
      if (a->isSeparator() || !a->isVisible() || !a->isEnabled() || Skipped(a->text()))
        continue;
      if (QWidget* w = bar->widgetForAction(a); w && w->objectName() == QLatin1String("LiveDataPanelPanel"))
        continue;
      a->trigger();
      Settle();
      main.CancelTool();
      ++buttons;
      ran << a->objectName() + ":" + a->text();
    }
  }
  closer.stop();
  EXPECT_GT(buttons, 30);

  ASSERT_TRUE(front()) << "the chart window is still there";
  TQvChartBox* box = main.ActiveChartBox();
  box->Invalidate();
  EXPECT_TRUE(Paints(box));
  Save(&main, QStringLiteral("after-walk"));
  // The portfolio manager program is not part of the demo: its items say so.
  QStringList errors;
  for (const TCapturedLine& l : log.Lines())
    if (l.level == llError && !l.text.startsWith(QLatin1String("Portfolio manager not found")))
      errors << l.text;
  EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

}  // namespace
