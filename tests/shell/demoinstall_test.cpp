/*
 * Has the demo builder fill a temporary root, checks that the expected files are there, then
 * starts the main window over them and checks that the deferred start opened the charts and logged
 * nothing at level 0. Message boxes are answered "No" meanwhile. The test is skipped when the
 * price generator or the builder is missing.
 */
#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>

#include "chart/box/chartbox.h"
#include "core/settings/qvinifile.h"
#include "shell/screen/chartwindowlink.h"
#include "tests/shell/shellfixture.h"

namespace {

// The demo installation that tools/demo builds opens its workspace at start:
// a daily, a weekly and an intraday chart of generated price files.
TEST(DemoInstallation, StartsWithItsThreeCharts)
{
#ifndef TESS_PRICEGEN
  GTEST_SKIP() << "no price generator";
#else
  const QString mkdemo = QCoreApplication::applicationDirPath() + "/../tools/demo/mkdemo";
  if (!QFileInfo::exists(mkdemo))
    GTEST_SKIP() << "mkdemo is not built";
  TTempRoot root;
  ASSERT_EQ(QProcess::execute(mkdemo, {"--root", root.Path(), "--pricegen", TESS_PRICEGEN}), 0);
  for (const char* f : {"QV.INI", "VuZezo.Ini", "Holidays.Qv", "db/Charts.cds", "db/Portfols.cds",
                        "Groups/Demo/Demo.qvw", "Formulas", "templates", "bin/SOUNDS", "bin/SOUNDS/Ding.wav",
                        "bin/SOUNDS/Chime.wav", "sets/default.tcr",
                        "sets/End Of Wave C.cd"})
    EXPECT_TRUE(QFileInfo::exists(root.FilePath(f))) << f;
  EXPECT_TRUE(ReadGlobalBool("Open", "OpenLast", false));

  SetUndoDir(root.FilePath("undo/"));
  TLogCapture log;
  auto previous = SetMessageBoxResponder([](const TMessageRequest&) { return mrNo; });
  {
    TTessalineMainForm main;
    main.show();
    TShellFixture::Settle();
    ASSERT_TRUE(main.DeferredStartDone());
    std::vector<char> intervals;
    for (TChartChildWindow* w : main.ScreenManager()->ChartWindows())
      intervals.push_back(ChartBoxOf(w)->IntervalLetter());
    EXPECT_EQ(intervals, (std::vector<char>{'D', 'W', 'I'}));
    EXPECT_TRUE(main.windowTitle().endsWith(" - (Demo) - Demo"));
    for (const TCapturedLine& l : log.Lines())
      EXPECT_NE(l.level, 0) << l.text.toStdString();
  }
  // The window is gone by now. What it left to deleteLater is destroyed here, before the previous
  // responder and undo folder return.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  SetMessageBoxResponder(previous);
  SetUndoDir(QString());
#endif
}

}  // namespace
