/*
 * Reads study options through a settings object that is open only while a TOptionReader lives, and
 * makes the results that studies fill. A reader belongs in a local scope around a batch of reads,
 * since its destructor does the closing.
 */
#include "analysis/studies/setupstudy.h"

#include "core/data/chart.h"
#include "core/settings/qvinifile.h"

TOptionReader::TOptionReader(TQvIniFile* options) : options_(options)
{
  if (options_)
    options_->Open();
}

TOptionReader::~TOptionReader()
{
  if (options_)
    options_->Close();
}

int32_t TOptionReader::Int(TStudyOptionId id) const
{
  const TOptionRec& o = StudyOption(id);
  return options_ ? options_->ReadOptionInt(o) : o.Default;
}

float TOptionReader::Real(TStudyOptionId id) const
{
  const TOptionRec& o = StudyOption(id);
  // The record keeps a real default as a whole number of tenths: 2 gives 0.2.
  return options_ ? options_->ReadOptionReal(o) : float(o.Default) / 10.0f;
}

bool TOptionReader::Flag(TStudyOptionId id) const
{
  const TOptionRec& o = StudyOption(id);
  // Only a default of exactly 1 counts as on.
  return options_ ? options_->ReadOptionFlag(o) : o.Default == 1;
}

std::unique_ptr<TStudyResult> TSetupStudy::NewResult(const TChart& chart) const
{
  return std::make_unique<TStudyResult>(chart.GetName(), Name());
}

std::unique_ptr<TStudyResult> TSetupStudy::RefsFromBar(const TChart& chart, int32_t m) const
{
  auto r = NewResult(chart);
  r->SetRefsFromBar(chart, m, BuySignal(), SellSignal());
  return r;
}

QString StudyPriceText(const TChart& chart, float price)
{
  return chart.FormatPrice(false, false, price).left(20);
}
