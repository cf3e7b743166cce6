// What the screen manager does for the main window's live-data panel.

#include "shell/main/livepanel.h"
#include "shell/main/mainform.h"
#include "shell/screen/screenmanager.h"

bool TScreenManager::NewLiveChart(int32_t feedKind, bool requestByDays, int32_t dayCount)
{
  // Without a main window or a panel this answers false before OpenLiveChart runs, so no window is
  // made.
  TLiveDataPanel* panel = main_ ? main_->LivePanel() : nullptr;
  if (!panel)
    return false;
  return OpenLiveChart(panel->SymbolText(), requestByDays, feedKind, panel->AllSessions(), panel->IntervalText(),
                       dayCount);
}

void TScreenManager::SetSymbolText(const QString& symbol)
{
  // ShowQuoteList connects the quote list's SymbolClicked to this method; without a panel the
  // symbol is simply dropped.
  if (TLiveDataPanel* panel = main_ ? main_->LivePanel() : nullptr)
    panel->SetSymbolText(symbol);
}

void TScreenManager::ReloadSymbolLists()
{
  if (TLiveDataPanel* panel = main_ ? main_->LivePanel() : nullptr)
    panel->ReloadSymbolLists();
}
