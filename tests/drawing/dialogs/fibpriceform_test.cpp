/*
 * Tests the floating palette that starts the price projection tools and switches between its
 * end-of-wave and custom projection layouts. The palette reaches the chart box and the projection
 * grid through two callbacks, which the fixture points at its own objects. Showing the palette
 * reads the colours and switches from the settings, and a completed close writes them. In custom
 * projection mode, closing or starting anew first deals with unsaved rows, so the answer to that
 * question decides whether anything is lost.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QTest>
#include <QTimer>
#include <QDoubleSpinBox>
#include <QPushButton>
#include <QRadioButton>

#include "core/settings/vuzezoini.h"
#include "drawing/cpp/cppgridform.h"
#include "drawing/cpp/cppstore.h"
#include <stdexcept>
#include "drawing/dialogs/fibpriceform.h"
#include "drawing/price/pricefixture.h"
#include "core/widgets/colorbutton.h"
#include "core/widgets/rollbar.h"
#include "drawing/tools/price/eowtools.h"

namespace {

class FibPriceFormTest : public PriceToolTest {
protected:
  // The base fixture goes first, because the grid needs the view and chart number it sets up.
  void SetUp() override
  {
    PriceToolTest::SetUp();
    grid = std::make_unique<TCPPGridForm>(view, nullptr, "Test Chart", chartNo_);
    form = std::make_unique<TfrmFibPrice>();
    form->ActiveBox = [this] { return box_.get(); };
    form->ActiveGrid = [this] { return grid.get(); };
  }
  // Runs in the reverse order of SetUp: the palette's callbacks refer to the grid and the chart
  // box, so the palette must go before either of them.
  void TearDown() override
  {
    form.reset();
    grid.reset();
    PriceToolTest::TearDown();
  }
  std::unique_ptr<TCPPGridForm> grid;
  std::unique_ptr<TfrmFibPrice> form;
};

TEST_F(FibPriceFormTest, CloseFlowsInCppMode)
{
  form->show();
  form->StartCpp();
  ASSERT_TRUE(form->CppMode());
  form->BinSize()->setValue(1.5);
  // The row goes straight into the list and is never saved, which is what makes the palette ask on
  // closing.
  grid->List().AddRow(TCppRow{{"100"}, "100"});
  grid->show();

  answer = mrCancel;
  EXPECT_FALSE(form->close()) << "Cancel keeps everything open";
  EXPECT_TRUE(form->isVisible());
  EXPECT_TRUE(grid->isVisible());
  EXPECT_DOUBLE_EQ(ReadDeskFloat("CPP", "BinSize", 0), 1.5) << "only the bin size is written";
  // The close was cancelled, so the colours must not be in the settings yet.
  EXPECT_EQ(TVuZezoIni().ReadText("FibPrice", "RetColor"), QString());

  // Rolling up is no close; the strip's close button is.
  form->RollBar()->ToggleRollUp();
  EXPECT_TRUE(form->CppMode());
  EXPECT_EQ(grid->List().Rows().size(), 1u);
  form->RollBar()->ToggleRollUp();
  // The answer is still Cancel. With the earlier messages cleared, a count of one shows that the
  // click on the strip takes the same path as close().
  shown.clear();
  QTest::mouseClick(form->RollBar(), Qt::LeftButton, {}, form->RollBar()->CloseRect().center());
  EXPECT_EQ(shown.size(), 1) << "the strip's close asks about the study";
  EXPECT_TRUE(form->isVisible());

  answer = mrYes;
  grid->AskName = [](QString& n) {
    n = "Mine";
    return true;
  };
  // Yes leads into the save, and the name is given, but the first row written throws. The palette
  // must then treat the close as refused, or the rows would be lost.
  SetCppSaveRowHook([](int) { throw std::runtime_error("disk full"); });
  EXPECT_FALSE(form->close()) << "a failed save keeps the palette open";
  SetCppSaveRowHook(nullptr);
  EXPECT_TRUE(grid->isVisible());

  // No drops the unsaved rows. Only now does the close go through, hide the grid, leave the custom
  // projection mode and write the settings.
  answer = mrNo;
  EXPECT_TRUE(form->close());
  EXPECT_FALSE(grid->isVisible());
  EXPECT_FALSE(form->CppMode());
  EXPECT_EQ(TVuZezoIni().ReadInt("FibPrice", "RetColor", -1), 0xFF0000) << "settings written on closing";
}

TEST_F(FibPriceFormTest, LayoutsSetCaptionHeightHelpAndButtonPlaces)
{
  form->show();
  const struct {
    bool cpp;
    const char* caption;
    int height, help;
  } cases[] = {{true, "Cust Price Proj.", 288, 8060}, {false, "EOW", 202, 5110}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.caption);
    // Custom projection comes first, so the second pass also shows that its height and controls
    // are taken back when the layout changes.
    c.cpp ? form->ShowCppLayout() : form->ShowEowLayout();
    EXPECT_EQ(form->CppMode(), c.cpp);
    EXPECT_EQ(form->RollBar()->Caption(), c.caption);
    EXPECT_EQ(form->height(), c.height);
    EXPECT_EQ(form->HelpContext(), c.help);
    for (QPushButton* b : {form->CloseButton(), form->HelpButton()}) {
      EXPECT_TRUE(b->isVisible());
      // The bottom of a QRect is its last pixel row, hence the 1 added. With a height of 288 the
      // buttons end at 278, and with 202 at 192.
      EXPECT_EQ(b->geometry().bottom() + 1, form->height() - 10) << "10 pixels above the bottom";
    }
    EXPECT_EQ(form->BinSize()->isVisible(), c.cpp);
    EXPECT_EQ(form->LabelsOn()->isVisible(), !c.cpp);
  }
}

TEST_F(FibPriceFormTest, PickedColoursAreWrittenOnClosingAndComeBackOnShowing)
{
  form->show();
  TWin95ColorButton* exp = form->ColorButton(TFibPriceTool::kExp);
  // Stands in for the colour dialog, which would otherwise wait for a user.
  exp->AskColor = [](TColor& c) {
    c = QColorToColor(QColor(0x10, 0x20, 0x30));
    return true;
  };
  static_cast<TPopUpColorBox*>(exp->OpenBox())->MoreButton()->click();
  EXPECT_EQ(form->ExpColor(), TColor(0x302010)) << "red in the low byte";
  EXPECT_TRUE(form->close());
  EXPECT_EQ(TVuZezoIni().ReadInt("FibPrice", "ExpColor", -1), 0x302010);
  // The palette is closed at this point, so these three values exist only in its fields.
  form->SetColors(1, 2, 3);  // changed, then only hidden: not written
  form->show();
  form->hide();
  form->show();
  // Showing reads the stored colours again, so the picked one returns and the values 1, 2 and 3
  // are gone.
  EXPECT_EQ(form->ExpColor(), TColor(0x302010));
  EXPECT_EQ(form->RetColor(), TColor(0xFF0000));
}

TEST_F(FibPriceFormTest, AToolEndingOnTheChartRaisesItsButton)
{
  new QObject(box_.get());  // any child of the box, as the CPP list is: the tool still gets the clicks
  form->show();
  form->WaveButton(2)->click();
  ASSERT_NE(CurrentLineTool(), nullptr);
  EXPECT_TRUE(form->WaveButton(2)->isChecked());
  // The click goes to the chart box and not to the tool itself, so it covers the path from the
  // widget to the tool and back to the palette's button.
  QTest::mouseClick(box_.get(), Qt::RightButton, {}, QPoint(X(5), Y(110)));
  EXPECT_EQ(CurrentLineTool(), nullptr) << "a right click cancels the tool";
  EXPECT_FALSE(form->WaveButton(2)->isChecked());
}

TEST_F(FibPriceFormTest, StartCppAsksBeforeClearingUnsavedRows)
{
  // The list is still empty, so there is nothing to lose when the mode starts. The row added next
  // gives the later calls a reason to ask.
  form->StartCpp();
  grid->List().AddRow(TCppRow{{"100"}, "100"});
  answer = mrCancel;
  form->StartCpp();
  EXPECT_EQ(grid->List().Rows().size(), 1u) << "Cancel keeps the study";
  // No means the rows are not saved, and the new study starts with an empty list.
  answer = mrNo;
  form->StartCpp();
  EXPECT_TRUE(grid->List().Rows().empty());
}

TEST_F(FibPriceFormTest, SettingsAreReadOnShowingAndTheHotPivotsButtonFollowsTheChart)
{
  // Both the settings and the chart's hot pivots switch are set before the palette is shown,
  // because showing is when it takes them over.
  root_.WriteFile("VuZezo.Ini", "[FibPrice]\nRetColor=4210752\nShowAllProjections=1\n");
  box_->SetHotPivots(true);
  form->show();
  EXPECT_EQ(form->RetColor(), TColor(4210752));
  EXPECT_TRUE(form->ShowAll()->isChecked());
  EXPECT_TRUE(form->HotPivotsButton()->isVisible());
  EXPECT_TRUE(form->HotPivotsButton()->isChecked());
  form->hide();
  // The button is brought up to date on showing, so the palette is hidden before the swings are
  // removed and then shown again.
  manager->primary.reset();
  form->show();
  EXPECT_FALSE(form->HotPivotsButton()->isVisible()) << "no primary swings";
}

TEST_F(FibPriceFormTest, WaveButtonsStartTheirToolsWithThePalettesSwitches)
{
  form->show();
  form->Closes()->setChecked(true);
  form->WaveButton(3)->click();
  auto* tool = dynamic_cast<TFibWave3Tool*>(CurrentLineTool());
  ASSERT_NE(tool, nullptr);
  // Row 5 is ticked with a ratio of 1.000, so the full move is projected once and the set holds a
  // single level.
  root_.WriteFile("VuZezo.Ini", "[FibWave3AppW1]\nR5=1,1.000\n");
  Click(*tool, 9, 105);
  Click(*tool, 9, 105);
  TLineSet* set = LastSet();
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(LevelPrices(*set), (std::vector<float>{135.0f})) << "closes: 105 + (130 - 100)";
  EXPECT_EQ(set->Item(0)->Color(), form->AppColor());
  // The current tool is shared by the whole program, so it is released before the fixture takes
  // the chart down.
  FreeCurrentLineTool();
}

}  // namespace
