// The time reports driven as a user would, on the demo installation: the
// program's start-up, the Reports menu, the report manager, the report window,
// the custom builder with a drawn projection and the panes below the chart.
// With TESS_SHOTS naming a folder, each step also leaves a picture of the
// X screen there (for runs under an X server).

#include <QAction>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPdfWriter>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <gtest/gtest.h>

#include "analysis/histograms/histogramanalysis.h"
#include "chart/box/chartbox.h"
#include "chart/box/timestudybox.h"
#include "window/panes/panearea.h"
#include "window/panes/timestudymanager.h"
#include "chart/view/chartview.h"
#include "window/chartchildwindow.h"
#include "window/undomanager.h"
#include "core/data/chart.h"
#include "core/log/messagebox.h"
#include "core/widgets/qvgraph.h"
#include "core/widgets/qvgrid.h"
#include "core/widgets/rollbar.h"
#include "drawing/linetool.h"
#include "drawing/lineset.h"
#include "drawing/tools/timetools.h"
#include "shell/main/mainform.h"
#include "shell/main/qv4program.h"
#include "shell/main/reportslink.h"
#include "shell/screen/screenmanager.h"
#include "support/testsupport.h"
#include "timing/dialogs/newnameform.h"
#include "timing/reports/ctpbuildform.h"
#include "timing/reports/reportmanagerform.h"
#include "timing/reports/runreportform.h"
#include "timing/reports/savedhistograms.h"

namespace {

class ReportsWalkTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    previous = SetMessageBoxResponder([this](const TMessageRequest& r) {
      messages << r.text;
      return answers.empty() ? mrNo : answers.takeFirst();
    });
#ifndef TESS_PRICEGEN
    GTEST_SKIP() << "no price generator";
#else
    const QString mkdemo = QCoreApplication::applicationDirPath() + "/../tools/demo/mkdemo";
    if (!QFileInfo::exists(mkdemo))
      GTEST_SKIP() << "mkdemo is not built";
    ASSERT_EQ(QProcess::execute(mkdemo, {"--root", root.Path(), "--pricegen", TESS_PRICEGEN}), 0);
#endif
    SetUndoDir(root.FilePath("undo/"));
    windows = StartQv4({QStringLiteral("Qv4")});
    ASSERT_TRUE(windows && windows->Main);
    Main().show();
    Settle();
    ASSERT_TRUE(Main().DeferredStartDone());
    box = Main().ActiveChartBox();
    ASSERT_NE(box, nullptr);
    ASSERT_EQ(box->IntervalLetter(), 'D') << "the demo opens on its daily chart";
    // The demo's daily chart opens with its ATR swings shown.
    ASSERT_TRUE(box->HasPrimarySwings());
    EXPECT_TRUE(box->State().SwingsShown());
    Snap("0-swings");
  }
  void TearDown() override
  {
    TfrmRunReport::SetPrintDeviceHook({});
    if (windows) {
      for (TChartChildWindow* w : Main().ScreenManager()->ChartWindows())
        w->SetModified(false);
      EndQv4(std::move(windows));
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    SetMessageBoxResponder(previous);
    SetUndoDir(QString());
  }

  TTessalineMainForm& Main() { return *windows->Main; }
  TMainReportHost& Reports() { return *Main().ReportHost(); }

  static void Settle()
  {
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
  }

  QAction* ReportsItem(const QString& caption)
  {
    for (QAction* top : Main().menuBar()->actions())
      if (top->text() == "&Reports" && top->menu())
        for (QAction* a : top->menu()->actions())
          if (a->text() == caption)
            return a;
    return nullptr;
  }

  // Acts on the next modal dialog of the class once it is up; the watch ends
  // after two seconds or with the returned timer.
  template <class T>
  static QPointer<QTimer> WhenModal(std::function<void(T*)> act)
  {
    auto* timer = new QTimer;
    timer->setInterval(5);
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, act, tries] {
      T* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
      if (!dialog && ++*tries < 400)
        return;
      timer->stop();
      timer->deleteLater();
      if (dialog)
        act(dialog);
    });
    timer->start();
    return timer;
  }

  // Opens the manager from a Reports item and acts in it; the manager shown.
  TfrmReportManager* FromManager(const QString& item, std::function<void(TfrmReportManager*)> act)
  {
    TfrmReportManager* shown = nullptr;
    const QPointer<QTimer> watch = WhenModal<TfrmReportManager>([&shown, act](TfrmReportManager* m) {
      shown = m;
      act(m);
    });
    QAction* a = ReportsItem(item);
    EXPECT_NE(a, nullptr) << item.toStdString();
    if (a)
      a->trigger();
    delete watch.data();
    Settle();
    return shown;
  }

  TTimeStudyManager* Panes()
  {
    TChartChildWindow* w = Main().ActiveChartWindow();
    auto* area = w ? dynamic_cast<TTimeStudyPaneArea*>(w->PaneArea()) : nullptr;
    return area ? &area->Manager() : nullptr;
  }
  THistogramAnalysis* ShownHistogram(int32_t number)
  {
    TTimeStudyManager* panes = Panes();
    for (int i = 0; panes && i < panes->PaneCount(); ++i)
      if (auto* h = dynamic_cast<THistogramAnalysis*>(panes->Pane(i)->Analysis()); h && h->IsHistogram(number))
        return h;
    return nullptr;
  }

  void ClickBar(int bar, int y)
  {
    const QPoint p(box->View()->BarToPixel(bar), y);
    QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, p);
    Settle();
  }

  // The X screen, and Qt's own picture of each tool window on it.
  static void Snap(const char* name)
  {
    const QString dir = qEnvironmentVariable("TESS_SHOTS");
    if (dir.isEmpty())
      return;
    Settle();
    QTest::qWait(200);
    const QString path = dir + '/' + QLatin1String(name);
    QProcess::execute(QStringLiteral("sh"),
                      {QStringLiteral("-c"), QStringLiteral("xwd -root -silent | convert xwd:- '%1.png'").arg(path)});
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->isVisible() && !qobject_cast<TTessalineMainForm*>(w))
        w->grab().save(path + '-' + QLatin1String(w->metaObject()->className()) + ".png");
  }

  TTempRoot root;
  TMessageBoxResponder previous;
  std::unique_ptr<TQv4Windows> windows;
  TQvChartBox* box = nullptr;
  QList<int> answers;
  QStringList messages;
};

TEST_F(ReportsWalkTest, NewReportIsPrintedSavedLoadedBelowTheChartAndKeptWhileShown)
{
  TfrmRunReport* report = Reports().ReportWindow();
  // Reports item -> the manager made at start-up -> a new report.
  TfrmReportManager* shown =
      FromManager(QStringLiteral("Vantic Time Projection (VTP)"), [](TfrmReportManager* m) { m->NewButton()->click(); });
  EXPECT_EQ(shown, Reports().Manager());
  EXPECT_TRUE(messages.contains("Switching to Calendar Day mode."));
  EXPECT_TRUE(box->State().CalendarDays());
  ASSERT_TRUE(report->isVisible());
  EXPECT_TRUE(Main().ToolWindowOpen());
  EXPECT_EQ(report->ReportType(), 0);
  Snap("1-report-setup");

  // The table page runs it: hits, and a histogram whose strong bins are red.
  report->Pages()->setCurrentIndex(1);
  ASSERT_TRUE(report->OutputsShown()) << messages.join(" | ").toStdString();
  EXPECT_GT(report->HitGrid()->rowCount(), 1);
  ASSERT_FALSE(report->Histogram().Empty());
  EXPECT_EQ(report->Graph()->BarCount(), int(report->Histogram().Bins().size()));
  EXPECT_GT(report->Graph()->HighlightCount(), 0);
  EXPECT_LT(report->Graph()->HighlightCount(), report->Graph()->BarCount());
  Snap("2-report-table");

  // "Print one page summary" to a PDF file.
  const QString pdfPath = root.FilePath("summary.pdf");
  {
    QPdfWriter pdf(pdfPath);
    TfrmRunReport::SetPrintDeviceHook([&pdf](QWidget*) -> QPagedPaintDevice* { return &pdf; });
    report->OutputButton(1)->click();
    TfrmRunReport::SetPrintDeviceHook({});
  }
  EXPECT_GT(QFileInfo(pdfPath).size(), 1000);

  // "Save histogram" under a name typed into the name dialog; then Close asks nothing.
  WhenModal<TfrmNewName>([](TfrmNewName* d) {
    d->NameEdit()->setText(QStringLiteral("Walk VTP"));
    d->OkButton()->click();
  });
  report->OutputButton(2)->click();
  EXPECT_FALSE(report->Unsaved());
  const int32_t chartNo = box->Chart()->ChartNo();
  const std::vector<TSavedHistogram> saved = ChartHistogramList(chartNo, 0);
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_EQ(saved[0].name, "Walk VTP");
  messages.clear();
  report->CloseButton()->click();
  Settle();
  EXPECT_FALSE(report->isVisible());
  EXPECT_FALSE(Main().ToolWindowOpen());
  EXPECT_TRUE(messages.isEmpty()) << messages.join(" | ").toStdString();

  // The manager lists it; Load shows it in a new pane below the chart.
  QStringList listed;
  FromManager(QStringLiteral("Vantic Time Projection (VTP)"), [&listed](TfrmReportManager* m) {
    for (int i = 0; i < m->List()->count(); ++i)
      listed << m->List()->item(i)->text();
    m->LoadButton()->click();
  });
  EXPECT_EQ(listed, QStringList{"Walk VTP"});
  THistogramAnalysis* pane = ShownHistogram(saved[0].number);
  ASSERT_NE(pane, nullptr);
  EXPECT_EQ(pane->Scores().Entries().size(), report->Histogram().Bins().size());
  EXPECT_TRUE(Reports().HistogramInUse(saved[0].number));
  Snap("3-loaded-below-chart");

  // Delete is refused while a pane shows it.
  answers = {mrYes};
  messages.clear();
  FromManager(QStringLiteral("Vantic Time Projection (VTP)"), [](TfrmReportManager* m) {
    m->DeleteButton()->click();
    m->reject();
  });
  EXPECT_TRUE(messages.contains("This histogram is currently in use. Close the histogram window first."))
      << messages.join(" | ").toStdString();
  EXPECT_EQ(ChartHistogramList(chartNo, 0).size(), 1u);
  EXPECT_NE(ShownHistogram(saved[0].number), nullptr);
}

TEST_F(ReportsWalkTest, CustomReportWithADrawnTime2ProjectionRunsAndTheWindowRollsUpAndDown)
{
  TfrmRunReport* report = Reports().ReportWindow();
  TfrmCTPbuild* builder = Reports().Builder();
  FromManager(QStringLiteral("Custom Time Projection (CTP)"), [](TfrmReportManager* m) { m->NewButton()->click(); });
  ASSERT_TRUE(report->isVisible());
  EXPECT_EQ(report->ReportType(), 2);

  // "Click to build a Custom Time Report..." shows the builder and rolls the report up.
  QPushButton* build = report->BuildGroup()->findChild<QPushButton*>();
  ASSERT_NE(build, nullptr);
  ASSERT_TRUE(build->isEnabled());
  build->click();
  Settle();
  ASSERT_TRUE(builder->isVisible());
  EXPECT_TRUE(report->RollBar()->IsRolledUp());

  // The Time2 button and two clicks on the chart: the projection is added.
  QTest::mouseClick(builder->ToolButton(0), Qt::LeftButton);
  ASSERT_NE(dynamic_cast<TTime2ForCustomPriceReportTool*>(CurrentLineTool()), nullptr);
  const int32_t marker = box->MarkerBarNumber();
  answers = {mrYes};
  messages.clear();
  ClickBar(marker - 40, box->height() / 4);
  ClickBar(marker - 15, box->height() / 2);
  EXPECT_EQ(CurrentLineTool(), nullptr);
  EXPECT_TRUE(messages.contains("Do you want to add this to the report?")) << messages.join(" | ").toStdString();
  ASSERT_EQ(report->Report().CustomTimeRows().size(), 1u);
  ASSERT_NE(builder->CustomSet(), nullptr);
  EXPECT_EQ(builder->CustomSet()->Count(), 1);
  Snap("4-builder-time2");

  // "Done" runs the report of the drawn projection alone.
  for (QPushButton* b : builder->findChildren<QPushButton*>())
    if (b->text() == "Done")
      b->click();
  Settle();
  EXPECT_FALSE(builder->isVisible());
  EXPECT_FALSE(report->RollBar()->IsRolledUp());
  EXPECT_FALSE(report->Report().Hits().empty()) << messages.join(" | ").toStdString();
  EXPECT_FALSE(report->Histogram().Empty());
  report->Pages()->setCurrentIndex(1);
  EXPECT_TRUE(report->OutputsShown()) << messages.join(" | ").toStdString();
  Snap("5-custom-table");

  // The caption bar's roll-up button rolls the window up to the bar and back.
  TQvRollBar* bar = report->RollBar();
  const int height = report->height();
  QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->RollUpRect().center());
  Settle();
  EXPECT_TRUE(bar->IsRolledUp());
  EXPECT_EQ(report->height(), TRollBar::kBarHeight + 1);
  Snap("6-rolled-up");
  QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->RollUpRect().center());
  Settle();
  EXPECT_FALSE(bar->IsRolledUp());
  EXPECT_EQ(report->height(), height);

  // Closing asks to save; No closes.
  answers = {mrNo};
  report->CloseButton()->click();
  Settle();
  EXPECT_FALSE(report->isVisible());
  EXPECT_FALSE(Main().ToolWindowOpen());
}

}  // namespace
