#pragma once
// The option dialogs that a right press on a tool button opens, by key: the
// dialogs register themselves; the tool docks look the key of a button up and
// run what is there.

#include <QString>
#include <functional>

class QWidget;
class TQvChartBox;

// What a right press gives its dialog.
struct TToolDialogCall {
  QWidget* Owner = nullptr;
  TQvChartBox* Box = nullptr;  // the active chart box, or null
  bool AutoMode = false;       // the main window's "Auto" box, for the ratio dialogs
  std::function<void()> Cancel;  // the main window's cancel command
};

enum class TToolDialogResult {
  Ok,       // the button's tool starts
  Cancel,   // the current tool is cancelled
  Handled,  // the dialog did all that the press needed
};

using TToolButtonDialog = std::function<TToolDialogResult(const TToolDialogCall&)>;

// A later registration under the same key replaces the earlier one.
void RegisterToolButtonDialog(const QString& key, TToolButtonDialog dialog);
// The dialog of the key; empty when none is registered.
TToolButtonDialog ToolButtonDialog(const QString& key);
