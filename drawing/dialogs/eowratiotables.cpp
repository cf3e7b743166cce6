/*
 * Supplies the fixed content of the ratio dialogs, chosen by wave number. Each tab lists its
 * caption, its settings section, the ratios ticked by "Defaults" and those ticked by "Long List",
 * in that order. The tables are built on the first call and live until the program ends, so
 * callers may keep the returned reference.
 */
#include "drawing/dialogs/eowratiotables.h"

const TEowRatioDialogDef& EowRatioDialogDef(int wave)
{
  // The section name is the key under which the panel reads and saves its ratios; changing it
  // would cut the tab off from settings already stored.
  static const TEowRatioDialogDef w2{"End of Wave 2 Price Projections", "Wave 2", 5111,
    {{"Ret W1", "FibWave2RetW1", {0.5, 0.618, 0.786}, {0.382, 0.5, 0.618, 0.786}}}};
  static const TEowRatioDialogDef w3{"End of Wave 3  Price Projections", "Wave 3", 5111,
    {{"App W1", "FibWave3AppW1", {1.0, 1.618}, {1.0, 1.618, 2.618}},
     {"Ret W2", "FibWave3RetW2", {1.618, 2.618}, {1.618, 2.618, 4.236}}}};
  // The panel looks for the section FibWave4RetW1_3 by name to fix its row 16, so the two
  // spellings must stay in step.
  static const TEowRatioDialogDef w4{"End of Wave 4 Price Projections", "Wave 4", 5111,
    {{"Ret W3", "FibWave4RetW3", {0.382, 0.5}, {0.382, 0.5, 0.618}},
     {"App W2", "FibWave4AppW2", {1.0}, {0.618, 1.0, 1.618}},
     {"Ret W1-3", "FibWave4RetW1_3", {0.236, 0.382, 0.5}, {0.236, 0.382, 0.5, 0.618}}}};
  static const TEowRatioDialogDef w5{"End of Wave 5 Price Projections", "Wave 5", 5111,
    {{"App W1", "FibWave5AppW1", {1.0}, {1.0, 1.618}},
     {"App W1-3", "FibWave5AppW1_3", {0.382, 0.618}, {0.382, 0.618, 1.0}},
     {"Ret W4", "FibWave5RetW4", {1.272, 1.618}, {1.272, 1.618, 2.618}},
     {"3-5 Ret 2", "FibWave3_5RetW2", {2.618, 4.236}, {2.618, 4.236}}}};
  static const TEowRatioDialogDef wc{"End of Wave C Price Projections", "Wave C", 5111,
    {{"App WA", "FibWaveCAppWA", {0.618, 1.0}, {0.618, 1.0, 1.618}},
     {"Ext Ret WB", "FibWaveCRetWB", {1.618, 2.618}, {1.272, 1.618, 2.618}}}};
  // The empty second lists leave these tabs without a "Long List" button.
  static const TEowRatioDialogDef wg{"End of Wave G Price Projections", "Wave G", 5111,
    {{"App WA", "FibWaveGartleyAppWA", {1.0}, {}},
     {"Ext Ret WB", "FibWaveGartleyRetWB", {1.272, 1.618}, {}},
     {"Ret", "FibWaveGartleyRet", {0.5, 0.618, 0.786}, {}}}};
  switch (wave) {
  case 3: return w3;
  case 4: return w4;
  case 5: return w5;
  case 6: return wc;
  case 7: return wg;
  default: return w2;
  }
}
