/*
 * Walks a price alert through its whole life on a generated demo installation, using the real main
 * window, dialogs and price file. Two main windows are made one after the other over the same
 * root: the first sets and triggers the alert, the second checks what was kept on disk. The sound
 * player, message box responder, undo folder and alert data are global, so they are set up before
 * the first window and put back after the last one is gone. Without the price generator or the
 * mkdemo tool the test is skipped.
 */
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>
#include <QTimer>
#include <QTreeView>
#include <gtest/gtest.h>

#include "chart/box/chartbox.h"
#include "core/data/chart.h"
#include "feeds/alertlist.h"
#include "feeds/alerts/setupalertform.h"
#include "formulas/formulaclauses.h"
#include "shell/alerts/alertgridform.h"
#include "shell/screen/chartwindowlink.h"
#include "tests/shell/shellfixture.h"

namespace {

// Appends each played path to a list owned by the test. That list spans both runs, so a size of 1
// at the end also shows that the restart played nothing.
class TCountingPlayer : public TAlertSoundPlayer {
public:
  explicit TCountingPlayer(QStringList* played) : played_(played) {}
  void Play(const QString& path) override { *played_ << path; }

private:
  QStringList* played_;
};

// Pictures of the walk go where TESS_WALK_SHOTS points, when it is set.
void Shot(QWidget& w, const char* name)
{
  const QString folder = qEnvironmentVariable("TESS_WALK_SHOTS");
  if (!folder.isEmpty())
    w.grab().save(folder + "/" + name + ".png");
}

// Returns the first alert grid among the main window's windows, or null when none is open.
TAlertGridForm* GridOf(TTessalineMainForm& main)
{
  for (TQvMDIBaseForm* w : main.ScreenManager()->Windows())
    if (auto* grid = qobject_cast<TAlertGridForm*>(w))
      return grid;
  return nullptr;
}

// On the demo installation: a price alert set on the daily chart through the
// call the chart's menu makes, seen in "Alerts"; a bar appended to the chart's
// price file and the chart updated triggers it once; after a restart it shows
// as triggered.
TEST(AlertWalk, PriceAlertOnTheDemoChartTriggersOnceAndStaysTriggered)
{
#ifndef TESS_PRICEGEN
  GTEST_SKIP() << "no price generator";
#else
  const QString mkdemo = QCoreApplication::applicationDirPath() + "/../tools/demo/mkdemo";
  if (!QFileInfo::exists(mkdemo))
    GTEST_SKIP() << "mkdemo is not built";
  TTempRoot root;
  ASSERT_EQ(QProcess::execute(mkdemo, {"--root", root.Path(), "--pricegen", TESS_PRICEGEN}), 0);
  // Undo files go under the temporary root as well.
  SetUndoDir(root.FilePath("undo/"));
  QStringList played;
  SetAlertSoundPlayer(std::make_unique<TCountingPlayer>(&played));
  FreeAlertNamespace();
  TLogCapture log;
  auto previous = SetMessageBoxResponder([](const TMessageRequest&) { return mrNo; });  // no eSignal
  float level = 0;
  {
    // The enclosing block bounds the first run: leaving it destroys the main window before the
    // restart is played.
    TTessalineMainForm main;
    main.resize(1400, 900);
    main.show();
    TShellFixture::Settle();
    ASSERT_TRUE(main.DeferredStartDone());
    TAlertList* list = main.AlertList();
    ASSERT_NE(list, nullptr);
    std::vector<TChartChildWindow*> charts = main.ScreenManager()->ChartWindows();
    ASSERT_EQ(charts.size(), 3u);
    TChartChildWindow* daily = charts[0];
    TChart* chart = daily->Chart();
    ASSERT_NE(chart, nullptr);
    // Ten above the last bar's high, so that bar's close cannot meet the condition. With a high of
    // 100 the level is 110.
    level = chart->LastBar().High + 10;

    // The set-up dialog opens; the user picks a sound and presses OK.
    bool asked = false;
    // Started before AddAlert because that call shows the dialog modally and returns once it is
    // closed; the timer fires meanwhile and acts as the user. The flag proves that the dialog did
    // appear.
    QTimer::singleShot(50, [&] {
      auto* form = qobject_cast<TSetupAlertForm*>(QApplication::activeModalWidget());
      if (!form)
        return;
      asked = true;
      form->SetSound("Ding.wav");
      Shot(*form, "alerts40_setup");
      form->OkButton()->click();
    });
    // The shown text and the formula are both derived from this one markup, so the three passed to
    // AddAlert agree.
    const QString markup = MakeBarPriceClause("close") + MakeCompareClause(">") +
                           MakePriceClause(chart->PriceFormat(), level);
    TAlert* alert = list->AddAlert(akFullChart, daily->SymbolText(), nullptr, false, false, QString(),
                                   daily->WindowId(), MarkupShownText(markup), MarkupFormulaText(markup), markup,
                                   false, daily->IntervalText());
    ASSERT_TRUE(asked);
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->Sound(), "Ding.wav");
    EXPECT_FALSE(alert->Formula().isEmpty());

    // "Alerts" shows it in a green group: its chart is open.
    main.ScreenManager()->ShowAlertGrid();
    TShellFixture::Settle();
    TAlertGridForm* grid = GridOf(main);
    ASSERT_NE(grid, nullptr);
    QAbstractItemModel* m = grid->ViewModel();
    ASSERT_EQ(m->rowCount(), 1);
    const QModelIndex group = m->index(0, 0);
    EXPECT_EQ(group.data().toString(), daily->SymbolText());
    EXPECT_EQ(group.data(kGroupMarkRole).toInt(), 1) << "its chart is open";
    EXPECT_EQ(m->index(0, 2, group).data().toString(), alert->UserFormula());
    // Column 3 holds the trigger time, empty while the alert is waiting.
    EXPECT_TRUE(m->index(0, 3, group).data().toString().isEmpty());
    Shot(main, "alerts40_grid_armed");

    // A new bar above the level is appended to the price file and the chart
    // updated, as its auto-update does.
    QFile file(chart->DataDir() + "/" + chart->DataFile());
    ASSERT_TRUE(file.open(QIODevice::Append));
    const TBar last = chart->LastBar();
    int y, mo, d;
    DecodeDate(last.Date, y, mo, d);
    const QDate day(y, mo, d);
    // Skips the weekend: Friday (5) adds 3 days, Saturday (6) 2 and Sunday (7) 1, each reaching
    // Monday; other days add 1.
    const QDate next = day.addDays(day.dayOfWeek() >= 5 ? 8 - day.dayOfWeek() : 1);
    // For a level of 110 the prices written are 110, 115, 109 and 114, so the close ends 4 above
    // the level.
    file.write(QString::asprintf("%s,%.2f,%.2f,%.2f,%.2f,1000,0\n", qPrintable(next.toString("yyyy-MM-dd")),
                                 level, level + 5, level - 1, level + 4)
                   .toLatin1());
    // Closing flushes the line, so the chart finds it when it reads the file.
    file.close();
    // Another chart is put in front, so that Show Chart has something to change later.
    main.ScreenManager()->BringWindowToFront(AsBaseForm(charts[1]));
    daily->AutoUpdate();
    TShellFixture::Settle();
    daily->AutoUpdate();  // a second pass finds nothing new
    TShellFixture::Settle();
    EXPECT_TRUE(alert->Status());
    EXPECT_EQ(played, QStringList{GetSoundsDir() + "Ding.wav"}) << "one sound";
    // Pop-ups are left on in this test, so the triggered alert opens its own form.
    auto* popup = qobject_cast<TSetupAlertForm*>(alert->SetupForm());
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->isVisible());
    EXPECT_EQ(popup->HelpContext(), 11006) << "the triggered view";
    ASSERT_FALSE(popup->ShowChartButton()->isHidden());
    // The group index is fetched again, since a QModelIndex should not be kept across model
    // changes.
    EXPECT_FALSE(m->index(0, 3, m->index(0, 0)).data().toString().isEmpty());
    EXPECT_EQ(m->index(0, 1, m->index(0, 0)).data(Qt::ForegroundRole).value<QColor>(), QColor(255, 0, 0));
    Shot(*popup, "alerts40_popup");
    Shot(main, "alerts40_grid_triggered");
    EXPECT_NE(main.ActiveChartWindow(), daily);
    popup->ShowChartButton()->click();
    TShellFixture::Settle();
    EXPECT_EQ(main.ActiveChartWindow(), daily) << "Show Chart raised it";
    // In the triggered view this button only closes the form; it does not reset the alert.
    popup->CancelButton()->click();
    EXPECT_TRUE(alert->Status()) << "Close leaves it triggered";
    for (const TCapturedLine& l : log.Lines())
      EXPECT_NE(l.level, 0) << l.text.toStdString();
  }
  TShellFixture::Settle();
  // Drops the alerts held in memory, so those of the second run have to come from what was saved.
  FreeAlertNamespace();
  {
    // After a restart: triggered, with its time, not triggered again.
    TTessalineMainForm main;
    main.resize(1400, 900);
    main.show();
    TShellFixture::Settle();
    TAlertList* list = main.AlertList();
    ASSERT_NE(list, nullptr);
    // The price alert from the file; an indicator of the workspace makes its
    // own alert again.
    TAlert* alert = nullptr;
    for (int i = 0; i < list->Count(); ++i)
      if (list->Item(i)->AlertKind() == akFullChart)
        alert = list->Item(i);
    ASSERT_NE(alert, nullptr);
    EXPECT_TRUE(alert->Status());
    EXPECT_FALSE(alert->TriggerTimeText().isEmpty());
    main.ScreenManager()->ShowAlertGrid();
    TShellFixture::Settle();
    TAlertGridForm* grid = GridOf(main);
    ASSERT_NE(grid, nullptr);
    QAbstractItemModel* m = grid->ViewModel();
    // The row is found by its alert, not by position, because the workspace's indicator alert has
    // a row too. If no row matches, the text stays empty and the comparison fails.
    QString shown;
    for (int g = 0; g < m->rowCount(); ++g)
      for (int r = 0; r < m->rowCount(m->index(g, 0)); ++r)
        if (grid->AlertAt(m->index(r, 0, m->index(g, 0))) == alert)
          shown = m->index(r, 3, m->index(g, 0)).data().toString();
    EXPECT_EQ(shown, alert->TriggerTimeText());
    Shot(main, "alerts40_after_restart");
    // The triggering bar is still the last in the file, so this update would sound again if the
    // triggered state had been lost.
    main.ScreenManager()->ChartWindows()[0]->AutoUpdate();
    TShellFixture::Settle();
    EXPECT_EQ(played.size(), 1);
  }
  // Carries out pending deleteLater() calls now, while the root and the global hooks still exist.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  SetMessageBoxResponder(previous);
  SetAlertSoundPlayer(nullptr);
  FreeAlertNamespace();
  SetUndoDir(QString());
#endif
}

}  // namespace
