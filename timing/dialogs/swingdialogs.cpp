#include "timing/dialogs/swingdialogs.h"

#include "timing/dialogs/converttomanualswingsform.h"
#include "timing/dialogs/newnameform.h"
#include "timing/dialogs/swingupdateform.h"
#include "timing/swings/manualswings.h"

namespace {

bool installed = false;

}  // namespace

void InstallSwingDialogs()
{
  if (installed)
    return;
  installed = true;
  TSwingsManager::SetSwingNameAsker([](int32_t chartNo) {
    TfrmNewName form;
    form.SetupSwings(chartNo);
    return form.exec() == QDialog::Accepted ? form.NewName() : QString();
  });
  TManualSwings::SetUpdateParamsAsker([](TQvChartBox* box, bool primary, int32_t& minBars, double& pct) {
    return TfrmSwingUpdate::Instance()->Ask(box, primary, minBars, pct);
  });
}

bool AskConvertToManualSwings(bool hasReference, int32_t& primaryMinBars, double& primaryPct,
                              int32_t& referenceMinBars, double& referencePct)
{
  TConvertToManualSwingsForm form;
  form.SetValues(hasReference, primaryMinBars, primaryPct, referenceMinBars, referencePct);
  if (form.exec() != QDialog::Accepted)
    return false;
  form.GetValues(primaryMinBars, primaryPct, referenceMinBars, referencePct);
  return true;
}
