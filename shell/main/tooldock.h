#pragma once
// The left tool dock as one table of rows: each row names its button, its
// hint, what a click starts (a drawing tool or a command of the main window),
// the key of its right-press dialog and the ratio-set section and extension it
// offers. The buttons are made by one factory; a row may take another maker
// (the ratio-set buttons) as long as it makes a TToolDockButton.

#include <QString>
#include <functional>
#include <vector>

#include "drawing/tools/toolstart.h"

class QWidget;
class TToolDockButton;

// What a click of a row runs when it starts no drawing tool.
enum class TDockCommand {
  Tool,             // starts the row's tool
  FibPrice,         // the Fibonacci price palette, end-of-wave layout
  PivotLabels,      // the pivot-labels palette
  AddText,          // the add-text palette
  Arrow,            // the default mouse mode
  Crosshair,        // crosshair mode
  PriceLineFlyout,  // the price-line tool of the current kind
  DateCounts,       // the "Date Counts" dialog, then its tool
  None,             // hidden, no command
};

using TToolButtonMaker = std::function<TToolDockButton*(QWidget* parent)>;

struct TToolDockRow {
  const char* Name;
  const char* Hint;
  TDockCommand Command;
  TLineToolMaker Tool;           // for TDockCommand::Tool
  const char* DialogKey;         // the right-press dialog; null: none
  const char* SetSection;        // the ratio sets offered; null: none
  const char* SetExtension;
  bool KeepFibButtons = false;   // the Fibonacci set buttons are not released first
  bool Hidden = false;
  TToolButtonMaker Maker{};      // null: the plain dock button
};

// The rows of the dock, top to bottom.
const std::vector<TToolDockRow>& ToolDockRows();
// Lets another button class take over a row (before the dock is built).
void SetToolButtonMaker(const QString& rowName, TToolButtonMaker maker);
// The row's button: its maker's, or a plain dock button.
TToolDockButton* MakeToolDockButton(const TToolDockRow& row, QWidget* parent);

// Registers the right-press dialogs that have landed: the tool option
// dialogs, the counts, the date labels and the date counts.
void RegisterLandedToolDialogs();

// The price-line flyout: kinds 0 to 12 and their tools.
TLineToolMaker PriceLineToolOfKind(int kind);
// The flyout's items: caption, object name and kind.
struct TPriceLineItem {
  const char* Caption;
  const char* Name;
  int Kind;
};
const std::vector<TPriceLineItem>& PriceLineItems();
