/*
 * Wraps the main window in callbacks for the text palettes. They share a guarded pointer, so once
 * the window is destroyed they return null or do nothing instead of reaching a dead object.
 */
#include "shell/main/textpaletteslink.h"

#include <QAction>
#include <QPointer>

#include "shell/main/mainform.h"

TTextPaletteHooks MainWindowTextPaletteHooks(TTessalineMainForm* main)
{
  QPointer<TTessalineMainForm> form(main);
  TTextPaletteHooks hooks;
  hooks.ActiveBox = [form]() -> TQvChartBox* { return form ? form->ActiveChartBox() : nullptr; };
  hooks.DefaultMouseMode = [form] {
    if (form)
      form->CancelTool();
  };
  hooks.ToolWindowShown = [form](bool shown) {
    if (!form)
      return;
    if (shown)
      form->BeginToolWindow();
    else
      form->EndToolWindow();
  };
  // The dock's button is disabled while the palette holds the chart.
  hooks.HotPivots = [form] {
    if (form)
      form->ToggleHotPivots();
  };
  return hooks;
}
