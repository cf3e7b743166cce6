#pragma once
// Namespaces bound to small in-memory charts for the formula tests.

#include <QString>
#include <memory>
#include <vector>

#include "analysis/hits.h"
#include "formulas/language/formula.h"
#include "support/testchart.h"

// count bars; close of bar i (1-based) from closeOf, open one below it unless given.
inline std::unique_ptr<TMemChart> MakeChart(int count, float (*closeOf)(int), float (*openOf)(int) = nullptr)
{
  std::vector<THLCBar> bars;
  for (int i = 1; i <= count; ++i) {
    const float c = closeOf(i);
    const float o = openOf ? openOf(i) : c - 1.0f;
    bars.push_back({o, std::max(o, c) + 1.0f, std::min(o, c) - 1.0f, c, 1000.0f + float(i), 50.0f});
  }
  return std::make_unique<TMemChart>(bars);
}

inline float Rising(int i) { return 100.0f + float(i); }
inline float Falling(int i) { return 200.0f - float(i); }

// The bar numbers of a scan of text over the namespace's chart.
inline std::vector<int> ScanBars(TVariables& ns, const QString& text, TScanReport* report = nullptr)
{
  TFormula* f = ns.DefineFormula(QStringLiteral("ff = ") + text);
  THits hits;
  ScanFormula(f, hits, report);
  std::vector<int> bars;
  for (int i = 0; i < hits.Count(); ++i)
    bars.push_back(hits.Item(i).Bar);
  return bars;
}

inline std::vector<int> Span(int first, int last)
{
  std::vector<int> v;
  for (int i = first; i <= last; ++i)
    v.push_back(i);
  return v;
}
