// The screen manager's quote list window.

#include "shell/main/mainform.h"
#include "shell/quotes/quotelistform.h"
#include "shell/screen/screenmanager.h"

TQvMDIBaseForm* TScreenManager::ShowQuoteList()
{
  // The tab decides: a form that has lost its tab but is not yet deleted counts as closed, so this
  // call opens a new one.
  if (IsOpen(quoteList_)) {
    CloseChild(quoteList_);
    quoteList_ = nullptr;
    return nullptr;
  }
  auto* w = new TQuoteListForm(main_);
  w->SetQuoteList(main_ ? main_->QuoteRecords() : nullptr);
  connect(w, &TQuoteListForm::SymbolClicked, this, &TScreenManager::SetSymbolText);
  quoteList_ = w;
  Adopt(w);
  w->RestoreFormState();
  w->Refresh();
  AddTab(w);
  return w;
}
