// Formula text and clause markup: the input is defined as a formula in a
// namespace bound to a small chart (with a few formulas of its own), evaluated
// at several bars and scanned; it is also read as clause markup, whose formula
// text is parsed in turn, and as the lines of a formula file. Nothing may crash
// or hang; nesting beyond 100 levels must be refused as a parse error.

#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <vector>

#include "analysis/hits.h"
#include "core/data/barlist.h"
#include "core/data/chart.h"
#include "formulas/clause/clausemarkup.h"
#include "formulas/language/formula.h"
#include "formulas/lists/formulafiles.h"
#include "fuzzsupport.h"

namespace {

class TFuzzChart : public TChart {
public:
  TFuzzChart()
  {
    auto list = std::make_unique<TBarList>();
    for (int i = 1; i <= 40; ++i) {
      TBar b;
      b.Date = 45000.0 + i + (i % 3) * 0.25;
      b.Close = 100.0f + float((i * 7) % 11) - float(i % 4);
      b.Open = b.Close + float(i % 3) - 1.0f;
      b.High = std::max(b.Open, b.Close) + float(i % 2) + 0.5f;
      b.Low = std::min(b.Open, b.Close) - float(i % 5) * 0.25f;
      b.Volume = float(1000 + i);
      b.OpenInterest = float(i);
      b.SetNumber(i);
      list->AddBar(b);
    }
    SetBars(std::move(list));
  }
};

int Nesting(const QString& text)
{
  int depth = 0, most = 0;
  for (QChar c : text) {
    if (c == QLatin1Char('('))
      most = std::max(most, ++depth);
    else if (c == QLatin1Char(')'))
      --depth;
  }
  return most;
}

void Exercise(TVariables& ns, const QString& text)
{
  TFormula* f = nullptr;
  try {
    f = ns.DefineFormula(QStringLiteral("Fz = ") + text);
  } catch (const EParseError& e) {
    fuzz::Check(e.Code() >= 1 && e.Code() <= 10, "parse error code", QString::number(e.Code()));
    e.ShownText();
    return;
  } catch (const EFormulaError&) {
    return;
  }
  // Nesting deeper than 100 never parses.
  fuzz::Check(Nesting(text) <= 101, "deep nesting refused", text.left(200));
  for (int bar : {39, 0, 20, 5})
    try {
      ns.SetBarNumber(bar);
      f->GetValue();
    } catch (const EFormulaError&) {
    }
  THits hits;
  TScanReport report;
  ScanFormula(f, hits, &report, [](const QString&) { return false; });
  for (int i = 0; i < hits.Count(); ++i)
    fuzz::Check(hits.Item(i).Bar >= 1 && hits.Item(i).Bar <= 40, "hit on a bar of the chart");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
  fuzz::Setup();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  if (size > 4096)
    return 0;
  const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), int(size));
  static TFuzzChart chart;
  TVariables ns;
  ns.SetEvaluationBudget(200000);
  ns.SetChart(&chart);
  ns.DefineFormula(QStringLiteral("Avg = MA!(5,C,0)"));
  ns.DefineFormula(QStringLiteral("Up = CL > OP"));
  Exercise(ns, text);

  // The same text as clause markup.
  const QString formula = MarkupFormulaText(text);
  MarkupShownText(text);
  MarkupRebuilt(text);
  if (!formula.isEmpty())
    Exercise(ns, formula);

  // And as the lines of a formula file.
  QStringList names, definitions;
  TFormulaEdit::SplitDefinitions(text.split(QLatin1Char('\n')), names, definitions);
  fuzz::Check(names.size() == definitions.size(), "one definition per name");
  for (int i = 0; i < names.size() && i < 4; ++i)
    try {
      ns.DefineLocalFormula(names[i] + QLatin1Char('=') + definitions[i], QStringLiteral("FZ"));
    } catch (const EFormulaError&) {
    }
  ns.DeleteLocalFormulas(QStringLiteral("FZ"));
  ns.ClearUserFormulas();
  return 0;
}
