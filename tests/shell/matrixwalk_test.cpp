// Matrix cycles on the demo installation as a user reaches them: Tools >
// "Matrix Cycles..." on the daily chart chooses the demo market and the moon
// template, the bands paint, a point is inverted from its right-click menu and
// the inversion comes back with the workspace.

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "chart/box/chartbox.h"
#include "shell/main/commandstates.h"
#include "shell/main/mainform.h"
#include "shell/screen/screenmanager.h"
#include "tests/shell/demofixture.h"
#include "timing/dialogs/matrixcycleforms.h"
#include "timing/matrix/matrixcycles.h"
#include "window/chartchildwindow.h"

namespace {

// Each test works on a demo installation made in SetUp; Start, Settle and root come from the demo
// fixture.
class MatrixWalkTest : public ::testing::Test, public TDemoFixture {
protected:
  void SetUp() override
  {
    QString why;
    // Where the demo cannot be made, the test counts as skipped and not as failed, with the reason
    // in the output.
    if (!MakeDemo(why))
      GTEST_SKIP() << why.toStdString();
  }

  // Raises and maximizes the first chart whose interval letter is D, or returns null if there is
  // none. It must be called again after a workspace is reopened, because the windows are then new
  // objects.
  TChartChildWindow* DailyWindow(TTessalineMainForm& main)
  {
    main.resize(1600, 1000);
    Settle();
    for (TChartChildWindow* w : main.ScreenManager()->ChartWindows())
      if (w->ChartBox() && w->ChartBox()->IntervalLetter() == 'D') {
        main.ScreenManager()->BringWindowToFront(w);
        // The maximizing applies to the MDI frame around the chart window; without such a frame
        // the chart keeps its size.
        if (auto* frame = qobject_cast<QMdiSubWindow*>(w->parentWidget()))
          frame->showMaximized();
        Settle();
        return w;
      }
    return nullptr;
  }
  // Saves a picture only when TESS_SAVE_PNG_DIR is set, so an ordinary run writes none.
  void Shot(QWidget* w, const QString& name)
  {
    const QString dir = qEnvironmentVariable("TESS_SAVE_PNG_DIR");
    if (!dir.isEmpty())
      w->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
  }
};

TEST_F(MatrixWalkTest, TheDemoMarketPaintsAndAnInversionComesBackWithTheWorkspace)
{
  TTessalineMainForm& main = Start();
  TChartChildWindow* w = DailyWindow(main);
  ASSERT_NE(w, nullptr);
  TMatrixCycleManager* cycles = w->ChartBox()->MatrixCycles();
  ASSERT_NE(cycles, nullptr);

  main.UpdateCommandStates();
  QAction* item = main.Command(cmd::MatrixCycles);
  ASSERT_NE(item, nullptr);
  ASSERT_TRUE(item->isEnabled()) << "a daily chart";
  bool answered = false;
  // Queued before the trigger because the dialog is modal and holds up trigger() until OK is
  // clicked here. If another dialog or none is active, answered stays false and the test stops at
  // the assertion.
  QTimer::singleShot(0, [&] {
    auto* d = qobject_cast<TMatrixCyclesForm*>(QApplication::activeModalWidget());
    if (!d)
      return;
    answered = true;
    d->FoldersComboBox->setCurrentText(QStringLiteral("Demo Index"));
    for (int i = 0; i < d->TemplatesListBox->count(); ++i)
      if (d->TemplatesListBox->item(i)->text() == QLatin1String("Moon Phases"))
        d->TemplatesListBox->setCurrentRow(i);
    d->AllButton->click();
    Shot(d, QStringLiteral("matrix-dialog"));
    d->OkButton->click();
  });
  item->trigger();
  Settle();
  ASSERT_TRUE(answered);
  EXPECT_EQ(cycles->DataPath(), QStringLiteral("Demo Index"));
  // The All button was clicked in the dialog, so every layer must be selected, and each must have
  // received points.
  for (int i = 0; i < cycles->LayerCount(); ++i) {
    EXPECT_TRUE(cycles->Layer(i)->Selected) << i;
    EXPECT_FALSE(cycles->Layer(i)->Points().empty()) << i;
  }

  // The bands paint: some labels of the mid-term cycle land on the chart.
  w->ChartBox()->Invalidate();
  // grab() renders the chart at once instead of waiting for a paint event; the label positions
  // used below are read only after it.
  w->ChartBox()->grab();
  Shot(&main, QStringLiteral("matrix-chart"));
  // Borrowed from the layer that owns the points. The loop does not stop at a match, so this ends
  // up as the last point 2 whose label starts within the chart's width.
  TMatrixDataPoint* point = nullptr;
  for (const auto& p : cycles->MidTerm()->Points())
    if (p->Id == 2 && p->LabelX > 0 && p->LabelX < w->ChartBox()->width())
      point = p.get();
  ASSERT_NE(point, nullptr) << "a point 2 in view";

  // Its right-click menu inverts it.
  const QPoint at(point->LabelX + 2, point->LabelY);
  // The press lands two pixels right of the label's left position, so a label at 100 is hit at
  // 102. The menu does not block, so no timer is needed.
  QTest::mousePress(w->ChartBox(), Qt::RightButton, Qt::NoModifier, at);
  ASSERT_TRUE(w->MatrixCycleMenu()->isVisible());
  w->MatrixCycleMenu()->hide();
  for (QAction* a : w->MatrixCycleMenu()->actions())
    if (a->text() == QLatin1String("Invert"))
      a->trigger();
  EXPECT_TRUE(point->Inverted);
  // The date is copied because the point goes away with the workspace; it identifies the same
  // point after reopening.
  const TDateTime invertedDate = point->Date;
  w->ChartBox()->Invalidate();
  Shot(w, QStringLiteral("matrix-inverted"));

  // Saved and opened again, the workspace brings the choice and the inversion back.
  TScreenManager& sm = *main.ScreenManager();
  const QString file = root.FilePath("Groups/Demo/Matrix.qvw");
  ASSERT_TRUE(sm.WriteWorkspaceFile(file));
  ASSERT_TRUE(sm.CloseWorkspace());
  Settle();
  ASSERT_TRUE(sm.OpenWorkspaceFile(file, true));
  Settle();
  TChartChildWindow* again = DailyWindow(main);
  ASSERT_NE(again, nullptr);
  TMatrixCycleManager* reopened = again->ChartBox()->MatrixCycles();
  EXPECT_EQ(reopened->DataPath(), QStringLiteral("Demo Index"));
  EXPECT_TRUE(reopened->MidTerm()->Selected);
  // Takes the point's own flag and not merely true, so a point that matches in date and Id but
  // came back without its inversion still fails.
  bool found = false;
  for (const auto& p : reopened->MidTerm()->Points())
    if (p->Date == invertedDate && p->Id == 2)
      found = p->Inverted;
  EXPECT_TRUE(found) << "the inverted point";
}

}  // namespace
