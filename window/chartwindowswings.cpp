// The chart window's swing-file commands and its swing editing modes.

#include "chart/box/hotbar.h"
#include "window/chartchildwindow.h"
#include "core/data/chart.h"
#include "core/log/messagebox.h"
#include "core/store/recordstore.h"
#include "chart/box/toolhooks.h"
#include "shell/mdi/mdihost.h"
#include "timing/dialogs/autoswingssetupform.h"
#include "timing/dialogs/datetools.h"
#include "timing/dialogs/newswingsform.h"
#include "timing/dialogs/openswingsform.h"
#include "timing/dialogs/swingupdateform.h"
#include "timing/swings/swingsmanager.h"
#include "window/zones/rhythmzoneforms.h"

namespace {

// Cursors of swing editing: over a pivot, editing primary, editing reference.
constexpr int kOverPivotCursor = 35;
constexpr int kEditPrimaryCursor = 38;
constexpr int kEditReferenceCursor = 39;

}  // namespace

// True means the caller may go on. The question comes up only when a swing set has changed and
// manual swings exist. Any answer but Yes, closing the dialog included, counts as no.
bool TChartChildWindow::ContinueWithUnsavedSwings()
{
  if (!chartBox_->PrimarySwingsChanged() && !chartBox_->ReferenceSwingsChanged())
    return true;
  if (!chartBox_->HasManualSwings())
    return true;
  return MessageDialog(QStringLiteral("Your current swing file(s) has not been saved. Do you want to "
                                      "continue?\n\r (Click \"yes\" to continue, \"no\" to save.)"),
                       mbYes | mbNo) == mrYes;
}

void TChartChildWindow::MakeManualSwingFile()
{
  if (!chartBox_->Chart())
    return;
  chartBox_->UseManualSwings();
  if (!ContinueWithUnsavedSwings())
    return;
  chartBox_->State().ShowSwings();
  {
    // The form's result is not looked at: what it did is read from the box's swings afterwards.
    // The inner block destroys the form before that.
    TNewSwingsForm form(chartBox_, this);
    form.exec();
  }
  // With primary swings the last one is marked and the marker shown; with reference swings alone
  // the marker is left as it was; with neither it is hidden.
  if (chartBox_->HasPrimarySwings()) {
    chartBox_->MarkLastSwing();
    chartBox_->State().ShowMarker();
    chartBox_->Invalidate();
  } else if (!chartBox_->HasReferenceSwings()) {
    chartBox_->State().HideMarker();
  }
  SetModified(true);
  RefreshCommands();
}

void TChartChildWindow::UseAutoSwings(bool withSetup)
{
  if (!chartBox_->Chart() || !ContinueWithUnsavedSwings())
    return;
  chartBox_->UseAtrSwings();
  chartBox_->State().ShowSwings();
  chartBox_->MarkLastSwing();
  // The setup opens on automatic swings already in use, so closing it without a change still
  // leaves the chart on them.
  if (withSetup) {
    TAutoSwingsSetupForm form(chartBox_, this);
    form.exec();
  }
  SetModified(true);
  chartBox_->Invalidate();
  RefreshCommands();
}

// Unlike UseAutoSwings, it asks nothing about unsaved swings and does not set the window as
// modified.
void TChartChildWindow::UseAutoSwingsFrom(int32_t degree)
{
  chartBox_->UseAtrSwings();
  chartBox_->State().ShowSwings();
  // The degree is set before MarkLastSwing, so the mark is made with the new degree in place.
  if (TSwingsManager* m = chartBox_->SwingsManager())
    m->SetPrimaryDegree(degree);
  chartBox_->MarkLastSwing();
  chartBox_->Invalidate();
}

void TChartChildWindow::LoadPrimarySwings()
{
  Host().CancelTool();
  if (!chartBox_->Chart())
    return;
  const int32_t chartNo = chartBox_->Chart()->ChartNo();
  // With no stored set there is nothing to choose from, so the user is offered a new one instead.
  // Both answers end here, as MakeManualSwingFile does its own refresh.
  if (CountChartSwingSets(chartNo) == 0) {
    if (MessageDialog(QStringLiteral("There are no Swing Files for this data file.\n\rWould you like to make one?"),
                      mbYes | mbNo) == mrYes)
      MakeManualSwingFile();
    return;
  }
  TfrmOpenSwings form(this);
  form.SetupPrimary(chartNo);
  // Cancelling keeps the swings as they were, though the current tool has been cancelled by then.
  if (form.exec() != QDialog::Accepted)
    return;
  chartBox_->SelectPrimary(form.SelectedSwingsNo());
  chartBox_->State().ShowSwings();
  RefreshCommands();
  SetModified(true);
  chartBox_->Invalidate();
}

// Goes like LoadPrimarySwings, but makes no offer when no set exists and leaves the showing of
// swings as it is.
void TChartChildWindow::LoadReferenceSwings()
{
  Host().CancelTool();
  if (!chartBox_->Chart())
    return;
  TfrmOpenSwings form(this);
  form.SetupReference(chartBox_->Chart()->ChartNo());
  if (form.exec() != QDialog::Accepted)
    return;
  chartBox_->SelectReference(form.SelectedSwingsNo());
  RefreshCommands();
  SetModified(true);
  chartBox_->Invalidate();
}

void TChartChildWindow::HideSwingForms()
{
  // Its swings are going: a comparison of them ends.
  if (TCompareTwoSwingsForm* f = TCompareTwoSwingsForm::Existing(); f && f->isVisible())
    f->close();
  if (przForm_)
    przForm_->hide();
  if (trzForm_)
    trzForm_->hide();
}

void TChartChildWindow::ClosePrimarySwings()
{
  Host().CancelTool();
  // The forms go first, so none of them is still showing when the swings are closed.
  HideSwingForms();
  chartBox_->ClosePrimary();
  // Can be called in any mode, since it returns at once when swings are not being edited.
  LeaveSwingEdit();
  RefreshCommands();
  chartBox_->Invalidate();
}

void TChartChildWindow::CloseReferenceSwings()
{
  Host().CancelTool();
  HideSwingForms();
  chartBox_->CloseReference();
  // Primary swings that remain keep the marker.
  if (!chartBox_->HasPrimarySwings())
    chartBox_->State().HideMarker();
  LeaveSwingEdit();
  RefreshCommands();
  chartBox_->Invalidate();
}

// Works as a switch: a second call while editing leaves the mode. Editing needs manual swings, and
// swings of the kind the host has chosen, primary or reference; otherwise the mode is not entered.
void TChartChildWindow::StartMouseSwingEdit()
{
  if (chartBox_->State().MouseMode() == mmEditSwings) {
    LeaveSwingEdit();
    return;
  }
  if (!chartBox_->EnsureManualSwings() || !chartBox_->HasManualSwings())
    return;
  const bool primary = Host().EditPrimarySwings();
  if (primary ? !chartBox_->HasPrimarySwings() : !chartBox_->HasReferenceSwings()) {
    RefreshCommands();
    return;
  }
  Host().CancelTool();
  chartBox_->State().SetMouseMode(mmEditSwings);
  DetachPopup();
  chartBox_->setCursor(ToolCursor(primary ? kEditPrimaryCursor : kEditReferenceCursor));
  RefreshCommands();
}

void TChartChildWindow::LeaveSwingEdit()
{
  // Without this test, callers such as ClosePrimarySwings would throw the chart out of whatever
  // other mode it was in.
  if (chartBox_->State().MouseMode() != mmEditSwings)
    return;
  chartBox_->State().SetMouseMode(mmDefault);
  RefreshCommands();
  chartBox_->unsetCursor();
}

// Handles presses for the date tools, the swing-update pick and swing editing. False means the
// mode is none of these; true means the press is used up, even if nothing changed.
bool TChartChildWindow::SwingMouseDown(Qt::MouseButton button, int32_t x, int32_t y)
{
  const uint8_t mode = chartBox_->State().MouseMode();
  // Compares by order, so the date tools' modes must stay together in the enumeration, with these
  // two at its ends.
  if (mode >= mmPickCompareSwings && mode <= mmPickFuturePastDates)
    return DateToolMouseDown(button, x, y);
  if (mode != mmEditSwings && mode != mmPickSwingUpdate)
    return false;
  if (!chartBox_->Chart())
    return true;
  chartBox_->HotBar()->Track(x, y, chartBox_->SnapsToPivots());
  if (mode == mmPickSwingUpdate) {
    // Any button picks here, and the form gets the bar the line above has just tracked.
    if (TfrmSwingUpdate* form = TfrmSwingUpdate::Existing())
      form->SwingPicked(chartBox_->HotBarNumber());
    return true;
  }
  if (button == Qt::RightButton) {
    LeaveSwingEdit();
    return true;
  }
  // The host's choice is read at each press, so a switch between primary and reference during
  // editing applies from the next press on.
  chartBox_->TogglePivotAtHotBar(Host().EditPrimarySwings(), chartBox_->PixelToPrice(y));
  SetModified(true);
  chartBox_->update();
  return true;
}

bool TChartChildWindow::DateToolMouseDown(Qt::MouseButton button, int32_t x, int32_t y)
{
  // Other buttons are used up without effect, so a right press does not leave a date tool's mode.
  if (button != Qt::LeftButton || !chartBox_->Chart())
    return true;
  chartBox_->HotBar()->Track(x, y, chartBox_->SnapsToPivots());
  const int32_t bar = chartBox_->HotBarNumber();
  // The open tool of this chart's mode takes the bar.
  switch (chartBox_->State().MouseMode()) {
  case mmPickCompareSwings:
    // The open form may belong to another chart. Its box is compared so that a press here does not
    // give it a bar number from the wrong chart.
    if (TCompareTwoSwingsForm* f = TCompareTwoSwingsForm::Existing(); f && f->Box() == chartBox_)
      f->BarClicked(bar);
    break;
  case mmPickTimeBetweenDates:
    if (TTimeBetweenDatesForm* f = TTimeBetweenDatesForm::Existing(); f && f->Box() == chartBox_)
      f->BarClicked(bar);
    break;
  // Takes what is left of the range SwingMouseDown lets through, mmPickFuturePastDates among it.
  default:
    if (TfrmFuturePastDates* f = TfrmFuturePastDates::Existing(); f && f->Box() == chartBox_)
      f->SetReferenceBar(bar);
    break;
  }
  return true;
}

bool TChartChildWindow::SwingMouseMove(int32_t x, int32_t y)
{
  if (chartBox_->State().MouseMode() != mmEditSwings || !chartBox_->Chart())
    return false;
  // Needed here although ChartMouseMove tracks too: it does so only after this call, and
  // IsPivotBar would test the bar of the previous move.
  chartBox_->HotBar()->Track(x, y, chartBox_->SnapsToPivots());
  const bool primary = Host().EditPrimarySwings();
  const TSwingsManager* m = chartBox_->SwingsManager();
  // Without a swings manager no bar counts as a pivot, so the cursor of the edited kind is shown.
  const bool over = m && m->IsPivotBar(primary, *chartBox_->HotBar());
  chartBox_->setCursor(ToolCursor(over ? kOverPivotCursor : primary ? kEditPrimaryCursor : kEditReferenceCursor));
  return true;
}
