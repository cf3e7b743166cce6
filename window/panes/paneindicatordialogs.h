#pragma once
// The option dialogs of the pane indicators, found by the indicator's element
// name. The dialogs register themselves; a key without one opens nothing.

#include <QString>
#include <functional>
#include <memory>

class QWidget;
class TQvTimeStudyBox;

class TPaneIndicatorDialog {
public:
  virtual ~TPaneIndicatorDialog() = default;
  // Binds the dialog to the chart window and the pane it sets up.
  virtual void Init(QWidget* window, TQvTimeStudyBox* pane) = 0;
  // Shows the dialog modally; its modal result.
  virtual int Exec() = 0;
};

using TPaneIndicatorDialogMaker = std::function<std::unique_ptr<TPaneIndicatorDialog>()>;

// A later registration of a key replaces the earlier one; an empty maker
// removes it.
void RegisterPaneIndicatorDialog(const QString& key, TPaneIndicatorDialogMaker maker);
std::unique_ptr<TPaneIndicatorDialog> CreatePaneIndicatorDialog(const QString& key);
