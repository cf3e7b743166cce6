// The demo installation on its simulated eSignal feed: a symbol typed into the
// live-data panel opens a live chart, by Enter and by the panel's button.

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>

#include "core/data/chart.h"
#include "core/settings/qvinifile.h"
#include "core/time/dateutils.h"
#include "core/time/timeconverter.h"
#include "feeds/esignal/dbc.h"
#include "feeds/esignal/esignal.h"
#include "feeds/esignal/symbolsettingsform.h"
#include "shell/main/livepanel.h"
#include "tests/shell/esignaldemofixture.h"

#if defined(TESS_FEEDSIM) && defined(TESS_PRICEGEN)
namespace {

// Types a symbol, an interval and a bar count into the live-data panel and checks the chart that
// opens and the settings the panel stores. Two steps run in one session, the first ended by Enter
// and the second by a click on the button. They share the installation, so the session assigned to
// ES in the first step must still hold in the second.
class LivePanelWalk : public TESignalWalkTest {
protected:
  void SetUp() override { SetUpESignalDemo("panel"); }
  // Types into the box as the user does, after emptying it.
  static void TypeInto(QWidget* box, QLineEdit* edit, const QString& text)
  {
    // Events are processed so that the change of focus is finished before the box is emptied and
    // typed into.
    box->setFocus();
    QApplication::processEvents();
    edit->clear();
    QTest::keyClicks(box, text);
  }
};

TEST_F(LivePanelWalk, TypedSymbolOpensALiveChartByEnterAndByTheButton)
{
  yesTo = "Connect to eSignal?";
  TTessalineMainForm& main = Start();
  ASSERT_NE(ESignal(), nullptr);
  TLiveDataPanel* panel = main.LivePanel();
  ASSERT_NE(panel, nullptr);
  ASSERT_TRUE(panel->isVisible());

  struct TStep {
    const char* typed;
    const char* interval;
    const char* bars;
    bool byButton;
    const char* name;
    int barCount;
  };
  // The symbol is the same in both steps while interval and bar count differ, so a value left over
  // from the first step fails the second.
  const TStep steps[] = {
      {"es", "5", "40", false, "ES-5 min", 40},
      {"es", "15", "20", true, "ES-15 min", 20},
  };
  int asked = 0;
  AssignWhenAsked("CME Day Session", asked);
  for (const TStep& s : steps) {
    // Counted anew in each step, so windows that were already open do not matter.
    const size_t before = main.ScreenManager()->ChartWindows().size();
    TypeInto(panel->SymbolBox(), panel->SymbolBox()->lineEdit(), s.typed);
    // Typed in lower case, the symbol must already show as ES before anything is opened.
    EXPECT_EQ(panel->SymbolBox()->currentText(), QString(s.typed).toUpper());
    TypeInto(panel->IntervalBox(), panel->IntervalBox()->lineEdit(), s.interval);
    TypeInto(panel->BarsBox(), panel->BarsBox(), s.bars);
    if (s.byButton) {
      auto* button = panel->findChild<QToolButton*>("NewLiveChartButton");
      ASSERT_NE(button, nullptr);
      ASSERT_TRUE(button->isEnabled());
      QTest::mouseClick(button, Qt::LeftButton);
    } else {
      // The key goes straight to the symbol box, although the bar count was typed last and its box
      // had the focus.
      QTest::keyClick(panel->SymbolBox(), Qt::Key_Return);
    }
    Settle();
    ASSERT_EQ(main.ScreenManager()->ChartWindows().size(), before + 1) << s.name;
    TChartChildWindow* w = main.ActiveChartWindow();
    ASSERT_NE(w, nullptr);
    TChart* chart = w->Chart();
    ASSERT_NE(chart, nullptr);
    EXPECT_TRUE(chart->IsLive());
    EXPECT_EQ(chart->GetName(), s.name);
    // The requested history, and the bar in progress once its first trade came.
    EXPECT_GE(chart->BarCount(), s.barCount);
    // For the first step this allows 40 or 41 bars.
    EXPECT_LE(chart->BarCount(), s.barCount + 1);
    // What the panel stores once the chart is open.
    QStringList symbols;
    LoadIniList("Symbols", symbols);
    EXPECT_EQ(symbols.value(0), "ES");
    // The defaults in these reads differ from the expected values, so a setting that was never
    // stored fails the check: "" is not "5", 0 is not 40, and true is not false.
    EXPECT_EQ(ReadIniString(QvIniName(), "intervals", "last", ""), s.interval);
    EXPECT_EQ(ReadGlobalInt("Livedata", "BarCount", 0), QString(s.bars).toInt());
    EXPECT_FALSE(ReadGlobalBool("options", "RequestByDays", true));
    EXPECT_EQ(panel->SymbolBox()->itemText(0), "ES") << "the box shows the history again";
  }
  EXPECT_EQ(asked, 1) << "the symbol is assigned once";
  main.ScreenManager()->TileVertical();
  Settle();
  main.grab().save(QDir::tempPath() + "/live35-panel-walk.png");
}

}  // namespace
#endif
