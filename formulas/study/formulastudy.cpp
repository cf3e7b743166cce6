/*
 * Keeps one alert condition in two forms, markup for the editor and formula text for scanning, and
 * marks the bars of a chart where it holds. EditOptionsIfAny replaces both strings together, and
 * Scan compiles the stored text afresh on each call against the chart it is given.
 */
#include "formulas/study/formulastudy.h"

#include <QCoreApplication>

#include "core/data/chart.h"
#include "core/files/directories.h"
#include "core/log/messagebox.h"
#include "formulas/language/formula.h"
#include "formulas/study/getstudyformulaform.h"

TFormulaStudy::TFormulaStudy() : TStudy(QStringLiteral("FRM"), QStringLiteral("Formula"))
{
  // Marks the study as one with a dialog; EditOptionsIfAny shows it.
  SetFormClass([](QWidget*) { return std::unique_ptr<TStudyOptionsForm>(); });
}

std::unique_ptr<TStudyResult> TFormulaStudy::Evaluate(TChart*, int32_t) { return nullptr; }

bool TFormulaStudy::EditOptionsIfAny(QWidget* owner)
{
  // The choice is made on copies, so cancelling leaves the stored pair as it was.
  QString markup = markup_, text = formulaText_;
  bool ok = false;
  if (chooser_) {
    ok = chooser_(owner, markup, text);
  } else {
    TGetStudyFormulaForm form(owner);
    form.SetMarkup(markup_);
    ok = form.exec() == QDialog::Accepted;
    if (ok) {
      markup = form.GetMarkup();
      text = form.GetFormulaText();
    }
  }
  QCoreApplication::processEvents();
  if (!ok)
    return false;
  markup_ = markup;
  formulaText_ = text;
  return true;
}

int TFormulaStudy::Scan(TChart* chart, int32_t, THits& hits, int32_t)
{
  // A blank condition or a null chart returns 0 before hits is cleared, so earlier marks stay.
  if (formulaText_.trimmed().isEmpty() || !chart)
    return 0;
  hits.Clear();
  TVariables ns;
  ns.SetChart(chart);
  // Conditions may use the user's formula files by name.
  ns.LoadFormulaFiles(GetFormulasDir());
  TFormula* f = nullptr;
  try {
    // The text is compiled as the right side of an assignment: a condition X becomes "ff = X".
    f = ns.DefineFormula(QStringLiteral("ff = ") + formulaText_);
  } catch (const EParseError& e) {
    ShowMessageBox(e.ShownText());
    return 0;
  } catch (const EFormulaError& e) {
    ShowMessageBox(e.Message());
    return 0;
  }
  try {
    f->GetValue();
  } catch (const EFormulaError&) {
    // The scan meets it again at that bar and asks.
  }
  TScanReport report;
  ScanFormula(f, hits, &report, [](const QString& message) {
    return MessageDialog(message + QStringLiteral("\r\nDo you want to quit now?"), mbYes | mbNo) == mrYes;
  });
  // A run the user chose to quit ends without the summary box.
  if (!report.Quit && !report.Summary().isEmpty())
    ShowMessageBox(report.Summary());
  ns.ClearUserFormulas();
  return hits.Count();
}
