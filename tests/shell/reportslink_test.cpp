/*
 * Checks the main form's side of the reports: which report type each Reports menu item records and
 * hands to the report manager, and how the report host puts histograms on the active chart. Each
 * test opens the daily chart first, because both the menu items and the host work on the active
 * chart; the tests that use the menu also need primary swings. Modal managers are answered by a
 * zero-delay timer queued before the item is triggered. Histograms are followed by number from the
 * host into the time study panes, while saved price projections go from the store into the chart's
 * price strip.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include "analysis/histograms/histogramanalysis.h"
#include "chart/box/chartbox.h"
#include "chart/box/timestudybox.h"
#include "window/panes/panearea.h"
#include "window/panes/timestudymanager.h"
#include "chart/box/pricestudybox.h"
#include "window/chartchildwindow.h"
#include "drawing/cpp/cppgridform.h"
#include "drawing/cpp/cppstore.h"
#include "drawing/dialogs/fibpricecommands.h"
#include "drawing/dialogs/fibpriceform.h"
#include "shell/main/reportslink.h"
#include "shellfixture.h"
#include "timing/reports/reportmanagerform.h"
#include "timing/sets/ratiosets.h"

namespace {

class ReportsLinkTest : public ::testing::Test, public TShellFixture {
protected:
  // The caption must match the action's text exactly. The result is null when no such item exists,
  // so callers assert on it before triggering.
  QAction* ReportsItem(const QString& caption)
  {
    for (QAction* top : Main().menuBar()->actions())
      if (top->text() == "&Reports" && top->menu())
        for (QAction* a : top->menu()->actions())
          if (a->text() == caption)
            return a;
    return nullptr;
  }
  // The Reports items need primary swings.
  void GiveSwings()
  {
    // The swings come first and the refresh second: the items' enabling is worked out from the
    // chart's state when the command states are updated.
    Main().ActiveChartBox()->UseAtrSwings();
    Main().UpdateCommandStates();
  }
  // Null when no chart window is active or its pane area is of another class. The manager belongs
  // to the pane area, so the pointer is good only as long as that area.
  TTimeStudyManager* Panes()
  {
    TChartChildWindow* w = Main().ActiveChartWindow();
    auto* area = w ? dynamic_cast<TTimeStudyPaneArea*>(w->PaneArea()) : nullptr;
    return area ? &area->Manager() : nullptr;
  }
};

TEST_F(ReportsLinkTest, MenuItemsRecordTheirTypeAndOpenTheManager)
{
  ASSERT_TRUE(Screen().OpenChartNumber(daily, QChar('D')));
  Settle();
  GiveSwings();
  for (const auto& [caption, type] :
       {std::pair{"Fib Time Blitz (FTB)", 1}, std::pair{"Vantic Time Projection (VTP)", 0},
        std::pair{"Custom Price Projection (CPP)", 3}}) {
    QAction* item = ReportsItem(caption);
    ASSERT_NE(item, nullptr) << caption;
    // No report type is -1, so the value survives only if no manager came up, and the comparison
    // below then fails.
    int shownType = -1;
    // Queued before the trigger, which blocks while the manager is modal; the shot fires inside
    // the manager's event loop. Without the reject the trigger wouldn't return.
    QTimer::singleShot(0, [&] {
      if (auto* m = qobject_cast<TfrmReportManager*>(QApplication::activeModalWidget())) {
        shownType = m->ReportType();
        m->reject();
      }
    });
    item->trigger();
    EXPECT_EQ(shownType, type) << caption;
    // The type is recorded although the manager was rejected, so choosing the item is enough.
    EXPECT_EQ(ReadLastReportType(), type);
  }
}

TEST_F(ReportsLinkTest, HistogramsGoToThePanesOfTheActiveChart)
{
  ASSERT_TRUE(Screen().OpenChartNumber(daily, QChar('D')));
  Settle();
  TMainReportHost* host = Main().ReportHost();
  ASSERT_NE(host, nullptr);
  ASSERT_NE(Panes(), nullptr);
  EXPECT_FALSE(host->HistogramInUse(7));

  const TDateTime day = EncodeDate(2024, 3, 4);
  const std::vector<THistogramBin> bins = {{day, "3/4/2024", 30, 0}, {day + 1, "3/5/2024", 10, 0}};
  // The returned object is the report's handle to the pane, used for the refresh below. The number
  // 7 is what ties the pane's histogram to the host's in-use check.
  QObject* pane = host->ShowReportHistogram(0, bins, 7, "VTP");
  ASSERT_NE(pane, nullptr);
  ASSERT_EQ(Panes()->PaneCount(), 1);
  auto* h = dynamic_cast<THistogramAnalysis*>(Panes()->Pane(0)->Analysis());
  ASSERT_NE(h, nullptr);
  EXPECT_TRUE(h->IsHistogram(7));
  EXPECT_EQ(h->Scores().Entries().size(), 2u);
  EXPECT_TRUE(host->HistogramInUse(7));

  // The refresh works on the analysis already in the pane: h, fetched before it, now shows one
  // entry instead of two.
  host->RefreshReportHistogram(pane, {bins[0]}, 7, "VTP");
  EXPECT_EQ(h->Scores().Entries().size(), 1u);

  host->ReplaceShownHistogram(7, 9);
  // The analysis is fetched again instead of reusing h, so the check holds whether the replacement
  // changes that object or puts another in its place.
  auto* replaced = dynamic_cast<THistogramAnalysis*>(Panes()->Pane(0)->Analysis());
  ASSERT_NE(replaced, nullptr);
  EXPECT_TRUE(replaced->IsHistogram(9));
  EXPECT_FALSE(host->HistogramInUse(7));
  EXPECT_TRUE(host->HistogramInUse(9));

  // Removing the pane lets the report go of it.
  QPointer<QObject> handle = pane;
  Panes()->RemovePane(Panes()->Pane(0));
  EXPECT_EQ(handle, nullptr);
  EXPECT_FALSE(host->HistogramInUse(9));
}

// Report type 3 belongs to the price projection tools: a new report opens the
// Fib price palette, a loaded one goes to the chart's price projection strip.
TEST_F(ReportsLinkTest, CustomPriceProjectionItemOpensThePaletteAndLoadsIntoTheStrip)
{
  ASSERT_TRUE(Screen().OpenChartNumber(daily, QChar('D')));
  Settle();
  GiveSwings();
  QAction* item = ReportsItem("Custom Price Projection (CPP)");
  ASSERT_NE(item, nullptr);
  int shownType = -1;
  QTimer::singleShot(0, [&] {
    if (auto* m = qobject_cast<TfrmReportManager*>(QApplication::activeModalWidget())) {
      shownType = m->ReportType();
      m->NewButton()->click();
    }
  });
  item->trigger();
  EXPECT_EQ(shownType, 3);
  EXPECT_TRUE(FibPricePalette(&Main(), {})->isVisible());

  TQvChartBox* box = Main().ActiveChartBox();
  TCppList study;
  for (const char* price : {"100", "101.5"}) {
    TCppRow row;
    row.RawPrice = QString::fromLatin1(price);
    row.Cells[0] = row.RawPrice;
    study.AddRow(row);
  }
  study.SetBinWidth(2.5);
  // The study is saved under the chart's number, and the positive number returned is what the host
  // loads it by. The name checked below has therefore been through the store.
  const int32_t number = SaveCppStudy(study, "Saved study", box->Chart()->ChartNo());
  ASSERT_GT(number, 0);
  Main().ReportHost()->LoadCppHistogram(number);
  EXPECT_EQ(CppGridFormOf(box)->List().Name(), "Saved study");
  EXPECT_TRUE(box->CppBox()->isVisible());
  EXPECT_NE(box->CppBox()->Analysis(), nullptr);
}

}  // namespace
