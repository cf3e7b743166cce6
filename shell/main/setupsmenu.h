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

// Fills `menu` with the items; a tagged item runs its study on the box that
// activeBox gives (nothing without one); "Qv Trade Scanner" and "Erase current
// item" run the two commands.
void BuildSetupsMenu(QMenu* menu, std::function<TQvChartBox*()> activeBox, QWidget* owner,
                     std::function<void()> tradeScanner, std::function<void()> eraseStudy);

// The Setups dispatch: the study of the tag on the box; tag 36 is the formula
// study. True when a study ran.
bool mnuAllStudiesClick(TQvChartBox& box, int tag, const QString& caption, QWidget* owner);
