#pragma once
// Namespaces bound to small in-memory charts for the formula tests.

#include <QString>
#include <algorithm>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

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

// What a scan marks and reports, worked out by evaluating the formula bar by bar.
struct TBarByBar {
  std::vector<int> Bars;
  int Errors = 0;
  QString FirstError;
};

inline TBarByBar ScanBarByBar(TVariables& ns, TFormula* f)
{
  TBarByBar out;
  TSeriesManager* sm = ns.Series();
  const int n = sm->Chart()->BarCount();
  ns.SetBarNumber(n - 1);
  try {
    f->GetValue();
  } catch (const EFormulaError&) {
  }
  for (int i = std::max(sm->FirstValid(), 1) - 1; i < n; ++i) {
    ns.SetBarNumber(i);
    try {
      if (f->GetValue() != 0.0 && !sm->Invalid())
        out.Bars.push_back(i + 1);
    } catch (const EFormulaError& e) {
      if (!sm->Invalid() && ++out.Errors == 1)
        out.FirstError = e.Message();
    }
  }
  return out;
}

// Scans f and expects exactly what evaluating it bar by bar gives.
inline void ExpectScanAsBarByBar(TVariables& ns, TFormula* f, const QString& text)
{
  THits hits;
  TScanReport report;
  ScanFormula(f, hits, &report, [](const QString&) { return false; });
  std::vector<int> bars;
  for (int i = 0; i < hits.Count(); ++i)
    bars.push_back(hits.Item(i).Bar);
  const TBarByBar each = ScanBarByBar(ns, f);
  EXPECT_EQ(bars, each.Bars) << text.toStdString();
  EXPECT_EQ(report.ErrorCount, each.Errors) << text.toStdString();
  EXPECT_EQ(report.FirstError, each.FirstError) << text.toStdString();
}

inline std::vector<int> Span(int first, int last)
{
  std::vector<int> v;
  for (int i = first; i <= last; ++i)
    v.push_back(i);
  return v;
}
