#include <gtest/gtest.h>

#include <QRandomGenerator>

#include "formulas/clause/clausemarkup.h"
#include "formulas/language/formula.h"
#include "formulatestsupport.h"

namespace {

// Texts built from the language's own pieces, so most of them get past the first
// token; a fixed seed keeps failures repeatable.
TEST(FormulaSeededFuzz, TextsAndMarkupsNeverCrashOrHang)
{
  static const char* const pieces[] = {
      "CL",  "OP", "HI(", "MA(", "RSI(", "HST(", "Sum(", "X", "Y", "C", "H", ">",  ">=", "<",  "=",
      "AND", "OR", "Mod", "^",   "/",    "*",    "-",    "+", "(", ")", ",", "~", "1",  "0",  "2.5",
      "-3",  "12/31/2004", "2004-12-31", "10:30AM", "1.2.3", " ", "$", "MA!(", "Avg", "Avg(", "!"};
  QRandomGenerator rng(20261226);
  auto chart = MakeChart(30, Rising);
  TVariables ns;
  ns.SetEvaluationBudget(100000);
  ns.SetChart(chart.get());
  ns.DefineFormula(QStringLiteral("X = CL - OP"));
  ns.DefineFormula(QStringLiteral("Avg = MA!(3,C,0)"));
  int parsed = 0;
  for (int i = 0; i < 3000; ++i) {
    QString text;
    const int n = 1 + int(rng.bounded(14));
    for (int k = 0; k < n; ++k)
      text += QString::fromLatin1(pieces[rng.bounded(int(std::size(pieces)))]);
    try {
      TFormula* f = ns.DefineFormula(QStringLiteral("Y = ") + text);
      ++parsed;
      for (int bar : {29, 0, 15}) {
        ns.SetBarNumber(bar);
        try {
          f->GetValue();
        } catch (const EFormulaError&) {
        }
      }
      ExpectScanAsBarByBar(ns, f, text);
    } catch (const EFormulaError&) {
    }
    // The same text with markup bytes spliced in.
    QString markup = text;
    markup.insert(int(rng.bounded(int(markup.size()) + 1)), QChar(0x01));
    markup.insert(int(rng.bounded(int(markup.size()) + 1)), QChar(char16_t(3 + rng.bounded(20))));
    markup.insert(int(rng.bounded(int(markup.size()) + 1)), QChar(0x08));
    markup.insert(int(rng.bounded(int(markup.size()) + 1)), QChar(0x02));
    MarkupShownText(markup);
    MarkupRebuilt(markup);
    try {
      ns.DefineFormula(QStringLiteral("Y = ") + MarkupFormulaText(markup));
    } catch (const EFormulaError&) {
    }
  }
  // The generator reaches the evaluator, not only the parser's first error
  // (texts holding the piece "1.2.3" never parse).
  EXPECT_GT(parsed, 250);
  EXPECT_NE(ns.Find(QStringLiteral("X")), nullptr);
}

}  // namespace
