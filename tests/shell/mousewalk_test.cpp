// The chart window's mouse on the demo installation, as a user drives it:
// the status line follows the bar under the mouse, the chart is dragged
// sideways and past its last bar into the future bars where Fibonacci time
// lines show, the price axis is dragged, a range is zoomed with the band, and
// Shift + click starts the crosshair whose left click opens its menu.

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QTest>
#include <QToolBar>
#include <gtest/gtest.h>
#include <cmath>

#include "chart/box/chartbox.h"
#include "chart/box/pricebox.h"
#include "chart/view/chartview.h"
#include "core/data/chart.h"
#include "drawing/lineset.h"
#include "tests/shell/demofixture.h"

namespace {

class MouseWalkTest : public ::testing::Test, public TDemoFixture {
protected:
  void SetUp() override
  {
    QString why;
    if (!MakeDemo(why))
      GTEST_SKIP() << why.toStdString();
  }
  static void Shot(QWidget* w, const QString& name)
  {
    const QString dir = qEnvironmentVariable("TESS_SAVE_PNG_DIR");
    if (!dir.isEmpty())
      w->grab().save(dir + "/" + name);
  }
  // The second press of a double click, held: the drag starts.
  static void DoubleClickAndHold(QWidget* box, QPoint at)
  {
    QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, at);
    QMouseEvent e(QEvent::MouseButtonDblClick, QPointF(at), QPointF(box->mapToGlobal(at)), Qt::LeftButton,
                  Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(box, &e);
  }
  static QAction* Tool(TTessalineMainForm& main, const char* name)
  {
    for (QAction* a : main.DocLeft()->actions())
      if (a->objectName() == QLatin1String(name))
        return a;
    return nullptr;
  }
};

TEST_F(MouseWalkTest, DragZoomFutureBarsStatusAndCrosshair)
{
  TTessalineMainForm& main = Start();
  TChartChildWindow* window = main.ActiveChartWindow();
  ASSERT_NE(window, nullptr);
  window->showMaximized();
  Settle();
  TQvChartBox* box = window->ChartBox();
  TChartView* view = box->View();
  TChart* chart = box->Chart();
  ASSERT_NE(chart, nullptr);
  ASSERT_GT(box->width(), 200);
  const QPoint middle(box->width() / 2, box->height() / 2);

  // The status line reads the bar under the mouse.
  QTest::mouseMove(box, middle);
  Settle();
  const int32_t hot = box->HotBarNumber();
  ASSERT_GT(hot, 0);
  EXPECT_EQ(hot, view->BarAtPixel(middle.x(), middle.y(), ' '));
  EXPECT_EQ(main.StatusText(QStringLiteral("panDate")), chart->BarLongDateText(hot));
  EXPECT_EQ(main.StatusText(QStringLiteral("panClose")), chart->CloseText(hot));

  // Sideways by ten bars, then on past the last real bar.
  const double perBar = view->PixelsPerX();
  ASSERT_GT(perBar, 1.0);
  const int32_t first = view->FirstVisibleBar();
  DoubleClickAndHold(box, middle);
  QTest::mouseMove(box, middle - QPoint(int(std::lround(10 * perBar)), 0));
  EXPECT_EQ(view->FirstVisibleBar(), first + 10);
  QTest::mouseRelease(box, Qt::LeftButton, Qt::NoModifier, middle);
  EXPECT_FALSE(window->Dragging());
  const int32_t past = view->RealBarCount() - view->LastVisibleBar() + 30;
  const int32_t before = view->FirstVisibleBar();
  DoubleClickAndHold(box, QPoint(box->width() - 20, middle.y()));
  QTest::mouseMove(box, QPoint(box->width() - 20 - int(std::lround(past * perBar)), middle.y()));
  QTest::mouseRelease(box, Qt::LeftButton, Qt::NoModifier, middle);
  EXPECT_EQ(view->FirstVisibleBar(), before + past);
  EXPECT_EQ(view->LastVisibleBar(), view->RealBarCount() + 30) << "thirty future bars show";

  // Fibonacci time lines from two real bars reach into the future bars.
  QAction* fibTime = Tool(main, "xcmdFibTime2");
  ASSERT_NE(fibTime, nullptr);
  const int objects = box->MainLineSet()->Count();
  fibTime->trigger();
  for (int32_t bar : {view->RealBarCount() - 40, view->RealBarCount() - 20}) {
    const QPoint at(view->BarToPixel(bar), middle.y());
    QTest::mouseMove(box, at);
    QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, at);
  }
  Settle();
  EXPECT_GT(box->MainLineSet()->Count(), objects);
  EXPECT_EQ(box->State().MouseMode(), mmDefault);
  Shot(window, "mouse-future-bars.png");

  // The price axis dragged down widens the margins a step for each move.
  QWidget* axis = window->PriceBox();
  view->ResetMargins();
  const int32_t top = view->TopMargin();
  QTest::mousePress(axis, Qt::LeftButton, Qt::NoModifier, QPoint(5, 100));
  for (int y : {110, 120})
    QTest::mouseMove(axis, QPoint(5, y));
  QTest::mouseRelease(axis, Qt::LeftButton, Qt::NoModifier, QPoint(5, 120));
  EXPECT_EQ(view->TopMargin(), top + 8);
  Settle();
  Shot(window, "mouse-price-axis.png");

  // The zoom band over a third of the chart.
  window->StartZoom();
  const int a = box->width() / 3, b = 2 * box->width() / 3;
  const int32_t firstBar = view->BarAtPixel(a, 1, ' ');
  QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(a, middle.y()));
  QTest::mouseMove(box, QPoint(b, middle.y()));
  Settle();
  Shot(window, "mouse-zoom-band.png");
  const int32_t lastBar = view->BarAtPixel(b, 1, ' ');
  QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(b, middle.y()));
  Settle();
  EXPECT_TRUE(box->State().Zoomed());
  EXPECT_EQ(view->FirstVisibleBar(), firstBar);
  EXPECT_EQ(view->LastVisibleBar(), lastBar);
  Shot(window, "mouse-zoomed.png");

  // Shift + click starts the crosshair; a left click opens its menu, a right one ends it.
  QTest::mouseClick(box, Qt::LeftButton, Qt::ShiftModifier, middle);
  EXPECT_EQ(box->State().MouseMode(), mmCrosshair);
  EXPECT_TRUE(main.CrosshairOn());
  QTest::mouseMove(box, middle + QPoint(15, 10));
  Settle();
  EXPECT_TRUE(box->CrosshairDrawn());
  Shot(window, "mouse-crosshair.png");
  QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, middle + QPoint(15, 10));
  auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
  ASSERT_NE(menu, nullptr);
  Shot(menu, "mouse-crosshair-menu.png");
  menu->close();
  QTest::mouseClick(box, Qt::RightButton, Qt::NoModifier, middle);
  Settle();
  EXPECT_EQ(box->State().MouseMode(), mmDefault);
  EXPECT_FALSE(main.CrosshairOn());
  EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "the right click only ended the crosshair";
}

}  // namespace
