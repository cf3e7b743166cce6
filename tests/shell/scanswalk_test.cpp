// The chart scans driven as a user would on the demo installation: each scan
// window opened from the running program's Reports menu scans the "Scans"
// portfolio, exports its rows and opens a chart from a row; the interval report
// of the Statistics menu lists the daily chart's weeks and months and saves
// them. With TESS_SHOTS naming a folder, each step leaves pictures there.

#include <QAction>
#include <QCheckBox>
#include <QDateEdit>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileDialog>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

#include "chart/box/chartbox.h"
#include "core/data/chart.h"
#include "core/files/directories.h"
#include "core/time/datetime.h"
#include "core/widgets/qvgrid.h"
#include "formulas/scanforms.h"
#include "shell/main/scanslink.h"
#include "timing/swings/swingsmanager.h"
#include "demofixture.h"

namespace {

class ScansWalkTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    QString why;
    // A skip in SetUp also keeps the test body from running, so a machine that can't build the
    // demo reports a skip and not a failure.
    if (!demo.MakeDemo(why))
      GTEST_SKIP() << why.toStdString();
    demo.Start();
    ASSERT_TRUE(Main().DeferredStartDone());
  }

  TTessalineMainForm& Main() { return *demo.windows->Main; }

  QAction* MenuItem(const QString& menu, const QString& caption)
  {
    for (QAction* top : Main().menuBar()->actions())
      if (top->menu() && top->text() == menu) {
        // The menu is never popped up here, so the signal is sent by hand; a menu that fills or
        // updates its items at that moment is then current when they are searched.
        emit top->menu()->aboutToShow();
        for (QAction* a : top->menu()->actions())
          if (a->text() == caption)
            return a;
      }
    return nullptr;
  }

  // Setting the current row is what selects the portfolio. False means the list has no "Scans"
  // entry, and then the selection is left as it was.
  static bool SelectScans(TScanFormBase& form)
  {
    for (int i = 0; i < form.PortfolioList->count(); ++i)
      if (form.PortfolioList->item(i)->text() == QLatin1String("Scans")) {
        form.PortfolioList->setCurrentRow(i);
        return true;
      }
    return false;
  }

  // A failed assertion here returns from this helper only, and the calling test carries on with
  // its own checks.
  static void RunScan(TScanFormBase& form)
  {
    ASSERT_TRUE(form.ScanButton->isEnabled());
    // The spy has to exist before the click, or a Finished signal sent during the click would be
    // missed.
    QSignalSpy done(form.Run, &TScanRun::Finished);
    form.ScanButton->click();
    // A scan that ended within the click has already sent its signal. Waiting then would look for
    // a second one and fail after the full 120 seconds.
    if (form.Run->IsRunning()) {
      ASSERT_TRUE(done.wait(120000));
    }
    TDemoFixture::Settle();
  }

  // Answers the next file dialog with the path.
  static void SaveTo(const QString& path)
  {
    // Call this before the click that opens the dialog, as the shot fires in the dialog's own
    // event loop. With no visible file dialog at that moment the test fails.
    QTimer::singleShot(0, [path] {
      for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<QFileDialog*>(top); d && d->isVisible()) {
          d->selectFile(path);
          // QFileDialog::accept is protected, so it is reached by name through the meta-object.
          QMetaObject::invokeMethod(d, "accept");
          return;
        }
      ADD_FAILURE() << "no file dialog";
    });
  }

  static QStringList Lines(const QString& path)
  {
    // Lines end in CR LF, and the empty part after the last one is dropped, so the count is the
    // heading plus the rows. A file that can't be opened gives an empty list, which the callers'
    // size checks catch.
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)
                                       : QStringList();
  }

  static void Snap(const char* name)
  {
    const QString dir = qEnvironmentVariable("TESS_SHOTS");
    if (dir.isEmpty())
      return;
    // Pending events and a further 200 ms give the windows time to be painted on the X screen
    // before it is dumped.
    TDemoFixture::Settle();
    QTest::qWait(200);
    const QString path = dir + '/' + QLatin1String(name);
    // The exit code is ignored, so a machine without xwd or convert loses this picture but doesn't
    // fail the test.
    QProcess::execute(QStringLiteral("sh"),
                      {QStringLiteral("-c"), QStringLiteral("xwd -root -silent | convert xwd:- '%1.png'").arg(path)});
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->isVisible() && !qobject_cast<TTessalineMainForm*>(w))
        w->grab().save(path + '-' + QLatin1String(w->metaObject()->className()) + ".png");
  }

  TDemoFixture demo;
};

TEST_F(ScansWalkTest, EndOfWaveScanOfScansExportsAndOpensAChartWithItsDegree)
{
  QAction* item = MenuItem(QStringLiteral("&Reports"), QStringLiteral("End of Wave Scan..."));
  ASSERT_NE(item, nullptr);
  item->trigger();
  // The form belongs to the scan host and is looked up only after the item was triggered.
  TWaveScanForm& form = *Main().ScanHost()->WaveScan();
  ASSERT_TRUE(form.isVisible());
  ASSERT_TRUE(SelectScans(form));
  EXPECT_EQ(form.ChartList->count(), 30);
  for (QCheckBox* b : form.Sw)
    b->setChecked(true);
  RunScan(form);
  ASSERT_GT(form.Grid->rowCount(), 0);
  Snap("wavescan");

  const QString csv = GetExportDir() + QStringLiteral("/wave.csv");
  SaveTo(csv);
  form.ExportButton->click();
  const QStringList lines = Lines(csv);
  // One line for the headings and one for each grid row: 12 rows would give 13 lines.
  ASSERT_EQ(lines.size(), form.Grid->rowCount() + 1);
  EXPECT_TRUE(lines[0].startsWith(QStringLiteral("Chart,Bar Pattern,P/T,Swing,Date,W2")));

  // A row of the second degree when there is one, else the first row.
  int row = 0;
  // The loop doesn't stop at a match, so the last row of degree 2 wins: with degrees 1, 2, 2, 1 it
  // picks row 2. Without a match row stays 0, which the row count assertion above makes valid.
  for (int r = 0; r < form.Grid->rowCount(); ++r)
    if (form.Grid->Cell(r, 13) == QLatin1String("2"))
      row = r;
  const QString name = form.Grid->Cell(row, 0);
  const int32_t degree = form.Grid->Cell(row, 13).toInt();
  const size_t before = Main().ScreenManager()->ChartWindows().size();
  // The grid's signal is sent directly in place of a mouse click, so the row needn't be scrolled
  // into view.
  emit form.Grid->cellClicked(row, 0);
  TDemoFixture::Settle();
  EXPECT_EQ(Main().ScreenManager()->ChartWindows().size(), before + 1);
  TQvChartBox* box = Main().ActiveChartBox();
  ASSERT_TRUE(box && box->Chart());
  EXPECT_EQ(box->Chart()->GetName(), name);
  ASSERT_NE(box->SwingsManager(), nullptr);
  // The chart opened from the row must take over the row's degree as its primary series, not only
  // show the right symbol.
  EXPECT_EQ(box->SwingsManager()->PrimarySeries(), degree);
  Snap("wavescan-opened");
  form.close();
}

TEST_F(ScansWalkTest, RateOfChangeAndDualTimeFrameScansOfScans)
{
  // Bars are numbered from 1, so the bar at BarCount() is the last one. Its date is used for both
  // scans below, which ties them to the demo's data and not to today's date.
  const TDateTime last = Main().ActiveChartBox()->Chart()->Bar(Main().ActiveChartBox()->Chart()->BarCount()).Date;
  QAction* roc = MenuItem(QStringLiteral("&Reports"), QStringLiteral("Roc And Qv Oscillator Scan..."));
  ASSERT_NE(roc, nullptr);
  roc->trigger();
  TRocAndQvOscScanForm& form = *Main().ScanHost()->RocScan();
  ASSERT_TRUE(form.isVisible());
  ASSERT_TRUE(SelectScans(form));
  form.ScanDate->setDate(DateTimeToQDate(last));
  RunScan(form);
  // This scan lists a row for each of the portfolio's 30 charts, unlike the wave scan, whose row
  // count isn't fixed. Hence the 31 lines of the export below: 30 rows and the headings.
  ASSERT_EQ(form.Grid->rowCount(), 30);
  int numbers = 0;
  // Only cells ending in a percent sign count as computed values. One is enough, so charts without
  // a result don't fail the test.
  for (int r = 0; r < form.Grid->rowCount(); ++r)
    numbers += form.Grid->Cell(r, 4).endsWith(QLatin1Char('%')) ? 1 : 0;
  EXPECT_GT(numbers, 0);
  Snap("rocscan");
  const QString csv = GetExportDir() + QStringLiteral("/roc.csv");
  SaveTo(csv);
  form.ExportButton->click();
  EXPECT_EQ(Lines(csv).size(), 31);
  form.close();

  QAction* osc = MenuItem(QStringLiteral("&Reports"), QStringLiteral("Qv Dual Time Frame Momentum Reversal Scan..."));
  ASSERT_NE(osc, nullptr);
  osc->trigger();
  TQvOscillatorWeeklytoDailyScanForm& dual = *Main().ScanHost()->OscScan();
  ASSERT_TRUE(dual.isVisible());
  ASSERT_TRUE(SelectScans(dual));
  dual.ScanDate->setDate(DateTimeToQDate(last));
  RunScan(dual);
  EXPECT_FALSE(dual.Run->IsRunning());
  EXPECT_TRUE(dual.ScanButton->isEnabled());
  Snap("dualscan");
  // This scan may rightly find nothing, so the row count isn't asserted and the opening of a chart
  // is tried only when there is a row.
  if (dual.Grid->rowCount() > 0) {   // a row opens its chart
    const size_t before = Main().ScreenManager()->ChartWindows().size();
    const QString name = dual.Grid->Cell(0, 0);
    emit dual.Grid->cellClicked(0, 0);
    TDemoFixture::Settle();
    EXPECT_EQ(Main().ScreenManager()->ChartWindows().size(), before + 1);
    EXPECT_EQ(Main().ActiveChartBox()->Chart()->GetName(), name);
  }
  dual.close();
}

TEST_F(ScansWalkTest, IntervalReportOfTheDailyChartListsWeeksAndMonthsAndSaves)
{
  ASSERT_EQ(Main().ActiveChartBox()->Chart()->Interval(), 'D');
  QAction* item = MenuItem(QStringLiteral("S&tatistics"), QStringLiteral("Interval High Low..."));
  // If the caption isn't found in the Statistics menu, the action is looked for by object name in
  // every top-level menu.
  if (!item)
    for (QAction* top : Main().menuBar()->actions())
      if (top->menu())
        for (QAction* a : top->menu()->actions())
          if (a->objectName() == QLatin1String("IntervalHighLow"))
            item = a;
  ASSERT_NE(item, nullptr);
  EXPECT_TRUE(item->isEnabled());
  const QString csv = GetExportDir() + QStringLiteral("/interval.csv");
  int weeks = 0, months = 0;
  bool seen = false;
  // The form blocks inside the trigger below, so all work on it happens in this shot. The results
  // leave through captured variables, and seen tells a form that never showed from one with empty
  // lists.
  QTimer::singleShot(0, [&] {
    TIntervalHighLowForm* form = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
      if (auto* f = dynamic_cast<TIntervalHighLowForm*>(top); f && f->isVisible())
        form = f;
    if (!form)
      return;
    seen = true;
    EXPECT_TRUE(form->Weekly->isChecked());
    // Weekly and monthly lists share one grid, so the weeks must be counted before the switch to
    // Monthly.
    weeks = form->Grid->rowCount();
    Snap("interval-weekly");
    form->Monthly->setChecked(true);
    months = form->Grid->rowCount();
    Snap("interval-monthly");
    // This queues a second shot from within the first; it fires in the event loop of the file
    // dialog that the save button opens.
    SaveTo(csv);
    form->SaveButton->click();
    // Closing the form ends its modal loop and lets the trigger return.
    form->CloseButton->click();
  });
  item->trigger();
  ASSERT_TRUE(seen);
  EXPECT_GT(weeks, 4);
  EXPECT_GT(months, 0);
  EXPECT_LT(months, weeks);
  // The file was saved after the switch, so it holds the monthly rows and the headings.
  EXPECT_EQ(Lines(csv).size(), months + 1);
}

// The two scanner items of the Reports menu start the portfolio manager of the
// installation's bin folder in its scanner modes (a stand-in notes how).
TEST_F(ScansWalkTest, ScannerItemsStartThePortfolioManagerInTheirModes)
{
  const QString out = demo.root.FilePath("args.txt");
  QFile::remove(demo.root.FilePath("bin/Ostrel5"));
  // The script appends its arguments as one line per start, so the file shows how many starts
  // there were, in which order and with what arguments.
  demo.root.WriteFile("bin/Ostrel5", ("#!/bin/sh\necho \"$@\" >> '" + out + "'\n").toUtf8());
  // Without the owner's execute permission the script couldn't be started as a program.
  QFile::setPermissions(demo.root.FilePath("bin/Ostrel5"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  const char* items[] = {"Qv Trade Setup Scanner...", "Qv Alert Scanner..."};
  // The main window's handle goes first.
  const QString handle = QString::number(quintptr(Main().winId()));
  const QString expected[] = {handle + QStringLiteral(" SCAN"), handle + QStringLiteral(" ALERTSCAN")};
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(items[i]);
    QAction* a = MenuItem(QStringLiteral("&Reports"), QString::fromLatin1(items[i]));
    ASSERT_NE(a, nullptr);
    ASSERT_TRUE(a->isEnabled());
    a->trigger();
    // The script runs in a process of its own, so its line can appear some time after the trigger.
    // Waiting for i + 1 line ends before the next item keeps the two lines in order.
    QDeadlineTimer deadline(10000);
    auto written = [&out] {
      QFile f(out);
      return f.open(QIODevice::ReadOnly) ? int(f.readAll().count('\n')) : 0;
    };
    // Running out of the 10 seconds isn't reported here; the missing line makes the final
    // comparison fail.
    while (written() < i + 1 && !deadline.hasExpired())
      QTest::qWait(20);
  }
  QFile f(out);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts),
            (QStringList{expected[0], expected[1]}));
}

}  // namespace
