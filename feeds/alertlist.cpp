#include "feeds/alertlist.h"

#include <algorithm>

#include "analysis/qvanalysis.h"

TAlert::TAlert(int32_t kind, const QString& symbol, const QString& interval, bool live,
               const QString& syntaxFormula, const QString& formula, const QString& userFormula,
               const QString& comment, const QString& scenario, TAlertList* list)
  : kind_(kind), symbol_(symbol), interval_(interval), live_(live),
    syntaxFormula_(syntaxFormula), formula_(formula), userFormula_(userFormula),
    comment_(comment), scenario_(scenario), list_(list)
{
}

TAlert::~TAlert() = default;

void TAlert::Reset()
{
  status_ = false;
  triggerTime_ = 0;
}

void TAlert::RefreshDescription() {}

TIndicatorAlert::TIndicatorAlert(const QString& symbol, const QString& interval, bool live,
                                 const QString& formula, const QString& scenario,
                                 TQvAnalysis* analysis, TAlertList* list)
  : TAlert(5, symbol, interval, live, QString(), formula,
           analysis ? analysis->GetAlertDescription() : QString(),
           analysis ? analysis->GetAlertName() : QString(), scenario, list),
    analysis_(analysis)
{
}

void TIndicatorAlert::RefreshDescription()
{
  if (!analysis_)
    return;
  SetUserFormula(analysis_->GetAlertDescription());
  SetComment(analysis_->GetAlertName());
  Reset();
}

bool TIndicatorAlert::ConditionMet() const { return analysis_ && analysis_->IsAlertTriggered(); }

TAlertList::TAlertList() = default;
TAlertList::~TAlertList() = default;

TAlert* TAlertList::AddAlert(int32_t kind, const QString& symbol, TQvAnalysis* analysis,
                             bool lock, bool pasted, const QString& comment,
                             const QString& scenario, const QString& userFormula,
                             const QString& formula, const QString& syntaxFormula, bool live,
                             const QString& interval)
{
  std::unique_ptr<TAlert> alert;
  if (analysis)
    alert = std::make_unique<TIndicatorAlert>(symbol, interval, live, formula, scenario,
                                              analysis, this);
  else
    alert = std::make_unique<TAlert>(kind, symbol, interval, live, syntaxFormula, formula,
                                     userFormula, comment, scenario, this);
  TAlert* result = alert.get();
  alerts_.push_back(std::move(alert));
  Changed();
  return result;
}

void TAlertList::DeleteAlert(TAlert* alert)
{
  const auto it = std::find_if(alerts_.begin(), alerts_.end(),
                               [&](const std::unique_ptr<TAlert>& a) { return a.get() == alert; });
  if (it == alerts_.end())
    return;
  alerts_.erase(it);
  Changed();
}

bool TAlertList::Contains(const TAlert* alert) const
{
  return std::any_of(alerts_.begin(), alerts_.end(),
                     [&](const std::unique_ptr<TAlert>& a) { return a.get() == alert; });
}

void TAlertList::Changed()
{
  if (onChanged_)
    onChanged_();
}
