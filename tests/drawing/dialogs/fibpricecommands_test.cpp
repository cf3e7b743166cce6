#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QPushButton>

#include "chart/box/pricestudybox.h"
#include "drawing/cpp/cppgridform.h"
#include "drawing/cpp/pricehistogram.h"
#include "drawing/dialogs/fibpricecommands.h"
#include "drawing/dialogs/fibpriceform.h"
#include "drawing/price/pricefixture.h"
#include "drawing/wavebands/wavebands.h"
#include "timing/dialogs/newnameform.h"

#include <QApplication>
#include <QLineEdit>
#include <QTimer>

namespace {

class FibPriceCommandsTest : public PriceToolTest {
protected:
  QAction* Action(const QString& name) const { return host->findChild<QAction*>(name); }
  std::unique_ptr<QWidget> host = std::make_unique<QWidget>();
};

// The road a user takes: the palette by "End Of Wave Price", a W3 and a Ret Dn
// projection, then a CPP study with Ret and W5 rows, saved and loaded again,
// and a W2 band.
TEST_F(FibPriceCommandsTest, FromThePaletteToAStoredStudy)
{
  root_.WriteFile("VuZezo.Ini", "[FibWave3AppW1]\nR5=1,1.000\n[FibWave3RetW2]\nR2=1,0.500\n"
                                "[FibWave5RetW4]\nR2=1,0.500\n[FibPriceRetRatios]\nR3=1,0.618\n");
  TQvPriceStudyBox strip;
  box_->SetCppBox(&strip);
  AddFibPriceActions(host.get(), [this] { return box_.get(); });
  Action("End Of Wave Price")->trigger();
  TfrmFibPrice* palette = FibPricePalette(host.get(), nullptr);
  ASSERT_TRUE(palette->isVisible());
  EXPECT_FALSE(palette->CppMode());

  palette->WaveButton(3)->click();
  ASSERT_NE(CurrentLineTool(), nullptr);
  Click(*CurrentLineTool(), 9, 105);
  Click(*CurrentLineTool(), 9, 105);
  Action("Ret Dn")->trigger();
  Click(*CurrentLineTool(), 1, 100);
  Click(*CurrentLineTool(), 4, 131);
  EXPECT_EQ(box_->MainLineSet()->Count(), 2);

  Action("ShowCppPalette")->trigger();
  ASSERT_TRUE(palette->CppMode());
  Action("Ret Dn")->trigger();
  Click(*CurrentLineTool(), 1, 100);
  Click(*CurrentLineTool(), 4, 131);
  palette->ShowAll()->setChecked(true);  // the W5 level lies below the last low
  palette->WaveButton(5)->click();
  Click(*CurrentLineTool(), 16, 95);
  Click(*CurrentLineTool(), 16, 95);
  TCPPGridForm* grid = CppGridFormOf(box_.get());
  ASSERT_EQ(grid->List().Rows().size(), 2u);
  EXPECT_EQ(box_->MainLineSet()->Count(), 2) << "CPP sets stay off the chart";
  auto* histogram = dynamic_cast<TPriceHistogram*>(strip.Analysis());
  ASSERT_NE(histogram, nullptr) << "the bins show in the CPP strip";

  grid->AskName = [](QString& n) {
    n = "Study";
    return true;
  };
  ASSERT_TRUE(grid->SaveAs());
  const int32_t number = histogram->HistogramNumber();
  pugi::xml_document doc;
  pugi::xml_node indicators = doc.append_child("indicators");
  histogram->SaveToXML(indicators);
  EXPECT_TRUE(palette->close());
  strip.SetAnalysis(nullptr);

  TCppList reopened;
  std::unique_ptr<TPriceHistogram> back(
    TPriceHistogram::CreateFromXml(view, nullptr, &reopened, indicators.child("cpp")));
  EXPECT_EQ(back->HistogramNumber(), number);
  EXPECT_EQ(reopened.Rows().size(), 2u);
  EXPECT_FALSE(reopened.Bins().empty());

  box_->WaveBands()->ToggleBand(0);
  EXPECT_TRUE(box_->WaveBands()->IsSelected(0));
  box_->SetCppBox(nullptr);
  FreeCurrentLineTool();
}

}  // namespace

namespace {

// The grid of a chart box names its study in the shared name dialog, in its
// custom price projection mode, starting from the name it was given.
TEST_F(FibPriceCommandsTest, StudiesAreNamedInTheNameDialog)
{
  TCPPGridForm* grid = CppGridFormOf(box_.get());
  ASSERT_TRUE(grid->AskName);
  QString title, shown;
  QTimer::singleShot(0, [&] {
    if (auto* dialog = qobject_cast<TfrmNewName*>(QApplication::activeModalWidget())) {
      title = dialog->windowTitle();
      shown = dialog->NameEdit()->text();
      dialog->NameEdit()->setText("Weekly levels");
      dialog->accept();
    }
  });
  QString name = "Start";
  ASSERT_TRUE(grid->AskName(name));
  EXPECT_EQ(title, "New CPP Histogram Name");
  EXPECT_EQ(shown, "Start");
  EXPECT_EQ(name, "Weekly levels");
}

}  // namespace
