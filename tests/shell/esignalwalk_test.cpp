// The demo installation on its simulated eSignal feed: connecting at the start,
// assigning an unknown symbol, and a live 5-minute chart that grows with the clock.

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

#include "core/data/chart.h"
#include "core/settings/qvinifile.h"
#include "core/time/dateutils.h"
#include "core/time/timeconverter.h"
#include "feeds/esignal/dbc.h"
#include "feeds/esignal/esignal.h"
#include "feeds/esignal/symboldataform.h"
#include "feeds/esignal/symbolsettingsform.h"
#include "shell/main/commandstates.h"
#include "tests/shell/esignaldemofixture.h"

#if defined(TESS_FEEDSIM) && defined(TESS_PRICEGEN)
namespace {

const TDateTime kStartUtc = kESignalWalkStartUtc;

class ESignalWalk : public TESignalWalkTest {
protected:
  void SetUp() override
  {
    SetUpESignalDemo("walk");
    WriteIniString(QvIniName(), "Livedata", "BarCount", "40");   // the live charts' bar count
  }
};

}  // namespace

TEST_F(ESignalWalk, YesConnectsThenAnUnknownSymbolIsAssignedAndItsLiveChartGrows)
{
  yesTo = "Connect to eSignal?";
  TTessalineMainForm& main = Start();
  ASSERT_TRUE(messages.contains("Connect to eSignal?"));
  ASSERT_NE(ESignal(), nullptr);
  EXPECT_EQ(ESignal()->GetStatusText(), "OK");
  EXPECT_FALSE(log.Contains("demo-only"));   // the password goes to the connection alone
  QMenu* feedMenu = main.Command(cmd::ToolsMenu)->menu()->findChild<QMenu*>("ESignalMenu");
  ASSERT_NE(feedMenu, nullptr);
  EXPECT_TRUE(feedMenu->menuAction()->isVisible());
  emit feedMenu->aboutToShow();
  QAction* connectItem = nullptr;
  QAction* details = nullptr;
  for (QAction* a : feedMenu->actions()) {
    if (a->objectName() == "ConnectESignal")
      connectItem = a;
    if (a->objectName() == "SymbolDetails")
      details = a;
  }
  ASSERT_TRUE(connectItem && details);
  EXPECT_EQ(connectItem->text(), "eSignal OK");
  EXPECT_TRUE(details->isEnabled());

  int asked = 0;
  AssignWhenAsked("CME Day Session", asked, QDir::tempPath() + "/esignal-walk-symbolsettings.png");
  const size_t before = main.ScreenManager()->ChartWindows().size();
  ASSERT_TRUE(main.ScreenManager()->OpenLiveChart("ES", false, 2, false, "5", 40));
  EXPECT_EQ(asked, 1);
  ASSERT_EQ(main.ScreenManager()->ChartWindows().size(), before + 1);
  TChartChildWindow* w = main.ActiveChartWindow();
  ASSERT_NE(w, nullptr);
  TChart* chart = w->Chart();
  ASSERT_NE(chart, nullptr);
  EXPECT_TRUE(chart->IsLive());
  EXPECT_EQ(chart->GetName(), "ES-5 min");
  ASSERT_EQ(chart->BarCount(), 40);
  EXPECT_NEAR(chart->LastBar().Date, EncodeDateTime(2024, 3, 6, 10, 0), 1e-6);
  QStringList symbols;
  LoadIniList("Symbols", symbols);
  EXPECT_EQ(symbols.value(0), "ES");

  for (int m = 1; m <= 20; ++m) {
    SetClockUtc(kStartUtc + m / 1440.0);
    WaitLocally(60, [] { return false; });
  }
  WaitLocally(600, [] { return false; });
  ASSERT_GE(chart->BarCount(), 44);
  EXPECT_NEAR(chart->Bar(44).Date, EncodeDateTime(2024, 3, 6, 10, 20), 1e-6);
  for (int i = 2; i <= chart->BarCount(); ++i)
    ASSERT_GT(chart->Bar(i).Date, chart->Bar(i - 1).Date) << i;
  main.ScreenManager()->TileVertical();
  Settle();
  main.grab().save(QDir::tempPath() + "/esignal-walk.png");

  // A second chart of the symbol asks nothing: it is assigned now.
  ASSERT_TRUE(main.ScreenManager()->OpenLiveChart("es", false, 2, false, "15", 20));
  EXPECT_EQ(asked, 1);
  // "Symbol Details..." shows what the tables know of the symbol in the symbol box.
  TSymbolDataForm data("ES");
  data.GetData();
  EXPECT_EQ(data.FieldText("Exchange"), "CME Day Session");
}
#endif
