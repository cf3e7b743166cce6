/*
 * Defines formulas as text in a TVariables namespace bound to a generated chart and checks the
 * values, errors and scan hits that come out. A formula is evaluated at the namespace's current
 * bar: the last one once the chart is set, or the one given to SetBarNumber, counted from 0. Some
 * tests follow what happens to formulas whose parts are redefined, deleted or renamed. The scan
 * tests run a condition over the whole chart, where hits count bars from 1, and compare with known
 * spans or with evaluating bar by bar.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "formulas/language/formula.h"
#include "formulatestsupport.h"

namespace {

// Redefines the one name Val_ on each call, so expressions do not pile up in the namespace, and
// reads it at the current bar.
double Value(TVariables& ns, const QString& text)
{
  return ns.DefineFormula(QStringLiteral("Val_ = ") + text)->GetValue();
}

// Covers defining and evaluating alike, as Value does both. An empty result means that neither
// raised an EFormulaError.
QString ErrorOf(TVariables& ns, const QString& text)
{
  try {
    Value(ns, text);
  } catch (const EFormulaError& e) {
    return e.Message();
  }
  return QString();
}

TEST(FormulaEvaluation, ArithmeticAndComparisons)
{
  TVariables ns;
  auto chart = MakeChart(100, Rising);
  ns.SetChart(chart.get());
  EXPECT_EQ(Value(ns, QStringLiteral("CL")), 200.0);  // evaluated at the last bar
  ns.SetBarNumber(0);
  EXPECT_EQ(Value(ns, QStringLiteral("CL")), 101.0);
  EXPECT_EQ(Value(ns, QStringLiteral("CL > OP AND CL > 10")), 1.0);
  EXPECT_EQ(Value(ns, QStringLiteral("CL > OP + 2")), 0.0);
  // Mod and ^ bind tighter than +: 7 Mod 3 is 1 and 2 ^ 3 is 8, together 9. The remainder takes
  // the sign of the left side, hence -1 for -7 Mod 3.
  EXPECT_EQ(Value(ns, QStringLiteral("7 Mod 3 + 2 ^ 3")), 9.0);
  EXPECT_EQ(Value(ns, QStringLiteral("-7 Mod 3")), -1.0);
  EXPECT_EQ(Value(ns, QStringLiteral("1 XOR 0 OR 0")), 1.0);
  EXPECT_EQ(Value(ns, QStringLiteral("Bar(V)")), 1001.0);
  EXPECT_EQ(Value(ns, QStringLiteral("Bar(OPI)")), 50.0);
  // A bare C is the number 3, which selects the close in calls such as MA(10,C,0); the close
  // itself is read with CL.
  EXPECT_EQ(Value(ns, QStringLiteral("C")), 3.0);
  EXPECT_EQ(ns.DefineFormula(QStringLiteral("Tilde = ~"))->GetValue(), 0.0);
}

TEST(FormulaEvaluation, ArithmeticFaultsRaise)
{
  TVariables ns;
  auto chart = MakeChart(10, Rising);
  ns.SetChart(chart.get());
  EXPECT_EQ(ErrorOf(ns, QStringLiteral("1 / 0")), QStringLiteral("Division by zero"));
  EXPECT_EQ(ErrorOf(ns, QStringLiteral("5 Mod 0")), QStringLiteral("Division by zero"));
  // 10 to the power 22 does not fit a 64-bit integer, 10 ^ 400 is beyond the largest double (about
  // 1.8e308), and the square root of -1 is not a real number. Each has to raise instead of passing
  // on a meaningless value.
  EXPECT_FALSE(ErrorOf(ns, QStringLiteral("1 Mod 10000000000000000000000")).isEmpty());
  EXPECT_FALSE(ErrorOf(ns, QStringLiteral("10 ^ 400")).isEmpty());
  EXPECT_FALSE(ErrorOf(ns, QStringLiteral("(0-1) ^ 0.5")).isEmpty());
  EXPECT_FALSE(ErrorOf(ns, QStringLiteral("C + + O")).isEmpty());
  EXPECT_EQ(ErrorOf(ns, QStringLiteral("C(O)")), QStringLiteral("formula error: Stack not empty."));
  // As a double the left side rounds to -2^63. In C++ the 64-bit remainder of that by -1
  // overflows, yet the result here must be 0.
  EXPECT_EQ(Value(ns, QStringLiteral("-9223372036854775807 Mod -1")), 0.0);
  ns.SetBarNumber(0);
  EXPECT_EQ(ErrorOf(ns, QStringLiteral("CL(1)")), QStringLiteral("Series Bar Number out of Range: -1"));
  EXPECT_TRUE(ns.Series()->Invalid());
}

TEST(FormulaEvaluation, RedefinitionReachesUsersAndAFailedOneKeepsTheOld)
{
  TVariables ns;
  auto chart = MakeChart(10, Rising);
  ns.SetChart(chart.get());
  ns.DefineFormula(QStringLiteral("A = 2"));
  TFormula* b = ns.DefineFormula(QStringLiteral("B = A * 10"));
  EXPECT_EQ(b->GetValue(), 20.0);
  ns.DefineFormula(QStringLiteral("A = 3"));
  // B follows A to its new definition, so 2 * 10 becomes 3 * 10 without defining B again.
  EXPECT_EQ(b->GetValue(), 30.0);
  EXPECT_THROW(ns.DefineFormula(QStringLiteral("A = (3")), EParseError);
  EXPECT_THROW(ns.DefineFormula(QStringLiteral("A = $")), EParseError);
  EXPECT_EQ(b->GetValue(), 30.0);
  EXPECT_THROW(ns.DefineFormula(QStringLiteral("= 3")), EFormulaError);
  EXPECT_THROW(ns.DefineFormula(QStringLiteral("Q =")), EFormulaError);
}

TEST(FormulaEvaluation, DeletingAUsedFormulaLeavesUsersWithANamedError)
{
  TVariables ns;
  auto chart = MakeChart(10, Rising);
  ns.SetChart(chart.get());
  ns.DefineFormula(QStringLiteral("A = 2"));
  TFormula* b = ns.DefineFormula(QStringLiteral("B = A + Abs(A)"));
  EXPECT_EQ(b->GetValue(), 4.0);
  ns.DeleteFormula(ns.Find(QStringLiteral("A")));
  EXPECT_EQ(ns.Find(QStringLiteral("A")), nullptr);
  try {
    b->GetValue();
    FAIL();
  } catch (const EFormulaError& e) {
    EXPECT_TRUE(e.Message().contains(QStringLiteral("A"))) << e.Message().toStdString();
  }
  EXPECT_THROW(ns.DeleteFormula(b + 0 == nullptr ? nullptr : ns.At(0)), EFormulaError);
  // A new A is not reached by the old user; redefining the user is.
  ns.DefineFormula(QStringLiteral("A = 5"));
  ns.DefineFormula(QStringLiteral("B = A + 1"));
  // Redefining B keeps its TFormula object, so the pointer from the first definition still works
  // and gives 5 + 1.
  EXPECT_EQ(b->GetValue(), 6.0);
  ns.ClearUserFormulas();
  EXPECT_EQ(ns.Count(), ns.BuiltInCount());
}

TEST(FormulaEvaluation, SeriesFunctionEntriesAndRenaming)
{
  TVariables ns;
  auto chart = MakeChart(60, Rising);
  ns.SetChart(chart.get());
  // Y uses X before X first runs: it follows X to the series after the rename.
  TFormula* x = ns.DefineFormula(QStringLiteral("X = MA!(10,C,0)"));
  TFormula* y = ns.DefineFormula(QStringLiteral("Y = CL > X"));
  // The first evaluation of an MA! formula gives 0 and sets up the series: afterwards X# and X(
  // exist beside X, and X yields the average.
  EXPECT_EQ(x->GetValue(), 0.0);
  EXPECT_NE(ns.Find(QStringLiteral("X#")), nullptr);
  EXPECT_NE(ns.Find(QStringLiteral("X(")), nullptr);
  ASSERT_NE(ns.Find(QStringLiteral("X")), nullptr);
  // Average of closes 151..160 is 155.5; the close 160 is above it.
  EXPECT_DOUBLE_EQ(ns.Find(QStringLiteral("X"))->GetValue(), 155.5);
  EXPECT_EQ(y->GetValue(), 1.0);
  EXPECT_DOUBLE_EQ(ns.DefineFormula(QStringLiteral("Z = X(1)"))->GetValue(), 154.5);
  EXPECT_EQ(ns.DefineFormula(QStringLiteral("W = CL > X"))->GetValue(), 1.0);
  ns.DeleteFormula(ns.Find(QStringLiteral("X")));
  EXPECT_EQ(ns.Find(QStringLiteral("X")), nullptr);
  EXPECT_EQ(ns.Find(QStringLiteral("X(")), nullptr);
  EXPECT_EQ(ns.Find(QStringLiteral("X#")), nullptr);
  EXPECT_THROW(y->GetValue(), EFormulaError);
  EXPECT_THROW(ns.Find(QStringLiteral("Z"))->GetValue(), EFormulaError);
}

TEST(FormulaEvaluation, ParameterCountsOfSeriesFunctions)
{
  TVariables ns;
  auto chart = MakeChart(60, Rising);
  ns.SetChart(chart.get());
  try {
    ns.DefineFormula(QStringLiteral("X = MA(10,C)"))->GetValue();
    FAIL();
  } catch (const EFormulaError& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("X requires 4 parameters."));
  }
  EXPECT_THROW(Value(ns, QStringLiteral("STOCHK(5,3,3)")), EParamsIncorrect);
  EXPECT_NO_THROW(Value(ns, QStringLiteral("STOCHK(5,3,3,0)")));
  EXPECT_THROW(Value(ns, QStringLiteral("HH")), EParamsIncorrect);
  EXPECT_THROW(Value(ns, QStringLiteral("NR + 1")), EParamsIncorrect);
  // Closes rise by 1 a bar, so each bar of shift lowers the average by 1. The third and the fourth
  // argument both shift back: 155.5 - 1 = 154.5, then 155.5 - 2 - 1 = 152.5.
  EXPECT_DOUBLE_EQ(Value(ns, QStringLiteral("MA(10,C,0,1)")), 154.5);
  EXPECT_DOUBLE_EQ(Value(ns, QStringLiteral("MA(10,C,2,1)")), 152.5);
  EXPECT_DOUBLE_EQ(Value(ns, QStringLiteral("MA(10,C,,)")), 155.5);  // empty arguments read as 0
}

TEST(FormulaEvaluation, EvaluationDepthIsBounded)
{
  TVariables ns;
  auto chart = MakeChart(5, Rising);
  ns.SetChart(chart.get());
  ns.DefineFormula(QStringLiteral("F0 = 1"));
  for (int i = 1; i <= 1500; ++i)
    ns.DefineFormula(QStringLiteral("F%1 = F%2 + 1").arg(i).arg(i - 1));
  // F900 adds 1 nine hundred times to F0, through 901 nested formulas; F1500 nests too deep and
  // must raise instead of using up the stack.
  EXPECT_EQ(ns.Find(QStringLiteral("F900"))->GetValue(), 901.0);
  EXPECT_THROW(ns.Find(QStringLiteral("F1500"))->GetValue(), EFormulaError);
  // A bar read at the end of a chain counts as one level more.
  ns.DefineFormula(QStringLiteral("G1 = CL"));
  for (int i = 2; i <= 1000; ++i)
    ns.DefineFormula(QStringLiteral("G%1 = G%2 + 0").arg(i).arg(i - 1));
  // G999 runs 999 formulas and the bar read in G1, 1000 levels in all, and passes; G1000 needs
  // 1001 and raises.
  EXPECT_EQ(ns.Find(QStringLiteral("G999"))->GetValue(), 105.0);
  EXPECT_THROW(ns.Find(QStringLiteral("G1000"))->GetValue(), EFormulaError);
}

TEST(FormulaScan, MarksExactlyTheBarsThatHold)
{
  TVariables ns;
  auto rising = MakeChart(60, Rising);
  ns.SetChart(rising.get());
  EXPECT_EQ(ScanBars(ns, QStringLiteral("CL > OP")), Span(1, 60));
  // Bars without enough history are no hits: a 50-bar average starts at bar 50, a 10-bar one at
  // bar 10, and CL(1) at bar 2.
  EXPECT_EQ(ScanBars(ns, QStringLiteral("MA(10,C,0,0) > MA(50,C,0,0)")), Span(50, 60));
  EXPECT_EQ(ScanBars(ns, QStringLiteral("CL > MA(10,C,0,0)")), Span(10, 60));
  EXPECT_EQ(ScanBars(ns, QStringLiteral("CL(1) < CL")), Span(2, 60));
  auto falling = MakeChart(60, Falling, [](int i) { return Falling(i) + 1.0f; });
  ns.SetChart(falling.get());
  EXPECT_TRUE(ScanBars(ns, QStringLiteral("MA(50,C,0,0) < MA(10,C,0,0)")).empty());
  EXPECT_TRUE(ScanBars(ns, QStringLiteral("CL > OP")).empty());
  EXPECT_EQ(ScanBars(ns, QStringLiteral("MA(50,C,0,0) > MA(10,C,0,0)")), Span(50, 60));
  // A series read only through another formula still sets the start.
  ns.DefineFormula(QStringLiteral("Slow = MA(50,C,0,0)"));
  EXPECT_EQ(ScanBars(ns, QStringLiteral("Slow > 0")), Span(50, 60));
  EXPECT_EQ(ScanBars(ns, QStringLiteral("Sum(C,5,0) > 0")), Span(5, 60));
  EXPECT_EQ(ScanBars(ns, QStringLiteral("HST(CL,5) > 0")), Span(5, 60));
}

TEST(FormulaScan, CachedSeriesEqualFreshComputationAtEveryBar)
{
  auto chart = MakeChart(60, [](int i) { return 100.0f + 10.0f * std::sin(float(i) * 0.4f); });
  TVariables cached;
  cached.SetChart(chart.get());
  TFormula* f = cached.DefineFormula(QStringLiteral("F = RSI(14,0) + MA(5,C,0,1)"));
  // One namespace walks forward over the bars and may reuse earlier work, while a new one computes
  // each bar from nothing; the doubles must be exactly equal. Starting at 20 leaves enough bars
  // for RSI(14,0).
  for (int i = 20; i < 60; ++i) {
    cached.SetBarNumber(i);
    const double v = f->GetValue();
    TVariables fresh;
    fresh.SetChart(chart.get());
    fresh.SetBarNumber(i);
    EXPECT_EQ(v, fresh.DefineFormula(QStringLiteral("F = RSI(14,0) + MA(5,C,0,1)"))->GetValue()) << i;
  }
}

// Rounding to steps of 0.5 lets open and close tie exactly, which a division by CL - OP needs in
// order to fail. WaveLater, used for the opens, is the same wave three bars ahead.
float Wave(int i) { return 100.0f + std::round(20.0f * std::sin(float(i) * 0.3f)) / 2.0f; }
float WaveLater(int i) { return Wave(i + 3); }

// Scans take blocks of bars at once for some formulas; hits, invalid bars and
// errors (division by zero where CL = OP, results beyond doubles, reads before
// the data or after it) must come out as evaluating each bar gives them.
TEST(FormulaScan, ScansMatchEvaluationBarByBar)
{
  auto chart = MakeChart(600, Wave, WaveLater);
  TVariables ns;
  ns.SetChart(chart.get());
  ns.DefineFormula(QStringLiteral("Up = CL > OP"));
  ns.DefineFormula(QStringLiteral("Slow = MA(30,C,0,0)"));
  ns.DefineFormula(QStringLiteral("Mid = (HI + LO) / 2"));
  ns.DefineFormula(QStringLiteral("Near = Mid > Slow AND Up"));
  ns.DefineFormula(QStringLiteral("Odd = C(O)"));
  ns.DefineFormula(QStringLiteral("Len = 5 + 5"));
  ns.DefineFormula(QStringLiteral("Huge = 10 ^ 10"));
  ns.DefineFormula(QStringLiteral("Zero = 0"));
  ns.DefineFormula(QStringLiteral("Avg = MA!(10,C,0)"));
  static const char* const texts[] = {
      "CL > OP",
      "CL(1) < CL AND HI(2) > LO",
      "CL(-3) < CL",
      "CL(700) > 0",
      "1 / (CL - OP) > 0",
      "CL > OP AND 10 / (CL - OP) > 4",
      "(HI + LO) / 2 >= CL OR VO Mod 7 = 0",
      "CL ^ 200 > 1",
      "MA(10,C,0,0) > MA(30,C,0,0)",
      "MA(5,C,3,1) < CL",
      "MA(5,C,0,-4) > CL",
      "RSI(14,0) < 40 AND CL > OP",
      "DIUp(14,0) OR DIDn(14,0) AND CL <> OP",
      "Up AND CL > 100",
      "Near OR CL(2) > Mid",
      "1 / (Mid - CL) > 0 AND Near",
      "Odd > 0 OR CL > OP",
      "CL > MA(Len,C,0,0)",
      "MA(Len - 5,C,Len - 10,Len / 5) < CL",
      "MA(Huge,C,0,0) > 0",
      "MA(1 / Zero,C,0,0) > 0",
      "CL > Avg",
      "Avg(2) < Avg AND CL > OP",
      "Avg(Len - 13) > CL",
      "2",
  };
  // CL(-3) and Avg(Len - 13) read three bars ahead and so fail near the end, CL(700) goes back
  // further than the 600 bars, and CL ^ 200 overflows, as a close of 100 would give 1e400.
  for (const char* text : texts) {
    const QString t = QString::fromLatin1(text);
    ExpectScanAsBarByBar(ns, ns.DefineFormula(QStringLiteral("F = ") + t), t);
  }
  // The steps of bar reads count against the evaluation budget.
  ns.SetEvaluationBudget(2);
  // Reading two prices and adding them takes more than two steps, so each of the 600 bars fails.
  ExpectScanAsBarByBar(ns, ns.DefineFormula(QStringLiteral("F = CL + OP")), QStringLiteral("budget"));
  EXPECT_EQ(ScanBarByBar(ns, ns.Find(QStringLiteral("F"))).Errors, 600);
}

TEST(FormulaScan, FirstErrorIsAskedOnceAndTheRestCounted)
{
  TVariables ns;
  auto chart = MakeChart(20, Rising);
  ns.SetChart(chart.get());
  TFormula* f = ns.DefineFormula(QStringLiteral("E = 1 / (CL - CL)"));
  THits hits;
  TScanReport report;
  int asked = 0;
  // Returning false means go on: the question comes once, and the other 19 errors are only
  // counted.
  ScanFormula(f, hits, &report, [&](const QString& m) {
    ++asked;
    EXPECT_EQ(m, QStringLiteral("Division by zero"));
    return false;
  });
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(report.ErrorCount, 20);
  EXPECT_FALSE(report.Summary().isEmpty());
  report = TScanReport();
  ScanFormula(f, hits, &report, [&](const QString&) { return true; });
  EXPECT_TRUE(report.Quit);
  EXPECT_EQ(report.ErrorCount, 1);
  EXPECT_EQ(hits.Count(), 0);
}

}  // namespace
