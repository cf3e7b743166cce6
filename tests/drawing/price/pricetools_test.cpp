/*
 * Checks the Fibonacci price tools and bar price lines by sending them mouse moves and clicks on a
 * small known chart, then comparing the stored prices with hand-worked ones. One test takes the
 * level formula by itself; the rest run on the fixture's chart. Settings go to the ini file before
 * the tool that uses them is built. A finished projection is read back from the last item of the
 * main line set, or, for a tool given a TCppList, from its rows, while the drawn set joins a
 * scratch set. Reference lines are told from levels by their ratio of 0.
 */
#include "chart/box/overlays.h"
#include "chart/box/pricebox.h"
#include <QTest>
#include <gtest/gtest.h>

#include "drawing/cpp/cpplist.h"
#include "drawing/tools/toolstart.h"
#include "drawing/price/pricefixture.h"

namespace {

// The points a, b and c are in click order; c stays 0 for kRet and kExp, whose expected prices
// come from a and b alone.
struct TLevelCase {
  TFibPriceTool::TKind kind;
  bool percent;
  float a, b, c, ratio, expected;
};

TEST(FibLevelPrice, RangeAndPercentModes)
{
  // Range mode scales the distance: 150 - 0.618 * 50 = 119.1, 150 + 0.618 * 50 = 180.9, and 120 +
  // 50 = 170 from c. Percent mode scales the relative change from a to b, here 50%: 150 * (1 -
  // 0.618 * 0.5) = 103.65, 150 * (1 + 0.5 * 0.5) = 187.5, and 120 * 1.5 = 180.
  const TLevelCase cases[] = {
    {TFibPriceTool::kRet, false, 100, 150, 0, 0.618f, 119.1f},
    {TFibPriceTool::kRet, true, 100, 150, 0, 0.618f, 103.65f},
    {TFibPriceTool::kExp, false, 100, 150, 0, 0.618f, 180.9f},
    {TFibPriceTool::kExp, true, 100, 150, 0, 0.5f, 187.5f},
    {TFibPriceTool::kApp, false, 100, 150, 120, 1.0f, 170.0f},
    {TFibPriceTool::kApp, true, 100, 150, 120, 1.0f, 180.0f},
  };
  for (const TLevelCase& c : cases)
    EXPECT_NEAR(TFibPriceTool::LevelPrice(c.kind, c.percent, c.a, c.b, c.c, c.ratio), c.expected, 1e-4)
      << int(c.kind) << " percent " << c.percent;
}

TEST_F(PriceToolTest, RetDnMeasuresLowToHighAndStaysForTheNextSwing)
{
  WriteSection("FibPriceRetRatios");
  TFibRetDnTool tool(view, 255);
  ASSERT_EQ(Click(tool, 1, 100), tsSecondPoint);
  // The mouse is at 131, above bar 4, yet the second reference below is the bar's high 130.5: the
  // bar sets the price, not the mouse.
  ASSERT_EQ(Click(tool, 4, 131), tsFirstPoint) << "the tool stays active";
  TLineSet* set = LastSet();
  ASSERT_NE(set, nullptr);
  EXPECT_TRUE(set->IsFibonacciSet());
  EXPECT_EQ(ReferencePrices(*set), (std::vector<float>{99.5f, 130.5f}));
  const std::vector<float> levels = LevelPrices(*set);
  // R4 is switched off in the section, so 0.382, 0.5, 0.618 and 1.0 remain. They run down from
  // 130.5 over the range of 31: the first is 118.658, and ratio 1.0 returns to the starting low
  // 99.5.
  ASSERT_EQ(levels.size(), 4u);
  EXPECT_NEAR(levels[0], 130.5 - 0.382 * 31, 1e-3);
  EXPECT_NEAR(levels[3], 99.5, 1e-4);
  EXPECT_EQ(set->Item(2)->LabelType(), 21);
  EXPECT_EQ(set->Item(0)->LabelType(), 20);
  EXPECT_EQ(set->Item(0)->Color(), 255);
}

TEST_F(PriceToolTest, ClosesAndNearerExtremeGiveThePointPrices)
{
  WriteSection("FibPriceRetRatios", "Prices=Close\n");
  {
    // With Prices=Close the references are the closes 130 and 95 rather than the high 130.5 and
    // the low 94.5. The block destroys this tool before the settings are written again.
    TFibRetUpTool tool(view, 255);
    Click(tool, 4, 131);
    Click(tool, 16, 90);
    EXPECT_EQ(ReferencePrices(*LastSet()), (std::vector<float>{130.0f, 95.0f}));
    EXPECT_TRUE(static_cast<TPrice*>(LastSet()->Item(2))->UseClose());
  }
  WriteSection("FibPriceExpRatios");
  {
    // Exp Dn: A on the high; B on the extreme nearer the mouse (the high of bar 9 here).
    TFibExpDnTool tool(view, 255);
    // At 120 the mouse is nearer to bar 4's low 129.5 than to its high 130.5, so this click shows
    // that A does not follow the nearer extreme as B does.
    Click(tool, 4, 120);
    // Bar 9 runs from 104.5 to 105.5, so 105.4 is 0.1 from the high and 0.9 from the low.
    Click(tool, 9, 105.4f);
    EXPECT_EQ(ReferencePrices(*LastSet()), (std::vector<float>{130.5f, 105.5f}));
    EXPECT_EQ(LastSet()->Item(2)->LabelType(), 37) << "high-high expansion label";
  }
}

TEST_F(PriceToolTest, PassedLevelsGoOnBothSides)
{
  root_.WriteFile("VuZezo.Ini", "[FibPriceRetRatios]\nR1=1,0.382\nR2=1,0.500\nR3=1,0.618\n"
                                "R4=1,0.786\nR5=1,1.000\nR6=1,0.236\nShowAllProjections=0\n");
  {
    // Below 130.5: 123.18 (0.236) lies above the last high 120.5 and goes.
    TFibRetDnTool tool(view, 255);
    Click(tool, 1, 100);
    Click(tool, 4, 131);
    const std::vector<float> levels = LevelPrices(*LastSet());
    EXPECT_EQ(levels.size(), 5u);
    for (float p : levels)
      EXPECT_LE(p, 120.5f);
    // Reference lines are not filtered: 130.5 lies above the last high and still stays.
    EXPECT_EQ(ReferencePrices(*LastSet()).size(), 2u);
  }
  {
    // Up from 94.5: levels below the last low 119.5 go; 0.786 (122.8) and 1.0 stay.
    TFibRetUpTool tool(view, 255);
    Click(tool, 4, 131);
    Click(tool, 16, 90);
    const std::vector<float> levels = LevelPrices(*LastSet());
    // Over the range of 36 the ratios 0.236 to 0.618 give 103.0 to 116.7, all under 119.5. Levels
    // keep the order of the rows, so R4 comes before R5.
    ASSERT_EQ(levels.size(), 2u);
    EXPECT_NEAR(levels[0], 94.5 + 0.786 * 36, 1e-3);
    EXPECT_FLOAT_EQ(levels[1], 130.5f);
  }
}

TEST_F(PriceToolTest, PercentModeRefusesAZeroReferencePrice)
{
  // A spread chart whose first bar's low is 0.
  const std::vector<TDateTime> days = Weekdays(45292.0, 6);
  std::vector<TFixtureBar> bars;
  // Open, high, low and close follow the date. Bars count from 1, so bar 1 has low 0 and bar 3 has
  // low 2.
  for (int i = 0; i < 6; ++i)
    bars.push_back({days[size_t(i)], float(i), float(i) + 1, float(i), float(i)});
  Open(bars, 420, 300);
  // The view is read again after Open, because the tool below has to work on this chart and not on
  // the one from SetUp.
  view = box_->View();
  WriteSection("FibPriceRetRatios", "Option=Percent\n");
  TFibRetDnTool tool(view, 255);
  // A percent change is measured against A, and against 0 it has no value. The refusal leaves the
  // tool usable: bar 3, with low 2, is accepted afterwards.
  EXPECT_EQ(tool.FirstPoint(At(1, 0.5f)), tsFirstPoint) << "A = 0 is refused";
  EXPECT_EQ(tool.ScratchSet(), nullptr);
  EXPECT_EQ(tool.FirstPoint(At(3, 2.5f)), tsSecondPoint);
}

TEST_F(PriceToolTest, AutoAppNeedsThreePivotsAfterA)
{
  WriteSection("AUTOFibPriceAppRatios");
  {
    // The last argument turns on auto mode, where one click places all the points from the swing
    // file. Bar 11 is pivot 4 of 6, with only two pivots after it, so nothing is stored.
    TFibAppDnTool tool(view, 255, false, nullptr, true);
    EXPECT_EQ(Click(tool, 11, 125), tsFirstPoint);
    EXPECT_EQ(shown, QStringList{"Chosen pivot is too close to end of Swing File."});
    EXPECT_EQ(box_->MainLineSet()->Count(), 0);
  }
  shown.clear();
  TFibAppDnTool tool(view, 255, false, nullptr, true);
  // Bar 9 is pivot 3, followed by the three pivots at bars 11, 16 and 20. The tool returns to its
  // first point with the set already stored.
  EXPECT_EQ(Click(tool, 9, 105), tsFirstPoint);
  EXPECT_TRUE(shown.isEmpty());
  ASSERT_EQ(box_->MainLineSet()->Count(), 1);
  // A, B and C are pivots 3 to 5; App Dn takes A and C on their highs, B on its low.
  const std::vector<float> refs = ReferencePrices(*LastSet());
  EXPECT_EQ(refs, (std::vector<float>{105.5f, 124.5f, 95.5f}));
  const std::vector<float> levels = LevelPrices(*LastSet());
  ASSERT_FALSE(levels.empty());
  // Ratio 1.0 is the last selected row and adds the whole move from A to B to C: 95.5 + 19 =
  // 114.5.
  EXPECT_NEAR(levels.back(), 95.5 + (124.5 - 105.5), 1e-3);
}

TEST_F(PriceToolTest, AutoToolsRefuseAPivotBeforeTheSecond)
{
  WriteSection("AUTOFibPriceRetRatios");
  TSwings& file = *manager->primary;
  file.RemovePivot(file.Pivot(1));  // the file now starts at bar 4
  for (int kind = 0; kind < 2; ++kind) {
    // Cleared on each pass, so the comparison below sees the message of one tool only.
    shown.clear();
    std::unique_ptr<TFibPriceTool> tool;
    if (kind == 0)
      tool = std::make_unique<TFibRetDnTool>(view, 255, false, nullptr, true);
    else
      tool = std::make_unique<TFibAppUpTool>(view, 255, false, nullptr, true);
    // Bar 2 lies before the first pivot left, at bar 4. Both tools give the same message and wait
    // for another first point.
    EXPECT_EQ(Click(*tool, 2, 110), tsFirstPoint);
    EXPECT_EQ(shown, QStringList{"Chosen pivot is too close \n\rto the beginning of Swing File."});
  }
  EXPECT_EQ(box_->MainLineSet()->Count(), 0);
}

TEST_F(PriceToolTest, AutoRetUpWithoutSwingsEnds)
{
  manager->primary.reset();
  TFibRetUpTool tool(view, 255, false, nullptr, true);
  // Missing swings end the tool with tsFinished, unlike a badly chosen pivot, which returns it to
  // tsFirstPoint.
  EXPECT_EQ(Click(tool, 9, 105), tsFinished);
  EXPECT_EQ(shown, QStringList{"Primary swings are required"});
}

TEST_F(PriceToolTest, CppHandOverGivesARowPerLevelWithLabelsOnOrOff)
{
  for (const char* labels : {"ShowLabels=1\n", "ShowLabels=0\n"}) {
    WriteSection("FibPriceRetRatios", labels);
    // The list is declared before the tool that holds its address, so it is destroyed after it.
    TCppList list;
    TFibRetDnTool tool(view, 255, true, &list);
    Click(tool, 1, 100);
    Click(tool, 4, 131);
    EXPECT_EQ(list.Rows().size(), 4u) << labels;
    EXPECT_EQ(box_->MainLineSet()->Count(), 0) << "nothing joins the user objects";
    ASSERT_NE(box_->ScratchLineSet(kCppLineSet), nullptr);
    EXPECT_FALSE(list.Bins().empty());
    EXPECT_EQ(list.Rows().back().Cells[2], " Ret");
    // Rows are in rising price order, and 0.382 gives the highest of the four levels, 118.658
    // against 99.5 for ratio 1.0.
    EXPECT_EQ(list.Rows().back().Cells[1], " 0.382") << "the highest price sorts last";
  }
  // Each pass of the loop left one set here, and they outlive the tools and lists that made them.
  EXPECT_EQ(box_->ScratchLineSet(kCppLineSet)->Count(), 2);
  // The responder now answers No to the question asked at the hand-over, so neither rows nor a
  // further set may appear.
  answer = mrNo;
  TCppList list;
  TFibRetDnTool tool(view, 255, true, &list);
  Click(tool, 1, 100);
  Click(tool, 4, 131);
  EXPECT_TRUE(list.Rows().empty());
  EXPECT_EQ(box_->ScratchLineSet(kCppLineSet)->Count(), 2) << "a No frees the set";
}

struct TLetterCase {
  const char* name;
  int tool;  // 0 RetDn 1 RetUp 2 ExpDn 3 ExpUp 4 AppDn 5 AppUp
  std::vector<int> bars;
  const char* first;
  const char* second;
  const char* projection;
};

TEST_F(PriceToolTest, CppRowsCarryTheSixLetterTriples)
{
  const TLetterCase cases[] = {
    {"RetDn", 0, {1, 4}, "L", "H", "H"},     {"RetUp", 1, {4, 9}, "H", "L", "L"},
    {"ExpDn", 2, {4, 9}, "H", "L", "L"},     {"ExpUp", 3, {9, 11}, "L", "H", "H"},
    {"AppDn", 4, {4, 9, 11}, "H", "L", "H"}, {"AppUp", 5, {9, 11, 16}, "L", "H", "L"},
  };
  // One ratio in each section makes exactly one row per case, so Rows()[0] is the row to check.
  root_.WriteFile("VuZezo.Ini", "[FibPriceRetRatios]\nR1=1,0.5\n[FibPriceExpRatios]\nR1=1,0.5\n"
                                "[FibPriceAppRatios]\nR1=1,1.0\n");
  for (const TLetterCase& c : cases) {
    TCppList list;
    std::unique_ptr<TFibPriceTool> tool;
    switch (c.tool) {
    case 0: tool = std::make_unique<TFibRetDnTool>(view, 255, true, &list); break;
    case 1: tool = std::make_unique<TFibRetUpTool>(view, 255, true, &list); break;
    case 2: tool = std::make_unique<TFibExpDnTool>(view, 255, true, &list); break;
    case 3: tool = std::make_unique<TFibExpUpTool>(view, 255, true, &list); break;
    case 4: tool = std::make_unique<TFibAppDnTool>(view, 255, true, &list); break;
    default: tool = std::make_unique<TFibAppUpTool>(view, 255, true, &list); break;
    }
    for (int bar : c.bars)
      Click(*tool, bar, view->BarAtDate(view->BarDate(bar)).Close);
    ASSERT_EQ(list.Rows().size(), 1u) << c.name;
    const TCppRow& row = list.Rows()[0];
    // Cells 3 to 5 hold the projection point's date, price and letter, cells 9 to 11 those of the
    // second point, and cell 8 the first point's letter. With two clicks the projection point is
    // the second point, as in L, H, H for RetDn; the App tools project from the third.
    EXPECT_EQ(row.Cells[8], c.first) << c.name;
    EXPECT_EQ(row.Cells[11], c.second) << c.name;
    EXPECT_EQ(row.Cells[5], c.projection) << c.name;
    // The projection point's price is its bar's high or low by its letter.
    const int pbar = c.bars.back();
    const TBar& bar = view->BarAtDate(view->BarDate(pbar));
    const float expected = QString(c.projection) == "H" ? bar.High : bar.Low;
    EXPECT_EQ(row.Cells[4], box_->Chart()->FormatPrice(false, false, expected)) << c.name;
  }
}

struct TBackCase {
  const char* name;
  int tool;  // 0 RetDn 1 RetUp 2 ExpDn 3 ExpUp 4 AppDn
  std::vector<int> bars;  // the clicked bars; the last one is only hovered, then clicked near the one before
  float back;             // the price of the point before the last: every level lies there
};

// The mouse shows the whole set, then comes back within 5 pixels of the line
// before it (only that line shows); the click there stores what showed.
TEST_F(PriceToolTest, ClickNearThePreviousLineStoresLevelsAtItsPrice)
{
  // The back price is the extreme the tool takes on the last bar but one: the low 99.5 of bar 1
  // for RetDn, the high 130.5 of bar 4 for RetUp, and the low 104.5 of bar 9 for AppDn.
  const TBackCase cases[] = {
    {"RetDn", 0, {1, 4}, 99.5f},  {"RetUp", 1, {4, 9}, 130.5f},         {"ExpDn", 2, {4, 9}, 130.5f},
    {"ExpUp", 3, {9, 11}, 104.5f}, {"AppDn", 4, {4, 9, 11}, 104.5f},
  };
  root_.WriteFile("VuZezo.Ini", "[FibPriceRetRatios]\nR1=1,0.382\nR2=1,0.5\nR3=1,0.618\n"
                                "[FibPriceExpRatios]\nR1=1,0.618\nR2=1,1.0\n"
                                "[FibPriceAppRatios]\nR1=1,0.618\nR2=1,1.0\n");
  // Mouse events here go through the widget instead of straight into the tool as Click does, so
  // the box has to be on screen first.
  box_->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(box_.get()));
  auto mouse = [&](int bar, float price, bool click) {
    const QPoint p(X(bar), Y(price));
    QTest::mouseMove(box_.get(), p);
    if (click)
      QTest::mouseClick(box_.get(), Qt::LeftButton, Qt::NoModifier, p);
  };
  for (bool cpp : {false, true}) {
    for (const TBackCase& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (cpp ? " cpp" : ""));
      // Emptied for each case, so that LastSet cannot return the set of an earlier one.
      box_->MainLineSet()->Clear();
      TCppList list;
      TCppList* grid = cpp ? &list : nullptr;
      std::unique_ptr<TLineTool> made;
      switch (c.tool) {
      case 0: made = std::make_unique<TFibRetDnTool>(view, 255, cpp, grid); break;
      case 1: made = std::make_unique<TFibRetUpTool>(view, 255, cpp, grid); break;
      case 2: made = std::make_unique<TFibExpDnTool>(view, 255, cpp, grid); break;
      case 3: made = std::make_unique<TFibExpUpTool>(view, 255, cpp, grid); break;
      default: made = std::make_unique<TFibAppDnTool>(view, 255, cpp, grid); break;
      }
      // The plain pointer is taken before the move below empties made; from then on the tool is
      // reached as the current line tool.
      auto* tool = static_cast<TFibPriceTool*>(made.get());
      StartLineTool(box_.get(), std::move(made));
      ASSERT_EQ(CurrentLineTool(), tool);
      // Clicks every bar but the last. Writing i + 1 on the left avoids size() - 1, which would
      // wrap round for an empty list.
      for (size_t i = 0; i + 1 < c.bars.size(); ++i)
        mouse(c.bars[i], view->BarAtDate(view->BarDate(c.bars[i])).Close, true);
      const int last = c.bars.back();
      mouse(last, view->BarAtDate(view->BarDate(last)).Close, false);
      // The Ret section selects three ratios, the Exp and App sections two. A missing scratch set
      // counts as 0 and stops the test here, before the next line dereferences it.
      ASSERT_EQ(tool->ScratchSet() ? LevelPrices(*tool->ScratchSet()).size() : 0u, c.tool <= 1 ? 3u : 2u);
      EXPECT_NE(LevelPrices(*tool->ScratchSet()).front(), c.back) << "the whole set showed";
      // Only the price moves back; the mouse stays over the last bar, so the date checks below can
      // tell the two bars apart.
      mouse(last, c.back + 0.4f, true);  // about 3 pixels off the previous line
      EXPECT_EQ(tool->State(), tsFirstPoint);
      if (!cpp) {
        TLineSet* set = LastSet();
        ASSERT_NE(set, nullptr);
        // For Ret and Exp the last point now equals the one before, so the range is 0 and each
        // ratio gives the same price: 99.5 - 0.382 * 0 = 99.5.
        for (float p : LevelPrices(*set))
          EXPECT_FLOAT_EQ(p, c.back);
        EXPECT_FLOAT_EQ(ReferencePrices(*set).back(), c.back) << "the moving line lies on the one before";
        continue;
      }
      // The rows must carry the date of the point before, not of the bar under the mouse when it
      // was clicked.
      const TDateTime backDate = view->BarDate(c.bars[c.bars.size() - 2]);
      const QString backText = box_->Chart()->FormatPrice(false, false, c.back);
      ASSERT_FALSE(list.Rows().empty());
      for (const TCppRow& row : list.Rows()) {
        EXPECT_EQ(row.Cells[0], backText);
        EXPECT_FLOAT_EQ(row.RawPrice.toFloat(), c.back);
        EXPECT_EQ(row.Cells[3], box_->Chart()->LongDateText(backDate)) << "the projection point";
        EXPECT_EQ(row.Cells[4], backText);
        EXPECT_EQ(row.Cells[9], box_->Chart()->LongDateText(backDate)) << "the second point";
        EXPECT_EQ(row.Cells[10], backText);
      }
    }
  }
  // Storing a set sends the tool back to its first point, so the last one started is still current
  // and has to be freed.
  FreeCurrentLineTool();
}

TEST_F(PriceToolTest, BarPriceLinesTakeTheBarsPrices)
{
  TQvPriceBox axis;
  axis.resize(80, 300);
  axis.SetChartBox(box_.get());
  // The axis is a local object, so the box is given a null price box at the end, before the axis
  // goes out of scope.
  box_->SetPriceBox(&axis);
  THighLineTool high(view);
  // Before the first click the axis marks the price the tool would take.
  high.MouseMove(X(4), Y(120), false);
  ASSERT_TRUE(axis.Overlays().HasLayer(olPriceTag));
  EXPECT_EQ(axis.Overlays().Items().back().text, axis.PriceTagText(130.5f));
  EXPECT_EQ(high.LabelText1(), box_->Chart()->FormatPrice(false, false, 130.5f));
  ASSERT_EQ(Click(high, 4, 120), tsSecondPoint);
  EXPECT_FALSE(axis.Overlays().HasLayer(olPriceTag)) << "the first click ends the marker";
  // The second click, at bar 8 and price 100, does not alter the price: the line keeps bar 4's
  // high 130.5 from the first.
  ASSERT_EQ(Click(high, 8, 100), tsFirstPoint);
  auto* level = dynamic_cast<TPrice*>(box_->MainLineSet()->Item(0));
  ASSERT_NE(level, nullptr);
  EXPECT_FLOAT_EQ(level->Price1(), 130.5f);
  EXPECT_EQ(level->LabelType(), 3);

  root_.WriteFile("VuZezo.Ini", "[PricePctRatios]\nR1=1,10.0\nR2=1,50.0\n");
  TPricePctTool pct(view);
  ASSERT_EQ(pct.FirstPoint(At(4, 100)), tsSecondPoint);
  ASSERT_EQ(pct.SecondPoint(At(6, 90)), tsFinished);
  TLineSet* set = LastSet();
  ASSERT_NE(set, nullptr);
  // The base is the first point's price 100, not an extreme of bar 4: 10 percent off leaves 90 and
  // 50 percent off leaves 50.
  EXPECT_EQ(LevelPrices(*set), (std::vector<float>{90.0f, 50.0f}));
  TFibRetDnTool ret(view, 255, false, nullptr, false);
  // The first click of the high line removed the earlier tag, so a tag found now could only come
  // from this move.
  ret.MouseMove(X(4), Y(120), false);
  EXPECT_FALSE(axis.Overlays().HasLayer(olPriceTag)) << "only the price lines mark the axis";
  box_->SetPriceBox(nullptr);
}

}  // namespace
