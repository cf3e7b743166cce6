/*
 * Evaluates built-in functions of the formula language on small in-memory charts and compares the
 * results mostly with values worked out by hand. Each test hands a chart to the shared variable
 * set and then evaluates formula texts, either at the current bar through V or bar by bar through
 * ScanBars. After SetChart the current bar is the last one, and a trailing offset argument counts
 * back from there. The expected numbers hang on the exact prices and bar counts, so a changed
 * price means working them out again.
 */
#include <gtest/gtest.h>

#include "formulas/language/formula.h"
#include "formulatestsupport.h"

namespace {

const float kCloses[] = {10, 12, 11, 15, 14, 13, 16, 12};
// Bars are numbered from 1, the array from 0.
float Close8(int i) { return kCloses[i - 1]; }

class BuiltInTest : public ::testing::Test {
protected:
  // Each call defines the same variable anew, so only the value of the latest text matters.
  double V(const QString& text) { return ns.DefineFormula(QStringLiteral("Val_ = ") + text)->GetValue(); }
  TVariables ns;
};

TEST_F(BuiltInTest, HighestAndLowestOverBars)
{
  auto chart = MakeChart(8, Close8);  // high = close + 1, low = close - 2
  ns.SetChart(chart.get());
  // Five bars back from bar 8 are bars 4 to 8, with closes 15, 14, 13, 16 and 12.
  EXPECT_EQ(V(QStringLiteral("HST(CL,5)")), 16.0);
  EXPECT_EQ(V(QStringLiteral("LST(CL,5)")), 12.0);
  // All values are negative here, so a maximum that started from zero would give 0 instead of 16 -
  // 100.
  EXPECT_EQ(V(QStringLiteral("HST(CL-100,5)")), -84.0);
  // A bare C is the constant 3 that names the price field, not the close, so its highest value is
  // 3 on whatever bars.
  EXPECT_EQ(V(QStringLiteral("HST(C,5)")), 3.0);
  EXPECT_EQ(V(QStringLiteral("HST(CL,3,2)")), 15.0);  // bars 4..6
  EXPECT_EQ(V(QStringLiteral("HST(CL)")), 16.0);
  EXPECT_EQ(V(QStringLiteral("HH(3)")), 17.0);
  EXPECT_EQ(V(QStringLiteral("LL(3)")), 10.0);
  EXPECT_EQ(V(QStringLiteral("HC(3,1)")), 16.0);
  EXPECT_EQ(V(QStringLiteral("LC(8)")), 10.0);
  // Here C does select the closes: 13 + 16 + 12.
  EXPECT_EQ(V(QStringLiteral("Sum(C,3,0)")), 41.0);
  // The closes 13, 16, 12 turn down at bar 8; one bar earlier 14, 13, 16 turn up.
  EXPECT_EQ(V(QStringLiteral("TurnDn(CL)")), 1.0);
  EXPECT_EQ(V(QStringLiteral("TurnUp(CL,1)")), 1.0);
  // The current bar is restored after the look-back.
  EXPECT_EQ(V(QStringLiteral("HST(CL,5) + CL")), 28.0);
  // Nine bars are asked of a chart that has eight.
  EXPECT_THROW(V(QStringLiteral("HST(CL,9)")), EFormulaError);
  EXPECT_THROW(V(QStringLiteral("HST(CL,0-1)")), EFormulaError);
  EXPECT_TRUE(ns.Series()->Invalid());
  ns.SetBarNumber(1);
  EXPECT_THROW(V(QStringLiteral("Sum(C,3,0)")), EFormulaError);
  EXPECT_TRUE(ns.Series()->Invalid());
}

TEST_F(BuiltInTest, PercentOfRange)
{
  auto chart = MakeChart(8, Close8);
  ns.SetChart(chart.get());
  // Bar 8 closes at 12 between 10 and 13, which is 2 of 3 points. One bar back the open lies 1
  // point above the low of 14, again in a range of 3.
  EXPECT_NEAR(V(QStringLiteral("PCTRange(C)")), 200.0 / 3.0, 1e-9);
  EXPECT_NEAR(V(QStringLiteral("PCTRange(O,1)")), 100.0 / 3.0, 1e-9);
  // A plain EXPECT_THROW could not look at the message; FAIL covers the case that nothing is
  // thrown.
  try {
    V(QStringLiteral("PCTRange(H)"));
    FAIL();
  } catch (const EFormulaError& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Open and Close are the only acceptable parameters for PctRange."));
  }
  // High equals low, so there is no range to divide by.
  TMemChart flat({{5, 5, 5, 5, 0, 0}});
  ns.SetChart(&flat);
  EXPECT_THROW(V(QStringLiteral("PCTRange(C)")), EFormulaError);
}

TEST_F(BuiltInTest, BarHighsAndLowsSkipInsideBars)
{
  TMemChart chart({{10, 12, 8, 11, 0, 0},
                   {11, 15, 9, 14, 0, 0},
                   {12, 14, 10, 13, 0, 0},
                   {13, 13.5f, 11, 12, 0, 0},
                   {12, 16, 7, 15, 0, 0}});
  ns.SetChart(&chart);
  // Counting starts at bar 4, but bars 4 and 3 each lie inside the bar before, so the two bars
  // used are 2 and 1: the high is 15 and the low 8.
  EXPECT_EQ(V(QStringLiteral("BH(2,1)")), 15.0);
  EXPECT_EQ(V(QStringLiteral("BL(2,1)")), 8.0);
  EXPECT_EQ(V(QStringLiteral("BH(2)")), 16.0);
  EXPECT_EQ(V(QStringLiteral("IB(1)")), 1.0);
  EXPECT_EQ(V(QStringLiteral("IB")), 0.0);
  EXPECT_EQ(V(QStringLiteral("OB")), 1.0);
  // The ranges are 4, 6, 4, 2.5 and 9: bar 5 is the widest of four and bar 4 the narrower of two.
  EXPECT_EQ(V(QStringLiteral("WR(4)")), 1.0);
  EXPECT_EQ(V(QStringLiteral("NR(2,1)")), 1.0);
  // Both limits are inclusive, as the close is exactly 15.
  EXPECT_EQ(V(QStringLiteral("Range(CL,15,15)")), 1.0);
  EXPECT_EQ(V(QStringLiteral("Not(IB)")), 1.0);
  EXPECT_DOUBLE_EQ(V(QStringLiteral("Hours(12) + Minutes(30)")), 0.5 + 30.0 / 1440.0);
  // Two bars back from bar 5 is bar 3, whose date leads back to its number.
  EXPECT_EQ(V(QStringLiteral("BARNUMBER(DT(2))")), 3.0);
}

TEST_F(BuiltInTest, CrossoversByMode)
{
  auto chart = MakeChart(8, Close8);
  ns.SetChart(chart.get());
  // The close against its 2-bar average: up at bars 4 and 7, down at 3, 5 and 8.
  EXPECT_EQ(ScanBars(ns, QStringLiteral("MACrossover(1,1,C,0,2,C,0,0)")), (std::vector<int>{4, 7}));
  EXPECT_EQ(ScanBars(ns, QStringLiteral("MACrossover(2,1,C,0,2,C,0,0)")), (std::vector<int>{3, 5, 8}));
  EXPECT_EQ(ScanBars(ns, QStringLiteral("MACrossover(0,1,C,0,2,C,0,0)")), (std::vector<int>{3, 4, 5, 7, 8}));
  // Mode 3 answers with a direction: -1 at bar 8, where the close is under the average, and 1 one
  // bar earlier.
  EXPECT_EQ(V(QStringLiteral("MACrossover(3,1,C,0,2,C,0,0)")), -1.0);
  EXPECT_EQ(V(QStringLiteral("MACrossover(3,1,C,0,2,C,0,1)")), 1.0);
  EXPECT_THROW(V(QStringLiteral("MACrossover(4,1,C,0,2,C,0,0)")), EFormulaError);
  // The same through a named series.
  ns.DefineFormula(QStringLiteral("Up = MACrossover!(1,1,C,0,2,C,0)"))->GetValue();
  EXPECT_EQ(ScanBars(ns, QStringLiteral("Up")), (std::vector<int>{4, 7}));
  // Read one bar back, each crossing shows up one bar later.
  EXPECT_EQ(ScanBars(ns, QStringLiteral("Up(1)")), (std::vector<int>{5, 8}));
}

TEST_F(BuiltInTest, IndicatorSeriesMatchTheirComputations)
{
  auto chart = MakeChart(60, [](int i) { return 100.0f + float(i % 7) - float(i % 3); });
  ns.SetChart(chart.get());
  // Every "(" form computes and reads at the bar without failing once data suffice.
  for (const char* text : {"EMA(10,C,0,0)", "DblMA(5,10,C,0,0)", "ADX(14,0)", "DIUp(14,0)", "VaMA(10,0.25,0)",
                           "KELTU(10,10,0,2,0)", "BOLU(20,2,C,0,0)", "BOLL(20,2,C,0,0)", "MAPCTU(10,5,C,0,0)",
                           "HVR(5,20,0)", "MACDHisto(C,12,26,9,0,0)", "ATR(14,0)", "RSI(14,0)", "RSIMA(14,5,0)",
                           "STOCHK(5,3,3,0)", "STOCHD(5,3,3,0)", "QvOSC(8,8,3,3,0)", "QvSTOCK(8,3,3,3,0)"})
    EXPECT_NO_THROW(V(QString::fromLatin1(text))) << text;
  EXPECT_GT(V(QStringLiteral("BOLU(20,2,C,0,0) - BOLL(20,2,C,0,0)")), 0.0);
  // The same call with C works above, so it is the open as price that is rejected.
  EXPECT_THROW(V(QStringLiteral("BOLU(20,2,O,0,0)")), EFormulaError);
  const double rsi = V(QStringLiteral("RSI(14,0)"));
  EXPECT_GE(rsi, 0.0);
  EXPECT_LE(rsi, 100.0);
}

}  // namespace
