/*
 * Runs a chart box's swing commands against whichever swing manager the box holds at the time. A
 * switch replaces that manager, so the code here fetches the pointer from the box again after one.
 * Pivot edits go through EnsureManualSwingsOn, which turns ATR degrees into editable files once
 * the user agrees, whereas choosing a swing file changes to the manual manager without asking.
 */
#include "timing/swings/boxswingcommands.h"

#include <exception>
#include <memory>

#include "chart/box/chartbox.h"
#include "chart/box/hotbar.h"
#include "core/data/chart.h"
#include "core/log/log.h"
#include "core/store/swingsrec.h"
#include "timing/swings/atrswings.h"
#include "timing/swings/manualswings.h"
#include "timing/swings/swingsmanager.h"

void UseAtrSwingsOn(TQvChartBox& box)
{
  // An ATR manager already in place is kept, with its degrees, rather than replaced by a new one.
  const TSwingsManager* swings = box.SwingsManager();
  if (swings && swings->Kind() == TSwingsManager::kATRKind)
    return;
  box.SetSwingsManager(std::make_unique<TATRSwings>(&box, &box.State()));
}

void UseManualSwingsOn(TQvChartBox& box)
{
  if (TSwingsManager* swings = box.SwingsManager(); swings && swings->Kind() == TSwingsManager::kManualKind) {
    // A manual manager is kept too and only attached again, provided the chart has bars.
    if (box.Chart() && box.Chart()->BarCount() > 0)
      swings->AttachChart(box.Chart());
    return;
  }
  box.SetSwingsManager(std::make_unique<TManualSwings>(&box, &box.State()));
}

void SelectPrimaryOn(TQvChartBox& box, int32_t key)
{
  UseManualSwingsOn(box);
  box.SwingsManager()->SelectPrimary(key);
  box.MarkLastSwing();
}

void SelectReferenceOn(TQvChartBox& box, int32_t key)
{
  UseManualSwingsOn(box);
  box.SwingsManager()->SelectReference(key);
}

void ClosePrimaryOn(TQvChartBox& box)
{
  if (TSwingsManager* swings = box.SwingsManager())
    swings->ClearPrimary();
}

void CloseReferenceOn(TQvChartBox& box)
{
  TSwingsManager* swings = box.SwingsManager();
  if (!swings)
    return;
  // Tested before ClearReference, because clearing removes the series that HasReference looks for.
  if (swings->HasReference())
    box.State().HideMarker();
  swings->ClearReference();
}

bool EnsureManualSwingsOn(TQvChartBox& box, const TQvChartBox::TConvertSwingsAsker& ask)
{
  TSwingsManager* swings = box.SwingsManager();
  if (!swings || swings->Kind() != TSwingsManager::kATRKind)
    return true;
  const bool hasReference = swings->HasReference();
  int32_t pMin = 1, rMin = 1;
  double pPct = 1, rPct = 1;
  swings->MinSwingSize(swings->PrimarySeries(), pMin, pPct);
  if (hasReference)
    swings->MinSwingSize(swings->ReferenceSeries(), rMin, rPct);
  // Declining, or having no asker, leaves the ATR manager in place with nothing saved.
  if (!ask || !ask(hasReference, pMin, pPct, rMin, rPct))
    return false;
  const bool hasPrimary = swings->HasPrimary();
  // Both series must be stored before SetSwingsManager, because swings points to the manager being
  // replaced. A series that isn't there gets -1 and is skipped in the loop.
  const int32_t pri = hasPrimary ? swings->SaveTempSeries(true, pMin, pPct) : -1;
  const int32_t ref = hasReference ? swings->SaveTempSeries(false, rMin, rPct) : -1;
  box.SetSwingsManager(std::make_unique<TManualSwings>(&box, &box.State()));
  // The temporary files go whether or not their copies loaded.
  for (const int32_t key : {pri, ref}) {
    if (key <= 0)
      continue;
    // The comparison picks the side: with pri -1 and ref 12, the first pass is skipped and the
    // second loads 12 as the reference.
    box.SwingsManager()->LoadAsCopy(key == pri, key);
    try {
      TSwingsRec::CreateByKey(key)->Delete();
    } catch (const std::exception& e) {
      LogError(QStringLiteral("Unable to delete temporary swings. ") + QString::fromUtf8(e.what()));
    }
  }
  box.MarkLastSwing();
  return true;
}

bool IsPivotAtHotBarOn(TQvChartBox& box, bool primary, const TQvChartBox::TConvertSwingsAsker& ask)
{
  if (!EnsureManualSwingsOn(box, ask) || !box.SwingsManager())
    return false;
  return box.SwingsManager()->IsPivotBar(primary, *box.HotBar());
}

void TogglePivotAtHotBarOn(TQvChartBox& box, bool primary, float price,
                           const TQvChartBox::TConvertSwingsAsker& ask)
{
  if (!EnsureManualSwingsOn(box, ask) || !box.SwingsManager())
    return;
  box.SwingsManager()->TogglePivot(primary, *box.HotBar(), price);
  box.Invalidate();
}

void EditSwingKeyOn(TQvChartBox& box, QChar key, bool primary, const TQvChartBox::TConvertSwingsAsker& ask)
{
  const TSwingsManager* swings = box.SwingsManager();
  if (!swings || swings->Kind() == TSwingsManager::kBaseKind || !EnsureManualSwingsOn(box, ask))
    return;
  // Fetched anew, since a conversion replaces the manager that swings points to.
  if (TSwingsManager* now = box.SwingsManager(); now->Kind() == TSwingsManager::kManualKind) {
    now->EditPivot(key, primary, *box.Marker());
    box.Invalidate();
  }
}
