// Colours from the "Chart Colors" dialog reach every open chart window.

#include <gtest/gtest.h>

#include <QTimer>

#include "chart/box/chartbox.h"
#include "core/log/messages.h"
#include "core/settings/chartcolorsform.h"
#include "core/widgets/colorcombo.h"
#include "shell/screen/chartwindowlink.h"
#include "tests/shell/shellfixture.h"

namespace {

// Opens a daily and an intraday chart, changes two colours in the real dialog and checks that both
// chart boxes took them. The dialog blocks, so a timer set beforehand fills it in and accepts it.
// The charts are then recomputed before their colours are read.
class ChartColorsTest : public ::testing::Test, public TShellFixture {};

TEST_F(ChartColorsTest, EveryOpenChartTakesTheChosenColours)
{
  TScreenManager& sm = Screen();
  ASSERT_TRUE(sm.OpenChartNumber(daily, QChar('D')));
  ASSERT_TRUE(sm.OpenChartNumber(intraday, QChar('I')));
  ASSERT_EQ(sm.ChartWindows().size(), 2u);
  // The starting colour must differ from the purple chosen below, or the final check would prove
  // nothing.
  for (TChartChildWindow* w : sm.ChartWindows())
    ASSERT_EQ(ChartBoxOf(w)->Colors().SwingDown, clRed);

  QTimer::singleShot(0, [] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* form = qobject_cast<TChartColorsForm*>(w); form && form->isVisible()) {
        form->Combo("SwingDownColorCombo")->SetColor(clPurple);
        form->Combo("BackgroundCombobox")->SetColor(clSilver);
        form->accept();
      }
  });
  EXPECT_EQ(RunChartColorsForm(&Main()), mrOk);
  sm.RecomputeAllCharts();
  for (TChartChildWindow* w : sm.ChartWindows()) {
    const TQvChartBox* box = ChartBoxOf(w);
    EXPECT_EQ(box->Colors().SwingDown, clPurple) << w->windowTitle().toStdString();
    EXPECT_EQ(box->Colors().ChartBackground, clSilver);
  }
}

}  // namespace
