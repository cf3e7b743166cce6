// The Reports menu's rhythm zone rows: their places, their enabling and the
// palettes they open on the active chart.
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QTest>
#include <QTimer>
#include <QMenu>
#include <QMenuBar>
#include <QTabBar>
#include <gtest/gtest.h>

#include "chart/box/chartbox.h"
#include "chart/box/hotbar.h"
#include "chart/box/pricestudybox.h"
#include "chart/view/chartview.h"
#include "core/data/chart.h"
#include "shell/main/commandstates.h"
#include "shell/main/qv4program.h"
#include "tests/shell/shellfixture.h"
#include "timing/zones/przreport.h"
#include "timing/zonesfixture.h"
#include "window/chartchildwindow.h"
#include "window/panes/panearea.h"
#include "window/panes/timestudymanager.h"
#include "window/zones/rhythmzoneforms.h"

namespace {

class RhythmZoneMenuTest : public ::testing::Test, public TShellFixture {
protected:
  void SetUp() override
  {
    windows = StartQv4({QStringLiteral("Qv4")});
    ASSERT_TRUE(windows && windows->Main);
    W().resize(1200, 800);
    W().show();
    Settle();
  }
  void TearDown() override
  {
    // TearDown also runs when an assertion in SetUp failed, and then there may be no windows to
    // end.
    if (!windows)
      return;
    // Charts still marked as modified could make the shutdown stop to ask about saving.
    for (TChartChildWindow* c : W().ScreenManager()->ChartWindows())
      c->SetModified(false);
    // The move leaves the pointer null, so W() must not be called after this.
    EndQv4(std::move(windows));
    Settle();
  }
  TTessalineMainForm& W() { return *windows->Main; }
  bool Enabled(const QString& name) { return W().Command(name)->isEnabled(); }
  QStringList ReportsTexts()
  {
    QStringList texts;
    for (QAction* top : W().menuBar()->actions())
      if (top->text() == QLatin1String("&Reports"))
        for (QAction* a : top->menu()->actions())
          texts << a->text();
    return texts;
  }

  std::unique_ptr<TQv4Windows> windows;
};

TEST_F(RhythmZoneMenuTest, RowsSitInPlaceAndOpenThePalettesOfTheActiveChart)
{
  const QStringList texts = ReportsTexts();
  // Without six texts the comparison of the first six would say little, so the test stops here.
  ASSERT_GE(texts.size(), 6);
  EXPECT_EQ(texts.mid(0, 6), (QStringList{cmd::ReportVtp, cmd::ReportFtb, cmd::ReportTrz, cmd::ReportCtp,
                                          cmd::ReportCpp, cmd::ReportPrz}));
  for (const QString& name : RhythmZoneCommands())
    EXPECT_FALSE(Enabled(name)) << "no chart";

  ASSERT_TRUE(W().ScreenManager()->OpenChartNumber(daily, QChar('D')));
  Settle();
  TChartChildWindow* window = W().ActiveChartWindow();
  ASSERT_NE(window, nullptr);
  TQvChartBox* box = window->ChartBox();
  auto swings = std::make_unique<TZoneSwings>(box, &box->State());
  // The box takes ownership of the swings below. This raw pointer stays usable only while the box
  // keeps that manager.
  TZoneSwings* zones = swings.get();
  box->SetSwingsManager(std::move(swings));
  // The reference swings are set aside, cleared and put back, which gives the commands two states
  // to tell apart: primary swings alone, where they stay disabled, and primary with reference
  // swings, where they are enabled. Each change needs UpdateCommandStates before it shows.
  const auto reference = zones->reference;
  zones->reference.clear();
  W().UpdateCommandStates();
  for (const QString& name : RhythmZoneCommands())
    EXPECT_FALSE(Enabled(name)) << "primary swings alone";
  zones->reference = reference;
  W().UpdateCommandStates();
  for (const QString& name : RhythmZoneCommands())
    EXPECT_TRUE(Enabled(name)) << name.toStdString();

  box->View()->SetRange(1, 60);
  box->State().ShowMarker();
  // Bar 43 lies within the visible range of 1 to 60 set above, so the report is started from a
  // marker that is in view.
  box->Marker()->SetPosition(box->Chart()->Bar(43));
  W().Command(cmd::ReportPrz)->trigger();
  Settle();
  TfrmPriceRhythmZones* price = window->PriceZonesForm();
  ASSERT_NE(price, nullptr) << messages.join('\n').toStdString();
  EXPECT_TRUE(price->isVisible());
  EXPECT_NE(dynamic_cast<TPRZReport*>(window->PrzBox()->Analysis()), nullptr);
  // A left press on the strip shows the zone report's detail.
  QString detail;
  // Queued before the press, because the detail dialog is modal and the press returns only once it
  // is rejected. If no dialog appears, the name stays empty and the comparison fails.
  QTimer::singleShot(0, [&detail] {
    if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
      detail = QString::fromLatin1(d->metaObject()->className());
      d->reject();
    }
  });
  QTest::mousePress(window->PrzBox(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 20));
  EXPECT_EQ(detail.toStdString(), "TfrmZoneDetail");
  EXPECT_TRUE(W().ToolWindowOpen());
  // One open palette disables all the zone commands, not just its own. Hiding it and letting
  // events run enables them again, which the time zone command below needs.
  for (const QString& name : RhythmZoneCommands())
    EXPECT_FALSE(Enabled(name)) << "a palette is open";
  price->hide();
  Settle();
  EXPECT_FALSE(W().ToolWindowOpen());
  EXPECT_TRUE(Enabled(cmd::ReportTrz));

  W().Command(cmd::ReportTrz)->trigger();
  Settle();
  ASSERT_NE(window->TimeZonesForm(), nullptr);
  EXPECT_TRUE(window->TimeZonesForm()->isVisible());
  // The cast is unchecked: it relies on a chart window's pane area being a TTimeStudyPaneArea.
  TTimeStudyManager& panes = static_cast<TTimeStudyPaneArea*>(window->PaneArea())->Manager();
  // The price zones went to the strip beside the chart and not to a pane, so the time zone
  // report's pane is the only one.
  ASSERT_EQ(panes.PaneCount(), 1);
  EXPECT_EQ(panes.Tabs()->tabText(0), QStringLiteral("TRZ"));
  // The list has gathered messages since the start, so this covers both palettes and not just the
  // second.
  EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
  window->TimeZonesForm()->hide();
}

}  // namespace
