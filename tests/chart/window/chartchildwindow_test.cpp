/*
 * Opens complete chart windows inside an MDI area, from price files written to a temporary root.
 * AddChart writes the file and registers a chart record, and OpenWindow creates a window and opens
 * that record by number. The tests then check the title, the visible range, the layout of the
 * boxes and the top panel's texts. An unknown number must leave the window without a chart.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QMdiArea>
#include <memory>

#include "chart/box/pricebox.h"
#include "chart/box/timebox.h"
#include "chart/view/chartview.h"
#include "chart/window/chartchildwindow.h"
#include "chart/window/undomanager.h"
#include "core/data/chart.h"
#include "core/settings/qvinifile.h"
#include "drawing/line.h"
#include "drawing/lineset.h"
#include "support/chartfixtures.h"

namespace {

class ChartWindowTest : public ::testing::Test {
protected:
  void SetUp() override { SetUndoDir(root_.FilePath(QStringLiteral("undo"))); }
  void TearDown() override
  {
    // The windows go first, while the undo folder is still set. The folder setting is cleared
    // after them so that it doesn't reach later tests.
    area_.reset();
    SetUndoDir(QString());
  }

  int32_t AddChart(int bars, const QString& name = QStringLiteral("Demo Corn"))
  {
    // "Demo Corn" becomes democorn.csv.
    const QString file = name.toLower().remove(QLatin1Char(' ')) + QStringLiteral(".csv");
    root_.WriteFile(file, PriceFileText(DailyBars(Weekdays(40000.0, bars)), false));
    return AddChartRecord(root_, name, file);
  }

  TChartChildWindow* NewWindow()
  {
    // The area is made for the first window and shared by later ones. It is shown, so that the
    // windows get a real layout.
    if (!area_) {
      area_ = std::make_unique<QMdiArea>();
      area_->resize(900, 600);
      area_->show();
    }
    auto* w = new TChartChildWindow;
    // The area takes ownership, so the raw pointer is valid only until TearDown.
    area_->addSubWindow(w);
    w->resize(640, 420);
    w->show();
    return w;
  }

  TChartChildWindow* OpenWindow(int32_t chartNo)
  {
    TChartChildWindow* w = NewWindow();
    TOpenChartRequest r;
    r.ChartNumber = chartNo;
    r.ChartType = QChar('D');
    EXPECT_TRUE(w->OpenChart(r));
    return w;
  }

  TTempRoot root_;
  std::unique_ptr<QMdiArea> area_;
};

TEST_F(ChartWindowTest, OpensChartRecordWithTitleBoxesAndFirstPaint)
{
  TChartChildWindow* w = OpenWindow(AddChart(300));
  EXPECT_EQ(w->windowTitle(), QStringLiteral("Demo Corn-D"));
  EXPECT_TRUE(w->Ready());
  EXPECT_EQ(w->BarCount(), 300);
  // Default view: bar count minus the 263 bars to show.
  EXPECT_EQ(w->ChartBox()->View()->FirstVisibleBar(), 37);
  EXPECT_EQ(w->ChartBox()->View()->LastVisibleBar(), 300);

  // Top panel hidden: the chart box starts at the top, the time axis under it
  // and the price axis at its right.
  const QRect box = w->ChartBox()->geometry();
  EXPECT_EQ(box.top(), 0);
  // QRect::bottom() is the last row inside the rectangle, so the neighbour starts one further. The
  // same holds for right().
  EXPECT_EQ(w->TimeBox()->geometry().top(), box.bottom() + 1);
  EXPECT_EQ(w->TimeBox()->height(), 18);
  EXPECT_EQ(w->PriceBox()->geometry().left(), box.right() + 1);
  EXPECT_EQ(box.height() + 18, w->Client()->height());

  const QImage shot = w->grab().toImage();
  ASSERT_FALSE(shot.isNull());
  EXPECT_TRUE(w->ChartBox()->grab().toImage().pixelColor(box.width() / 2, box.height() / 2).isValid());
  EXPECT_FALSE(w->ChartBox()->Picture().isNull());
  // If this variable is set, a picture of the area is saved to the path it names.
  const QString out = qEnvironmentVariable("TESS_CHART_WINDOW_SHOT");
  if (!out.isEmpty())
    area_->grab().save(out);
}

TEST_F(ChartWindowTest, TopPanelShowsLastBarFiguresAndMovesTheChartDown)
{
  TChartChildWindow* w = OpenWindow(AddChart(50));
  w->SetTopPanelVisible(true);
  EXPECT_EQ(w->ChartBox()->geometry().top(), 18);
  const QStringList texts = w->LastBarTexts();
  ASSERT_EQ(texts.size(), 6);
  EXPECT_EQ(texts[4], w->Chart()->CloseText(50));
  EXPECT_FALSE(texts[0].isEmpty());
}

TEST_F(ChartWindowTest, UnknownChartNumberOpensNothing)
{
  TLogCapture log;
  TChartChildWindow* w = NewWindow();
  TOpenChartRequest r;
  // No record was added in this test, so the number can't be found.
  r.ChartNumber = 4711;
  EXPECT_FALSE(w->OpenChart(r));
  EXPECT_EQ(w->Chart(), nullptr);
  EXPECT_FALSE(w->Ready());
  EXPECT_TRUE(log.Contains(QStringLiteral("Unable to open file")));
}

}  // namespace
