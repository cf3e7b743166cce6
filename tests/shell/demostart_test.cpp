// The demo installation as a new user meets it: the first start's placement
// and workspace, and the Setups menu's studies on its daily chart.

#include <QAction>
#include <QDialog>
#include <QImage>
#include <QListWidget>
#include <QMdiArea>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <gtest/gtest.h>

#include "analysis/hits.h"
#include "chart/box/chartbox.h"
#include "chart/view/chartview.h"
#include "core/data/chart.h"
#include "formulas/study/getstudyformulaform.h"
#include "shell/screen/chartwindowlink.h"
#include "tests/shell/demofixture.h"

namespace {

class DemoStartTest : public ::testing::Test, public TDemoFixture {
protected:
  void SetUp() override
  {
    QString why;
    if (!MakeDemo(why))
      GTEST_SKIP() << why.toStdString();
  }
  QAction* SetupsItem(TTessalineMainForm& main, int tag)
  {
    QMenu* menu = main.Command(cmd::Setups)->menu();
    for (QAction* a : menu ? menu->actions() : QList<QAction*>())
      if (a->data().toInt() == tag)
        return a;
    return nullptr;
  }
};

TEST_F(DemoStartTest, TheFirstStartTakesTheWorkAreaAndTilesTheWorkspaceInIt)
{
  TTessalineMainForm& main = Start();
  const QRect workArea = QGuiApplication::primaryScreen()->availableGeometry();
  EXPECT_EQ(QRect(main.pos(), main.size()), workArea);

  const std::vector<TChartChildWindow*> charts = main.ScreenManager()->ChartWindows();
  ASSERT_EQ(charts.size(), 3u);
  const QRect viewport(QPoint(0, 0), main.MdiArea()->viewport()->size());
  int covered = 0;
  for (TChartChildWindow* w : charts) {
    const QRect r = w->parentWidget() ? w->parentWidget()->geometry() : w->geometry();
    EXPECT_TRUE(viewport.contains(r)) << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
    covered += r.width() * r.height();
  }
  // Side by side they fill the frame, up to the pixels of the division.
  EXPECT_GE(covered, viewport.width() * viewport.height() * 97 / 100);
}

// Each set-up of the menu marks its hits in what the daily chart shows, and
// My Alerts does so with the condition chosen in its dialog.
TEST_F(DemoStartTest, SetupsFromTheMenuMarkTheActiveChart)
{
  TTessalineMainForm& main = Start();
  ASSERT_FALSE(main.ScreenManager()->ChartWindows().empty());
  main.ScreenManager()->BringWindowToFront(main.ScreenManager()->ChartWindows().front());
  Settle();
  TQvChartBox* box = main.ActiveChartBox();
  ASSERT_NE(box, nullptr);
  ASSERT_EQ(box->IntervalLetter(), 'D');
  // The whole chart in view: BOOM's few hits lie before the last screen.
  box->View()->SetRange(1, box->Chart()->BarCount());
  box->Invalidate();

  struct TCase {
    int tag;
    const char* label;
  };
  for (const TCase& c : {TCase{38, "RD"}, TCase{34, "SD"}, TCase{3, "NR"}, TCase{24, "IBNR/TC"},
                         TCase{14, "BOOM"}, TCase{16, "EB"}, TCase{36, "My Alerts..."}}) {
    QAction* item = SetupsItem(main, c.tag);
    ASSERT_NE(item, nullptr) << c.label;
    // "Erase current item" first, so each run starts from a chart without marks.
    for (QAction* a : main.Command(cmd::Setups)->menu()->actions())
      if (a->text() == QLatin1String("Erase current item"))
        a->trigger();
    Settle();
    const QImage before = box->grab().toImage();
    // The options dialog of the set-up is taken with OK; My Alerts gets a condition first.
    bool chosen = c.tag != 36;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
      auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      if (!dialog)
        return;
      if (auto* form = qobject_cast<TGetStudyFormulaForm*>(dialog)) {
        const QList<QListWidgetItem*> groups = form->Groups()->findItems("Patterns", Qt::MatchExactly);
        if (!groups.isEmpty())
          form->Groups()->setCurrentItem(groups.front());
        const QList<QListWidgetItem*> alerts = form->Alerts()->findItems("Narrow inside bar", Qt::MatchExactly);
        if (!alerts.isEmpty()) {
          form->Alerts()->setCurrentItem(alerts.front());
          chosen = true;
        }
        form->OkButton()->click();
        return;
      }
      for (QPushButton* b : dialog->findChildren<QPushButton*>())
        if (b->text().remove('&') == QLatin1String("OK")) {
          b->click();
          return;
        }
      dialog->accept();
    });
    answer.start(20);
    item->trigger();
    answer.stop();
    Settle();
    ASSERT_TRUE(chosen) << c.label;
    EXPECT_EQ(box->StudyName(), QString::fromLatin1(c.label));
    ASSERT_NE(box->Hits(), nullptr) << c.label;
    EXPECT_GT(box->Hits()->Count(), 0) << c.label;
    EXPECT_NE(box->grab().toImage(), before) << c.label << ": the chart shows its hits";
  }
}

}  // namespace
