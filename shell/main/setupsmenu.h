#pragma once
// The Chart menu's "&Setups" submenu: the trade set-ups by tag, "My Alerts..."
// (the formula study), "Erase current item" and the trade scanner.

#include <QString>
#include <functional>
#include <vector>

class QMenu;
class QWidget;
class TQvChartBox;

struct TSetupsItem {
  const char* Caption;
  int Tag;       // 0: heading or a command of its own
  bool Visible;
};

// In menu order.
const std::vector<TSetupsItem>& SetupsItems();

// What the menu's own items run on the main window.
struct TSetupsCommands {
  std::function<void()> TradeScanner;  // "Qv Trade Scanner"
  std::function<void()> EraseStudy;    // "Erase current item"
  std::function<void()> StudyRan;      // after a set-up ran on the chart
};

// Fills `menu` with the items; a tagged item runs its study on the box that
// activeBox gives (nothing without one).
void BuildSetupsMenu(QMenu* menu, std::function<TQvChartBox*()> activeBox, QWidget* owner,
                     TSetupsCommands commands);

// The Setups dispatch: the study of the tag on the box; tag 36 is the formula
// study. True when a study ran.
bool mnuAllStudiesClick(TQvChartBox& box, int tag, const QString& caption, QWidget* owner);
