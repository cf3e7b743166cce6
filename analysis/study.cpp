/*
 * Evaluates a study bar by bar, turns the results into hits and keeps a study's options in step
 * with its dialog. Scan calls Evaluate for each bar and owns each result just long enough to copy
 * its hits. An accepted options dialog only sets a flag. The next BeginEvaluate sees it and calls
 * LoadOptions, so edited settings take effect there and not while the dialog closes.
 */
#include "analysis/study.h"

#include "analysis/studies/studyaux.h"
#include "core/data/chart.h"

TStudyResult::TStudyResult(const QString& chartName, const QString& studyName)
  : ChartName(chartName.left(60)), StudyName(studyName.left(24))
{
}

void TStudyResult::SetBarTexts(const TChart& chart, int32_t bar)
{
  CloseText = chart.FormatPrice(false, false, chart.Close(bar)).left(20);
  ChangeText = chart.ChangeText(bar).left(20);
}

void TStudyResult::SetRefsFromBar(const TChart& chart, int32_t bar, bool buy, bool sell)
{
  SetBarTexts(chart, bar);
  if (buy)
    BuyReference = chart.FormatPrice(false, false, chart.High(bar)).left(20);
  if (sell)
    SellReference = chart.FormatPrice(false, false, chart.Low(bar)).left(20);
}

void TStudyResult::SetRefsFromClose(const TChart& chart, int32_t bar, bool buy, bool sell)
{
  // Must come first, because the references below copy the CloseText it sets.
  SetBarTexts(chart, bar);
  if (buy)
    BuyReference = CloseText;
  if (sell)
    SellReference = CloseText;
}

TStudy::TStudy(const QString& name, const QString& description)
  : name_(name.left(24)), description_(description.left(50))
{
}

TStudy::TStudy(const TStudyDescriptor& descriptor)
  : TStudy(QString::fromLatin1(descriptor.Name), QString::fromLatin1(descriptor.Description))
{
}

TStudy::~TStudy() = default;

bool TStudy::EditOptions(QWidget*) { return false; }

bool TStudy::EditOptionsIfAny(QWidget* owner)
{
  if (!formClass_)
    return false;
  return EditOptions(owner);
}

int TStudy::Scan(TChart* chart, int32_t first, THits& hits, int32_t last)
{
  hits.Clear();
  // Lives until Scan returns, so it spans every Evaluate call of the loop.
  const TStudyScanScope series;
  for (int32_t bar = first; bar <= last; ++bar) {
    std::unique_ptr<TStudyResult> result = Evaluate(chart, bar);
    if (!result)
      continue;
    // A result at bar 40 whose Hit names bar 35 adds 35 and then 40, so one bar can add two hits.
    if (result->Hit)
      hits.Add(result->Hit->Bar, result->Hit->Kind);
    hits.Add(bar, result->Kind);
  }
  return hits.Count();
}

// The help context of -1 makes EditOptions leave the dialog's help context unset.
TOptionStudy::TOptionStudy(TQvIniFile* options, const TStudyDescriptor& descriptor,
                           TStudyFormClass formClass)
  : TOptionStudy(options, -1, descriptor, std::move(formClass))
{
}

TOptionStudy::TOptionStudy(TQvIniFile* options, int32_t helpContext,
                           const TStudyDescriptor& descriptor, TStudyFormClass formClass)
  : TStudy(descriptor), options_(options)
{
  SetFormClass(std::move(formClass));
  SetHelpContext(helpContext);
  SetSignals(false, false);
}

bool TOptionStudy::EditOptions(QWidget* owner)
{
  if (!FormClass())
    return false;
  std::unique_ptr<TStudyOptionsForm> form = FormClass()(owner);
  if (!form)
    return false;
  form->Init(options_);
  if (HelpContext() >= 0)
    form->SetHelpContext(HelpContext());
  // Any other answer leaves the flag as it was, so a change still waiting to be loaded is kept.
  if (form->Exec() != 1)
    return false;
  optionsChanged_ = true;
  return true;
}

void TOptionStudy::BeginEvaluate()
{
  SetSignals(false, false);
  // The flag is cleared after LoadOptions returns; if that throws, the next call tries again.
  if (optionsChanged_) {
    LoadOptions();
    optionsChanged_ = false;
  }
}
