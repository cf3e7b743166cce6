/*
 * Drives a chart window through its swing commands with no user present. The fixture opens a chart
 * from a temporary price file. Each test then queues answers for dialogs or message boxes before
 * it calls the command that shows them, since that call blocks until it is answered. Results are
 * read back from the window's chart box and its swings manager, and once from the stored pivot
 * rows.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>

#include "chart/box/hotbar.h"
#include "window/chartchildwindow.h"
#include "core/data/chart.h"
#include "timing/dialogs/newswingsform.h"
#include "timing/dialogs/openswingsform.h"
#include "timing/swingboxfixture.h"

namespace {

// Runs `answer` on the next modal dialog of type T.
template <typename T>
void OnNextDialog(std::function<void(T&)> answer)
{
  // The zero timer fires only when an event loop runs, here the one of the modal dialog, so this
  // must be called before the command that opens it. The answer is captured by copy because this
  // function has returned by then.
  QTimer::singleShot(0, [answer] {
    T* form = qobject_cast<T*>(QApplication::activeModalWidget());
    if (!form) {
      ADD_FAILURE() << "no dialog";
      // Closing whatever other dialog is open lets the blocked command return, so the test fails
      // instead of hanging.
      if (QWidget* w = QApplication::activeModalWidget())
        w->close();
      return;
    }
    answer(*form);
  });
}

class ChartWindowSwingsTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    std::vector<THLC> bars;
    for (int r = 0; r < 3; ++r)
      for (const THLC& b : Turns())
        bars.push_back(b);
    root_.WriteFile(QStringLiteral("s.csv"), PriceFileText(FixtureBars(bars), false));
    chartNo_ = AddChartRecord(root_, QStringLiteral("Swing Chart"), QStringLiteral("s.csv"));
    window_ = std::make_unique<TChartChildWindow>();
    TOpenChartRequest r;
    r.ChartNumber = chartNo_;
    ASSERT_TRUE(window_->OpenChart(r));
    window_->resize(700, 400);
    window_->show();
    // The asker is static and outlives the fixture, so TearDown has to clear it again.
    TSwingsManager::SetSwingNameAsker([](int32_t) { return QStringLiteral("Made"); });
  }
  void TearDown() override { TSwingsManager::SetSwingNameAsker(nullptr); }
  TQvChartBox* Box() { return window_->ChartBox(); }

  TTempRoot root_;
  int32_t chartNo_ = 0;
  std::unique_ptr<TChartChildWindow> window_;
};

TEST_F(ChartWindowSwingsTest, MakeSaveUnloadReloadAndEditWithTheMouse)
{
  OnNextDialog<TNewSwingsForm>([](TNewSwingsForm& f) {
    f.PercentEdit()->setValue(10);
    EXPECT_GT(f.Save(), 0);
    f.accept();
  });
  window_->MakeManualSwingFile();
  ASSERT_TRUE(Box()->HasManualSwings());
  ASSERT_TRUE(Box()->HasPrimarySwings());
  const int32_t key = Box()->SwingsManager()->PrimaryId();
  ASSERT_GT(key, 0);
  const int32_t pivots = Box()->SwingsManager()->LastPrimarySwingIndex();

  window_->ClosePrimarySwings();
  EXPECT_FALSE(Box()->HasPrimarySwings());
  OnNextDialog<TfrmOpenSwings>([key](TfrmOpenSwings& f) {
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Load Primary Swing File"));
    EXPECT_EQ(f.SelectedSwingsNo(), key);
    f.accept();
  });
  window_->LoadPrimarySwings();
  ASSERT_TRUE(Box()->HasPrimarySwings());
  EXPECT_EQ(Box()->SwingsManager()->LastPrimarySwingIndex(), pivots);

  // Mouse mode 7: a left press above a bar's high inserts a high pivot, a right press leaves.
  window_->StartMouseSwingEdit();
  ASSERT_EQ(Box()->State().MouseMode(), mmEditSwings);
  const int32_t bar = 6;
  const int32_t x = Box()->BarToPixel(bar);
  Box()->HotBar()->Track(x, 0, false);
  ASSERT_EQ(Box()->HotBarNumber(), bar);
  const float high = Box()->Chart()->High(bar);
  int32_t y = 0;
  // Prices fall as y grows. The loop stops at the first row priced no more than 0.5 above the
  // high, so y - 2 presses just above that row.
  while (y < Box()->height() && Box()->PixelToPrice(y) > high + 0.5f)
    ++y;
  EXPECT_TRUE(window_->SwingMouseDown(Qt::LeftButton, x, y - 2));
  EXPECT_TRUE(Box()->SwingsManager()->IsPivotBar(true, Box()->Chart()->Bar(bar)));
  EXPECT_EQ(Box()->SwingsManager()->LastPrimarySwingIndex(), pivots + 1);
  EXPECT_TRUE(Box()->PrimarySwingsChanged());
  {
    // Two highs in a row are not stored.
    TAnswers ok;
    // The manager holds pivots + 1 here, yet the table still has the old count: the refused save
    // leaves the stored rows as they were.
    Box()->SwingsManager()->SavePrimary();
    ASSERT_EQ(ok.texts.size(), 1u);
    EXPECT_EQ(RowCount(kPivotsTable, "SwingsNo", key), pivots);
  }
  // A second press on the bar removes the pivot again.
  EXPECT_TRUE(window_->SwingMouseDown(Qt::LeftButton, x, y - 2));
  EXPECT_EQ(Box()->SwingsManager()->LastPrimarySwingIndex(), pivots);
  EXPECT_TRUE(window_->SwingMouseDown(Qt::RightButton, x, y));
  EXPECT_EQ(Box()->State().MouseMode(), mmDefault);
  // With the mode back to default, the window no longer takes the press.
  EXPECT_FALSE(window_->SwingMouseDown(Qt::LeftButton, x, y));
}

TEST_F(ChartWindowSwingsTest, NoSwingFilesOffersToMakeOne)
{
  TAnswers no(mrNo);
  window_->LoadPrimarySwings();
  ASSERT_EQ(no.texts.size(), 1u);
  EXPECT_EQ(no.texts[0], QStringLiteral("There are no Swing Files for this data file.\n\rWould you like to make one?"));
  EXPECT_TRUE(Box()->HasAutoSwings());
}

TEST_F(ChartWindowSwingsTest, UnsavedManualSwingsAskBeforeSwitchingToAutoSwings)
{
  TSwingParams p;
  p.MinBars = 1;
  p.SwingPct = 10;
  // The definition is applied straight to the box and never saved, which is what makes the
  // question below appear.
  Box()->ManualSwings()->ApplyDefinition(chartNo_, 'D', true, p);
  {
    // The inner block ends the "No" answers before the "Yes" ones are set up for the same call.
    TAnswers no(mrNo);
    window_->UseAutoSwings(false);
    ASSERT_EQ(no.texts.size(), 1u);
    EXPECT_TRUE(no.texts[0].startsWith(QStringLiteral("Your current swing file(s) has not been saved.")));
    EXPECT_TRUE(Box()->HasManualSwings());
  }
  TAnswers yes(mrYes);
  window_->UseAutoSwings(false);
  EXPECT_TRUE(Box()->HasAutoSwings());
  EXPECT_TRUE(Box()->State().SwingsShown());
}

}  // namespace
