// Price counts: the levels of the tool and the counts dialog's writes.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QRadioButton>

#include "core/data/chart.h"
#include "core/settings/vuzezoini.h"
#include "core/widgets/colorbutton.h"
#include "drawing/objects/trend.h"
#include "drawing/ratios/ratiossetup.h"
#include "drawing/tools/counts/pricecountstool.h"
#include "drawing/tools/counts/pricetimecountsform.h"
#include "tests/drawing/drawingfixture.h"

namespace {

// Fixture that reads back what a tool has put on the chart. It takes the last set among the box's
// main lines, so a test with one finished tool sees that tool's levels; with no set the result is
// empty.
class PriceCountsTest : public TDrawingFixture {
protected:
  // Prices of the levels of the last set, in member order.
  std::vector<float> Levels() const
  {
    std::vector<float> out;
    const TLineSet* main = box_->MainLineSet();
    // The cast gives null when the last item is not a set; the loop condition then keeps the
    // result empty.
    const auto* set = main->Count() ? dynamic_cast<const TLineSet*>(main->Item(main->Count() - 1)) : nullptr;
    for (int i = 0; set && i < set->Count(); ++i)
      out.push_back(set->Item(i)->Price1());
    return out;
  }
};

// One run of the tool: the lines written under [PriceCounts], the prices of the two clicks and the
// levels expected, base first. The name becomes the test's suffix.
struct TCountsCase {
  const char* name;
  const char* ini;
  float first, second;
  std::vector<float> levels;
};

class PriceCountsLevelsTest : public PriceCountsTest, public ::testing::WithParamInterface<TCountsCase> {};

// 20 bars from 9 to 30: m = 21, limits 35.25 above and 3.75 below.
TEST_P(PriceCountsLevelsTest, LevelsRunFromTheBaseToTheLimit)
{
  // The limits named above lie a quarter of the price range beyond the bars: 21 / 4 = 5.25, so 30
  // + 5.25 and 9 - 5.25.
  const TCountsCase& c = GetParam();
  // Written before the tool is built, so that the tool finds these settings.
  root_.WriteFile("VuZezo.Ini", QByteArray("[PriceCounts]\n") + c.ini);
  TPriceCountsTool tool(view);
  EXPECT_EQ(tool.CursorId(), 28);
  ASSERT_EQ(tool.FirstPoint(At(5, c.first)), tsSecondPoint);
  ASSERT_NE(tool.ScratchSet(), nullptr) << "the base level shows after the first click";
  // The second click only gives the direction: its price is not among the expected levels, and the
  // steps come from the counts.
  ASSERT_EQ(tool.SecondPoint(At(8, c.second)), tsFinished);
  EXPECT_EQ(Levels(), c.levels);
}

// UpRepeat adds 8 until 38 would pass 35.25, and R2 stays out because its first number is 0. In
// DownOnce the counts 4 and 10 give 10 and 4, and a count of 0 adds no level even when selected.
// DownRepeat stops before 2, which is under 3.75. StartAtZero keeps its base at 0 although that is
// below the lower limit, and goes up although the clicks go down. In Ticks 400 tics make 4 points,
// and the next level, 38, would be too high.
INSTANTIATE_TEST_SUITE_P(
  Counts, PriceCountsLevelsTest,
  ::testing::Values(
    TCountsCase{"UpRepeat", "R1=1,8\nR2=0,3\nRepeatEnabled=True\n", 14, 16, {14, 22, 30}},
    TCountsCase{"DownOnce", "R1=1,4\nR2=1,10\nR3=1,0\nRepeatEnabled=False\n", 14, 12, {14, 10, 4}},
    TCountsCase{"DownRepeat", "R1=1,4\nRepeatEnabled=True\n", 14, 12, {14, 10, 6}},
    // From zero upward whatever the clicks' direction.
    TCountsCase{"StartAtZero", "R1=1,10\nRepeatEnabled=True\nStart at zero=1\n", 20, 12, {0, 10, 20, 30}},
    TCountsCase{"Ticks", "R1=1,400\nUnits=Tics\nRepeatEnabled=True\n", 30, 31, {30, 34}}),
  [](const auto& info) { return std::string(info.param.name); });

TEST_F(PriceCountsTest, LevelsCarryTheirCountsLabelsAndColours)
{
  root_.WriteFile("VuZezo.Ini", "[PriceCounts]\nR1=1,5\nColor1=255\nWidth1=3\nShowLabels=False\n"
                                "Line Color=65280\n");
  TPriceCountsTool tool(view);
  tool.FirstPoint(At(5, 14));
  tool.SecondPoint(At(6, 15));
  const auto* set = dynamic_cast<const TPriceLineSet*>(box_->MainLineSet()->Item(0));
  ASSERT_NE(set, nullptr);
  // The base and one level: repeating is not switched on here, so count 5 is used once.
  ASSERT_EQ(set->Count(), 2);
  // The base takes the tool's line colour, while the level takes the colour and width of its own
  // row.
  EXPECT_EQ(set->Item(0)->Color(), 65280);
  EXPECT_EQ(set->Item(0)->LabelType(), 0);
  const auto* level = dynamic_cast<const TPrice*>(set->Item(1));
  ASSERT_NE(level, nullptr);
  EXPECT_FLOAT_EQ(level->Value(), 5);
  EXPECT_EQ(level->Color(), 255);
  EXPECT_EQ(level->Width(), 3);
  EXPECT_EQ(level->LabelType(), 0);
  // A click after the last bar is refused.
  TPriceCountsTool late(view);
  EXPECT_EQ(late.FirstPoint(At(view->TotalBarCount(), 14)), tsFirstPoint);
}

// Goes through the dialog three times: edits dropped by Cancel, the same kind of edits kept by OK,
// and a named set saved and loaded. Results are checked on a list newly created from the settings,
// not on the dialog. The editor counts rows from 0 and the list from 1, so editor row 1 is R2 in
// the file and Row(2) in the list.
TEST_F(PriceCountsTest, DialogWritesListAndRowsOnOkOnly)
{
  root_.WriteFile("VuZezo.Ini", "[PriceCounts]\nR1=1,13\nR2=0,21\nUnits=Whole\nCurrentSet=Old\n");
  {
    TfrmPriceTimeCounts dialog(TfrmPriceTimeCounts::kPriceCounts);
    EXPECT_EQ(dialog.windowTitle(), "Price Counts");
    EXPECT_EQ(dialog.Editor()->FileExtension(), "PC");
    EXPECT_EQ(dialog.Editor()->RatioCount(), 36);
    EXPECT_EQ(dialog.Editor()->FieldText(0), "13");
    EXPECT_EQ(dialog.Editor()->GetCurrentSetName(), "Old");
    EXPECT_TRUE(dialog.WholeButton()->isChecked());
    // Price counts have no long-lines option, so the box is not created and the accessor answers
    // null.
    EXPECT_EQ(dialog.LongLinesBox(), nullptr);
    dialog.Editor()->SetRowSelected(1, true);
    dialog.Editor()->SetFieldText(1, 0, "34");
    dialog.TickButton()->setChecked(true);
    dialog.StartAtZeroBox()->setChecked(true);
    dialog.ColorButton()->SetColor(255);
    dialog.reject();
  }
  // Created after the dialog is gone, so it shows what was really stored: nothing of the edits.
  const TCountsList unchanged = TCountsList::CreatePriceCounts();
  EXPECT_FALSE(unchanged.UseTics);
  EXPECT_FALSE(unchanged.Row(2).Selected);
  {
    TfrmPriceTimeCounts dialog(TfrmPriceTimeCounts::kPriceCounts);
    dialog.Editor()->SetRowSelected(1, true);
    dialog.Editor()->SetFieldText(1, 0, "34");
    dialog.Editor()->SetRowWidth(1, 3);
    dialog.Editor()->SetRowColor(1, 0xFF00FF);
    dialog.TickButton()->setChecked(true);
    dialog.StartAtZeroBox()->setChecked(true);
    dialog.RepeatBox()->setChecked(true);
    dialog.ColorButton()->SetColor(255);
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
  }
  const TCountsList list = TCountsList::CreatePriceCounts();
  EXPECT_TRUE(list.UseTics);
  EXPECT_TRUE(list.StartAtZero);
  EXPECT_TRUE(list.RepeatEnabled);
  EXPECT_EQ(list.LineColor, 255);
  EXPECT_TRUE(list.Row(2).Selected);
  EXPECT_EQ(list.Row(2).Count, 34);
  EXPECT_EQ(list.Row(2).Width, 3);
  EXPECT_EQ(list.Row(2).Color, 0xFF00FF);
  // The row that was not edited must survive the writing.
  EXPECT_EQ(list.Row(1).Count, 13);

  // A named set saved and loaded back in the dialog, then kept as the current set.
  root_.WriteFile("QvSets/placeholder", "");
  {
    TfrmPriceTimeCounts dialog(TfrmPriceTimeCounts::kPriceCounts);
    TQvRatiosWithSetsSetup& editor = *dialog.Editor();
    const QString file = root_.FilePath("QvSets/Bonds.PC");
    // Takes the place of the file dialog and names the same file for saving and for loading.
    editor.AskSetFile = [&](bool) { return file; };
    editor.SaveSet();
    EXPECT_EQ(editor.GetCurrentSetName(), "Bonds");
    // Changes two rows after the save, so the checks below pass only if LoadSet really brings the
    // saved values back.
    editor.SetFieldText(0, 0, "99");
    editor.SetRowSelected(1, false);
    editor.LoadSet();
    EXPECT_EQ(editor.FieldText(0), "13");
    EXPECT_TRUE(editor.RowSelected(1));
    EXPECT_EQ(editor.RowWidth(1), 3);
    dialog.accept();
  }
  // The set's name is the file name without folder and extension, and OK stores it as the current
  // set.
  EXPECT_EQ(TCountsList::CreatePriceCounts().CurrentSet, "Bonds");

  // The same class serves bar counts with another title and settings section. Here the long-lines
  // box exists and the start-at-zero box does not, so callers have to check both for null.
  TfrmPriceTimeCounts bars(TfrmPriceTimeCounts::kBarCounts);
  EXPECT_EQ(bars.windowTitle(), "Time Projections Using Bar Counts");
  EXPECT_EQ(bars.SectionName(), "TDTimeCounts");
  EXPECT_NE(bars.LongLinesBox(), nullptr);
  EXPECT_EQ(bars.StartAtZeroBox(), nullptr);
}

}  // namespace
