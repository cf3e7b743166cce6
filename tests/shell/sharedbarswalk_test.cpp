// Bars another program shares, sent with the sender tool to the endpoint of
// the demo's main window, as they reach its chart windows.

#include <QImage>
#include <QLocalSocket>
#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>

#include "chart/box/chartbox.h"
#include "core/data/chart.h"
#include "core/log/logform.h"
#include "platform/sharedbarendpoint.h"
#include "shell/main/sharedbars.h"
#include "shell/screen/chartwindowlink.h"
#include "tests/shell/demofixture.h"

namespace {

class SharedBarsWalkTest : public ::testing::Test, public TDemoFixture {
protected:
  void SetUp() override
  {
#ifndef TESS_SHAREDBARSEND
    GTEST_SKIP() << "the sender is not built";
#endif
    QString why;
    if (!MakeDemo(why))
      GTEST_SKIP() << why.toStdString();
  }

  // The demo's chart whose name no other chart's contains.
  TChart* PickChart(TTessalineMainForm& main)
  {
    const auto windows = main.ScreenManager()->ChartWindows();
    for (TChartChildWindow* w : windows) {
      TChart* chart = ChartBoxOf(w)->Chart();
      if (!chart || chart->BarCount() == 0)
        continue;
      int matches = 0;
      for (TChartChildWindow* other : windows)
        if (TChart* c = ChartBoxOf(other)->Chart(); c && c->MatchesText(chart->GetName().toUpper()))
          ++matches;
      if (matches == 1)
        return chart;
    }
    return nullptr;
  }

  // The program's log window holds what it logged.
  static bool Logged(const QString& fragment)
  {
    if (TLogForm* form = LogForm())
      for (const TLogEntry& e : form->Book().Entries())
        if (e.text.contains(fragment))
          return true;
    return false;
  }

  int Send(const QString& series, int kind, TDateTime when, float close)
  {
#ifdef TESS_SHAREDBARSEND
    const QDateTime at = DateTimeToQDateTime(when);
    const QStringList args = {"--root", root.Path(), "--series", series, "--symbol", "demo", "--interval", "D",
                              "--kind", QString::number(kind), "--index", "50",
                              "--date", at.date().toString("yyyy-MM-dd"), "--time", at.time().toString("hh:mm"),
                              "--open", QString::number(close - 1), "--high", QString::number(close + 2),
                              "--low", QString::number(close - 2), "--close", QString::number(close)};
    return QProcess::execute(QStringLiteral(TESS_SHAREDBARSEND), args);
#else
    return -1;
#endif
  }
};

}  // namespace

// A later bar is appended and one of the same time updates the last bar,
// whatever the kind: a new bar (11) is never merged into the one before it.
TEST_F(SharedBarsWalkTest, BarsSentToTheEndpointReachTheirChart)
{
  TTessalineMainForm& main = Start();
  ASSERT_NE(main.SharedBars(), nullptr);
  EXPECT_EQ(main.SharedBars()->EndpointName(), SharedBarEndpointName(root.Path()));
  TChart* chart = PickChart(main);
  ASSERT_NE(chart, nullptr);
  const QString series = chart->GetName().toLower();   // the record's texts arrive upper-cased
  const int32_t count = chart->BarCount();
  const TDateTime last = chart->LastBar().Date;

  struct TStep {
    const char* what;
    int kind;
    double days;    // after the demo's last bar
    float close;
    int added;      // bars more than the demo had
  };
  const TStep steps[] = {
      {"new bar later", 11, 1, 5001.0f, 1},
      {"same time, TradeStation date", 0, 1, 5003.0f, 1},
      {"same time, new bar", 11, 1, 5004.0f, 1},
      {"later, date-time kind", 3, 2, 5010.0f, 2},
      {"new bar later again", 11, 3, 5020.0f, 3},
      {"earlier than the last bar", 11, 2.5, 1.0f, 3},
  };
  double latest = 0;
  for (const TStep& s : steps) {
    latest = std::max(latest, s.days);
    ASSERT_EQ(Send(series, s.kind, last + s.days, s.close), 0) << s.what;
    const bool arrived = QTest::qWaitFor([&] {
      return chart->BarCount() == count + s.added && chart->LastBar().Close == (s.close == 1.0f ? 5020.0f : s.close);
    }, 5000);
    EXPECT_TRUE(arrived) << s.what << ": " << chart->BarCount() - count << " added, last close "
                         << chart->LastBar().Close;
    EXPECT_DOUBLE_EQ(chart->LastBar().Date, last + latest) << s.what;
  }
  // The bar of the updates holds the last close sent for its time.
  EXPECT_EQ(chart->Bar(count + 1).Close, 5004.0f);
  EXPECT_DOUBLE_EQ(chart->Bar(count + 1).Date, last + 1);
  EXPECT_EQ(chart->Bar(count + 2).Close, 5010.0f);
  if (qEnvironmentVariableIsSet("TESS_SHAREDBARS_SHOT")) {
    QWidget* w = main.ScreenManager()->ChartWindows().front();
    for (TChartChildWindow* c : main.ScreenManager()->ChartWindows())
      if (ChartBoxOf(c)->Chart() == chart)
        w = AsBaseForm(c);
    w->grab().save(qEnvironmentVariable("TESS_SHAREDBARS_SHOT"));
  }
}

// Broken frames from a sender leave the program running and the next bar arrives.
TEST_F(SharedBarsWalkTest, BrokenFramesAreLoggedAndLeaveTheChartAlone)
{
  TTessalineMainForm& main = Start();
  TChart* chart = PickChart(main);
  ASSERT_NE(chart, nullptr);
  const int32_t count = chart->BarCount();
  {
    QLocalSocket s;
    s.connectToServer(main.SharedBars()->EndpointName());
    ASSERT_TRUE(s.waitForConnected(2000));
    s.write(EncodeSharedBarFrame(11, 0, QByteArray(20, 'x')));
    s.write(EncodeSharedBarFrame(99, 0, QByteArray(kSharedBarRecordSize, 'x')));
    s.write(QByteArray("\xff\xff\xff\x7f garbage", 12));
    ASSERT_TRUE(s.waitForBytesWritten(2000));
    s.disconnectFromServer();
  }
  ASSERT_TRUE(QTest::qWaitFor([&] { return Logged(QStringLiteral("frame cut short")); }, 5000));
  EXPECT_TRUE(Logged(QStringLiteral("short frame of 28 bytes dropped")));
  EXPECT_TRUE(Logged(QStringLiteral("frame of unknown kind 99 dropped")));
  EXPECT_EQ(chart->BarCount(), count);
  ASSERT_EQ(Send(chart->GetName(), 11, chart->LastBar().Date + 1, 77.0f), 0);
  EXPECT_TRUE(QTest::qWaitFor([&] { return chart->BarCount() == count + 1; }, 5000));
}
