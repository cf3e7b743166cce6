#pragma once
// The end-of-wave ratio dialogs as data: per wave its caption, page and tabs,
// each tab with its settings section and the ratios its two buttons tick.

#include <QString>
#include <vector>

struct TEowRatioTab {
  QString Caption;
  QString Section;
  std::vector<double> Defaults;
  std::vector<double> LongList;  // empty: the tab has no "Long List" button
};

struct TEowRatioDialogDef {
  QString Caption;
  QString Page;
  int HelpContext = 5111;
  std::vector<TEowRatioTab> Tabs;
};

// Wave 2, 3, 4, 5, 6 (C) or 7 (Gartley); wave 2 for any other number.
const TEowRatioDialogDef& EowRatioDialogDef(int wave);
