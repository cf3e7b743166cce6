/*
 * Takes a study the whole way through real chart windows: it is built in one window, stored,
 * written with that window's workspace element and read back into a second window. The fixture
 * creates the MDI area on first use and puts each window into it. The second window starts without
 * a chart, so what its form and strip show comes from the saved element and the stored study.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMdiArea>

#include "chart/box/pricestudybox.h"
#include "window/chartchildwindow.h"
#include "window/undomanager.h"
#include "drawing/cpp/cppgridform.h"
#include "drawing/cpp/pricehistogram.h"
#include "drawing/dialogs/fibpricecommands.h"
#include "support/chartfixtures.h"
#include "support/testsupport.h"

namespace {

class CppWorkspaceTest : public ::testing::Test {
protected:
  void SetUp() override { SetUndoDir(root_.FilePath(QStringLiteral("undo"))); }
  // No event loop runs here, so the deferred deletions left by closing the windows are delivered
  // by hand, while the area that holds them still exists.
  void TearDown() override
  {
    if (area_) {
      area_->closeAllSubWindows();
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    area_.reset();
    SetUndoDir(QString());
  }
  // A chart number of 0 leaves the window empty, ready for LoadFromXml. The area owns the window,
  // so callers must not delete it.
  TChartChildWindow* OpenWindow(int32_t chartNo)
  {
    if (!area_) {
      area_ = std::make_unique<QMdiArea>();
      area_->resize(900, 600);
      area_->show();
    }
    auto* w = new TChartChildWindow;
    area_->addSubWindow(w);
    w->resize(640, 420);
    w->show();
    if (chartNo) {
      TOpenChartRequest r;
      r.ChartNumber = chartNo;
      r.ChartType = QChar('D');
      EXPECT_TRUE(w->OpenChart(r));
    }
    return w;
  }
  TTempRoot root_;
  std::unique_ptr<QMdiArea> area_;
};

TEST_F(CppWorkspaceTest, AStoredStudyReturnsWithTheWorkspace)
{
  root_.WriteFile("corn.csv", PriceFileText(DailyBars(Weekdays(40000.0, 100)), false));
  const int32_t chartNo = AddChartRecord(root_, "Demo Corn", "corn.csv");
  TChartChildWindow* w = OpenWindow(chartNo);
  TCPPGridForm* grid = CppGridFormOf(w->ChartBox());
  ASSERT_NE(grid, nullptr);
  EXPECT_EQ(CppGridFormOf(w->ChartBox()), grid) << "one form per chart window";
  grid->List().AddProjection("50", " Ret", "50", " 0.618", "", "", "H", "", "", "L", "", "", "H");
  grid->List().AddProjection("52", " App", "52", " 1.000", "", "", "L", "", "", "H", "", "", "L");
  // 50 spans 47.5 to 52.5 and 52 spans 49.4 to 54.6. They overlap, so the reloaded study must show
  // a single bin too.
  grid->SetBinWidth(5);
  ASSERT_NE(dynamic_cast<TPriceHistogram*>(w->CppBox()->Analysis()), nullptr);
  grid->AskName = [](QString& n) {
    n = "Corn zones";
    return true;
  };
  // The study has to be stored before the workspace is written, because the histogram element
  // refers to it by its number.
  ASSERT_TRUE(grid->SaveAs());

  pugi::xml_document doc;
  pugi::xml_node root = doc.append_child("workspace");
  ASSERT_TRUE(w->SaveToXml(root));
  const pugi::xml_node e = root.child("chart");
  ASSERT_TRUE(e.child("cpp"));
  EXPECT_FALSE(e.child("cpp").next_sibling("cpp")) << "one histogram element";

  TChartChildWindow* back = OpenWindow(0);
  QString reason;
  ASSERT_TRUE(back->LoadFromXml(e, false, reason)) << reason.toStdString();
  auto* h = dynamic_cast<TPriceHistogram*>(back->CppBox()->Analysis());
  ASSERT_NE(h, nullptr);
  EXPECT_TRUE(h->IsValid());
  // This is the second window's own form. Nobody added rows to it, so its two rows can only have
  // come through the load.
  TCPPGridForm* again = CppGridFormOf(back->ChartBox());
  EXPECT_EQ(again->List().Rows().size(), 2u);
  EXPECT_EQ(again->List().Name(), "Corn zones");
  EXPECT_DOUBLE_EQ(again->List().BinWidth(), 5);
  EXPECT_EQ(again->List().Bins().size(), 1u);
}

}  // namespace
