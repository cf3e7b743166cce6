// The price projection road, driven on the real main window as a user would:
// the palette by "End Of Wave Price", end-of-wave, Gartley and Ret Dn
// projections; a custom price projection study with Ret and W5 rows, saved,
// found again in the reopened workspace and in the report type 3 load; a W2
// band switched on from its button.

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <gtest/gtest.h>
#include <cmath>

#include "chart/box/chartbox.h"
#include "chart/box/pricestudybox.h"
#include "chart/view/chartview.h"
#include "window/chartchildwindow.h"
#include "chart/box/pricelabelbox.h"
#include "core/settings/vuzezoini.h"
#include "core/widgets/rollbar.h"
#include "drawing/cpp/cppgridform.h"
#include "drawing/cpp/pricehistogram.h"
#include "drawing/dialogs/fibpricecommands.h"
#include "drawing/dialogs/fibpriceform.h"
#include "drawing/tools/price/eowtools.h"
#include "drawing/tools/price/pricetools.h"
#include "drawing/wavebands/wavebands.h"
#include "shell/main/reportslink.h"
#include "timing/reports/reportmanagerform.h"
#include "shell/swings/swingcontrols.h"
#include "tests/shell/shellfixture.h"
#include "timing/dialogs/newnameform.h"
#include "timing/swings/swingsmanager.h"

namespace {

class PriceDriveTest : public ::testing::Test, public TShellFixture {
protected:
  // Bar and price of the primary pivot `back` swings before the last.
  std::pair<int, float> Pivot(TQvChartBox* box, int back) const
  {
    const TSwingsManager* sw = box->SwingsManager();
    TSwingPoint p;
    sw->PrimarySwing(sw->LastPrimarySwingIndex() - back, p);
    return {box->View()->DateToBar(p.Bar->Date), p.Price};
  }
  void ClickAt(TQvChartBox* box, int bar, float price)
  {
    const QPoint p(box->View()->BarToPixel(bar), box->View()->PriceToPixel(price));
    QTest::mouseMove(box, p);
    QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, p);
    QApplication::processEvents();
  }
  void ClickPivot(TQvChartBox* box, int back)
  {
    const auto [bar, price] = Pivot(box, back);
    ClickAt(box, bar, price);
  }
  static bool DocksEnabled(TTessalineMainForm& main)
  {
    for (QAction* a : main.DocLeft()->actions())
      if (!a->isSeparator() && a->isVisible() && !a->isEnabled())
        return false;
    return true;
  }
  static void SaveShot(QWidget* w, const QString& name)
  {
    const QString dir = qEnvironmentVariable("TESS_SAVE_PNG_DIR");
    if (!dir.isEmpty())
      w->grab().save(dir + "/" + name);
  }
};

TEST_F(PriceDriveTest, ProjectionsStudyWorkspaceAndBand)
{
  root.WriteFile("VuZezo.Ini", "[FibPrice]\nShowAllProjections=1\n[FibWave3AppW1]\nR5=1,1.000\n"
                               "[FibWaveGartleyRet]\nR3=1,0.618\n[FibPriceRetRatios]\nR2=1,0.500\nR3=1,0.618\n"
                               "[FibWave5AppW1]\nR5=1,1.000\n[FibWave5RetW4]\nR2=1,0.500\n");
  // Waves of 20 bars up and down, so the swing file has pivots to project from.
  std::vector<TFixtureBar> bars;
  const std::vector<TDateTime> days = Weekdays(EncodeDate(2023, 1, 2), 240);
  for (size_t i = 0; i < days.size(); ++i) {
    const float c = 100.0f + 20.0f * float(std::sin(double(i) * M_PI / 20.0)) + float(i) * 0.05f;
    bars.push_back({days[i], c, c + 1.0f, c - 1.0f, c, 10.0f});
  }
  root.WriteFile("Waves.csv", PriceFileText(bars, false));
  const int32_t wavesChart = AddChart(QStringLiteral("Waves"), QStringLiteral("Waves.csv"), QChar('D'));
  TTessalineMainForm& main = Main();
  ASSERT_TRUE(Screen().OpenChartNumber(wavesChart, QChar('D')));
  Settle();
  TQvChartBox* box = main.ActiveChartBox();
  TChartChildWindow* window = main.ActiveChartWindow();
  ASSERT_NE(box, nullptr);
  ASSERT_TRUE(box->SwingsManager() && box->SwingsManager()->HasPrimary()) << "the chart opens with swings";
  ASSERT_GE(box->SwingsManager()->LastPrimarySwingIndex() - box->SwingsManager()->FirstPrimarySwingIndex(), 6);

  // The palette by "End Of Wave Price" on the left dock.
  QAction* eow = main.findChild<QAction*>(QStringLiteral("End Of Wave Price"));
  ASSERT_NE(eow, nullptr);
  EXPECT_TRUE(main.DocLeft()->actions().contains(eow));
  eow->trigger();
  TfrmFibPrice* palette = main.FibPrice();
  ASSERT_TRUE(palette->isVisible());
  EXPECT_FALSE(palette->CppMode());
  EXPECT_EQ(palette->RollBar()->Caption(), "EOW");
  EXPECT_TRUE(palette->HotPivotsButton()->isVisible()) << "the chart has primary swings";
  palette->RollBar()->ToggleRollUp();
  eow->trigger();
  EXPECT_FALSE(palette->RollBar()->IsRolledUp()) << "the command unrolls the palette";
  EXPECT_EQ(palette->height(), 202);

  // W3 and Gartley: the docks are off while the tool runs and come back.
  const struct {
    int wave;
    int back;
  } waves[] = {{3, 1}, {7, 1}};
  int drawn = 0;
  for (const auto& w : waves) {
    SCOPED_TRACE(w.wave);
    palette->WaveButton(w.wave)->click();
    ASSERT_NE(CurrentLineTool(), nullptr);
    EXPECT_FALSE(DocksEnabled(main));
    EXPECT_FALSE(window->PopupAttached()) << "right clicks go to the tool";
    ClickPivot(box, w.back);
    ClickPivot(box, w.back);
    EXPECT_EQ(CurrentLineTool(), nullptr) << messages.join("|").toStdString();
    EXPECT_TRUE(DocksEnabled(main));
    EXPECT_FALSE(palette->WaveButton(w.wave)->isChecked()) << "the button goes up when the tool ends";
    ASSERT_EQ(box->MainLineSet()->Count(), ++drawn);
    const auto* set = dynamic_cast<const TLineSet*>(box->MainLineSet()->Item(drawn - 1));
    EXPECT_TRUE(set && set->Count() > 0) << "the projection has levels";
  }
  SaveShot(palette, "palette-eow.png");

  // Ret Dn from the top bar's button: a manual one, then "Auto" takes the swing file.
  QAction* retDn = main.findChild<QAction*>(QStringLiteral("Ret Dn"));
  ASSERT_NE(retDn, nullptr);
  retDn->trigger();
  EXPECT_FALSE(palette->isVisible()) << "a new tool hides the end-of-wave palette";
  ASSERT_NE(dynamic_cast<TFibRetDnTool*>(CurrentLineTool()), nullptr);
  ClickPivot(box, 3);
  ClickPivot(box, 2);
  EXPECT_EQ(box->MainLineSet()->Count(), ++drawn);
  main.AutoFibCheckBox()->setChecked(true);
  retDn->trigger();
  auto* autoRet = dynamic_cast<TFibRetDnTool*>(CurrentLineTool());
  ASSERT_NE(autoRet, nullptr);
  EXPECT_TRUE(autoRet->AutoMode());
  main.AutoFibCheckBox()->setChecked(false);
  main.CancelTool();

  // A CPP study from Reports, "Custom Price Projection (CPP)", a new report:
  // Ret and W5 rows, no chart lines.
  answer = mrYes;
  QAction* cppItem = nullptr;
  for (QAction* top : main.menuBar()->actions())
    if (top->menu())
      for (QAction* a : top->menu()->actions())
        if (a->text() == "Custom Price Projection (CPP)")
          cppItem = a;
  ASSERT_NE(cppItem, nullptr);
  QTimer::singleShot(0, [] {
    if (auto* m = qobject_cast<TfrmReportManager*>(QApplication::activeModalWidget()))
      m->NewButton()->click();
  });
  cppItem->trigger();
  ASSERT_TRUE(palette->isVisible());
  ASSERT_TRUE(palette->CppMode());
  EXPECT_EQ(palette->RollBar()->Caption(), "Cust Price Proj.");
  EXPECT_TRUE(window->CppBox()->isVisible());
  EXPECT_FALSE(DocksEnabled(main)) << "the palette holds the chart";
  retDn->trigger();
  EXPECT_TRUE(palette->isVisible()) << "the CPP palette stays";
  ClickPivot(box, 3);
  ClickPivot(box, 2);
  main.CancelTool();
  palette->WaveButton(5)->click();
  ClickPivot(box, 0);
  ClickPivot(box, 0);
  TCPPGridForm* grid = CppGridFormOf(box);
  const size_t rows = grid->List().Rows().size();
  EXPECT_GT(rows, 1u) << messages.join("|").toStdString();
  EXPECT_EQ(box->MainLineSet()->Count(), drawn) << "CPP sets stay off the chart";
  auto* histogram = dynamic_cast<TPriceHistogram*>(window->CppBox()->Analysis());
  ASSERT_NE(histogram, nullptr) << "the bins show in the CPP strip";
  EXPECT_FALSE(grid->List().Bins().empty());
  SaveShot(palette, "palette-cpp.png");
  SaveShot(window, "chart-cpp.png");
  // The strip paints its bars: some pixel of it is not the background.
  const QImage strip = window->CppBox()->grab().toImage();
  const QRgb background = strip.pixel(1, 1);
  int painted = 0;
  for (int y = 0; y < strip.height(); ++y)
    for (int x = 0; x < strip.width(); ++x)
      painted += strip.pixel(x, y) != background;
  EXPECT_GT(painted, 20);

  // "Save..." names the study in the name dialog.
  QTimer::singleShot(0, [] {
    if (auto* dialog = qobject_cast<TfrmNewName*>(QApplication::activeModalWidget())) {
      dialog->NameEdit()->setText("Drive study");
      dialog->accept();
    }
  });
  for (QPushButton* b : palette->findChildren<QPushButton*>())
    if (b->text() == "Save...")
      b->click();
  const int32_t number = histogram->HistogramNumber();
  ASSERT_GE(number, 0) << "saved";
  EXPECT_FALSE(grid->List().Modified());
  messages.clear();
  palette->CloseButton()->click();
  EXPECT_FALSE(palette->isVisible());
  EXPECT_TRUE(messages.isEmpty()) << "a saved study closes unasked";
  EXPECT_TRUE(DocksEnabled(main)) << "the tool window ended";

  // The workspace keeps the study.
  root.WriteFile("Groups/Drive/placeholder", "");
  const QString ws = root.FilePath("Groups/Drive/Price.qvw");
  ASSERT_TRUE(Screen().WriteWorkspaceFile(ws));
  window->SetModified(false);
  ASSERT_TRUE(Screen().CloseWorkspace());
  Settle();
  ASSERT_TRUE(Screen().OpenWorkspaceFile(ws, true));
  Settle();
  box = main.ActiveChartBox();
  window = main.ActiveChartWindow();
  ASSERT_NE(window, nullptr);
  auto* back = dynamic_cast<TPriceHistogram*>(window->CppBox()->Analysis());
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->HistogramNumber(), number);
  EXPECT_EQ(CppGridFormOf(box)->List().Rows().size(), rows);
  EXPECT_TRUE(window->CppBox()->isVisible()) << "the strip shows the reloaded histogram";

  // The report manager's load of a type 3 histogram.
  CppGridFormOf(box)->Clear();
  main.ReportHost()->LoadCppHistogram(number);
  EXPECT_EQ(CppGridFormOf(box)->List().Rows().size(), rows);
  EXPECT_EQ(CppGridFormOf(box)->List().Name(), "Drive study");

  // The W2 band button, enabled by the primary swings.
  QAction* w2 = main.SwingControls()->BandAction(0);
  main.UpdateCommandStates();
  ASSERT_TRUE(w2->isEnabled());
  w2->trigger();
  EXPECT_TRUE(box->WaveBands()->IsSelected(0));
  EXPECT_TRUE(w2->isChecked());
  w2->trigger();
  EXPECT_FALSE(box->WaveBands()->IsSelected(0));
}

// A Fibonacci price tool or a Gann fan with no selected row leaves nothing on
// the chart (no strip of empty labels either); with the new installation's
// rows both draw.
TEST_F(PriceDriveTest, ToolsDrawTheirSelectedRowsAndNothingWithoutOne)
{
  TTessalineMainForm& main = Main();
  ASSERT_TRUE(Screen().OpenChartNumber(daily, QChar('D')));
  Settle();
  TQvChartBox* box = main.ActiveChartBox();
  ASSERT_NE(box, nullptr);
  TChartChildWindow* window = main.ActiveChartWindow();
  const int last = box->View()->LastVisibleBar();
  const TChart& chart = *box->Chart();
  for (const bool rows : {false, true}) {
    root.WriteFile("VuZezo.Ini", rows ? DemoToolSettingsText() : QByteArray());
    for (const char* command : {"Ret Up", "xcmdGannAngles"}) {
      SCOPED_TRACE(std::string(command) + (rows ? " with rows" : " without rows"));
      box->MainLineSet()->Clear();
      window->LayoutBoxes();
      QAction* a = main.findChild<QAction*>(QString::fromLatin1(command));
      ASSERT_NE(a, nullptr);
      a->trigger();
      ClickAt(box, last - 30, chart.Low(last - 30));
      ClickAt(box, last - 10, chart.High(last - 10));
      main.CancelTool();
      Settle();
      EXPECT_EQ(box->MainLineSet()->Count(), rows ? 1 : 0);
      EXPECT_EQ(window->PriceLabelBox()->isVisible(), rows && QByteArray(command) == "Ret Up");
    }
  }
}

}  // namespace
