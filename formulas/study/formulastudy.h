#pragma once
// The formula study: marks every bar of a chart where a saved alert condition
// holds. The condition is picked from the "My Alerts" list.

#include <QString>
#include <functional>

#include "analysis/study.h"

class TFormulaStudy : public TStudy {
public:
  TFormulaStudy();

  // No bar-by-bar result.
  std::unique_ptr<TStudyResult> Evaluate(TChart* chart, int32_t bar) override;
  // Shows the "My Alerts" dialog; OK takes its condition, Cancel keeps the old one.
  bool EditOptionsIfAny(QWidget* owner) override;
  // Clears hits and marks every valid bar where the condition holds; errors are
  // shown once (a parse error, the first evaluation error as a question).
  int Scan(TChart* chart, int32_t first, THits& hits, int32_t last) override;

  QString Markup() const { return markup_; }
  QString FormulaText() const { return formulaText_; }
  void SetCondition(const QString& markup, const QString& formulaText)
  {
    markup_ = markup;
    formulaText_ = formulaText;
  }

  // Replaces the dialog (tests): answers true with the chosen condition.
  using TChooser = std::function<bool(QWidget* owner, QString& markup, QString& formulaText)>;
  void SetChooser(TChooser chooser) { chooser_ = std::move(chooser); }

private:
  QString markup_;
  QString formulaText_;
  TChooser chooser_;
};
