/*
 * Connects the swing code to its dialogs. InstallSwingDialogs registers callbacks through which
 * the managers ask for a name or for update parameters, AskConvertToManualSwings runs a dialog of
 * its own, and AddChartViewButtons gives a dialog buttons that act on the chart behind it.
 */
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
  // Later calls change nothing, so askers set after the first call stay in place.
  if (installed)
    return;
  installed = true;
  TSwingsManager::SetSwingNameAsker([](int32_t chartNo) {
    TfrmNewName form;
    form.SetupSwings(chartNo);
    // Cancel gives an empty string; an accepted name is not empty, since accept refuses a blank
    // one.
    return form.exec() == QDialog::Accepted ? form.NewName() : QString();
  });
  TManualSwings::SetUpdateParamsAsker([](TQvChartBox* box, bool primary, int32_t& minBars, double& pct) {
    return TfrmSwingUpdate::Instance()->Ask(box, primary, minBars, pct);
  });
}

// The four values go in as defaults and are written back on OK; after Cancel they are unchanged.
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

#include <QHBoxLayout>
#include <QToolButton>

#include "chart/box/chartbox.h"
#include "chart/view/chartview.h"

void AddChartViewButtons(QHBoxLayout* layout, QWidget* parent, TQvChartBox* box)
{
  auto add = [&](const QString& text, const QString& hint, const char* name, std::function<void()> run) {
    auto* b = new QToolButton(parent);
    b->setText(text);
    b->setToolTip(hint);
    b->setObjectName(QString::fromLatin1(name));
    // box and run are captured by value, because the click comes long after add has returned. With
    // parent as context the connection ends when the dialog goes.
    QObject::connect(b, &QToolButton::clicked, parent, [box, run] {
      // A null box or one without a chart makes the click do nothing.
      if (box && box->Chart()) {
        run();
        box->Invalidate();
      }
    });
    layout->addWidget(b);
  };
  add(QStringLiteral("+"), QStringLiteral("More Bars"), "cmdFewerBars", [box] { box->View()->ZoomOut(); });
  add(QStringLiteral("-"), QStringLiteral("Fewer Bars"), "cmdMoreBars", [box] { box->View()->ZoomIn(); });
  add(QStringLiteral("B"), QStringLiteral("Toggle bars"), "cmdToggleBars", [box] {
    box->State().SetBarsVisible(box->State().BarsHidden() ? qsBarsShown : qsBarsHidden);
  });
}
